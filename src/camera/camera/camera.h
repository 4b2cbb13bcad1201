// The game camera: the engine camera with one controller that places it, an event receiver
// through which event scripts steer it, a quake that shakes it and a curve that eases its field
// of view. Screens make one, put it into a starting state (setupScreenCamera, setupBattleCamera,
// setupFieldCamera), choose the controller kind, and then per frame call handleInput (where the
// player may steer) and update.
//
// Invariants: the receiver, the quake and the field-of-view curve live as long as the camera
// (each may be null only when its allocation failed); the controller is null until the first
// valid kind is set. Game thread only.
#pragma once

#include <cstdint>

#include "camera/camera/camera_quake.h"
#include "gfx/model/gfx_math.h"
#include "scene/camera/engine_camera.h"
#include "scene/curve/envelope.h"

class CameraC;
class EventExecCamera;

// The field-of-view curve: a float curve, idle (easing kind -1, not running) until started.
class CameraFov : public vantor::VNCurve<float> {
public:
    ~CameraFov() override = default;
};

class Camera : public vantor::VNCamera {
public:
    Camera();
    // Deletes the controller, then the curve and the quake, then the receiver.
    ~Camera() override;

    // Kinds 0..6 and 8. No controller yet: a new one of the kind, no hand-over. The same
    // kind (as the controller reports it): nothing. Another kind: the new controller takes over
    // the old one's eye and target. Kind 7 or outside 0..8 changes nothing.
    virtual void setControllerKind(std::int32_t kind);

    // Quake, its offset to the controller, field-of-view curve, controller, matrices (both
    // forced); answers the controller's update. Without a controller nothing happens: false.
    bool update(float dt);
    using mgfx::CCamera::update;
    // The controller's input step; false without a controller.
    bool handleInput(float dt);

    // Eases the field of view from its current value to the target over the seconds with the
    // curve id (a curve-table id plays its keys scaled by duration / 60; 72 + k easing k).
    void startFov(float targetFovRadians, float duration, std::int32_t curveId);
    void startQuake(std::int32_t quakeId, float duration);
    void releaseController();
    // Puts a controller made elsewhere in place (owned from now on, freed with deleteObject),
    // deleting the old one; no hand-over. For controllers the factory does not make.
    void adoptController(CameraC* controller);

    bool isControllerReady() const;
    void resetControllerFov();
    void adjustControllerFov(float a, float b);

    // Rebuilds the matrices (both forced) and copies the view-projection.
    void getViewProjection(float out[16]);
    // The eye at (p.x, p.y, p.z, 1).
    void setEyePoint(const Vector4& p);
    // The planes, each marking the projection dirty.
    void setNearPlane(float distance);
    void setFarPlane(float distance);

    CameraC* controller() const { return m_controller; }
    EventExecCamera* eventExec() const { return m_eventExec; }
    CameraQuake* quake() const { return m_quake; }
    CameraFov* fov() const { return m_fov; }

private:
    CameraC* m_controller = nullptr;
    EventExecCamera* m_eventExec = nullptr;
    CameraQuake* m_quake = nullptr;
    CameraFov* m_fov = nullptr;
};

// Starting states (up (0, 1, 0), roll 0, aspect W / H of the back buffer, scale 1):
// screen: eye (W/2, H/2, -(H/2) / tan(pi/8)), target (W/2, H/2, 0), fov pi/4, near 50, far 50000;
// battle: as the screen with near 10; field: eye and target (1, 1, 1), fov pi/8, near 50, far
// 100000.
void setupScreenCamera(Camera& camera);
void setupBattleCamera(Camera& camera);
void setupFieldCamera(Camera& camera);

// The point in the 1280 x 720 layout space: ((x/w + 1) x 640, 360 x (1 - y/w), -(z/w), 0) with
// the matrices rebuilt. A point at or behind the eye plane (w <= 0) answers finite coordinates
// outside the layout space.
Vector4 projectToScreen(Camera& camera, const Vector4& worldPos);
