// Containment and closest-point queries of the shape descriptions against a single point.
#include "gfx/collision/shape/collision_point.h"

#include <cmath>

#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {

namespace {

// The segment parameter of p; a segment of zero length is a point (parameter 0).
float pointSegmentParameter(const SCollisionSegment& segment, const Vector4& p) {
    // When both ends coincide, the division inside parameterOf multiplies 0 by infinity and t
    // arrives here as a NaN.
    const float t = segment.parameterOf(p);
    // A NaN is the one value that differs from itself. Left alone it would fail both range tests
    // of pointAtClamped and leave lerp as a NaN point.
    return t == t ? t : 0.0f;
}

Vector4 pointAdd(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
Vector4 pointSub(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
Vector4 pointScale(const Vector4& v, float s) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }
float pointDot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float pointLengthSquared3(const Vector4& v) { return pointDot3(v, v); }

// Strictly within ±kCollisionSmallTolerance on x, y and z: the point sits on a centre or core.
bool pointNearZero3(const Vector4& v) {
    const auto near = [](float f) {
        return -kCollisionSmallTolerance < f && f < kCollisionSmallTolerance;
    };
    return near(v.x) && near(v.y) && near(v.z);
}

// The local box ±halfExtents, made non-degenerate, with the local point of p.
SCollisionAABB pointLocalBox(const SCollisionBox& box) {
    SCollisionAABB local;
    // set takes the maximum corner first. A zero half extent becomes a slab from -0.0011920929 to
    // 0, because only the minimum is lowered.
    local.set(box.halfExtents, negate3(box.halfExtents));
    return local;
}

// The signed height of p along a unit axis and the radial part p - centre - axis·height.
float pointAxialSplit(const Vector4& centre, const Vector4& axis, const Vector4& p,
                      Vector4& radial) {
    const Vector4 d = pointSub(p, centre);
    const float height = pointDot3(axis, d);
    // The remainder is perpendicular to the axis only if the axis has unit length; the height is
    // then a plain distance.
    radial = pointSub(d, pointScale(axis, height));
    return height;
}

}  // namespace

bool containsPoint(const SCollisionAABB& box, const Vector4& p) {
    return insideSlab(box, p.x, 0) && insideSlab(box, p.y, 1) && insideSlab(box, p.z, 2);
}

bool containsPoint(const SCollisionBox& box, const Vector4& p) {
    return containsPoint(pointLocalBox(box), box.worldToLocalPoint(p));
}

bool containsPoint(const SCollisionCapsule& capsule, const Vector4& p) {
    Vector4 radial;
    const float m = pointAxialSplit(capsule.centre, capsule.axis, p, radial);
    const float r2 = capsule.radius * capsule.radius;
    // First the wall between the two core ends, caps excluded; a point past an end can still lie
    // in one of the spheres below.
    if (capsule.halfLength >= std::fabs(m) && pointLengthSquared3(radial) <= r2) return true;
    // Squared distances avoid a root. With half length 1 and radius 0.5, (0.35, 1.35, 0) is 0.245
    // from the end (0, 1, 0), within 0.25; at 0.36 and 1.36 it would be 0.2592.
    if (pointLengthSquared3(pointSub(p, capsule.endPoint(false))) <= r2) return true;
    return pointLengthSquared3(pointSub(p, capsule.endPoint(true))) <= r2;
}

bool containsPoint(const SCollisionCylinder& cylinder, const Vector4& p) {
    Vector4 radial;
    const float m = pointAxialSplit(cylinder.centre, cylinder.axis, p, radial);
    return cylinder.halfHeight >= std::fabs(m) &&
           pointLengthSquared3(radial) <= cylinder.radius * cylinder.radius;
}

bool containsPoint(const SCollisionSphere& sphere, const Vector4& p) {
    return sphere.radius * sphere.radius >= pointLengthSquared3(pointSub(p, sphere.centre));
}

bool containsPoint(const SCollisionTriangle& triangle, const Vector4& p) {
    return std::fabs(planeDistance(triangle.plane, p)) <= kCollisionTolerance &&
           insideEdges(triangle, p);
}

bool insideEdges(const SCollisionTriangle& triangle, const Vector4& p) {
    const Vector4 n = triangle.normal();
    for (int i = 0; i < 3; ++i) {
        const Vector4& from = triangle.vertices[i];
        // Edge cross normal points out of the triangle if the normal follows the winding: edge (1,
        // 0, 0) with normal (0, 0, 1) gives (0, -1, 0). Only the sign of the dot product counts,
        // so the vector is not normalised.
        const Vector4 outward = cross(pointSub(triangle.vertices[(i + 1) % 3], from), n);
        // Height above the plane adds nothing here, since outward is perpendicular to the normal.
        // A point on the edge gives 0 and passes.
        if (pointDot3(pointSub(p, from), outward) > 0.0f) return false;
    }
    return true;
}

bool containsProjectedPoint(const SCollisionTriangle& triangle, const Vector4& p) {
    return insideEdges(triangle, p);
}

void closestPoint(const SCollisionAABB& box, const Vector4& p, Vector4& out) {
    const float* lo = box.min.data();
    const float* hi = box.max.data();
    const float* in = p.data();
    // The result is built apart from out and has w 0 whatever the w of p. Writing out last lets a
    // caller pass the same vector as p and out.
    Vector4 q{0, 0, 0, 0};
    float* c = q.data();
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        // Clamping each axis by itself gives the nearest point for an outside p. Equality leaves
        // inside true, so a point on a face goes through the push below and lands on that same
        // face.
        if (in[i] < lo[i]) {
            c[i] = lo[i];
            inside = false;
        } else if (in[i] > hi[i]) {
            c[i] = hi[i];
            inside = false;
        } else {
            c[i] = in[i];
        }
    }
    if (inside) {
        // Onto the nearest face; ties go to the max face, and between axes as indexOfSmallest3.
        Vector4 distance{0, 0, 0, 0};
        float face[3];
        for (int i = 0; i < 3; ++i) {
            const float toMax = hi[i] - in[i];
            const float toMin = in[i] - lo[i];
            const bool minFace = toMax > toMin;
            distance.data()[i] = minFace ? toMin : toMax;
            face[i] = minFace ? lo[i] : hi[i];
        }
        // For half extents (1, 2, 3) and p (0.2, 0.5, -2.5) the distances are 0.8, 1.5 and 0.5, so
        // only z moves, to -3.
        const int axis = indexOfSmallest3(distance);
        c[axis] = face[axis];
    }
    out = q;
}

void closestPoint(const SCollisionBox& box, const Vector4& p, Vector4& out) {
    Vector4 local;
    // The nearest point survives the change of frame because a rotation and a shift keep
    // distances; this needs orthonormal axes.
    closestPoint(pointLocalBox(box), box.worldToLocalPoint(p), local);
    out = box.localToWorldPoint(local);
}

void closestPoint(const SCollisionCapsule& capsule, const Vector4& p, Vector4& out) {
    const SCollisionSegment core = capsule.coreSegment();
    // The surface lies one radius away from the core, so the nearest core point fixes the
    // direction to go.
    const Vector4 q = core.pointAtClamped(pointSegmentParameter(core, p));
    Vector4 d = pointSub(p, q);
    // Only x, y and z are looked at: a point with w 1 on the core still needs a direction.
    if (pointNearZero3(d)) d = perpendicularTo(capsule.axis);
    // Without the replacement above, d could be zero and this would divide by it. For p (0, -4, 4)
    // and the core end (0, -1, 0), d is (0, -3, 4) with length 5; radius 0.5 gives k 0.1 and the
    // point (0, -1.3, 0.4).
    const float k = capsule.radius / std::sqrt(pointLengthSquared3(d));
    out = pointAdd(q, pointScale(d, k));
}

void closestPoint(const SCollisionCylinder& cylinder, const Vector4& p, Vector4& out) {
    Vector4 r;
    const float o = pointAxialSplit(cylinder.centre, cylinder.axis, p, r);
    // Distance from p's height to the nearer cap plane: positive between the caps, zero on one,
    // negative beyond.
    const float s = cylinder.halfHeight - std::fabs(o);
    const Vector4 capCentre = cylinder.endPoint(o > 0.0f);
    const float c2 = pointLengthSquared3(r);
    const float r2 = cylinder.radius * cylinder.radius;
    const Vector4 atHeight = pointAdd(cylinder.centre, pointScale(cylinder.axis, o));

    // So close to the axis r gives no dependable direction, and dividing by its length could
    // divide by zero.
    if (withinSymmetric(r.x, kCollisionTolerance) && withinSymmetric(r.y, kCollisionTolerance) &&
        withinSymmetric(r.z, kCollisionTolerance)) {
        // On the axis: the wall at p's height unless the cap is nearer.
        if (s > 0.0f && !(s < cylinder.radius)) {
            out = pointAdd(atHeight, pointScale(perpendicularTo(cylinder.axis), cylinder.radius));
        } else {
            out = capCentre;
        }
        return;
    }
    if (s > 0.0f) {
        const Vector4 wall = pointAdd(atHeight, pointScale(r, cylinder.radius / std::sqrt(c2)));
        // Inside, the nearer of wall and cap wins: (0.2, 0.9, 0) in a unit cylinder is 0.8 from
        // the wall and 0.1 from the cap. The c2 test keeps outside points on the wall; without it
        // (3, 0.9, 0) would give (3, 1, 0), off the cylinder.
        if (c2 < r2 && pointLengthSquared3(pointSub(wall, p)) > s * s) {
            out = pointAdd(capCentre, r);
        } else {
            out = wall;
        }
        return;
    }
    // Level with a cap or beyond it, the radial part is cut back to the rim: (3, 0, 4) has length
    // 5 and becomes (0.6, 0, 0.8) at radius 1.
    if (c2 > r2) r = pointScale(r, cylinder.radius / std::sqrt(c2));
    out = pointAdd(capCentre, r);
}

void closestPoint(const SCollisionSphere& sphere, const Vector4& p, Vector4& out) {
    const Vector4 d = pointSub(p, sphere.centre);
    // The centre is equally far from the whole surface, so +x is picked as a fixed answer instead
    // of dividing by zero.
    if (pointNearZero3(d)) {
        out = pointAdd(sphere.centre, Vector4{sphere.radius, 0, 0, 0});
        return;
    }
    out = pointAdd(sphere.centre, pointScale(d, sphere.radius / std::sqrt(pointLengthSquared3(d))));
}

void closestPoint(const SCollisionSegment& segment, const Vector4& p, Vector4& out) {
    out = segment.pointAtClamped(pointSegmentParameter(segment, p));
}

void closestPoint(const SCollisionRay& ray, const Vector4& p, Vector4& out) {
    // e is a distance along the ray only for a unit direction, which pointAt relies on too.
    const float e = pointDot3(ray.direction, pointSub(p, ray.origin));
    out = e <= 0.0f ? ray.origin : ray.pointAt(e);
}

void closestPoint(const SCollisionTriangle& triangle, const Vector4& p, Vector4& out) {
    const Vector4& a = triangle.vertices[0];
    const Vector4& b = triangle.vertices[1];
    const Vector4& c = triangle.vertices[2];
    const Vector4 ab = pointSub(b, a);
    const Vector4 ac = pointSub(c, a);
    const Vector4 bc = pointSub(c, b);
    const Vector4 ap = pointSub(p, a);
    const Vector4 bp = pointSub(p, b);
    const Vector4 cp = pointSub(p, c);

    // The dot products sort p into the regions of the three vertices, the three edges and the
    // face. Vertices are tested first, so the edge tests that follow only see points no vertex has
    // claimed.
    const float d1 = pointDot3(ab, ap);
    const float d2 = pointDot3(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) {
        out = a;
        return;
    }
    const float d3 = pointDot3(ab, bp);
    const float d4 = pointDot3(ac, bp);
    const float bpOnBc = pointDot3(bp, bc);
    if (d3 >= 0.0f && bpOnBc <= 0.0f) {
        out = b;
        return;
    }
    const float d5 = pointDot3(ab, cp);
    const float d6 = pointDot3(ac, cp);
    const float cpOnBc = pointDot3(cp, bc);
    if (d6 >= 0.0f && cpOnBc >= 0.0f) {
        out = c;
        return;
    }

    // These are the barycentric weights of a, b and c, scaled by a common positive factor. A
    // weight of zero or less puts p on or beyond the edge opposite that vertex.
    const float va = d3 * d6 - d5 * d4;
    const float vb = d5 * d2 - d1 * d6;
    const float vc = d1 * d4 - d3 * d2;
    // (p - c)·(b - c) is -cpOnBc, (p - c)·(a - c) is -d6, (p - b)·(a - b) is -d3.
    if (va <= 0.0f && bpOnBc >= 0.0f && -cpOnBc >= 0.0f) {
        // The divisor equals the squared length of bc. For p (1, 0.5, 0) and the triangle (0, 0),
        // (1, 0), (0, 1) the values are 0.5 and -1.5, so the fraction is 0.25 and the point (0.75,
        // 0.25, 0).
        out = pointAdd(b, pointScale(pointSub(c, b), bpOnBc / (bpOnBc - cpOnBc)));
        return;
    }
    if (vb <= 0.0f && d2 >= 0.0f && -d6 >= 0.0f) {
        out = pointAdd(a, pointScale(pointSub(c, a), d2 / (d2 - d6)));
        return;
    }
    if (vc <= 0.0f && d1 >= 0.0f && -d3 >= 0.0f) {
        out = pointAdd(a, pointScale(pointSub(b, a), d1 / (d1 - d3)));
        return;
    }
    // Only this region reads the stored plane, which therefore has to match the vertices.
    out = triangle.projectOntoPlane(p);
}

Vector4 perpendicularTo(const Vector4& v) {
    const float ax = std::fabs(v.x);
    const float ay = std::fabs(v.y);
    const float az = std::fabs(v.z);
    // The component of least size is dropped and the other two are swapped with one sign changed,
    // so the root stays well above zero for a nonzero v. A zero v would divide 0 by 0.
    if (ax < ay) {
        if (ax <= az) {
            const float length = std::sqrt(v.y * v.y + v.z * v.z);
            return {0.0f, v.z / length, -v.y / length, 0.0f};
        }
    } else if (ay < az) {
        const float length = std::sqrt(v.x * v.x + v.z * v.z);
        return {-v.z / length, 0.0f, v.x / length, 0.0f};
    }
    // Reached from both branches above when z is the smallest, and for ties such as (0.5, 0.5,
    // 0.5).
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return {v.y / length, -v.x / length, 0.0f, 0.0f};
}

}  // namespace mgfx
