// The five contacts against a triangle: one penetration query, then the features of both sides.
#include "gfx/collision/pair/triangle_contact.h"

#include "gfx/collision/convex/collision_support_shape.h"
#include "gfx/collision/pair/box_triangle.h"
#include "gfx/collision/pair/capsule_pair.h"
#include "gfx/collision/pair/collision_feature.h"
#include "gfx/collision/pair/sphere_pair.h"
#include "gfx/collision/pair/triangle_pair.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {

namespace {

// Turns a pair's penetration query into a full contact record. triContactBuild runs the query,
// asks for a feature of each shape at its own contact point, and hands the points, normal and
// features to fillPairContact. The public functions differ only in the query and in the feature
// routine they pass for the first shape. The feature routines get points with w cleared, while
// fillPairContact gets the query's points as they came.
inline Vector4 triContactAt(const Vector4& p) { return {p.x, p.y, p.z, 0.0f}; }

// The record is written only once the query has answered true.
template <typename Shape, typename Penetration, typename FeatureOfA>
int triContactBuild(SCollisionContact& contact, const Shape& shape,
                    const SCollisionTriangle& triangle, Penetration penetration,
                    FeatureOfA featureOfA) {
    Vector4 onA, onB;
    Vector4 normal{0, 0, 0, 0};
    if (!penetration(onA, onB, shape, triangle, &normal)) return 0;
    // Cleared before the first use, so the feature routines and the record both see a plain
    // direction whatever w the query left.
    normal.w = 0.0f;
    // Fresh identifiers: the face and sphere routines keep bits they do not set, which must not
    // carry an earlier contact's codes.
    SCollisionFeatureId featureA;
    SCollisionFeatureId featureB;
    featureOfA(featureA, shape, triContactAt(onA), normal);
    // The normal leaves A towards the triangle, so it faces out of A; the triangle's own outward
    // side is the opposite direction, hence the negation.
    featureIdOfTriangle(featureB, triangle, triContactAt(onB), negate3(normal));
    return fillPairContact(contact, onA, onB, normal, featureA, featureB);
}

}  // namespace

int contactBoxTriangle(SCollisionContact& contact, const SCollisionBox& box,
                       const SCollisionTriangle& triangle) {
    return triContactBuild(contact, box, triangle, penetrationBoxTriangle, featureIdOfBox);
}

int contactSphereTriangle(SCollisionContact& contact, const SCollisionSphere& sphere,
                          const SCollisionTriangle& triangle) {
    // A sphere's feature depends on neither position nor direction, so the lambda drops those
    // arguments to fit the call made in triContactBuild.
    return triContactBuild(contact, sphere, triangle, penetrationSphereTriangle,
                           [](SCollisionFeatureId& out, const SCollisionSphere&, const Vector4&,
                              const Vector4&) { featureIdOfSphere(out); });
}

int contactCylinderTriangle(SCollisionContact& contact, const SCollisionCylinder& cylinder,
                            const SCollisionTriangle& triangle) {
    return triContactBuild(contact, cylinder, triangle, penetrationCylinderTriangle,
                           featureIdOfCylinder);
}

int contactCapsuleTriangle(SCollisionContact& contact, const SCollisionCapsule& capsule,
                           const SCollisionTriangle& triangle) {
    return triContactBuild(contact, capsule, triangle, penetrationCapsuleTriangle,
                           featureIdOfCapsule);
}

int contactTriangleTriangle(SCollisionContact& contact, const SCollisionTriangle& a,
                            const SCollisionTriangle& b) {
    // Here featureIdOfTriangle serves both sides: A gets the normal as it is, B gets it negated.
    return triContactBuild(contact, a, b, penetrationTriangleTriangle, featureIdOfTriangle);
}

}  // namespace mgfx
