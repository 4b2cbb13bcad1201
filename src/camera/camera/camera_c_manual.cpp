// The manual camera controller: eye and target on motion curves, eased roll and distance.
#include "camera/camera/camera_c_manual.h"

#include <cmath>
#include <cstddef>

#include "camera/camera/camera.h"
#include "camera/camera_event_services.h"
#include "camera/effect/move_data_math.h"

namespace {

// Moves eye and target along two independent motion curves and adds an eased roll and an eased eye
// distance. Commands work on the curves, while the eye and target fields are copies that update()
// refreshes, so a jump shows in getPoint() only after the next update. Waiting is split in two:
// executeCommand() accepts a wait code without acting, and isCommandFinished() then reports on the
// curve it names.
constexpr float kManualDegToRad = 0.017453292f;

constexpr std::int32_t kCmdEyeJump = 0x74000003;
constexpr std::int32_t kCmdEyeMove = 0x74000004;
constexpr std::int32_t kCmdEyeWait = 0x74000005;
constexpr std::int32_t kCmdTargetJump = 0x74000006;
constexpr std::int32_t kCmdTargetMove = 0x74000007;
constexpr std::int32_t kCmdTargetWait = 0x74000008;
constexpr std::int32_t kCmdBothJump = 0x74000009;
constexpr std::int32_t kCmdRoll = 0x7400000a;
constexpr std::int32_t kCmdRollWait = 0x7400000b;
constexpr std::int32_t kCmdDistance = 0x7400000c;
constexpr std::int32_t kCmdDistanceWait = 0x7400000d;
constexpr std::int32_t kCmdHold = 0x7400001d;
constexpr std::int32_t kCmdEyeNotice = 0x7400001e;
constexpr std::int32_t kCmdTargetNotice = 0x7400001f;

// (0, 1, 0) turned by the angle about the unit axis; the plain up vector for a zero axis.
Vector4 manualRolledUp(const Vector4& axis, float angle) {
    // With a zero axis the formula below would leave (0, cos, 0), which shrinks to nothing at a
    // quarter turn, so that case must leave early.
    if (move_data_math::length3(axis) == 0.0f || angle == 0.0f) return {0.0f, 1.0f, 0.0f, 0.0f};
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Rotation of v = (0, 1, 0): v c + (axis x v) s + axis (axis . v)(1 - c).
    const float k = axis.y * (1.0f - c);
    // Example: axis (0, 0, 1) and a quarter turn give c = 0, s = 1, k = 0 and so (-1, 0, 0). A
    // vertical axis gives (0, 1, 0) at any angle, so roll has no effect there.
    return {-axis.z * s + axis.x * k, c + axis.y * k, axis.x * s + axis.z * k, 0.0f};
}

bool manualCurveFinished(const Move& move) {
    const MoveData* data = move.getMoveData();
    return data == nullptr || !data->isMoving() || data->getRemainingTime() <= 0.0f;
}

bool manualNoticeCleared(const Move& move) {
    const MoveData* data = move.getMoveData();
    return data == nullptr || !data->isNoticePending();
}

}  // namespace

// Both curves exist from the start; without them update() would return before placing the camera.
CameraCManual::CameraCManual() {
    placeStill(eyeMove, eye);
    placeStill(targetMove, target);
}

// Swaps in a curve that starts and ends at the point, dropping whatever motion was running. The
// eye and target fields are not touched.
void CameraCManual::placeStill(Move& move, const Vector4& point) {
    move.setMoveData(MdNormal::create(point, point, 0.0f, {0.0f, 0.0f, 0.0f, 0.0f}));
}

Vector4 CameraCManual::positionOf(const Move& move, const Vector4& fallback) {
    const MoveData* data = move.getMoveData();
    return data != nullptr ? data->getCurrent() : fallback;
}

bool CameraCManual::update(float dt, Camera& camera) {
    if (MoveData* data = eyeMove.getMoveData()) data->update(dt);
    if (MoveData* data = targetMove.getMoveData()) data->update(dt);
    rollCurve.advance(dt);
    if (rollCurve.isRunning()) roll = rollCurve.evaluate();
    // Leaves the camera as it was when either curve is missing. Roll has already advanced by then,
    // but the distance easing has not.
    if (eyeMove.getMoveData() == nullptr || targetMove.getMoveData() == nullptr) return true;

    eye = eyeMove.getMoveData()->getCurrent();
    target = targetMove.getMoveData()->getCurrent();
    // Taken before the distance is applied, and used twice: to slide the eye along the line from
    // the target, and as the axis of the roll.
    const Vector4 dir = move_data_math::unitFromTo(target, eye);
    distanceCurve.advance(dt);
    if (distanceCurve.isRunning()) {
        distance = distanceCurve.evaluate();
        // Coinciding points have no direction to keep: the eye stays.
        if (move_data_math::length3(dir) > 0.0f) {
            eye = {target.x + dir.x * distance, target.y + dir.y * distance,
                   target.z + dir.z * distance, eye.w};
            // The curve must take the eased eye, since the next update reads the eye from it again
            // and would otherwise fall back to the old distance.
            placeStill(eyeMove, eye);
        }
    }
    placeCamera(camera, eye, target, manualRolledUp(dir, roll), shakeOffset);
    return true;
}

Vector4 CameraCManual::getPoint(std::int32_t index) const {
    if (index == 0) return eye;
    if (index == 1) return target;
    return {0.0f, 0.0f, 0.0f, 0.0f};
}

float CameraCManual::getHeading() const {
    const Vector4 dir = move_data_math::unitFromTo(eye, target);
    float dot = -dir.z;
    // Written as negated comparisons so that a NaN is caught too and becomes 0.999999. The clamp
    // also means that looking straight along -z answers about 0.0014 radians, not exactly 0.
    if (!(dot < 0.999999f)) dot = 0.999999f;
    if (!(dot > -0.999999f)) dot = -0.999999f;
    return std::acos(dot);
}

// Only the eye curve changes; the target curve keeps running.
void CameraCManual::setBasePosition(const Vector4& position) { placeStill(eyeMove, position); }

void CameraCManual::takeOver(const Vector4& eyePoint, const Vector4& targetPoint) {
    // Placed at once too, so the points and heading answer the hand-over before the next update.
    eye = eyePoint;
    target = targetPoint;
    placeStill(eyeMove, eyePoint);
    placeStill(targetMove, targetPoint);
}

bool CameraCManual::executeCommand(const EventCommand& cmd) {
    if (cmd.empty()) return false;
    std::size_t cursor = 1;
    switch (cmd[0]) {
        case kCmdEyeJump:
            placeStill(eyeMove, readEventPosition(cmd, cursor, nullptr));
            return true;
        case kCmdTargetJump:
            placeStill(targetMove, readEventPosition(cmd, cursor, nullptr));
            return true;
        case kCmdEyeMove:
        case kCmdTargetMove: {
            const bool forEye = cmd[0] == kCmdEyeMove;
            Move& move = forEye ? eyeMove : targetMove;
            // A move needs a starting point, so a missing curve is first replaced by a still one
            // at the last known position.
            if (move.getMoveData() == nullptr) placeStill(move, forEye ? eye : target);
            move.setFromEvent(cmd, cursor, positionOf(move, forEye ? eye : target));
            return true;
        }
        case kCmdBothJump: {
            // The words hold the target first and the eye second. Both reads advance the same
            // cursor, so swapping them would exchange the two points.
            const Vector4 targetPoint = readEventPosition(cmd, cursor, nullptr);
            const Vector4 eyePoint = readEventPosition(cmd, cursor, nullptr);
            placeStill(targetMove, targetPoint);
            placeStill(eyeMove, eyePoint);
            return true;
        }
        case kCmdRoll: {
            // Angles arrive in whole degrees and are kept in radians: 90 becomes about 1.571. The
            // time word is in hundredths of a second.
            const float start = static_cast<float>(readNextWord(cmd, cursor, 0)) * kManualDegToRad;
            const float end = static_cast<float>(readNextWord(cmd, cursor, 0)) * kManualDegToRad;
            const float time = static_cast<float>(readNextWord(cmd, cursor, 100)) / 100.0f;
            const std::int32_t curve = readNextWord(cmd, cursor, 0);
            if (time > 0.0f) {
                rollCurve.start(curve, start, end, time);
            } else {
                // No time to ease over: the roll is there at once.
                rollCurve.clearKeys();
                roll = end;
            }
            return true;
        }
        case kCmdDistance: {
            const float length = static_cast<float>(readNextWord(cmd, cursor, 100));
            const float time = static_cast<float>(readNextWord(cmd, cursor, 100)) / 100.0f;
            const std::int32_t curve = readNextWord(cmd, cursor, 0);
            // Read from the curves and not from the fields, because an earlier command may have
            // moved a curve since the last update. After a jump to (0, 0, 600) with the target at
            // the origin, the easing starts from 600.
            const Vector4 eyeNow = positionOf(eyeMove, eye);
            const Vector4 targetNow = positionOf(targetMove, target);
            const Vector4 gap{eyeNow.x - targetNow.x, eyeNow.y - targetNow.y,
                              eyeNow.z - targetNow.z, 0.0f};
            distance = move_data_math::length3(gap);
            if (time > 0.0f) {
                distanceCurve.start(curve, distance, length, time);
            } else {
                // An easing still running would overwrite the new distance on the next update, so
                // it is dropped first.
                distanceCurve.clearKeys();
                distance = length;
                const Vector4 dir = move_data_math::unitFromTo(targetNow, eyeNow);
                // Coinciding points give no direction to move along, so the eye stays where it is
                // while the new distance is still stored.
                if (eyeMove.getMoveData() != nullptr && move_data_math::length3(dir) > 0.0f) {
                    placeStill(eyeMove, {targetNow.x + dir.x * length, targetNow.y + dir.y * length,
                                         targetNow.z + dir.z * length, eyeNow.w});
                }
            }
            return true;
        }
        // Freezes both points where their curves are now, so waits on either of them end. Roll and
        // distance easings go on.
        case kCmdHold:
            placeStill(eyeMove, positionOf(eyeMove, eye));
            placeStill(targetMove, positionOf(targetMove, target));
            return true;
        case kCmdEyeNotice:
        case kCmdTargetNotice: {
            // Hundredths of a second, so 50 sets the notice at 0.5 s. The same code also waits:
            // isCommandFinished() holds it until the notice is no longer pending.
            const float time = static_cast<float>(readNextWord(cmd, cursor, 0)) / 100.0f;
            (cmd[0] == kCmdEyeNotice ? eyeMove : targetMove).setNoticeTime(time);
            return true;
        }
        case kCmdEyeWait:
        case kCmdTargetWait:
        case kCmdRollWait:
        case kCmdDistanceWait:
            return true;
        default:
            return false;
    }
}

// Has no side effects and can be polled repeatedly. An empty command or one that has nothing to
// wait for is finished at once.
bool CameraCManual::isCommandFinished(float /*dt*/, const EventCommand& cmd) {
    if (cmd.empty()) return true;
    switch (cmd[0]) {
        case kCmdEyeWait:
            return manualCurveFinished(eyeMove);
        case kCmdTargetWait:
            return manualCurveFinished(targetMove);
        case kCmdRollWait:
            return !rollCurve.isRunning();
        case kCmdDistanceWait:
            return !distanceCurve.isRunning();
        case kCmdEyeNotice:
            return manualNoticeCleared(eyeMove);
        case kCmdTargetNotice:
            return manualNoticeCleared(targetMove);
        default:
            return true;
    }
}
