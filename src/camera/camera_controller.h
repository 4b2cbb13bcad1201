// Camera controllers: the object a game camera owns that decides each frame where its eye and
// target go. Controllers are numbered by kind; createCameraController makes one.
//
// Provisional: the manual kind (1) alone is made, holding the eye and target it was handed;
// the eased moves, roll, distance and the event commands of the kinds come with the camera
// commands. Game thread only.
#pragma once

#include <cstdint>

#include "gfx/model/gfx_math.h"

class Camera;

class CameraC {
public:
    CameraC() = default;
    virtual ~CameraC() = default;
    CameraC(const CameraC&) = delete;
    CameraC& operator=(const CameraC&) = delete;

    // Places the camera for this frame; true when it did. The base leaves the camera alone.
    virtual bool update(float dt, Camera& camera);
    // Point 0 the eye, 1 the target; the zero vector for others.
    virtual Vector4 getPoint(std::int32_t index) const;
    // The view's heading (radians).
    virtual float getHeading() const { return 0.0f; }
    // Starts the controller from an eye and a target.
    virtual void takeOver(const Vector4& eye, const Vector4& target);
    virtual std::int32_t getKind() const = 0;
    void setShakeOffset(const Vector4& offset) { shakeOffset = offset; }

    Vector4 shakeOffset{0.0f, 0.0f, 0.0f, 0.0f};
};

// Kind 1: the eye and target it was handed (initially (0, 2, 6) and the origin).
class CameraCManual : public CameraC {
public:
    // Writes eye and target (each moved by the shake offset, w 1) and the up vector (0, 1, 0)
    // to the camera and marks its view dirty.
    bool update(float dt, Camera& camera) override;
    Vector4 getPoint(std::int32_t index) const override;
    // The angle between the view direction and -z: acos of their dot product, clamped to
    // +-0.999999 (0 dot for a degenerate view).
    float getHeading() const override;
    void takeOver(const Vector4& eyePoint, const Vector4& targetPoint) override;
    std::int32_t getKind() const override { return 1; }

    Vector4 eye{0.0f, 2.0f, 6.0f, 1.0f};
    Vector4 target{0.0f, 0.0f, 0.0f, 1.0f};
};

// A new controller of the kind (default heap, object tag), or null for a kind not made yet.
CameraC* createCameraController(std::int32_t kind);
