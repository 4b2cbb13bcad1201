// The follow-dir camera controller (kind 3): the look-at point lags after an event character
// while the eye rides a motion curve the script steers.
#include <cmath>
#include <cstddef>

#include "camera/camera/camera.h"
#include "camera/camera/camera_c_follow.h"
#include "camera/camera/camera_chara.h"
#include "camera/camera_event_services.h"
#include "camera/effect/move_data_math.h"
#include "save/state/event_bridges.h"

namespace {

// Drives a camera whose eye is held only in the motion curve inside eyeMove, while its look-at
// point chases an event character. Script commands replace that curve, pick the character and
// offset, or start an easing of the eye's distance. Each update advances the eye curve, asks for
// the character's goal, moves target one lag step toward it, applies a running distance easing and
// hands the result to the camera. The order matters: the distance is measured from the target and
// eye of the same frame.
constexpr std::int32_t kCmdDirSetup = 0x74000001;
constexpr std::int32_t kCmdDirEyeJump = 0x74000003;
constexpr std::int32_t kCmdDirEyeMove = 0x74000004;
constexpr std::int32_t kCmdDirEyeWait = 0x74000005;
constexpr std::int32_t kCmdDirRetarget = 0x74000009;
constexpr std::int32_t kCmdDirLength = 0x7400000c;
constexpr std::int32_t kCmdDirRetargetKeep = 0x74000011;
constexpr std::int32_t kCmdDirLag = 0x74000014;
constexpr std::int32_t kDirQueryEventCameraValue = 0x76000008;

// The current mode's answer to query 0x76000008 (radians, the answer's float); 0 when nobody
// answers or the answer is not a number.
float dirEventCameraValue() {
    GameModeCommand query;
    query.push_back(kDirQueryEventCameraValue);
    const GameModeQueryAnswer answer = queryGameModeValue(query);
    // A non-finite angle would pass through the rotation into the stored offset and spoil later
    // goals.
    if (!answer.found || !std::isfinite(answer.position[0])) return 0.0f;
    return answer.position[0];
}

}  // namespace

CameraCFollowDir::CameraCFollowDir() { placeEye({0.0f, 200.0f, 600.0f, 0.0f}); }

Vector4 CameraCFollowDir::eyePosition() const {
    const MoveData* data = eyeMove.getMoveData();
    return data != nullptr ? data->getCurrent() : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
}

// Start and end are the same point, so the curve stands still there. The previous curve is
// replaced, which also ends a move in progress.
void CameraCFollowDir::placeEye(const Vector4& point) {
    eyeMove.setMoveData(MdNormal::create(point, point, 0.0f, {0.0f, 0.0f, 0.0f, 0.0f}));
}

// The character is looked up again on each call, so no pointer outlives it. When it is gone, out
// stays untouched and update() keeps chasing the last goal.
bool CameraCFollowDir::characterGoal(Vector4& out) const {
    const CameraChara* chara = cameraEventServices().findEventCharacter(charKind, charId);
    if (chara == nullptr) return false;
    const Vector4 point = chara->getReferencePoint(pointKind);
    Vector4 off = offset;
    // Point kinds 14 to 27 take the offset in world axes; others turn it with the character. With
    // heading pi/2, offset (0, 0, 100) becomes (100, 0, 0), so a character at x = 10 gives a goal
    // at x = 110.
    if (pointKind < 14 || pointKind > 27)
        off = matrixRotationY(chara->getHeading()).rotateVector(offset);
    out = {point.x + off.x, point.y + off.y, point.z + off.z, point.w + off.w};
    return true;
}

bool CameraCFollowDir::update(float dt, Camera& camera) {
    if (MoveData* data = eyeMove.getMoveData()) data->update(dt);
    Vector4 goal{};
    if (characterGoal(goal)) desiredTarget = goal;
    if (desiredTarget.x != target.x || desiredTarget.y != target.y || desiredTarget.z != target.z ||
        desiredTarget.w != target.w) {
        // No dt goes in, so the lag advances per call and not per second: at speed 5 and damping
        // 0.8, a 10-unit gap moves the target 0.4 even in an update with dt 0.
        cameraFollowLagStep(target, desiredTarget, velocity, speed, damping, threshold);
    }
    Vector4 eye = eyePosition();
    lengthCurve.advance(dt);
    if (lengthCurve.isRunning()) {
        const Vector4 dir = move_data_math::unitFromTo(target, eye);
        // Coinciding points have no direction to keep: the eye stays.
        if (move_data_math::length3(dir) > 0.0f) {
            const float length = lengthCurve.evaluate();
            eye = {target.x + dir.x * length, target.y + dir.y * length, target.z + dir.z * length,
                   eye.w};
            // The eye has no field of its own, so the eased position must go back into the curve
            // or the next frame would start from the old distance.
            placeEye(eye);
        }
    }
    placeCamera(camera, eye, target, {0.0f, 1.0f, 0.0f, 0.0f}, shakeOffset);
    return true;
}

Vector4 CameraCFollowDir::getPoint(std::int32_t index) const {
    if (index == 0) return eyePosition();
    if (index == 1) return target;
    return {0.0f, 0.0f, 0.0f, 0.0f};
}

// Angle between the view direction and -z, from 0 to pi, with no sign for left or right. The
// clamps keep rounding from pushing acos outside its domain.
float CameraCFollowDir::getHeading() const {
    const Vector4 dir = move_data_math::unitFromTo(eyePosition(), target);
    float dot = -dir.z;
    if (dot > 0.999999f) dot = 1.0f;
    if (dot < -0.999999f) dot = -1.0f;
    return std::acos(dot);
}

void CameraCFollowDir::takeOver(const Vector4& eyePoint, const Vector4& targetPoint) {
    placeEye(eyePoint);
    target = targetPoint;
}

bool CameraCFollowDir::setupFromCommand(const EventCommand& cmd) {
    if (cmd.empty() || cmd[0] != kCmdDirSetup) return false;
    // Word 1 is the controller kind and the character starts at word 2. A shorter command is still
    // accepted and keeps the present settings.
    if (cmd.size() >= 3) {
        std::size_t cursor = 2;
        readCameraFollowSetup(cmd, cursor, charKind, charId, pointKind, offset, speed, damping,
                              threshold);
        noPlacement = readNextWord(cmd, cursor, noPlacement ? 1 : 0) != 0;
    }
    Vector4 goal{};
    // Placing the target directly skips the lag. With noPlacement set it stays put and drifts to
    // the character over the following updates.
    if (!noPlacement && characterGoal(goal)) target = goal;
    return true;
}

bool CameraCFollowDir::executeCommand(const EventCommand& cmd) {
    if (cmd.empty()) return false;
    std::size_t cursor = 1;
    switch (cmd[0]) {
        case kCmdDirEyeJump:
            placeEye(readEventPosition(cmd, cursor, nullptr));
            return true;
        case kCmdDirEyeMove:
            // Without a curve eyePosition() answers the origin, so the move is made to start from
            // the look-at point instead.
            if (eyeMove.getMoveData() == nullptr) placeEye(target);
            eyeMove.setFromEvent(cmd, cursor, eyePosition());
            return true;
        case kCmdDirEyeWait:
            return true;
        case kCmdDirRetarget:
        case kCmdDirRetargetKeep: {
            charKind = readNextWord(cmd, cursor, charKind);
            charId = readNextWord(cmd, cursor, charId);
            pointKind = readNextWord(cmd, cursor, pointKind);
            offset.x = static_cast<float>(readNextWord(cmd, cursor, 0));
            offset.y = static_cast<float>(readNextWord(cmd, cursor, 0));
            offset.z = static_cast<float>(readNextWord(cmd, cursor, 0));
            // Both codes share the six words before this. Only this one turns the new offset by
            // the mode's camera value, cuts to the new point and jumps the eye; the other leaves
            // target and eye alone, so the target lags across.
            if (cmd[0] == kCmdDirRetarget) {
                offset = matrixRotationY(dirEventCameraValue()).rotateVector(offset);
                if (const CameraChara* chara =
                        cameraEventServices().findEventCharacter(charKind, charId)) {
                    // The bare point is used, without the offset. The next update adds the offset
                    // to the goal and the target lags out to it.
                    target = desiredTarget = chara->getReferencePoint(pointKind);
                }
                placeEye(readEventPosition(cmd, cursor, nullptr));
            }
            return true;
        }
        case kCmdDirLength: {
            const float length = static_cast<float>(readNextWord(cmd, cursor, 100));
            const float time = static_cast<float>(readNextWord(cmd, cursor, 100)) / 100.0f;
            const std::int32_t curve = readNextWord(cmd, cursor, 0);
            const Vector4 eye = eyePosition();
            // Time is in hundredths of a second, so 100 eases over 1 s from the present distance.
            // Zero or less applies the length here.
            if (time > 0.0f) {
                const Vector4 gap{eye.x - target.x, eye.y - target.y, eye.z - target.z, 0.0f};
                lengthCurve.start(curve, move_data_math::length3(gap), length, time);
            } else {
                lengthCurve.clearKeys();
                const Vector4 dir = move_data_math::unitFromTo(target, eye);
                if (move_data_math::length3(dir) > 0.0f) {
                    placeEye({target.x + dir.x * length, target.y + dir.y * length,
                              target.z + dir.z * length, eye.w});
                }
            }
            return true;
        }
        case kCmdDirLag:
            speed = readFollowHundredths(cmd, cursor, speed);
            damping = readFollowHundredths(cmd, cursor, damping);
            // The stored threshold is already in hundredths, so the default is divided first and
            // the result multiplied back: word 10 gives 10, and a missing word keeps the old
            // value.
            threshold = readFollowHundredths(cmd, cursor, threshold / 100.0f) * 100.0f;
            return true;
        default:
            return false;
    }
}

bool CameraCFollowDir::isCommandFinished(float /*dt*/, const EventCommand& cmd) {
    if (cmd.empty() || cmd[0] != kCmdDirEyeWait) return true;
    const MoveData* data = eyeMove.getMoveData();
    // A missing curve counts as finished, so the script does not wait for a move that cannot end.
    return data == nullptr || !data->isMoving() || data->getRemainingTime() <= 0.0f;
}
