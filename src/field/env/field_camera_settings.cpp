// A field map's camera settings: the areas, the camera point at a position and the record the
// field camera reads.
#include "field/env/field_camera_settings.h"

#include <cmath>

namespace {

// Stores a map's camera areas and points and answers which camera point holds at a position. An
// area has to be added before its points, and addPoint turns their angles into radians, so later
// steps work in radians alone. lookup runs cameraPointAt and copies the result into the record the
// field camera reads. cameraPointAt first takes the blend of one area, then lets a centre or pivot
// replace the yaw.
constexpr float kCameraDegree = 0.017453292f;
constexpr float kCameraPi = 3.14159265f;
constexpr float kCameraTwoPi = 6.2831853f;
// Beyond this many turns the yaw is first brought within one turn by the exact remainder, so
// the wrap's steps stay bounded.
constexpr float kCameraWrapLimit = 64.0f * kCameraTwoPi;

// The yaw brought into [-pi, pi); a value that is not finite stays as it is.
float cameraWrapYaw(float yaw) {
    // Infinity minus a turn is still infinity, so without this return the loops below would never
    // end.
    if (!std::isfinite(yaw)) return yaw;
    // At 1e9 neighbouring floats lie 64 apart, so taking off 6.28 would give the same value back
    // and the loop would not end.
    if (std::fabs(yaw) > kCameraWrapLimit) yaw = std::fmod(yaw, kCameraTwoPi);
    while (yaw >= kCameraPi) yaw -= kCameraTwoPi;
    while (yaw < -kCameraPi) yaw += kCameraTwoPi;
    return yaw;
}

}  // namespace

FieldCameraSettings::FieldCameraSettings(std::int32_t mapIndex, Unloaded) : m_mapIndex(mapIndex) {}

FieldCameraSettings::FieldCameraSettings(std::int32_t mapIndex) : m_mapIndex(mapIndex) {
    // The result is dropped: a failed load leaves a usable object with no areas and the initial
    // values, because load resets first.
    load(mapIndex);
}

CameraPoint FieldCameraSettings::cameraPointAt(const Vector4& p) const {
    CameraPoint result;
    const std::int32_t count = areaCount();
    // Area numbers have to run from 0 without gaps: with areas 0 and 2 the count is 2, n stops at
    // 1 and area 2 is not tried.
    for (std::int32_t n = 0; n < count; ++n) {
        const auto found = m_areas.find(n);
        if (found == m_areas.end() || !found->second.contains(p)) continue;
        const CameraArea& area = found->second;
        switch (area.kind) {
            case CLOSELY_X:
            case CLOSELY_Y:
            case CLOSELY_Z:
                result = blendAlongAxis(p, area, area.kind);
                break;
            case CLOSELY_XZ:
                result = blendInQuad(p, area);
                break;
            default:
                break;
        }
        // The first area holding p decides, even when its kind gave the empty point; a later
        // overlapping area is not tried.
        break;
    }
    // This also runs when no area holds p: the rest of the point is then empty, but its yaw is
    // set.
    if (m_centreMode == kCentrePosition || m_centreMode == kCentrePivot) {
        const Vector4 from{p.x, p.y, p.z, 0.0f};
        const float heading = angleYFromTo(from, m_centre, result.yaw);
        // A centre turns the heading back a quarter turn; a pivot adds half a turn to that. A
        // heading of 3.0 toward a pivot gives 3.0 - 1.571 + 3.142 = 4.571, which wraps to -1.712.
        float yaw = heading - kCameraPi * 0.5f;
        if (m_centreMode == kCentrePivot) yaw += kCameraPi;
        result.yaw = cameraWrapYaw(yaw);
    }
    return result;
}

void FieldCameraSettings::addArea(std::int32_t number, const Vector4& cornerOne,
                                  const Vector4& cornerTwo, std::int32_t kind) {
    CameraArea area;
    area.cornerOne = cornerOne;
    area.cornerTwo = cornerTwo;
    area.kind = kind;
    m_areas[number] = area;
}

void FieldCameraSettings::addPoint(std::int32_t area, std::int32_t number, float distance,
                                   float yawDegrees, float lowestHeight, float lookDegrees,
                                   float lookOffsetMinDegrees, float lookOffsetMaxDegrees,
                                   float pitchMaxDegrees, float pitchMinDegrees, float fovDegrees,
                                   const Vector4& offset, const Vector4& position,
                                   float bumperFollowSpeed, float bumperMaxDistance, float zoomTime,
                                   float zoomDistance) {
    const auto found = m_areas.find(area);
    if (found == m_areas.end()) return;
    CameraPoint point;
    point.distance = distance;
    point.yaw = yawDegrees * kCameraDegree;
    point.lowestHeight = lowestHeight;
    point.lookAngle = lookDegrees * kCameraDegree;
    point.lookOffsetMin = lookOffsetMinDegrees * kCameraDegree;
    point.lookOffsetMax = lookOffsetMaxDegrees * kCameraDegree;
    point.pitchMax = pitchMaxDegrees * kCameraDegree;
    point.pitchMin = pitchMinDegrees * kCameraDegree;
    point.fov = fovDegrees * kCameraDegree;
    point.offset = offset;
    point.position = position;
    point.bumperFollowSpeed = bumperFollowSpeed;
    point.bumperMaxDistance = bumperMaxDistance;
    point.zoomTime = zoomTime;
    point.zoomDistance = zoomDistance;
    point.blended = false;
    found->second.points[number] = point;
}

FieldCameraRecord FieldCameraSettings::lookup(const Vector4& position) const {
    const CameraPoint point = cameraPointAt(position);
    FieldCameraRecord record;
    record.distance = point.distance;
    record.yaw = point.yaw;
    record.heightLowerLimit = point.lowestHeight;
    record.lookRad = point.lookAngle;
    record.lookRadOffsetMin = point.lookOffsetMin;
    record.lookRadOffsetMax = point.lookOffsetMax;
    record.pitchMax = point.pitchMax;
    record.pitchMin = point.pitchMin;
    record.fov = point.fov;
    record.targetOffset = point.offset;
    record.position = point.position;
    record.followSpeed = point.bumperFollowSpeed;
    record.maxDeviation = point.bumperMaxDistance;
    record.zoomTime = point.zoomTime;
    record.zoomDistance = point.zoomDistance;
    record.flag = point.blended ? 1 : 0;
    return record;
}
