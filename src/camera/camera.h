// The game camera: the engine camera with one controller that places it, and the event receiver
// through which event scripts steer it. Screens make one, put it into a starting state
// (setupScreenCamera), choose the controller kind, and update it once per frame.
//
// Provisional: no quake and no field-of-view curve yet, and the receiver takes no command (the
// camera commands come with them). Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/core/event_exec.h"
#include "scene/camera/engine_camera.h"

class Camera;
class CameraC;

// The camera's event receiver (no command is taken yet).
class EventExecCamera : public EventExec {
public:
    explicit EventExecCamera(Camera* owner) : camera(owner) {}
    Camera* camera;  // not owned
};

class Camera : public vantor::VNCamera {
public:
    Camera();
    ~Camera() override;  // deletes the controller, then the receiver

    // The first kind makes a controller; the same kind again keeps it; another kind replaces it
    // and starts the new one at the old eye and target. A kind not made leaves no controller.
    virtual void setControllerKind(std::int32_t kind);
    // Hands the shake offset (none yet) to the controller, lets it place the camera and rebuilds
    // the matrices; the controller's answer (false without a controller).
    bool update(float dt);
    using mgfx::CCamera::update;

    // The planes, each marking the projection dirty.
    void setNearPlane(float distance);
    void setFarPlane(float distance);

    CameraC* controller() const { return m_controller; }
    EventExecCamera& eventExec() { return m_eventExec; }

private:
    CameraC* m_controller = nullptr;
    EventExecCamera m_eventExec{this};
};

// The screen set-up: eye (W/2, H/2, -(H/2) / tan(pi/8)), target (W/2, H/2, 0), up (0, 1, 0),
// field of view pi/4, near 50, far 50000, aspect W/H, with W x H the back buffer.
void setupScreenCamera(Camera& camera);
