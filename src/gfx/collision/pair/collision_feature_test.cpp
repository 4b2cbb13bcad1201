// Tests of contact feature identifiers: computing them on boxes, capsules, cylinders, spheres
// and triangles, the box feature routines, and decoding identifiers on every shape kind.
#include "gfx/collision/pair/collision_feature.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/convex/collision_hull_test_support.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/mesh/collision_mesh_test_support.h"
#include "gfx/collision/shape/collision_vector.h"
#include "testing/collision_hull_writer.h"
#include "testing/expect_vector4.h"
#include "testing/height_field_writer.h"

namespace collision_feature_test {

using mgfx::SCollisionBox;
using mgfx::SCollisionContact;
using mgfx::SCollisionFeatureId;

// Only the half extents are set. The expected corners at +-0.5 on the world axes rest on a default
// box sitting at the origin with its axes along the world's.
SCollisionBox featTestUnitBox() {
    SCollisionBox box;
    box.halfExtents = {0.5f, 0.5f, 0.5f, 0.0f};
    return box;
}

// Centre (3, 0, 0), half extents (0.5, 1, 0.25), turned a quarter about z: local x is world +y,
// local y world -x.
SCollisionBox featTestTurnedBox() {
    // The arguments are centre, the three axes in world space, then half extents. A world offset d
    // has local x = d.y and local y = -d.x, so world point (2, 0.5, 0.1), at offset (-1, 0.5,
    // 0.1), is local (0.5, 1, 0.1): on both the +x and +y faces.
    SCollisionBox box;
    box.setFromAxes({3, 0, 0, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0.5f, 1, 0.25f, 0});
    return box;
}

// Writes both words raw instead of through the setters, so a test can fill bits that a routine has
// to keep or clear and then compare whole words.
SCollisionFeatureId featTestId(std::uint32_t w0, std::uint32_t w1) {
    SCollisionFeatureId id;
    id.w0 = w0;
    id.w1 = w1;
    return id;
}

// The setters replace only their own fields, so bits 5-31 of w1 stay as default construction left
// them. A second above 1023 spans both words: 5000 = 4 * 1024 + 904 puts 904 in the top ten bits
// of w0 and 4 in the low five of w1.
SCollisionFeatureId featTestEdge(std::uint32_t first, std::uint32_t second) {
    SCollisionFeatureId id;
    mgfx::setFeatureIdKind(id, mgfx::kFeatureKindEdge);
    mgfx::setFeatureIdFirst(id, first);
    mgfx::setFeatureIdSecond(id, second);
    return id;
}

TEST(CollisionFeatureIdTest, BoxIdentifiersFollowDirectionAndPoint) {
    struct Case {
        SCollisionBox box;
        Vector4 point;
        Vector4 direction;
        std::uint32_t kind;
        // For an edge this is the end on the - side of the free axis; for a vertex it is the
        // vertex's own mask.
        std::uint32_t first;   // the face code for faces
        // For an edge, the other end. In the vertex rows it is the vertex mask with its first -
        // side, in x, y, z order, turned to +: 7 gives 14, 14 gives 28, 49 gives 56, and 56 has
        // none to turn and stays.
        std::uint32_t second;  // unused for faces
    };
    const SCollisionBox unit = featTestUnitBox();
    // Direction and point both add faces. With direction (1, 0, 0) the point (0.5, 0.5, 0.1)
    // touches +x and +y, mask 24, so the edge 28-56 results although the direction names one face.
    // At (0.5, 0, 0) the point touches +x alone, and it is the y lean of 0.018, above the 0.0175
    // limit, that makes the same edge; 0.017 leaves the face. The -0.5011 and -0.5013 rows bracket
    // the point tolerance between 0.0011 and 0.0013 for a half extent of 0.5.
    const Case cases[] = {
        {unit, {0.5f, 0.2f, 0.1f, 0}, {1, 0, 0, 0}, 0, 8, 0},
        {unit, {0.5f, 0.5f, 0.1f, 0}, {1, 0, 0, 0}, 1, 28, 56},
        {unit, {0.5f, 0.5f, 0.5f, 0}, {1, 0, 0, 0}, 2, 56, 56},
        {unit, {0.5f, 0.5f, 0.5f, 0}, {1, 1, 1, 0}, 2, 56, 56},
        {unit, {-0.5f, 0.5f, 0.5f, 0}, {-1, 1, 1, 0}, 2, 49, 56},
        {unit, {-0.5f, -0.5f, -0.5f, 0}, {-1, -1, -1, 0}, 2, 7, 14},
        {unit, {0.5f, -0.5f, -0.5f, 0}, {1, -1, -1, 0}, 2, 14, 28},
        {unit, {0.5f, 0, 0, 0}, {1, 0.017f, 0, 0}, 0, 8, 0},
        {unit, {0.5f, 0, 0, 0}, {1, 0.018f, 0, 0}, 1, 28, 56},
        {unit, {0.2f, -0.5f, 0.1f, 0}, {0, -1, 0, 0}, 0, 2, 0},
        // Within the point tolerance of two boundaries.
        {unit, {0.5f, -0.5011f, 0.1f, 0}, {1, 0, 0, 0}, 1, 14, 42},
        {unit, {0.5f, -0.5013f, 0.1f, 0}, {1, 0, 0, 0}, 0, 8, 0},
        {unit, {-0.1f, 0.2f, 0.5f, 0}, {-1, 0, -1, 0}, 1, 7, 21},
        // The turned box reads direction and point in its own frame.
        {featTestTurnedBox(), {3.1f, 0.5f, 0.1f, 0}, {0, 1, 0, 0}, 0, 8, 0},
        {featTestTurnedBox(), {2, 0.5f, 0.1f, 0}, {0, 1, 0, 0}, 1, 28, 56},
        {featTestTurnedBox(), {4, 0, 0, 0}, {1, 0, 0, 0}, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "point " << c.point.x << " " << c.point.y << " " << c.point.z << " dir "
                     << c.direction.x << " " << c.direction.y << " " << c.direction.z);
        // Starting from all ones shows which bits the routine writes: a field it forgets to clear
        // reads back as ones, and a bit it should keep must still be one.
        SCollisionFeatureId id = featTestId(0xFFFFFFFFu, 0xFFFFFFFFu);
        mgfx::featureIdOfBox(id, c.box, c.point, c.direction);
        EXPECT_EQ(id.kind(), c.kind);
        if (c.kind == 0) {
            EXPECT_EQ(mgfx::featureIdFace(id), c.first);
            // The face field runs through bit 36, so writing a small code clears the low five bits
            // of w1 and leaves the other 27 set.
            EXPECT_EQ(id.w1, 0xFFFFFFE0u);
        } else {
            EXPECT_EQ(mgfx::featureIdFirst(id), c.first);
            EXPECT_EQ(mgfx::featureIdSecond(id), c.second);
            // A vertex clears w1 but for the second's high bits; an edge keeps bits 5-31.
            EXPECT_EQ(id.w1, c.kind == 2 ? 0u : 0xFFFFFFE0u);
        }
    }
}

TEST(CollisionFeatureIdTest, ZeroDirectionLeavesTheIdentifier) {
    SCollisionFeatureId id = featTestId(0x12345678u, 0x9ABCDEF0u);
    // The point is a corner touching three faces, yet the identifier stays: a zero direction leans
    // on no axis, which is the "none" case of the classification, and the point alone does not
    // choose a feature.
    mgfx::featureIdOfBox(id, featTestUnitBox(), {0.5f, 0.5f, 0.5f, 0}, {0, 0, 0, 0});
    EXPECT_EQ(id.w0, 0x12345678u);
    EXPECT_EQ(id.w1, 0x9ABCDEF0u);
}

TEST(CollisionFeatureIdTest, CapsuleCylinderSphereAndTriangleIdentifiers) {
    mgfx::SCollisionCapsule capsule;
    // The arguments are centre, axis, half length and radius: the ends lie at y = 0 (end 0) and y
    // = 2 (end 1), and the capsule's top is at y = 2.5.
    capsule.set({0, 1, 0, 0}, {0, 1, 0, 0}, 1.0f, 0.5f);
    mgfx::SCollisionCylinder cylinder;
    cylinder.set({0, 1, 0, 0}, {0, 1, 0, 0}, 1.0f, 0.5f);
    struct Case {
        Vector4 point;
        Vector4 direction;
        std::uint32_t capsuleW0;
        std::uint32_t cylinderW0;
        std::uint32_t w1;
    };
    // An end is stored in first and differs between the shapes only in its kind: 0x102 is kind 2
    // with end 1, 0x104 is kind 4 with end 1. The side is an edge with first 0 and second 1, and
    // the 1 at bit 22 gives 0x00400001. Ends clear w1 completely, while the side keeps bits 5-31.
    // The third direction is tilted but still yields end 1.
    const Case cases[] = {
        {{0, 2.5f, 0, 0}, {0, 1, 0, 0}, 0x102u, 0x104u, 0},
        {{0.1f, -0.5f, 0, 0}, {0, -1, 0, 0}, 0x002u, 0x004u, 0},
        {{0.4f, 2.0f, 0, 0}, {0.5f, 0.8f, 0, 0}, 0x102u, 0x104u, 0},
        // Level with the axis: the side, end 0 to end 1.
        {{0.5f, 1.2f, 0, 0}, {1, 0, 0, 0}, 0x00400001u, 0x00400001u, 0xFFFFFFE0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << c.direction.x << " " << c.direction.y);
        SCollisionFeatureId a = featTestId(0xFFFFFFFFu, 0xFFFFFFFFu);
        mgfx::featureIdOfCapsule(a, capsule, c.point, c.direction);
        EXPECT_EQ(a.w0, c.capsuleW0);
        EXPECT_EQ(a.w1, c.w1);
        SCollisionFeatureId b = featTestId(0xFFFFFFFFu, 0xFFFFFFFFu);
        mgfx::featureIdOfCylinder(b, cylinder, c.point, c.direction);
        EXPECT_EQ(b.w0, c.cylinderW0);
        EXPECT_EQ(b.w1, c.w1);
    }

    SCollisionFeatureId s = featTestId(0xFFFFFFFFu, 0x1234u);
    // This goes through the four-argument overload, which ignores shape, point and direction and
    // forwards to the plain one. Kind becomes 2 and first 0; second keeps its ten ones in bits
    // 22-31, hence 0xFFC00002, and w1 is not touched.
    mgfx::featureIdOfSphere(s, mgfx::SCollisionSphere{}, {0, 0, 0, 0}, {1, 0, 0, 0});
    EXPECT_EQ(s.w0, 0xFFC00002u);
    EXPECT_EQ(s.w1, 0x1234u);
    SCollisionFeatureId t = featTestId(0xFFFFFFFFu, 0x1234u);
    mgfx::featureIdOfTriangle(t, mgfx::SCollisionTriangle{}, {0, 0, 0, 0}, {1, 0, 0, 0});
    EXPECT_EQ(t.w0, 0xFFC00000u);
    EXPECT_EQ(t.w1, 0x1234u);
}

TEST(CollisionFeatureIdTest, EdgesAreStoredLowestCodeFirst) {
    SCollisionFeatureId edge = featTestEdge(56, 28);
    // These bits lie above the five that second uses in w1, so exchanging the two codes has to
    // carry them through unchanged.
    edge.w1 |= 0xABC00000u;
    mgfx::orderEdgeFeatureId(edge);
    EXPECT_EQ(mgfx::featureIdFirst(edge), 28u);
    EXPECT_EQ(mgfx::featureIdSecond(edge), 56u);
    EXPECT_EQ(edge.w1 & 0xFFFFFFE0u, 0xABC00000u);

    // A second above 10 bits moves into w1 and back.
    SCollisionFeatureId wide = featTestEdge(5000, 3000);
    // The exchange has to move the full widths: second goes from 3000 (2 in w1, 952 in w0) to 5000
    // (4 in w1, 904 in w0). Moving only the w0 part would pair the wrong high bits with the new
    // value.
    mgfx::orderEdgeFeatureId(wide);
    EXPECT_EQ(mgfx::featureIdFirst(wide), 3000u);
    EXPECT_EQ(mgfx::featureIdSecond(wide), 5000u);
    // Building the same edge already in order gives the reference words. Comparing w0 and w1 whole
    // shows that ordering does nothing to a sorted edge and that a swapped one keeps no stray
    // bits.
    SCollisionFeatureId ordered = featTestEdge(3000, 5000);
    mgfx::orderEdgeFeatureId(ordered);
    EXPECT_EQ(ordered.w0, wide.w0);
    EXPECT_EQ(ordered.w1, wide.w1);

    // Other kinds are left alone.
    SCollisionFeatureId vertex = featTestId(2u | 56u << 8 | 28u << 22, 0);
    // First (56) is above second (28) here, so the words would change if the routine did not look
    // at the kind before exchanging.
    mgfx::orderEdgeFeatureId(vertex);
    EXPECT_EQ(vertex.w0, 2u | 56u << 8 | 28u << 22);
}

TEST(CollisionFeatureIdTest, SwapSidesExchangesAndTwiceRestores) {
    SCollisionContact c;
    c.pointA = {1, 2, 3, 1};
    c.pointB = {4, 5, 6, 1};
    c.normal = {0, 1, 0, 0.25f};
    c.featureA = featTestId(0x11u, 0x22u);
    c.featureB = featTestId(0x33u, 0x44u);
    SCollisionContact once = c;
    once.swapSides();
    Z64_EXPECT_VEC4_EQ(once.pointA, 4.0f, 5.0f, 6.0f, 1.0f);
    Z64_EXPECT_VEC4_EQ(once.pointB, 1.0f, 2.0f, 3.0f, 1.0f);
    Z64_EXPECT_VEC4_EQ(once.normal, -0.0f, -1.0f, -0.0f, 0.25f);
    EXPECT_EQ(once.featureA.w0, 0x33u);
    EXPECT_EQ(once.featureA.w1, 0x44u);
    EXPECT_EQ(once.featureB.w0, 0x11u);
    EXPECT_EQ(once.featureB.w1, 0x22u);
    SCollisionContact twice = once;
    twice.swapSides();
    // A byte comparison also sees the sign of zero, which == would not: the normal's zeros go to
    // -0 on the first swap and have to come back as +0 on the second.
    EXPECT_EQ(std::memcmp(&twice, &c, sizeof c), 0);
}

TEST(CollisionFeatureBoxTest, EdgeVerticesForEachFreeAxis) {
    struct Case {
        std::uint32_t edge, first, second;
    };
    // The two ends come from adding the free axis's - bit and then its + bit: 40 is 8 + 32, y is
    // free, so 40 + 2 = 42 and 40 + 16 = 56.
    const Case cases[] = {
        {24, 28, 56},  // +x +y: z free
        {48, 49, 56},  // +y +z: x free
        {40, 42, 56},  // +x +z: y free
        {5, 7, 21},    // -x -z: y free
        {3, 7, 35},    // -x -y: z free
        {7, 7, 7},     // a vertex: nothing free
    };
    for (const Case& c : cases) {
        std::uint32_t first = 0;
        std::uint32_t second = 0;
        mgfx::boxEdgeVertices(c.edge, first, second);
        EXPECT_EQ(first, c.first) << c.edge;
        EXPECT_EQ(second, c.second) << c.edge;
    }
}

TEST(CollisionFeatureBoxTest, FaceVerticesFormTheFaceQuadrilateral) {
    const std::uint32_t faces[] = {1, 8, 2, 16, 4, 32};
    for (std::uint32_t face : faces) {
        // The corners are OR-ed in, so the array has to start at zero or old bits would mix into
        // the masks.
        std::uint32_t corners[4] = {};
        mgfx::boxFaceVertices(face, corners);
        for (int k = 0; k < 4; ++k) {
            const std::uint32_t c = corners[k];
            const std::uint32_t next = corners[(k + 1) % 4];
            // A corner: one bit of each axis, the face's among them; neighbours share an edge.
            EXPECT_NE(c & face, 0u) << face;
            for (int axis = 0; axis < 3; ++axis) {
                // Bit axis is the - side and bit axis + 3 the + side of the same axis. A sum of 1
                // means the corner is on exactly one of them.
                EXPECT_EQ(((c >> axis) & 1u) + ((c >> (axis + 3)) & 1u), 1u) << face;
            }
            // One step along an edge trades a - bit for the + bit of the same axis, so two bits
            // differ: 42 ^ 14 = 36, the two z bits. A diagonal step would change four.
            EXPECT_EQ(__builtin_popcount(c ^ next), 2) << face;
            // Neighbour checks alone would accept a walk that goes out and straight back. With
            // opposite corners required to differ as well, the four masks form a closed ring
            // around the face.
            EXPECT_NE(c, corners[(k + 2) % 4]) << face;
        }
    }
    // The general checks accept any starting corner and either sense of rotation. The literals fix
    // both, and tests that read corner k of a face depend on that order.
    std::uint32_t plusX[4] = {};
    mgfx::boxFaceVertices(8, plusX);
    EXPECT_EQ(plusX[0], 42u);
    EXPECT_EQ(plusX[1], 14u);
    EXPECT_EQ(plusX[2], 28u);
    EXPECT_EQ(plusX[3], 56u);
    std::uint32_t minusZ[4] = {};
    mgfx::boxFaceVertices(4, minusZ);
    EXPECT_EQ(minusZ[0], 14u);
    EXPECT_EQ(minusZ[3], 28u);

    // Several bits: the first of 1, 8, 2, 16, 4, 32; OR-ed into what is there; none: untouched.
    std::uint32_t several[4] = {};
    // Bit 8 is tried before 2 and 32, so the +x face wins although 2 is the lowest bit set.
    mgfx::boxFaceVertices(2 | 8 | 32, several);
    EXPECT_EQ(several[0], 42u);
    // 64 is outside the six mask bits, so it shows whether the old content survives: the first +y
    // corner, 49, has to read 64 | 49.
    std::uint32_t ored[4] = {64, 64, 64, 64};
    mgfx::boxFaceVertices(16, ored);
    EXPECT_EQ(ored[0], 64u | 49u);
    EXPECT_EQ(ored[2], 64u | 28u);
    std::uint32_t none[4] = {9, 9, 9, 9};
    mgfx::boxFaceVertices(64, none);
    EXPECT_EQ(none[0], 9u);
    EXPECT_EQ(none[3], 9u);
}

TEST(CollisionFeatureBoxTest, VertexPointsWorldAndRaw) {
    const SCollisionBox turned = featTestTurnedBox();
    const std::uint32_t masks[] = {7, 56, 42};
    Vector4 points[3];
    mgfx::boxVertexPoints(points, turned, masks, 3);
    // Local (-0.5, -1, -0.25): world (3, 0, 0) - 0.5 (0, 1, 0) - (-1, 0, 0) - 0.25 z.
    Z64_EXPECT_VEC4_NEAR(points[0], 4.0f, -0.5f, -0.25f, 1.0f, 1e-6f);
    // Mask 56 is local (0.5, 1, 0.25): (3, 0, 0) + 0.5 (0, 1, 0) + 1 (-1, 0, 0) gives x = 2 and y
    // = 0.5.
    Z64_EXPECT_VEC4_NEAR(points[1], 2.0f, 0.5f, 0.25f, 1.0f, 1e-6f);
    Z64_EXPECT_VEC4_NEAR(points[2], 4.0f, 0.5f, 0.25f, 1.0f, 1e-6f);

    Vector4 raw[3];
    // The maximum comes before the minimum. Each side has a different distance, so a mixed-up axis
    // or swapped corners would show: mask 42 (+x, -y, +z) picks 1, -4 and 3.
    mgfx::boxVertexPointsRaw(raw, {1, 2, 3, 0}, {-1, -4, -5, 0}, masks, 3);
    Z64_EXPECT_VEC4_EQ(raw[0], -1.0f, -4.0f, -5.0f, 1.0f);
    Z64_EXPECT_VEC4_EQ(raw[1], 1.0f, 2.0f, 3.0f, 1.0f);
    Z64_EXPECT_VEC4_EQ(raw[2], 1.0f, -4.0f, 3.0f, 1.0f);

    Vector4 face[4];
    mgfx::boxFacePointsRaw(face, {1, 2, 3, 0}, {-1, -4, -5, 0}, 16);
    for (const Vector4& p : face) EXPECT_EQ(p.y, 2.0f);
    // The first corner of the +y face is mask 49 (-x, +y, +z), which takes x from the minimum and
    // y and z from the maximum.
    Z64_EXPECT_VEC4_EQ(face[0], -1.0f, 2.0f, 3.0f, 1.0f);
    mgfx::boxFacePoints(face, turned, 8);  // local +x is world +y
    for (const Vector4& p : face) EXPECT_NEAR(p.y, 0.5f, 1e-6f);

    // A flat box keeps its - side apart from the + side.
    SCollisionBox flat = featTestUnitBox();
    flat.halfExtents.y = 0.0f;
    const std::uint32_t lowHigh[] = {2, 16};
    Vector4 flatPoints[2];
    mgfx::boxVertexPoints(flatPoints, flat, lowHigh, 2);
    // Strictly less: the check would fail if both corners came out at y = 0. Masks 2 and 16 carry
    // no x or z bit, so y alone is compared.
    EXPECT_LT(flatPoints[0].y, flatPoints[1].y);
}

TEST(CollisionFeatureBoxTest, FeatureInDirection) {
    const SCollisionBox unit = featTestUnitBox();
    struct Case {
        Vector4 direction;
        int count;
        std::uint32_t masks[4];
    };
    // The direction is used without normalizing. In (0, 0.01, -2) the 0.01 is below the 0.0175
    // limit as it stands and -2 is beyond it, which leaves the -z face. Two leaning axes give an
    // edge, three a vertex and none a count of 0.
    const Case cases[] = {
        {{1, 0, 0, 0}, 4, {42, 14, 28, 56}}, {{0, 0.01f, -2, 0}, 4, {14, 7, 21, 28}},
        {{1, 1, 0, 0}, 2, {28, 56, 0, 0}},   {{-1, -1, -1, 0}, 1, {7, 0, 0, 0}},
        {{0, 0, 0, 0}, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Vector4 points[4] = {};
        std::uint32_t masks[4] = {};
        const int n = mgfx::boxFeatureInDirection(points, masks, unit, c.direction);
        // The count has to be right before the loop, because entries from n on are not filled in
        // by a feature of n points.
        ASSERT_EQ(n, c.count);
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(masks[k], c.masks[k]);
            // Each point is the corner its mask names.
            const std::uint32_t m = masks[k];
            Z64_EXPECT_VEC4_EQ(points[k], (m & 8) ? 0.5f : -0.5f, (m & 16) ? 0.5f : -0.5f,
                               (m & 32) ? 0.5f : -0.5f, 1.0f);
        }
    }
}

// The decoders through the world's table.
template <class Shape>
int featTestDecode(int kind, const Shape& shape, const SCollisionFeatureId& id, Vector4 points[4],
                   std::uint16_t codes[4], Vector4& normal, float& margin) {
    // The decoder has to clear the margin itself; 99 would show through if it did not, also on the
    // paths that return 0 points.
    margin = 99.0f;
    // The shape passes as an untyped pointer, so the compiler cannot check that kind fits Shape;
    // the caller has to match them: 0 box, 1 sphere, 2 cylinder, 3 capsule, 4 triangle, 5 convex,
    // 6 mesh, 7 height field.
    return mgfx::CollisionFeatureDecodingTable[kind](points, codes, normal, margin, &shape, id);
}

TEST(CollisionFeatureDecodeTest, BoxFacesEdgesAndVertices) {
    const SCollisionBox turned = featTestTurnedBox();
    Vector4 points[4];
    std::uint16_t codes[4];
    Vector4 normal{7, 7, 7, 7};
    float margin = 0;

    SCollisionFeatureId face;
    // The setter leaves the kind byte alone, so this decodes as a face because a default
    // identifier already has kind 0.
    mgfx::setFeatureIdFace(face, 1);  // local -x: world -y
    ASSERT_EQ(featTestDecode(0, turned, face, points, codes, normal, margin), 4);
    Z64_EXPECT_VEC4_NEAR(normal, 0.0f, -1.0f, 0.0f, 0.0f, 1e-6f);
    EXPECT_EQ(margin, 0.0f);
    EXPECT_EQ(codes[0], 7);
    EXPECT_EQ(codes[2], 49);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(points[k].y, -0.5f, 1e-6f);

    // The face decode above wrote the normal, so it is seeded again to show that the edge decode
    // leaves it alone.
    normal = {7, 7, 7, 7};
    const SCollisionFeatureId edge = featTestEdge(28, 56);
    ASSERT_EQ(featTestDecode(0, turned, edge, points, codes, normal, margin), 2);
    EXPECT_EQ(codes[0], 28);
    EXPECT_EQ(codes[1], 56);
    Z64_EXPECT_VEC4_NEAR(points[0], 2.0f, 0.5f, -0.25f, 1.0f, 1e-6f);
    Z64_EXPECT_VEC4_NEAR(points[1], 2.0f, 0.5f, 0.25f, 1.0f, 1e-6f);
    EXPECT_EQ(normal.x, 7.0f);  // not written for edges

    // On a box each of these kinds yields one corner, read from first (7). Second is set to the
    // opposite corner, 56, so using the wrong field would give a different point.
    for (std::uint32_t kind : {2u, 4u, 5u}) {
        const SCollisionFeatureId vertex = featTestId(kind | 7u << 8 | 56u << 22, 0);
        ASSERT_EQ(featTestDecode(0, turned, vertex, points, codes, normal, margin), 1) << kind;
        EXPECT_EQ(codes[0], 7);
        Z64_EXPECT_VEC4_NEAR(points[0], 4.0f, -0.5f, -0.25f, 1.0f, 1e-6f);
    }

    // A face code without a face bit names nothing.
    EXPECT_EQ(featTestDecode(0, turned, featTestId(0, 0), points, codes, normal, margin), 0);

    // An identifier computed at a contact decodes to a feature through that point.
    SCollisionFeatureId id;
    const Vector4 p{2.0f, 0.5f, 0.1f, 0};
    // The point lies on two faces of the turned box, so the direction towards local +x still ends
    // in the edge 28-56. That edge runs from z = -0.25 to 0.25 with p at 0.1 between its ends.
    mgfx::featureIdOfBox(id, turned, p, {0, 1, 0, 0});
    ASSERT_EQ(featTestDecode(0, turned, id, points, codes, normal, margin), 2);
    EXPECT_NEAR(points[0].x, p.x, 1e-6f);
    EXPECT_NEAR(points[0].y, p.y, 1e-6f);
    EXPECT_LT(points[0].z, p.z);
    EXPECT_GT(points[1].z, p.z);
}

TEST(CollisionFeatureDecodeTest, RoundShapesAndTriangle) {
    Vector4 points[4];
    std::uint16_t codes[4];
    Vector4 normal{7, 7, 7, 7};
    float margin = 0;

    mgfx::SCollisionCapsule capsule;
    capsule.set({1, 2, 3, 0}, {0, 0, 1, 0}, 2.0f, 0.5f);
    mgfx::SCollisionCylinder cylinder;
    cylinder.set({1, 2, 3, 0}, {0, 0, 1, 0}, 2.0f, 0.5f);
    struct Case {
        SCollisionFeatureId id;
        int count;
        float z0;
        std::uint16_t code0;
    };
    // Both shapes have centre z = 3 and half length 2, so end 0 is at z = 1 and end 1 at z = 5.
    // Each identifier goes to both decoders: the capsule also has to accept the cap kind 4, and
    // the cylinder the vertex kind 2.
    const Case cases[] = {
        {featTestId(0x00400001u, 0), 2, 1.0f, 0},
        {featTestId(0x102u, 0), 1, 5.0f, 1},
        {featTestId(0x104u, 0), 1, 5.0f, 1},
        {featTestId(0x004u, 0), 1, 1.0f, 0},
    };
    for (const Case& c : cases) {
        for (int kind : {2, 3}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " w0 " << c.id.w0);
            const int n = kind == 2
                              ? featTestDecode(kind, cylinder, c.id, points, codes, normal, margin)
                              : featTestDecode(kind, capsule, c.id, points, codes, normal, margin);
            ASSERT_EQ(n, c.count);
            // The decoded points lie on the axis; the surface is reached only by adding the
            // margin, which is the radius.
            EXPECT_EQ(margin, 0.5f);
            Z64_EXPECT_VEC4_EQ(points[0], 1.0f, 2.0f, c.z0, 1.0f);
            EXPECT_EQ(codes[0], c.code0);
            if (n == 2) {
                Z64_EXPECT_VEC4_EQ(points[1], 1.0f, 2.0f, 5.0f, 1.0f);
                EXPECT_EQ(codes[1], 1);
            }
        }
    }

    mgfx::SCollisionSphere sphere{{4, 5, 6, 0}, 0.75f};
    // An edge identifier on purpose: a sphere has one point to offer, its centre, and still
    // reports it with the radius as margin.
    ASSERT_EQ(featTestDecode(1, sphere, featTestId(1, 0), points, codes, normal, margin), 1);
    Z64_EXPECT_VEC4_EQ(points[0], 4.0f, 5.0f, 6.0f, 1.0f);
    EXPECT_EQ(margin, 0.75f);

    mgfx::SCollisionTriangle triangle;
    triangle.setFromPoints({0, 0, 0, 0}, {3, 0, 0, 0}, {0, 6, 3, 0});
    // The identifier makes no difference here, not even one with all bits set: each yields the
    // centroid, ((0 + 3 + 0) / 3, (0 + 0 + 6) / 3, (0 + 0 + 3) / 3) = (1, 2, 1), with code 0.
    for (const SCollisionFeatureId& id :
         {featTestId(0, 0), featTestEdge(1, 2), featTestId(0xFFFFFFFFu, 0xFFFFFFFFu)}) {
        ASSERT_EQ(featTestDecode(4, triangle, id, points, codes, normal, margin), 1);
        Z64_EXPECT_VEC4_NEAR(points[0], 1.0f, 2.0f, 1.0f, 1.0f, 1e-6f);
        EXPECT_EQ(codes[0], 0);
        EXPECT_EQ(margin, 0.0f);
    }
    EXPECT_EQ(normal.x, 7.0f);
}

// The placement of the unit-cube hull: scale 2, a quarter turn about z (hull x to world y),
// moved to (10, 0, 0).
const Matrix4 kFeatTestHullPlacement{{0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 10, 0, 0, 1}};

// Hull vertex i at world position (10 - 2 y, 2 x, 2 z) of its hull position.
Vector4 featTestHullVertex(int i) {
    // The vertex number is a corner code: bit 0 selects +x, bit 1 +y and bit 2 +z. Vertex 1 is
    // hull (0.5, -0.5, -0.5) and lands at world (11, 1, -1).
    const float x = (i & 1) ? 0.5f : -0.5f;
    const float y = (i & 2) ? 0.5f : -0.5f;
    const float z = (i & 4) ? 0.5f : -0.5f;
    return {10.0f - 2.0f * y, 2.0f * x, 2.0f * z, 1.0f};
}

TEST(CollisionFeatureDecodeTest, ConvexHullKindsAndRanges) {
    const mgfx::CollisionTestHull hull(z64test::collisionHullCube());
    ASSERT_TRUE(hull.ok());
    const mgfx::SCollisionConvex convex = hull.placed(kFeatTestHullPlacement, 2.0f);

    SCollisionFeatureId packed;  // kind 5: vertices 1, 3, 7 (the +x face)
    // The vertices sit at bits 8, 24 and 40, so the third lies wholly in w1. The top byte is not
    // part of the triangle; 0xAB there has to leave the result unchanged.
    const std::uint64_t bits = 5u | std::uint64_t{1} << 8 | std::uint64_t{3} << 24 |
                               std::uint64_t{7} << 40 | std::uint64_t{0xAB} << 56;
    packed.w0 = static_cast<std::uint32_t>(bits);
    packed.w1 = static_cast<std::uint32_t>(bits >> 32);
    SCollisionFeatureId face;
    mgfx::setFeatureIdFace(face, 2);  // the first +x triangle, (1, 3, 7)
    SCollisionFeatureId vertex = featTestId(2u | 6u << 8, 0);

    struct Case {
        SCollisionFeatureId id;
        int count;
        std::uint16_t codes[3];
        bool normal;
    };
    // The cube has 8 vertices and 12 triangles, so 8 and 12 are the first values out of range. In
    // the rejected kind 5 row the first two vertices are valid and the third, 9 from w1 = 0x0900,
    // is not, so all three need checking. The last row has w0 = 0 but face 1 << 24 through w1: a
    // check on w0 alone would take it for triangle 0.
    const Case cases[] = {
        {featTestEdge(1, 3), 2, {1, 3, 0}, false},
        {packed, 3, {1, 3, 7}, true},
        {face, 3, {1, 3, 7}, true},
        {vertex, 1, {6, 0, 0}, false},
        // Indices beyond the hull's vertices or faces.
        {featTestEdge(1, 8), 0, {}, false},
        {featTestId(2u | 8u << 8, 0), 0, {}, false},
        {featTestId(5u | 1u << 8 | 3u << 24, 0x0900u), 0, {}, false},
        {featTestId(12u << 8, 0), 0, {}, false},
        {featTestId(0, 1), 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "w0 " << c.id.w0 << " w1 " << c.id.w1);
        Vector4 points[4];
        std::uint16_t codes[4] = {};
        Vector4 normal{7, 7, 7, 7};
        float margin = 0;
        ASSERT_EQ(featTestDecode(5, convex, c.id, points, codes, normal, margin), c.count);
        EXPECT_EQ(margin, 0.0f);
        for (int k = 0; k < c.count; ++k) {
            EXPECT_EQ(codes[k], c.codes[k]);
            const Vector4 e = featTestHullVertex(c.codes[k]);
            Z64_EXPECT_VEC4_NEAR(points[k], e.x, e.y, e.z, 1.0f, 1e-5f);
        }
        if (c.normal) {
            // Hull +x turns to world +y. The placement scales by 2, so the expected length of 1
            // also shows that the scale does not reach the normal.
            Z64_EXPECT_VEC4_NEAR(normal, 0.0f, 1.0f, 0.0f, 0.0f, 1e-6f);
        } else {
            EXPECT_EQ(normal.x, 7.0f);
        }
    }

    // A convex without a hull behind it has no vertex to find, so even an otherwise valid
    // identifier has to give 0 points.
    mgfx::SCollisionConvex empty;
    Vector4 points[4];
    std::uint16_t codes[4];
    Vector4 normal{};
    float margin = 0;
    EXPECT_EQ(featTestDecode(5, empty, vertex, points, codes, normal, margin), 0);
}

TEST(CollisionFeatureDecodeTest, MeshTrianglesVerticesAndRanges) {
    const mgfx::CollisionTestMesh mesh(z64test::collisionMeshFloor(1, 1.0f), {}, false);
    ASSERT_TRUE(mesh.ok());
    // Floor vertices: 0 (-1, 0, -1), 1 (1, 0, -1), 2 (-1, 0, 1), 3 (1, 0, 1); triangle 0 is
    // (0, 2, 1), facing +y. The instance is moved by (0, 5, 0).
    const Vector4 expected[4] = {{-1, 5, -1, 1}, {1, 5, -1, 1}, {-1, 5, 1, 1}, {1, 5, 1, 1}};
    mgfx::SCollisionMeshInstance instance = mesh.instance();
    // The translation is in elements 12 to 14, as in the hull placement above, so 13 is y. The
    // flipped copy is taken afterwards and shares the move.
    instance.matrix.m[13] = 5.0f;
    mgfx::SCollisionMeshInstance flipped = instance;
    flipped.flipWinding = 1;

    SCollisionFeatureId triangle0;
    mgfx::setFeatureIdFace(triangle0, 0);
    struct Case {
        const mgfx::SCollisionMeshInstance* instance;
        SCollisionFeatureId id;
        int count;
        std::uint16_t codes[3];
        float normalY;  // 0: not written
    };
    // Flipping exchanges the last two vertices, (0, 2, 1) to (0, 1, 2), and turns the normal from
    // +y to -y; the first vertex stays. Vertex 9999 does not fit the ten bits of second in w0, so
    // its range check depends on the bits in w1 too.
    const Case cases[] = {
        {&instance, triangle0, 3, {0, 2, 1}, 1.0f},
        {&flipped, triangle0, 3, {0, 1, 2}, -1.0f},
        {&instance, featTestEdge(1, 3), 2, {1, 3, 0}, 0.0f},
        {&instance, featTestId(2u | 3u << 8, 0), 1, {3, 0, 0}, 0.0f},
        // Beyond the triangles, or a vertex index past the end of the block.
        {&instance, featTestId(2u << 8, 0), 0, {}, 0.0f},
        {&instance, featTestEdge(1, 9999), 0, {}, 0.0f},
        {&instance, featTestId(2u | 16000u << 8, 0), 0, {}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "w0 " << c.id.w0 << " flip " << int{c.instance->flipWinding});
        Vector4 points[4];
        std::uint16_t codes[4] = {};
        Vector4 normal{7, 7, 7, 7};
        float margin = 0;
        ASSERT_EQ(featTestDecode(6, *c.instance, c.id, points, codes, normal, margin), c.count);
        EXPECT_EQ(margin, 0.0f);
        for (int k = 0; k < c.count; ++k) {
            EXPECT_EQ(codes[k], c.codes[k]);
            const Vector4& e = expected[c.codes[k]];
            Z64_EXPECT_VEC4_NEAR(points[k], e.x, e.y, e.z, 1.0f, 1e-6f);
        }
        if (c.normalY != 0.0f) {
            Z64_EXPECT_VEC4_NEAR(normal, 0.0f, c.normalY, 0.0f, 0.0f, 1e-6f);
        } else {
            EXPECT_EQ(normal.x, 7.0f);
        }
    }
}

TEST(CollisionFeatureDecodeTest, HeightFieldCellsAndCases) {
    // 3 x 2 cells of size 2 on the plane h = 1 + 0.5 x (grid positions).
    mgfx::CCollisionHeightFieldData* data =
        z64test::makeHeightField(z64test::heightFieldSlope(3, 2, 2.0f, 1.0f, 0.5f, 0.0f));
    ASSERT_NE(data, nullptr);
    mgfx::SCollisionHeightField field;
    field.data = data;
    field.refresh();

    // The case number shares w1 with the cell: bit 0 of w1 is the cell's bit 24 and the case
    // starts at bit 1. Cell 5 with case 3 gives w0 = 0x500 and w1 = 6. The kind byte stays 0, a
    // face.
    const auto cellIdOf = [](std::uint32_t cell, std::uint32_t caseNumber) {
        return featTestId(cell << 8, (cell >> 24) | caseNumber << 1);
    };
    struct Case {
        std::uint32_t cell;
        std::uint32_t caseNumber;
        int count;
        float x0, z0;  // the first corner, (c, r) in world units
    };
    // Cells count along x first, three to a row: cell 4 is column 1, row 1, so its first corner is
    // at (2, 2) with size 2. Of the six cells 5 is the last, which makes 6 the first out of range.
    // Cell 1 << 24 leaves w0 at 0, so a decoder ignoring bit 0 of w1 would answer with cell 0.
    const Case cases[] = {
        {0, 0, 4, 0.0f, 0.0f}, {4, 1, 4, 2.0f, 2.0f},  {5, 3, 4, 4.0f, 2.0f},
        {6, 0, 0, 0, 0},       {1u << 24, 0, 0, 0, 0},
    };
    // The plane's normal is along (-0.5, 1, 0), of length sqrt(1.25), about 1.118. Normalized, its
    // y is about 0.894 and its x about 0.447 in size.
    const float slopeLength = std::sqrt(1.0f + 0.25f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.cell << " case " << c.caseNumber);
        Vector4 points[4];
        std::uint16_t codes[4] = {5, 5, 5, 5};
        Vector4 normal{7, 7, 7, 7};
        float margin = 3;
        ASSERT_EQ(
            featTestDecode(7, field, cellIdOf(c.cell, c.caseNumber), points, codes, normal, margin),
            c.count);
        // The seed is still there: this decoder returns four points without writing the first
        // code, so callers cannot read it as a vertex index.
        EXPECT_EQ(codes[0], 5);
        if (c.count == 0) continue;
        // With dz this walks around the cell: (0, 0), (0, 2), (2, 2), (2, 0). For cell 4 the
        // heights at x = 2 and x = 4 are 2 and 3.
        const float dx[4] = {0, 0, 2, 2};
        const float dz[4] = {0, 2, 2, 0};
        for (int k = 0; k < 4; ++k) {
            const float x = c.x0 + dx[k];
            Z64_EXPECT_VEC4_NEAR(points[k], x, 1.0f + 0.5f * x, c.z0 + dz[k], 1.0f, 1e-4f);
        }
        // Every case's triangle lies in the slope's plane.
        EXPECT_NEAR(std::fabs(normal.y), 1.0f / slopeLength, 1e-4f);
        EXPECT_NEAR(std::fabs(normal.x), 0.5f / slopeLength, 1e-4f);
        EXPECT_NEAR(normal.z, 0.0f, 1e-4f);
        EXPECT_EQ(normal.w, 0.0f);
    }
    // The field holds a plain pointer to the data, so the release has to follow the last decode.
    data->release();
}

}  // namespace collision_feature_test
