// A field map's camera areas: rectangles of the ground plane, each with a kind and numbered
// camera points, and the blends that turn the points of an area into the camera point that holds
// at a position. Plain values; no state; any thread.
#pragma once

#include <cstdint>
#include <map>

#include "gfx/model/gfx_math.h"

// The camera at one place. Angles are radians, lengths scene units.
struct CameraPoint {
    float distance = 0.0f;
    float yaw = 0.0f;
    float lowestHeight = 0.0f;  // as read
    float lookAngle = 0.0f;
    float lookOffsetMin = 0.0f;
    float lookOffsetMax = 0.0f;
    float pitchMax = 0.0f;
    float pitchMin = 0.0f;
    float fov = 22.5f;  // the empty point's value stands as written
    Vector4 offset{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 position{0.0f, 0.0f, 0.0f, 0.0f};
    float bumperFollowSpeed = -1.0f;  // as read
    float bumperMaxDistance = 1.0f;
    float zoomTime = 2.0f;  // seconds
    float zoomDistance = 0.0f;
    bool blended = false;  // true only for a blend's result

    // Every value a (1 - t) + b t, except both pitches, which take the blended look angle; the
    // result is blended.
    static CameraPoint blend(float t, const CameraPoint& a, const CameraPoint& b);
    // Every value 0 (the field of view and the bumper and zoom values too), not blended.
    static CameraPoint zero();
};

// The area kinds of the settings file's "tag".
enum CameraAreaKind : std::int32_t {
    CLOSELY_X = 0,
    CLOSELY_Y = 1,
    CLOSELY_Z = 2,
    CLOSELY_XZ = 3,
    VERTEX_LENGTH = 4,
};

struct CameraArea {
    Vector4 cornerOne{0.0f, 0.0f, 0.0f, 0.0f};  // the smaller x and z
    Vector4 cornerTwo{0.0f, 0.0f, 0.0f, 0.0f};  // the larger x and z
    std::int32_t kind = CLOSELY_X;
    std::map<std::int32_t, CameraPoint> points;

    // Strictly inside in x and z (an edge is outside); y is not tested.
    bool contains(const Vector4& p) const;
};

// The points of the area blended along axis 0 (x), 1 (y) or 2 (z): the nearest point below p
// and the nearest above it (nearest to p's axis value on that axis, the other two taken as 0)
// blended by where p lies between them; one side alone gives its point unchanged, no point the
// empty camera point.
CameraPoint blendAlongAxis(const Vector4& p, const CameraArea& area, std::int32_t axis);
// The four points 0..3 of the area as a quad split along the diagonal of points 1 and 2, in x
// and z; a blend weight whose denominator is zero is 0. Another number of points gives point 0
// unchanged (CameraPoint::zero() when there is no point 0).
CameraPoint blendInQuad(const Vector4& p, const CameraArea& area);
