// Tests of the ray casts over mesh instances, convex hulls and height fields, with brute-force
// oracles over random meshes, hulls and grids.
#include "gfx/collision/ray/collision_ray_many.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/convex/collision_hull_test_support.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/mesh/collision_mesh_test_support.h"
#include "gfx/collision/shape/collision_transform.h"
#include "gfx/collision/shape/collision_vector.h"
#include "testing/collision_hull_writer.h"
#include "testing/collision_mesh_writer.h"
#include "testing/expect_vector4.h"
#include "testing/height_field_writer.h"

namespace mgfx {
namespace {

// Fixtures --------------------------------------------------------------------------------

// The hull placed by placement, its scale the length of the matrix's first column.
SCollisionConvex rayManyHullShape(const CollisionTestHull& hull, const Matrix4& placement) {
    // The scale goes in beside the matrix, so the two must agree. Reading it from one column is
    // enough for matrices built by rayManyPlacement, which scales its whole upper 3x3 by a single
    // factor.
    return hull.placed(placement, columnLength(placement));
}

// Owns one height-field data block for the length of a test and keeps a shape pointing at it.
// Tests change offsets or dimensions through data() and then ask for field(), which refreshes the
// shape before handing it out. Check data() for null first, because field() refreshes without a
// test of its own.
class RayManyTestField {
public:
    explicit RayManyTestField(const z64test::HeightFieldSource& source)
        : m_data(z64test::makeHeightField(source)) {
        m_field.data = m_data;
        // makeHeightField may give null, and the constructor must survive that so the test body
        // can report it with ASSERT_NE on data().
        if (m_data != nullptr) m_field.refresh();
    }
    ~RayManyTestField() {
        if (m_data != nullptr) m_data->release();
    }
    // A copy would hold the same data pointer, and both destructors would then release it.
    RayManyTestField(const RayManyTestField&) = delete;
    RayManyTestField& operator=(const RayManyTestField&) = delete;

    CCollisionHeightFieldData* data() const { return m_data; }
    // The reference is to the member, so it stays bound to this object, and a later call refreshes
    // the same shape. Take it after the last change made through data(), or the change has not
    // been followed by a refresh.
    const SCollisionHeightField& field() {
        m_field.refresh();
        return m_field;
    }

private:
    CCollisionHeightFieldData* m_data = nullptr;
    SCollisionHeightField m_field;
};

// Divides the direction by its length, so tests can write easy directions such as (0.7, -1, 0) and
// still pass a unit vector. The w values are forced to 1 and 0 whatever the arguments hold. A zero
// direction would give 0 / 0, which is NaN, so the tests of unusable rays fill the struct directly
// instead.
SCollisionRay rayManyRay(const Vector4& origin, const Vector4& direction) {
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y +
                                   direction.z * direction.z);
    SCollisionRay ray;
    ray.origin = {origin.x, origin.y, origin.z, 1.0f};
    ray.direction = {direction.x / length, direction.y / length, direction.z / length, 0.0f};
    return ray;
}

// Builds a row-vector placement: rotation times scale in the upper 3x3 and the translation in row
// 3. Only the first three rows are scaled, so t stays in world units: with scale 2 and t (10, 3,
// -4), the local point (1, 0, 0) lands at (12, 3, -4) when both angles are 0. The w of t is not
// read.
Matrix4 rayManyPlacement(float angleY, float angleX, float scale, const Vector4& t) {
    const Matrix4 turnY = matrixRotationY(angleY);
    const Matrix4 turnX = matrixRotationX(angleX);
    Matrix4 m;
    multiplyMatrix(m.data(), turnY.data(), turnX.data());
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) m(r, c) *= scale;
    }
    m(3, 0) = t.x;
    m(3, 1) = t.y;
    m(3, 2) = t.z;
    return m;
}

Matrix4 rayManyIdentity() { return rayManyPlacement(0.0f, 0.0f, 1.0f, {0, 0, 0, 0}); }

float rayManyDistance(const Vector4& a, const Vector4& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

// Two quads facing +y, at y = 0 and y = 2 over [-1, 1]^2, the lower one first or second.
z64test::CollisionMeshSource rayManyTwoFloors(bool lowerFirst) {
    z64test::CollisionMeshSource mesh;
    for (int k = 0; k < 2; ++k) {
        // Reads as "is this the quad that should be low". With lowerFirst true, k = 0 gives y 0
        // and k = 1 gives y 2; with it false, k = 0 compares true with false and gives 2, then k =
        // 1 gives 0.
        const float y = (k == 0) == lowerFirst ? 0.0f : 2.0f;
        const auto base = static_cast<std::uint16_t>(mesh.vertices.size());
        mesh.vertices.push_back({-1, y, -1});
        mesh.vertices.push_back({1, y, -1});
        mesh.vertices.push_back({-1, y, 1});
        mesh.vertices.push_back({1, y, 1});
        // The winding makes both triangles face +y. For the first, the edges from its first corner
        // are (0, 0, 2) and (2, 0, 0), whose cross product is (0, 4, 0). Swapping two indices
        // would turn the normal that the test below expects upside down.
        mesh.triangles.push_back(
            {base, static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 1)});
        mesh.triangles.push_back({static_cast<std::uint16_t>(base + 1),
                                  static_cast<std::uint16_t>(base + 2),
                                  static_cast<std::uint16_t>(base + 3)});
    }
    return mesh;
}

z64test::CollisionMeshBlockOptions rayManyTree(std::uint32_t leafSize, std::uint32_t children) {
    z64test::CollisionMeshBlockOptions options;
    options.leafSize = leafSize;
    options.children = children;
    return options;
}

// Mesh casts -------------------------------------------------------------------------------

TEST(CollisionRayManyMesh, NearerOfTwoFloorsWhateverLeaf) {
    for (const bool lowerFirst : {true, false}) {
        for (const bool planes : {false, true}) {
            // One quad per leaf.
            CollisionTestMesh mesh(rayManyTwoFloors(lowerFirst), rayManyTree(2, 2), planes);
            ASSERT_NE(mesh.data(), nullptr);
            // Four triangles at two per leaf must split into separate leaves. If the root were
            // itself a leaf, one leaf would hold both floors and the comparison between leaves
            // would go untested.
            ASSERT_FALSE(mesh.data()->rootNode()->isLeaf());
            const SCollisionMeshInstance inst = mesh.instance();
            struct Row {
                float originY, directionY, hitY;
            };
            // Two rays start outside the pair of floors and two start between them, one up and one
            // down in each case. From y = 1 going up, the floor at 0 is behind the origin and must
            // not count, so the hit is at 2.
            for (const Row& row : {Row{5, -1, 2}, Row{-5, 1, 0}, Row{1, 1, 2}, Row{1, -1, 0}}) {
                SCOPED_TRACE(testing::Message() << "lowerFirst " << lowerFirst << " planes "
                                                << planes << " from y " << row.originY);
                const SCollisionRay ray =
                    rayManyRay({0.3f, row.originY, 0.2f, 1}, {0, row.directionY, 0, 0});
                // The 9s match no expected value, so a component the cast failed to write shows up
                // as a mismatch. On a miss the same fill is compared exactly to prove that nothing
                // was written.
                Vector4 point{9, 9, 9, 9};
                Vector4 normal{9, 9, 9, 9};
                ASSERT_TRUE(castRayMesh(point, normal, inst, ray, nullptr));
                Z64_EXPECT_VEC4_NEAR(point, 0.3f, row.hitY, 0.2f, 1.0f, 1e-5f);
                // The normal is the triangle's own and is not turned towards the ray: the two
                // upward rays meet the floors from below and still report +y. Null options leave
                // back faces in play, which is why those rays hit at all.
                Z64_EXPECT_VEC4_NEAR(normal, 0.0f, 1.0f, 0.0f, 0.0f, 1e-6f);
                EXPECT_TRUE(rayHitsMesh(inst, ray, false));
            }
        }
    }
}

TEST(CollisionRayManyMesh, CullBackFacesPassesThroughFromBehind) {
    // The room's walls face inwards (flipped: outwards). A ray from outside along +x meets the
    // wall x = -2 first and the wall x = +2 second.
    struct Row {
        bool flip, cull;
        bool hit;
        float x, normalX;
    };
    // The wall at x = -2 has normal +x in the plain room. Its dot product with the ray direction
    // (1, 0, 0) is 1, so culling drops it and the hit moves to x = 2, where the normal is -x.
    // Flipped, the first wall's normal is -x and the dot product is -1, so it is kept with or
    // without culling.
    const Row rows[] = {
        {false, false, true, -2, 1},
        {false, true, true, 2, -1},
        {true, false, true, -2, -1},
        {true, true, true, -2, -1},
    };
    for (const bool planes : {false, true}) {
        CollisionTestMesh mesh(z64test::collisionMeshBoxRoom(2), rayManyTree(2, 3), planes);
        ASSERT_NE(mesh.data(), nullptr);
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message()
                         << "planes " << planes << " flip " << row.flip << " cull " << row.cull);
            const SCollisionMeshInstance inst = mesh.instance(row.flip);
            const SCollisionRay ray = rayManyRay({-5, 0.3f, 0.1f, 1}, {1, 0, 0, 0});
            SCollisionRayOptions options;
            options.cullBackFaces = row.cull ? 1 : 0;
            Vector4 point{9, 9, 9, 9};
            Vector4 normal{9, 9, 9, 9};
            ASSERT_EQ(castRayMesh(point, normal, inst, ray, &options), row.hit);
            Z64_EXPECT_VEC4_NEAR(point, row.x, 0.3f, 0.1f, 1.0f, 1e-5f);
            Z64_EXPECT_VEC4_NEAR(normal, row.normalX, 0.0f, 0.0f, 0.0f, 1e-6f);
            EXPECT_TRUE(rayHitsMesh(inst, ray, row.cull));
        }
        // Inside the flipped room (walls facing out), culled: the wall ahead faces away.
        const SCollisionMeshInstance flipped = mesh.instance(true);
        // Flipping gives the wall at x = 2 the normal +x, the same way the ray goes, so culling
        // removes the one wall ahead and the cast must miss.
        const SCollisionRay inside = rayManyRay({0.1f, 0.2f, 0.3f, 1}, {1, 0, 0, 0});
        SCollisionRayOptions cull;
        cull.cullBackFaces = 1;
        Vector4 point{9, 9, 9, 9};
        Vector4 normal{9, 9, 9, 9};
        EXPECT_FALSE(castRayMesh(point, normal, flipped, inside, &cull));
        EXPECT_FALSE(rayHitsMesh(flipped, inside, true));
        Z64_EXPECT_VEC4_EQ(point, 9.0f, 9.0f, 9.0f, 9.0f);
        // The same ray without culling does find that wall, so the misses above come from the cull
        // flag and not from a ray that passes the mesh by. This call must follow the exact check
        // of the 9s, as it overwrites them.
        EXPECT_TRUE(castRayMesh(point, normal, flipped, inside, nullptr));
        Z64_EXPECT_VEC4_NEAR(point, 2.0f, 0.2f, 0.3f, 1.0f, 1e-5f);
    }
}

TEST(CollisionRayManyMesh, ScaledInstanceReportsWorldPoints) {
    // A floor over [-1, 1]^2 placed with scale 2: it covers [-2, 2]^2 about its translation.
    CollisionTestMesh mesh(z64test::collisionMeshFloor(2, 1.0f), rayManyTree(2, 2), true);
    ASSERT_NE(mesh.data(), nullptr);
    SCollisionMeshInstance inst = mesh.instance();
    // The instance keeps its scale apart from its matrix, so a test that changes one must set the
    // other to match.
    inst.matrix = rayManyPlacement(0.0f, 0.0f, 2.0f, {10, 3, -4, 0});
    inst.scale = 2.0f;
    struct Row {
        float dx, dz;
        bool hit;
    };
    // Each offset is halved on the way into the mesh's frame, where the floor ends at 1. For the
    // second row 1.8 becomes 0.9 and -1.9 becomes -0.95, so it hits, though both offsets lie
    // outside the unscaled floor; 2.5 becomes 1.25 and 2.2 becomes 1.1, which miss.
    for (const Row& row : {Row{0.5f, 0.5f, true}, Row{1.8f, -1.9f, true}, Row{2.5f, 0.0f, false},
                           Row{-0.3f, 2.2f, false}}) {
        SCOPED_TRACE(testing::Message() << "at " << row.dx << ", " << row.dz);
        const SCollisionRay ray =
            rayManyRay({10 + row.dx, 10, -4 + row.dz, 1}, {0.0f, -1, 0.0f, 0});
        Vector4 point{9, 9, 9, 9};
        Vector4 normal{9, 9, 9, 9};
        ASSERT_EQ(castRayMesh(point, normal, inst, ray, nullptr), row.hit);
        EXPECT_EQ(rayHitsMesh(inst, ray, false), row.hit);
        if (!row.hit) continue;
        Z64_EXPECT_VEC4_NEAR(point, 10 + row.dx, 3.0f, -4 + row.dz, 1.0f, 1e-5f);
        Z64_EXPECT_VEC4_NEAR(normal, 0.0f, 1.0f, 0.0f, 0.0f, 1e-6f);
    }
    // A slanted ray through a turned, scaled placement: the point lies on the placed plane.
    inst.matrix = rayManyPlacement(0.7f, 0.4f, 2.0f, {1, 2, 3, 0});
    const SCollisionRay slanted = rayManyRay({1.5f, 9, 3.5f, 1}, {0.05f, -1, 0.05f, 0});
    Vector4 point{9, 9, 9, 9};
    Vector4 normal{9, 9, 9, 9};
    ASSERT_TRUE(castRayMesh(point, normal, inst, slanted, nullptr));
    // The matrix carries the scale, so the turned +y axis comes out with length 2. That is why the
    // unit normal is doubled before it is compared with it.
    const Vector4 up = inst.matrix.rotateVector({0, 1, 0, 0});
    EXPECT_NEAR(std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z), 1.0f,
                1e-6f);
    EXPECT_NEAR(normal.x * 2.0f, up.x, 1e-5f);
    EXPECT_NEAR(normal.y * 2.0f, up.y, 1e-5f);
    EXPECT_NEAR(normal.z * 2.0f, up.z, 1e-5f);
    // The floor's local plane y = 0 holds the local origin, which the placement moves to (1, 2,
    // 3). A point on the placed plane therefore has no distance from that point along the normal.
    EXPECT_NEAR((point.x - 1) * normal.x + (point.y - 2) * normal.y + (point.z - 3) * normal.z,
                0.0f, 1e-4f);
    EXPECT_EQ(point.w, 1.0f);
    EXPECT_EQ(normal.w, 0.0f);
}

// The nearest triangle hit over every triangle, read by the leaf-triangle rule, for the ray
// moved into the instance's frame the way the cast moves it.
bool rayManyMeshOracle(Vector4& point, Vector4& normal, const SCollisionMeshInstance& inst,
                       const SCollisionRay& ray, bool cull) {
    // The search runs in the mesh's frame and only the winner is taken back to world space. The
    // ray is copied first because transform changes its argument in place.
    Matrix4 inverse;
    invertAffine(inverse.data(), inst.matrix.data());
    SCollisionRay local = ray;
    transform(local, inverse);
    const CCollisionMeshData& data = *inst.meshData;
    float best = std::numeric_limits<float>::infinity();
    bool found = false;
    for (std::uint32_t i = 0; i < data.triangleCount(); ++i) {
        SCollisionTriangle triangle;
        data.leafTriangle(triangle, i, inst.flipWinding != 0);
        const Vector4& n = triangle.plane;
        const Vector4& d = local.direction;
        // A positive dot product means that the triangle faces the way the ray travels. A triangle
        // edge-on to the ray gives 0 and passes this test, so it is left to the intersection to
        // decide.
        if (cull && n.x * d.x + n.y * d.y + n.z * d.z > 0.0f) continue;
        Vector4 p;
        if (!intersectRayTriangle(p, triangle, local)) continue;
        // This is a distance in the mesh's frame, not in world units. It ranks the hits as a world
        // distance would, because the placements used here scale every axis alike: at scale 2,
        // local distances 3 and 4 become 6 and 8. Placements with uneven scale would need a world
        // distance.
        const float distance = rayManyDistance(p, local.origin);
        if (distance < best) {
            best = distance;
            point = inst.matrix.transform({p.x, p.y, p.z, 1.0f});
            // With w 0 the translation drops out, but the matrix's scale stays in the result, so
            // the length is divided away below. Turning a normal with the plain matrix is right
            // only for uniform scale.
            const Vector4 turned = inst.matrix.transform({n.x, n.y, n.z, 0.0f});
            const float length =
                std::sqrt(turned.x * turned.x + turned.y * turned.y + turned.z * turned.z);
            normal = {turned.x / length, turned.y / length, turned.z / length, 0.0f};
            found = true;
        }
    }
    return found;
}

// Each random mesh is cast against with a varied tree shape, plane storage, winding and placement,
// and each answer is compared with the exhaustive search above. The tree walk may skip work but
// must not change the nearest hit. The fixed seed gives the generator the same sequence on each
// run.
TEST(CollisionRayManyMesh, MatchesNearestTriangleOverRandomMeshes) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int hits = 0;
    int casts = 0;
    for (int m = 0; m < 40; ++m) {
        z64test::CollisionMeshSource source;
        const int count = 1 + static_cast<int>(rng() % 40);
        // Each triangle has its own three vertices, within 1.5 per axis of a centre in [-4, 4]^3.
        // The triangles overlap freely, so a ray often has several candidates to choose from.
        for (int i = 0; i < count; ++i) {
            const std::array<float, 3> c{4 * unit(rng), 4 * unit(rng), 4 * unit(rng)};
            const auto base = static_cast<std::uint16_t>(source.vertices.size());
            for (int k = 0; k < 3; ++k) {
                source.vertices.push_back(
                    {c[0] + 1.5f * unit(rng), c[1] + 1.5f * unit(rng), c[2] + 1.5f * unit(rng)});
            }
            source.triangles.push_back(
                {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2)});
        }
        // Leaves take 1 to 4 triangles and nodes 2 to 8 children, so the meshes range from a
        // single leaf to deep or wide trees.
        const std::uint32_t leafSize = 1 + rng() % 4;
        const std::uint32_t children = 2 + rng() % 7;
        const bool planes = rng() % 2 == 0;
        CollisionTestMesh mesh(source, rayManyTree(leafSize, children), planes);
        ASSERT_NE(mesh.data(), nullptr);
        SCollisionMeshInstance inst = mesh.instance(rng() % 2 == 0);
        // Every third mesh keeps the identity placement. The others map a draw in [-1, 1) to a
        // scale in [0.5, 3): a draw of 0 gives 0.5 + 2.5 * 1 / 2 = 1.75. The same value must reach
        // both the matrix and inst.scale.
        const float scale = m % 3 == 0 ? 1.0f : 0.5f + 2.5f * (unit(rng) + 1) / 2;
        inst.matrix = m % 3 == 0
                          ? rayManyIdentity()
                          : rayManyPlacement(3 * unit(rng), 3 * unit(rng), scale,
                                             {5 * unit(rng), 5 * unit(rng), 5 * unit(rng), 0});
        inst.scale = scale;
        for (int r = 0; r < 40; ++r) {
            // Aim most rays at a triangle; the box test treats an axis the direction hardly
            // moves along as not crossed, so directions keep every component away from 0.
            const Vector4 from{8 * unit(rng), 8 * unit(rng), 8 * unit(rng), 1};
            Vector4 to{8 * unit(rng), 8 * unit(rng), 8 * unit(rng), 1};
            // Thirty of the forty rays aim at a triangle's centroid, moved to world space by the
            // instance matrix. Another triangle may stand in front of it, so the expected hit
            // still comes from the oracle and not from this choice.
            if (r % 4 != 0) {
                const auto& t = source.triangles[rng() % source.triangles.size()];
                const auto& a = source.vertices[t[0]];
                const auto& b = source.vertices[t[1]];
                const auto& c = source.vertices[t[2]];
                to = inst.matrix.transform({(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3,
                                            (a[2] + b[2] + c[2]) / 3, 1});
            }
            const Vector4 along{to.x - from.x, to.y - from.y, to.z - from.z, 0};
            const SCollisionRay ray = rayManyRay(from, along);
            if (std::fabs(ray.direction.x) < 0.01f || std::fabs(ray.direction.y) < 0.01f ||
                std::fabs(ray.direction.z) < 0.01f) {
                continue;
            }
            for (const bool cull : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "mesh " << m << " ray " << r << " cull " << cull);
                SCollisionRayOptions options;
                options.cullBackFaces = cull ? 1 : 0;
                Vector4 expectedPoint{0, 0, 0, 0};
                Vector4 expectedNormal{0, 0, 0, 0};
                const bool expected =
                    rayManyMeshOracle(expectedPoint, expectedNormal, inst, ray, cull);
                Vector4 point{9, 9, 9, 9};
                Vector4 normal{9, 9, 9, 9};
                ASSERT_EQ(castRayMesh(point, normal, inst, ray, &options), expected);
                // The yes-or-no form may stop at any triangle, so it can be compared only for
                // whether there is a hit. It takes the cull flag directly where the cast reads it
                // from the options.
                ASSERT_EQ(rayHitsMesh(inst, ray, cull), expected);
                ++casts;
                if (!expected) continue;
                ++hits;
                // Rounding made in the mesh's frame grows with the scale on the way out, so the
                // tolerance does too: 2e-4 at scale 1 and 4e-4 at scale 3. Normals are unit length
                // at any scale and keep a fixed tolerance.
                const float tolerance = 1e-5f * (1.0f + scale) * 10;
                Z64_EXPECT_VEC4_NEAR(point, expectedPoint.x, expectedPoint.y, expectedPoint.z, 1.0f,
                                     tolerance);
                Z64_EXPECT_VEC4_NEAR(normal, expectedNormal.x, expectedNormal.y, expectedNormal.z,
                                     0.0f, 1e-5f);
            }
        }
    }
    // The sample is worth something only when both answers are common.
    EXPECT_GT(hits, casts / 4);
    // casts counts each usable ray twice, once for each cull setting, and hits is counted the same
    // way, so the two can be compared.
    EXPECT_LT(hits, casts);
}

// Convex casts -----------------------------------------------------------------------------

TEST(CollisionRayManyConvex, FrontFaceFromOutsideExitFromInside) {
    CollisionTestHull hull(z64test::collisionHullCube());
    ASSERT_NE(hull.data(), nullptr);
    // The unit cube scaled by 2 about (1, 2, 3): it spans [0, 2] x [1, 3] x [2, 4].
    const SCollisionConvex cube =
        rayManyHullShape(hull, rayManyPlacement(0, 0, 2.0f, {1, 2, 3, 0}));
    struct Row {
        Vector4 origin, direction;
        bool hit;
        Vector4 point, normal;
    };
    // From outside, the cast reports the face where the ray enters, with its normal against the
    // ray: the first row enters at x = 0 with normal -x. From inside, it reports the face where
    // the ray leaves, with its normal along the ray: from x = 1.2 going +x it gives x = 2 and
    // normal +x. Faces behind the origin do not count, and in the last row x = 5 lies outside [0,
    // 2].
    const Row rows[] = {
        {{-5, 2.1f, 3.2f, 1}, {1, 0, 0, 0}, true, {0, 2.1f, 3.2f, 1}, {-1, 0, 0, 0}},
        {{1.2f, 2, 3, 1}, {1, 0, 0, 0}, true, {2, 2, 3, 1}, {1, 0, 0, 0}},
        {{1.2f, 2, 3, 1}, {0, 0, -1, 0}, true, {1.2f, 2, 2, 1}, {0, 0, -1, 0}},
        {{-5, 2, 3, 1}, {-1, 0, 0, 0}, false, {}, {}},
        {{1, 10, 3, 1}, {0, -1, 0, 0}, true, {1, 3, 3, 1}, {0, 1, 0, 0}},
        {{1, 10, 3, 1}, {0, 1, 0, 0}, false, {}, {}},
        {{5, 10, 3, 1}, {0, -1, 0, 0}, false, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "from " << row.origin.x << ", " << row.origin.y << ", " << row.origin.z);
        const SCollisionRay ray = rayManyRay(row.origin, row.direction);
        Vector4 point{9, 9, 9, 9};
        Vector4 normal{9, 9, 9, 9};
        ASSERT_EQ(castRayConvex(point, normal, cube, ray), row.hit);
        EXPECT_EQ(rayHitsConvex(cube, ray), row.hit);
        if (!row.hit) {
            Z64_EXPECT_VEC4_EQ(point, 9.0f, 9.0f, 9.0f, 9.0f);
            continue;
        }
        Z64_EXPECT_VEC4_NEAR(point, row.point.x, row.point.y, row.point.z, 1.0f, 1e-5f);
        Z64_EXPECT_VEC4_NEAR(normal, row.normal.x, row.normal.y, row.normal.z, 0.0f, 1e-6f);
    }
}

TEST(CollisionRayManyConvex, MatchesNearestFaceOverRandomRays) {
    // From outside the nearest face hit is the entry, from inside the only one is the exit.
    CollisionTestHull hull(z64test::collisionHullPrism(7, 1.5f, 1.0f));
    ASSERT_NE(hull.data(), nullptr);
    const z64test::CollisionHullSource source = z64test::collisionHullPrism(7, 1.5f, 1.0f);
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int inside = 0;
    int hits = 0;
    for (int k = 0; k < 300; ++k) {
        // A draw in [-1, 1) gives a scale in [0.5, 2.5).
        const float scale = 0.5f + (unit(rng) + 1);
        const SCollisionConvex shape =
            rayManyHullShape(hull, rayManyPlacement(3 * unit(rng), 3 * unit(rng), scale,
                                                    {3 * unit(rng), 3 * unit(rng), 0, 0}));
        Vector4 local;
        // Every third ray starts within 0.5 of the hull's centre on each axis, which is inside the
        // prism. The rest start outside it, at a reach of 3 to 6 in a random direction. The later
        // checks on the facing and on the inside count rely on this split.
        if (k % 3 == 0) {
            local = {0.5f * unit(rng), 0.5f * unit(rng), 0.5f * unit(rng), 1};
        } else {
            Vector4 v{unit(rng), unit(rng), unit(rng), 0};
            // The small addition avoids a division by zero for a zero draw. It also draws the
            // origin in a little: a vector of length 1 ends at about 0.999 of the reach.
            const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) + 1e-3f;
            const float reach = 3.0f + 3.0f * (unit(rng) + 1) / 2;
            local = {v.x / length * reach, v.y / length * reach, v.z / length * reach, 1};
        }
        // The target is picked in a local box of 1.5 by 1 by 1.5 either way, not on the hull's
        // surface, so a ray from outside may pass the hull by. Origin and target both go through
        // the shape's matrix, which keeps their relation to the hull under any placement.
        const Vector4 target{1.5f * unit(rng), unit(rng), 1.5f * unit(rng), 1};
        const Vector4 origin = shape.matrix.transform(local);
        const Vector4 aim = shape.matrix.transform(target);
        const SCollisionRay ray =
            rayManyRay(origin, {aim.x - origin.x, aim.y - origin.y, aim.z - origin.z, 0});
        bool expected = false;
        float best = std::numeric_limits<float>::infinity();
        Vector4 expectedPoint{0, 0, 0, 0};
        for (const auto& t : source.triangles) {
            SCollisionTriangle world;
            Vector4 v[3];
            for (int i = 0; i < 3; ++i) {
                const auto& s = source.vertices[t[i]];
                v[i] = shape.matrix.transform({s[0], s[1], s[2], 1});
            }
            // The faces are moved to world space before they are intersected, so this search uses
            // neither the hull's stored planes nor an inverse matrix. Its distances are world
            // distances.
            world.setFromPoints(v[0], v[1], v[2]);
            Vector4 p;
            if (!intersectRayTriangle(p, world, ray)) continue;
            const float distance = rayManyDistance(p, ray.origin);
            if (distance < best) {
                best = distance;
                expectedPoint = p;
                expected = true;
            }
        }
        SCOPED_TRACE(testing::Message() << "ray " << k);
        Vector4 point{9, 9, 9, 9};
        Vector4 normal{9, 9, 9, 9};
        ASSERT_EQ(castRayConvex(point, normal, shape, ray), expected);
        // The two forms have different rules for an origin inside the hull: the yes-or-no form
        // answers true for it in any case, while the cast needs a face to report. Hence the added
        // containsPoint term, which the mesh test has no need of.
        ASSERT_EQ(rayHitsConvex(shape, ray), expected || shape.containsPoint(ray.origin));
        if (shape.containsPoint(ray.origin)) ++inside;
        if (!expected) continue;
        ++hits;
        Z64_EXPECT_VEC4_NEAR(point, expectedPoint.x, expectedPoint.y, expectedPoint.z, 1.0f,
                             1e-4f * scale * 10);
        EXPECT_NEAR(std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z),
                    1.0f, 1e-5f);
        // The reported face faces the ray from outside and turns away from it from inside.
        const float facing =
            normal.x * ray.direction.x + normal.y * ray.direction.y + normal.z * ray.direction.z;
        if (k % 3 == 0) {
            EXPECT_GT(facing, 0.0f);
        } else {
            EXPECT_LT(facing, 0.0f);
        }
    }
    // The multiples of 3 from 0 to 297 are 100 indices. An exact count shows that each inner
    // origin was seen as inside and that no outer one was.
    EXPECT_EQ(inside, 100);
    EXPECT_GT(hits, 150);
}

// Height-field casts -----------------------------------------------------------------------

TEST(CollisionRayManyHeightField, LastStepCellsAreTestedWhenTheRayEndsAbove) {
    // A flat surface at height 0 over 4 x 4 cells; the grid box spans y in [-1, 1]. maxLength
    // ends the march above the surface: the ray's below state never changes, and the cells of
    // its last step are still tested against the whole ray.
    RayManyTestField grid(z64test::heightFieldFlat(4, 4, 1.0f, 0.0f));
    ASSERT_NE(grid.data(), nullptr);
    SCollisionRayOptions options;
    // The ray enters the box at y = 1, at about (1.7, 1, 1.6), and the march ends 0.3 later at a
    // height near 0.7. The surface is about 1.006 from the entry, well past the limit, yet (1.8,
    // 0, 1.65) lies in the same cell as the last step and is therefore reported. So maxLength
    // limits the cells that are looked at, not the distance of the hit.
    options.maxLength = 0.3f;
    {
        const SCollisionRay ray = rayManyRay({1.5f, 3, 1.5f, 1}, {0.1f, -1, 0.05f, 0});
        // The counter keeps running for the whole thread, so tests compare it before and after a
        // cast and do not rely on its absolute value.
        const std::uint64_t before = heightFieldCastLookups();
        Vector4 point{9, 9, 9, 9};
        Vector4 normal{9, 9, 9, 9};
        ASSERT_TRUE(castRayHeightField(point, normal, grid.field(), ray, &options));
        // One step: the start and the end.
        EXPECT_EQ(heightFieldCastLookups() - before, 2u);
        Z64_EXPECT_VEC4_NEAR(point, 1.8f, 0.0f, 1.65f, 1.0f, 1e-5f);
        Z64_EXPECT_VEC4_NEAR(normal, 0.0f, 1.0f, 0.0f, 0.0f, 1e-6f);
        EXPECT_TRUE(rayHitsHeightField(grid.field(), ray, &options));
    }
    {
        // The last step stays in column 2; the ray reaches the surface in column 3.
        options.maxLength = 0.1f;
        // The ray enters the box at x = 2.9 and 0.1 of travel brings it to about 2.96, still in
        // column 2. It meets the surface at x = 3.6, whose cell the short march does not test. The
        // same ray with null options does reach it, which shows that the limit alone caused the
        // miss.
        const SCollisionRay ray = rayManyRay({1.5f, 3, 1.5f, 1}, {0.7f, -1, 0, 0});
        Vector4 point{9, 9, 9, 9};
        Vector4 normal{9, 9, 9, 9};
        EXPECT_FALSE(castRayHeightField(point, normal, grid.field(), ray, &options));
        EXPECT_FALSE(rayHitsHeightField(grid.field(), ray, &options));
        Z64_EXPECT_VEC4_EQ(point, 9.0f, 9.0f, 9.0f, 9.0f);
        EXPECT_TRUE(castRayHeightField(point, normal, grid.field(), ray, nullptr));
        Z64_EXPECT_VEC4_NEAR(point, 3.6f, 0.0f, 1.5f, 1.0f, 1e-5f);
    }
}

TEST(CollisionRayManyHeightField, OriginWithinToleranceOfTheBoxMarchesFromItself) {
    // The grid box spans y in [-1, 1]; an origin up to 0.0011920929 outside it counts as inside
    // and marches to where it leaves the box.
    RayManyTestField grid(z64test::heightFieldFlat(4, 4, 1.0f, 0.0f));
    ASSERT_NE(grid.data(), nullptr);
    for (const float y : {1.0005f, 1.0f, 0.9995f}) {
        // The slanted ray meets the surface in the next column, beyond the cells at its origin.
        for (const float slant : {0.0f, 1.5f}) {
            SCOPED_TRACE(testing::Message() << "from y " << y << " slant " << slant);
            const SCollisionRay ray = rayManyRay({1.3f, y, 1.6f, 1}, {slant, -1, 0, 0});
            Vector4 point{9, 9, 9, 9};
            Vector4 normal{9, 9, 9, 9};
            ASSERT_TRUE(castRayHeightField(point, normal, grid.field(), ray, nullptr));
            EXPECT_TRUE(rayHitsHeightField(grid.field(), ray, nullptr));
            // The ray falls 1 for each unit of slant, so from height y it moves slant * y sideways
            // before it meets the surface at 0. From 1.0005 with slant 1.5 that is x = 2.80075, in
            // column 2, while the origin is in column 1.
            Z64_EXPECT_VEC4_NEAR(point, 1.3f + slant * y, 0.0f, 1.6f, 1.0f, 1e-5f);
        }
    }
}

TEST(CollisionRayManyHeightField, RayMissingTheGridBoxLooksUpNoHeight) {
    RayManyTestField grid(z64test::heightFieldSlope(6, 6, 1.0f, 0.0f, 0.2f, 0.1f));
    ASSERT_NE(grid.data(), nullptr);
    // Grid coordinates are world coordinates plus the offset, so the box moves the opposite way: x
    // from [0, 6] to [-2, 4], z to [-3, 3]. In y the heights run from 0 to 1.8, the box adds 1 at
    // each end, and the offset of -1 lifts the result to [0, 3.8].
    grid.data()->setOffset(2, -1, 3);
    struct Row {
        Vector4 origin, direction;
        bool reaches;
    };
    // World box: x in [-2, 4], z in [-3, 3], y from 0 to about 3.8 after the offsets.
    const Row rows[] = {
        {{-10, 1, 0, 1}, {-1, 0, 0, 0}, false}, {{0, 20, 0, 1}, {0, 1, 0, 0}, false},
        {{10, 1, 10, 1}, {1, -1, 1, 0}, false}, {{0, 1, -20, 1}, {0.05f, 0, 1, 0}, true},
        {{0, 20, 0, 1}, {0, -1, 0, 0}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "from " << row.origin.x << ", " << row.origin.y << ", " << row.origin.z);
        const SCollisionRay ray = rayManyRay(row.origin, row.direction);
        const std::uint64_t before = heightFieldCastLookups();
        Vector4 point{9, 9, 9, 9};
        Vector4 normal{9, 9, 9, 9};
        // For rays that reach the box, the test does not fix whether they hit; it asks only that
        // heights were looked up and that the two forms agree. For the others the unchanged
        // counter covers both calls, since both run before it is read.
        const bool hit = castRayHeightField(point, normal, grid.field(), ray, nullptr);
        EXPECT_EQ(rayHitsHeightField(grid.field(), ray, nullptr), hit);
        if (row.reaches) {
            EXPECT_GT(heightFieldCastLookups(), before);
        } else {
            EXPECT_FALSE(hit);
            EXPECT_EQ(heightFieldCastLookups(), before);
        }
    }
}

TEST(CollisionRayManyHeightField, MaxLengthCountsFromTheEntryPoint) {
    // Heights x / 3 along x over 20 x 4 cells: a level ray at y = 1.2 meets the surface at
    // x = 3.6, 3.6 past the grid's edge, which it enters 10 from its origin.
    RayManyTestField grid(z64test::heightFieldSlope(20, 4, 1.0f, 0.0f, 1.0f / 3.0f, 0.0f));
    ASSERT_NE(grid.data(), nullptr);
    const SCollisionRay ray = rayManyRay({-10, 1.2f, 2, 1}, {1, 0, 0, 0});
    // The surface y = x / 3 has the normal (-1/3, 1, 0) before scaling, of length about 1.054.
    // That makes n about 0.949 and the expected normal about (-0.316, 0.949, 0).
    const float n = 1.0f / std::sqrt(1.0f + 1.0f / 9.0f);
    struct Row {
        float maxLength;
        bool hit;
    };
    // A maxLength of 0 means no limit. The limit of 5 is what tells the two readings apart:
    // counted from the origin it would end at x = -5, before the grid, but counted from the entry
    // at x = 0 it covers the hit at 3.6. With 1.5 the march ends while the ray is still above the
    // surface.
    for (const Row& row : {Row{0.0f, true}, Row{5.0f, true}, Row{1.5f, false}}) {
        SCOPED_TRACE(testing::Message() << "maxLength " << row.maxLength);
        SCollisionRayOptions options;
        options.maxLength = row.maxLength;
        Vector4 point{9, 9, 9, 9};
        Vector4 normal{9, 9, 9, 9};
        ASSERT_EQ(castRayHeightField(point, normal, grid.field(), ray, &options), row.hit);
        EXPECT_EQ(rayHitsHeightField(grid.field(), ray, &options), row.hit);
        if (!row.hit) continue;
        Z64_EXPECT_VEC4_NEAR(point, 3.6f, 1.2f, 2.0f, 1.0f, 1e-3f);
        EXPECT_GT(rayManyDistance(point, ray.origin), 13.0f);
        Z64_EXPECT_VEC4_NEAR(normal, -n / 3.0f, n, 0.0f, 0.0f, 1e-4f);
    }
}

TEST(CollisionRayManyHeightField, SurfaceFoundUnderEveryOffset) {
    // A flat grid surface at 0; the offsets move it to world height -5. A slanted ray from grid
    // height 1 crosses the surface in its third step, two cells before the box's floor.
    RayManyTestField grid(z64test::heightFieldFlat(8, 8, 1.0f, 0.0f));
    ASSERT_NE(grid.data(), nullptr);
    grid.data()->setOffset(3, 5, -2);
    // In grid space the ray starts at (0.5, 1, 0.5) and falls 0.5 for each unit in x. It reaches
    // height 0 at (2.5, 0, 2.1), and taking the offset away gives the world point (-0.5, -5, 4.1).
    // A mistake in the sign of any one offset would show in its own component.
    const SCollisionRay ray = rayManyRay({-2.5f, -4, 2.5f, 1}, {1, -0.5f, 0.8f, 0});
    Vector4 point{9, 9, 9, 9};
    Vector4 normal{9, 9, 9, 9};
    ASSERT_TRUE(castRayHeightField(point, normal, grid.field(), ray, nullptr));
    Z64_EXPECT_VEC4_NEAR(point, -0.5f, -5.0f, 4.1f, 1.0f, 1e-5f);
    Z64_EXPECT_VEC4_NEAR(normal, 0.0f, 1.0f, 0.0f, 0.0f, 1e-6f);
    EXPECT_TRUE(rayHitsHeightField(grid.field(), ray, nullptr));
    // Started under the surface, the same ray never meets it.
    const SCollisionRay under = rayManyRay({-2.5f, -5.5f, 2.5f, 1}, {1, -0.5f, 0.8f, 0});
    EXPECT_FALSE(castRayHeightField(point, normal, grid.field(), under, nullptr));
    EXPECT_FALSE(rayHitsHeightField(grid.field(), under, nullptr));
}

TEST(CollisionRayManyHeightField, UncountableMarchMissesWithoutLooking) {
    // A cell size so small against the height range that the step count cannot be formed or is
    // too large to march, and a cell size of 0: the cast refuses before the march.
    struct Row {
        float cellSize, maxHeight, minHeight;
        Vector4 origin;
    };
    // In the first row the range alone is 2e36 cells high, beyond any 64-bit count, and in the
    // second the division is by zero. In the third the box is 5 high, the range of 3 plus 1 at
    // each end, and 5 / 1e-5 is 500000. The origins stand over the tiny grids; the -0.0005 of the
    // second is outside a grid of no width, but by less than the box tolerance.
    const Row rows[] = {
        {1e-6f, 1e30f, -1e30f, {2e-6f, 2e30f, 2e-6f, 1}},
        {0.0f, 1.0f, 0.0f, {-0.0005f, 5.0f, -0.0005f, 1}},
        // A count that can be formed but costs half a million lookups.
        {1e-5f, 3.0f, 0.0f, {2e-5f, 5.0f, 2e-5f, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "cell size " << row.cellSize);
        RayManyTestField grid(z64test::heightFieldFlat(4, 4, 1.0f, 0.0f));
        ASSERT_NE(grid.data(), nullptr);
        // Changes the cell size and the height bounds of a grid that was built with ordinary
        // values. It has to come before field(), whose refresh follows it.
        grid.data()->setDimensions(row.cellSize, row.maxHeight, row.minHeight);
        const SCollisionRay ray = rayManyRay(row.origin, {0, -1, 0, 0});
        const std::uint64_t before = heightFieldCastLookups();
        Vector4 point{9, 9, 9, 9};
        Vector4 normal{9, 9, 9, 9};
        EXPECT_FALSE(castRayHeightField(point, normal, grid.field(), ray, nullptr));
        EXPECT_FALSE(rayHitsHeightField(grid.field(), ray, nullptr));
        EXPECT_EQ(heightFieldCastLookups(), before);
        Z64_EXPECT_VEC4_EQ(point, 9.0f, 9.0f, 9.0f, 9.0f);
    }
}

// The nearest hit of the grid ray over every cell triangle, in world space.
bool rayManyFieldOracle(Vector4& point, const CCollisionHeightFieldData& data,
                        const SCollisionRay& ray) {
    // World to grid is only a shift, so the direction stays as it is and distances are equal in
    // both spaces. The winning point has the same offset taken away again.
    SCollisionRay grid = ray;
    grid.origin = {ray.origin.x + data.offsetX(), ray.origin.y + data.offsetY(),
                   ray.origin.z + data.offsetZ(), ray.origin.w};
    float best = std::numeric_limits<float>::infinity();
    bool found = false;
    for (std::uint32_t r = 0; r < data.cellsZ(); ++r) {
        for (std::uint32_t c = 0; c < data.cellsX(); ++c) {
            SCollisionTriangle triangles[2];
            // The column comes before the row in this call, although the loops run over rows
            // first. Each cell gives two triangles, split along the diagonal stored for it.
            data.getCellTriangles(triangles, c, r);
            for (const SCollisionTriangle& triangle : triangles) {
                Vector4 p;
                if (!intersectRayTriangle(p, triangle, grid)) continue;
                const float distance = rayManyDistance(p, grid.origin);
                if (distance < best) {
                    best = distance;
                    point = {p.x - data.offsetX(), p.y - data.offsetY(), p.z - data.offsetZ(), 1};
                    found = true;
                }
            }
        }
    }
    return found;
}

TEST(CollisionRayManyHeightField, MatchesNearestCellTriangleOverRandomGrids) {
    // Surfaces no steeper than 0.8 per cell and rays steeper than twice that: each ray crosses
    // the surface at most once, so the march must find the nearest cell triangle.
    std::mt19937 rng(4321);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int hits = 0;
    int casts = 0;
    for (int g = 0; g < 30; ++g) {
        z64test::HeightFieldSource source;
        source.cellsX = static_cast<std::uint16_t>(1 + rng() % 12);
        source.cellsZ = static_cast<std::uint16_t>(1 + rng() % 12);
        const float cellSizes[] = {0.5f, 1.0f, 2.5f};
        source.cellSize = cellSizes[rng() % 3];
        // Heights belong to the grid's corners, one more than the cells on each axis, while the
        // diagonals below are one for each cell. A grid of 3 by 2 cells needs 12 heights and 6
        // diagonals.
        for (int k = 0; k < (source.cellsX + 1) * (source.cellsZ + 1); ++k) {
            source.heights.push_back(0.8f * source.cellSize * unit(rng));
        }
        for (int k = 0; k < source.cellsX * source.cellsZ; ++k) {
            source.cellDiagonals.push_back(static_cast<std::uint8_t>(rng() % 2));
        }
        RayManyTestField grid(source);
        ASSERT_NE(grid.data(), nullptr);
        const CCollisionHeightFieldData& data = *grid.data();
        grid.data()->setOffset(40 * unit(rng) - 20, 40 * unit(rng) - 20, 40 * unit(rng) - 20);
        // Taken after setOffset, since field() is what refreshes the shape. The data is not
        // changed again while this reference is in use.
        const SCollisionHeightField& field = grid.field();
        for (int r = 0; r < 40; ++r) {
            const float width = data.width();
            const float depth = data.depth();
            // Origins range from 1 outside the grid to 1 beyond its far side, and from 3 below the
            // lowest height to 4 above the highest. Some therefore start outside the box, some
            // between box and surface, and some under the surface.
            const Vector4 gridOrigin{-1 + (width + 2) * unit(rng),
                                     data.minHeight() - 3 + (data.heightRange() + 7) * unit(rng),
                                     -1 + (depth + 2) * unit(rng), 1};
            // About a quarter of the rays go up, so the surface is also met from below. The normal
            // must still have a positive y then, which the last check in the loop asks of every
            // hit.
            const float down = rng() % 4 == 0 ? 1.0f : -1.0f;
            const float angle = 6.2831853f * unit(rng);
            // With a spread of at most 0.45 the ray rises or falls at least 1 / 0.45, about 2.2,
            // for each unit sideways. A cell triangle climbs at most 0.8 along each axis, or about
            // 1.13 on the diagonal. The ray therefore cannot cross the surface twice, which the
            // comparison with the nearest triangle depends on.
            const float spread = 0.45f * unit(rng);
            const SCollisionRay ray =
                rayManyRay({gridOrigin.x - data.offsetX(), gridOrigin.y - data.offsetY(),
                            gridOrigin.z - data.offsetZ(), 1},
                           {spread * std::cos(angle), down, spread * std::sin(angle), 0});
            // As for meshes: the box test does not let an outside origin cross a slab along an
            // axis the direction hardly moves along.
            if (std::fabs(ray.direction.x) < 0.01f || std::fabs(ray.direction.z) < 0.01f) continue;
            SCOPED_TRACE(testing::Message() << "grid " << g << " ray " << r);
            Vector4 expected{0, 0, 0, 0};
            const bool expectedHit = rayManyFieldOracle(expected, data, ray);
            Vector4 point{9, 9, 9, 9};
            Vector4 normal{9, 9, 9, 9};
            ASSERT_EQ(castRayHeightField(point, normal, field, ray, nullptr), expectedHit);
            ASSERT_EQ(rayHitsHeightField(field, ray, nullptr), expectedHit);
            ++casts;
            if (!expectedHit) continue;
            ++hits;
            Z64_EXPECT_VEC4_NEAR(point, expected.x, expected.y, expected.z, 1.0f, 1e-4f);
            EXPECT_GT(normal.y, 0.0f);
        }
    }
    EXPECT_GT(hits, casts / 4);
    EXPECT_LT(hits, casts);
}

// These rays may be shallow and cross the surface more than once, so no nearest-triangle answer is
// expected of them. The test asks only that the two forms agree on whether there is a hit.
TEST(CollisionRayManyHeightField, YesOrNoAgreesWithTheCastForAnyRay) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    RayManyTestField grid(z64test::heightFieldRandomDiagonals(9, 7, 1.5f, 5));
    ASSERT_NE(grid.data(), nullptr);
    grid.data()->setOffset(1, 2, 3);
    int hits = 0;
    for (int k = 0; k < 400; ++k) {
        const SCollisionRay ray =
            rayManyRay({6 + 12 * unit(rng), 5 + 10 * unit(rng), 5 + 10 * unit(rng), 1},
                       {unit(rng), unit(rng), unit(rng), 0});
        SCollisionRayOptions options;
        // Even rays have no limit and odd ones a limit in [0, 20), so agreement is checked for
        // full and for shortened marches.
        options.maxLength = k % 2 == 0 ? 0.0f : 10 * (unit(rng) + 1);
        Vector4 point{9, 9, 9, 9};
        Vector4 normal{9, 9, 9, 9};
        const bool hit = castRayHeightField(point, normal, grid.field(), ray, &options);
        ASSERT_EQ(rayHitsHeightField(grid.field(), ray, &options), hit) << "ray " << k;
        if (hit) ++hits;
    }
    // At least a tenth of the 400 rays must hit and at least a tenth must miss, or the agreement
    // would say little.
    EXPECT_GT(hits, 40);
    EXPECT_LT(hits, 360);
}

// Unusable rays ----------------------------------------------------------------------------

TEST(CollisionRayManyUnusable, EveryFormMissesAtOnce) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    CollisionTestMesh mesh(z64test::collisionMeshBoxRoom(2), rayManyTree(2, 2), true);
    CollisionTestHull hull(z64test::collisionHullCube());
    RayManyTestField grid(z64test::heightFieldFlat(4, 4, 1.0f, 0.0f));
    ASSERT_NE(mesh.data(), nullptr);
    ASSERT_NE(hull.data(), nullptr);
    ASSERT_NE(grid.data(), nullptr);
    const SCollisionMeshInstance inst = mesh.instance();
    const SCollisionConvex cube = rayManyHullShape(hull, rayManyIdentity());
    // Each ray would hit all three shapes if it were usable.
    const SCollisionRay rays[] = {
        {{nan, 0.5f, 0.5f, 1}, {0, -1, 0, 0}},    {{0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 0}},
        {{0.5f, 0.5f, 0.5f, 1}, {0, -inf, 0, 0}}, {{0.5f, inf, 0.5f, 1}, {0, -1, 0, 0}},
        {{0.5f, 0.5f, 0.5f, 1}, {0, -1, nan, 0}}, {{0.5f, 0.5f, 0.5f, nan}, {0, -1, 0, 0}},
    };
    // Between them the rays hold a NaN or an infinity in the origin or the direction, a direction
    // of zero length, and a NaN in the origin's w alone. They are written out directly because
    // rayManyRay would set w to 1 and would turn the zero direction into NaN.
    for (const SCollisionRay& ray : rays) {
        const std::uint64_t before = heightFieldCastLookups();
        Vector4 point{9, 9, 9, 9};
        // The normal's fill differs from the point's, so a value copied from one output to the
        // other would also be noticed.
        Vector4 normal{7, 7, 7, 7};
        EXPECT_FALSE(castRayMesh(point, normal, inst, ray, nullptr));
        EXPECT_FALSE(rayHitsMesh(inst, ray, false));
        EXPECT_FALSE(castRayConvex(point, normal, cube, ray));
        EXPECT_FALSE(rayHitsConvex(cube, ray));
        EXPECT_FALSE(castRayHeightField(point, normal, grid.field(), ray, nullptr));
        EXPECT_FALSE(rayHitsHeightField(grid.field(), ray, nullptr));
        // The height-field forms must turn these rays away before the first height lookup, not
        // just fail to find a surface.
        EXPECT_EQ(heightFieldCastLookups(), before);
        Z64_EXPECT_VEC4_EQ(point, 9.0f, 9.0f, 9.0f, 9.0f);
        Z64_EXPECT_VEC4_EQ(normal, 7.0f, 7.0f, 7.0f, 7.0f);
    }
    // The usable twin hits every shape.
    const SCollisionRay usable = rayManyRay({0.1f, 0.2f, 0.3f, 1}, {0, -1, 0, 0});
    Vector4 point{9, 9, 9, 9};
    Vector4 normal{9, 9, 9, 9};
    EXPECT_TRUE(castRayMesh(point, normal, inst, usable, nullptr));
    EXPECT_TRUE(castRayConvex(point, normal, cube, usable));
    EXPECT_TRUE(castRayHeightField(point, normal, grid.field(), usable, nullptr));
}

}  // namespace
}  // namespace mgfx
