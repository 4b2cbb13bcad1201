// The shop talk camera: moves the field camera in to frame the player and the person talked to,
// and back to where it was when the talk ends.
//
// It drives the field camera controller (kind 8) through the controller's direct view with three
// 0.5 s linear tweens (eye, target, distance), the points kept relative to the controller's
// target offset. begin switches the controller's camera-area selection off (-1) and its area
// tracking off; when the return started by end arrives, both come back and the state core's
// camera-return flag is lowered. The tweens stand still while the field world has program events
// queued or an event runs.
//
// The controller registers itself when it is set up for a map; the talk camera forgets it when it
// unregisters (as it does when it dies), so it never keeps a dangling pointer. The field world
// makes it and deletes it after the field camera; null outside a field. Game thread only.
#pragma once

#include <cstdint>

#include "app/memory/singleton.h"
#include "camera/camera/util_move.h"

class CameraC;
class CameraCFieldMap;
class FMICharacter;

class FMCameraNpcTalk : public vantor::VNSingleton<FMCameraNpcTalk> {
public:
    static constexpr float kMoveSeconds = 0.5f;
    static constexpr float kTalkDistance = 150.0f;
    static constexpr float kPitchFloor = -0.43633232f;  // -25 degrees

    FMCameraNpcTalk() : VNSingleton(this) {}
    ~FMCameraNpcTalk() override = default;

    // Only a field camera controller is kept; another kind changes nothing.
    void registerController(CameraC* controller);
    // Forgets the controller when it is the one kept.
    void unregisterController(CameraC* controller);
    void setController(CameraCFieldMap* controller) { m_controller = controller; }
    CameraCFieldMap* controller() const { return m_controller; }

    // Nothing without a controller. Keeps the person and the controller's area selection, turns
    // the area selection and tracking off, and with startKind 0 starts the talk view.
    void begin(FMICharacter* person, std::int32_t startKind);
    // Saves the controller's view, hides the player's model and moves towards the player's and
    // the person's heads (both lowered by the framing height) at the talk distance. The view is
    // saved even when the player or the person is missing; nothing moves then.
    void startTalkView();
    // Moves back to the saved view and marks the return; nothing without a controller.
    void end();
    // False, doing nothing, without a controller, with program events queued or while an event
    // runs; otherwise advances the moves and hands the view to the controller, restores its area
    // logic when a return arrives, and answers true.
    bool update(float dt);
    // The moves stand where they are; the flags stay.
    void stop();
    // The world's initialisation and reset stop the moves.
    void initialize() { stop(); }
    bool isMoving() const;

    // The framing height: how far both heads are lowered for the field of view (radians) and
    // the person's head height above the player's.
    static float framingHeight(float fov, float dy);

    UtilMove<Vector4> eyeMove;
    UtilMove<Vector4> targetMove;
    UtilMove<float> distanceMove;
    FMICharacter* person = nullptr;  // not owned
    std::int32_t startKind = -1;
    std::int32_t savedSelection = -1;
    Vector4 savedEye{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 savedTarget{0.0f, 0.0f, 0.0f, 0.0f};
    float savedDistance = 0.0f;
    bool moving = false;
    // The camera moves back; the characters' camera fade keeps the player hidden meanwhile.
    bool returning = false;

private:
    CameraCFieldMap* m_controller = nullptr;
};
