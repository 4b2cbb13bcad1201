// The camera's event receiver.
#include "camera/camera/event_exec_camera.h"

#include "camera/camera/camera.h"

Vector4 eventReferenceRotation{0.0f, 0.0f, 0.0f, 0.0f};

void EventExecCamera::onReset() {}
bool EventExecCamera::acceptsCommand(const EventCommand&) { return false; }
bool EventExecCamera::waitsOnCommand(const EventCommand&) { return false; }
bool EventExecCamera::answersQuery(const EventCommand&) { return false; }
bool EventExecCamera::executeNow(const EventCommand&) { return false; }
bool EventExecCamera::execute(const EventCommand&) { return true; }
bool EventExecCamera::isFinished(float, const EventCommand&) { return true; }
bool EventExecCamera::answerQuery(const EventCommand&, EventQueryResult*) { return false; }
