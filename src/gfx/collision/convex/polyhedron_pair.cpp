// Hull pair queries: the partner moved into hull space, one portal solver run, the answer
// carried back through the hull's placement.
#include "gfx/collision/convex/polyhedron_pair.h"

#include <cmath>

#include "gfx/collision/convex/collision_support_shape.h"
#include "gfx/collision/convex/convex_portal_solver.h"
#include "gfx/collision/convex/polyhedron_support.h"
#include "gfx/collision/pair/collision_feature.h"
#include "gfx/collision/shape/collision_transform.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {

namespace {

// Answers closest-point, penetration, overlap and contact queries between a convex hull and a box,
// capsule, cylinder, sphere, segment, triangle, axis-aligned bounds or second hull. The public
// functions are thin wrappers that choose a shared template, which builds a PolyhedronPairRun on
// the stack and asks its solver one question. The solver's A side is the partner and its B side
// the hull, so hull-first entry points cross their output arguments and flip the normal or swap
// the contact. Contacts also carry feature ids, taken from partner geometry or from the vertex
// indices of the solver's final simplex. No state outlives a call.
Matrix4 polyhedronPairInverse(const Matrix4& m) {
    // Seeded with identity, so an element that invertAffine leaves unwritten still has a defined
    // value.
    Matrix4 out{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    invertAffine(out.m, m.m);
    return out;
}

// x row0 + y row1 + z row2 + row3.
Vector4 polyhedronPairWorldPoint(const Matrix4& m, const Vector4& p) {
    Vector4 out;
    float* o = out.data();
    // Points are row vectors, so the translation sits in row 3. With identity axes and row 3
    // holding (10, 0, 0), the point (1, 2, 3) becomes (11, 2, 3).
    for (int c = 0; c < 4; ++c) o[c] = p.x * m(0, c) + p.y * m(1, c) + p.z * m(2, c) + m(3, c);
    return toPoint(out);
}

// Rows 0-2 only, then unit length; w kept.
Vector4 polyhedronPairWorldNormal(const Matrix4& m, const Vector4& n) {
    Vector4 out;
    float* o = out.data();
    // Row 3 is left out because a direction must not pick up the hull's position.
    for (int c = 0; c < 3; ++c) o[c] = n.x * m(0, c) + n.y * m(1, c) + n.z * m(2, c);
    const float length = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
    // A zero normal stays zero here; dividing by its length would turn it into NaN. A NaN length
    // also fails this test and skips the division.
    if (length > 0.0f) {
        out.x /= length;
        out.y /= length;
        out.z /= length;
    }
    out.w = n.w;
    return out;
}

// Takes the placement of the target frame and inverts it here, so callers pass the world matrix
// and not its inverse. The source shape is const and stays in world space, which the contact code
// relies on later.
template <class Shape>
void polyhedronPairMoveCopy(const Matrix4& m, Shape& out, const Shape& in) {
    const Matrix4 inverse = polyhedronPairInverse(m);
    // The whole shape is copied first, so fields that transform does not touch still arrive in the
    // result.
    out = in;
    transform(out, inverse);
}

// Lets bounds reuse the box code path instead of needing a partner kind of their own. Fields other
// than the centre and half extents keep what default construction gives them.
SCollisionBox polyhedronPairBoundsBox(const SCollisionAABB& bounds) {
    SCollisionBox box;
    const Vector4 c = bounds.centre();
    const Vector4 h = bounds.halfExtent();
    box.centre = {c.x, c.y, c.z, 0.0f};
    box.halfExtents = {h.x, h.y, h.z, 0.0f};
    return box;
}

// The partner kinds: their move into hull space, their adapter and their contact feature.
template <class Shape>
struct PolyhedronPairKind;

// The primary template is declared without a body, so using a shape that has no specialisation
// fails at compile time. A new partner type needs an Adapter and toLocal, plus feature if it is to
// go through polyhedronPairContact.
template <>
struct PolyhedronPairKind<SCollisionBox> {
    using Adapter = CBoxSupport;
    static void toLocal(const Matrix4& m, SCollisionBox& out, const SCollisionBox& in) {
        boxToLocalFrame(m, out, in);
    }
    // The contact code passes the original shape with a world-space point and normal. All three
    // must be in the same space, so the moved copy must not be handed in here.
    static void feature(SCollisionFeatureId& out, const SCollisionBox& s, const Vector4& p,
                        const Vector4& n) {
        featureIdOfBox(out, s, p, n);
    }
};
template <>
struct PolyhedronPairKind<SCollisionCapsule> {
    using Adapter = CCollisionSupportCapsule;
    static void toLocal(const Matrix4& m, SCollisionCapsule& out, const SCollisionCapsule& in) {
        capsuleToLocalFrame(m, out, in);
    }
    static void feature(SCollisionFeatureId& out, const SCollisionCapsule& s, const Vector4& p,
                        const Vector4& n) {
        featureIdOfCapsule(out, s, p, n);
    }
};
template <>
struct PolyhedronPairKind<SCollisionCylinder> {
    using Adapter = CCollisionSupportCylinder;
    static void toLocal(const Matrix4& m, SCollisionCylinder& out, const SCollisionCylinder& in) {
        cylinderToLocalFrame(m, out, in);
    }
    static void feature(SCollisionFeatureId& out, const SCollisionCylinder& s, const Vector4& p,
                        const Vector4& n) {
        featureIdOfCylinder(out, s, p, n);
    }
};
template <>
struct PolyhedronPairKind<SCollisionSphere> {
    using Adapter = CSphereSupport;
    static void toLocal(const Matrix4& m, SCollisionSphere& out, const SCollisionSphere& in) {
        sphereToLocalFrame(m, out, in);
    }
    // The shape, point and normal are ignored: a sphere has a single smooth surface, so there is
    // nothing to tell apart. The parameters remain so that the shared contact template can call
    // every feature function alike.
    static void feature(SCollisionFeatureId& out, const SCollisionSphere&, const Vector4&,
                        const Vector4&) {
        featureIdOfSphere(out);
    }
};
// Has no feature function, so instantiating polyhedronPairContact for a segment would not compile.
// Closest points, penetration and overlap do not need one.
template <>
struct PolyhedronPairKind<SCollisionSegment> {
    using Adapter = CCollisionSupportSegment;
    static void toLocal(const Matrix4& m, SCollisionSegment& out, const SCollisionSegment& in) {
        segmentToLocalFrame(m, out, in);
    }
};
template <>
struct PolyhedronPairKind<SCollisionTriangle> {
    using Adapter = CCollisionSupportTriangle;
    static void toLocal(const Matrix4& m, SCollisionTriangle& out, const SCollisionTriangle& in) {
        triangleToLocalFrame(m, out, in);
    }
    static void feature(SCollisionFeatureId& out, const SCollisionTriangle& s, const Vector4& p,
                        const Vector4& n) {
        featureIdOfTriangle(out, s, p, n);
    }
};
// Has no feature function because a hull is named from simplex indices, not from a point and
// normal. Hull against hull therefore has its own contact routine at the end instead of the shared
// template.
template <>
struct PolyhedronPairKind<SCollisionConvex> {
    using Adapter = CPolyhedronSupport;
    static void toLocal(const Matrix4& m, SCollisionConvex& out, const SCollisionConvex& in) {
        polyhedronToLocalFrame(m, out, in);
    }
};

// The partner in hull space and the solver over it (A) and the hull's own space (B).
template <class Shape>
struct PolyhedronPairRun {
    using Kind = PolyhedronPairKind<Shape>;

    // Declaration order matters: members are initialised in this order whatever the initialiser
    // list says. partner takes the address of local, and solver takes partner and hullSpace, so
    // moving solver or partner up would hand over objects that are not yet constructed.
    Shape local;
    typename Kind::Adapter partner;
    // Built from the hull data alone, without the hull's matrix. That is why the partner has to be
    // brought into this space and the results carried out again.
    CPolyhedronLocalSupport hullSpace;
    CConvexPortalSolver solver;

    // Sets up the solver without running it; the caller then picks separation, penetration or
    // overlap. The initialiser for partner points into this object, so a run is meant to stay
    // where it was built, as the local variables below do.
    PolyhedronPairRun(const Shape& shape, const SCollisionConvex& hull)
        : local(polyhedronPairLocal(shape, hull)),
          partner(&local),
          hullSpace(hull.hullData),
          solver(partner, hullSpace) {}

    // Static because it runs while local is still being initialised, when no other member may be
    // read.
    static Shape polyhedronPairLocal(const Shape& shape, const SCollisionConvex& hull) {
        Shape out;
        Kind::toLocal(hull.matrix, out, shape);
        return out;
    }
};

// Finds the nearest points by the solver's separation query. Arguments are partner first;
// hull-first wrappers pass their two outputs crossed.
template <class Shape>
bool polyhedronPairClosest(Vector4& outPartner, Vector4& outHull, const Shape& shape,
                           const SCollisionConvex& hull) {
    PolyhedronPairRun<Shape> run(shape, hull);
    // On failure both outputs keep what the caller had in them, so they may be read only after a
    // true result.
    if (!run.solver.separation()) return false;
    // Both points come back in hull space, the partner's included, so both go through the hull's
    // matrix and not the partner's own placement.
    outPartner = polyhedronPairWorldPoint(hull.matrix, run.solver.pointA);
    outHull = polyhedronPairWorldPoint(hull.matrix, run.solver.pointB);
    return true;
}

// The normal is optional: a null pointer is passed on as null to the solver and skips the
// conversion. The outputs and the normal are written only on success.
template <class Shape>
bool polyhedronPairPenetration(Vector4& outPartner, Vector4& outHull, const Shape& shape,
                               const SCollisionConvex& hull, Vector4* normal) {
    PolyhedronPairRun<Shape> run(shape, hull);
    // The solver writes its hull-space normal here, so the caller's vector receives nothing but
    // the final world-space value.
    Vector4 n{0, 0, 0, 0};
    if (!run.solver.penetration(normal ? &n : nullptr)) return false;
    outPartner = polyhedronPairWorldPoint(hull.matrix, run.solver.pointA);
    outHull = polyhedronPairWorldPoint(hull.matrix, run.solver.pointB);
    if (normal) *normal = polyhedronPairWorldNormal(hull.matrix, n);
    return true;
}

// A yes or no answer is the same in either space, so nothing is carried back to world space.
template <class Shape>
bool polyhedronPairOverlap(const Shape& shape, const SCollisionConvex& hull) {
    PolyhedronPairRun<Shape> run(shape, hull);
    return run.solver.overlap();
}

// Produces at most one contact and returns how many were written. On 0 the set is untouched, its
// count included, so callers must go by the return value and not by out.count.
template <class Shape>
int polyhedronPairContact(SCollisionContactSet& out, const Shape& shape,
                          const SCollisionConvex& hull) {
    PolyhedronPairRun<Shape> run(shape, hull);
    Vector4 n{0, 0, 0, 0};
    if (!run.solver.penetration(&n)) return 0;
    const Vector4 onPartner = polyhedronPairWorldPoint(hull.matrix, run.solver.pointA);
    const Vector4 onHull = polyhedronPairWorldPoint(hull.matrix, run.solver.pointB);
    const Vector4 normal = polyhedronPairWorldNormal(hull.matrix, n);
    SCollisionFeatureId partnerFeature;
    // The partner's feature is worked out from world-space geometry, so this must follow the
    // conversion of the point and normal above.
    PolyhedronPairKind<Shape>::feature(partnerFeature, shape, onPartner, normal);
    std::int32_t a0, a1, a2, b0, b1, b2;
    // All six indices have to be fetched together, but only the b group, which belongs to the
    // hull, is used here.
    run.solver.getSimplexIndices(a0, a1, a2, b0, b1, b2);
    SCollisionFeatureId hullFeature;
    // With false, a negative index gets no special treatment and is compared like any other.
    // hullData is dereferenced, so the hull must have its data.
    hullFeatureFromSimplex(hullFeature, *hull.hullData, b0, b1, b2, false);
    // fillPairContact trims a partner vertex to its kind and first index.
    fillPairContact(out.contacts[0], onPartner, onHull, normal, partnerFeature, hullFeature);
    out.count = 1;
    return 1;
}

// The hull-first form: runs the partner-first contact, then exchanges the two sides so that the
// hull becomes side A.
template <class Shape>
int polyhedronPairContactMirror(SCollisionContactSet& out, const Shape& shape,
                                const SCollisionConvex& hull) {
    const int n = polyhedronPairContact(out, shape, hull);
    // Skipped when there was no hit, since the set then still holds whatever the caller had in it.
    if (n != 0) out.swapAll();
    return n;
}

// The hull-first form of the penetration query. The outputs are crossed in the call, so each point
// still lands in the variable named for its shape.
template <class Shape>
bool polyhedronPairPenetrationMirror(Vector4& outHull, Vector4& outPartner,
                                     const SCollisionConvex& hull, const Shape& shape,
                                     Vector4* normal) {
    if (!polyhedronPairPenetration(outPartner, outHull, shape, hull, normal)) return false;
    // The normal's direction depends on which shape comes first, so exchanging the roles reverses
    // it: (0, 1, 0) becomes (0, -1, 0).
    if (normal) negate3InPlace(*normal);
    return true;
}

// A negative index means an unused simplex slot only if the caller says so: -1 is absent with
// true, and an ordinary index value with false.
bool polyhedronPairIndexAbsent(std::int32_t i, bool absentAllowed) {
    return absentAllowed && i < 0;
}

// Keeps the order it is given and does not sort, so edge 8, 5 and edge 5, 8 give different ids.
void polyhedronPairSetEdge(SCollisionFeatureId& out, std::int32_t first, std::int32_t second) {
    setFeatureIdKind(out, kFeatureKindEdge);
    setFeatureIdFirst(out, static_cast<std::uint32_t>(first));
    setFeatureIdSecond(out, static_cast<std::uint32_t>(second));
}

// The sign is tested before the cast, because -1 would otherwise turn into a huge unsigned number.
// With 8 vertices, 0 to 7 pass while -1 and 8 fail.
bool polyhedronPairHasVertex(const CCollisionConvexData& data, std::int32_t i) {
    return i >= 0 && static_cast<std::uint32_t>(i) < data.vertexCount();
}

}  // namespace

// This and the five functions after it share one helper. The parameter named transform hides the
// free function of that name inside these bodies, so the call to it has to be made from the
// helper.
void boxToLocalFrame(const Matrix4& transform, SCollisionBox& out, const SCollisionBox& in) {
    polyhedronPairMoveCopy(transform, out, in);
}
void capsuleToLocalFrame(const Matrix4& transform, SCollisionCapsule& out,
                         const SCollisionCapsule& in) {
    polyhedronPairMoveCopy(transform, out, in);
}
void cylinderToLocalFrame(const Matrix4& transform, SCollisionCylinder& out,
                          const SCollisionCylinder& in) {
    polyhedronPairMoveCopy(transform, out, in);
}
void segmentToLocalFrame(const Matrix4& transform, SCollisionSegment& out,
                         const SCollisionSegment& in) {
    polyhedronPairMoveCopy(transform, out, in);
}
void sphereToLocalFrame(const Matrix4& transform, SCollisionSphere& out,
                        const SCollisionSphere& in) {
    polyhedronPairMoveCopy(transform, out, in);
}
void triangleToLocalFrame(const Matrix4& transform, SCollisionTriangle& out,
                          const SCollisionTriangle& in) {
    polyhedronPairMoveCopy(transform, out, in);
}
// A hull is moved by changing its matrix, not its vertices, so the copy goes on using the same
// hullData.
void polyhedronToLocalFrame(const Matrix4& transform, SCollisionConvex& out,
                            const SCollisionConvex& in) {
    const Matrix4 inverse = polyhedronPairInverse(transform);
    out = in;
    // With row vectors the left matrix acts first: hull to world by its own placement, then world
    // to the target frame. For pure translations, a hull at x = 10 seen from a frame at x = 4 ends
    // up at x = 6.
    multiplyMatrix(out.matrix.m, in.matrix.m, inverse.m);
}

// Reduces up to three simplex indices to a vertex, edge or triangle by dropping repeats and absent
// slots. (7, 7, 7) gives vertex 7, (7, 7, 9) and (7, 9, 9) give edge 7, 9, and with absentAllowed
// (7, 9, -1) gives that edge too. i0 is not checked for absence, so it must be a real index.
void hullFeatureFromSimplex(SCollisionFeatureId& out, const CCollisionConvexData& data,
                            std::int32_t i0, std::int32_t i1, std::int32_t i2, bool absentAllowed) {
    const bool absent1 = polyhedronPairIndexAbsent(i1, absentAllowed);
    const bool absent2 = polyhedronPairIndexAbsent(i2, absentAllowed);
    // The second slot adds nothing here, so the third alone decides between vertex and edge: (4,
    // -1, 9) with absentAllowed becomes edge 4, 9.
    if (absent1 || i1 == i0) {
        if (absent2 || i2 == i1) {
            setFeatureIdKind(out, kFeatureKindVertex);
            setFeatureIdFirst(out, static_cast<std::uint32_t>(i0));
        } else {
            polyhedronPairSetEdge(out, i0, i2);
        }
        return;
    }
    // i0 and i1 are known to differ at this point, so a third index that is absent or repeats
    // either of them leaves the edge between those two.
    if (absent2 || i2 == i0 || i2 == i1) {
        polyhedronPairSetEdge(out, i0, i1);
        return;
    }
    // Three different indices: cyclic order kept, the smallest first.
    setFeatureIdHullTriangle(out, i0, i1, i2);
    // A local copy is rotated as well, so the checks below do not depend on which corner the
    // simplex listed first: (8, 5, 3) becomes (3, 8, 5), the same cycle.
    std::int32_t t[3] = {i0, i1, i2};
    rotateSmallestFirst(t);
    // Without every vertex in the table there are no positions to check: kept as a triangle.
    for (const std::int32_t i : t)
        if (!polyhedronPairHasVertex(data, i)) return;
    const Vector4 p[3] = {data.vertex(static_cast<std::uint32_t>(t[0])),
                          data.vertex(static_cast<std::uint32_t>(t[1])),
                          data.vertex(static_cast<std::uint32_t>(t[2]))};
    const Vector4 plane = planeFromPoints(p[0], p[1], p[2]);
    // Compared with exact zero, so a very thin triangle with a tiny normal remains a triangle.
    const bool zeroNormal = plane.x == 0.0f && plane.y == 0.0f && plane.z == 0.0f;
    // NaN needs its own test, because comparing it with zero is false and would let it pass as a
    // valid plane.
    const bool noPlane =
        std::isnan(plane.x) || std::isnan(plane.y) || std::isnan(plane.z) || std::isnan(plane.w);
    // The ordinary exit: the triangle id written earlier stands.
    if (!zeroNormal && !noPlane) return;
    // Collinear (the zero plane) or not a number: the longest edge, an earlier one kept on ties.
    out.w0 = 0;
    // out already holds the triangle id, so both words are cleared before the edge is written;
    // otherwise parts of the old id could remain in it.
    out.w1 = 0;
    // The entries are positions in t, not vertex numbers. For t = (3, 8, 5) the last pair names
    // edge 8, 5, in that order.
    static constexpr int kEdges[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    int best = 0;
    // Squared lengths rank the edges just as true lengths would, without a square root. For
    // corners on a line at x = 0, 1 and 5 they are 1, 25 and 16, so the edge from t[0] to t[2]
    // wins.
    float bestLength = distanceSquared3(p[0], p[1]);
    for (int e = 1; e < 3; ++e) {
        const float length = distanceSquared3(p[kEdges[e][0]], p[kEdges[e][1]]);
        // A NaN length makes this comparison false, so if all the distances are NaN the first edge
        // is kept and the result is still a defined edge.
        if (length > bestLength) {
            best = e;
            bestLength = length;
        }
    }
    polyhedronPairSetEdge(out, t[kEdges[best][0]], t[kEdges[best][1]]);
}

// Box.
bool closestPointsBoxPolyhedron(Vector4& outBox, Vector4& outHull, const SCollisionBox& box,
                                const SCollisionConvex& hull) {
    return polyhedronPairClosest(outBox, outHull, box, hull);
}
bool penetrationBoxPolyhedron(Vector4& outBox, Vector4& outHull, const SCollisionBox& box,
                              const SCollisionConvex& hull, Vector4* normal) {
    return polyhedronPairPenetration(outBox, outHull, box, hull, normal);
}
int contactBoxPolyhedron(SCollisionContactSet& out, const SCollisionBox& box,
                         const SCollisionConvex& hull) {
    return polyhedronPairContact(out, box, hull);
}
bool overlapBoxPolyhedron(const SCollisionBox& box, const SCollisionConvex& hull) {
    return polyhedronPairOverlap(box, hull);
}
// Uses the same query as the box-first form with the outputs crossed. There is no normal to flip,
// so no mirror helper is needed; the other hull-first closest-point functions do likewise.
bool closestPointsPolyhedronBox(Vector4& outHull, Vector4& outBox, const SCollisionConvex& hull,
                                const SCollisionBox& box) {
    return polyhedronPairClosest(outBox, outHull, box, hull);
}
// Goes through the mirror helper, unlike the closest-point form, because the optional normal has
// to be reversed when the hull comes first.
bool penetrationPolyhedronBox(Vector4& outHull, Vector4& outBox, const SCollisionConvex& hull,
                              const SCollisionBox& box, Vector4* normal) {
    return polyhedronPairPenetrationMirror(outHull, outBox, hull, box, normal);
}
int contactPolyhedronBox(SCollisionContactSet& out, const SCollisionConvex& hull,
                         const SCollisionBox& box) {
    return polyhedronPairContactMirror(out, box, hull);
}
// Overlap has no order between the shapes, so both forms make the identical call.
bool overlapPolyhedronBox(const SCollisionConvex& hull, const SCollisionBox& box) {
    return polyhedronPairOverlap(box, hull);
}

// Capsule.
bool closestPointsCapsulePolyhedron(Vector4& outCapsule, Vector4& outHull,
                                    const SCollisionCapsule& capsule,
                                    const SCollisionConvex& hull) {
    return polyhedronPairClosest(outCapsule, outHull, capsule, hull);
}
bool penetrationCapsulePolyhedron(Vector4& outCapsule, Vector4& outHull,
                                  const SCollisionCapsule& capsule, const SCollisionConvex& hull,
                                  Vector4* normal) {
    return polyhedronPairPenetration(outCapsule, outHull, capsule, hull, normal);
}
int contactCapsulePolyhedron(SCollisionContactSet& out, const SCollisionCapsule& capsule,
                             const SCollisionConvex& hull) {
    return polyhedronPairContact(out, capsule, hull);
}
bool overlapCapsulePolyhedron(const SCollisionCapsule& capsule, const SCollisionConvex& hull) {
    return polyhedronPairOverlap(capsule, hull);
}
bool closestPointsPolyhedronCapsule(Vector4& outHull, Vector4& outCapsule,
                                    const SCollisionConvex& hull,
                                    const SCollisionCapsule& capsule) {
    return polyhedronPairClosest(outCapsule, outHull, capsule, hull);
}
bool penetrationPolyhedronCapsule(Vector4& outHull, Vector4& outCapsule,
                                  const SCollisionConvex& hull, const SCollisionCapsule& capsule,
                                  Vector4* normal) {
    return polyhedronPairPenetrationMirror(outHull, outCapsule, hull, capsule, normal);
}
// The contact is computed with the capsule as side A and then swapped, so points, normal and
// features must be read as hull first.
int contactPolyhedronCapsule(SCollisionContactSet& out, const SCollisionConvex& hull,
                             const SCollisionCapsule& capsule) {
    return polyhedronPairContactMirror(out, capsule, hull);
}
bool overlapPolyhedronCapsule(const SCollisionConvex& hull, const SCollisionCapsule& capsule) {
    return polyhedronPairOverlap(capsule, hull);
}

// Cylinder.
bool closestPointsCylinderPolyhedron(Vector4& outCylinder, Vector4& outHull,
                                     const SCollisionCylinder& cylinder,
                                     const SCollisionConvex& hull) {
    return polyhedronPairClosest(outCylinder, outHull, cylinder, hull);
}
bool penetrationCylinderPolyhedron(Vector4& outCylinder, Vector4& outHull,
                                   const SCollisionCylinder& cylinder, const SCollisionConvex& hull,
                                   Vector4* normal) {
    return polyhedronPairPenetration(outCylinder, outHull, cylinder, hull, normal);
}
int contactCylinderPolyhedron(SCollisionContactSet& out, const SCollisionCylinder& cylinder,
                              const SCollisionConvex& hull) {
    return polyhedronPairContact(out, cylinder, hull);
}
bool overlapCylinderPolyhedron(const SCollisionCylinder& cylinder, const SCollisionConvex& hull) {
    return polyhedronPairOverlap(cylinder, hull);
}
bool closestPointsPolyhedronCylinder(Vector4& outHull, Vector4& outCylinder,
                                     const SCollisionConvex& hull,
                                     const SCollisionCylinder& cylinder) {
    return polyhedronPairClosest(outCylinder, outHull, cylinder, hull);
}
bool penetrationPolyhedronCylinder(Vector4& outHull, Vector4& outCylinder,
                                   const SCollisionConvex& hull, const SCollisionCylinder& cylinder,
                                   Vector4* normal) {
    return polyhedronPairPenetrationMirror(outHull, outCylinder, hull, cylinder, normal);
}
int contactPolyhedronCylinder(SCollisionContactSet& out, const SCollisionConvex& hull,
                              const SCollisionCylinder& cylinder) {
    return polyhedronPairContactMirror(out, cylinder, hull);
}
bool overlapPolyhedronCylinder(const SCollisionConvex& hull, const SCollisionCylinder& cylinder) {
    return polyhedronPairOverlap(cylinder, hull);
}

// Sphere.
int contactSpherePolyhedron(SCollisionContactSet& out, const SCollisionSphere& sphere,
                            const SCollisionConvex& hull) {
    // The sphere is treated as a solid shape through its support adapter, the same route as the
    // other partners, with no special case for its centre and radius.
    return polyhedronPairContact(out, sphere, hull);
}
int contactPolyhedronSphere(SCollisionContactSet& out, const SCollisionConvex& hull,
                            const SCollisionSphere& sphere) {
    return polyhedronPairContactMirror(out, sphere, hull);
}

// Segment.
bool closestPointsSegmentPolyhedron(Vector4& outSegment, Vector4& outHull,
                                    const SCollisionSegment& segment,
                                    const SCollisionConvex& hull) {
    return polyhedronPairClosest(outSegment, outHull, segment, hull);
}
bool penetrationSegmentPolyhedron(Vector4& outSegment, Vector4& outHull,
                                  const SCollisionSegment& segment, const SCollisionConvex& hull,
                                  Vector4* normal) {
    return polyhedronPairPenetration(outSegment, outHull, segment, hull, normal);
}
// Segments have closest-point, penetration and overlap queries but no contact pair, in line with
// their partner kind lacking a feature function.
bool overlapSegmentPolyhedron(const SCollisionSegment& segment, const SCollisionConvex& hull) {
    return polyhedronPairOverlap(segment, hull);
}
bool closestPointsPolyhedronSegment(Vector4& outHull, Vector4& outSegment,
                                    const SCollisionConvex& hull,
                                    const SCollisionSegment& segment) {
    return polyhedronPairClosest(outSegment, outHull, segment, hull);
}
bool penetrationPolyhedronSegment(Vector4& outHull, Vector4& outSegment,
                                  const SCollisionConvex& hull, const SCollisionSegment& segment,
                                  Vector4* normal) {
    return polyhedronPairPenetrationMirror(outHull, outSegment, hull, segment, normal);
}
bool overlapPolyhedronSegment(const SCollisionConvex& hull, const SCollisionSegment& segment) {
    return polyhedronPairOverlap(segment, hull);
}

// Triangle.
bool closestPointsTrianglePolyhedron(Vector4& outTriangle, Vector4& outHull,
                                     const SCollisionTriangle& triangle,
                                     const SCollisionConvex& hull) {
    return polyhedronPairClosest(outTriangle, outHull, triangle, hull);
}
bool penetrationTrianglePolyhedron(Vector4& outTriangle, Vector4& outHull,
                                   const SCollisionTriangle& triangle, const SCollisionConvex& hull,
                                   Vector4* normal) {
    return polyhedronPairPenetration(outTriangle, outHull, triangle, hull, normal);
}
int contactTrianglePolyhedron(SCollisionContactSet& out, const SCollisionTriangle& triangle,
                              const SCollisionConvex& hull) {
    // The shared contact template names the triangle's feature from the world-space point and
    // normal, and the hull's from the simplex.
    return polyhedronPairContact(out, triangle, hull);
}
bool overlapTrianglePolyhedron(const SCollisionTriangle& triangle, const SCollisionConvex& hull) {
    return polyhedronPairOverlap(triangle, hull);
}
bool closestPointsPolyhedronTriangle(Vector4& outHull, Vector4& outTriangle,
                                     const SCollisionConvex& hull,
                                     const SCollisionTriangle& triangle) {
    return polyhedronPairClosest(outTriangle, outHull, triangle, hull);
}
bool penetrationPolyhedronTriangle(Vector4& outHull, Vector4& outTriangle,
                                   const SCollisionConvex& hull, const SCollisionTriangle& triangle,
                                   Vector4* normal) {
    return polyhedronPairPenetrationMirror(outHull, outTriangle, hull, triangle, normal);
}
int contactPolyhedronTriangle(SCollisionContactSet& out, const SCollisionConvex& hull,
                              const SCollisionTriangle& triangle) {
    return polyhedronPairContactMirror(out, triangle, hull);
}
bool overlapPolyhedronTriangle(const SCollisionConvex& hull, const SCollisionTriangle& triangle) {
    return polyhedronPairOverlap(triangle, hull);
}

// Bounds, as the box they span.
bool closestPointsBoundsPolyhedron(Vector4& outBounds, Vector4& outHull,
                                   const SCollisionAABB& bounds, const SCollisionConvex& hull) {
    // The temporary box lives until the end of this full expression, so the reference the template
    // takes stays valid for the whole query. The run must not be kept beyond the call.
    return polyhedronPairClosest(outBounds, outHull, polyhedronPairBoundsBox(bounds), hull);
}
bool penetrationBoundsPolyhedron(Vector4& outBounds, Vector4& outHull, const SCollisionAABB& bounds,
                                 const SCollisionConvex& hull, Vector4* normal) {
    return polyhedronPairPenetration(outBounds, outHull, polyhedronPairBoundsBox(bounds), hull,
                                     normal);
}
bool overlapBoundsPolyhedron(const SCollisionAABB& bounds, const SCollisionConvex& hull) {
    return polyhedronPairOverlap(polyhedronPairBoundsBox(bounds), hull);
}
bool closestPointsPolyhedronBounds(Vector4& outHull, Vector4& outBounds,
                                   const SCollisionConvex& hull, const SCollisionAABB& bounds) {
    return polyhedronPairClosest(outBounds, outHull, polyhedronPairBoundsBox(bounds), hull);
}
bool penetrationPolyhedronBounds(Vector4& outHull, Vector4& outBounds, const SCollisionConvex& hull,
                                 const SCollisionAABB& bounds, Vector4* normal) {
    // From here on the bounds are an ordinary box partner, so the mirror helper crosses the
    // outputs and flips the normal as it does for a box.
    return polyhedronPairPenetrationMirror(outHull, outBounds, hull,
                                           polyhedronPairBoundsBox(bounds), normal);
}
bool overlapPolyhedronBounds(const SCollisionConvex& hull, const SCollisionAABB& bounds) {
    return polyhedronPairOverlap(polyhedronPairBoundsBox(bounds), hull);
}

// Hull against hull.
bool closestPointsPolyhedronPolyhedron(Vector4& outA, Vector4& outB, const SCollisionConvex& a,
                                       const SCollisionConvex& b) {
    // The first hull takes the partner role and is moved into the second one's space, so b.matrix
    // carries the answer back. The argument order already matches sides A and B, so nothing is
    // crossed or flipped.
    return polyhedronPairClosest(outA, outB, a, b);
}
bool penetrationPolyhedronPolyhedron(Vector4& outA, Vector4& outB, const SCollisionConvex& a,
                                     const SCollisionConvex& b, Vector4* normal) {
    return polyhedronPairPenetration(outA, outB, a, b, normal);
}
// Separate from the shared contact template because both features come from the simplex: the a
// indices refer to the first hull's vertices and the b indices to the second's. Both hulls need
// their hullData, which is dereferenced on a hit.
int contactPolyhedronPolyhedron(SCollisionContactSet& out, const SCollisionConvex& a,
                                const SCollisionConvex& b) {
    PolyhedronPairRun<SCollisionConvex> run(a, b);
    Vector4 n{0, 0, 0, 0};
    // As in the shared template, a miss returns before out is touched.
    if (!run.solver.penetration(&n)) return 0;
    std::int32_t a0, a1, a2, b0, b1, b2;
    run.solver.getSimplexIndices(a0, a1, a2, b0, b1, b2);
    SCollisionFeatureId featureA;
    SCollisionFeatureId featureB;
    // Absent slots are allowed here, so a simplex that fills a single slot, such as (4, -1, -1),
    // is named as vertex 4.
    hullFeatureFromSimplex(featureA, *a.hullData, a0, a1, a2, true);
    hullFeatureFromSimplex(featureB, *b.hullData, b0, b1, b2, true);
    // No vertex trimming on either side: both features are the hulls' own.
    SCollisionContact& contact = out.contacts[0];
    // pointA lies on hull a but was solved in b's space, so it too goes through b.matrix; using
    // a.matrix would put it in the wrong place.
    contact.pointA = polyhedronPairWorldPoint(b.matrix, run.solver.pointA);
    contact.pointB = polyhedronPairWorldPoint(b.matrix, run.solver.pointB);
    contact.normal = polyhedronPairWorldNormal(b.matrix, n);
    contact.featureA = featureA;
    contact.featureB = featureB;
    out.count = 1;
    return 1;
}
// Hull a is the one that gets moved, as a copy, and b is tested in its own space.
bool overlapPolyhedronPolyhedron(const SCollisionConvex& a, const SCollisionConvex& b) {
    return polyhedronPairOverlap(a, b);
}

}  // namespace mgfx
