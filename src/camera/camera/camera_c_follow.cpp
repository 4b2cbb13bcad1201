// The follow camera controller (kind 2) and the lag step both follow kinds share.
#include "camera/camera/camera_c_follow.h"

#include <cmath>
#include <cstddef>

#include "camera/camera/camera.h"
#include "camera/camera/camera_chara.h"
#include "camera/camera_event_services.h"
#include "camera/effect/move_data_math.h"

namespace {

constexpr float kFollowDegToRad = 0.017453292f;

constexpr std::int32_t kCmdFollowSetup = 0x74000001;
constexpr std::int32_t kCmdFollowRetarget = 0x74000009;
constexpr std::int32_t kCmdFollowLength = 0x7400000c;
constexpr std::int32_t kCmdFollowRetargetKeep = 0x74000011;
constexpr std::int32_t kCmdFollowThird = 0x74000012;
constexpr std::int32_t kCmdFollowAngles = 0x74000013;
constexpr std::int32_t kCmdFollowLag = 0x74000014;

// Exact comparison, w included. update uses it to leave the lag step out once the eye sits on the
// goal, and velocity then stays as it is.
bool followSame(const Vector4& a, const Vector4& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// v rescaled to the length; a zero v has no direction and stays zero.
Vector4 followRescaled(const Vector4& v, float length) {
    const float current = move_data_math::length3(v);
    // The negated test also catches NaN. Otherwise (3, 0, 4) brought to length 10 has current 5
    // and k 2, giving (6, 0, 8) with w unchanged.
    if (!(current > 0.0f)) return v;
    const float k = length / current;
    return {v.x * k, v.y * k, v.z * k, v.w};
}

}  // namespace

void cameraFollowLagStep(Vector4& follower, const Vector4& goal, Vector4& velocity, float speed,
                         float damping, float threshold) {
    const Vector4 d{goal.x - follower.x, goal.y - follower.y, goal.z - follower.z,
                    goal.w - follower.w};
    const float gap = move_data_math::length3(d);
    // A zero gap has no direction: it is reached whatever the threshold.
    if (!(gap > threshold / 100.0f) || !(gap > 0.0f)) {
        // Velocity is not cleared on a snap, so what is left of it feeds the next step when the
        // goal moves away again.
        follower = goal;
        return;
    }
    // d / |d| x (speed x |d| / 100) is d x speed / 100.
    const float k = speed / 100.0f;
    // With speed 5, damping 0.8, no velocity and a goal 100 away, k is 0.05 and the first step is
    // (0 + 5) x 0.8 = 4. The next gap is 96, so the step grows to (4 + 4.8) x 0.8 = 7.04. No time
    // enters here: the motion is per call, not per second.
    velocity = {(velocity.x + d.x * k) * damping, (velocity.y + d.y * k) * damping,
                (velocity.z + d.z * k) * damping, (velocity.w + d.w * k) * damping};
    // Only lengths are compared: a velocity at least as long as the gap ends on the goal,
    // whichever way it points.
    if (gap > move_data_math::length3(velocity)) {
        follower = move_data_math::add(follower, velocity);
    } else {
        follower = goal;
    }
    // A velocity run away (negative speed or damping above 1) ends on the goal, never off the
    // number line.
    const float reach = move_data_math::length3(follower) + std::fabs(follower.w);
    // One sum tests all four components, since a NaN or infinity in any of them makes it
    // non-finite.
    if (!std::isfinite(reach)) {
        follower = goal;
        velocity = {0.0f, 0.0f, 0.0f, 0.0f};
    }
}

// Looks the character up anew and hands it out through chara, null when not found. takeOver also
// seeds lastPoint, so a camera whose character was never found follows the target it was handed.
Vector4 CameraCFollow::followedPoint(CameraChara*& chara) {
    chara = cameraEventServices().findEventCharacter(charKind, charId);
    if (chara != nullptr) lastPoint = chara->getReferencePoint(pointKind);
    return lastPoint;
}

// With followRotation the offset point is target, anchor and eye goal at once. Without it the
// target is the bare point, and the eye's goal is the offset turned by the stored angles.
Vector4 CameraCFollow::computeGoal(CameraChara* chara, const Vector4& point, Matrix4& r) {
    if (followRotation) {
        // A missing character leaves the last rotation in force, matching the remembered point.
        if (chara != nullptr) rotation = chara->getRotation();
        r = matrixRotationXYZ(-rotation.x, rotation.y, 0.0f);
        const Vector4 off = rotateOffset ? r.rotateVector(offset) : offset;
        target = anchor = move_data_math::add(point, off);
        return anchor;
    }
    target = anchor = point;
    r = matrixRotationXYZ(-rotation.x, rotation.y, 0.0f);
    return move_data_math::add(anchor, r.rotateVector(offset));
}

void CameraCFollow::place() {
    CameraChara* chara = nullptr;
    const Vector4 point = followedPoint(chara);
    Matrix4 r{};
    computeGoal(chara, point, r);
    // Without followRotation the anchor excludes the offset, so the eye starts on the followed
    // point and later updates carry it out to the offset.
    if (!keepEye) eye = anchor;
}

bool CameraCFollow::update(float dt, Camera& camera) {
    lengthCurve.advance(dt);
    // Must come before computeGoal, which builds this frame's goal from offset. Only the length is
    // eased; the direction stays.
    if (lengthCurve.isRunning()) offset = followRescaled(offset, lengthCurve.evaluate());

    CameraChara* chara = nullptr;
    const Vector4 point = followedPoint(chara);
    Matrix4 r{};
    const Vector4 goal = computeGoal(chara, point, r);
    if (!followSame(goal, eye)) cameraFollowLagStep(eye, goal, velocity, speed, damping, threshold);

    Vector4 look = target;
    // In this mode the eye settles on target itself, which would leave no view direction, so the
    // look point is moved one unit along the rotated z axis.
    if (followRotation) look = move_data_math::add(look, r.rotateVector({0.0f, 0.0f, 1.0f, 0.0f}));
    placeCamera(camera, eye, look, up, shakeOffset);
    return true;
}

Vector4 CameraCFollow::getPoint(std::int32_t index) const {
    if (index == 0) return eye;
    if (index == 1) return target;
    return {0.0f, 0.0f, 0.0f, 0.0f};
}

void CameraCFollow::takeOver(const Vector4& eyePoint, const Vector4& targetPoint) {
    eye = eyePoint;
    target = targetPoint;
    lastPoint = targetPoint;
}

// Absent character words keep their values, but absent offset words become 0, unlike in the set-up
// command.
void CameraCFollow::readRetarget(const EventCommand& cmd) {
    std::size_t cursor = 1;
    charKind = readNextWord(cmd, cursor, charKind);
    charId = readNextWord(cmd, cursor, charId);
    pointKind = readNextWord(cmd, cursor, pointKind);
    offset.x = static_cast<float>(readNextWord(cmd, cursor, 0));
    offset.y = static_cast<float>(readNextWord(cmd, cursor, 0));
    offset.z = static_cast<float>(readNextWord(cmd, cursor, 0));
}

float readFollowHundredths(const EventCommand& cmd, std::size_t& cursor, float value) {
    readNextArgHundredths(&cmd, cursor, value);
    return value;
}

void readCameraFollowSetup(const EventCommand& cmd, std::size_t& cursor, std::int32_t& charKind,
                           std::int32_t& charId, std::int32_t& pointKind, Vector4& offset,
                           float& speed, float& damping, float& threshold) {
    charKind = readNextWord(cmd, cursor, charKind);
    charId = readNextWord(cmd, cursor, charId);
    pointKind = readNextWord(cmd, cursor, pointKind);
    offset.x = static_cast<float>(readNextWord(cmd, cursor, static_cast<std::int32_t>(offset.x)));
    offset.y = static_cast<float>(readNextWord(cmd, cursor, static_cast<std::int32_t>(offset.y)));
    offset.z = static_cast<float>(readNextWord(cmd, cursor, static_cast<std::int32_t>(offset.z)));
    speed = readFollowHundredths(cmd, cursor, speed);
    damping = readFollowHundredths(cmd, cursor, damping);
    // A plain word, not hundredths: the lag step divides it by 100, so 5 snaps within 0.05 units.
    threshold = static_cast<float>(readNextWord(cmd, cursor, static_cast<std::int32_t>(threshold)));
}

bool CameraCFollow::setupFromCommand(const EventCommand& cmd) {
    if (cmd.empty() || cmd[0] != kCmdFollowSetup) return false;
    if (cmd.size() >= 3) {
        std::size_t cursor = 2;
        readCameraFollowSetup(cmd, cursor, charKind, charId, pointKind, offset, speed, damping,
                              threshold);
        keepEye = readNextWord(cmd, cursor, keepEye ? 1 : 0) != 0;
        followRotation = readNextWord(cmd, cursor, followRotation ? 1 : 0) != 0;
        rotateOffset = readNextWord(cmd, cursor, rotateOffset ? 1 : 0) != 0;
    }
    // Placement happens even when the command carries no parameters, using the current fields.
    place();
    return true;
}

bool CameraCFollow::executeCommand(const EventCommand& cmd) {
    if (cmd.empty()) return false;
    std::size_t cursor = 1;
    switch (cmd[0]) {
        case kCmdFollowRetarget:
        case kCmdFollowRetargetKeep:
            readRetarget(cmd);
            place();
            return true;
        case kCmdFollowLength: {
            const float length = static_cast<float>(readNextWord(cmd, cursor, 100));
            const float time = static_cast<float>(readNextWord(cmd, cursor, 100)) / 100.0f;
            const std::int32_t curve = readNextWord(cmd, cursor, 0);
            if (time > 0.0f) {
                lengthCurve.start(curve, move_data_math::length3(offset), length, time);
            } else {
                // A curve still running would overwrite the new length on the next update, so it
                // is dropped first.
                lengthCurve.clearKeys();
                offset = followRescaled(offset, length);
            }
            return true;
        }
        case kCmdFollowThird:
            return true;
        case kCmdFollowAngles:
            // Hundredths of a degree: 9000 is 90 degrees, about 1.571 radians. Absent words give
            // 0. With followRotation, the next computeGoal that has a character replaces these
            // angles.
            rotation.x = readFollowHundredths(cmd, cursor, 0.0f) * kFollowDegToRad;
            rotation.y = readFollowHundredths(cmd, cursor, 0.0f) * kFollowDegToRad;
            return true;
        case kCmdFollowLag:
            speed = readFollowHundredths(cmd, cursor, speed);
            damping = readFollowHundredths(cmd, cursor, damping);
            // This word is in hundredths, so the result is scaled back to the field's unit: 5
            // reads as 0.05 and is stored as 5, the same as in set-up.
            threshold = readFollowHundredths(cmd, cursor, threshold / 100.0f) * 100.0f;
            return true;
        default:
            return false;
    }
}
