// The per-map camera settings the field camera reads, as the field describes them: a list of
// areas with a lookup by position, the boundary box, the zoom mode and the map-wide flags. The
// field makes one per map (CameraFieldServices::createCameraSettings); the field camera
// controller owns and deletes it. Angles are radians, lengths world units. Game thread only.
#pragma once

#include <cstdint>

#include "gfx/model/gfx_math.h"

// The settings that hold at one position.
struct FieldCameraRecord {
    float distance = 1000.0f;
    float yaw = 0.0f;
    float heightLowerLimit = 0.0f;
    float lookRad = 0.0f;
    float lookRadOffsetMin = -0.17453292f;  // -10 degrees
    float lookRadOffsetMax = 0.17453292f;   // 10 degrees
    float pitchMax = 0.0f;
    float pitchMin = 0.0f;
    float fov = 0.39269908f;  // 22.5 degrees
    Vector4 targetOffset{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 position{0.0f, 0.0f, 0.0f, 0.0f};
    float followSpeed = -1.0f;
    float maxDeviation = 100.0f;
    float zoomTime = 2.0f;
    float zoomDistance = 0.0f;
    std::uint8_t flag = 0;
};

class CameraMapSettings {
public:
    static constexpr float kDefaultUserZoomLimit = 0.1431170f;  // 8.2 degrees

    virtual ~CameraMapSettings() = default;
    virtual std::int32_t mapId() const = 0;
    virtual std::int32_t areaCount() const = 0;
    // The settings at the position (the defaults above without areas).
    virtual FieldCameraRecord lookup(const Vector4& position) const = 0;
    // Minimum and maximum corners; only x and z are used.
    virtual void boundaryBox(Vector4& min, Vector4& max) const = 0;
    // 0 "XZ", 1 "Y", 2 "XYZ".
    virtual std::int32_t zoomMode() const = 0;
    virtual float userZoomLimit() const = 0;
    virtual bool freeCamera() const = 0;
    virtual bool trackingY() const = 0;
};
