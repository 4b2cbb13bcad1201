// Tests of the box, sphere and hull support adapters, the hull face walks and the lookup of the
// hull feature under a contact point.
#include "gfx/collision/convex/polyhedron_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "gfx/collision/convex/collision_hull_test_support.h"
#include "gfx/collision/pair/collision_feature.h"
#include "testing/collision_hull_writer.h"
#include "testing/expect_vector4.h"

namespace polyhedron_support_test {

using mgfx::CCollisionConvexData;
using mgfx::CollisionTestHull;
using mgfx::SCollisionConvex;
using mgfx::SCollisionFeatureId;
using z64test::CollisionHullOptions;
using z64test::CollisionHullSource;

// The writer's options with both octant lists or neither.
CollisionHullOptions polySupportOptions(bool lists) {
    CollisionHullOptions o;
    o.vertexLists = lists;
    o.faceLists = lists;
    return o;
}

// Serves both as a placement and as the expected matrix after a reset to local space.
const Matrix4 kPolySupportIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// Turn about y by angle, uniform scale s, then translation t.
Matrix4 polySupportPlacement(float angle, float s, const Vector4& t) {
    // A turn about y as a quaternion in x, y, z, w order, built from the half angle: 0.6 gives
    // about (0, 0.296, 0, 0.955). It has unit length, so lengths change through s alone.
    const float q[4] = {0.0f, std::sin(angle * 0.5f), 0.0f, std::cos(angle * 0.5f)};
    const float scale[3] = {s, s, s};
    Matrix4 m;
    mgfx::composeScaleRotationTranslation(m.data(), scale, q, t.data());
    return m;
}

// Sets w to 1 whatever the input holds. Hull vertices and most test points here carry w 0, which
// would otherwise drop the translation.
Vector4 polySupportWorldPoint(const Matrix4& m, const Vector4& v) {
    return m.transform(Vector4{v.x, v.y, v.z, 1.0f});
}

// The xyz part must not be zero, since it is divided by its own length. The result has w 0, as a
// direction.
Vector4 polySupportUnit(const Vector4& v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / l, v.y / l, v.z / l, 0.0f};
}

// The placement matrix carries the scale, so the turned normal has length s and is brought back to
// 1. The scale is uniform, so the direction stays normal to the face.
Vector4 polySupportWorldNormal(const Matrix4& m, const Vector4& n) {
    return polySupportUnit(m.rotateVector(n));
}

// The cube moved by (2, 0, 0) in its own space: the data origin lies outside it.
CollisionHullSource polySupportShiftedCube() {
    CollisionHullSource cube = z64test::collisionHullCube();
    // The cube spans -0.5 to 0.5, so in x the moved one spans 1.5 to 2.5 and x = 0 lies outside.
    for (auto& v : cube.vertices) v[0] += 2.0f;
    return cube;
}

// True if some face has to directly after from in its stored winding. The order counts: face (1,
// 3, 7) holds the steps 1 to 3, 3 to 7 and 7 to 1, but not 3 to 1.
bool polySupportFaceHasStep(const CCollisionConvexData& data, std::uint32_t from,
                            std::uint32_t to) {
    for (std::uint32_t f = 0; f < data.faceCount(); ++f) {
        std::uint16_t idx[3];
        data.face(f, idx);
        for (int k = 0; k < 3; ++k) {
            // The remainder wraps the third corner back to the first, so the closing step of the
            // triangle is tested too.
            if (idx[k] == from && idx[(k + 1) % 3] == to) return true;
        }
    }
    return false;
}

// Signed distance of a hull-space point from face f, with the plane rebuilt from the stored
// corners. It says nothing about whether the point lies inside the triangle. The face index must
// be in range.
float polySupportFacePlaneDistance(const CCollisionConvexData& data, std::uint32_t f,
                                   const Vector4& p) {
    std::uint16_t idx[3];
    data.face(f, idx);
    mgfx::SCollisionTriangle t;
    t.setFromPoints(data.vertex(idx[0]), data.vertex(idx[1]), data.vertex(idx[2]));
    return t.plane.x * p.x + t.plane.y * p.y + t.plane.z * p.z + t.plane.w;
}

// --- adapters ---

TEST(CollisionPolyhedronSupportAdapters, SphereSupportScalesWithTheDirection) {
    mgfx::SCollisionSphere sphere;
    sphere.centre = {1, 2, 3, 1};
    sphere.radius = 2.0f;
    const mgfx::CSphereSupport adapter(&sphere);
    struct Row {
        Vector4 d, expected;
    };
    // The expected point is centre + radius * d with d not normalised: d = (3, 0, 0) gives x = 1 +
    // 2 * 3 = 7. A zero direction therefore answers the centre itself.
    const Row rows[] = {
        {{1, 0, 0, 0}, {3, 2, 3, 1}},    {{3, 0, 0, 0}, {7, 2, 3, 1}},
        {{0, 0, 0.5f, 0}, {1, 2, 4, 1}}, {{0, -1, 1, 0}, {1, 0, 5, 1}},
        {{0, 0, 0, 0}, {1, 2, 3, 1}},
    };
    for (const Row& r : rows) {
        Vector4 out{9, 9, 9, 9};
        // A sphere has no vertex to name, so the adapter must leave the index as it was. The odd
        // start value would show a write.
        std::int32_t index = -5;
        adapter.support(out, r.d, &index);
        Z64_EXPECT_VEC4_EQ(out, r.expected.x, r.expected.y, r.expected.z, r.expected.w);
        EXPECT_EQ(index, -5);
    }
    Vector4 c;
    adapter.centre(c);
    Z64_EXPECT_VEC4_EQ(c, 1.0f, 2.0f, 3.0f, 1.0f);
    Vector4 near;
    // The probe is 7 from the centre along z and the radius is 2, so the surface point lies at z =
    // 3 + 2 = 5.
    adapter.closestPoint(near, {1, 2, 10, 1});
    EXPECT_NEAR(near.x, 1.0f, 1e-6f);
    EXPECT_NEAR(near.y, 2.0f, 1e-6f);
    EXPECT_NEAR(near.z, 5.0f, 1e-6f);
}

TEST(CollisionPolyhedronSupportAdapters, BoxCornerCentreAndClosestPoint) {
    mgfx::SCollisionBox box;
    // Turned a quarter about z: local x runs along world y.
    box.setFromAxes({5, 0, 0, 1}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 0});
    const mgfx::CBoxSupport adapter(&box);
    struct Row {
        Vector4 d, expected;
    };
    // Each local axis adds its half extent with the sign of its dot product with d. For d = (1, 1,
    // 1) local y, which points along -x, has dot -1 and so moves x to 5 + 2 = 7. In the last row
    // local z has dot 0, which counts as the negative side: z = -3.
    const Row rows[] = {
        {{1, 1, 1, 0}, {7, 1, 3, 0}},
        {{-1, 1, -1, 0}, {3, 1, -3, 0}},
        {{0.1f, -3, 0, 0}, {7, -1, -3, 0}},
    };
    for (const Row& r : rows) {
        Vector4 out;
        std::int32_t index = -5;
        adapter.support(out, r.d, &index);
        // The expected w is the w of the box centre; the w in the rows is not used.
        Z64_EXPECT_VEC4_NEAR(out, r.expected.x, r.expected.y, r.expected.z, box.centre.w, 1e-6f);
        EXPECT_EQ(index, -5);
    }
    Vector4 c;
    adapter.centre(c);
    Z64_EXPECT_VEC4_EQ(c, box.centre.x, box.centre.y, box.centre.z, box.centre.w);
    Vector4 near;
    // In world axes the box reaches 2 along x, 1 along y and 3 along z from its centre. Only x is
    // outside, so 20 is clamped to 5 + 2 = 7 and the other two coordinates stay.
    adapter.closestPoint(near, {20, 0.5f, 0, 1});
    EXPECT_NEAR(near.x, 7.0f, 1e-6f);
    EXPECT_NEAR(near.y, 0.5f, 1e-6f);
    EXPECT_NEAR(near.z, 0.0f, 1e-6f);
}

TEST(CollisionPolyhedronSupportAdapters, PlacedAndLocalHullSupport) {
    CollisionTestHull hull(z64test::collisionHullCube());
    ASSERT_NE(hull.data(), nullptr);
    const Matrix4 m = polySupportPlacement(0.6f, 2.0f, {3, -1, 2, 1});
    const SCollisionConvex placed = hull.placed(m);
    const mgfx::CPolyhedronSupport world(&placed);
    const mgfx::CPolyhedronLocalSupport local(hull.data());

    Vector4 c;
    world.centre(c);
    // The cube is centred on its data origin, so its placed centre is the translation. Both hull
    // adapters answer with w 0, unlike the sphere above.
    Z64_EXPECT_VEC4_EQ(c, 3.0f, -1.0f, 2.0f, 0.0f);
    local.centre(c);
    Z64_EXPECT_VEC4_EQ(c, 0.0f, 0.0f, 0.0f, 0.0f);

    // Vertex i of the cube is the support of its own corner direction, in both frames.
    for (std::int32_t i = 0; i < 8; ++i) {
        // The vertex doubles as the search direction. Its dot product with itself is 0.75, while
        // the next best corner reaches 0.25, so the winner is unique and the index can be checked
        // exactly.
        const Vector4 v = hull.data()->vertex(static_cast<std::uint32_t>(i));
        std::int32_t index = -1;
        Vector4 out;
        local.support(out, v, &index);
        EXPECT_EQ(index, i);
        Z64_EXPECT_VEC4_EQ(out, v.x, v.y, v.z, 0.0f);

        index = -1;
        // The direction is turned into world space and also grows by the scale of 2, which doesn't
        // change which vertex wins.
        world.support(out, m.rotateVector(v), &index);
        EXPECT_EQ(index, i);
        const Vector4 w = polySupportWorldPoint(m, v);
        Z64_EXPECT_VEC4_NEAR(out, w.x, w.y, w.z, 0.0f, 1e-5f);
    }

    // Closest points: the local adapter sees the unit cube, the placed one the moved one.
    Vector4 near;
    // Only x lies outside the cube, so 3 is clamped to 0.5 and the other coordinates are kept.
    local.closestPoint(near, {3, 0.1f, -0.2f, 1});
    Z64_EXPECT_VEC4_NEAR(near, 0.5f, 0.1f, -0.2f, 0.0f, 1e-6f);
    const Vector4 probe = polySupportWorldPoint(m, {3, 0.1f, -0.2f, 0});
    world.closestPoint(near, probe);
    // A turn, uniform scale and shift keep the nearest point nearest, so the placed answer is the
    // local answer taken through the same matrix.
    const Vector4 expected = polySupportWorldPoint(m, {0.5f, 0.1f, -0.2f, 0});
    Z64_EXPECT_VEC4_NEAR(near, expected.x, expected.y, expected.z, 0.0f, 1e-5f);
}

TEST(CollisionPolyhedronSupportAdapters, LocalDescriptionAndDataChange) {
    CollisionTestHull cube(z64test::collisionHullCube());
    CollisionTestHull prism(z64test::collisionHullPrism(6, 2.0f, 1.0f));
    ASSERT_NE(cube.data(), nullptr);
    ASSERT_NE(prism.data(), nullptr);
    const mgfx::CPolyhedronLocalSupport local(cube.data());
    // The local adapter carries a full hull description of its own: identity placement, scale 1
    // and the bounds stored in the data, with w 0.
    const SCollisionConvex& d = local.description();
    EXPECT_EQ(d.hullData, cube.data());
    EXPECT_EQ(d.scale, 1.0f);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(d.matrix.m[k], kPolySupportIdentity.m[k]);
    mgfx::SCollisionAABB bounds;
    cube.data()->localBounds(bounds);
    Z64_EXPECT_VEC4_EQ(d.worldBounds.max, bounds.max.x, bounds.max.y, bounds.max.z, 0.0f);
    Z64_EXPECT_VEC4_EQ(d.worldBounds.min, bounds.min.x, bounds.min.y, bounds.min.z, 0.0f);

    // initLocal resets a placed description; setData keeps the placement and rebounds it.
    SCollisionConvex c = cube.placed(polySupportPlacement(0.3f, 3.0f, {1, 2, 3, 1}));
    // Spoils the scale and both bounds' w first. A reset that touched just the matrix and the xyz
    // bounds would fail the checks below.
    c.scale = 3.0f;
    c.worldBounds.max.w = 5.0f;
    c.worldBounds.min.w = 5.0f;
    c.initLocal(prism.data());
    EXPECT_EQ(c.hullData, prism.data());
    EXPECT_EQ(c.scale, 1.0f);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(c.matrix.m[k], kPolySupportIdentity.m[k]);
    prism.data()->localBounds(bounds);
    Z64_EXPECT_VEC4_EQ(c.worldBounds.max, bounds.max.x, bounds.max.y, bounds.max.z, 0.0f);
    Z64_EXPECT_VEC4_EQ(c.worldBounds.min, bounds.min.x, bounds.min.y, bounds.min.z, 0.0f);

    // After the reset the rotation is the identity, so moving the centre gives bounds that can be
    // worked out by hand.
    c.setCentre({10, 0, 0, 1});
    c.setData(cube.data());
    EXPECT_EQ(c.hullData, cube.data());
    // The centre at 10 plus the half width 0.5 plus a margin of 0.0005 gives 10.5005, and the
    // lower side mirrors it. Bounds near 0.5 would mean that setData had lost the placement, and a
    // wider box that the prism's bounds had stayed.
    EXPECT_NEAR(c.worldBounds.max.x, 10.5005f, 1e-5f);
    EXPECT_NEAR(c.worldBounds.min.x, 9.4995f, 1e-5f);
    EXPECT_NEAR(c.worldBounds.max.y, 0.5005f, 1e-5f);
}

// --- face walks ---

TEST(CollisionPolyhedronSupportWalks, OctantWalkNeedsListsAndBothStop) {
    // The same prism is written with and without octant lists, so both answers of the octant walk
    // are seen on equal geometry.
    for (const bool lists : {true, false}) {
        CollisionTestHull hull(z64test::collisionHullPrism(5, 1.0f, 0.5f),
                               polySupportOptions(lists));
        ASSERT_NE(hull.data(), nullptr);
        const CCollisionConvexData& data = *hull.data();
        std::vector<std::uint32_t> all;
        // Makes a visitor tied to the vector it is given. The visitor holds that vector by
        // reference, so the vector must outlive the walk. It checks each triangle against the
        // stored face, notes the face index and returns true to keep the walk going.
        const auto record = [&](std::vector<std::uint32_t>& seen) {
            return [&data, &seen](const mgfx::SCollisionTriangle& t, const std::uint16_t* idx,
                                  std::uint32_t f) {
                std::uint16_t stored[3];
                data.face(f, stored);
                for (int k = 0; k < 3; ++k) {
                    EXPECT_EQ(idx[k], stored[k]);
                    const Vector4 v = data.vertex(stored[k]);
                    Z64_EXPECT_VEC4_EQ(t.vertices[k], v.x, v.y, v.z, 0.0f);
                    // Each vertex lies on the plane handed with it.
                    EXPECT_NEAR(t.plane.x * v.x + t.plane.y * v.y + t.plane.z * v.z + t.plane.w,
                                0.0f, 1e-5f);
                }
                // The normal must have unit length, or the plane equation would not give true
                // distances.
                EXPECT_NEAR(t.plane.x * t.plane.x + t.plane.y * t.plane.y + t.plane.z * t.plane.z,
                            1.0f, 1e-5f);
                seen.push_back(f);
                return true;
            };
        };
        EXPECT_TRUE(data.forEachFace(record(all)));
        ASSERT_EQ(all.size(), data.faceCount());
        // The full walk visits each face once, in storage order.
        for (std::uint32_t f = 0; f < data.faceCount(); ++f) EXPECT_EQ(all[f], f);

        // The second direction has a zero y, so the octant choice is also tried on the border
        // between two octants.
        for (const Vector4& d : {Vector4{1, 1, 1, 0}, Vector4{-1, 0, -1, 0}}) {
            std::vector<std::uint32_t> octant;
            // With no lists the octant walk visits nothing and still returns true: false is kept
            // for a visitor that stopped it.
            EXPECT_TRUE(data.forEachFaceInOctant(d, record(octant)));
            if (!lists) {
                EXPECT_TRUE(octant.empty());
                continue;
            }
            const mgfx::SCollisionIndexList list =
                data.faceOctantList(CCollisionConvexData::octantOf(d));
            ASSERT_EQ(octant.size(), list.length);
            // The walk follows the order of the octant's list, not the order of face numbers.
            for (std::uint32_t k = 0; k < list.length; ++k) EXPECT_EQ(octant[k], list[k]);
        }

        // A visitor that declines the third face stops both walks there.
        int visits = 0;
        // Returns true on visits 1 and 2 and false on visit 3. The declining visit is counted, so
        // a stopped walk leaves 3.
        const auto stopAtThird = [&visits](const mgfx::SCollisionTriangle&, const std::uint16_t*,
                                           std::uint32_t) { return ++visits < 3; };
        EXPECT_FALSE(data.forEachFace(stopAtThird));
        EXPECT_EQ(visits, 3);
        // The visitor shares this counter by reference. Without the reset the next walk would
        // start at 4 and stop on its first face.
        visits = 0;
        // With lists the walk is stopped and answers false, which needs at least three faces in
        // this octant. Without lists no face is visited, so it completes.
        EXPECT_EQ(data.forEachFaceInOctant({1, 1, 1, 0}, stopAtThird), !lists);
        EXPECT_EQ(visits, lists ? 3 : 0);
    }
}

// --- feature lookup ---

struct PolySupportLookupCase {
    const char* name;
    Vector4 point;   // hull space
    Vector4 normal;  // hull space
};

SCollisionFeatureId polySupportLookup(const SCollisionConvex& hull, const Vector4& point,
                                      const Vector4& normal, SCollisionFeatureId* hint) {
    SCollisionFeatureId out;
    // Filled with ones beforehand, so that an id the lookup left unwritten, wholly or in part,
    // doesn't pass for an answer.
    out.w0 = 0xFFFFFFFFu;
    out.w1 = 0xFFFFFFFFu;
    // The cases are written in hull space, but the lookup takes a world-space point and normal.
    // The hint may be null; it is passed on as a pointer so that the caller sees changes made to
    // it.
    mgfx::findPolyhedronFeature(out, hull, polySupportWorldPoint(hull.matrix, point),
                                polySupportWorldNormal(hull.matrix, normal), hint);
    return out;
}

TEST(CollisionPolyhedronSupportFeature, VertexWithoutHint) {
    CollisionTestHull hull(z64test::collisionHullCube());
    ASSERT_NE(hull.data(), nullptr);
    const Matrix4 placements[] = {kPolySupportIdentity,
                                  polySupportPlacement(0.6f, 2.0f, {3, -1, 2, 1})};
    for (const Matrix4& m : placements) {
        const SCollisionConvex c = hull.placed(m);
        for (std::uint32_t i = 0; i < 8; ++i) {
            const Vector4 v = hull.data()->vertex(i);
            // Slightly off the corner, still within the tolerance.
            const Vector4 p{v.x + 0.0005f, v.y - 0.0005f, v.z, 0};
            // Normals that no edge of the cube is perpendicular to.
            const Vector4 skew = polySupportUnit(
                {std::copysign(0.6f, v.x), std::copysign(0.7f, v.y), std::copysign(0.3f, v.z), 0});
            for (const Vector4& n : {polySupportUnit(v), skew}) {
                const SCollisionFeatureId id = polySupportLookup(c, p, n, nullptr);
                EXPECT_EQ(id.kind(), mgfx::kFeatureKindVertex) << i;
                EXPECT_EQ(mgfx::featureIdFirst(id), i);
                // A corner belongs to several faces, so the second index is not fixed. Any vertex
                // that follows i on some face is accepted.
                EXPECT_TRUE(polySupportFaceHasStep(*hull.data(), i, mgfx::featureIdSecond(id)));
            }
        }
    }
}

TEST(CollisionPolyhedronSupportFeature, EdgeUntilTheNormalTilts) {
    CollisionTestHull hull(z64test::collisionHullCube());
    ASSERT_NE(hull.data(), nullptr);
    const SCollisionConvex c = hull.placed(polySupportPlacement(-0.4f, 0.5f, {0, 4, 0, 1}));
    // The edge from vertex 5 to vertex 7 runs along y at x = z = 0.5; the normal leans t along it.
    struct Row {
        float tilt;
        bool edge;
    };
    // The change from edge to face falls between a tilt of 0.0015 and 0.0017, and the sign of the
    // tilt makes no difference.
    const Row rows[] = {{0.0f, true},     {0.0015f, true},   {-0.0015f, true},
                        {0.0017f, false}, {-0.0017f, false}, {0.05f, false}};
    const Vector4 onEdge{0.5f, 0.1f, 0.5f, 0};
    for (const Row& r : rows) {
        // Keeps the normal at unit length, as 2 * s * s + tilt * tilt = 1. The edge runs along y,
        // so the tilt is then exactly the dot product of normal and edge. A tilt of 0.05 gives s
        // of about 0.706.
        const float s = std::sqrt((1.0f - r.tilt * r.tilt) * 0.5f);
        const SCollisionFeatureId id = polySupportLookup(c, onEdge, {s, r.tilt, s, 0}, nullptr);
        if (r.edge) {
            EXPECT_EQ(id.kind(), mgfx::kFeatureKindEdge) << r.tilt;
            EXPECT_EQ(mgfx::featureIdFirst(id), 5u);
            EXPECT_EQ(mgfx::featureIdSecond(id), 7u);
        } else {
            ASSERT_EQ(id.kind(), mgfx::kFeatureKindFace) << r.tilt;
            const std::uint32_t f = mgfx::featureIdFace(id);
            // Stops the test here if the index is out of range, because the next check reads the
            // face through it.
            ASSERT_LT(f, hull.data()->faceCount());
            // The point lies on both faces that meet at this edge, so the test asks for a plane
            // through the point and not for a particular face.
            EXPECT_NEAR(polySupportFacePlaneDistance(*hull.data(), f, onEdge), 0.0f, 1e-5f);
        }
    }
}

TEST(CollisionPolyhedronSupportFeature, FaceMissAndFallback) {
    CollisionTestHull hull(z64test::collisionHullCube());
    ASSERT_NE(hull.data(), nullptr);
    const SCollisionConvex c = hull.placed(polySupportPlacement(1.1f, 1.5f, {-2, 0, 1, 1}));
    // Inside +x triangle (1, 3, 7), face 2, away from its edges.
    const Vector4 onFace{0.5f, 0.1f, -0.2f, 0};
    const Vector4 plusX{1, 0, 0, 0};
    // Lies 0.2 outside the +x face. Its closest point (0.5, 0, 0.1) has y less than z, so it falls
    // on the side of vertex 5, in the other triangle.
    const Vector4 off{0.7f, 0.0f, 0.1f, 0};
    SCollisionFeatureId id = polySupportLookup(c, onFace, plusX, nullptr);
    EXPECT_EQ(id.kind(), mgfx::kFeatureKindFace);
    EXPECT_EQ(mgfx::featureIdFace(id), 2u);
    // No plane holds a point off the hull.
    id = polySupportLookup(c, off, plusX, nullptr);
    EXPECT_EQ(id.kind(), mgfx::kFeatureKindNone);

    // A hint of each of these kinds leaves a direct face hit as it is, but makes the lookup fall
    // back to the closest point where it would otherwise find nothing.
    for (const std::uint32_t hintKind :
         {mgfx::kFeatureKindFace, mgfx::kFeatureKindEdge, mgfx::kFeatureKindVertex}) {
        SCollisionFeatureId hint;
        mgfx::setFeatureIdKind(hint, hintKind);
        id = polySupportLookup(c, onFace, plusX, &hint);
        EXPECT_EQ(id.kind(), mgfx::kFeatureKindFace) << hintKind;
        EXPECT_EQ(mgfx::featureIdFace(id), 2u);
        // A direct face hit leaves the kind of the hint unchanged.
        EXPECT_EQ(hint.kind(), hintKind);
        // Off the hull, the face of the closest point: +x triangle (1, 7, 5), face 3.
        id = polySupportLookup(c, off, plusX, &hint);
        EXPECT_EQ(id.kind(), mgfx::kFeatureKindFace) << hintKind;
        EXPECT_EQ(mgfx::featureIdFace(id), 3u);
    }
}

TEST(CollisionPolyhedronSupportFeature, HintsTurnVerticesIntoEdges) {
    CollisionTestHull hull(z64test::collisionHullCube());
    ASSERT_NE(hull.data(), nullptr);
    const SCollisionConvex c = hull.placed(polySupportPlacement(0.2f, 1.0f, {0, 0, -3, 1}));
    // At vertex 7 with a normal that no face or edge of the cube matches.
    const Vector4 corner = hull.data()->vertex(7);
    const Vector4 n = polySupportUnit({0.6f, 0.7f, 0.3f, 0});
    struct Row {
        std::uint32_t hintKind;
        std::uint32_t kind;
        std::uint32_t hintAfter;
    };
    // Edge, vertex and cap hints turn the vertex answer into an edge and leave the hint marked as
    // an edge. A face hint changes neither the answer nor itself.
    const Row rows[] = {
        {mgfx::kFeatureKindEdge, mgfx::kFeatureKindEdge, mgfx::kFeatureKindEdge},
        {mgfx::kFeatureKindVertex, mgfx::kFeatureKindEdge, mgfx::kFeatureKindEdge},
        {mgfx::kFeatureKindCap, mgfx::kFeatureKindEdge, mgfx::kFeatureKindEdge},
        {mgfx::kFeatureKindFace, mgfx::kFeatureKindVertex, mgfx::kFeatureKindFace},
    };
    for (const Row& r : rows) {
        SCollisionFeatureId hint;
        // This word and the index 3 below differ from anything the answer holds. If the lookup
        // copied its result over the hint, not just the kind, the checks at the end of the loop
        // would show it.
        hint.w1 = 0xABCD0000u;
        mgfx::setFeatureIdKind(hint, r.hintKind);
        mgfx::setFeatureIdFirst(hint, 3);
        const SCollisionFeatureId id = polySupportLookup(c, corner, n, &hint);
        EXPECT_EQ(id.kind(), r.kind) << r.hintKind;
        // Vertex and edge answers both name the corner at the contact point first.
        EXPECT_EQ(mgfx::featureIdFirst(id), 7u);
        // The second index is the vertex after 7 on a face that holds it.
        EXPECT_TRUE(polySupportFaceHasStep(*hull.data(), 7, mgfx::featureIdSecond(id)));
        EXPECT_EQ(hint.kind(), r.hintAfter);
        EXPECT_EQ(mgfx::featureIdFirst(hint), 3u);
        EXPECT_EQ(hint.w1, 0xABCD0000u);
    }

    // A hint of no feature answers as no hint, and comes back as it went in.
    SCollisionFeatureId none;
    mgfx::setFeatureIdKind(none, mgfx::kFeatureKindNone);
    const SCollisionFeatureId id = polySupportLookup(c, corner, n, &none);
    EXPECT_EQ(id.kind(), mgfx::kFeatureKindVertex);
    EXPECT_EQ(mgfx::featureIdFirst(id), 7u);
    EXPECT_EQ(none.kind(), mgfx::kFeatureKindNone);
}

TEST(CollisionPolyhedronSupportFeature, WithoutListsFacesAwayAreSkipped) {
    // The shifted cube has its -x face between the data origin and the rest of the hull.
    struct Row {
        const char* name;
        bool lists;
        Vector4 point, normal;
        bool found;
    };
    // The outward normal of the -x face is (-1, 0, 0) and its plane passes x = 1.5, so its plane w
    // is +1.5: the data origin is in front of it. The +x face has w = -2.5 and the +z face w =
    // -0.5. The walk over all faces passes over the first kind, while the octant lists still reach
    // it.
    const Row rows[] = {
        {"+x face, lists", true, {2.5f, 0.1f, -0.2f, 0}, {1, 0, 0, 0}, true},
        {"+x face, all faces", false, {2.5f, 0.1f, -0.2f, 0}, {1, 0, 0, 0}, true},
        {"+z face, all faces", false, {2.1f, 0.2f, 0.5f, 0}, {0, 0, 1, 0}, true},
        {"-x face, lists", true, {1.5f, 0.1f, -0.2f, 0}, {-1, 0, 0, 0}, true},
        {"-x face, all faces", false, {1.5f, 0.1f, -0.2f, 0}, {-1, 0, 0, 0}, false},
    };
    for (const Row& r : rows) {
        CollisionTestHull hull(polySupportShiftedCube(), polySupportOptions(r.lists));
        ASSERT_NE(hull.data(), nullptr);
        // Confirms that the option reached the data. Otherwise the paired rows would run the same
        // walk and prove nothing.
        ASSERT_EQ(hull.data()->hasFaceOctants(), r.lists);
        const SCollisionConvex c = hull.placed(polySupportPlacement(0.5f, 2.0f, {1, 1, 1, 1}));
        const SCollisionFeatureId id = polySupportLookup(c, r.point, r.normal, nullptr);
        if (!r.found) {
            EXPECT_EQ(id.kind(), mgfx::kFeatureKindNone) << r.name;
            continue;
        }
        ASSERT_EQ(id.kind(), mgfx::kFeatureKindFace) << r.name;
        const std::uint32_t f = mgfx::featureIdFace(id);
        EXPECT_NEAR(polySupportFacePlaneDistance(*hull.data(), f, r.point), 0.0f, 1e-5f) << r.name;
        std::uint16_t idx[3];
        hull.data()->face(f, idx);
        mgfx::SCollisionTriangle t;
        t.setFromPoints(hull.data()->vertex(idx[0]), hull.data()->vertex(idx[1]),
                        hull.data()->vertex(idx[2]));
        // Compares the normal alone, as the plane's own w is handed in as the expected one. The
        // distance check above already ties the plane to the point.
        Z64_EXPECT_VEC4_NEAR(t.plane, r.normal.x, r.normal.y, r.normal.z, t.plane.w, 1e-5f);
    }
}

TEST(CollisionPolyhedronSupportFeature, StoreCandidateSlots) {
    mgfx::CPolyhedronFeatureQuery q;
    EXPECT_EQ(q.result.kind(), mgfx::kFeatureKindNone);
    EXPECT_EQ(q.hint.kind(), mgfx::kFeatureKindNone);
    // Gives the result some content, so that a stored copy can be told from an empty slot.
    mgfx::setFeatureIdKind(q.result, mgfx::kFeatureKindEdge);
    mgfx::setFeatureIdFirst(q.result, 12);
    for (int slot = 0; slot < 5; ++slot) {
        // Checked before the store, which shows that storing in the earlier slots did not spill
        // into this one.
        EXPECT_EQ(q.candidates[slot].kind(), mgfx::kFeatureKindNone);
        EXPECT_TRUE(q.storeCandidate(slot));
        EXPECT_EQ(q.candidates[slot].w0, q.result.w0);
        EXPECT_EQ(q.candidates[slot].w1, q.result.w1);
    }
    // The slots run from 0 to 4. An index on either side is refused with false.
    EXPECT_FALSE(q.storeCandidate(5));
    EXPECT_FALSE(q.storeCandidate(-1));
}

}  // namespace polyhedron_support_test
