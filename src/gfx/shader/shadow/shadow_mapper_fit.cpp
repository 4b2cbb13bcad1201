// The base mapper's light-space fitting: the bounds of the three light kinds, the fit to the
// frame's boxes, the per-object callbacks and the light projection.
#include <algorithm>
#include <cmath>

#include "gfx/shader/shadow/shadow_mapper.h"

namespace mgfx {

namespace sfit {

// Starting value for minima, negated for maxima, so the first real point replaces both. A range
// nothing was added to stays inverted, near above far, and fails every near < far check.
constexpr float kBig = 3.3e33f;
constexpr float kEpsilon = 1.1920929e-05f;
// Spot lights: the nearest plane a projection may use, and the widest cone half-angle taken
// (89 degrees), so that its tangent stays finite and positive.
constexpr float kSpotMinimumNear = 1e-05f;
constexpr float kSpotMaxConeAngle = 1.5533430f;

// Ignores w, so points (w 1) and directions (w 0) can both be passed.
inline float dot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The result has w 0, a direction, so a matrix's translation does not move it.
inline Vector4 sub3(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
}

// The negated comparison also sends a NaN length to the fallback, so the division never sees a
// zero or invalid length.
inline Vector4 normalizeOr(const Vector4& v, const Vector4& fallback) {
    const float length = std::sqrt(dot3(v, v));
    if (!(length > kEpsilon)) return fallback;
    return {v.x / length, v.y / length, v.z / length, 0.0f};
}

inline Vector4 pointOf(const float* p) { return {p[0], p[1], p[2], 1.0f}; }

inline Matrix4 scaleMatrix(float x, float y, float z, float w) {
    return Matrix4{{x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, w}};
}

// Points are row vectors with the translation in elements 12 to 14, so a is applied first and b
// second.
inline Matrix4 multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 out;
    multiplyMatrix(out.m, a.m, b.m);
    return out;
}

// The viewer's frustum as a hull.
inline void viewerHull(S_SHADOW_HULL& out, const S_CAMERA& camera) {
    const Vector4 eye = pointOf(camera.eye);
    const Vector4 dir = normalizeOr(sub3(pointOf(camera.target), eye), {0.0f, 0.0f, 1.0f, 0.0f});
    S_SHADOW_CAMERA_FRAME frame;
    makeCameraFrame(frame, dir, {camera.up[0], camera.up[1], camera.up[2], 0.0f}, eye);
    // fovY is the full vertical angle, hence the half. With 90 degrees tanY is 1, and an aspect of
    // 1.5 gives a horizontal tangent of 1.5.
    const float tanY = std::tan(camera.fovY * 0.5f);
    makeFrustumHull(out, frame, camera.nearDistance, camera.farDistance, camera.aspect * tanY,
                    tanY);
}

// The points where box and viewer meet.
inline std::uint32_t clipBox(const Matrix4& box, const S_SHADOW_HULL& viewer, Vector4* points) {
    // points needs room for S_SHADOW_HULL::kMaxPoints entries. The result is how many were
    // written, and the callers take 0 as the viewer seeing nothing of the box.
    S_SHADOW_HULL hull;
    makeBoxHull(hull, box);
    return clipHullByHull(hull, viewer, points);
}

// Perspective extents of points in light space: the largest |x/z| and |y/z| (for |z| above the
// epsilon) and the z range.
struct SPerspectiveExtent {
    // One tangent per axis, taken from absolute values, describes a frustum symmetric about the
    // light's axis. Points (2, 1, 4) and (-3, 0, 4) give tanX 0.75, tanY 0.25 and a z range of 4
    // to 4.
    float tanX = 0.0f, tanY = 0.0f;
    float nearZ = kBig, farZ = -kBig;

    void add(const Vector4& p) {
        // A point almost in the light's own plane would give a huge or infinite quotient, so it is
        // left out of the tangents but still counts for the z range.
        if (std::fabs(p.z) > kEpsilon) {
            tanX = std::max(tanX, std::fabs(p.x / p.z));
            tanY = std::max(tanY, std::fabs(p.y / p.z));
        }
        nearZ = std::min(nearZ, p.z);
        farZ = std::max(farZ, p.z);
    }
};

// The box's 8 corners through box x view.
inline SPerspectiveExtent boxCornerExtent(const Matrix4& box, const Matrix4& view) {
    const Matrix4 m = multiply(box, view);
    SPerspectiveExtent extent;
    // The bits of i choose the signs: 5 is the corner (1, -1, 1). Because the box rows are already
    // scaled by the half extents, these unit corners land on the real ones.
    for (int i = 0; i < 8; ++i) {
        extent.add(m.transform(
            {(i & 4) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 1) ? 1.0f : -1.0f, 1.0f}));
    }
    return extent;
}

// Serves the point and spot bounds alike through their shared field names. The fit fields hold
// what the viewer sees of the boxes, the acc fields what the accepted objects cover; both halves
// are emptied here.
template <typename Bounds>
void resetPerspective(Bounds& b) {
    b.fitTanX = b.fitTanY = b.accTanX = b.accTanY = 0.0f;
    b.fitNear = b.accNear = kBig;
    b.fitFar = b.accFar = -kBig;
    b.fitValid = b.accValid = false;
}

// Widens the fit by the box's points in light space when the box starts within range.
template <typename Bounds>
void widenFit(Bounds& b, const Vector4* points, std::uint32_t count, const Matrix4& view,
              float range) {
    if (count == 0) return;
    SPerspectiveExtent extent;
    for (std::uint32_t i = 0; i < count; ++i) extent.add(view.transform(points[i]));
    // The box is taken or dropped as a whole. One that starts within range and reaches past it
    // adds its full depth, which is why the callers cut fitFar back to the range afterwards.
    if (!(extent.nearZ < range)) return;
    b.fitTanX = std::max(b.fitTanX, extent.tanX);
    b.fitTanY = std::max(b.fitTanY, extent.tanY);
    b.fitNear = std::min(b.fitNear, extent.nearZ);
    b.fitFar = std::max(b.fitFar, extent.farZ);
    b.fitValid = true;
}

// Unconditional union; the callers decide first whether the object belongs to the light.
template <typename Bounds>
void accumulateExtent(Bounds& b, const SPerspectiveExtent& extent) {
    b.accTanX = std::max(b.accTanX, extent.tanX);
    b.accTanY = std::max(b.accTanY, extent.tanY);
    b.accNear = std::min(b.accNear, extent.nearZ);
    b.accFar = std::max(b.accFar, extent.farZ);
    b.accValid = true;
}

}  // namespace sfit

// Only the current kind's bounds are emptied. The fits below reset just their fit half, so without
// this call the accumulated half carries over from earlier objects.
bool CShadowMapper::resetBounds() {
    switch (lightKind) {
        case 1: {
            S_SHADOW_BOUNDS_DIRECTIONAL& b = directionalBounds;
            b.fitMin = b.accMin = {sfit::kBig, sfit::kBig, sfit::kBig, 1.0f};
            b.fitMax = b.accMax = {-sfit::kBig, -sfit::kBig, -sfit::kBig, 1.0f};
            b.fitValid = b.accValid = false;
            return true;
        }
        case 2:
            sfit::resetPerspective(pointBounds);
            return true;
        case 3:
            sfit::resetPerspective(spotBounds);
            spotBounds.coneTan = 0.0f;
            return true;
        default:
            return false;
    }
}

namespace sfit {

// Measures the part of each box inside the viewer's frustum along the light's axes. With no boxes
// it returns before touching lightView or lightFrame.
bool fitDirectional(CShadowMapper& m, std::uint32_t count) {
    S_SHADOW_BOUNDS_DIRECTIONAL& b = m.directionalBounds;
    b.fitMin = {kBig, kBig, kBig, 1.0f};
    b.fitMax = {-kBig, -kBig, -kBig, 1.0f};
    b.fitValid = false;
    if (count == 0) return false;
    makeLightView(m.lightView, m.lightVectorA, pointOf(m.viewCamera.eye));
    // Kept apart because finishFit replaces lightView with a centred version, while the per-object
    // callbacks and the fit limits stay in this uncentred frame.
    b.lightFrame = m.lightView;
    S_SHADOW_HULL viewer;
    viewerHull(viewer, m.viewCamera);
    Vector4 points[S_SHADOW_HULL::kMaxPoints];
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t n = clipBox(m.boxArray[i], viewer, points);
        growBox(b.fitMin, b.fitMax, points, n, m.lightView);
        if (n) b.fitValid = true;
    }
    // If no box met the viewer, the inverted range collapses to a zero-sized one at kBig; fitValid
    // stays false.
    b.fitMax.x = std::max(b.fitMax.x, b.fitMin.x);
    b.fitMax.y = std::max(b.fitMax.y, b.fitMin.y);
    b.fitMax.z = std::max(b.fitMax.z, b.fitMin.z);
    return b.fitValid;
}

template <typename Bounds>
void resetFit(Bounds& b) {
    b.fitTanX = b.fitTanY = 0.0f;
    b.fitNear = kBig;
    b.fitFar = -kBig;
    b.fitValid = false;
}

// Works in two passes, since the light has no direction of its own: the first finds where to aim
// it, the second measures the visible points in the view that results.
bool fitPoint(CShadowMapper& m, std::uint32_t count) {
    S_SHADOW_BOUNDS_POINT& b = m.pointBounds;
    resetFit(b);
    if (count == 0) return false;
    S_SHADOW_HULL viewer;
    viewerHull(viewer, m.viewCamera);
    Vector4 points[S_SHADOW_HULL::kMaxPoints];
    // A sphere around every point the viewer sees of the boxes; the light looks at its centre.
    Vector4 centre{};
    // A negative radius means no point has been found yet; the first point becomes the centre with
    // radius 0.
    float radius = -1.0f;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t n = clipBox(m.boxArray[i], viewer, points);
        for (std::uint32_t k = 0; k < n; ++k) {
            if (radius < 0.0f) {
                centre = points[k];
                radius = 0.0f;
                continue;
            }
            const Vector4 d = sub3(points[k], centre);
            const float distance = std::sqrt(dot3(d, d));
            if (distance <= radius) continue;
            // Grows the sphere just enough to touch both its old far side and the new point. With
            // radius 1 and a point at distance 3, grown is 2 and move is 1/3, so the centre shifts
            // by 1 and the sphere spans -1 to 3 along that line.
            const float grown = (radius + distance) * 0.5f;
            const float move = (grown - radius) / distance;
            centre = {centre.x + d.x * move, centre.y + d.y * move, centre.z + d.z * move, 1.0f};
            radius = grown;
        }
    }
    if (radius < 0.0f) return false;
    const Vector4 position = pointOf(m.lightVectorA.data());
    // The fallback direction covers a light sitting at the sphere's centre, where the difference
    // has no usable length.
    makeLightView(m.lightView, normalizeOr(sub3(centre, position), {0.0f, 0.0f, 1.0f, 0.0f}),
                  position);
    const float range = std::fabs(m.lightRange);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Each box is clipped again because points holds only the latest box's result.
        widenFit(b, points, clipBox(m.boxArray[i], viewer, points), m.lightView, range);
    }
    if (b.fitValid) {
        // Points behind or very close to the light would give a near plane a perspective cannot
        // use, and boxes may reach past the range. With a range of 10, a visible depth of 8 to 14
        // ends as 8 to 10.
        b.fitNear = std::max(b.fitNear, b.minimumNear);
        b.fitFar = std::min(b.fitFar, range);
    }
    return b.fitValid;
}

// Unlike the point light, the view follows from the light's position and axis alone, so one pass
// over the boxes is enough.
bool fitSpot(CShadowMapper& m, std::uint32_t count) {
    S_SHADOW_BOUNDS_SPOT& b = m.spotBounds;
    resetFit(b);
    if (count == 0) return false;
    S_SHADOW_HULL viewer;
    viewerHull(viewer, m.viewCamera);
    Vector4 points[S_SHADOW_HULL::kMaxPoints];
    makeLightView(m.lightView, normalizeOr(m.lightVectorB, {0.0f, -1.0f, 0.0f, 0.0f}),
                  pointOf(m.lightVectorA.data()));
    const float range = std::fabs(m.lightRange);
    const float cone = std::clamp(m.lightConeAngle, 0.0f, kSpotMaxConeAngle);
    const float coneTan = std::tan(cone);
    for (std::uint32_t i = 0; i < count; ++i) {
        widenFit(b, points, clipBox(m.boxArray[i], viewer, points), m.lightView, range);
    }
    if (b.fitValid) {
        // The cone and the range bound what the light can see of the fit.
        b.fitNear = std::max(b.fitNear, kSpotMinimumNear);
        b.fitFar = std::min(b.fitFar, range);
        b.fitTanX = std::min(b.fitTanX, coneTan);
        b.fitTanY = std::min(b.fitTanY, coneTan);
    }
    // The doubled angle can pass 90 degrees, where the tangent turns negative, but the minimum
    // with the clamped cone prevents that. For a cone of 0.6 and fitTanY 0.25, the doubled angle
    // is about 0.49 and coneTan about 0.533.
    b.coneTan = std::tan(std::min(cone, 2.0f * std::atan(b.fitTanY)));
    return b.fitValid;
}

}  // namespace sfit

bool CShadowMapper::fitToBoxes() {
    // A missing array counts as no boxes; the fit still runs, so the previous frame's fit is
    // marked invalid.
    const std::uint32_t count = boxArray ? boxCount : 0;
    bool result = false;
    switch (lightKind) {
        case 1:
            result = sfit::fitDirectional(*this, count);
            break;
        case 2:
            result = sfit::fitPoint(*this, count);
            break;
        case 3:
            result = sfit::fitSpot(*this, count);
            break;
        default:
            break;
    }
    // The boxes are used up even for an unknown light kind. A second call before new ones are
    // appended runs with a count of 0 and invalidates the fit.
    boxCount = 0;
    return result;
}

// Selects by the kind passed in, not by lightKind, and only after a fit that found visible points.
// The base mapper keeps no per-frame store, so the buffer and count go unused.
ShadowObjectCallback CShadowMapper::getAccumulateCallback(std::int32_t kind, SShadowWorkBuffer*,
                                                          std::uint32_t) {
    switch (kind) {
        case 1:
            return directionalBounds.fitValid ? &CShadowMapper::accumulateDirectional : nullptr;
        case 2:
            return pointBounds.fitValid ? &CShadowMapper::accumulatePoint : nullptr;
        case 3:
            return spotBounds.fitValid ? &CShadowMapper::accumulateSpot : nullptr;
        default:
            return nullptr;
    }
}

// Does not look at fitValid. After an empty fit the limits themselves turn boxes away: the far
// limit is still -kBig, or the directional x range has no width.
ShadowObjectCallback CShadowMapper::getTestCallback(std::int32_t kind) {
    switch (kind) {
        case 1:
            return &CShadowMapper::testDirectional;
        case 2:
            return &CShadowMapper::testPoint;
        case 3:
            return &CShadowMapper::testSpot;
        default:
            return nullptr;
    }
}

namespace sfit {

// The box in the directional light's frame: the transformed centre +- the half-axes' absolute
// projections on each light axis. True when it starts before the fit's far side and overlaps
// the fit strictly in x and y.
inline bool directionalBox(const S_SHADOW_BOUNDS_DIRECTIONAL& b, const Matrix4& box,
                           Vector4& boxMin, Vector4& boxMax) {
    const Matrix4& f = b.lightFrame;
    const Vector4 c = f.transform({box.m[12], box.m[13], box.m[14], 1.0f});
    float e[3];
    for (int j = 0; j < 3; ++j) {
        // Adds the absolute share of each half axis along light axis j. Half axes (2, 0, 0), (0,
        // 1, 0) and (0, 0, 1) against the axis (0.6, 0.8, 0) give 1.2 + 0.8 + 0 = 2.
        e[j] = std::fabs(box.m[0] * f.m[j] + box.m[1] * f.m[4 + j] + box.m[2] * f.m[8 + j]) +
               std::fabs(box.m[4] * f.m[j] + box.m[5] * f.m[4 + j] + box.m[6] * f.m[8 + j]) +
               std::fabs(box.m[8] * f.m[j] + box.m[9] * f.m[4 + j] + box.m[10] * f.m[8 + j]);
    }
    boxMin = {c.x - e[0], c.y - e[1], c.z - e[2], 1.0f};
    boxMax = {c.x + e[0], c.y + e[1], c.z + e[2], 1.0f};
    // Only the far side is tested in z: an object between the light and the visible region can
    // still cast a shadow into it.
    if (!(boxMin.z < b.fitMax.z)) return false;
    if (!(std::max(boxMin.x, b.fitMin.x) < std::min(boxMax.x, b.fitMax.x))) return false;
    return std::max(boxMin.y, b.fitMin.y) < std::min(boxMax.y, b.fitMax.y);
}

// The spot light's cone and range against the box's bounding sphere (centre row 3, radius
// |row 0 + row 1 + row 2|), in the light's view.
inline bool sphereInSpot(const Matrix4& box, const Matrix4& view, float coneTan, float range) {
    const Vector4 c = view.transform({box.m[12], box.m[13], box.m[14], 1.0f});
    // For perpendicular half axes the length of their sum is the half diagonal: half extents 2, 1
    // and 2 give a radius of 3.
    const Vector4 s{box.m[0] + box.m[4] + box.m[8], box.m[1] + box.m[5] + box.m[9],
                    box.m[2] + box.m[6] + box.m[10], 0.0f};
    const float radius = std::sqrt(dot3(s, s));
    if (std::sqrt(dot3(c, c)) - radius > range) return false;
    const float secant = std::sqrt(1.0f + coneTan * coneTan);
    const float lateral = std::sqrt(c.x * c.x + c.y * c.y);
    // The left side is the signed distance from the sphere's centre to the cone's side, negative
    // inside. With coneTan 0.75, lateral 5 and z 4 it is (5 - 3) / 1.25 = 1.6, so a radius of at
    // least 1.6 is accepted.
    return (lateral - c.z * coneTan) / secant <= radius;
}

}  // namespace sfit

std::uint32_t CShadowMapper::accumulateDirectional(const Matrix4& box) {
    S_SHADOW_BOUNDS_DIRECTIONAL& b = directionalBounds;
    Vector4 boxMin, boxMax;
    if (!sfit::directionalBox(b, box, boxMin, boxMax)) return 0;
    // The whole box is added, including parts outside the fit; finishFit cuts the union back.
    b.accMin = {std::min(b.accMin.x, boxMin.x), std::min(b.accMin.y, boxMin.y),
                std::min(b.accMin.z, boxMin.z), 1.0f};
    b.accMax = {std::max(b.accMax.x, boxMax.x), std::max(b.accMax.y, boxMax.y),
                std::max(b.accMax.z, boxMax.z), 1.0f};
    b.accValid = true;
    // Nearest depth of the last accepted object. A rejected one leaves the earlier value in place.
    lastDepth = boxMin.z;
    return 1;
}

// Same decision as accumulateDirectional without widening the bounds, so it can run without
// changing what finishFit will use.
std::uint32_t CShadowMapper::testDirectional(const Matrix4& box) {
    Vector4 boxMin, boxMax;
    if (!sfit::directionalBox(directionalBounds, box, boxMin, boxMax)) return 0;
    lastDepth = boxMin.z;
    return 1;
}

// Needs the lightView and fitFar left by fitPoint. Only depth decides here; the sideways limits
// come in when finishPerspective takes the smaller tangents.
std::uint32_t CShadowMapper::accumulatePoint(const Matrix4& box) {
    const sfit::SPerspectiveExtent extent = sfit::boxCornerExtent(box, lightView);
    if (!(extent.nearZ <= pointBounds.fitFar)) return 0;
    sfit::accumulateExtent(pointBounds, extent);
    lastDepth = extent.nearZ;
    return 1;
}

std::uint32_t CShadowMapper::testPoint(const Matrix4& box) {
    const sfit::SPerspectiveExtent extent = sfit::boxCornerExtent(box, lightView);
    if (!(extent.nearZ <= pointBounds.fitFar)) return 0;
    lastDepth = extent.nearZ;
    return 1;
}

std::uint32_t CShadowMapper::accumulateSpot(const Matrix4& box) {
    // coneTan comes from fitSpot, so the fit must have run. This sphere test spares the eight
    // corner transforms for objects clearly outside the cone.
    if (!sfit::sphereInSpot(box, lightView, spotBounds.coneTan, std::fabs(lightRange))) return 0;
    const sfit::SPerspectiveExtent extent = sfit::boxCornerExtent(box, lightView);
    if (!(extent.nearZ <= spotBounds.fitFar)) return 0;
    sfit::accumulateExtent(spotBounds, extent);
    lastDepth = extent.nearZ;
    return 1;
}

std::uint32_t CShadowMapper::testSpot(const Matrix4& box) {
    if (!sfit::sphereInSpot(box, lightView, spotBounds.coneTan, std::fabs(lightRange))) return 0;
    const sfit::SPerspectiveExtent extent = sfit::boxCornerExtent(box, lightView);
    if (!(extent.nearZ <= spotBounds.fitFar)) return 0;
    lastDepth = extent.nearZ;
    return 1;
}

namespace sfit {

// The perspective projection of point and spot lights from their fit and accumulated bounds.
// False when nothing was accumulated; the matrix stays when the bounds are degenerate.
template <typename Bounds>
bool finishPerspective(Bounds& b, float minimumNear, const Matrix4& view, Matrix4& viewProjection,
                       Vector4& row0, Vector4& row1) {
    if (!b.accValid) {
        // Sends every point with w 1 to (0, 0, 0, 1), so no earlier projection remains in use. The
        // depth rows and depthSpan are left alone.
        viewProjection = scaleMatrix(0.0f, 0.0f, 0.0f, 1.0f);
        return false;
    }
    // The near plane follows the visible region, not the accumulated near, which is overwritten
    // with the value used.
    const float nearZ = std::max(minimumNear, b.fitNear);
    b.accNear = nearZ;
    // The smaller of what is visible and what the objects cover keeps the projection tight: fitFar
    // 50 with accFar 30 gives 30, and tangents 0.5 and 0.8 give 0.5.
    const float farZ = std::min(b.fitFar, b.accFar);
    const float tanX = std::min(b.fitTanX, b.accTanX);
    const float tanY = std::min(b.fitTanY, b.accTanY);
    if (tanX > kEpsilon && tanY > kEpsilon && nearZ < farZ) {
        Matrix4 projection;
        makePerspective(projection, tanX, tanY, nearZ, farZ);
        viewProjection = multiply(view, projection);
        // Updated together with the matrix, so depthSpan and both rows always describe the
        // projection in use. Degenerate bounds leave all of them unchanged, yet the result is
        // still true.
        b.depthSpan = farZ - nearZ;
        row0 = {0.0f, 0.0f, 0.0f, -1.0f};
        // Applied to a depth d from 0 to 1 with w 1, this row runs linearly from 1/near to 1/far,
        // and row0 divided by it is the negated view depth. Near 1 and far 5 give -0.8 and 1, so d
        // = 1 yields 0.2.
        row1 = {0.0f, 0.0f, (nearZ - farZ) / (nearZ * farZ), 1.0f / nearZ};
    }
    return true;
}

}  // namespace sfit

void CShadowMapper::finishFit() {
    if (lightKind == 2) {
        renderMask = sfit::finishPerspective(pointBounds, pointBounds.minimumNear, lightView,
                                             lightViewProjection, depthRow0, depthRow1)
                         ? 1u
                         : 0u;
        return;
    }
    if (lightKind == 3) {
        renderMask = sfit::finishPerspective(spotBounds, sfit::kSpotMinimumNear, lightView,
                                             lightViewProjection, depthRow0, depthRow1)
                         ? 1u
                         : 0u;
        return;
    }
    if (lightKind != 1) return;

    const S_SHADOW_BOUNDS_DIRECTIONAL& b = directionalBounds;
    depthRowsDirty = 1;
    renderMask = b.accValid ? 1u : 0u;
    // With neither visible points nor objects there is no box to project, so the viewer's own view
    // matrix stands in, with its last element replaced. renderMask is already 0 here.
    if (!b.accValid && !b.fitValid) {
        for (int i = 0; i < 16; ++i) lightViewProjection.m[i] = viewCamera.view[i];
        lightViewProjection.m[15] = 2.0f * viewCamera.farDistance;
        return;
    }
    // With a valid fit but no objects the matrix still covers the visible region, although
    // renderMask is 0.
    Vector4 lo = b.fitMin, hi = b.fitMax;
    if (b.accValid) {
        lo.x = std::max(b.fitMin.x, b.accMin.x);
        hi.x = std::min(b.fitMax.x, b.accMax.x);
        lo.y = std::max(b.fitMin.y, b.accMin.y);
        hi.y = std::min(b.fitMax.y, b.accMax.y);
        // Near comes from the objects alone, so those in front of the visible region stay in the
        // map. Fit x -10 to 10, z 20 to 60 and objects x -4 to 15, z 5 to 90 give x -4 to 10, z 5
        // to 60.
        lo.z = b.accMin.z;
        hi.z = std::min(b.fitMax.z, b.accMax.z);
        // Ranges that do not overlap collapse to zero size, which the check before makeOrtho turns
        // away.
        hi.x = std::max(hi.x, lo.x);
        hi.y = std::max(hi.y, lo.y);
        hi.z = std::max(hi.z, lo.z);
    }
    Matrix4 centre{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    // makeOrtho takes half sizes about the axis, so the box is moved onto it: x -4 to 10 shifts by
    // -3 to become -7 to 7. Depth is not shifted, as near and far carry it.
    centre.m[12] = -(lo.x + hi.x) * 0.5f;
    centre.m[13] = -(lo.y + hi.y) * 0.5f;
    // Starts from lightFrame rather than lightView, so repeated calls do not add up their shifts.
    lightView = sfit::multiply(b.lightFrame, centre);

    const float halfWidth = (hi.x - lo.x) * 0.5f;
    const float halfHeight = (hi.y - lo.y) * 0.5f;
    const float nearZ = lo.z, farZ = hi.z;
    Matrix4 projection;
    if (halfWidth > 0.0f && halfHeight > 0.0f && nearZ < farZ &&
        makeOrtho(projection, halfWidth, halfHeight, nearZ, farZ)) {
        lightViewProjection = sfit::multiply(lightView, projection);
        directionalBounds.depthSpan = farZ - nearZ;
        // The orthographic counterpart of the perspective rows: depth d gives -(near + d * (far -
        // near)), and the divisor row is a constant 1.
        depthRow0 = {0.0f, 0.0f, nearZ - farZ, -nearZ};
        depthRow1 = {0.0f, 0.0f, 0.0f, 1.0f};
    }
}

}  // namespace mgfx
