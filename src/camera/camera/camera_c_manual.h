// Kind 1: the scripted and screen camera, eye and target each on a motion curve, with an eased
// roll about the view axis and an eased eye-target distance. Event commands 0x74000003..0x7400000d
// and 0x7400001d..0x7400001f steer it. Game thread only.
#pragma once

#include "camera/camera/camera_controller.h"
#include "camera/effect/move_data.h"
#include "scene/curve/envelope.h"

class CameraCManual : public CameraC {
public:
    // Both curves start still: the eye at (0, 2, 6), the target at the origin.
    CameraCManual();

    std::int32_t getKind() const override { return 1; }
    // Advances both curves and the roll; with both curves present places the camera (advancing
    // the distance ease), otherwise leaves the camera alone. Answers true.
    bool update(float dt, Camera& camera) override;
    // 0 the eye, 1 the target as last placed.
    Vector4 getPoint(std::int32_t index) const override;
    // The angle between the view direction and -z (acos of their dot, clamped to +-0.999999);
    // pi/2 while eye and target coincide.
    float getHeading() const override;
    // The eye curve becomes still at the position.
    void setBasePosition(const Vector4& position) override;
    // Both curves become still at eye and target, which are also the placed points from now.
    void takeOver(const Vector4& eyePoint, const Vector4& targetPoint) override;
    bool executeCommand(const EventCommand& cmd) override;
    bool isCommandFinished(float dt, const EventCommand& cmd) override;

    Move eyeMove;
    Move targetMove;
    float roll = 0.0f;
    vantor::VNCurve<float> rollCurve;
    float distance = 0.0f;
    vantor::VNCurve<float> distanceCurve;
    Vector4 eye{0.0f, 2.0f, 6.0f, 1.0f};
    Vector4 target{0.0f, 0.0f, 0.0f, 1.0f};

private:
    // A still curve at the point on the Move (the old curve goes).
    static void placeStill(Move& move, const Vector4& point);
    // The curve's current value, or the fallback without a curve.
    static Vector4 positionOf(const Move& move, const Vector4& fallback);
};
