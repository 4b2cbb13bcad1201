// The shadow mappers' convex-geometry toolkit: hulls, their intersection points, light-space
// boxes and the light view and projection matrices.
#include "gfx/shader/shadow/shadow_geometry.h"

#include <cmath>

namespace mgfx {

namespace sgeo {

// An absolute threshold, not scaled to the scene; makeOrtho uses it to spot extents and depth
// ranges too small to divide by.
constexpr float kEpsilon = 1.1920929e-05f;

inline float dot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline Vector4 cross3(const Vector4& a, const Vector4& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// Unit length with w 0; a zero vector stays zero rather than turning into NaN.
inline Vector4 normalize3(const Vector4& v) {
    const float length = std::sqrt(dot3(v, v));
    // The negated test also catches a NaN length, which a plain comparison with zero would let
    // through to the division.
    if (!(length > 0.0f)) return {0.0f, 0.0f, 0.0f, 0.0f};
    return {v.x / length, v.y / length, v.z / length, 0.0f};
}

// The result carries w 0 even when a point goes in, so sums meant as positions must go through
// point() to get w 1 back.
inline Vector4 add3(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, 0.0f};
}

inline Vector4 scale3(const Vector4& a, float s) { return {a.x * s, a.y * s, a.z * s, 0.0f}; }

inline Vector4 point(const Vector4& v) { return {v.x, v.y, v.z, 1.0f}; }

// The plane with unit normal n through p: (n, -n . p).
inline Vector4 planeThrough(const Vector4& n, const Vector4& p) {
    return {n.x, n.y, n.z, -dot3(n, p)};
}

// Positive on the side the normal points to. Hull planes face inwards, so a negative value means
// outside and zero counts as inside.
inline float planeDistance(const Vector4& plane, const Vector4& p) {
    return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}

// True when p is inside every enabled plane of hull except plane skip (-1: none).
inline bool insidePlanes(const S_SHADOW_HULL& hull, const Vector4& p, int skip) {
    for (int k = 0; k < 6; ++k) {
        if (k == skip || !(hull.planeMask & (1u << k))) continue;
        if (planeDistance(hull.planes[k], p) < 0.0f) return false;
    }
    return true;
}

// Appends the enabled corners of a inside b; true when every enabled corner is inside.
inline bool addCornersInside(const S_SHADOW_HULL& a, const S_SHADOW_HULL& b, Vector4* points,
                             std::uint32_t& count) {
    // Stays true for a hull with no enabled corners, and a full store drops points without
    // changing the answer.
    bool all = true;
    for (int i = 0; i < 8; ++i) {
        if (!(a.cornerMask & (1u << i))) continue;
        if (!insidePlanes(b, a.corners[i], -1)) {
            all = false;
            continue;
        }
        if (count < S_SHADOW_HULL::kMaxPoints) points[count++] = a.corners[i];
    }
    return all;
}

// Appends where the enabled edges of a cross the enabled planes of b inside b's other planes.
// False once the point store is full.
inline bool addEdgeCrossings(const S_SHADOW_HULL& a, const S_SHADOW_HULL& b, Vector4* points,
                             std::uint32_t& count) {
    for (int e = 0; e < 12; ++e) {
        if (!(a.edgeMask & (1u << e))) continue;
        const Vector4& p0 = a.corners[S_SHADOW_HULL::kEdges[e][0]];
        const Vector4& p1 = a.corners[S_SHADOW_HULL::kEdges[e][1]];
        for (int k = 0; k < 6; ++k) {
            if (!(b.planeMask & (1u << k))) continue;
            const float d0 = planeDistance(b.planes[k], p0);
            const float d1 = planeDistance(b.planes[k], p1);
            // Skips edges with both ends on the same side, which also guarantees d0 - d1 is not
            // zero. With d0 = 3 and d1 = -1, t is 3 / 4, three quarters of the way to p1.
            if ((d0 >= 0.0f) == (d1 >= 0.0f)) continue;
            const float t = d0 / (d0 - d1);
            // An edge starting exactly on the plane gives t = 0 and is dropped, as that point is a
            // corner of a. One ending on it from outside gives t = 1 and is kept, so a corner can
            // appear twice.
            if (!(t > 0.0f && t <= 1.0f)) continue;
            const Vector4 p{p0.x + (p1.x - p0.x) * t, p0.y + (p1.y - p0.y) * t,
                            p0.z + (p1.z - p0.z) * t, 1.0f};
            // Plane k is left out because p was built to lie on it, and rounding could put it
            // slightly outside.
            if (!insidePlanes(b, p, k)) continue;
            if (count >= S_SHADOW_HULL::kMaxPoints) return false;
            points[count++] = p;
        }
    }
    return true;
}

}  // namespace sgeo

Vector4 shadowLightUp(const Vector4& l) {
    const float y = std::fabs(l.y);
    // Near the vertical, the cross product with the y axis shrinks towards zero and gives no
    // usable x axis, so z takes over as up. A light of (0, -1, 0) takes this branch.
    if (y >= 0.9988079f && y <= 1.0011921f) return {0.0f, 0.0f, 1.0f, 0.0f};
    return {0.0f, 1.0f, 0.0f, 0.0f};
}

// The axes fill the columns and the translation the last row. l is used as passed, so it must be
// unit length for depth along it to keep world scale.
void makeLightView(Matrix4& out, const Vector4& l, const Vector4& eye) {
    const Vector4 x = sgeo::normalize3(sgeo::cross3(shadowLightUp(l), l));
    const Vector4 y = sgeo::normalize3(sgeo::cross3(l, x));
    out = Matrix4{{x.x, y.x, l.x, 0.0f, x.y, y.y, l.y, 0.0f, x.z, y.z, l.z, 0.0f,
                   -sgeo::dot3(x, eye), -sgeo::dot3(y, eye), -sgeo::dot3(l, eye), 1.0f}};
}

void makeCameraFrame(S_SHADOW_CAMERA_FRAME& out, const Vector4& viewDir, const Vector4& up,
                     const Vector4& eye) {
    out.dir = {viewDir.x, viewDir.y, viewDir.z, 0.0f};
    // up need not be perpendicular to viewDir, since the true up is rebuilt from right, but it
    // must not be parallel or both axes become zero.
    out.right = sgeo::normalize3(sgeo::cross3(up, viewDir));
    out.up = sgeo::normalize3(sgeo::cross3(viewDir, out.right));
    out.eye = sgeo::point(eye);
}

void makeFrustumHull(S_SHADOW_HULL& out, const S_SHADOW_CAMERA_FRAME& frame, float nearZ,
                     float farZ, float tanX, float tanY) {
    // Bit 0 picks far, bit 1 up and bit 2 right, so corner 5 is far, down and right. Both plane
    // anchors below depend on this numbering.
    for (int i = 0; i < 8; ++i) {
        const float z = (i & 1) ? farZ : nearZ;
        const Vector4 up = sgeo::scale3(frame.up, (i & 2) ? z * tanY : -z * tanY);
        const Vector4 right = sgeo::scale3(frame.right, (i & 4) ? z * tanX : -z * tanX);
        out.corners[i] = sgeo::point(
            sgeo::add3(sgeo::add3(sgeo::add3(frame.eye, sgeo::scale3(frame.dir, z)), up), right));
    }
    // A left-edge point at depth z is z * dir - z * tanX * right from the eye; its dot with tanX *
    // dir + right is z * tanX - z * tanX = 0. The four side planes all pass through the eye.
    const Vector4 alongX = sgeo::scale3(frame.dir, tanX);
    const Vector4 alongY = sgeo::scale3(frame.dir, tanY);
    out.planes[0] =
        sgeo::planeThrough(sgeo::normalize3(sgeo::add3(alongX, frame.right)), frame.eye);
    out.planes[1] = sgeo::planeThrough(
        sgeo::normalize3(sgeo::add3(alongX, sgeo::scale3(frame.right, -1.0f))), frame.eye);
    out.planes[2] = sgeo::planeThrough(sgeo::normalize3(sgeo::add3(alongY, frame.up)), frame.eye);
    out.planes[3] = sgeo::planeThrough(
        sgeo::normalize3(sgeo::add3(alongY, sgeo::scale3(frame.up, -1.0f))), frame.eye);
    out.planes[4] = sgeo::planeThrough(frame.dir, out.corners[0]);
    out.planes[5] = sgeo::planeThrough(sgeo::scale3(frame.dir, -1.0f), out.corners[7]);
    out.planeMask = 63;
    out.edgeMask = 4095;
    out.cornerMask = 255;
}

// The first three rows of box are half-extent axes and the fourth is the centre: an x axis of (2,
// 0, 0) around x = 5 spans 3 to 7.
void makeBoxHull(S_SHADOW_HULL& out, const Matrix4& box) {
    const Vector4 axes[3] = {{box.m[0], box.m[1], box.m[2], 0.0f},
                             {box.m[4], box.m[5], box.m[6], 0.0f},
                             {box.m[8], box.m[9], box.m[10], 0.0f}};
    const Vector4 centre{box.m[12], box.m[13], box.m[14], 1.0f};
    for (int i = 0; i < 8; ++i) {
        Vector4 c = centre;
        c = sgeo::add3(c, sgeo::scale3(axes[0], (i & 4) ? 1.0f : -1.0f));
        c = sgeo::add3(c, sgeo::scale3(axes[1], (i & 2) ? 1.0f : -1.0f));
        c = sgeo::add3(c, sgeo::scale3(axes[2], (i & 1) ? 1.0f : -1.0f));
        out.corners[i] = sgeo::point(c);
    }
    for (int a = 0; a < 3; ++a) {
        const Vector4 n = sgeo::normalize3(axes[a]);
        // Corner 0 sits at the minus end of all three axes and corner 7 at the plus end, so each
        // anchors three faces. Using the axis as face normal relies on the axes being
        // perpendicular.
        out.planes[2 * a] = sgeo::planeThrough(n, out.corners[0]);
        out.planes[2 * a + 1] = sgeo::planeThrough(sgeo::scale3(n, -1.0f), out.corners[7]);
    }
    out.planeMask = 63;
    out.edgeMask = 4095;
    out.cornerMask = 255;
}

// points needs room for kMaxPoints entries. The result is an unordered set that may hold
// duplicates. If one hull lies wholly inside the other, its corners suffice and the edge tests are
// skipped.
std::uint32_t clipHullByHull(const S_SHADOW_HULL& a, const S_SHADOW_HULL& b, Vector4* points) {
    std::uint32_t count = 0;
    if (sgeo::addCornersInside(a, b, points, count)) return count;
    if (sgeo::addCornersInside(b, a, points, count)) return count;
    // Both directions are needed, because an edge of b can pierce a face of a where no edge of a
    // meets b.
    if (sgeo::addEdgeCrossings(a, b, points, count)) sgeo::addEdgeCrossings(b, a, points, count);
    return count;
}

// Only widens the box, so the caller must seed the bounds first and can call it repeatedly to
// gather several point sets.
void growBox(Vector4& boxMin, Vector4& boxMax, const Vector4* points, std::uint32_t count,
             const Matrix4& lightView) {
    for (std::uint32_t i = 0; i < count; ++i) {
        const Vector4 p = lightView.transform(sgeo::point(points[i]));
        boxMin.x = std::fmin(boxMin.x, p.x);
        boxMin.y = std::fmin(boxMin.y, p.y);
        boxMin.z = std::fmin(boxMin.z, p.z);
        boxMax.x = std::fmax(boxMax.x, p.x);
        boxMax.y = std::fmax(boxMax.y, p.y);
        boxMax.z = std::fmax(boxMax.z, p.z);
    }
    boxMin.w = 1.0f;
    boxMax.w = 1.0f;
}

// Maps nearZ to 0 and farZ to 1, with x mirrored: for 10 and 30, z = 20 gives 20 / 20 - 10 / 20 =
// 0.5. On false, out is left untouched.
bool makeOrtho(Matrix4& out, float halfWidth, float halfHeight, float nearZ, float farZ) {
    if (std::fabs(halfWidth) <= sgeo::kEpsilon || std::fabs(halfHeight) <= sgeo::kEpsilon)
        return false;
    float depth = farZ - nearZ;
    // A flat range gets a small depth instead of failing, and nearZ still maps to 0.
    if (std::fabs(depth) <= sgeo::kEpsilon) depth = 0.01f;
    out = Matrix4{{-1.0f / halfWidth, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f / halfHeight, 0.0f, 0.0f, 0.0f,
                   0.0f, 1.0f / depth, 0.0f, 0.0f, 0.0f, -nearZ / depth, 1.0f}};
    return true;
}

// Output w is the view z, so depth is 0 at nearZ and 1 at farZ after the divide: for 1 and 3, z =
// 3 gives (4.5 - 1.5) / 3 = 1. The tangents must be nonzero and the two distances different.
void makePerspective(Matrix4& out, float tanX, float tanY, float nearZ, float farZ) {
    out = Matrix4{{-1.0f / tanX, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f / tanY, 0.0f, 0.0f, 0.0f, 0.0f,
                   farZ / (farZ - nearZ), 1.0f, 0.0f, 0.0f, nearZ * farZ / (nearZ - farZ), 0.0f}};
}

}  // namespace mgfx
