// The shape-pair dispatch: the kind-pair list, the four test tables and the operations over them.
#include "gfx/collision/pair/shape_pair_dispatch.h"

#include <algorithm>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/convex/collision_support_shape.h"
#include "gfx/collision/convex/polyhedron_pair.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/heightfield/height_field_pair.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/mesh/mesh_closest.h"
#include "gfx/collision/mesh/mesh_contact.h"
#include "gfx/collision/mesh/mesh_overlap.h"
#include "gfx/collision/mesh/mesh_penetration.h"
#include "gfx/collision/pair/box_contact.h"
#include "gfx/collision/pair/box_cylinder.h"
#include "gfx/collision/pair/box_separation.h"
#include "gfx/collision/pair/box_triangle.h"
#include "gfx/collision/pair/capsule_pair.h"
#include "gfx/collision/pair/segment_triangle.h"
#include "gfx/collision/pair/sphere_pair.h"
#include "gfx/collision/pair/triangle_contact.h"
#include "gfx/collision/pair/triangle_pair.h"
#include "gfx/collision/world/collision_proxy.h"

namespace mgfx {

namespace {

// Routes a query on two shapes of any kinds to the test written for that pair of kinds. The kinds
// are put in ascending order and packed into one code, whose position in the code list is also the
// row in four parallel tables: closest points, penetration, overlap and contacts. The wrappers in
// those tables turn untyped descriptions back into concrete shapes. The public operations order
// the pair, stop if no row exists, run the row, and then undo the swap so that results follow the
// caller's a and b. The tables are constant and nothing is kept between calls.
constexpr std::uint32_t dispatchPairCode(std::uint32_t smaller, std::uint32_t larger) {
    return (larger << 16) | smaller;
}

// Each entry gets the two descriptions with the smaller kind first.
using DispatchClosestFn = bool (*)(Vector4&, Vector4&, const void*, const void*);
using DispatchPenetrationFn = bool (*)(Vector4&, Vector4&, const void*, const void*, Vector4*);
using DispatchOverlapFn = bool (*)(const void*, const void*);
using DispatchContactFn = int (*)(SCollisionContactSet&, const void*, const void*);

// The real test is a template argument, so each instance is an ordinary function with the untyped
// signature and can sit in a table. Nothing checks the casts at run time: a must point to an A and
// b to a B, which holds when the table row matches the kinds of the two descriptions. Where a test
// name serves several shapes, the types A and B select the right version.
template <class A, class B, bool (*F)(Vector4&, Vector4&, const A&, const B&)>
bool dispatchClosest(Vector4& onA, Vector4& onB, const void* a, const void* b) {
    return F(onA, onB, *static_cast<const A*>(a), *static_cast<const B*>(b));
}

// The normal is passed through as it came, null included, and follows the order of A and B;
// turning it for a swapped pair is left to findShapePairPenetration.
template <class A, class B, bool (*F)(Vector4&, Vector4&, const A&, const B&, Vector4*)>
bool dispatchPenetration(Vector4& onA, Vector4& onB, const void* a, const void* b,
                         Vector4* normal) {
    return F(onA, onB, *static_cast<const A*>(a), *static_cast<const B*>(b), normal);
}

// There are no outputs that belong to one shape, so a swapped pair needs nothing undone
// afterwards.
template <class A, class B, bool (*F)(const A&, const B&)>
bool dispatchOverlap(const void* a, const void* b) {
    return F(*static_cast<const A*>(a), *static_cast<const B*>(b));
}

// Tests that fill one contact record: the set's slot 0.
template <class A, class B, int (*F)(SCollisionContact&, const A&, const B&)>
int dispatchContactSlot(SCollisionContactSet& out, const void* a, const void* b) {
    // The test sees a single record and not the set around it, so the set's own count is left for
    // generateShapePairContacts to fill from the returned number.
    return F(out.contacts[0], *static_cast<const A*>(a), *static_cast<const B*>(b));
}

template <class A, class B, int (*F)(SCollisionContactSet&, const A&, const B&)>
int dispatchContactSet(SCollisionContactSet& out, const void* a, const void* b) {
    // Here the test gets the whole set and may fill more than one record. Its returned number is
    // still what the caller stores as the count.
    return F(out, *static_cast<const A*>(a), *static_cast<const B*>(b));
}

// The sphere's own index defaults to 0; the table needs the three-argument form.
int dispatchContactSphereField(SCollisionContactSet& out, const SCollisionSphere& sphere,
                               const SCollisionHeightField& field) {
    // Default arguments are not part of a function's type, so a function with an extra defaulted
    // parameter cannot be used as the template argument. This call applies the default and gives
    // the table an exact match.
    return contactSphereHeightField(out, sphere, field);
}

using DBox = SCollisionBox;
using DSphere = SCollisionSphere;
using DCylinder = SCollisionCylinder;
using DCapsule = SCollisionCapsule;
using DTriangle = SCollisionTriangle;
using DHull = SCollisionConvex;
using DMesh = SCollisionMeshInstance;
using DField = SCollisionHeightField;

// Indexed as kCollisionPairCodes.
constexpr DispatchClosestFn kDispatchClosestTable[kCollisionPairCount] = {
    dispatchClosest<DBox, DBox, separationBoxBox>,
    dispatchClosest<DBox, DSphere, separationBoxSphere>,
    dispatchClosest<DBox, DCylinder, separationBoxCylinder>,
    dispatchClosest<DBox, DCapsule, separationBoxCapsule>,
    dispatchClosest<DBox, DTriangle, separationBoxTriangle>,
    dispatchClosest<DBox, DHull, closestPointsBoxPolyhedron>,
    dispatchClosest<DBox, DMesh, closestPointsToMesh>,
    dispatchClosest<DBox, DField, closestPointsToHeightField>,
    dispatchClosest<DSphere, DSphere, separationSphereSphere>,
    dispatchClosest<DSphere, DCylinder, separationSphereCylinder>,
    dispatchClosest<DSphere, DCapsule, separationSphereCapsule>,
    dispatchClosest<DSphere, DTriangle, separationSphereTriangle>,
    dispatchClosest<DSphere, DHull, separationSphereConvex>,
    dispatchClosest<DSphere, DMesh, closestPointsToMesh>,
    dispatchClosest<DSphere, DField, closestPointsToHeightField>,
    dispatchClosest<DCylinder, DCylinder, separationCylinderCylinder>,
    dispatchClosest<DCylinder, DCapsule, separationCylinderCapsule>,
    dispatchClosest<DCylinder, DTriangle, separationCylinderTriangle>,
    dispatchClosest<DCylinder, DHull, closestPointsCylinderPolyhedron>,
    dispatchClosest<DCylinder, DMesh, closestPointsToMesh>,
    dispatchClosest<DCylinder, DField, closestPointsToHeightField>,
    dispatchClosest<DCapsule, DCapsule, separationCapsuleCapsule>,
    dispatchClosest<DCapsule, DTriangle, separationCapsuleTriangle>,
    dispatchClosest<DCapsule, DHull, closestPointsCapsulePolyhedron>,
    dispatchClosest<DCapsule, DMesh, closestPointsToMesh>,
    dispatchClosest<DCapsule, DField, closestPointsToHeightField>,
    dispatchClosest<DTriangle, DTriangle, separationTriangleTriangle>,
    dispatchClosest<DTriangle, DHull, closestPointsTrianglePolyhedron>,
    dispatchClosest<DTriangle, DMesh, closestPointsToMesh>,
    dispatchClosest<DTriangle, DField, closestPointsToHeightField>,
    dispatchClosest<DHull, DHull, closestPointsPolyhedronPolyhedron>,
    dispatchClosest<DHull, DMesh, closestPointsToMesh>,
    dispatchClosest<DHull, DField, closestPointsToHeightField>,
    dispatchClosest<DMesh, DField, closestPointsToHeightField>,
};

// Row n must name the same two kinds as kCollisionPairCodes[n]. The wrappers erase the shape
// types, so a row in the wrong place still compiles and would cast a description to the wrong
// shape. The groups start at rows 0 (box), 8 (sphere), 15 (cylinder), 21 (capsule), 26 (triangle),
// 30 (hull) and 33 (mesh), which helps when checking a change.
constexpr DispatchPenetrationFn kDispatchPenetrationTable[kCollisionPairCount] = {
    dispatchPenetration<DBox, DBox, penetrationBoxBox>,
    dispatchPenetration<DBox, DSphere, penetrationBoxSphere>,
    dispatchPenetration<DBox, DCylinder, penetrationBoxCylinder>,
    dispatchPenetration<DBox, DCapsule, penetrationBoxCapsule>,
    dispatchPenetration<DBox, DTriangle, penetrationBoxTriangle>,
    dispatchPenetration<DBox, DHull, penetrationBoxPolyhedron>,
    dispatchPenetration<DBox, DMesh, computeMeshPenetration>,
    dispatchPenetration<DBox, DField, computeHeightFieldPenetration>,
    dispatchPenetration<DSphere, DSphere, penetrationSphereSphere>,
    dispatchPenetration<DSphere, DCylinder, penetrationSphereCylinder>,
    dispatchPenetration<DSphere, DCapsule, penetrationSphereCapsule>,
    dispatchPenetration<DSphere, DTriangle, penetrationSphereTriangle>,
    dispatchPenetration<DSphere, DHull, penetrationSphereConvex>,
    dispatchPenetration<DSphere, DMesh, computeMeshPenetration>,
    dispatchPenetration<DSphere, DField, computeHeightFieldPenetration>,
    dispatchPenetration<DCylinder, DCylinder, penetrationCylinderCylinder>,
    dispatchPenetration<DCylinder, DCapsule, penetrationCylinderCapsule>,
    dispatchPenetration<DCylinder, DTriangle, penetrationCylinderTriangle>,
    dispatchPenetration<DCylinder, DHull, penetrationCylinderPolyhedron>,
    dispatchPenetration<DCylinder, DMesh, computeMeshPenetration>,
    dispatchPenetration<DCylinder, DField, computeHeightFieldPenetration>,
    dispatchPenetration<DCapsule, DCapsule, penetrationCapsuleCapsule>,
    dispatchPenetration<DCapsule, DTriangle, penetrationCapsuleTriangle>,
    dispatchPenetration<DCapsule, DHull, penetrationCapsulePolyhedron>,
    dispatchPenetration<DCapsule, DMesh, computeMeshPenetration>,
    dispatchPenetration<DCapsule, DField, computeHeightFieldPenetration>,
    dispatchPenetration<DTriangle, DTriangle, penetrationTriangleTriangle>,
    dispatchPenetration<DTriangle, DHull, penetrationTrianglePolyhedron>,
    dispatchPenetration<DTriangle, DMesh, computeMeshPenetration>,
    dispatchPenetration<DTriangle, DField, computeHeightFieldPenetration>,
    dispatchPenetration<DHull, DHull, penetrationPolyhedronPolyhedron>,
    dispatchPenetration<DHull, DMesh, computeMeshPenetration>,
    dispatchPenetration<DHull, DField, computeHeightFieldPenetration>,
    dispatchPenetration<DMesh, DField, computeHeightFieldPenetration>,
};

// Follows the same row order as the other tables. The larger kind picks the family: rows ending in
// a height field use overlapsHeightField and rows ending in a mesh use overlapsMesh. A mesh
// against a height field therefore goes to the height field's test.
constexpr DispatchOverlapFn kDispatchOverlapTable[kCollisionPairCount] = {
    dispatchOverlap<DBox, DBox, overlapBoxBox>,
    dispatchOverlap<DBox, DSphere, overlapBoxSphere>,
    dispatchOverlap<DBox, DCylinder, overlapBoxCylinder>,
    dispatchOverlap<DBox, DCapsule, overlapBoxCapsule>,
    dispatchOverlap<DBox, DTriangle, overlapBoxTriangle>,
    dispatchOverlap<DBox, DHull, overlapBoxPolyhedron>,
    dispatchOverlap<DBox, DMesh, overlapsMesh>,
    dispatchOverlap<DBox, DField, overlapsHeightField>,
    dispatchOverlap<DSphere, DSphere, overlapSphereSphere>,
    dispatchOverlap<DSphere, DCylinder, overlapSphereCylinder>,
    dispatchOverlap<DSphere, DCapsule, overlapSphereCapsule>,
    dispatchOverlap<DSphere, DTriangle, overlapSphereTriangle>,
    dispatchOverlap<DSphere, DHull, overlapSphereConvex>,
    dispatchOverlap<DSphere, DMesh, overlapsMesh>,
    dispatchOverlap<DSphere, DField, overlapsHeightField>,
    dispatchOverlap<DCylinder, DCylinder, overlapCylinderCylinder>,
    dispatchOverlap<DCylinder, DCapsule, overlapCylinderCapsule>,
    dispatchOverlap<DCylinder, DTriangle, overlapCylinderTriangle>,
    dispatchOverlap<DCylinder, DHull, overlapCylinderPolyhedron>,
    dispatchOverlap<DCylinder, DMesh, overlapsMesh>,
    dispatchOverlap<DCylinder, DField, overlapsHeightField>,
    dispatchOverlap<DCapsule, DCapsule, overlapCapsuleCapsule>,
    dispatchOverlap<DCapsule, DTriangle, overlapCapsuleTriangle>,
    dispatchOverlap<DCapsule, DHull, overlapCapsulePolyhedron>,
    dispatchOverlap<DCapsule, DMesh, overlapsMesh>,
    dispatchOverlap<DCapsule, DField, overlapsHeightField>,
    dispatchOverlap<DTriangle, DTriangle, overlapTriangleTriangle>,
    dispatchOverlap<DTriangle, DHull, overlapTrianglePolyhedron>,
    dispatchOverlap<DTriangle, DMesh, overlapsMesh>,
    dispatchOverlap<DTriangle, DField, overlapsHeightField>,
    dispatchOverlap<DHull, DHull, overlapPolyhedronPolyhedron>,
    dispatchOverlap<DHull, DMesh, overlapsMesh>,
    dispatchOverlap<DHull, DField, overlapsHeightField>,
    dispatchOverlap<DMesh, DField, overlapsHeightField>,
};

// Two wrappers are mixed here. Pairs made of box, sphere, cylinder, capsule and triangle fill one
// record through dispatchContactSlot, while rows with a hull, mesh or height field take the whole
// set through dispatchContactSet. The choice has to match the first parameter of the test, or the
// row does not compile.
constexpr DispatchContactFn kDispatchContactTable[kCollisionPairCount] = {
    dispatchContactSlot<DBox, DBox, contactBoxBox>,
    dispatchContactSlot<DBox, DSphere, contactBoxSphere>,
    dispatchContactSlot<DBox, DCylinder, contactBoxCylinder>,
    dispatchContactSlot<DBox, DCapsule, contactBoxCapsule>,
    dispatchContactSlot<DBox, DTriangle, contactBoxTriangle>,
    dispatchContactSet<DBox, DHull, contactBoxPolyhedron>,
    dispatchContactSet<DBox, DMesh, generateMeshContacts>,
    dispatchContactSet<DBox, DField, contactBoxHeightField>,
    dispatchContactSlot<DSphere, DSphere, contactSphereSphere>,
    dispatchContactSlot<DSphere, DCylinder, contactSphereCylinder>,
    dispatchContactSlot<DSphere, DCapsule, contactSphereCapsule>,
    dispatchContactSlot<DSphere, DTriangle, contactSphereTriangle>,
    dispatchContactSet<DSphere, DHull, contactSpherePolyhedron>,
    dispatchContactSet<DSphere, DMesh, generateMeshContacts>,
    dispatchContactSet<DSphere, DField, dispatchContactSphereField>,
    dispatchContactSlot<DCylinder, DCylinder, contactCylinderCylinder>,
    dispatchContactSlot<DCylinder, DCapsule, contactCylinderCapsule>,
    dispatchContactSlot<DCylinder, DTriangle, contactCylinderTriangle>,
    dispatchContactSet<DCylinder, DHull, contactCylinderPolyhedron>,
    dispatchContactSet<DCylinder, DMesh, generateMeshContacts>,
    dispatchContactSet<DCylinder, DField, contactCylinderHeightField>,
    dispatchContactSlot<DCapsule, DCapsule, contactCapsuleCapsule>,
    dispatchContactSlot<DCapsule, DTriangle, contactCapsuleTriangle>,
    dispatchContactSet<DCapsule, DHull, contactCapsulePolyhedron>,
    dispatchContactSet<DCapsule, DMesh, generateMeshContacts>,
    dispatchContactSet<DCapsule, DField, contactCapsuleHeightField>,
    dispatchContactSlot<DTriangle, DTriangle, contactTriangleTriangle>,
    dispatchContactSet<DTriangle, DHull, contactTrianglePolyhedron>,
    dispatchContactSet<DTriangle, DMesh, generateMeshContacts>,
    dispatchContactSet<DTriangle, DField, contactTriangleHeightField>,
    dispatchContactSet<DHull, DHull, contactPolyhedronPolyhedron>,
    dispatchContactSet<DHull, DMesh, generateMeshContacts>,
    dispatchContactSet<DHull, DField, contactPolyhedronHeightField>,
    dispatchContactSet<DMesh, DField, contactMeshInstanceHeightField>,
};

// These numbers must agree with the kinds used in kCollisionPairCodes, where 6 stands in the mesh
// rows and 7 in the height field rows.
constexpr int kDispatchMeshKind = 6;
// Also the highest valid kind: findCollisionPairIndex uses it as its upper bound, so a further
// kind would need this limit, the code list and all four tables changed together.
constexpr int kDispatchHeightFieldKind = 7;

// The pair's index and its two descriptions with the smaller kind first.
struct SDispatchOrderedPair {
    // Row in the four tables, or -1 when the two kinds have no test; it must be checked before it
    // is used as an index.
    int index;
    // True when a had the larger kind, so that first describes b and second describes a.
    bool swapped;
    // Borrowed from the proxies for the length of one query; nothing here frees them. The type
    // behind each pointer is known only through index.
    const void* first;
    const void* second;
};

// Shared first step of the four operations. The descriptions are fetched even when no row is
// found, so callers test index before handing them to a table.
SDispatchOrderedPair dispatchOrderPair(const CCollisionProxy& a, const CCollisionProxy& b) {
    SDispatchOrderedPair pair{};
    // Has to come first, because this call also sets pair.swapped, which the next two lines read.
    pair.index = findCollisionPairIndex(pair.swapped, a, b);
    pair.first = pair.swapped ? b.getDescription() : a.getDescription();
    pair.second = pair.swapped ? a.getDescription() : b.getDescription();
    return pair;
}

}  // namespace

// The position in this list is the row number in every table, so entries cannot be moved, added or
// removed here alone. Kinds 0 to 5 are paired with themselves and with each larger kind; 6 is
// paired upwards with 7 only. (6, 6) and (7, 7) are absent, so two meshes or two height fields
// have no test.
const std::uint32_t kCollisionPairCodes[kCollisionPairCount] = {
    dispatchPairCode(0, 0), dispatchPairCode(0, 1), dispatchPairCode(0, 2), dispatchPairCode(0, 3),
    dispatchPairCode(0, 4), dispatchPairCode(0, 5), dispatchPairCode(0, 6), dispatchPairCode(0, 7),
    dispatchPairCode(1, 1), dispatchPairCode(1, 2), dispatchPairCode(1, 3), dispatchPairCode(1, 4),
    dispatchPairCode(1, 5), dispatchPairCode(1, 6), dispatchPairCode(1, 7), dispatchPairCode(2, 2),
    dispatchPairCode(2, 3), dispatchPairCode(2, 4), dispatchPairCode(2, 5), dispatchPairCode(2, 6),
    dispatchPairCode(2, 7), dispatchPairCode(3, 3), dispatchPairCode(3, 4), dispatchPairCode(3, 5),
    dispatchPairCode(3, 6), dispatchPairCode(3, 7), dispatchPairCode(4, 4), dispatchPairCode(4, 5),
    dispatchPairCode(4, 6), dispatchPairCode(4, 7), dispatchPairCode(5, 5), dispatchPairCode(5, 6),
    dispatchPairCode(5, 7), dispatchPairCode(6, 7),
};

int findCollisionPairIndex(bool& swapped, int kindA, int kindB) {
    // Set before the range check, so the caller gets a defined value even when the result is -1.
    // Equal kinds count as not swapped, which keeps a first.
    swapped = kindA > kindB;
    // Kinds are 0..7; anything else names no pair (and keeps the shift below defined).
    if (kindA < 0 || kindA > kDispatchHeightFieldKind || kindB < 0 ||
        kindB > kDispatchHeightFieldKind) {
        return -1;
    }
    // Ordering the kinds makes both argument orders give one code. Kinds 3 and 1 in either order
    // give (3 << 16) | 1 = 196609, found at index 10, the sphere and capsule row; swapped is true
    // only when the 3 came first.
    const std::uint32_t code = dispatchPairCode(static_cast<std::uint32_t>(std::min(kindA, kindB)),
                                                static_cast<std::uint32_t>(std::max(kindA, kindB)));
    // A plain scan, because the codes are not in ascending order: (0, 7) packs to a larger number
    // than (1, 1), which follows it.
    for (int i = 0; i < kCollisionPairCount; ++i) {
        if (kCollisionPairCodes[i] == code) return i;
    }
    // Reached by valid kinds that have no entry, such as two meshes.
    return -1;
}

int findCollisionPairIndex(bool& swapped, const CCollisionProxy& a, const CCollisionProxy& b) {
    return findCollisionPairIndex(swapped, a.getShapeKind(), b.getShapeKind());
}

bool testShapePairOverlap(const CCollisionProxy& a, const CCollisionProxy& b) {
    const SDispatchOrderedPair pair = dispatchOrderPair(a, b);
    // False therefore has two meanings: the shapes do not overlap, or their kinds have no test. A
    // caller that must tell them apart can ask findCollisionPairIndex.
    if (pair.index < 0) return false;
    return kDispatchOverlapTable[pair.index](pair.first, pair.second);
}

bool findShapePairClosestPoints(Vector4& onA, Vector4& onB, const CCollisionProxy& a,
                                const CCollisionProxy& b) {
    const SDispatchOrderedPair pair = dispatchOrderPair(a, b);
    // Without a row the points are not written, so false does not promise usable values in onA and
    // onB.
    if (pair.index < 0) return false;
    // The test writes the point of its first shape first. When swapped, that first shape is b, so
    // onB takes the first place and each point lands with its own shape.
    return pair.swapped ? kDispatchClosestTable[pair.index](onB, onA, pair.first, pair.second)
                        : kDispatchClosestTable[pair.index](onA, onB, pair.first, pair.second);
}

bool findShapePairPenetration(Vector4& onA, Vector4& onB, const CCollisionProxy& a,
                              const CCollisionProxy& b, Vector4* normal) {
    const SDispatchOrderedPair pair = dispatchOrderPair(a, b);
    if (pair.index < 0) return false;
    // The caller's order is already the test's order, so the points and the normal need no change.
    if (!pair.swapped)
        return kDispatchPenetrationTable[pair.index](onA, onB, pair.first, pair.second, normal);
    // Run as b against a, with the two points exchanged as for the closest points. With a sphere
    // as a and a box as b, penetrationBoxSphere runs with the box first.
    const bool hit =
        kDispatchPenetrationTable[pair.index](onB, onA, pair.first, pair.second, normal);
    // A test that finds no overlap leaves the normal as it was; only a written one is turned.
    if (hit && normal != nullptr) {
        // The normal was made for the opposite order, so (0, 0, 1) becomes (0, 0, -1) for the
        // caller. Its w is left alone, as turning a direction concerns x, y and z only.
        normal->x = -normal->x;
        normal->y = -normal->y;
        normal->z = -normal->z;
    }
    return hit;
}

int generateShapePairContacts(SShapePairContactOutput& out, const CCollisionProxy& a,
                              const CCollisionProxy& b) {
    const SDispatchOrderedPair pair = dispatchOrderPair(a, b);
    // Cleared before the pair is checked, so the early return also reports no touch.
    out.touching = 0;
    if (pair.index < 0) {
        // With no test to run, the count and flag are still reset, so values from an earlier use
        // of out cannot be taken for this pair's. The records themselves are left as they were; a
        // count of 0 says not to read them.
        out.contacts.count = 0;
        out.meshOrHeightField = 0;
        return 0;
    }
    // The upper half of the code is the larger kind: sphere against mesh is 0x00060001, which
    // gives 6. Looking at the larger kind is enough, because a mesh is the smaller one only
    // against a height field, which sets the flag as well. The flag depends on the kinds alone and
    // is set even when no contact is found.
    const int larger = static_cast<int>(kCollisionPairCodes[pair.index] >> 16);
    out.meshOrHeightField =
        (larger == kDispatchMeshKind || larger == kDispatchHeightFieldKind) ? 1 : 0;
    int count = kDispatchContactTable[pair.index](out.contacts, pair.first, pair.second);
    // Keeps the stored and returned count within 0 to 4 whatever the test gives: a negative result
    // becomes 0 and a result of 6 becomes 4.
    count = std::clamp(count, 0, 4);
    // Stored here for both kinds of wrapper, and before swapAll, which then finds the final count
    // in the set.
    out.contacts.count = count;
    out.touching = count > 0 ? 1 : 0;
    // The test filled the set with the smaller kind as its first shape, so a swapped pair has to
    // be turned back to the caller's order. An empty set has nothing to turn.
    if (pair.swapped && count > 0) out.contacts.swapAll();
    return count;
}

}  // namespace mgfx
