// The camera's event receiver: takes the camera command families (0x74000001..0x7400001f,
// 0x74100001..0x74100023, 0x78000002), offers each command first to the active controller and
// executes the camera-level ones itself; answers query 0x76000003 with the camera. Its reset
// sets the camera's field of view to pi/8. Game thread only.
#pragma once

#include "app/modes/core/event_exec.h"
#include "gfx/model/gfx_math.h"

class Camera;

// Euler angles that relative event positions use: the character receivers write their
// character's rotation, the camera's receiver (0, h, 0, 0) with h the current mode's answer to
// query 0x76000014 with 100000, before each command they execute.
extern Vector4 eventReferenceRotation;

class EventExecCamera : public EventExec {
public:
    explicit EventExecCamera(Camera* owner) : camera(owner) {}

    void onReset() override;
    bool acceptsCommand(const EventCommand& cmd) override;
    bool waitsOnCommand(const EventCommand& cmd) override;
    bool answersQuery(const EventCommand& cmd) override;
    bool executeNow(const EventCommand& cmd) override;
    bool execute(const EventCommand& cmd) override;
    bool isFinished(float dt, const EventCommand& cmd) override;
    bool answerQuery(const EventCommand& cmd, EventQueryResult* result) override;

    Camera* camera;  // not owned
};
