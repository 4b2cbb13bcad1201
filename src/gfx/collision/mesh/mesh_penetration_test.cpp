// Tests of the mesh penetration query: the entry list, the per-triangle step, the resolution of
// the entries and the front ends, and its agreement with the overlap query on random meshes.
#include "gfx/collision/mesh/mesh_penetration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <type_traits>

#include "gfx/collision/collision_test_expect.h"
#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/convex/collision_hull_test_support.h"
#include "gfx/collision/mesh/collision_mesh_test_support.h"
#include "gfx/collision/mesh/mesh_overlap.h"
#include "gfx/collision/pair/box_triangle.h"
#include "gfx/collision/shape/collision_plane.h"
#include "gfx/collision/shape/collision_transform.h"
#include "gfx/collision/shape/collision_vector.h"
#include "testing/collision_hull_writer.h"
#include "testing/collision_mesh_writer.h"

namespace mgfx {
namespace {

// The list stores points with w 0, so a pair routine's raw output has to lose its w before an
// exact comparison with an entry.
Vector4 meshPenTestW0(const Vector4& v) { return Vector4{v.x, v.y, v.z, 0.0f}; }

// The triangle covers the half of the square -10..10 where x + z <= 0. Its vertex order gives (0,
// 0, 20) x (20, 0, 0) = (0, 400, 0), hence the +y face; swapping two vertices would turn the face
// over and change which cases count as front contacts.
SCollisionTriangle meshPenTestFloorTriangle() {
    // Faces +y: the plane is (0, 1, 0, 0).
    return collisionTestTriangle({-10, 0, -10, 0}, {-10, 0, 10, 0}, {10, 0, -10, 0});
}

// The axes stay as default constructed, and half applies to all three directions. With centre y =
// 0.9 and half = 1 the bottom lies at y = -0.1, which is how the tests below set their depths.
SCollisionBox meshPenTestBox(const Vector4& centre, float half) {
    SCollisionBox box;
    box.centre = centre;
    box.halfExtents = Vector4{half, half, half, 0.0f};
    return box;
}

// Rotation about x then y, uniform scale, translation t.
Matrix4 meshPenTestPlacement(float angleY, float angleX, float scale, const Vector4& t) {
    const Matrix4 turnY = matrixRotationY(angleY);
    const Matrix4 turnX = matrixRotationX(angleX);
    Matrix4 m;
    multiplyMatrix(m.data(), turnX.data(), turnY.data());
    // Scaling the 3x3 part leaves each row a turned mesh axis of length scale. The tests rely on
    // this when they read the world image of mesh +y from row 1 and divide by its length.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) m(r, c) *= scale;
    }
    // Points are row vectors, so the translation sits in the last row. t.w is ignored.
    m(3, 0) = t.x;
    m(3, 1) = t.y;
    m(3, 2) = t.z;
    m(3, 3) = 1.0f;
    return m;
}

float meshPenTestLength3(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// ---------------------------------------------------------------- the list

TEST(CollisionMeshPenetrationList, FullListOverwritesItsLastEntry) {
    CMeshPenetrationList list;
    EXPECT_TRUE(list.empty());
    const SCollisionTriangle triangle = meshPenTestFloorTriangle();
    // Makes one add more than the list can hold. Each add writes its own index into both points,
    // so a slot's contents tell which add filled it.
    for (int i = 0; i < 65; ++i) {
        const float f = static_cast<float>(i);
        list.add(triangle, Vector4{f, 0, 0, 1}, Vector4{0, f, 0, 1});
    }
    EXPECT_EQ(list.count(), 64u);
    // The slot before the last must be untouched: an overflowing add may replace one entry but
    // must not shift the others.
    EXPECT_EQ(list.entry(62).pointShape.x, 62.0f);
    EXPECT_EQ(list.entry(63).pointShape.x, 64.0f);  // the 65th replaced the 64th
    EXPECT_EQ(list.last().pointTriangle.y, 64.0f);
    // Points are kept with w 0.
    EXPECT_EQ(list.entry(10).pointShape.w, 0.0f);
    EXPECT_EQ(list.entry(10).pointTriangle.w, 0.0f);
}

// ---------------------------------------------------------------- one triangle

struct MeshPenTestStepCase {
    // Shown by SCOPED_TRACE when an expectation of this case fails.
    const char* name;
    Vector4 centre;
    // Whether the step must leave an entry in the list; when false, fromPlane has no meaning.
    bool entry;
    bool fromPlane;  // the entry's points are the plane routine's, else the triangle routine's
};

// Runs the step on one triangle, then calls the triangle and plane routines directly on the same
// input and checks which of the two the entry's points came from. The second box spans x from
// -11.9 to -9.9, so it reaches just 0.1 past the edge and its way out is sideways, not along the
// face normal. The third spans y from -1.9 to 0.1, so it touches from below. The fourth has its
// bottom at y = 0.5.
TEST(CollisionMeshPenetrationTriangle, FaceContactsUseThePlaneOthersKeepTheTrianglePoints) {
    const SCollisionTriangle triangle = meshPenTestFloorTriangle();
    const MeshPenTestStepCase cases[] = {
        {"resting face down, sunk 0.1", {0.3f, 0.9f, 0.2f, 0}, true, true},
        {"across the edge x = -10 only", {-10.9f, 0.0f, 0.0f, 0}, true, false},
        // From behind, the plane would report the whole box below the plane (depth 1.9).
        {"touching the back of the face", {0.3f, -0.9f, 0.2f, 0}, true, false},
        {"above the face", {0.3f, 1.5f, 0.2f, 0}, false, false},
    };
    for (const MeshPenTestStepCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SCollisionBox box = meshPenTestBox(c.centre, 1.0f);
        CMeshPenetrationList list;
        SMeshPenetrationLeaf<SCollisionBox> leaf;
        // The leaf holds bare pointers, so the box and the list have to outlive it.
        leaf.shape = &box;
        leaf.list = &list;
        leaf.reach = 1.0f;
        // The step answers false even when it adds an entry, so the return value tells nothing
        // about contact. The list is where the result is read.
        EXPECT_FALSE(meshTrianglePenetrationTest(leaf, triangle));
        ASSERT_EQ(list.count(), c.entry ? 1u : 0u);
        // The direct routine calls below are asserted to report contact, which the case above the
        // face cannot satisfy.
        if (!c.entry) continue;

        Vector4 pt{}, qt{}, pp{}, qp{};
        ASSERT_TRUE(penetrationBoxTriangle(pt, qt, box, triangle, nullptr));
        // Kept without an assertion here, because the plane's answer matters just for the cases
        // that take their points from it.
        const bool planeTouch = penetrationBoxPlane(pp, qp, box, triangle.plane, nullptr);
        const SMeshPenetrationEntry& e = list.entry(0);
        if (c.fromPlane) {
            ASSERT_TRUE(planeTouch);
            // The comparison is exact: the step is expected to store the routine's own result,
            // with nothing but w changed.
            collisionExpectSame4(e.pointShape, meshPenTestW0(pp));
            collisionExpectSame4(e.pointTriangle, meshPenTestW0(qp));
            // The two routines answer with different points here, so the choice shows.
            EXPECT_NE(pp.x, pt.x);
        } else {
            collisionExpectSame4(e.pointShape, meshPenTestW0(pt));
            collisionExpectSame4(e.pointTriangle, meshPenTestW0(qt));
        }
        for (int v = 0; v < 3; ++v)
            collisionExpectSame4(e.triangle.vertices[v], triangle.vertices[v]);
        // The entry has to carry the plane along with the vertices, because the resolution takes
        // the face normals from it.
        collisionExpectSame4(e.triangle.plane, triangle.plane);
    }
}

// ---------------------------------------------------------------- the resolution

// A collector over a box of half extent 1 at centre, identity instance.
struct MeshPenTestRecord {
    // The collector below keeps a pointer to this member. A copied record would still point at the
    // instance of the record it was copied from, so the tests build each record in place.
    SCollisionMeshInstance instance;
    CMeshPenetrationCollector<SCollisionBox> collector;

    // The default centre puts the bottom of the box at y = -0.1, that is 0.1 below a floor at y =
    // 0.
    explicit MeshPenTestRecord(const Vector4& centre = {0, 0.9f, 0, 0}) {
        instance.reset();
        collector.shape = meshPenTestBox(centre, 1.0f);
        collector.instance = &instance;
    }
    // Puts an entry straight into the list without any geometry test, so a test can choose normals
    // and points that need not fit each other or the box. Only the plane of the triangle is set.
    void add(const Vector4& normal, const Vector4& onShape, const Vector4& onTriangle) {
        SCollisionTriangle t;
        t.plane = normal;
        collector.list.add(t, onShape, onTriangle);
    }
};

TEST(CollisionMeshPenetrationResolve, NoDirectionAnswersFalseAndWritesNothing) {
    const Vector4 sentinel{7, 7, 7, 7};
    {
        MeshPenTestRecord r;
        // The output points live in the collector itself, so they get the sentinel too, to show
        // that a failed resolution leaves them alone.
        r.collector.pointShape = sentinel;
        Vector4 normal = sentinel;
        EXPECT_FALSE(resolveMeshPenetration(r.collector, &normal));  // empty
        collisionExpectSame4(normal, sentinel);
    }
    {
        // One entry whose points coincide: N and D are both zero.
        MeshPenTestRecord r;
        // The plane normal is (0, 1, 0), yet N is zero: a face whose two points coincide adds
        // nothing to it. D, the triangle point minus the shape point, is zero as well, so no
        // direction is left.
        r.add({0, 1, 0, 0}, {1, 0, 2, 0}, {1, 0, 2, 0});
        r.collector.pointShape = sentinel;
        r.collector.pointMesh = sentinel;
        Vector4 normal = sentinel;
        EXPECT_FALSE(resolveMeshPenetration(r.collector, &normal));
        collisionExpectSame4(r.collector.pointShape, sentinel);
        collisionExpectSame4(r.collector.pointMesh, sentinel);
        collisionExpectSame4(normal, sentinel);
    }
}

TEST(CollisionMeshPenetrationResolve, CancellingNormalsFallBackToTheSeparations) {
    MeshPenTestRecord r;
    // Opposite faces, equal distances, both pairs separated along +x.
    r.add({0, 1, 0, 0}, {0, 0, 0, 0}, {0.5f, 0, 0, 0});
    // Each pair gives the separation (0.5, 0, 0), while the normals +y and -y cancel. The
    // direction is then u = (1, 0, 0), and the reported normal is its negative.
    r.add({0, -1, 0, 0}, {0, 1, 0, 0}, {0.5f, 1, 0, 0});
    Vector4 normal{};
    ASSERT_TRUE(resolveMeshPenetration(r.collector, &normal));
    collisionExpectNear4(normal, {-1, 0, 0, 0}, 1e-6f);
}

TEST(CollisionMeshPenetrationResolve, CosineOfExactlyPointThreeBlends) {
    // D = (dx, 0.3, 0) of length exactly 1 in float, N = (0, 1, 0): their cosine is 0.3f.
    float dx = std::sqrt(1.0f - 0.09f);
    // Moves dx by one representable float at a time, down when the sum of squares is above 1 and
    // up when it is below. With a length of exactly 1, normalising D leaves its y at 0.3f, so the
    // cosine lands on the threshold itself and the test can tell an inclusive comparison from a
    // strict one.
    for (int i = 0; i < 8 && 0.3f * 0.3f + dx * dx != 1.0f; ++i) {
        dx = std::nextafter(dx, 0.3f * 0.3f + dx * dx > 1.0f ? 0.0f : 2.0f);
    }
    // Stops the test if the eight steps found no such dx; the boundary case would otherwise be
    // checking some neighbouring cosine.
    ASSERT_EQ(0.3f * 0.3f + dx * dx, 1.0f);
    ASSERT_EQ(std::sqrt(0.3f * 0.3f + dx * dx), 1.0f);

    struct {
        float y;
        bool blended;
    } cases[] = {{0.3f, true}, {0.29f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        MeshPenTestRecord r;
        // 0.29 is far enough below the threshold for rounding not to matter, so a plain square
        // root does for that case.
        const float x = c.blended ? dx : std::sqrt(1.0f - c.y * c.y);
        // The shape point is the origin, so the triangle point is D itself.
        r.add({0, 1, 0, 0}, {0, 0, 0, 0}, {x, c.y, 0, 0});
        Vector4 normal{};
        ASSERT_TRUE(resolveMeshPenetration(r.collector, &normal));
        if (c.blended) {
            // -(D + N) normalised.
            const float length = std::sqrt(dx * dx + 1.3f * 1.3f);
            // With dx about 0.954 the length is sqrt(0.91 + 1.69), about 1.612, and the normal
            // comes out near (-0.592, -0.806, 0).
            collisionExpectNear4(normal, {-dx / length, -1.3f / length, 0, 0}, 1e-5f);
        } else {
            // Below the threshold D has no part in the answer. The result is N negated, and
            // negating its zero components gives -0.
            collisionExpectSame4(normal, {-0.0f, -1, -0.0f, 0});
        }
    }
}

// Projected on u, the triangle points lie at -0.1, 0 and 0 and the shape points at -0.2, -0.3 and
// -0.1. The depth is therefore 0 - (-0.3) = 0.3, taken over all entries rather than from one pair.
TEST(CollisionMeshPenetrationResolve, BlendedDepthFromExtremesFirstHighestTriangleWins) {
    MeshPenTestRecord r;
    // All along +y: u = (0, 1, 0). Triangle points 1 and 2 share the highest projection 0.
    r.add({0, 1, 0, 0}, {5, -0.2f, 0, 0}, {5, -0.1f, 0, 0});
    r.add({0, 1, 0, 0}, {1, -0.3f, 2, 0}, {1, 0, 2, 0});
    // This entry ties with the one before it for the highest triangle point. Its different x and z
    // show which of the two was kept: the earlier one has to win, so the answer depends on the
    // order of the entries.
    r.add({0, 1, 0, 0}, {3, -0.1f, 4, 0}, {3, 0, 4, 0});
    Vector4 normal{};
    ASSERT_TRUE(resolveMeshPenetration(r.collector, &normal));
    collisionExpectNear4(normal, {0, -1, 0, 0}, 1e-6f);
    collisionExpectSame4(r.collector.pointMesh, {1, 0, 2, 0});
    // Lowest shape point -0.3 against the highest triangle point 0.
    collisionExpectNear4(r.collector.pointShape, {1, -0.3f, 2, 0}, 1e-6f);
}

TEST(CollisionMeshPenetrationResolve, SteepSeparationUsesTheShapesOwnDeepestPoint) {
    // N = (0, 1, 0); D leans almost level, so the cosine stays below 0.3 and u = N. The box's
    // deepest level along u is its bottom, y = -0.1; the point below the mesh point (2, 0, 0)
    // there is clamped onto the box at x = 1.
    MeshPenTestRecord r({0, 0.9f, 0, 0});
    // D = (1, 0.1, 0) has length about 1.005, so its cosine with N is about 0.0995, well under
    // 0.3.
    r.add({0, 1, 0, 0}, {1, -0.1f, 0, 0}, {2, 0, 0, 0});
    Vector4 normal{};
    ASSERT_TRUE(resolveMeshPenetration(r.collector, &normal));
    collisionExpectNear4(normal, {0, -1, 0, 0}, 1e-6f);
    collisionExpectSame4(r.collector.pointMesh, {2, 0, 0, 0});
    // Going 0.1 down from the mesh point gives (2, -0.1, 0), which lies outside the box; its x is
    // then brought back from 2 to 1.
    collisionExpectNear3(r.collector.pointShape, {1, -0.1f, 0, 0}, 1e-6f);
    // Without a normal output the points are still written.
    MeshPenTestRecord again({0, 0.9f, 0, 0});
    again.add({0, 1, 0, 0}, {1, -0.1f, 0, 0}, {2, 0, 0, 0});
    ASSERT_TRUE(resolveMeshPenetration(again.collector, nullptr));
    collisionExpectSame4(again.collector.pointShape, r.collector.pointShape);
}

TEST(CollisionMeshPenetrationResolve, NormalIsTurnedByTheInstanceAndNormalised) {
    MeshPenTestRecord r;
    // The matrix carries a scale of 2.5, so a direction turned by it comes out 2.5 long unless it
    // is normalised afterwards.
    r.instance.matrix = meshPenTestPlacement(0.6f, -0.4f, 2.5f, {3, 4, 5, 1});
    r.add({0, 1, 0, 0}, {0, -0.1f, 0, 0}, {0, 0, 0, 0});
    Vector4 normal{};
    ASSERT_TRUE(resolveMeshPenetration(r.collector, &normal));
    const Matrix4& m = r.instance.matrix;
    // Row 1 is the world image of mesh +y; dividing by the scale gives the unit vector the answer
    // is compared with.
    const Vector4 up{m(1, 0) / 2.5f, m(1, 1) / 2.5f, m(1, 2) / 2.5f, 0};
    collisionExpectNear4(normal, {-up.x, -up.y, -up.z, 0}, 1e-5f);
    // The points stay in the mesh frame until moved out.
    collisionExpectSame4(r.collector.pointMesh, {0, 0, 0, 0});
    Vector4 ps{}, pm{};
    // The world points go to separate outputs, so this move is a step of its own after the
    // resolution. The mesh point is the mesh origin, which lands on the translation (3, 4, 5) with
    // w 1.
    meshPenetrationToWorld(r.collector, ps, pm, m);
    collisionExpectNear4(pm, {3, 4, 5, 1}, 1e-6f);
}

// ---------------------------------------------------------------- the query

struct MeshPenTestFloor {
    CollisionTestMesh mesh{z64test::collisionMeshFloor(4, 10.0f), {}, true};
    SCollisionMeshInstance instance;
    // Used for both the matrix and instance.scale, which have to agree.
    float scale = 1.6f;

    MeshPenTestFloor() {
        instance = mesh.instance();
        instance.matrix = meshPenTestPlacement(0.7f, 0.5f, scale, {2, -3, 1, 1});
        instance.scale = scale;
    }
    // A box of half extent 1 in the mesh frame resting on the floor sunk by depth (mesh units),
    // moved into the world.
    SCollisionBox box(float depth) const {
        // The bottom of the box is at y = -depth in the mesh frame. A negative depth lifts it
        // clear of the floor: -0.5 leaves a gap of 0.5 mesh units, or 0.8 in the world at scale
        // 1.6.
        SCollisionBox b = meshPenTestBox({0.35f, 1.0f - depth, -0.4f, 0}, 1.0f);
        transform(b, instance.matrix);
        return b;
    }
    // The floor's up direction in the world: row 1 of the placement with its scale divided out.
    Vector4 worldUp() const {
        const Matrix4& m = instance.matrix;
        const Vector4 up{m(1, 0), m(1, 1), m(1, 2), 0};
        const float length = meshPenTestLength3(up);
        return {up.x / length, up.y / length, up.z / length, 0};
    }
};

TEST(CollisionMeshPenetrationQuery, BoxOnATurnedScaledFloor) {
    MeshPenTestFloor f;
    ASSERT_TRUE(f.mesh.ok());
    Vector4 ps{}, pm{}, normal{};
    ASSERT_TRUE(computeMeshPenetration(ps, pm, f.box(0.1f), f.instance, &normal));
    const Vector4 up = f.worldUp();
    collisionExpectNear4(normal, {-up.x, -up.y, -up.z, 0}, 1e-4f);
    EXPECT_EQ(ps.w, 1.0f);
    EXPECT_EQ(pm.w, 1.0f);
    // The mesh point lies on the floor, the shape point the depth below it along the normal.
    const Vector4 origin{f.instance.matrix(3, 0), f.instance.matrix(3, 1), f.instance.matrix(3, 2),
                         0};
    // The instance's translation is the image of the mesh origin, which lies on the floor. The
    // offset from it to a floor point therefore has no component along up.
    const Vector4 rel{pm.x - origin.x, pm.y - origin.y, pm.z - origin.z, 0};
    EXPECT_NEAR(rel.x * up.x + rel.y * up.y + rel.z * up.z, 0.0f, 1e-4f);
    const Vector4 sep{ps.x - pm.x, ps.y - pm.y, ps.z - pm.z, 0};
    // The depth was given in mesh units, so in the world the points lie 0.1 * 1.6 = 0.16 apart.
    collisionExpectNear3(
        sep, {normal.x * 0.1f * f.scale, normal.y * 0.1f * f.scale, normal.z * 0.1f * f.scale, 0},
        1e-4f);
}

TEST(CollisionMeshPenetrationQuery, MeshFirstExchangesPointsAndNegatesTheNormal) {
    MeshPenTestFloor f;
    const SCollisionBox box = f.box(0.2f);
    Vector4 ps{}, pm{}, normal{};
    ASSERT_TRUE(computeMeshPenetration(ps, pm, box, f.instance, &normal));
    Vector4 pm2{}, ps2{}, normal2{};
    // The outputs follow the order of the arguments: the first point belongs to the first object,
    // here the mesh.
    ASSERT_TRUE(computeMeshPenetration(pm2, ps2, f.instance, box, &normal2));
    // The equality is exact, so both orders have to rest on the same computation, with the
    // exchange done at the end.
    collisionExpectSame4(ps2, ps);
    collisionExpectSame4(pm2, pm);
    // Only x, y and z change sign; w is passed through.
    collisionExpectSame4(normal2, {-normal.x, -normal.y, -normal.z, normal.w});

    // No normal output, in both orders: the same points.
    Vector4 a{}, b{};
    ASSERT_TRUE(computeMeshPenetration(a, b, box, f.instance, nullptr));
    collisionExpectSame4(a, ps);
    collisionExpectSame4(b, pm);
    ASSERT_TRUE(computeMeshPenetration(a, b, f.instance, box, nullptr));
    collisionExpectSame4(a, pm);
    collisionExpectSame4(b, ps);
}

TEST(CollisionMeshPenetrationQuery, ApartLeavesEveryOutputAlone) {
    MeshPenTestFloor f;
    const Vector4 sentinel{7, 7, 7, 7};
    Vector4 a = sentinel, b = sentinel, normal = sentinel;
    // The box hangs above the floor. Both argument orders write to the same three variables, so a
    // stray write by either call would show against the sentinel.
    EXPECT_FALSE(computeMeshPenetration(a, b, f.box(-0.5f), f.instance, &normal));
    EXPECT_FALSE(computeMeshPenetration(a, b, f.instance, f.box(-0.5f), &normal));
    collisionExpectSame4(a, sentinel);
    collisionExpectSame4(b, sentinel);
    collisionExpectSame4(normal, sentinel);
}

// ---------------------------------------------------------------- agreement with overlap

std::mt19937& meshPenTestRng() {
    // One generator shared by the helpers below. The agreement test seeds it again before drawing,
    // so a test's shapes do not depend on which tests ran earlier.
    static std::mt19937 rng(20261220u);
    return rng;
}

float meshPenTestUniform(float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(meshPenTestRng());
}

Vector4 meshPenTestPoint(float extent) {
    // Braced initialisation evaluates from left to right, so the draws go to x, y and z in that
    // order.
    return {meshPenTestUniform(-extent, extent), meshPenTestUniform(-extent, extent),
            meshPenTestUniform(-extent, extent), 0};
}

Vector4 meshPenTestUnit() {
    // Draws from the cube until the point falls inside the unit ball, since normalising all cube
    // points would favour the directions of its corners. Points within 0.2 of the centre are
    // dropped too, which keeps the division well away from zero.
    for (;;) {
        const Vector4 v = meshPenTestPoint(1.0f);
        const float length = meshPenTestLength3(v);
        if (length > 0.2f && length <= 1.0f) return {v.x / length, v.y / length, v.z / length, 0};
    }
}

void meshPenTestRandomShape(SCollisionBox& s, const Vector4& c) {
    const Matrix4 turn = matrixRotationXYZ(meshPenTestUniform(-3, 3), meshPenTestUniform(-3, 3),
                                           meshPenTestUniform(-3, 3));
    // The rows of a rotation matrix are orthonormal, so they serve directly as the axes of the
    // box.
    s.setFromAxes(c, {turn(0, 0), turn(0, 1), turn(0, 2), 0},
                  {turn(1, 0), turn(1, 1), turn(1, 2), 0}, {turn(2, 0), turn(2, 1), turn(2, 2), 0},
                  {meshPenTestUniform(0.2f, 1.2f), meshPenTestUniform(0.2f, 1.2f),
                   meshPenTestUniform(0.2f, 1.2f), 0});
}
void meshPenTestRandomShape(SCollisionAABB& s, const Vector4& c) {
    const Vector4 h{meshPenTestUniform(0.2f, 1.2f), meshPenTestUniform(0.2f, 1.2f),
                    meshPenTestUniform(0.2f, 1.2f), 0};
    // The maximum is passed before the minimum. The half extents are at least 0.2, so the two
    // cannot cross.
    s.set({c.x + h.x, c.y + h.y, c.z + h.z, 0}, {c.x - h.x, c.y - h.y, c.z - h.z, 0});
}
void meshPenTestRandomShape(SCollisionCapsule& s, const Vector4& c) {
    s.set(c, meshPenTestUnit(), meshPenTestUniform(0.1f, 1.2f), meshPenTestUniform(0.1f, 0.8f));
}
void meshPenTestRandomShape(SCollisionCylinder& s, const Vector4& c) {
    s.set(c, meshPenTestUnit(), meshPenTestUniform(0.1f, 1.2f), meshPenTestUniform(0.2f, 0.8f));
}
void meshPenTestRandomShape(SCollisionSegment& s, const Vector4& c) {
    const Vector4 d = meshPenTestUnit();
    const float h = meshPenTestUniform(0.5f, 3.0f);
    // The segment is centred on c, and h is half its length, so lengths run from 1 to 6.
    s.p0 = {c.x - d.x * h, c.y - d.y * h, c.z - d.z * h, 0};
    s.p1 = {c.x + d.x * h, c.y + d.y * h, c.z + d.z * h, 0};
}
void meshPenTestRandomShape(SCollisionSphere& s, const Vector4& c) {
    s.centre = c;
    s.radius = meshPenTestUniform(0.1f, 1.2f);
}
void meshPenTestRandomShape(SCollisionTriangle& s, const Vector4& c) {
    for (;;) {
        const Vector4 a = meshPenTestPoint(1.2f);
        const Vector4 b = meshPenTestPoint(1.2f);
        const Vector4 d = meshPenTestPoint(1.2f);
        const Vector4 p0{c.x + a.x, c.y + a.y, c.z + a.z, 0};
        const Vector4 p1{c.x + b.x, c.y + b.y, c.z + b.z, 0};
        const Vector4 p2{c.x + d.x, c.y + d.y, c.z + d.z, 0};
        // The offsets a, b and d are used without c, because a common translation cancels out of
        // the edges.
        const Vector4 n = cross(Vector4{b.x - a.x, b.y - a.y, b.z - a.z, 0},
                                Vector4{d.x - a.x, d.y - a.y, d.z - a.z, 0});
        // The length of n is twice the area, so triangles of area below 0.15 are drawn again. A
        // sliver would have a poorly defined plane normal.
        if (meshPenTestLength3(n) < 0.3f) continue;
        s.setFromPoints(p0, p1, p2);
        return;
    }
}
// Places a hull the shape must already hold; the caller copies one in first. Only the matrix, the
// scale and the bounds are set here.
void meshPenTestRandomShape(SCollisionConvex& s, const Vector4& c) {
    const float scale = meshPenTestUniform(0.4f, 2.0f);
    Matrix4 m = matrixRotationXYZ(meshPenTestUniform(-3, 3), meshPenTestUniform(-3, 3),
                                  meshPenTestUniform(-3, 3));
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) m(r, k) *= scale;
    }
    m(3, 0) = c.x;
    m(3, 1) = c.y;
    m(3, 2) = c.z;
    s.matrix = m;
    s.scale = scale;
    // Has to come after the matrix is set, since the bounds are those of the placed hull.
    s.computeBounds(s.worldBounds);
}

// These overloads move a shape by d without turning or resizing it, so axes, radii and extents
// stay as they are. The w components are kept and d.w is ignored.
void meshPenTestShift(SCollisionBox& s, const Vector4& d) {
    s.centre = {s.centre.x + d.x, s.centre.y + d.y, s.centre.z + d.z, s.centre.w};
}
void meshPenTestShift(SCollisionAABB& s, const Vector4& d) {
    s.max = {s.max.x + d.x, s.max.y + d.y, s.max.z + d.z, s.max.w};
    s.min = {s.min.x + d.x, s.min.y + d.y, s.min.z + d.z, s.min.w};
}
void meshPenTestShift(SCollisionCapsule& s, const Vector4& d) {
    s.centre = {s.centre.x + d.x, s.centre.y + d.y, s.centre.z + d.z, s.centre.w};
}
void meshPenTestShift(SCollisionCylinder& s, const Vector4& d) {
    s.centre = {s.centre.x + d.x, s.centre.y + d.y, s.centre.z + d.z, s.centre.w};
}
void meshPenTestShift(SCollisionSegment& s, const Vector4& d) {
    s.p0 = {s.p0.x + d.x, s.p0.y + d.y, s.p0.z + d.z, s.p0.w};
    s.p1 = {s.p1.x + d.x, s.p1.y + d.y, s.p1.z + d.z, s.p1.w};
}
void meshPenTestShift(SCollisionSphere& s, const Vector4& d) {
    s.centre = {s.centre.x + d.x, s.centre.y + d.y, s.centre.z + d.z, s.centre.w};
}
void meshPenTestShift(SCollisionTriangle& s, const Vector4& d) { s.translate(d); }
void meshPenTestShift(SCollisionConvex& s, const Vector4& d) {
    s.matrix(3, 0) += d.x;
    s.matrix(3, 1) += d.y;
    s.matrix(3, 2) += d.z;
    // The bounds are stored apart from the matrix, so they have to be refreshed with each move or
    // they would describe the old position.
    s.computeBounds(s.worldBounds);
}

// Whether segment p q crosses triangle t, in double precision.
bool meshPenTestSegmentCrosses(const Vector4& p, const Vector4& q, const SCollisionTriangle& t) {
    const double a[3] = {t.vertices[0].x, t.vertices[0].y, t.vertices[0].z};
    const double e1[3] = {t.vertices[1].x - a[0], t.vertices[1].y - a[1], t.vertices[1].z - a[2]};
    const double e2[3] = {t.vertices[2].x - a[0], t.vertices[2].y - a[1], t.vertices[2].z - a[2]};
    // Both coordinates are widened before the subtraction, so the difference is not rounded to
    // float first.
    const double d[3] = {double{q.x} - p.x, double{q.y} - p.y, double{q.z} - p.z};
    const double s[3] = {p.x - a[0], p.y - a[1], p.z - a[2]};
    auto crossd = [](const double* u, const double* v, double* o) {
        o[0] = u[1] * v[2] - u[2] * v[1];
        o[1] = u[2] * v[0] - u[0] * v[2];
        o[2] = u[0] * v[1] - u[1] * v[0];
    };
    auto dotd = [](const double* u, const double* v) {
        return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    };
    double h[3], k[3];
    crossd(d, e2, h);
    const double det = dotd(e1, h);
    // det is zero when the segment runs parallel to the triangle's plane or the triangle has no
    // area. Such a segment counts as not crossing, even when it lies within the plane.
    if (std::fabs(det) < 1e-15) return false;
    const double u = dotd(s, h) / det;
    crossd(s, e1, k);
    const double v = dotd(d, k) / det;
    const double w = dotd(e2, k) / det;
    // u and v place the hit within the triangle and w along the segment; borders and ends count as
    // hits. For triangle (0,0,0), (1,0,0), (0,1,0) and the segment from (0.25, 0.25, 1) to (0.25,
    // 0.25, -1), det = 2, u = v = 0.25 and w = 0.5, so they cross.
    return u >= 0 && v >= 0 && u + v <= 1 && w >= 0 && w <= 1;
}

// Two triangles meet when an edge of one crosses the other.
bool meshPenTestTrianglesMeet(const SCollisionTriangle& a, const SCollisionTriangle& b) {
    // Tests all six edges, since either triangle may pierce the other with just one of its own.
    // The remainder closes the loop from vertex 2 back to vertex 0.
    for (int i = 0; i < 3; ++i) {
        if (meshPenTestSegmentCrosses(a.vertices[i], a.vertices[(i + 1) % 3], b)) return true;
        if (meshPenTestSegmentCrosses(b.vertices[i], b.vertices[(i + 1) % 3], a)) return true;
    }
    return false;
}

// The overlap oracle: the overlap query, except for a triangle, whose fast overlap test also
// accepts triangles that pass near each other; every mesh triangle is then checked exactly.
template <class Shape>
bool meshPenTestOverlap(const Shape& shape, const SCollisionMeshInstance& mesh) {
    if constexpr (std::is_same_v<Shape, SCollisionTriangle>) {
        // The triangles in the mesh data are in the mesh frame, so the shape is brought there once
        // rather than moving each triangle out.
        const SCollisionTriangle inMesh = SMeshQueryFrame(mesh).toMesh(shape);
        const CCollisionMeshData& data = *mesh.meshData;
        for (std::uint32_t t = 0; t < data.triangleCount(); ++t) {
            SCollisionTriangle triangle;
            data.leafTriangle(triangle, t, mesh.flipWinding != 0);
            if (meshPenTestTrianglesMeet(inMesh, triangle)) return true;
        }
        return false;
    } else {
        return overlapsMesh(shape, mesh);
    }
}

// Overlap answers that no small move of the shape changes.
template <class Shape>
bool meshPenTestClearOfTouching(const Shape& shape, const SCollisionMeshInstance& mesh,
                                bool answer) {
    // Shapes within about 0.03 world units of changing their answer are left out. There the
    // overlap and penetration queries may disagree through their tolerances without either being
    // wrong.
    const float step = 0.03f;
    const Vector4 moves[6] = {{step, 0, 0, 0},  {-step, 0, 0, 0}, {0, step, 0, 0},
                              {0, -step, 0, 0}, {0, 0, step, 0},  {0, 0, -step, 0}};
    for (const Vector4& move : moves) {
        Shape moved = shape;
        meshPenTestShift(moved, move);
        if (meshPenTestOverlap(moved, mesh) != answer) return false;
    }
    return true;
}

// The same answer from every triangle of the mesh stepped in table order, without the tree.
template <class Shape>
void meshPenTestExpectBruteForce(const Shape& shape, const SCollisionMeshInstance& mesh,
                                 const Vector4& ps, const Vector4& pm, const Vector4& normal) {
    const SMeshQueryFrame frame(mesh);
    using Local = std::decay_t<decltype(frame.toMesh(shape))>;
    // Local can differ from Shape: bounds become a box in the mesh frame, so the collector is
    // built for whatever type toMesh returns.
    CMeshPenetrationCollector<Local> all;
    all.shape = frame.toMesh(shape);
    all.instance = &mesh;
    SMeshPenetrationLeaf<Local> leaf{&all.shape, &all.list, 1.0f};
    const CCollisionMeshData& data = *mesh.meshData;
    // A full list overwrites its last entry, so a larger mesh could lose entries and the
    // comparison would no longer cover all triangles.
    ASSERT_LE(data.triangleCount(), CMeshPenetrationList::kCapacity);
    for (std::uint32_t t = 0; t < data.triangleCount(); ++t) {
        SCollisionTriangle triangle;
        // The winding has to match the instance's flag, because it decides which way each
        // triangle's plane faces.
        data.leafTriangle(triangle, t, mesh.flipWinding != 0);
        meshTrianglePenetrationTest(leaf, triangle);
    }
    Vector4 n{}, a{}, b{};
    ASSERT_TRUE(resolveMeshPenetration(all, &n));
    meshPenetrationToWorld(all, a, b, mesh.matrix);
    // The tolerance leaves room for the two paths adding the same entries in a different order,
    // which rounds the sums differently.
    collisionExpectNear4(a, ps, 2e-3f, "point on the shape");
    collisionExpectNear4(b, pm, 2e-3f, "point on the mesh");
    collisionExpectNear4(n, normal, 2e-3f, "normal");
}

// Placements 0 and 1 keep the matrix the mesh gives, differing in the flag passed to it. Placement
// 2 turns and moves the mesh, and 3 also scales it, so there the scale field is set to match the
// matrix.
SCollisionMeshInstance meshPenTestInstance(const CollisionTestMesh& mesh, int placement) {
    SCollisionMeshInstance inst = mesh.instance(placement == 1);
    if (placement == 2) inst.matrix = meshPenTestPlacement(0.9f, -0.3f, 1.0f, {0.5f, -1, 2, 1});
    if (placement == 3) {
        inst.matrix = meshPenTestPlacement(-1.2f, 0.6f, 1.7f, {-1, 0.5f, 0.2f, 1});
        inst.scale = 1.7f;
    }
    return inst;
}

template <class Shape>
void meshPenTestAgreement(std::uint32_t seed, int cases, const SCollisionConvex* hull = nullptr) {
    // Starts the sequence afresh, so a failing case can be repeated by running its test alone.
    meshPenTestRng().seed(seed);
    int touching = 0;
    int apart = 0;
    for (std::uint32_t m = 0; m < 4; ++m) {
        CollisionTestMesh mesh(z64test::collisionMeshSoup(seed + m, 40, 3.0f, 1.5f),
                               z64test::collisionMeshSoupOptions(seed + m), (m & 1) != 0);
        ASSERT_TRUE(mesh.ok());
        for (int placement = 0; placement < 4; ++placement) {
            const SCollisionMeshInstance inst = meshPenTestInstance(mesh, placement);
            for (int i = 0; i < cases; ++i) {
                Shape shape{};
                if (hull != nullptr) {
                    // The assignment compiles just for the convex shape, hence the compile-time
                    // branch. Each case gets a fresh copy of the hull, which is then placed at
                    // random.
                    if constexpr (std::is_same_v<Shape, SCollisionConvex>) shape = *hull;
                }
                // Around the mesh's placement.
                const Vector4 local = meshPenTestPoint(4.0f);
                // The point is drawn in the mesh frame and moved out with w 1, so shapes stay
                // around the mesh however it is turned, moved or scaled.
                const Vector4 c = inst.matrix.transform(Vector4{local.x, local.y, local.z, 1});
                meshPenTestRandomShape(shape, Vector4{c.x, c.y, c.z, 0});
                const bool overlap = meshPenTestOverlap(shape, inst);
                // A case too close to touching is dropped and enters neither count.
                if (!meshPenTestClearOfTouching(shape, inst, overlap)) continue;
                Vector4 ps{}, pm{}, normal{};
                const bool pen = computeMeshPenetration(ps, pm, shape, inst, &normal);
                EXPECT_EQ(pen, overlap)
                    << "mesh " << m << " placement " << placement << " case " << i;
                if (pen) {
                    ++touching;
                    EXPECT_NEAR(meshPenTestLength3(normal), 1.0f, 1e-4f);
                    EXPECT_EQ(ps.w, 1.0f);
                    EXPECT_EQ(pm.w, 1.0f);
                    meshPenTestExpectBruteForce(shape, inst, ps, pm, normal);
                } else {
                    ++apart;
                }
            }
        }
    }
    // Both answers occur often enough for the agreement to mean something.
    EXPECT_GE(touching, 12);
    // Four meshes in four placements give 16 * cases attempts, 160 for ten cases. Without these
    // minimums a test whose shapes all missed, or all hit, would still pass.
    EXPECT_GE(apart, 12);
}

// The seeds lie 100 apart and each test uses four in a row, so no two shapes run on the same mesh
// seed.
TEST(CollisionMeshPenetrationAgreement, Box) { meshPenTestAgreement<SCollisionBox>(100, 10); }
TEST(CollisionMeshPenetrationAgreement, Bounds) { meshPenTestAgreement<SCollisionAABB>(200, 10); }
TEST(CollisionMeshPenetrationAgreement, Capsule) {
    meshPenTestAgreement<SCollisionCapsule>(300, 7);
}
TEST(CollisionMeshPenetrationAgreement, Cylinder) {
    meshPenTestAgreement<SCollisionCylinder>(400, 10);
}
TEST(CollisionMeshPenetrationAgreement, Segment) {
    meshPenTestAgreement<SCollisionSegment>(500, 10);
}
TEST(CollisionMeshPenetrationAgreement, Sphere) { meshPenTestAgreement<SCollisionSphere>(600, 10); }
TEST(CollisionMeshPenetrationAgreement, Triangle) {
    meshPenTestAgreement<SCollisionTriangle>(700, 10);
}
TEST(CollisionMeshPenetrationAgreement, Polyhedron) {
    CollisionTestHull hull(z64test::collisionHullCube());
    ASSERT_TRUE(hull.ok());
    // Serves as a pattern: each case copies it and replaces its matrix, scale and bounds, keeping
    // the hull.
    const SCollisionConvex shape = hull.shape();
    meshPenTestAgreement<SCollisionConvex>(800, 7, &shape);
}

}  // namespace
}  // namespace mgfx
