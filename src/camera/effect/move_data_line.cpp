// The straight-line curves: a line bent by an acceleration, a line whose speed changes evenly,
// and a timed ease.
#include <cmath>
#include <new>

#include "camera/effect/move_data.h"
#include "camera/effect/move_data_math.h"

namespace mdm = move_data_math;

namespace {

// jumpTo and jumpToKeepTime act only with more than this left (two frames at 60 per second).
constexpr float kMdJumpMinRemaining = 0.033333335f;

}  // namespace

// ---- MdNormal

MdNormal* MdNormal::create(const Vector4& start, const Vector4& end, float speed,
                           const Vector4& acceleration) {
    return new (std::nothrow) MdNormal(start, end, speed, acceleration);
}

MdNormal::MdNormal(const Vector4& start, const Vector4& end, float speed,
                   const Vector4& acceleration) {
    m_current = start;
    m_start = start;
    m_end = end;
    const Vector4 d = mdm::sub(end, start);
    const float distance = mdm::length3(d);
    if (distance == 0.0f) return;
    if (speed == 0.0f) speed = 1.0f;
    m_velocity = {d.x / distance * speed, d.y / distance * speed, d.z / distance * speed,
                  (end.w - start.w) * speed};
    // The acceleration is given in the path's own frame: +z along the path.
    const float yaw = (d.x == 0.0f && d.z == 0.0f) ? 0.0f : std::atan2(d.x, d.z);
    m_acceleration = matrixRotationY(yaw).rotateVector(acceleration);
    const float time = distance / mdm::length3(m_velocity);
    // A speed too small to carry over the distance in any finite time: the line stays put.
    if (!std::isfinite(time)) {
        m_velocity = {0.0f, 0.0f, 0.0f, 0.0f};
        m_acceleration = {0.0f, 0.0f, 0.0f, 0.0f};
        return;
    }
    m_remaining = time;
    m_velocity = mdm::add(m_velocity, mdm::scale(m_acceleration, m_remaining * 0.5f));
    m_moving = 1;
}

void MdNormal::update(float dt) {
    if (!beginFrame(dt)) return;
    m_current = mdm::add(m_current, mdm::scale(m_velocity, dt));
    m_velocity = mdm::sub(m_velocity, mdm::scale(m_acceleration, dt));
    followAndNotice();
    if (m_remaining <= 0.0f) snapToEnd();
}

Vector4 MdNormal::predict(float dt) const {
    if (m_remaining - dt <= 0.0f) return m_end;
    return mdm::add(m_current, mdm::scale(m_velocity, dt));
}

void MdNormal::jumpTo(const Vector4& point) {
    if (!(m_remaining > kMdJumpMinRemaining)) return;
    if (mdm::lengthSq3(mdm::sub(m_end, m_start)) > mdm::lengthSq3(mdm::sub(point, m_start))) {
        m_current = point;
        const float speedSq = mdm::lengthSq3(m_velocity);
        m_remaining =
            speedSq != 0.0f ? mdm::length3(mdm::sub(m_end, point)) / std::sqrt(speedSq) : 0.0f;
    } else {
        m_remaining = 0.0f;
    }
}

void MdNormal::jumpToKeepTime(const Vector4& point) {
    if (!(m_remaining > kMdJumpMinRemaining)) return;
    if (mdm::lengthSq3(mdm::sub(m_end, m_start)) > mdm::lengthSq3(mdm::sub(point, m_start))) {
        m_current = point;
        if (mdm::lengthSq3(m_velocity) != 0.0f) {
            const Vector4 toEnd = mdm::sub(m_end, point);
            const Vector4 bend = mdm::scale(m_acceleration, m_remaining * 0.5f);
            m_velocity = {toEnd.x / m_remaining - bend.x, toEnd.y / m_remaining - bend.y,
                          toEnd.z / m_remaining - bend.z, toEnd.w / m_remaining - bend.w};
        } else {
            m_remaining = 0.0f;
        }
    } else {
        m_remaining = 0.0f;
    }
}

// ---- MdAccel

MdAccel* MdAccel::create(const Vector4& start, const Vector4& end, float startSpeed, float endSpeed,
                         bool clamp) {
    return new (std::nothrow) MdAccel(start, end, startSpeed, endSpeed, clamp);
}

MdAccel::MdAccel(const Vector4& start, const Vector4& end, float startSpeed, float endSpeed,
                 bool clamp)
    : m_start(start), m_speed(startSpeed), m_endSpeed(endSpeed), m_clamp(clamp ? 1 : 0) {
    m_current = start;
    m_end = end;
    restart();
}

void MdAccel::restart() {
    const float time = mdm::length3(mdm::sub(m_end, m_start)) / ((m_speed + m_endSpeed) * 0.5f);
    // A mean speed of 0 (or below) gives no time to travel in: such a curve stays where it is
    // and is finished, rather than waiting for ever.
    if (!std::isfinite(time) || time < 0.0f) {
        m_remaining = 0.0f;
        m_moving = 0;
        return;
    }
    m_remaining = time;
    m_moving = 1;
    // No distance: it stops at the first update and the acceleration is never used.
    m_acceleration = time > 0.0f ? (m_endSpeed - m_speed) / time : 0.0f;
}

namespace {

// The value after a step of dt at the given speed, along the start-to-end direction.
Vector4 mdAccelStep(const Vector4& current, const Vector4& start, const Vector4& end, float speed,
                    float dt) {
    const Vector4 d = mdm::sub(end, start);
    const float distance = mdm::length3(d);
    const float along = distance > 0.0f ? speed * dt / distance : 0.0f;
    return {current.x + d.x * along, current.y + d.y * along, current.z + d.z * along,
            current.w + d.w * speed * dt};
}

float mdAccelNextSpeed(float speed, float acceleration, float endSpeed, bool clamp, float dt) {
    speed += acceleration * dt;
    if (clamp) {
        if (acceleration >= 0.0f && speed > endSpeed) speed = endSpeed;
        if (acceleration < 0.0f && speed < endSpeed) speed = endSpeed;
    }
    return speed;
}

}  // namespace

void MdAccel::update(float dt) {
    if (!beginFrame(dt)) return;
    m_speed = mdAccelNextSpeed(m_speed, m_acceleration, m_endSpeed, m_clamp != 0, dt);
    m_current = mdAccelStep(m_current, m_start, m_end, m_speed, dt);
    followAndNotice();
    if (m_remaining <= 0.0f) snapToEnd();
}

Vector4 MdAccel::predict(float dt) const {
    if (m_remaining - dt <= 0.0f) return m_end;
    const float speed = mdAccelNextSpeed(m_speed, m_acceleration, m_endSpeed, m_clamp != 0, dt);
    return mdAccelStep(m_current, m_start, m_end, speed, dt);
}

// ---- MdFixAccel

MdFixAccel* MdFixAccel::create(const Vector4& start, const Vector4& end, float time,
                               std::int32_t ratePercent) {
    return new (std::nothrow) MdFixAccel(start, end, time, ratePercent);
}

MdFixAccel::MdFixAccel(const Vector4& start, const Vector4& end, float time,
                       std::int32_t ratePercent)
    : m_start(start), m_totalTime(time), m_rate(ratePercent) {
    m_current = start;
    m_end = end;
    m_remaining = time;
    if (time > 0.0f) m_moving = 1;
}

void MdFixAccel::update(float dt) {
    if (!beginFrame(dt)) return;
    const float elapsed = (m_totalTime - m_remaining) / m_totalTime;
    const float f =
        ((m_remaining / m_totalTime) * static_cast<float>(m_rate) / 100.0f + 1.0f) * elapsed;
    m_current = mdm::add(m_start, mdm::scale(mdm::sub(m_end, m_start), f));
    followAndNotice();
    if (m_remaining <= 0.0f) snapToEnd();
}

Vector4 MdFixAccel::predict(float dt) const {
    if (m_remaining - dt <= 0.0f) return m_end;
    return m_current;
}
