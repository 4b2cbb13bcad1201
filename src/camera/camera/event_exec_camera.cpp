// The camera's event receiver.
#include "camera/camera/event_exec_camera.h"

#include <cmath>
#include <cstddef>

#include "app/modes/core/event_query_result.h"
#include "camera/camera/camera.h"
#include "camera/camera/camera_controller.h"
#include "save/state/event_bridges.h"

// Turns event command words into calls on one camera. A command is first matched by its code, then
// executed, and while it is queued it is asked whether it has finished; in both steps the active
// controller comes first and the camera-level handling second. Each execution starts by rewriting
// this shared rotation, so it holds the heading for the latest command only. Wait commands share
// the queue's single timer, while quake and field-of-view waits read the camera's own state.
Vector4 eventReferenceRotation{0.0f, 0.0f, 0.0f, 0.0f};

namespace {

constexpr float kCameraExecPi = 3.14159265f;
constexpr float kCameraExecDegrees = kCameraExecPi / 180.0f;

constexpr std::int32_t kCameraCmdWait = 0x70000002;
constexpr std::int32_t kCameraCmdWaitAll = 0x70000005;
constexpr std::int32_t kCameraCmdSetKind = 0x74000001;
constexpr std::int32_t kCameraCmdWaitTime = 0x74000002;
constexpr std::int32_t kCameraCmdQuakeStart = 0x7400000e;
constexpr std::int32_t kCameraCmdQuakeWait = 0x7400000f;
constexpr std::int32_t kCameraCmdQuakeStop = 0x74000010;
constexpr std::int32_t kCameraCmdSetFov = 0x74000018;
constexpr std::int32_t kCameraCmdResetFov = 0x74000019;
constexpr std::int32_t kCameraCmdStartFov = 0x7400001a;
constexpr std::int32_t kCameraCmdFovWait = 0x7400001b;
constexpr std::int32_t kCameraCmdFovClear = 0x7400001c;
constexpr std::int32_t kCameraCmdArmTimer = 0x74100001;
constexpr std::int32_t kCameraCmdFieldWait = 0x74100018;
constexpr std::int32_t kCameraCmdKindNow = 0x78000002;
constexpr std::int32_t kCameraExecQueryCamera = 0x76000003;
constexpr std::int32_t kCameraExecQueryReference = 0x76000014;
constexpr std::int32_t kCameraExecReferenceArgument = 100000;

// An empty command counts as code 0, which lies in none of the families, so the tests on the code
// need no check of their own for it.
std::int32_t cameraExecCode(const EventCommand& cmd) { return cmd.empty() ? 0 : cmd[0]; }

bool cameraExecValidKind(std::int32_t kind) { return kind >= 0 && kind <= 8 && kind != 7; }

// The word after the code, 0 when the command has none.
std::int32_t cameraExecFirstArgument(const EventCommand& cmd) {
    // The start value is the answer for a missing word, so a bare kind command asks for kind 0.
    std::int32_t value = 0;
    readArgInt(cmd, 1, value);
    return value;
}

// The current mode's reference heading (radians, the answer's float); 0 when nobody answers or
// the answer is not a number.
float cameraExecReferenceHeading() {
    GameModeCommand query;
    query.push_back(kCameraExecQueryReference);
    query.push_back(kCameraExecReferenceArgument);
    const GameModeQueryAnswer answer = queryGameModeValue(query);
    // A NaN or infinity stopped here would otherwise spread into every position computed relative
    // to this rotation.
    if (!answer.found || !std::isfinite(answer.position[0])) return 0.0f;
    return answer.position[0];
}

// An idle curve: keys and running flag dropped, the field of view left where it is.
void cameraExecClearFov(Camera& camera) {
    if (camera.fov() != nullptr) camera.fov()->clearKeys();
}

}  // namespace

// Writes only the field of view, 22.5 degrees; the controller and the quake are left as they are.
void EventExecCamera::onReset() {
    if (camera != nullptr) camera->setFovY(kCameraExecPi / 8.0f);
}

// Takes whole ranges, including codes that execute has no case for: those are there for the
// controller, and do nothing if it declines them.
bool EventExecCamera::acceptsCommand(const EventCommand& cmd) {
    const std::int32_t code = cameraExecCode(cmd);
    return (code >= 0x74000001 && code <= 0x7400001f) ||
           (code >= 0x74100001 && code <= 0x74100023) || code == kCameraCmdKindNow;
}

// The two general waits, 0x70000002 and 0x70000005, lie outside the accepted ranges and are known
// only here. The field-of-view wait is absent because it is accepted as a command and holds the
// queue through isFinished.
bool EventExecCamera::waitsOnCommand(const EventCommand& cmd) {
    const std::int32_t code = cameraExecCode(cmd);
    return code == kCameraCmdWait || code == kCameraCmdWaitAll || code == kCameraCmdQuakeWait ||
           code == kCameraCmdFieldWait;
}

bool EventExecCamera::answersQuery(const EventCommand& cmd) {
    return cameraExecCode(cmd) == kCameraExecQueryCamera;
}

bool EventExecCamera::executeNow(const EventCommand& cmd) {
    if (cameraExecCode(cmd) != kCameraCmdKindNow) return false;
    // Kind 7 or outside 0..8 keeps the controller there is.
    if (camera != nullptr) camera->setControllerKind(cameraExecFirstArgument(cmd));
    // The command counts as taken even without a camera or with a kind that changes nothing.
    return true;
}

bool EventExecCamera::execute(const EventCommand& cmd) {
    // Written before the controller is offered the command, because the controller may read it
    // while executing.
    eventReferenceRotation = {0.0f, cameraExecReferenceHeading(), 0.0f, 0.0f};
    if (camera == nullptr || cmd.empty()) return true;
    CameraC* controller = camera->controller();
    // A controller that handles the command ends it here, so the camera-level case below does not
    // run as well: a field-of-view command it takes leaves the camera's value alone.
    if (controller != nullptr && controller->executeCommand(cmd)) return true;

    // Starts past the code word and moves on with each read, so the reads in a case must keep the
    // order of the words in the command.
    std::size_t cursor = 1;
    switch (cmd[0]) {
        case kCameraCmdSetKind: {
            const std::int32_t kind = cameraExecFirstArgument(cmd);
            // A kind that makes no controller runs no set-up either.
            if (!cameraExecValidKind(kind)) break;
            camera->setControllerKind(kind);
            // Fetched again because the switch may have replaced the controller, and the pointer
            // taken above would then be stale. A kept controller gets its set-up run too.
            if (camera->controller() != nullptr) camera->controller()->setupFromCommand(cmd);
            break;
        }
        case kCameraCmdWaitTime: {
            float seconds = 0.0f;
            // Times and angles arrive in hundredths: 100 is 1 s. A missing word leaves the 0 set
            // above.
            readNextArgHundredths(&cmd, cursor, seconds);
            // Runs once per queued command; a wait already armed (0x74100001) is the one waited
            // on. Not gated on the queue's popped flag: a queue emptied by clear() leaves it
            // unset, and the next wait would then never arm.
            queue.startTimer(seconds);
            break;
        }
        case kCameraCmdQuakeStart: {
            std::int32_t id = 0;
            float seconds = 0.0f;
            readNextArg(&cmd, cursor, id);
            readNextArgHundredths(&cmd, cursor, seconds);
            // The words 0 and 100 start quake 0 for 1 s; without a time it gets 0 s and shakes
            // until it is stopped.
            camera->startQuake(id, seconds);
            break;
        }
        case kCameraCmdQuakeStop:
            if (camera->quake() != nullptr) camera->quake()->stop();
            break;
        case kCameraCmdSetFov: {
            float degrees = 0.0f;
            readNextArgHundredths(&cmd, cursor, degrees);
            // A word of 3000 is 30 degrees, which is stored as pi/6 radians.
            camera->setFovY(degrees * kCameraExecDegrees);
            break;
        }
        case kCameraCmdResetFov:
            camera->setFovY(kCameraExecPi / 4.0f);
            // Without this a running ease would overwrite the 45 degrees at the next camera
            // update.
            cameraExecClearFov(*camera);
            break;
        case kCameraCmdStartFov: {
            float degrees = 0.0f;
            float seconds = 0.0f;
            std::int32_t curveId = 0;
            readNextArgHundredths(&cmd, cursor, degrees);
            readNextArgHundredths(&cmd, cursor, seconds);
            readNextArg(&cmd, cursor, curveId);
            // The words 9000, 100 and 72 ease to 90 degrees over 1 s with curve number 72.
            camera->startFov(degrees * kCameraExecDegrees, seconds, curveId);
            break;
        }
        case kCameraCmdFovClear:
            cameraExecClearFov(*camera);
            break;
        case kCameraCmdKindNow:
            // Queued rather than taken at once (dispatchStart): the same switch, in turn.
            camera->setControllerKind(cameraExecFirstArgument(cmd));
            break;
        case kCameraCmdArmTimer: {
            float seconds = 0.0f;
            readNextArgHundredths(&cmd, cursor, seconds);
            // Arms the timer without holding the queue, since isFinished answers true for this
            // code. An armed timer is kept: 0.4 s followed by a request for 9 s stays at 0.4.
            queue.startTimer(seconds);
            break;
        }
        default:
            break;
    }
    // True on every path, so a command that nobody handles is used up and not offered again.
    return true;
}

bool EventExecCamera::isFinished(float dt, const EventCommand& cmd) {
    if (camera == nullptr || cmd.empty()) return true;
    CameraC* controller = camera->controller();
    // While the controller holds the command, the timer below is not advanced, so that time does
    // not count towards a camera wait.
    if (controller != nullptr && !controller->isCommandFinished(dt, cmd)) return false;
    switch (cmd[0]) {
        case kCameraCmdWait:
        case kCameraCmdWaitTime:
            // Each call takes dt off the timer: 1 s armed and a step of 0.25 leaves 0.75 and
            // answers false. With nothing armed the wait is over at once.
            return queue.advanceTimer(dt);
        case kCameraCmdQuakeWait:
            return camera->quake() == nullptr || !camera->quake()->isActive();
        case kCameraCmdFovWait:
            // The curve goes idle one update after it reaches its end, so this wait lasts slightly
            // longer than the ease.
            return camera->fov() == nullptr || !camera->fov()->isRunning();
        default:
            // The waits 0x70000005 and 0x74100018 end up here too, so only the controller can hold
            // them.
            return true;
    }
}

bool EventExecCamera::answerQuery(const EventCommand& cmd, EventQueryResult* result) {
    if (cameraExecCode(cmd) != kCameraExecQueryCamera || result == nullptr) return false;
    result->setAnswered(true);
    // A borrowed pointer: the receiver does not own the camera, and neither does whoever asked.
    result->object = camera;
    return true;
}
