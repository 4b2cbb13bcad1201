// The field camera's event commands (0x741000xx) and their waits.
#include <cmath>

#include "camera/camera/camera_c_field_map.h"
#include "camera/camera/camera_c_field_map_detail.h"
#include "camera/camera/camera_map_settings.h"
#include "save/state/event_bridges.h"

namespace fmd = field_map_detail;

namespace {

// Carries out the event commands that steer the field camera and answers the waits on them.
// executeCommand takes word 0 as the code, turns the other words into angles, lengths and times,
// and starts or jumps the controller's tweens; false tells the caller that the code was not
// handled here. The moves advance in update, so isCommandFinished only polls the tweens, and a
// timed command runs on until some wait command asks about it.
constexpr float kFmDegToRad = fmd::kPi / 180.0f;

// Word n, or the default beyond the last word.
std::int32_t fmWord(const EventCommand& cmd, std::size_t n, std::int32_t fallback = 0) {
    return n < cmd.size() ? cmd[n] : fallback;
}
// An absent word reads as 0, so a command without its time word moves in no time.
float fmHundredths(const EventCommand& cmd, std::size_t n) {
    return static_cast<float>(fmWord(cmd, n)) / 100.0f;
}
// Hundredths of a degree to radians: 9000 is 90 degrees, about 1.5708.
float fmAngleWord(const EventCommand& cmd, std::size_t n) {
    return fmHundredths(cmd, n) * kFmDegToRad;
}
float fmLengthWord(const EventCommand& cmd, std::size_t n) {
    return static_cast<float>(fmWord(cmd, n));
}
// The words carry only x, y and z; w comes from the caller so that a move leaves the tween's own w
// unchanged.
Vector4 fmPointWords(const EventCommand& cmd, std::size_t n, float w) {
    return {fmLengthWord(cmd, n), fmLengthWord(cmd, n + 1), fmLengthWord(cmd, n + 2), w};
}

}  // namespace

// baseFov is left out here; isCommandFinished adds it for the codes that wait on it too.
bool CameraCFieldMap::anyTweenRunning() const {
    return yaw.isRunning() || roll.isRunning() || fov.isRunning() || pitch.isRunning() ||
           distance.isRunning() || followPoint.isRunning() || targetOffset.isRunning();
}

bool CameraCFieldMap::executeCommand(const EventCommand& cmd) {
    if (cmd.empty()) return false;
    const std::int32_t code = cmd[0];
    switch (code) {
        case 0x74100002:
        case 0x74100018:
            return true;
        case 0x74100003:
        case 0x74100004: {
            // The relative form starts from the yaw as it stands now, not from the end of a move
            // still running.
            const float base = code == 0x74100004 ? yaw.current : 0.0f;
            yaw.moveTo(base + fmAngleWord(cmd, 1), fmHundredths(cmd, 2));
            keepYaw = true;
            return true;
        }
        case 0x74100005:
        case 0x74100006: {
            const float base = code == 0x74100006 ? roll.current : 0.0f;
            roll.moveTo(base + fmAngleWord(cmd, 1), fmHundredths(cmd, 2));
            return true;
        }
        case 0x74100007:
            fov.moveTo(fmAngleWord(cmd, 1), fmHundredths(cmd, 2));
            // Runs after moveTo on purpose: with time 0 fov.current is already the new angle, with
            // a longer time baseFov keeps the angle from before the move.
            baseFov.jump(fov.current);
            return true;
        case 0x74100008: {
            const float angle = fmAngleWord(cmd, 1);
            const float t = fmHundredths(cmd, 2);
            // Both tweens shift by the same angle from their own values, so the gap between fov
            // and baseFov survives.
            fov.moveTo(fov.current + angle, t);
            baseFov.moveTo(baseFov.current + angle, t);
            return true;
        }
        case 0x74100009:
        case 0x7410000a: {
            const float base = code == 0x7410000a ? pitch.current : 0.0f;
            pitch.moveTo(base + fmAngleWord(cmd, 1), fmHundredths(cmd, 2));
            return true;
        }
        case 0x7410000b:
        case 0x7410000c: {
            const float base = code == 0x7410000c ? distance.current : 0.0f;
            distance.moveTo(base + fmLengthWord(cmd, 1), fmHundredths(cmd, 2));
            return true;
        }
        case 0x7410000d:
        case 0x7410000e:
        case 0x7410000f:
        case 0x74100010: {
            // A fixed point or offset ends the following of a character, for the offset codes as
            // well.
            targetId = -1;
            const bool offset = code == 0x7410000f || code == 0x74100010;
            const bool relative = code == 0x7410000e || code == 0x74100010;
            UtilMove<Vector4>& tween = offset ? targetOffset : followPoint;
            Vector4 p = fmPointWords(cmd, 1, tween.current.w);
            if (relative)
                p = {p.x + tween.current.x, p.y + tween.current.y, p.z + tween.current.z, p.w};
            // More than four words means that a time word is present; even a time of 0 then goes
            // through moveTo.
            if (cmd.size() > 4) {
                tween.moveTo(p, fmHundredths(cmd, 4));
            } else {
                tween.jump(p);
            }
            return true;
        }
        case 0x74100011: {
            GameModeCommand query;
            query.push_back(0x7600000a);
            query.push_back(fmWord(cmd, 1));
            const GameModeQueryAnswer answer = queryGameModeValue(query);
            const Vector4 p{answer.position[0], answer.position[1], answer.position[2],
                            followPoint.current.w};
            // An unknown id or a position that is not finite leaves followPoint where it was, and
            // the command still counts as handled.
            if (answer.found && fmd::finite3(p)) followPoint.moveTo(p, fmHundredths(cmd, 2));
            return true;
        }
        case 0x74100012:
            targetId = fmWord(cmd, 2) != 0 ? fmWord(cmd, 1) : -1;
            return true;
        case 0x74100013:
            loadMapCamera(mapId);
            // Without word 1 this switches off height follow, dolly and rays.
            enabled = fmWord(cmd, 1) != 0;
            if (mapSettings != nullptr) {
                const Vector4 lookAt = fmd::add(followPoint.current, targetOffset.current);
                pitch.jump(mapSettings->lookup(lookAt).lookRad);
            }
            return true;
        case 0x74100014:
        case 0x74100015: {
            targetId = -1;
            // Code 0x74100014 ignores word 12 and sets the whole view at once.
            const float t = code == 0x74100015 ? fmHundredths(cmd, 12) : 0.0f;
            yaw.moveTo(fmAngleWord(cmd, 1), t);
            roll.moveTo(fmAngleWord(cmd, 2), t);
            fov.moveTo(fmAngleWord(cmd, 3), t);
            // Same angle as fov, so a later resetFov returns to the commanded view.
            baseFov.moveTo(fmAngleWord(cmd, 3), t);
            pitch.moveTo(fmAngleWord(cmd, 4), t);
            distance.moveTo(fmLengthWord(cmd, 5), t);
            followPoint.moveTo(fmPointWords(cmd, 6, followPoint.current.w), t);
            targetOffset.moveTo(fmPointWords(cmd, 9, targetOffset.current.w), t);
            keepYaw = true;
            return true;
        }
        default:
            return false;
    }
}

bool CameraCFieldMap::isCommandFinished(float /*dt*/, const EventCommand& cmd) {
    if (cmd.empty()) return true;
    switch (cmd[0]) {
        case 0x74100002:
            return !anyTweenRunning();
        case 0x74100015:
        case 0x74100018:
            return !anyTweenRunning() && !baseFov.isRunning();
        // Other codes never hold the event up, even while their tweens move.
        default:
            return true;
    }
}
