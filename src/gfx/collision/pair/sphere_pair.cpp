// A sphere against every other shape: one body per question over the partner's centre test,
// closest point and centre.
#include "gfx/collision/pair/sphere_pair.h"

#include <cmath>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/pair/collision_feature.h"
#include "gfx/collision/pair/segment_triangle.h"
#include "gfx/collision/shape/collision_point.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {
namespace {

// What the bodies need of the partner: is the centre inside, its closest point, its centre.
template <class S>
struct SpherePairPartner {
    // The default serves a partner with free containsPoint and closestPoint functions and a public
    // centre member. A shape that differs in any of these needs its own specialisation below.
    static bool inside(const S& s, const Vector4& p) { return containsPoint(s, p); }
    static void closest(const S& s, const Vector4& p, Vector4& out) { closestPoint(s, p, out); }
    static Vector4 centreOf(const S& s) { return s.centre; }
};

// The box has no centre member to read, so its centre comes from a method call.
template <>
struct SpherePairPartner<SCollisionAABB> {
    static bool inside(const SCollisionAABB& s, const Vector4& p) { return containsPoint(s, p); }
    static void closest(const SCollisionAABB& s, const Vector4& p, Vector4& out) {
        closestPoint(s, p, out);
    }
    static Vector4 centreOf(const SCollisionAABB& s) { return s.centre(); }
};

// The hull answers through its own methods, and its closestPoint takes the output first, so the
// arguments are swapped here.
template <>
struct SpherePairPartner<SCollisionConvex> {
    static bool inside(const SCollisionConvex& s, const Vector4& p) { return s.containsPoint(p); }
    static void closest(const SCollisionConvex& s, const Vector4& p, Vector4& out) {
        s.closestPoint(out, p);
    }
    static Vector4 centreOf(const SCollisionConvex& s) { return s.centre(); }
};

// A segment has no inside.
template <>
struct SpherePairPartner<SCollisionSegment> {
    // Answering false leaves the decision to the distance alone. A radius 0 sphere lying on the
    // segment gives 0 > 0, which is no overlap.
    static bool inside(const SCollisionSegment&, const Vector4&) { return false; }
    static void closest(const SCollisionSegment& s, const Vector4& p, Vector4& out) {
        closestPoint(s, p, out);
    }
    static Vector4 centreOf(const SCollisionSegment& s) { return s.midpoint(); }
};

template <>
struct SpherePairPartner<SCollisionTriangle> {
    static bool inside(const SCollisionTriangle& s, const Vector4& p) {
        return containsPoint(s, p);
    }
    static void closest(const SCollisionTriangle& s, const Vector4& p, Vector4& out) {
        closestPoint(s, p, out);
    }
    static Vector4 centreOf(const SCollisionTriangle& s) { return s.centroid(); }
};

// The w components are subtracted too, but the length below and the surface point leave w out, so
// a point with w 1 and a centre with w 0 can be mixed.
Vector4 spherePairSub(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}

float spherePairLengthSquared(const Vector4& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

// The surface point of the sphere along dir, w 1. A direction of length 0 (the centre on a
// partner with no extent around it, such as a segment's midpoint) falls back to +x so that the
// answer stays finite.
Vector4 spherePairSurfacePoint(const SCollisionSphere& sphere, Vector4& dir) {
    // dir need not be unit: dividing the radius by its length does the scaling. With centre (1.2,
    // 0, 0), radius 0.5 and dir (-0.2, 0, 0), k is 2.5 and the point lands at x 0.7.
    float length = std::sqrt(spherePairLengthSquared(dir));
    if (length == 0.0f) {
        // dir is the caller's variable, and the fallback is written back into it. The penetration
        // body relies on this when it later divides by the length of the same vector.
        dir = {1.0f, 0.0f, 0.0f, 0.0f};
        length = 1.0f;
    }
    const float k = sphere.radius / length;
    const Vector4& c = sphere.centre;
    return {c.x + dir.x * k, c.y + dir.y * k, c.z + dir.z * k, 1.0f};
}

// Sphere of radius 0.5 at (1.7, 0, 0) against a face at x 1: the closest point is (1, 0, 0), the
// gap is 0.7, and 0.49 > 0.25 says apart. The sphere's own point is 1.7 - 0.5 = 1.2.
template <class S>
bool spherePairSeparation(Vector4& outPartner, Vector4& outSphere, const S& partner,
                          const SCollisionSphere& sphere) {
    using P = SpherePairPartner<S>;
    const Vector4& c = sphere.centre;
    // This must come before the distance test. Deep inside a large partner the surface can be
    // farther away than the radius, which would read as apart.
    if (P::inside(partner, c)) return false;
    Vector4 q;
    P::closest(partner, c, q);
    // Kept apart from dir below, because the final comparison needs the real gap and not the
    // substitute direction.
    const Vector4 delta = spherePairSub(q, c);
    // On the surface the gap gives no direction: head for the partner's centre instead.
    Vector4 dir = nearlyEqual3(delta, {0, 0, 0, 0}, kCollisionTolerance)
                      ? spherePairSub(P::centreOf(partner), c)
                      : delta;
    // c still refers to the sphere's centre, which is read again for the next output, so the
    // outputs must not share storage with the input sphere.
    outPartner = toPoint(q);
    outSphere = spherePairSurfacePoint(sphere, dir);
    // The comparison is strict and squared, so touching gives false, and the points just written
    // then serve as the witness points.
    return spherePairLengthSquared(delta) > sphere.radius * sphere.radius;
}

// delta always ends up pointing from the sphere's centre to the sphere's deepest point, and the
// normal is its reverse. Radius 0.5 at (0.7, 0, 0) inside a face at x 1: delta 0.3 is negated to
// -0.3, the sphere's point is 0.7 - 0.5 = 0.2 and the normal is +x.
template <class S>
bool spherePairPenetration(Vector4& outPartner, Vector4& outSphere, const S& partner,
                           const SCollisionSphere& sphere, Vector4* normal) {
    using P = SpherePairPartner<S>;
    const Vector4& c = sphere.centre;
    Vector4 q;
    P::closest(partner, c, q);
    Vector4 delta = spherePairSub(q, c);
    if (P::inside(partner, c)) {
        // From inside, the closest surface point lies outwards while the deepest point of the
        // sphere is on the far side, hence the flip. The radius is not consulted here, so a sphere
        // of radius 0 inside a solid still penetrates.
        negate3InPlace(delta);
    } else if (!(sphere.radius * sphere.radius > spherePairLengthSquared(delta))) {
        // Nothing has been written yet, so a miss leaves the points and the normal as the caller
        // had them. Equality lands here as well: touching is a miss.
        return false;
    }
    // The hit is already decided, so replacing delta changes only the direction. The partner's
    // centre lies inwards from its surface, which agrees with the flipped delta of the inside
    // case.
    if (nearlyEqual3(delta, {0, 0, 0, 0}, kCollisionTolerance)) {
        delta = spherePairSub(P::centreOf(partner), c);
    }
    outPartner = toPoint(q);
    // This has to run before the normal is computed: if delta is exactly zero, the call replaces
    // it with +x and the division below has a length of 1.
    outSphere = spherePairSurfacePoint(sphere, delta);
    if (normal != nullptr) {
        const float length = std::sqrt(spherePairLengthSquared(delta));
        *normal = {-delta.x / length, -delta.y / length, -delta.z / length, 0.0f};
    }
    return true;
}

// It gives the same answer as penetration without building points or a direction.
template <class S>
bool spherePairOverlap(const S& partner, const SCollisionSphere& sphere) {
    using P = SpherePairPartner<S>;
    const Vector4& c = sphere.centre;
    // Without this test a sphere of radius 0.5 at the middle of a box of half extent 1 would
    // compare 0.25 > 1 and be missed.
    if (P::inside(partner, c)) return true;
    Vector4 q;
    P::closest(partner, c, q);
    return sphere.radius * sphere.radius > spherePairLengthSquared(spherePairSub(q, c));
}

// Turns a partner-first normal into a sphere-first one. On a miss the normal was never written, so
// it must not be negated.
bool spherePairMirrorNormal(bool hit, Vector4* normal) {
    if (hit && normal != nullptr) negate3InPlace(*normal);
    return hit;
}

// The feature lookups are given the contact point with w 0, while the contact record receives the
// original with w 1.
Vector4 spherePairDirectionPoint(const Vector4& p) { return {p.x, p.y, p.z, 0.0f}; }

}  // namespace

// Both orders run the same body with the partner in front, and only the parameters and outputs
// change places. The two forms therefore agree exactly on the same input.
#define SPHERE_PAIR_MEMBERS(Name, Type)                                                         \
    bool separation##Name##Sphere(Vector4& outPartner, Vector4& outSphere, const Type& partner, \
                                  const SCollisionSphere& sphere) {                             \
        return spherePairSeparation(outPartner, outSphere, partner, sphere);                    \
    }                                                                                           \
    bool separationSphere##Name(Vector4& outSphere, Vector4& outPartner,                        \
                                const SCollisionSphere& sphere, const Type& partner) {          \
        return spherePairSeparation(outPartner, outSphere, partner, sphere);                    \
    }                                                                                           \
    bool overlap##Name##Sphere(const Type& partner, const SCollisionSphere& sphere) {           \
        return spherePairOverlap(partner, sphere);                                              \
    }                                                                                           \
    bool overlapSphere##Name(const SCollisionSphere& sphere, const Type& partner) {             \
        return spherePairOverlap(partner, sphere);                                              \
    }

// Separate from the macro above because the triangle takes only the members: its penetration does
// not go through the common body. The sphere-first form also has to turn the normal round.
#define SPHERE_PAIR_PENETRATION(Name, Type)                                                      \
    bool penetration##Name##Sphere(Vector4& outPartner, Vector4& outSphere, const Type& partner, \
                                   const SCollisionSphere& sphere, Vector4* normal) {            \
        return spherePairPenetration(outPartner, outSphere, partner, sphere, normal);            \
    }                                                                                            \
    bool penetrationSphere##Name(Vector4& outSphere, Vector4& outPartner,                        \
                                 const SCollisionSphere& sphere, const Type& partner,            \
                                 Vector4* normal) {                                              \
        return spherePairMirrorNormal(                                                           \
            spherePairPenetration(outPartner, outSphere, partner, sphere, normal), normal);      \
    }

SPHERE_PAIR_MEMBERS(AABB, SCollisionAABB)
SPHERE_PAIR_MEMBERS(Box, SCollisionBox)
SPHERE_PAIR_MEMBERS(Capsule, SCollisionCapsule)
SPHERE_PAIR_MEMBERS(Cylinder, SCollisionCylinder)
SPHERE_PAIR_MEMBERS(Convex, SCollisionConvex)
SPHERE_PAIR_MEMBERS(Segment, SCollisionSegment)
SPHERE_PAIR_MEMBERS(Triangle, SCollisionTriangle)

SPHERE_PAIR_PENETRATION(AABB, SCollisionAABB)
SPHERE_PAIR_PENETRATION(Box, SCollisionBox)
SPHERE_PAIR_PENETRATION(Capsule, SCollisionCapsule)
SPHERE_PAIR_PENETRATION(Cylinder, SCollisionCylinder)
SPHERE_PAIR_PENETRATION(Convex, SCollisionConvex)
SPHERE_PAIR_PENETRATION(Segment, SCollisionSegment)

#undef SPHERE_PAIR_MEMBERS
#undef SPHERE_PAIR_PENETRATION

bool penetrationSphereTriangle(Vector4& outSphere, Vector4& outTriangle,
                               const SCollisionSphere& sphere, const SCollisionTriangle& triangle,
                               Vector4* normal) {
    // Points are exchanged through the argument order and the normal is turned afterwards, as in
    // the macro's mirrored form.
    return spherePairMirrorNormal(
        penetrationTriangleSphere(outTriangle, outSphere, triangle, sphere, normal), normal);
}

bool separationSphereSphere(Vector4& outA, Vector4& outB, const SCollisionSphere& a,
                            const SCollisionSphere& b) {
    // The two arguments are not treated alike: only b's centre is tested against a. Swapping the
    // spheres can therefore change whether the points are written when the answer is false.
    return spherePairSeparation(outA, outB, a, b);
}
bool penetrationSphereSphere(Vector4& outA, Vector4& outB, const SCollisionSphere& a,
                             const SCollisionSphere& b, Vector4* normal) {
    // With a of radius 1 and b of radius 0.5 at distance 0, the points are 1 and -0.5 along x, a
    // depth of 1.5.
    return spherePairPenetration(outA, outB, a, b, normal);
}
bool overlapSphereSphere(const SCollisionSphere& a, const SCollisionSphere& b) {
    return spherePairOverlap(a, b);
}

// The box is the first shape, so the normal already points out of it and can be passed to the
// feature lookup unchanged.
int contactBoxSphere(SCollisionContact& contact, const SCollisionBox& box,
                     const SCollisionSphere& sphere) {
    Vector4 onBox, onSphere;
    Vector4 normal{0, 0, 0, 0};
    // The early return keeps the contact record untouched, since results are held in locals until
    // the hit is known.
    if (!penetrationBoxSphere(onBox, onSphere, box, sphere, &normal)) return 0;
    SCollisionFeatureId featureA;
    SCollisionFeatureId featureB;
    featureIdOfBox(featureA, box, spherePairDirectionPoint(onBox), normal);
    featureIdOfSphere(featureB);
    return fillPairContact(contact, onBox, onSphere, normal, featureA, featureB);
}

// A sphere's feature does not depend on where it is touched, so neither lookup takes a point or a
// normal.
int contactSphereSphere(SCollisionContact& contact, const SCollisionSphere& a,
                        const SCollisionSphere& b) {
    Vector4 onA, onB;
    Vector4 normal{0, 0, 0, 0};
    if (!penetrationSphereSphere(onA, onB, a, b, &normal)) return 0;
    SCollisionFeatureId featureA;
    SCollisionFeatureId featureB;
    featureIdOfSphere(featureA);
    featureIdOfSphere(featureB);
    return fillPairContact(contact, onA, onB, normal, featureA, featureB);
}

int contactSphereCylinder(SCollisionContact& contact, const SCollisionSphere& sphere,
                          const SCollisionCylinder& cylinder) {
    Vector4 onSphere, onCylinder;
    Vector4 normal{0, 0, 0, 0};
    if (!penetrationSphereCylinder(onSphere, onCylinder, sphere, cylinder, &normal)) return 0;
    SCollisionFeatureId featureA;
    SCollisionFeatureId featureB;
    featureIdOfSphere(featureA);
    // The normal runs from the sphere into the cylinder. It is negated for the lookup so that the
    // cylinder sees its own outward direction, while the record keeps the sphere-first normal.
    featureIdOfCylinder(featureB, cylinder, spherePairDirectionPoint(onCylinder), negate3(normal));
    return fillPairContact(contact, onSphere, onCylinder, normal, featureA, featureB);
}

int contactSphereCapsule(SCollisionContact& contact, const SCollisionSphere& sphere,
                         const SCollisionCapsule& capsule) {
    Vector4 onSphere, onCapsule;
    Vector4 normal{0, 0, 0, 0};
    if (!penetrationSphereCapsule(onSphere, onCapsule, sphere, capsule, &normal)) return 0;
    SCollisionFeatureId featureA;
    SCollisionFeatureId featureB;
    featureIdOfSphere(featureA);
    // Negated for the same reason as with the cylinder: the capsule is the second shape here.
    featureIdOfCapsule(featureB, capsule, spherePairDirectionPoint(onCapsule), negate3(normal));
    return fillPairContact(contact, onSphere, onCapsule, normal, featureA, featureB);
}

}  // namespace mgfx
