// The motion curves' common frame, facing and notice; the owner of one curve; curves built
// from event words; and the heading helpers the scripts use.
#include "camera/effect/move_data.h"

#include <cmath>
#include <new>

#include "camera/camera_event_services.h"
#include "camera/effect/move_data_math.h"

namespace mdm = move_data_math;

namespace {

constexpr float kMdPi = 3.14159265f;
constexpr float kMdTwoPi = 6.28318531f;
constexpr float kMdRadiansToDegrees = 57.2957795f;
// Directions whose x and z both stay within this give no heading.
constexpr float kMdHeadingDeadZone = 0.01f;
// Cosines past this become exactly 1 or -1, so rounding cannot hand acos a value outside its
// domain.
constexpr float kMdCosineClamp = 0.999999f;

// Commands whose words carry a look mode before the kind word.
constexpr std::int32_t kMdCharaMoveSet = 0x73000012;
constexpr std::int32_t kMdCharaMoveSetWait = 0x73000014;
constexpr std::int32_t kMdCharaEffectMoveSet = 0x73000029;

float mdClampedAcos(float c) {
    if (c < -kMdCosineClamp) c = -1.0f;
    if (c > kMdCosineClamp) c = 1.0f;
    return std::acos(c);
}

float mdReadFloat(const EventCommand& words, std::size_t& cursor, std::int32_t fallback) {
    return static_cast<float>(readNextWord(words, cursor, fallback));
}

}  // namespace

void MoveData::setNoticeTime(float seconds) {
    m_noticeTime = seconds;
    m_notice = 1;
}

// out is written whatever the answer; while the heading is invalid it holds the angles last
// computed, or zeros if there were none.
bool MoveData::getHeading(Vector4& out) const {
    out = {m_heading.x, m_heading.y, m_heading.z, 0.0f};
    return m_headingValid != 0;
}

float MoveData::getTravelSpeed(const Vector4& point, bool full) const {
    // No time left: no speed (rather than a division by zero).
    if (!(m_remaining > 0.0f)) return 0.0f;
    const float speed = mdm::length3(mdm::sub(m_end, point)) * 0.01f / m_remaining;
    return full ? speed : speed * 0.5f;
}

void MoveData::computeHeading(const Vector4& d) {
    // A step with almost no horizontal travel marks the heading invalid but keeps the old angles;
    // the early return also keeps flat from being 0 in the divisions below.
    if (d.x > -kMdHeadingDeadZone && d.x < kMdHeadingDeadZone && d.z > -kMdHeadingDeadZone &&
        d.z < kMdHeadingDeadZone) {
        m_headingValid = 0;
        return;
    }
    m_headingValid = 1;
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    const float nx = d.x / flat;
    const float nz = d.z / flat;
    // acos alone gives 0 to pi, so the sign comes from x: travel along -x has nz = 0, acos gives
    // pi / 2 and the yaw becomes -pi / 2.
    float yaw = mdClampedAcos(nz);
    if (nx < 0.0f) yaw = -yaw;
    if (m_lookMode == MOVE_LOOK_Y) {
        m_heading.x = 0.0f;
        m_heading.y = yaw;
        m_heading.z = 0.0f;
    } else if (m_lookMode == MOVE_LOOK_ALL) {
        float pitch = 0.0f;
        const float len = mdm::length3(d);
        if (len > 0.0f) {
            // The dot product is the horizontal length, so this is the cosine of the climb angle.
            // For d = (0, 1, 1) it is 1 / 1.414, giving pi / 4, which rising travel turns to -pi /
            // 4.
            pitch = mdClampedAcos((d.x * nx + d.z * nz) / len);
            if (d.y > 0.0f) pitch = -pitch;
        }
        m_heading = {pitch, yaw, 0.0f, 0.0f};
    }
}

bool MoveData::beginFrame(float dt) {
    // The test comes before the subtraction, so the frame that uses up the time still runs the
    // law: with 0.01 s left and dt 0.016 the answer is true, and moving clears only at the next
    // call.
    if (m_remaining <= 0.0f) {
        m_moving = 0;
        m_notice = 0;
    }
    if (m_moving == 0) return false;
    m_remaining -= dt;
    return true;
}

void MoveData::followAndNotice() {
    if (m_lookMode != MOVE_LOOK_NONE) {
        // A zero previous value stands for none recorded yet, so the first update of a fresh curve
        // only records one and sets no heading.
        if (!mdm::isZero(m_previous)) computeHeading(mdm::sub(m_current, m_previous));
        m_previous = m_current;
    }
    if (m_notice != 0 && m_noticeTime >= m_remaining) m_notice = 0;
}

// m_moving stays set here; the next beginFrame sees no time left and clears it.
void MoveData::snapToEnd() {
    m_current = m_end;
    m_remaining = 0.0f;
}

bool buildMoveDataFromEvent(const EventCommand& words, std::size_t& cursor, const Vector4& start,
                            MoveData*& out) {
    out = nullptr;
    float heading = 0.0f;
    const Vector4 end = readEventPosition(words, cursor, &heading);
    std::int32_t lookMode = MOVE_LOOK_NONE;
    // For other commands this position already holds the kind word, so a wrong choice here shifts
    // every word read after it.
    if (!words.empty() && (words[0] == kMdCharaMoveSet || words[0] == kMdCharaMoveSetWait ||
                           words[0] == kMdCharaEffectMoveSet)) {
        lookMode = readNextWord(words, cursor, MOVE_LOOK_NONE);
    }
    const std::int32_t kind = readNextWord(words, cursor, MOVE_NORMAL);
    MoveData* curve = nullptr;
    switch (kind) {
        case MOVE_NORMAL: {
            const float speed = mdReadFloat(words, cursor, 100);
            const float ax = mdReadFloat(words, cursor, 0);
            const float ay = mdReadFloat(words, cursor, 0);
            const float az = mdReadFloat(words, cursor, 0);
            curve = MdNormal::create(start, end, speed, Vector4{ax, ay, az, 0.0f});
            break;
        }
        case MOVE_CIRCLE: {
            const float tiltX = mdReadFloat(words, cursor, 0) / 100.0f;
            // MdCircle takes its tilt in degrees, so the radian heading is converted: a word of
            // 4500 and a heading of pi / 2 give 45 + 90 = 135.
            const float tiltY =
                mdReadFloat(words, cursor, 0) / 100.0f + heading * kMdRadiansToDegrees;
            const float tiltZ = mdReadFloat(words, cursor, 0) / 100.0f;
            const float startRadius = mdReadFloat(words, cursor, 10000);
            const float endRadius = mdReadFloat(words, cursor, 10000);
            const float height = mdReadFloat(words, cursor, 0);
            const float startAngle = mdReadFloat(words, cursor, 0);
            const float endAngle = mdReadFloat(words, cursor, 360);
            const float startSpeed = mdReadFloat(words, cursor, 500) / 100.0f;
            const float endSpeed = mdReadFloat(words, cursor, 500) / 100.0f;
            // The event position is the centre here and start is not used. With the defaults the
            // circle runs from 0 to 360 degrees at 5 degrees per second, which takes 72 s.
            curve = MdCircle::create(end, Vector4{tiltX, tiltY, tiltZ, 0.0f}, startRadius,
                                     endRadius, height, startAngle, endAngle, startSpeed, endSpeed);
            break;
        }
        case MOVE_ACCEL: {
            const float startSpeed = mdReadFloat(words, cursor, 0);
            const float endSpeed = mdReadFloat(words, cursor, 0);
            curve = MdAccel::create(start, end, startSpeed, endSpeed, false);
            break;
        }
        case MOVE_ABSH: {
            const float speed = mdReadFloat(words, cursor, 0);
            const float apex = mdReadFloat(words, cursor, 100);
            curve = MdAbsh::create(start, end, speed, apex);
            break;
        }
        case MOVE_FIX_ACCEL: {
            const float time = mdReadFloat(words, cursor, 0) / 100.0f;
            const std::int32_t rate = readNextWord(words, cursor, 0);
            curve = MdFixAccel::create(start, end, time, rate);
            break;
        }
        default:
            // An unknown kind builds nothing, and that is not a failure.
            return true;
    }
    if (curve == nullptr) return false;
    curve->setLookMode(lookMode);
    out = curve;
    return true;
}

void Move::setMoveData(MoveData* data) {
    // Without this test, passing the curve already held would delete it and then keep the dangling
    // pointer.
    if (data == m_data) return;
    delete m_data;
    m_data = data;
}

void Move::setNoticeTime(float seconds) {
    if (m_data != nullptr) m_data->setNoticeTime(seconds);
}

bool Move::setFromEvent(const EventCommand& words, std::size_t& cursor, const Vector4& start) {
    MoveData* built = nullptr;
    const bool ok = buildMoveDataFromEvent(words, cursor, start, built);
    // An unknown kind answers true with nothing built, so the old curve keeps running. A new curve
    // starts with no notice pending, so setNoticeTime has to follow this call.
    if (built != nullptr) setMoveData(built);
    return ok;
}

float getDirY(const Vector4& a, const Vector4& b) {
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    if (dx == 0.0f && dz == 0.0f) return 0.0f;
    return std::atan2(dx, dz);
}

// Both -pi and pi are left as they are, and 7.0 becomes about 0.717. fmod is needed for more than
// speed: near 1e9 neighbouring floats are 64 apart, so subtracting 2 pi would change nothing and
// the loop would never end.
float wrapAnglePi(float angle) {
    // Not finite: no number of turns brings it into range.
    if (!std::isfinite(angle)) return angle;
    // Far outside: bring it near first, so that the turns below stay few.
    if (angle > 64.0f * kMdPi || angle < -64.0f * kMdPi) angle = std::fmod(angle, kMdTwoPi);
    while (angle < -kMdPi) angle += kMdTwoPi;
    while (angle > kMdPi) angle -= kMdTwoPi;
    return angle;
}
