// Camera controllers: the object a game camera owns that decides each frame where its eye,
// target and up vector go. Controllers are numbered by kind (0 debug, 1 manual, 2 follow,
// 3 follow-dir, 4 preset, 5 battle player, 6 battle player 2 (reporting 4), 8 field map);
// createCameraController makes one.
//
// Per frame the camera calls handleInput (where the screen allows steering), setShakeOffset and
// update; event commands reach the controller through the camera's receiver (setupFromCommand,
// executeCommand, isCommandFinished). Points and vectors are 4 floats, angles radians. The base
// answers every operation with a neutral value (listed beside each). Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/core/event_exec.h"
#include "gfx/model/gfx_math.h"

class Camera;

class CameraC {
public:
    CameraC() = default;
    virtual ~CameraC() = default;
    CameraC(const CameraC&) = delete;
    CameraC& operator=(const CameraC&) = delete;

    virtual bool isAlive() const { return true; }
    // The base calls handlePadControl.
    virtual bool handleInput(float dt, Camera& camera);
    virtual bool handlePadControl() { return true; }
    // Places the camera for this frame; the base leaves it alone and answers true.
    virtual bool update(float dt, Camera& camera);
    virtual bool isReady() const { return true; }
    // 0 the eye, 1 the target (the field kind also 2, its followed point); zero otherwise.
    virtual Vector4 getPoint(std::int32_t index) const;
    virtual float getHeading() const { return 0.0f; }
    virtual void setBasePosition(const Vector4& /*position*/) {}
    // Starts the controller from the eye and target of the one it replaces.
    virtual void takeOver(const Vector4& /*eye*/, const Vector4& /*target*/) {}
    virtual std::int32_t getKind() const = 0;
    virtual void setupForMap(std::int32_t /*mapId*/) {}
    virtual float getFov() const { return 0.0f; }
    virtual float getYaw() const { return 0.0f; }
    virtual void setYaw(float /*radians*/) {}
    virtual float getPitch() const { return 0.0f; }
    virtual void setPitch(float /*radians*/) {}
    virtual float getSpareAngle() const { return 0.0f; }
    virtual float getDistance() const { return 0.0f; }
    virtual Vector4 getTargetOffset() const;
    virtual void setTargetId(std::int32_t /*id*/) {}
    virtual std::int32_t getTargetId() const { return -1; }
    virtual void setEnabled(bool /*enabled*/) {}
    virtual bool isEnabled() const { return false; }
    virtual void adjustFov(float /*a*/, float /*b*/) {}
    virtual void resetFov() {}
    virtual void setUserFlag(bool /*flag*/) {}
    virtual bool getUserFlag() const { return true; }
    virtual bool isFreeCamera() const { return false; }
    virtual void setKeepYaw(bool /*keep*/) {}
    // Set-up from the words of command 0x74000001 (word 1 the kind); false when not taken.
    virtual bool setupFromCommand(const EventCommand& /*cmd*/) { return false; }
    // True when the controller handled the command.
    virtual bool executeCommand(const EventCommand& /*cmd*/) { return false; }
    virtual bool isCommandFinished(float /*dt*/, const EventCommand& /*cmd*/) { return true; }
    void setShakeOffset(const Vector4& offset) { shakeOffset = offset; }
    virtual void loadMapCamera(std::int32_t /*mapId*/) {}

    // Added to eye and target by every kind that writes the camera.
    Vector4 shakeOffset{0.0f, 0.0f, 0.0f, 0.0f};
};

// Has only its destructor; nothing creates one.
class CameraCMgr {
public:
    virtual ~CameraCMgr() = default;
};

// A new controller of the kind (default heap, object tag): 0..6 and 8; null for 7, any other
// kind or no memory.
CameraC* createCameraController(std::int32_t kind);

// Writes eye and target (each moved by the controller's shake offset, w 1) and up (w 0) into
// the camera and marks its view dirty.
void placeCamera(Camera& camera, const Vector4& eye, const Vector4& target, const Vector4& up,
                 const Vector4& shake);
