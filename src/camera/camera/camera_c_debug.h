// Kind 0: the free-flight debug camera, steered with the pad: it orbits a position at a
// distance, pitch and yaw, each driven by a damped velocity from the pad. Game thread only.
#pragma once

#include "camera/camera/camera_controller.h"

class CameraCDebug : public CameraC {
public:
    std::int32_t getKind() const override { return 0; }
    // Reads the pad into the inputs: button 3 pressed this frame multiplies by 5, button 0
    // pressed by 0.2; the camera axes turn and zoom, the left stick (dead zone 0.25) and
    // buttons 5 (up) and 4 (down) move, turned by the yaw. Answers true.
    bool handlePadControl() override;
    // Damps the velocities toward the inputs (x 0.8), moves, places the camera and sets it up
    // perspective (near 0.5, far 50000, back-buffer aspect) or orthographic (near -100, far 100,
    // aspect 1) with its field of view. Answers true.
    bool update(float dt, Camera& camera) override;
    // 0 the eye (position + (0, 0, distance) turned by (-pitch, yaw, 0)), 1 the position.
    Vector4 getPoint(std::int32_t index) const override;
    float getHeading() const override { return yaw; }
    // Orbits the target: distance |eye - target|, the signed yaw of (eye - target) from +z in
    // the ground plane, and the elevation as the pitch.
    void takeOver(const Vector4& eye, const Vector4& target) override;

    Vector4 position{0.0f, 0.0f, 0.0f, 0.0f};
    float distance = 600.0f;
    float yaw = 0.0f;
    float pitch = 0.0f;
    float spareAngle = 0.78539816f;
    Vector4 velocity{0.0f, 0.0f, 0.0f, 0.0f};
    float distanceVelocity = 0.0f;
    float pitchVelocity = 0.0f;
    float yawVelocity = 0.0f;
    Vector4 inputTranslation{0.0f, 0.0f, 0.0f, 0.0f};
    float inputDistance = 0.0f;
    float inputPitch = 0.0f;
    float inputYaw = 0.0f;
    float roll = 0.0f;
    bool perspective = true;
    Vector4 savedEye{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 savedTarget{0.0f, 0.0f, 0.0f, 0.0f};
};
