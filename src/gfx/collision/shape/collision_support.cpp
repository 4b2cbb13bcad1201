// Support points and facing features of the primitive shapes.
#include "gfx/collision/shape/collision_support.h"

#include <cmath>

#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {

namespace {

// Band around 1 in which the cylinder support treats a unit d as parallel to a unit axis, allowing
// for rounding on either side.
constexpr float kSuppAlongAxisLow = 1.0f - kCollisionSmallTolerance;
constexpr float kSuppAlongAxisHigh = 1.0f + kCollisionSmallTolerance;
// About sin 2 degrees: how far the two ends of an axis may differ along d, per unit radius.
constexpr float kSuppLevelSlope = 0.034899f;
constexpr float kSuppLowestFloat = -3.4028235e38f;

// Leaves w out, whereas the add, subtract and scale helpers below carry it through. Functions that
// need a result with w = 0 therefore clear it themselves.
float suppDot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector4 suppAdd(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
Vector4 suppSub(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
Vector4 suppScale(const Vector4& v, float s) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }

// Fills the side line of a capsule or cylinder facing d, or returns false when d has no part
// across the axis (the line would be undefined).
bool suppSideEdge(const Vector4& centre, const Vector4& axis, float halfLength, float radius,
                  const Vector4& d, SCollisionFeature& out) {
    // For a unit axis this double cross product is d minus its part along the axis. With axis (0,
    // 1, 0) and d (1, 0.01, 0) it gives (1, 0, 0).
    const Vector4 across = cross(cross(axis, d), axis);
    const float length = std::sqrt(suppDot3(across, across));
    // Written as a negated comparison so that a NaN length is refused as well as zero. Nothing has
    // been written to out yet, so the caller can fall back to a single point.
    if (!(length > 0.0f)) return false;
    const Vector4 base = suppAdd(centre, suppScale(across, radius / length));
    const Vector4 reach = suppScale(axis, halfLength);
    out.points[0] = suppSub(base, reach);
    out.points[1] = suppAdd(base, reach);
    out.count = 2;
    return true;
}

// Sets just the first entry; readers must go by count, as the other points keep whatever they
// held.
void suppSinglePoint(const Vector4& p, SCollisionFeature& out) {
    out.points[0] = p;
    out.count = 1;
}

}  // namespace

// A zero component of d selects the minimum side.
void support(const SCollisionAABB& box, const Vector4& d, Vector4& out) {
    out = {d.x > 0.0f ? box.max.x : box.min.x, d.y > 0.0f ? box.max.y : box.min.y,
           d.z > 0.0f ? box.max.z : box.min.z, 0.0f};
}

void support(const SCollisionBox& box, const Vector4& d, Vector4& out, std::int32_t*) {
    Vector4 p = box.centre;
    for (int i = 0; i < 3; ++i) {
        // The strict comparison puts a d perpendicular to this axis on the same side as a negative
        // one, so ties resolve the same way each time.
        const float s = signOf(suppDot3(d, box.axes[i]) > 0.0f);
        p = suppAdd(p, suppScale(box.axes[i], s * box.halfExtents.data()[i]));
    }
    out = p;
}

void support(const SCollisionCapsule& capsule, const Vector4& d, Vector4& out, std::int32_t*) {
    const Vector4 reach = suppScale(capsule.axis, capsule.halfLength);
    Vector4 e0 = suppSub(capsule.centre, reach);
    Vector4 e1 = suppAdd(capsule.centre, reach);
    e0.w = 0.0f;
    e1.w = 0.0f;
    const Vector4& end = suppDot3(suppSub(e1, e0), d) > 0.0f ? e1 : e0;
    // d is not normalised, so it must have unit length for the result to lie on the surface. When
    // d is perpendicular to the axis, the strict test above picks e0.
    out = suppAdd(end, suppScale(d, capsule.radius));
}

void support(const SCollisionCylinder& cylinder, const Vector4& d, Vector4& out, std::int32_t*) {
    const float f = suppDot3(cylinder.axis, d);
    const Vector4 cap = suppScale(cylinder.axis, signOf(f > 0.0f) * cylinder.halfHeight);
    const float along = std::fabs(f);
    // Straight along the axis every point of the cap is equally far, so the cap centre is returned
    // instead of an arbitrary rim point.
    if (along >= kSuppAlongAxisLow && along <= kSuppAlongAxisHigh) {
        out = suppAdd(cylinder.centre, cap);
        return;
    }
    const Vector4 q = suppSub(suppAdd(cylinder.centre, d), suppScale(cylinder.axis, f));
    // The part of d across the axis was too small to change the centre in float arithmetic.
    // Dividing by its length further down would be 0 / 0.
    if (equals4(q, cylinder.centre)) {
        out = suppAdd(cylinder.centre, cap);
        return;
    }
    const Vector4 across = suppSub(q, cylinder.centre);
    const float length = std::sqrt(suppDot3(across, across));
    const Vector4 u{across.x / length, across.y / length, across.z / length, 0.0f};
    // Rim point of the chosen cap. For a cylinder at the origin with axis +Y, half height 2,
    // radius 1 and d = (0.6, 0.8, 0), u is (1, 0, 0) and the result is (1, 2, 0).
    out = suppAdd(suppAdd(cylinder.centre, suppScale(u, cylinder.radius)), cap);
}

void support(const SCollisionSegment& segment, const Vector4& d, Vector4& out, std::int32_t*) {
    // A d perpendicular to the segment yields p0.
    out = suppDot3(suppSub(segment.p1, segment.p0), d) > 0.0f ? segment.p1 : segment.p0;
}

void support(const SCollisionSphere& sphere, const Vector4& d, Vector4& out, std::int32_t*) {
    // As with the capsule, d needs unit length.
    out = suppAdd(sphere.centre, suppScale(d, sphere.radius));
}

void support(const SCollisionTriangle& triangle, const Vector4& d, Vector4& out, std::int32_t*) {
    out = triangle.vertices[supportIndex(triangle, d)];
}

// Ties between the first two vertices go to vertex 0, but a tie with vertex 2 goes to 2. Dot
// products 3, 5, 5 first pick 1, then 5 > 5 fails and the result is 2.
int supportIndex(const SCollisionTriangle& triangle, const Vector4& d) {
    const Vector4* v = triangle.vertices;
    const int i = suppDot3(v[0], d) < suppDot3(v[1], d) ? 1 : 0;
    return suppDot3(v[i], d) > suppDot3(v[2], d) ? i : 2;
}

// Picks the axis with the largest absolute dot product and the side d points to. Later axes must
// be strictly larger to win: 0.5, -0.8, 0.8 gives axis 1 with sign -1.
void boxFaceInDirection(const Vector4 axes[3], const Vector4& d, int& axis, float& sign) {
    const float first = suppDot3(d, axes[0]);
    float best = first > 0.0f ? first : -first;
    sign = first > 0.0f ? 1.0f : -1.0f;
    // True when the first dot product is NaN. Without this reset every later comparison with best
    // would be false and axis 0 would stay chosen even if another axis had a usable value.
    if (!(best > kSuppLowestFloat)) {
        best = kSuppLowestFloat;
        sign = 1.0f;
    }
    axis = 0;
    for (int i = 1; i < 3; ++i) {
        const float t = suppDot3(d, axes[i]);
        if (t > 0.0f) {
            if (best < t) {
                best = t;
                axis = i;
                sign = 1.0f;
            }
        } else if (best < -t) {
            best = -t;
            axis = i;
            sign = -1.0f;
        }
    }
}

// The ends differ along d by 2 * halfLength * |m|, and the axis is level while that stays below
// radius * kSuppLevelSlope. For radius 1 and half length 2 the limit on |m| is about 0.0087. m is
// written in either case because the capsule uses its sign to choose an end.
bool isAxisLevel(const Vector4& axis, float halfLength, float radius, const Vector4& d, float& m) {
    m = suppDot3(axis, d);
    return radius * kSuppLevelSlope / (2.0f * halfLength) > std::fabs(m);
}

void featureInDirection(const SCollisionBox& box, const Vector4& d, SCollisionFeature& out) {
    int axis = 0;
    float sign = 1.0f;
    boxFaceInDirection(box.axes, d, axis, sign);
    const float* h = box.halfExtents.data();
    const int a2 = (axis + 1) % 3;
    const int a3 = (axis + 2) % 3;
    const Vector4 base = suppAdd(box.centre, suppScale(box.axes[axis], sign * h[axis]));
    const Vector4 u = suppScale(box.axes[a2], h[a2]);
    const Vector4 v = suppScale(box.axes[a3], h[a3]);
    // The corners go round the face, neighbours sharing an edge, so they can be used as a polygon
    // outline. Their order is the same for both signs.
    out.points[0] = suppAdd(suppAdd(base, u), v);
    out.points[1] = suppSub(suppAdd(base, u), v);
    out.points[2] = suppSub(suppSub(base, u), v);
    out.points[3] = suppAdd(suppSub(base, u), v);
    out.count = 4;
}

void featureInDirection(const SCollisionAABB& box, const Vector4& d, SCollisionFeature& out) {
    static const Vector4 kWorldAxes[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    // The two other axes of each face, in corner order.
    static const int kOtherAxes[3][2] = {{1, 2}, {0, 2}, {1, 0}};
    int axis = 0;
    float sign = 1.0f;
    boxFaceInDirection(kWorldAxes, d, axis, sign);
    const int e = kOtherAxes[axis][0];
    const int f = kOtherAxes[axis][1];
    // All corners start at the minimum, then e and f are raised in turn to walk round the face:
    // min, +e, +e+f, +f. The face axis moves to the maximum afterwards if d points that way.
    for (Vector4& p : out.points) p = box.min;
    out.points[1].data()[e] = box.max.data()[e];
    out.points[2].data()[e] = box.max.data()[e];
    out.points[2].data()[f] = box.max.data()[f];
    out.points[3].data()[f] = box.max.data()[f];
    if (sign > 0.0f) {
        for (Vector4& p : out.points) p.data()[axis] = box.max.data()[axis];
    }
    out.count = 4;
}

void featureInDirection(const SCollisionCapsule& capsule, const Vector4& d,
                        SCollisionFeature& out) {
    float m = 0.0f;
    // The order matters: isAxisLevel sets m before the fallback reads it, and suppSideEdge leaves
    // out untouched when it fails.
    if (isAxisLevel(capsule.axis, capsule.halfLength, capsule.radius, d, m) &&
        suppSideEdge(capsule.centre, capsule.axis, capsule.halfLength, capsule.radius, d, out)) {
        return;
    }
    suppSinglePoint(suppAdd(capsule.endPoint(m > 0.0f), suppScale(d, capsule.radius)), out);
}

void featureInDirection(const SCollisionCylinder& cylinder, const Vector4& d,
                        SCollisionFeature& out) {
    float m = 0.0f;
    if (isAxisLevel(cylinder.axis, cylinder.halfHeight, cylinder.radius, d, m) &&
        suppSideEdge(cylinder.centre, cylinder.axis, cylinder.halfHeight, cylinder.radius, d,
                     out)) {
        return;
    }
    Vector4 p;
    // Covers tilted directions and those along the axis, so a cap is reported as one point, its
    // centre when d is parallel to the axis.
    support(cylinder, d, p);
    suppSinglePoint(p, out);
}

void featureInDirection(const SCollisionSegment& segment, const Vector4& d,
                        SCollisionFeature& out) {
    // direction has unit length, so with a unit d this compares the cosine of the angle, and the
    // segment's length does not affect when both ends are reported.
    if (std::fabs(suppDot3(segment.direction(), d)) <= kCollisionSmallTolerance) {
        out.points[0] = segment.p0;
        out.points[1] = segment.p1;
        out.count = 2;
        return;
    }
    Vector4 p;
    support(segment, d, p);
    suppSinglePoint(p, out);
}

void featureInDirection(const SCollisionSphere& sphere, const Vector4& d, SCollisionFeature& out) {
    Vector4 p;
    support(sphere, d, p);
    suppSinglePoint(p, out);
}

}  // namespace mgfx
