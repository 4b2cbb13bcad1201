// Support adapters over the shape descriptions and the portal-solver pair front ends.
#include "gfx/collision/convex/collision_support_shape.h"

#include <type_traits>

#include "gfx/collision/convex/convex_portal_solver.h"
#include "gfx/collision/pair/collision_contact.h"
#include "gfx/collision/pair/collision_feature.h"
#include "gfx/collision/shape/collision_point.h"
#include "gfx/collision/shape/collision_support.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {

// The three base bodies do nothing, so a derived adapter that left one out would still compile and
// hand back whatever out held before. The four adapters below override all three.
void CCollisionSupportShape::centre(Vector4&) const {}
void CCollisionSupportShape::support(Vector4&, const Vector4&, std::int32_t*) const {}
void CCollisionSupportShape::closestPoint(Vector4&, const Vector4&) const {}

void CCollisionSupportCylinder::centre(Vector4& out) const {
    // The cast inside described is unchecked: the type named here has to match the pointer type
    // the constructor took, because the base keeps it as a plain void pointer.
    out = described<SCollisionCylinder>().centre;
}
// The feature pointer stays unnamed and unwritten, so the -1 that the solver's bind puts in its
// feature slots remains there for this shape.
void CCollisionSupportCylinder::support(Vector4& out, const Vector4& direction,
                                        std::int32_t*) const {
    Vector4 p;
    // The qualifier is needed: inside a member function the plain name support finds the member
    // first, which hides the namespace function.
    mgfx::support(described<SCollisionCylinder>(), direction, p);
    // out is assigned only once the helper has returned, so one vector may serve as both direction
    // and out and the helper still reads its old value.
    out = p;
}
// Needed by the solver's separation, which goes back and forth between the two shapes; overlap and
// penetration use centre and support alone.
void CCollisionSupportCylinder::closestPoint(Vector4& out, const Vector4& point) const {
    Vector4 p;
    mgfx::closestPoint(described<SCollisionCylinder>(), point, p);
    out = p;
}

void CCollisionSupportCapsule::centre(Vector4& out) const {
    out = described<SCollisionCapsule>().centre;
}
void CCollisionSupportCapsule::support(Vector4& out, const Vector4& direction,
                                       std::int32_t*) const {
    Vector4 p;
    mgfx::support(described<SCollisionCapsule>(), direction, p);
    out = p;
}
void CCollisionSupportCapsule::closestPoint(Vector4& out, const Vector4& point) const {
    Vector4 p;
    mgfx::closestPoint(described<SCollisionCapsule>(), point, p);
    out = p;
}

void CCollisionSupportSegment::centre(Vector4& out) const {
    // bind asks for this once per solver, as one end of the difference that starts the search.
    out = described<SCollisionSegment>().midpoint();
}
void CCollisionSupportSegment::support(Vector4& out, const Vector4& direction,
                                       std::int32_t*) const {
    Vector4 p;
    mgfx::support(described<SCollisionSegment>(), direction, p);
    out = p;
}
void CCollisionSupportSegment::closestPoint(Vector4& out, const Vector4& point) const {
    Vector4 p;
    mgfx::closestPoint(described<SCollisionSegment>(), point, p);
    out = p;
}

void CCollisionSupportTriangle::centre(Vector4& out) const {
    // The solver takes the difference of the two centres as a point inside B - A, so this must be
    // a point of the triangle itself. The centroid, the mean of the corners, is one.
    out = described<SCollisionTriangle>().centroid();
}
void CCollisionSupportTriangle::support(Vector4& out, const Vector4& direction,
                                        std::int32_t*) const {
    Vector4 p;
    mgfx::support(described<SCollisionTriangle>(), direction, p);
    out = p;
}
void CCollisionSupportTriangle::closestPoint(Vector4& out, const Vector4& point) const {
    Vector4 p;
    mgfx::closestPoint(described<SCollisionTriangle>(), point, p);
    out = p;
}

namespace {

// Maps a description type to its adapter. The primary template has no body, so a front end used
// with an unmapped shape fails to compile instead of picking a wrong adapter.
template <typename T>
struct SupportAdapterFor;
template <>
struct SupportAdapterFor<SCollisionCylinder> {
    using Type = CCollisionSupportCylinder;
};
template <>
struct SupportAdapterFor<SCollisionCapsule> {
    using Type = CCollisionSupportCapsule;
};
template <>
struct SupportAdapterFor<SCollisionSegment> {
    using Type = CCollisionSupportSegment;
};
template <>
struct SupportAdapterFor<SCollisionTriangle> {
    using Type = CCollisionSupportTriangle;
};

// Takes only x, y and z from the solver's point and sets w to 1, whatever w its sums and divisions
// left behind.
inline void supportFrontEndCopy(Vector4& out, const Vector4& p) {
    out = Vector4{p.x, p.y, p.z, 1.0f};
}

// Both adapters are locals declared before the solver, which keeps their addresses; they are
// destroyed after it in reverse order. A fresh solver per call also means no portal state carries
// over from an earlier query.
template <typename A, typename B>
bool supportFrontEndSeparation(Vector4& outA, Vector4& outB, const A& a, const B& b) {
    const typename SupportAdapterFor<A>::Type adapterA(&a);
    const typename SupportAdapterFor<B>::Type adapterB(&b);
    CConvexPortalSolver solver(adapterA, adapterB);
    const bool result = solver.separation();
    // On false the shapes overlap and the solver's points are no answer, so the caller's vectors
    // keep their values.
    if (result) {
        supportFrontEndCopy(outA, solver.pointA);
        supportFrontEndCopy(outB, solver.pointB);
    }
    return result;
}

// The points are copied out only on true, but normal goes straight to the solver, which can write
// it before it decides on false. Read the normal only after a true result.
template <typename A, typename B>
bool supportFrontEndPenetration(Vector4& outA, Vector4& outB, const A& a, const B& b,
                                Vector4* normal) {
    const typename SupportAdapterFor<A>::Type adapterA(&a);
    const typename SupportAdapterFor<B>::Type adapterB(&b);
    CConvexPortalSolver solver(adapterA, adapterB);
    const bool result = solver.penetration(normal);
    if (result) {
        supportFrontEndCopy(outA, solver.pointA);
        supportFrontEndCopy(outB, solver.pointB);
    }
    return result;
}

// Cheaper than penetration: the solver stops at the first proof that the origin is enclosed and
// works out no points or normal.
template <typename A, typename B>
bool supportFrontEndOverlap(const A& a, const B& b) {
    const typename SupportAdapterFor<A>::Type adapterA(&a);
    const typename SupportAdapterFor<B>::Type adapterB(&b);
    CConvexPortalSolver solver(adapterA, adapterB);
    return solver.overlap();
}

// The mirrored penetration: the normal is asked for only when the caller wants one.
template <typename A, typename B>
bool supportFrontEndMirrored(Vector4& outA, Vector4& outB, const A& a, const B& b,
                             Vector4* normal) {
    // The solver's first shape is b here, so its pointA lies on b and has to land in outB. For a
    // segment and a cylinder, the cylinder is run first and its witness point comes back as the
    // second one.
    const bool result = supportFrontEndPenetration(outB, outA, b, a, normal);
    // The solve gave the direction from b towards a; turning it round restores a towards b, so (0,
    // 1, 0) becomes (0, -1, 0). On false the vector may hold nothing meaningful and is not
    // negated.
    if (result && normal) *normal = Vector4{-normal->x, -normal->y, -normal->z, normal->w};
    return result;
}

}  // namespace

// These plain functions fix the shape types, so callers need neither the templates nor the
// adapters. The cylinder goes first, except against a triangle.
bool separationCylinderCylinder(Vector4& outA, Vector4& outB, const SCollisionCylinder& a,
                                const SCollisionCylinder& b) {
    return supportFrontEndSeparation(outA, outB, a, b);
}
bool separationCylinderCapsule(Vector4& outA, Vector4& outB, const SCollisionCylinder& a,
                               const SCollisionCapsule& b) {
    return supportFrontEndSeparation(outA, outB, a, b);
}
bool separationCylinderSegment(Vector4& outA, Vector4& outB, const SCollisionCylinder& a,
                               const SCollisionSegment& b) {
    return supportFrontEndSeparation(outA, outB, a, b);
}
// The triangle is the first shape in this pair: outA is on the triangle and a penetration normal
// points from it to the cylinder.
bool separationTriangleCylinder(Vector4& outA, Vector4& outB, const SCollisionTriangle& a,
                                const SCollisionCylinder& b) {
    return supportFrontEndSeparation(outA, outB, a, b);
}
bool penetrationCylinderCylinder(Vector4& outA, Vector4& outB, const SCollisionCylinder& a,
                                 const SCollisionCylinder& b, Vector4* normal) {
    return supportFrontEndPenetration(outA, outB, a, b, normal);
}
bool penetrationCylinderCapsule(Vector4& outA, Vector4& outB, const SCollisionCylinder& a,
                                const SCollisionCapsule& b, Vector4* normal) {
    return supportFrontEndPenetration(outA, outB, a, b, normal);
}
bool penetrationCylinderSegment(Vector4& outA, Vector4& outB, const SCollisionCylinder& a,
                                const SCollisionSegment& b, Vector4* normal) {
    return supportFrontEndPenetration(outA, outB, a, b, normal);
}
bool penetrationTriangleCylinder(Vector4& outA, Vector4& outB, const SCollisionTriangle& a,
                                 const SCollisionCylinder& b, Vector4* normal) {
    return supportFrontEndPenetration(outA, outB, a, b, normal);
}
bool overlapCylinderCylinder(const SCollisionCylinder& a, const SCollisionCylinder& b) {
    return supportFrontEndOverlap(a, b);
}
bool overlapCylinderCapsule(const SCollisionCylinder& a, const SCollisionCapsule& b) {
    return supportFrontEndOverlap(a, b);
}
bool overlapCylinderSegment(const SCollisionCylinder& a, const SCollisionSegment& b) {
    return supportFrontEndOverlap(a, b);
}
bool overlapTriangleCylinder(const SCollisionTriangle& a, const SCollisionCylinder& b) {
    return supportFrontEndOverlap(a, b);
}

// Passing the outputs crosswise along with the shapes runs the very same solve as the
// cylinder-first call, so both orders report the same two points.
bool separationCapsuleCylinder(Vector4& outA, Vector4& outB, const SCollisionCapsule& a,
                               const SCollisionCylinder& b) {
    return separationCylinderCapsule(outB, outA, b, a);
}
bool separationSegmentCylinder(Vector4& outA, Vector4& outB, const SCollisionSegment& a,
                               const SCollisionCylinder& b) {
    return separationCylinderSegment(outB, outA, b, a);
}
bool separationCylinderTriangle(Vector4& outA, Vector4& outB, const SCollisionCylinder& a,
                                const SCollisionTriangle& b) {
    return separationTriangleCylinder(outB, outA, b, a);
}
// Unlike separation, this cannot just forward with swapped arguments, because the normal has a
// direction that must be turned as well.
bool penetrationCapsuleCylinder(Vector4& outA, Vector4& outB, const SCollisionCapsule& a,
                                const SCollisionCylinder& b, Vector4* normal) {
    return supportFrontEndMirrored(outA, outB, a, b, normal);
}
bool penetrationSegmentCylinder(Vector4& outA, Vector4& outB, const SCollisionSegment& a,
                                const SCollisionCylinder& b, Vector4* normal) {
    return supportFrontEndMirrored(outA, outB, a, b, normal);
}
bool penetrationCylinderTriangle(Vector4& outA, Vector4& outB, const SCollisionCylinder& a,
                                 const SCollisionTriangle& b, Vector4* normal) {
    return supportFrontEndMirrored(outA, outB, a, b, normal);
}
// No points or normal come back, so swapping the shapes is all the reversed order needs.
bool overlapCapsuleCylinder(const SCollisionCapsule& a, const SCollisionCylinder& b) {
    return overlapCylinderCapsule(b, a);
}
bool overlapSegmentCylinder(const SCollisionSegment& a, const SCollisionCylinder& b) {
    return overlapCylinderSegment(b, a);
}
bool overlapCylinderTriangle(const SCollisionCylinder& a, const SCollisionTriangle& b) {
    return overlapTriangleCylinder(b, a);
}

namespace {

// The contact of a cylinder and a convex partner from the solver's penetration; nothing is
// written unless they overlap.
template <typename B>
int supportFrontEndContact(SCollisionContact& contact, const SCollisionCylinder& a, const B& b) {
    Vector4 onA{0, 0, 0, 1};
    Vector4 onB{0, 0, 0, 1};
    Vector4 normal{0, 0, 0, 0};
    // The solver writes to locals, so leaving here has not touched contact.
    if (!supportFrontEndPenetration(onA, onB, a, b, &normal)) return 0;
    SCollisionFeatureId featureA;
    SCollisionFeatureId featureB;
    // normal points out of A towards B, so it selects the part of A that faces the partner at onA.
    featureIdOfCylinder(featureA, a, onA, normal);
    // Seen from B the partner lies the opposite way, hence the reversed direction for its feature.
    const Vector4 away = negate3(normal);
    // Chosen at compile time, so only the matching feature call is compiled. Any partner other
    // than a cylinder takes the capsule branch; a third shape needs a branch of its own.
    if constexpr (std::is_same_v<B, SCollisionCylinder>) {
        featureIdOfCylinder(featureB, b, onB, away);
    } else {
        featureIdOfCapsule(featureB, b, onB, away);
    }
    // The first and only write to the record; the result is whatever fillPairContact returns.
    return fillPairContact(contact, onA, onB, normal, featureA, featureB);
}

}  // namespace

int contactCylinderCylinder(SCollisionContact& contact, const SCollisionCylinder& a,
                            const SCollisionCylinder& b) {
    return supportFrontEndContact(contact, a, b);
}
int contactCylinderCapsule(SCollisionContact& contact, const SCollisionCylinder& a,
                           const SCollisionCapsule& b) {
    return supportFrontEndContact(contact, a, b);
}

// The three queries dereference a and b without a test, and both start out null, so set both
// before calling.
template <typename A, typename B>
bool CPairTestConvex<A, B>::separation(Vector4& outA, Vector4& outB) const {
    return supportFrontEndSeparation(outA, outB, *a, *b);
}
template <typename A, typename B>
bool CPairTestConvex<A, B>::penetration(Vector4& outA, Vector4& outB, Vector4* normal) const {
    return supportFrontEndPenetration(outA, outB, *a, *b, normal);
}
template <typename A, typename B>
bool CPairTestConvex<A, B>::overlaps() const {
    return supportFrontEndOverlap(*a, *b);
}

// The member bodies are visible only in this source file, and the header declares these four pairs
// extern. A new pair needs a line here, one in the header and an adapter mapping for both shapes,
// or it fails to build or link.
template struct CPairTestConvex<SCollisionCylinder, SCollisionCylinder>;
template struct CPairTestConvex<SCollisionCylinder, SCollisionCapsule>;
template struct CPairTestConvex<SCollisionCylinder, SCollisionSegment>;
template struct CPairTestConvex<SCollisionTriangle, SCollisionCylinder>;

}  // namespace mgfx
