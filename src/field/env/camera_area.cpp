// Camera areas: the point blends of an area.
#include "field/env/camera_area.h"

#include <cmath>

namespace {

// Gives a at t = 0 and b at t = 1; for 10 and 20 at 0.25 it gives 7.5 + 5 = 12.5. t is not
// clamped, so a weight outside 0..1 runs past the end points.
float cameraLerp(float a, float b, float t) { return a * (1.0f - t) + b * t; }

Vector4 cameraLerp(const Vector4& a, const Vector4& b, float t) {
    return {cameraLerp(a.x, b.x, t), cameraLerp(a.y, b.y, t), cameraLerp(a.z, b.z, t),
            cameraLerp(a.w, b.w, t)};
}

// 1 is y and 2 is z; any other number reads x.
float cameraAxis(const Vector4& v, std::int32_t axis) {
    return axis == 1 ? v.y : axis == 2 ? v.z : v.x;
}

// A blend weight; a zero denominator would give a camera of NaNs, so it gives 0.
float cameraWeight(float numerator, float denominator) {
    return denominator != 0.0f ? numerator / denominator : 0.0f;
}

// The cosine of the angle between a and b (x and z only); NaN when either has no length.
float cameraCosine(const Vector4& a, const Vector4& b) {
    const float dot = a.x * b.x + a.z * b.z;
    return dot / (std::sqrt(a.x * a.x + a.z * a.z) * std::sqrt(b.x * b.x + b.z * b.z));
}

}  // namespace

CameraPoint CameraPoint::blend(float t, const CameraPoint& a, const CameraPoint& b) {
    CameraPoint r;
    r.distance = cameraLerp(a.distance, b.distance, t);
    r.yaw = cameraLerp(a.yaw, b.yaw, t);
    r.lowestHeight = cameraLerp(a.lowestHeight, b.lowestHeight, t);
    r.lookAngle = cameraLerp(a.lookAngle, b.lookAngle, t);
    r.lookOffsetMin = cameraLerp(a.lookOffsetMin, b.lookOffsetMin, t);
    r.lookOffsetMax = cameraLerp(a.lookOffsetMax, b.lookOffsetMax, t);
    // Both pitch limits are set to the blended look angle, so the limits of a and b play no part
    // in the result.
    r.pitchMax = r.lookAngle;
    r.pitchMin = r.lookAngle;
    r.fov = cameraLerp(a.fov, b.fov, t);
    r.offset = cameraLerp(a.offset, b.offset, t);
    r.position = cameraLerp(a.position, b.position, t);
    r.bumperFollowSpeed = cameraLerp(a.bumperFollowSpeed, b.bumperFollowSpeed, t);
    r.bumperMaxDistance = cameraLerp(a.bumperMaxDistance, b.bumperMaxDistance, t);
    r.zoomTime = cameraLerp(a.zoomTime, b.zoomTime, t);
    r.zoomDistance = cameraLerp(a.zoomDistance, b.zoomDistance, t);
    r.blended = true;
    return r;
}

// Starts from the default point and clears the fields set here; a field later given a default
// other than zero has to be cleared here too.
CameraPoint CameraPoint::zero() {
    CameraPoint r;
    r.fov = 0.0f;
    r.bumperFollowSpeed = 0.0f;
    r.bumperMaxDistance = 0.0f;
    r.zoomTime = 0.0f;
    return r;
}

// The edges are outside, height is ignored, and cornerOne must hold the smaller x and z, or no
// position is inside.
bool CameraArea::contains(const Vector4& p) const {
    return cornerOne.x < p.x && p.x < cornerTwo.x && cornerOne.z < p.z && p.z < cornerTwo.z;
}

CameraPoint blendAlongAxis(const Vector4& p, const CameraArea& area, std::int32_t axis) {
    const float along = cameraAxis(p, axis);
    // Only the coordinate on the chosen axis is kept, so the distances below also count how far a
    // point lies off that axis.
    const Vector4 q{axis == 0 ? p.x : 0.0f, axis == 1 ? p.y : 0.0f, axis == 2 ? p.z : 0.0f, 0.0f};
    const CameraPoint* lower = nullptr;
    const CameraPoint* upper = nullptr;
    float lowerDistance = 0.0f;
    float upperDistance = 0.0f;
    for (const auto& [number, point] : area.points) {
        static_cast<void>(number);
        const float dx = q.x - point.position.x;
        const float dy = q.y - point.position.y;
        const float dz = q.z - point.position.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // A point level with p counts as upper. Its distance along the axis is then 0 and the
        // weight d1 / d1 = 1, which gives that point itself.
        if (along > cameraAxis(point.position, axis)) {
            if (lower == nullptr || d < lowerDistance) {
                lower = &point;
                lowerDistance = d;
            }
        } else if (upper == nullptr || d < upperDistance) {
            upper = &point;
            upperDistance = d;
        }
    }
    if (lower != nullptr && upper != nullptr) {
        const float d1 = std::fabs(along - cameraAxis(lower->position, axis));
        const float d2 = std::fabs(along - cameraAxis(upper->position, axis));
        // With the lower point at 0, the upper at 10 and p at 3, the weight is 3 / 10, nearer the
        // lower point.
        return CameraPoint::blend(cameraWeight(d1, d1 + d2), *lower, *upper);
    }
    // With points on one side only there is nothing to blend: the nearest is returned as stored,
    // and an area without points gives the default point.
    if (lower != nullptr) return *lower;
    if (upper != nullptr) return *upper;
    return CameraPoint{};
}

CameraPoint blendInQuad(const Vector4& p, const CameraArea& area) {
    const auto& points = area.points;
    if (points.empty()) return CameraPoint::zero();
    // The blend needs exactly the points 0 to 3; four points under other numbers, or a fifth one,
    // fall back to point 0.
    const bool quad = points.size() == 4 && points.count(0) != 0 && points.count(1) != 0 &&
                      points.count(2) != 0 && points.count(3) != 0;
    if (!quad) {
        // Point 0 as the table holds it; a table without one reads as a point of zeros.
        const auto first = points.find(0);
        return first != points.end() ? first->second : CameraPoint::zero();
    }
    Vector4 at[4];
    for (std::int32_t i = 0; i < 4; ++i) {
        const Vector4& position = points.at(i).position;
        at[i] = {position.x, 0.0f, position.z, 0.0f};
    }
    // All three vectors start at point 2: a leads to point 0, b to point 1 and c to p. Height is
    // left out.
    const Vector4 a{at[0].x - at[2].x, 0.0f, at[0].z - at[2].z, 0.0f};
    const Vector4 b{at[1].x - at[2].x, 0.0f, at[1].z - at[2].z, 0.0f};
    const Vector4 c{p.x - at[2].x, 0.0f, p.z - at[2].z, 0.0f};
    std::int32_t d = 0, e = 2, f = 1;
    // The line from point 2 to point 1 splits the quad. When p is turned further from a than b is,
    // it lies beyond that line and the corners 3, 1 and 2 are used, otherwise 0, 2 and 1. With p
    // exactly on point 2 the cosine is NaN, the comparison is false and the first choice stands.
    if (cameraCosine(a, b) > cameraCosine(a, c)) {
        d = 3;
        e = 1;
        f = 2;
    }
    // How far p has come in z from corner e to corner d. At 0 the inner weight below has a zero
    // denominator and becomes 0 as well, so the result is point e.
    const float t1 = cameraWeight(std::fabs(p.z - at[e].z), std::fabs(at[d].z - at[e].z));
    const CameraPoint r = CameraPoint::blend(t1, points.at(e), points.at(d));
    const float t2 =
        cameraWeight(cameraWeight(std::fabs(p.x - at[d].x), t1), std::fabs(at[f].x - at[d].x));
    return CameraPoint::blend(t2, r, points.at(f));
}
