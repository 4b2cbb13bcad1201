// Tests of the collision space: membership, numbering, the dirty queue and references, segment and
// height queries against every shape kind, group filters, character sweeps and moves.
#include "gfx/collision/collision_space.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gfx/collision/collision_callback.h"
#include "gfx/collision/collision_character.h"
#include "gfx/collision/convex/collision_hull_test_support.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/shape/collision_shape.h"
#include "gfx/collision/world/collision_world.h"
#include "gfx/model/gfx_math.h"
#include "testing/collision_mesh_writer.h"
#include "testing/collision_space_fake.h"
#include "testing/collision_world_fixture.h"
#include "testing/height_field_writer.h"

namespace mgfx {
namespace {

// Builds a collision world with one space for the tests, fills it with proxies and characters, and
// checks what its queries, numbering, dirty queue, callbacks and sweeps report. The fixture's
// helpers make a shape, and put() keeps its reference, sets its group and makes it both a member
// and visible to queries. Expected values come from plain geometry on small shapes, so they can be
// worked out by hand. Members stay queued as dirty until a pass runs, so tests that count queue
// entries run a pass first. The constant here is what a height query answers when it finds no
// surface, and it is compared exactly.
constexpr float kSpaceTestNoHeight = 3.4028235e38f;

// Drops the references it was given when it goes.
struct SpaceTestRefs {
    // One entry is one reference owed, so an object handed to keep() twice would be released
    // twice.
    std::vector<CResource*> held;
    template <class T>
    T* keep(T* r) {
        // A null result passes through unrecorded, so a create call can be wrapped directly and
        // the caller can still test for null.
        if (r != nullptr) held.push_back(r);
        return r;
    }
    ~SpaceTestRefs() {
        // Newest first: whatever was made from or put into an older object lets go before that
        // object does.
        for (auto it = held.rbegin(); it != held.rend(); ++it) (*it)->release();
    }
};

class CollisionSpaceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(scoped.world(), nullptr); }

    // The hull outlives the world: the world's spaces hold their members until it goes.
    CollisionTestHull cube{z64test::collisionHullCube()};
    z64test::ScopedCollisionWorld scoped;
    CCollisionWorld& world = *scoped.world();
    // Declared after scoped, so it is destroyed before it and its references are released while
    // the world still exists.
    SpaceTestRefs refs;
    // The first reference kept, and so the last one released, after those of the proxies and
    // characters.
    CCollisionSpace* space = refs.keep(world.createSpace(128, nullptr));

    // Takes over the creation reference, so pass only a proxy that has not been through
    // refs.keep(). The two space calls do different jobs: addProxy makes a member, and
    // insertBroadPhase lets queries find it.
    CCollisionProxy* put(CCollisionProxy* proxy, std::uint32_t group = 1) {
        EXPECT_NE(proxy, nullptr);
        refs.keep(proxy);
        proxy->setGroup(group);
        space->addProxy(proxy);
        space->insertBroadPhase(proxy);
        return proxy;
    }
    // Returns a proxy whose reference the caller must still hand to put() or refs.keep(), as do
    // sphere() and hull().
    CCollisionProxy* box(Vector4 centre, Vector4 half, float yTurn = 0.0f) {
        SCollisionBox b;
        const Matrix4 r = matrixRotationXYZ(0.0f, yTurn, 0.0f);
        Vector4 axes[3];
        // The first three rows of the rotation matrix are the box's axes, each taken whole as a
        // Vector4.
        std::memcpy(axes, r.data(), sizeof axes);
        b.set(centre, axes, half);
        return world.createBoxProxy(b);
    }
    CCollisionProxy* sphere(Vector4 centre, float radius) {
        return world.createSphereProxy(SCollisionSphere{centre, radius});
    }
    // The unit cube scaled by 2 (half extent 1) about centre.
    CCollisionProxy* hull(Vector4 centre) {
        SCollisionConvex c = cube.placed(
            Matrix4{{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, centre.x, centre.y, centre.z, 1}}, 2.0f);
        // The world bounds are taken from the hull as placed, so this has to follow placed() and
        // come before the proxy is made.
        c.computeBounds(c.worldBounds);
        return world.createPolyhedronProxy(c);
    }
    CCollisionMeshData* quadMesh() {
        // The triangle 0, 1, 2 is flat at height 0 where x is at least z. The triangle 0, 2, 3
        // rises towards the corner (0, 10), with height (z - x) / 4: at (2, 8) that is 1.5.
        const std::vector<std::uint8_t> block = z64test::collisionMeshBlock(
            {{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 2.5f, 10}}, {{0, 1, 2}, {0, 2, 3}}});
        return refs.keep(world.createMeshData(block.data(), block.size()));
    }
    // Scaled by s, then moved along x.
    static SCollisionMeshInstance placedMesh(CCollisionMeshData* mesh, float s, float x) {
        SCollisionMeshInstance placed;
        // The same s goes into the matrix and into the scale field, so the two agree.
        placed.matrix = Matrix4{{s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, x, 0, 0, 1}};
        placed.scale = s;
        placed.meshData = mesh;
        return placed;
    }
    // 3 x 3 samples, cell 10 from (0, 0): heights rise along x by 4 a cell and along z by 1.
    CCollisionHeightFieldData* slopeField() {
        std::vector<float> heights;
        for (int r = 0; r < 3; ++r) {
            // Rows run along z and columns along x. All samples lie on one plane, height = 0.4 x +
            // 0.1 z, so the way a cell is split into triangles does not change the answer: grid
            // (3, 7) gives 1.2 + 0.7 = 1.9.
            for (int c = 0; c < 3; ++c) heights.push_back(4.0f * c + static_cast<float>(r));
        }
        return refs.keep(z64test::makeHeightField(2, 2, 10.0f, heights));
    }
    // With the default mask 0 and mode 1 the segment sees every group. A radius above 0 makes it a
    // wide segment.
    SCollisionRayQuery ray(Vector4 start, Vector4 end, std::uint32_t mask = 0,
                           std::uint8_t mode = 1, float radius = 0.0f) {
        SCollisionRayQuery q;
        q.start = start;
        q.end = end;
        q.mask = mask;
        q.filterMode = mode;
        q.radius = radius;
        return q;
    }
};

void expectNear4(const Vector4& got, const Vector4& want, float tolerance = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
    // Only x, y and z get the tolerance. The w must be exactly zero, and the w of the wanted value
    // is not looked at.
    EXPECT_EQ(got.w, 0.0f);
}

TEST_F(CollisionSpaceTest, SegmentsHitEachShapeKindAtItsSurface) {
    struct Case {
        std::string what;
        // A function rather than a proxy, so each shape is made only when its turn comes and is
        // alone in the space while it is tested.
        std::function<CCollisionProxy*()> make;
        Vector4 start, end;
        float radius;
        Vector4 point, normal;
    };
    // A quarter turn about y lays the half extent 3 along x, so the turned box is met at x = -3
    // where the unturned one is met at -1.
    const float quarter = 1.5707964f;
    // Segment x 104 and z 16 are mesh (2, 8), since (104 - 100) / 2 = 2 and 16 / 2 = 8. The height
    // there is 1.5, scaled to 3. The slope's normal is (0.25, 1, -0.25) divided by its length of
    // about 1.0607, and uniform scaling leaves it alone.
    const SCollisionMeshInstance moved = placedMesh(quadMesh(), 2.0f, 100.0f);
    SCollisionTriangle triangle;
    triangle.vertices[0] = {0, 0, 0, 0};
    triangle.vertices[1] = {10, 0, 0, 0};
    triangle.vertices[2] = {0, 0, 10, 0};
    // The plane is derived from the vertices, so they must be set first. The triangle is hit from
    // both sides, with the normal turned towards the segment's start: +y from above and -y from
    // below.
    triangle.computePlane();
    const std::vector<Case> cases = {
        {"box",
         [&] {
             return box({0, 0, 0, 0}, {1, 2, 3, 0});
         },
         {-5, 0, 0, 0},
         {5, 0, 0, 0},
         0,
         {-1, 0, 0, 0},
         {-1, 0, 0, 0}},
        {"turned box",
         [&] {
             return box({0, 0, 0, 0}, {1, 2, 3, 0}, quarter);
         },
         {-5, 0.5f, 0, 0},
         {5, 0.5f, 0, 0},
         0,
         {-3, 0.5f, 0, 0},
         {-1, 0, 0, 0}},
        {"sphere",
         [&] {
             return sphere({0, 5, 0, 0}, 1);
         },
         {0, 10, 0, 0},
         {0, 0, 0, 0},
         0,
         {0, 6, 0, 0},
         {0, 1, 0, 0}},
        {"sphere, wide segment",
         [&] {
             // The segment's radius adds to the sphere's: 5 + 1 + 0.5 = 6.5. The reported point is
             // therefore off the sphere's own surface, which ends at 6.
             return sphere({0, 5, 0, 0}, 1);
         },
         {0, 10, 0, 0},
         {0, 0, 0, 0},
         0.5f,
         {0, 6.5f, 0, 0},
         {0, 1, 0, 0}},
        {"capsule end",
         [&] {
             // The half length 2 covers only the straight part, and the round end adds the radius:
             // the top is at 2 + 1 = 3.
             return world.createCapsuleProxy({{0, 0, 0, 0}, {0, 1, 0, 0}, 2, 1});
         },
         {0, 10, 0, 0},
         {0, -10, 0, 0},
         0,
         {0, 3, 0, 0},
         {0, 1, 0, 0}},
        {"capsule side",
         [&] {
             return world.createCapsuleProxy({{0, 0, 0, 0}, {0, 1, 0, 0}, 2, 1});
         },
         {-5, 1, 0, 0},
         {5, 1, 0, 0},
         0,
         {-1, 1, 0, 0},
         {-1, 0, 0, 0}},
        {"cylinder cap",
         [&] {
             // The same numbers as the capsule, but the flat cap ends at the half height, so the
             // hit is at 2 and not at 3.
             return world.createCylinderProxy({{0, 0, 0, 0}, {0, 1, 0, 0}, 2, 1});
         },
         {0.5f, 10, 0, 0},
         {0.5f, -10, 0, 0},
         0,
         {0.5f, 2, 0, 0},
         {0, 1, 0, 0}},
        {"cylinder side",
         [&] {
             // Height 1.9 is just under the cap at 2, so the segment must meet the side, at one
             // radius from the axis.
             return world.createCylinderProxy({{0, 0, 0, 0}, {0, 1, 0, 0}, 2, 1});
         },
         {0, 1.9f, 5, 0},
         {0, 1.9f, -5, 0},
         0,
         {0, 1.9f, 1, 0},
         {0, 0, 1, 0}},
        {"triangle from above",
         [&] { return world.createTriangleProxy(triangle); },
         {1, 5, 1, 0},
         {1, -5, 1, 0},
         0,
         {1, 0, 1, 0},
         {0, 1, 0, 0}},
        {"triangle from below",
         [&] { return world.createTriangleProxy(triangle); },
         {1, -5, 1, 0},
         {1, 5, 1, 0},
         0,
         {1, 0, 1, 0},
         {0, -1, 0, 0}},
        {"polyhedron",
         [&] {
             return hull({0, 0, 0, 0});
         },
         {-5, 0.2f, 0.3f, 0},
         {5, 0.2f, 0.3f, 0},
         0,
         {-1, 0.2f, 0.3f, 0},
         {-1, 0, 0, 0}},
        {"scaled, moved mesh",
         [&] { return world.createMeshProxy(moved); },
         {104, 50, 16, 0},
         {104, -50, 16, 0},
         0,
         {104, 3, 16, 0},
         {0.2357023f, 0.9428090f, -0.2357023f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCollisionProxy* proxy = put(c.make());
        SCollisionRayQuery q = ray(c.start, c.end, 0, 1, c.radius);
        ASSERT_TRUE(space->castRay(q));
        EXPECT_EQ(q.hitProxy, proxy);
        expectNear4(q.hitPoint, c.point);
        expectNear4(q.hitNormal, c.normal);
        // Stopping short of the surface misses.
        SCollisionRayQuery shortQ = ray(c.start, q.hitPoint, 0, 1, c.radius);
        // The new end is the hit point drawn back by a hundredth of the full segment. For the
        // first box that is 0.1 of 10, which ends the segment at x = -1.1, before the face at -1.
        shortQ.end.x -= (c.end.x - c.start.x) * 0.01f;
        shortQ.end.y -= (c.end.y - c.start.y) * 0.01f;
        shortQ.end.z -= (c.end.z - c.start.z) * 0.01f;
        EXPECT_FALSE(space->castRay(shortQ));
        // A miss leaves no proxy in the query.
        EXPECT_EQ(shortQ.hitProxy, nullptr);
        // The shapes share the same region near the origin, so one left in the broad phase could
        // answer for the next case. The reference kept by put() stays until the test ends.
        space->removeBroadPhase(proxy);
        space->removeProxy(proxy);
    }
}

TEST_F(CollisionSpaceTest, HeightFieldAnswersItsOwnSurface) {
    CCollisionHeightFieldData* field = slopeField();
    CCollisionProxy* ground = put(world.createHeightFieldProxy({field}), 1);
    // The ray from 100 above meets the cell's triangle within single-precision rounding.
    for (float x : {0.0f, 3.0f, 12.5f, 20.0f}) {
        for (float z : {0.0f, 7.0f, 19.0f}) {
            SCOPED_TRACE(testing::Message() << x << ", " << z);
            EXPECT_NEAR(space->heightQuery(x, z, 0, -100.0f, 100.0f), field->heightAt(x, z), 1e-4f);
        }
    }
    // Off the grid, below the bottom, a group the query skips, an empty range.
    EXPECT_EQ(space->heightQuery(25.0f, 5.0f, 0, -100.0f, 100.0f), kSpaceTestNoHeight);
    // The ground at (5, 5) is 2.5, under the bottom of 30.
    EXPECT_EQ(space->heightQuery(5.0f, 5.0f, 0, 30.0f, 100.0f), kSpaceTestNoHeight);
    // In a height query the mask names the groups to leave out, and the ground is in group 1.
    EXPECT_EQ(space->heightQuery(5.0f, 5.0f, 1, -100.0f, 100.0f), kSpaceTestNoHeight);
    EXPECT_EQ(space->heightQuery(5.0f, 5.0f, 0, 100.0f, 100.0f), kSpaceTestNoHeight);
    // A reversed range is treated as empty. The two heights are not swapped.
    EXPECT_EQ(space->heightQuery(5.0f, 5.0f, 0, 100.0f, -100.0f), kSpaceTestNoHeight);

    // A slanted segment meets the surface where its height matches; the normal leans back
    // against the slope.
    SCollisionRayQuery q = ray({1, 40, 5, 0}, {19, -20, 5, 0});
    ASSERT_TRUE(space->castRay(q));
    EXPECT_EQ(q.hitProxy, ground);
    EXPECT_NEAR(q.hitPoint.y, field->heightAt(q.hitPoint.x, q.hitPoint.z), 1e-3f);
    // The segment falls 60 over 18 units of x. That line and the surface 0.4 x + 0.5 agree only
    // near x = 11.47, y = 5.09, so the two checks together fix the point.
    EXPECT_NEAR(q.hitPoint.y, 40.0f - (q.hitPoint.x - 1.0f) * 60.0f / 18.0f, 1e-2f);
    EXPECT_LT(q.hitNormal.x, 0.0f);
    EXPECT_LT(q.hitNormal.z, 0.0f);
    // The plane's normal is (-0.4, 1, -0.1) made unit length, about (-0.37, 0.92, -0.09).
    EXPECT_GT(q.hitNormal.y, 0.9f);
}

TEST_F(CollisionSpaceTest, HeightFieldOffsetsPlaceItsGridAndMoveEveryProxyOverIt) {
    // The grid starts at minus the offsets and stands offsetY lower.
    CCollisionHeightFieldData* field = slopeField();
    field->setOffset(5.0f, 2.0f, -10.0f);
    CCollisionProxy* proxy = put(world.createHeightFieldProxy({field}), 1);
    // Grid (3, 7) lies at world (-2, 17): 4 * 0.3 + 0.7 up, 2 down.
    EXPECT_NEAR(space->heightQuery(-2.0f, 17.0f, 0, -100.0f, 100.0f), -0.1f, 1e-4f);

    // The position is the grid's centre: (10, 5, 10) less the offsets. A second proxy over the
    // same data, outside the space, moves the grid of the member too.
    const Vector4 centre = proxy->getPosition();
    EXPECT_NEAR(centre.x, 5.0f, 1e-5f);
    // The samples run from 0 to 4 * 2 + 2 = 10, so the middle height is 5 before the offset of 2
    // is taken off.
    EXPECT_NEAR(centre.y, 3.0f, 1e-5f);
    EXPECT_NEAR(centre.z, 20.0f, 1e-5f);
    CCollisionProxy* twin = refs.keep(world.createHeightFieldProxy({field}));
    ASSERT_NE(twin, nullptr);
    // The offsets live in the shared data, so this rewrites them for both proxies. They become
    // (10, 5, 10) - (100, 1, 0) = (-90, 4, 10).
    twin->setPosition({100.0f, 1.0f, 0.0f, 1.0f});
    // The grid spans x 90 .. 110 and z -10 .. 10, 4 lower than its samples.
    EXPECT_NEAR(space->heightQuery(93.0f, -3.0f, 0, -100.0f, 100.0f), 1.9f - 4.0f, 1e-4f);
    EXPECT_NEAR(space->heightQuery(109.9f, 9.9f, 0, -100.0f, 100.0f), 9.95f - 4.0f, 1e-4f);
    // Four points lie 0.1 outside one edge each. The last is where the first query found ground,
    // which shows that nothing remains at the old place.
    for (const auto& [x, z] : {std::pair{89.9f, 0.0f},
                               {110.1f, 0.0f},
                               {100.0f, -10.1f},
                               {100.0f, 10.1f},
                               {-2.0f, 17.0f}}) {
        SCOPED_TRACE(testing::Message() << x << ", " << z);
        EXPECT_EQ(space->heightQuery(x, z, 0, -100.0f, 100.0f), kSpaceTestNoHeight);
    }
    // The sweep follows the moved grid: the capsule's bottom at 2 over grid (2.5, 2.5), 4 lower.
    CCollisionCharacter* body =
        refs.keep(world.createCharacter({{92.5f, 4.0f, -7.5f, 0}, {0, 1, 0, 0}, 1, 1}));
    ASSERT_NE(body, nullptr);
    space->addCharacter(body);
    float fraction = 0.0f;
    space->sweepFraction(fraction, body, {0, -10, 0, 0});
    // The height read from the data does not include the vertical offset, so it is taken off here:
    // 1.25 - 4 = -2.75. The fraction is then (2 + 2.75) / 10 = 0.475.
    const float ground = field->heightAt(92.5f, -7.5f) - field->offsetY();
    EXPECT_NEAR(fraction, (2.0f - ground) / 10.0f, 1e-4f);
}

TEST_F(CollisionSpaceTest, HeightQueriesFindTheTopSurfaceOfBoxesAndMeshes) {
    // Centre -1 plus half height 1 puts the top face at 0.
    put(box({0, -1, 0, 0}, {5, 1, 5, 0}), 2);
    put(world.createMeshProxy(placedMesh(quadMesh(), 1.0f, 20.0f)), 4);
    EXPECT_FLOAT_EQ(space->heightQuery(1.0f, 1.0f, 0, -50.0f, 50.0f), 0.0f);
    // Mesh (2, 8) lies on the rising triangle: (8 - 2) / 4 = 1.5. The next point, mesh (8, 2),
    // lies on the flat one.
    EXPECT_FLOAT_EQ(space->heightQuery(22.0f, 8.0f, 0, -50.0f, 50.0f), 1.5f);
    EXPECT_FLOAT_EQ(space->heightQuery(28.0f, 2.0f, 0, -50.0f, 50.0f), 0.0f);
    // Mask 4 leaves out the mesh, and the box in group 2 ends at x = 5, so nothing is under this
    // point.
    EXPECT_EQ(space->heightQuery(22.0f, 8.0f, 4, -50.0f, 50.0f), kSpaceTestNoHeight);
    EXPECT_EQ(space->heightQuery(40.0f, 8.0f, 0, -50.0f, 50.0f), kSpaceTestNoHeight);
}

// Groups and masks are compared as bits. In mode 0 the mask names the groups to skip. In mode 1 it
// names the groups to see, except that 0 lets all through. Among the shapes let through, the
// nearest wins.
TEST_F(CollisionSpaceTest, GroupFiltersChooseWhichShapesASegmentSees) {
    CCollisionProxy* nearSphere = put(sphere({3, 0, 0, 0}, 1), 1);
    CCollisionProxy* farSphere = put(sphere({8, 0, 0, 0}, 1), 2);
    struct Case {
        std::uint32_t mask;
        std::uint8_t mode;
        CCollisionProxy* hit;
    };
    // Mask 1 in mode 0 skips the near sphere, so the far one is hit. Mask 3 skips both. Mask 4 in
    // mode 1 asks for a group that neither sphere is in.
    for (const Case& c : {Case{0, 0, nearSphere}, Case{0, 1, nearSphere}, Case{2, 1, farSphere},
                          Case{1, 0, farSphere}, Case{3, 0, nullptr}, Case{4, 1, nullptr}}) {
        SCOPED_TRACE(testing::Message() << c.mask << " mode " << int{c.mode});
        SCollisionRayQuery q = ray({0, 0, 0, 0}, {20, 0, 0, 0}, c.mask, c.mode);
        EXPECT_EQ(space->castRay(q), c.hit != nullptr);
        EXPECT_EQ(q.hitProxy, c.hit);
    }
}

TEST_F(CollisionSpaceTest, MembershipCountsOnceAndHoldsOneReference) {
    CCollisionProxy* ball = refs.keep(sphere({0, 0, 0, 0}, 1));
    CCollisionProxy* absent = refs.keep(sphere({0, 0, 0, 0}, 1));
    space->addProxy(ball);
    space->addProxy(ball);
    space->insertBroadPhase(ball);
    EXPECT_EQ(space->proxyCount(), 1u);
    // One reference is the test's and one the space's. The second addProxy took none.
    EXPECT_EQ(ball->getRefCount(), 2);
    EXPECT_EQ(ball->space(), space);
    EXPECT_TRUE(space->contains(ball));

    space->removeBroadPhase(absent);
    // Removing a proxy that is not a member must change nothing. A release here would drop the
    // only reference, which the test still needs.
    space->removeProxy(absent);
    EXPECT_EQ(space->proxyCount(), 1u);
    EXPECT_EQ(absent->getRefCount(), 1);

    // Out of the broad phase, a proxy is still a member but no query sees it.
    SCollisionRayQuery q = ray({0, 5, 0, 0}, {0, -5, 0, 0});
    EXPECT_TRUE(space->castRay(q));
    space->removeBroadPhase(ball);
    EXPECT_FALSE(space->castRay(q));
    EXPECT_TRUE(space->contains(ball));

    CCollisionCharacter* body =
        refs.keep(world.createCharacter({{0, 5, 0, 0}, {1, 0, 0, 0}, 1, 1}));
    ASSERT_NE(body, nullptr);
    // A character needs no insertBroadPhase call: the segment below finds it after this alone.
    space->addCharacter(body);
    space->addCharacter(body);
    EXPECT_EQ(space->characterCount(), 1u);
    EXPECT_EQ(body->getRefCount(), 2);
    // contains() answers for proxies added by addProxy. A character's own proxy does not count,
    // although its space() does name this space.
    EXPECT_FALSE(space->contains(body->proxy()));
    // The body is upright and queries see it.
    q = ray({0, 10, 0, 0}, {0, -10, 0, 0});
    ASSERT_TRUE(space->castRay(q));
    EXPECT_EQ(q.hitProxy, body->proxy());
    // 5 + 1 + 1 = 7 holds only for an upright body. Lying along the x axis it was created with,
    // its top would be at 6.
    EXPECT_FLOAT_EQ(q.hitPoint.y, 7.0f);

    // Gives back the space's reference to both kinds of member, including the ball that had
    // already left the broad phase.
    space->clear();
    EXPECT_EQ(space->proxyCount(), 0u);
    EXPECT_EQ(space->characterCount(), 0u);
    EXPECT_EQ(ball->getRefCount(), 1);
    EXPECT_EQ(body->getRefCount(), 1);
    EXPECT_EQ(ball->space(), nullptr);
}

TEST_F(CollisionSpaceTest, MembersAreNumberedProxiesFirstAndCloseGapsWhenRemoved) {
    CCollisionProxy* p[3];
    for (int i = 0; i < 3; ++i) p[i] = put(sphere({static_cast<float>(10 * i), 0, 0, 0}, 1));
    CCollisionCharacter* body =
        refs.keep(world.createCharacter({{0, 5, 0, 0}, {0, 1, 0, 0}, 1, 1}));
    ASSERT_NE(body, nullptr);
    space->addCharacter(body);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i]->spaceIndex(), i);
    EXPECT_EQ(body->proxy()->space(), space);
    EXPECT_EQ(body->proxy()->spaceIndex(), 3);
    // A later proxy goes before the characters.
    CCollisionProxy* late = put(sphere({40, 0, 0, 0}, 1));
    // The new proxy takes the first number after the proxies, and the character there moves up
    // from 3 to 4. A stored index is therefore good only until the next add or remove.
    EXPECT_EQ(late->spaceIndex(), 3);
    EXPECT_EQ(body->proxy()->spaceIndex(), 4);

    space->removeProxy(p[1]);
    EXPECT_EQ(p[1]->space(), nullptr);
    EXPECT_EQ(p[1]->spaceIndex(), -1);
    EXPECT_EQ(p[0]->spaceIndex(), 0);
    EXPECT_EQ(p[2]->spaceIndex(), 1);
    EXPECT_EQ(late->spaceIndex(), 2);
    EXPECT_EQ(body->proxy()->spaceIndex(), 3);
    // The new numbers are the ones a setter queues.
    space->update(0, nullptr);
    late->setPosition({40, 1, 0, 1});
    EXPECT_EQ(space->queuedCount(), 1u);
    EXPECT_TRUE(space->isQueued(late));
    // Moving the character marks the proxy it owns, and that proxy is what gets queued.
    body->setPosition({0, 6, 0, 1});
    EXPECT_TRUE(space->isQueued(body->proxy()));
    EXPECT_FALSE(space->isQueued(p[2]));

    space->removeCharacter(body);
    EXPECT_EQ(body->proxy()->space(), nullptr);
    EXPECT_EQ(body->proxy()->spaceIndex(), -1);
    EXPECT_FALSE(space->isQueued(body->proxy()));
    space->removeProxy(late);
    // Removing a queued member also takes it out of the queue. The body and this proxy were the
    // only two in it.
    EXPECT_EQ(space->queuedCount(), 0u);
    space->clear();
    EXPECT_EQ(p[0]->spaceIndex(), -1);
    EXPECT_EQ(p[2]->space(), nullptr);
}

TEST_F(CollisionSpaceTest, PassesEmptyTheQueueAndClearDirtyMarks) {
    CCollisionProxy* ball = put(sphere({0, 0, 0, 0}, 1));
    EXPECT_TRUE(ball->isDirty());
    EXPECT_TRUE(space->isQueued(ball));  // added members are queued
    space->update(1, nullptr);
    EXPECT_FALSE(ball->isDirty());
    EXPECT_EQ(space->queuedCount(), 0u);
    ball->setPosition({1, 2, 3, 0});
    EXPECT_TRUE(ball->isDirty());
    EXPECT_EQ(space->queuedCount(), 1u);
    // detect and finishPass together do the work of a pass, so with the update above the count
    // reaches 2.
    space->detect(true, false, true, 1, nullptr);
    space->finishPass();
    EXPECT_FALSE(ball->isDirty());
    EXPECT_EQ(space->queuedCount(), 0u);
    EXPECT_EQ(space->passCount(), 2u);
    // A clean proxy is queued once by being added, though adding also marks it.
    CCollisionProxy* clean = refs.keep(sphere({5, 0, 0, 0}, 1));
    // The mark is cleared by hand first, so the dirty state seen after addProxy can only come from
    // adding.
    clean->setDirty(false);
    space->addProxy(clean);
    EXPECT_TRUE(clean->isDirty());
    EXPECT_EQ(space->queuedCount(), 1u);
    space->update(0, nullptr);
    // An index of no member is ignored.
    space->queueProxy(-1);
    // The members are numbered 0 and 1, so 2 is the first index past the end.
    space->queueProxy(2);
    EXPECT_EQ(space->queuedCount(), 0u);
}

TEST(CollisionSpaceQueue, MarkingDirtyQueuesAMemberOnceAndAProxyOutsideASpaceNever) {
    z64test::ScopedCollisionWorld scoped;
    ASSERT_NE(scoped.world(), nullptr);
    // Must exist before createSpace is called, so that the space made is the recording kind. The
    // check that made equals space confirms it.
    z64test::ScopedRecordingSpaces spaces;
    SpaceTestRefs refs;
    CCollisionSpace* made = refs.keep(scoped->createSpace(8, nullptr));
    z64test::RecordingCollisionSpace* space = spaces.lastSpace();
    ASSERT_EQ(made, space);
    CCollisionProxy* a = refs.keep(scoped->createSphereProxy({{0, 0, 0, 0}, 1}));
    CCollisionProxy* b = refs.keep(scoped->createSphereProxy({{5, 0, 0, 0}, 1}));
    CCollisionProxy* outside = refs.keep(scoped->createSphereProxy({{9, 0, 0, 0}, 1}));
    ASSERT_TRUE(a != nullptr && b != nullptr && outside != nullptr);
    space->addProxy(a);
    space->addProxy(b);
    EXPECT_EQ(space->queuedIndices, (std::vector<std::int32_t>{0, 1}));

    // Still dirty from being added: the setters ask for nothing.
    a->setPosition({0, 1, 0, 1});
    a->setOrientation({0, 0, 0, 1});
    EXPECT_EQ(space->queuedIndices.size(), 2u);
    space->update(0, nullptr);
    // The update clears the marks, but the recorded list is the test's own and has to be emptied
    // separately.
    space->queuedIndices.clear();
    // Clean: the first setter queues it, the later ones find it dirty.
    for (int i = 0; i < 3; ++i) b->setPosition({5, static_cast<float>(i), 0, 1});
    b->setSize({2, 2, 2, 0});
    b->scale(0.5f);
    a->setSize({3, 1, 1, 0});
    // The order is that of the first mark: b has number 1 and was moved first, then a with number
    // 0.
    EXPECT_EQ(space->queuedIndices, (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(space->queuedCount(), 2u);
    // Groups, masks and user values do not mark.
    space->update(0, nullptr);
    space->queuedIndices.clear();
    a->setGroup(4);
    a->setMask(2);
    a->setCallbackUser(2, 1, 1, nullptr);
    EXPECT_TRUE(space->queuedIndices.empty());
    EXPECT_FALSE(a->isDirty());

    // Outside a space a proxy only marks itself; so does one that was removed.
    outside->setDirty(false);
    outside->setPosition({9, 1, 0, 1});
    EXPECT_TRUE(outside->isDirty());
    space->removeProxy(a);
    EXPECT_EQ(b->spaceIndex(), 0);
    a->setDirty(false);
    a->setPosition({0, 2, 0, 1});
    // This also shows that removing a and renumbering b asked for no queueing.
    EXPECT_TRUE(space->queuedIndices.empty());
    // The member that moved down queues by its new number.
    b->setPosition({5, 9, 0, 1});
    // Number 0 belonged to a until it was removed. If b had kept a stale 1, it would name no
    // member.
    EXPECT_EQ(space->queuedIndices, (std::vector<std::int32_t>{0}));
    EXPECT_TRUE(space->isQueued(b));
}

TEST_F(CollisionSpaceTest, SweepsStopAtTheFirstContact) {
    // Capsule radius 1, half segment 1, centre at height 2.
    CCollisionCharacter* body =
        refs.keep(world.createCharacter({{0, 2, 0, 0}, {0, 1, 0, 0}, 1, 1}));
    ASSERT_NE(body, nullptr);
    body->setGroup(16);
    space->addCharacter(body);
    // Starts outside the range of valid answers, to show that the sweep writes a result even when
    // nothing is in the way.
    float fraction = -1.0f;
    space->sweepFraction(fraction, body, {10, 0, 0, 0});
    // 1 means that the whole move is free. It also shows that the body does not collide with its
    // own proxy.
    EXPECT_EQ(fraction, 1.0f);

    CCollisionProxy* wall = put(box({6, 2, 0, 0}, {1, 5, 5, 0}), 2);
    space->sweepFraction(fraction, body, {10, 0, 0, 0});
    EXPECT_NEAR(fraction, 0.4f, 2e-3f);
    // The answer may fall a little short of the contact but must not pass it. The wall's near face
    // is at 5 and the radius is 1, so the travel is 4 of 10.
    EXPECT_LE(fraction, 0.4f);
    // Moving away, or already touching at the start, does not count.
    space->sweepFraction(fraction, body, {-10, 0, 0, 0});
    EXPECT_EQ(fraction, 1.0f);
    // At x = 4 the capsule's side is at 5, right on the wall's face.
    body->setPosition({4, 2, 0, 0});
    space->sweepFraction(fraction, body, {10, 0, 0, 0});
    EXPECT_EQ(fraction, 1.0f);
    body->setPosition({0, 2, 0, 0});
    // The body's mask excluding the wall's group leaves the wall out.
    body->setMask(2);
    space->sweepFraction(fraction, body, {10, 0, 0, 0});
    EXPECT_EQ(fraction, 1.0f);
    body->setMask(0);
    // Both obstacles have their near face at x = 5, so the wall must go or it could answer for the
    // polyhedron.
    space->removeBroadPhase(wall);
    // A polyhedron of the same near face.
    CCollisionProxy* block = put(hull({6, 2, 0, 0}), 2);
    space->sweepFraction(fraction, body, {10, 0, 0, 0});
    EXPECT_NEAR(fraction, 0.4f, 2e-3f);
    space->removeBroadPhase(block);

    put(sphere({0, 2, -10, 0}, 2), 2);
    space->sweepFraction(fraction, body, {0, 0, -20, 0});
    // The distance is 10, less the sphere's radius 2 and the capsule's 1, which leaves 7 of 20.
    EXPECT_NEAR(fraction, 7.0f / 20.0f, 2e-3f);

    CCollisionCharacter* other =
        refs.keep(world.createCharacter({{0, 2, 10, 0}, {0, 1, 0, 0}, 1, 1}));
    space->addCharacter(other);
    space->sweepFraction(fraction, body, {0, 0, 20, 0});
    // Two radii of 1 come off the distance of 10, which leaves 8 of 20.
    EXPECT_NEAR(fraction, 8.0f / 20.0f, 2e-3f);
    space->sweepFraction(fraction, body, {0, 0, 0, 0});
    // A move of no length counts as free and gives 1.
    EXPECT_EQ(fraction, 1.0f);
}

// Height fields are met by the lowest point under the centre, not by the round end. On this slope
// a true sphere would touch about 0.08 earlier, or 0.0026 of the 31 unit drop, which the tolerance
// of 1e-4 would not accept.
TEST_F(CollisionSpaceTest, SweepsMeetAHeightFieldWithTheCapsuleBottom) {
    put(world.createHeightFieldProxy({slopeField()}), 1);
    CCollisionCharacter* body =
        refs.keep(world.createCharacter({{5, 20, 5, 0}, {0, 1, 0, 0}, 1, 1}));
    space->addCharacter(body);
    float fraction = 0.0f;
    // Bottom at 18 over ground at 4 * 0.5 + 0.5 = 2.5.
    space->sweepFraction(fraction, body, {0, -31, 0, 0});
    // 18 - 2.5 = 15.5, which is exactly half of the move.
    EXPECT_NEAR(fraction, 15.5f / 31.0f, 1e-4f);
    EXPECT_LE(fraction, 15.5f / 31.0f);
    // Walking up the slope along x: the bottom at 18 meets ground 4 x / 10 + 0.5 at x = 43.75,
    // past the grid's end at 20.
    space->sweepFraction(fraction, body, {40, 0, 0, 0});
    EXPECT_EQ(fraction, 1.0f);
    body->setPosition({5, 5, 5, 0});
    space->sweepFraction(fraction, body, {10, 0, 0, 0});
    // Bottom at 3: ground reaches 3 at x = 6.25.
    EXPECT_NEAR(fraction, 1.25f / 10.0f, 1e-3f);
}

TEST_F(CollisionSpaceTest, CharacterStepAppliesThePendingMove) {
    CCollisionCharacter* body =
        refs.keep(world.createCharacter({{1, 2, 3, 0}, {0, 1, 0, 0}, 1, 0.5f}));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->proxy()->getShapeKind(), kCollisionShapeCapsule);
    // Moves add up until the next step: (1, 0, 0) and (0, 0, -2) take the body from (1, 2, 3) to
    // (2, 2, 1). Until then the position stays as it was.
    body->translate({1, 0, 0, 0});
    body->translate({0, 0, -2, 0});
    // Rebuilt with w = 0 because expectNear4 demands an exact zero there.
    expectNear4(Vector4{body->getPosition().x, body->getPosition().y, body->getPosition().z, 0},
                {1, 2, 3, 0});
    body->step(1.0f / 60.0f);
    const Vector4 p = body->getPosition();
    EXPECT_FLOAT_EQ(p.x, 2.0f);
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    EXPECT_FLOAT_EQ(p.z, 1.0f);
    // The pending move was used up by the first step, so this one changes nothing. The first step
    // also applied it in full, not scaled by its time of 1/60.
    body->step(1.0f);
    EXPECT_FLOAT_EQ(body->getPosition().x, 2.0f);
}

TEST_F(CollisionSpaceTest, BadDescriptionsMakeNothing) {
    EXPECT_EQ(world.createSphereProxy({{0, 0, 0, 0}, -1.0f}), nullptr);
    EXPECT_EQ(world.createCapsuleProxy({{0, 0, 0, 0}, {0, 1, 0, 0}, NAN, 1}), nullptr);
    EXPECT_EQ(world.createMeshProxy(SCollisionMeshInstance{}), nullptr);
    // The mesh data is good here, so the NaN in the placement is the only reason for the refusal.
    SCollisionMeshInstance notFinite = placedMesh(quadMesh(), 1.0f, NAN);
    EXPECT_EQ(world.createMeshProxy(notFinite), nullptr);
    EXPECT_EQ(world.createHeightFieldProxy({nullptr}), nullptr);
}

// ---- Callbacks, pair reports, proxy users, orientations and the world's presence.

struct SpaceTestReceiver {
    std::vector<std::pair<CCollisionBpPair*, int*>> calls;
    unsigned int onPair(CCollisionBpPair* pair, int* extra) {
        calls.emplace_back(pair, extra);
        // Any value but 0 would do, since 0 is what calling an unbound callback gives.
        return 7;
    }
};
using SpaceTestPairCallback =
    gp::LazyConcreteFunctionoid<SpaceTestReceiver, unsigned int, CCollisionBpPair*, int*>;

TEST_F(CollisionSpaceTest, CallbacksKeepOneEntryPerGroupAndKindAndRunWithStoredArguments) {
    SpaceTestReceiver receiver;
    int extra = 0;
    // The pair is bound as null because the caller supplies it on each call. Only extra is meant
    // to come from the stored arguments.
    SpaceTestPairCallback first(&receiver, &SpaceTestReceiver::onPair, nullptr, &extra);
    SpaceTestPairCallback unbound;
    EXPECT_TRUE(space->setCallback(2, 0, 2, &first));
    SCollisionCallbackEntry e = space->callback(2, 0);
    EXPECT_EQ(e.callback, &first);
    EXPECT_EQ(e.mode, 2u);
    // The bit is 1 shifted left by the group number: group 2 gives 4.
    EXPECT_EQ(e.groupBit, 4u);
    EXPECT_EQ(space->callback(2, 1).callback, nullptr);
    // The same group with kind 1 has an entry of its own, so the one for kind 0 must survive.
    EXPECT_TRUE(space->setCallback(2, 1, 1, &unbound));
    EXPECT_EQ(space->callback(2, 0).callback, &first);
    // Groups match by their low 16 bits: group 65538 overwrites group 2's entry.
    EXPECT_TRUE(space->setCallback(65536 + 2, 0, 0, &unbound));
    e = space->callback(2, 0);
    EXPECT_EQ(e.callback, &unbound);
    // Only the match uses the low 16 bits, 65538 - 65536 = 2. The entry keeps the full number it
    // was given.
    EXPECT_EQ(e.group, 65538u);
    EXPECT_EQ(e.mode, 0u);
    // Kinds are 0 and 1. Another kind is refused and reported by false.
    EXPECT_FALSE(space->setCallback(2, 2, 1, &first));
    // Setting null is accepted and leaves the group and kind without a callback.
    EXPECT_TRUE(space->setCallback(2, 0, 1, nullptr));
    EXPECT_EQ(space->callback(2, 0).callback, nullptr);

    CCollisionBpPair pair;
    // Only the first argument is passed. The second is filled in from the one stored when the
    // callback was made.
    EXPECT_EQ(gp::callFunctionoid(first, &pair), 7u);
    ASSERT_EQ(receiver.calls.size(), 1u);
    EXPECT_EQ(receiver.calls[0].first, &pair);
    EXPECT_EQ(receiver.calls[0].second, &extra);  // the bound argument stays
    EXPECT_EQ(first.argument(1).size, sizeof(int*));
    // The callback has two arguments, so index 2 is past the end and gives an empty description.
    EXPECT_EQ(first.argument(2).address, nullptr);
    EXPECT_EQ(first.argument(2).size, 0u);
    EXPECT_EQ(gp::callFunctionoid(unbound, &pair), 0u);
    EXPECT_EQ(receiver.calls.size(), 1u);
}

TEST_F(CollisionSpaceTest, ReportedPairsTakeThePendingSlotByTestKind) {
    CCollisionProxy* a = put(sphere({0, 0, 0, 0}, 1));
    CCollisionProxy* b = put(sphere({5, 0, 0, 0}, 1));
    struct Case {
        std::int32_t first, second;
        bool secondKept;
    };
    // A later report wins when its kind is higher than the pending one. An equal or lower kind
    // loses, except that kind 3 replaces another 3. An empty slot has kind -1, so a report of kind
    // 0 fills it.
    const Case cases[] = {{-1, 0, true}, {0, 1, true}, {0, 0, false}, {0, 3, true},  {1, 0, false},
                          {1, 1, false}, {1, 3, true}, {2, 1, false}, {3, 1, false}, {3, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << " then " << c.second);
        // The pending pair lasts between reports, so each case needs a new space to start from the
        // empty slot.
        CCollisionSpace* fresh = refs.keep(world.createSpace(8, nullptr));
        EXPECT_EQ(fresh->pendingPair().testKind, -1);
        fresh->reportPair({a, b, 10, c.first});
        // The two proxies are swapped and the user value differs, so each field of the pending
        // pair shows which report it came from.
        fresh->reportPair({b, a, 20, c.second});
        const CCollisionBpPair pending = fresh->pendingPair();
        EXPECT_EQ(pending.user, c.secondKept ? 20u : 10u);
        EXPECT_EQ(pending.testKind, c.secondKept ? c.second : c.first);
        EXPECT_EQ(pending.a, c.secondKept ? b : a);
        EXPECT_EQ(pending.b, c.secondKept ? a : b);
    }
}

TEST_F(CollisionSpaceTest, ProxiesKeepClassBitsAndAUserValue) {
    CCollisionProxy* ball = refs.keep(sphere({0, 0, 0, 0}, 1));
    EXPECT_EQ(ball->getClassBits(), 1u);
    // inClass takes a bit number and not a mask: bits 1 means class 0, and the 4 set below means
    // class 2.
    EXPECT_TRUE(ball->inClass(0));
    EXPECT_FALSE(ball->inClass(2));
    EXPECT_EQ(ball->getUser(), nullptr);
    int owner = 0;
    // The arguments are class bits, group, mask and user value, and each replaces the value held
    // before.
    ball->setCallbackUser(4, 0x30, 0x5, &owner);
    EXPECT_EQ(ball->getClassBits(), 4u);
    EXPECT_TRUE(ball->inClass(2));
    EXPECT_FALSE(ball->inClass(0));
    EXPECT_EQ(ball->getGroup(), 0x30u);
    EXPECT_EQ(ball->getMask(), 0x5u);
    EXPECT_EQ(ball->getUser(), &owner);
    ball->setCallbackUser(0xFFFF, 0, 0, nullptr);
    EXPECT_TRUE(ball->inClass(15));
    EXPECT_FALSE(ball->inClass(16));  // 16 bits wide
    EXPECT_FALSE(ball->inClass(31));
}

TEST(CollisionShapeOrientation, AxesAndRowsGoThroughTheirQuaternions) {
    const float h = std::sqrt(0.5f);
    struct Case {
        Vector4 axis;
        Vector4 q;  // the shortest turn of +Y onto the axis
        Vector4 unit;
    };
    // The turn from +Y to -Y has no single shortest axis, so the second case pins the choice of
    // -X. The last axis has length 2: it gives the same quaternion as a unit axis, and comes back
    // with length 1.
    const Case cases[] = {
        {{0, 1, 0, 0}, {0, 0, 0, 1}, {0, 1, 0, 0}},
        {{0, -1, 0, 0}, {-1, 0, 0, 0}, {0, -1, 0, 0}},  // a half turn about -X
        {{1, 0, 0, 0}, {0, 0, -h, h}, {1, 0, 0, 0}},
        {{0, 0, 2, 0}, {h, 0, 0, h}, {0, 0, 1, 0}},
    };
    auto expect4 = [](const Vector4& got, const Vector4& want) {
        EXPECT_NEAR(got.x, want.x, 1e-6f);
        EXPECT_NEAR(got.y, want.y, 1e-6f);
        EXPECT_NEAR(got.z, want.z, 1e-6f);
        EXPECT_NEAR(got.w, want.w, 1e-6f);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.axis.x << " " << c.axis.y << " " << c.axis.z);
        SCollisionCylinder cylinder{{1, 2, 3, 0}, c.axis, 4, 5};
        SCollisionCapsule capsule{{1, 2, 3, 0}, c.axis, 4, 5};
        expect4(cylinder.orientation(), c.q);
        expect4(capsule.orientation(), c.q);
        // Overwrites all four parts, w included, so that the axis checked below can only have been
        // written by setOrientation.
        cylinder.axis = capsule.axis = Vector4{9, 9, 9, 9};
        cylinder.setOrientation(c.q);
        capsule.setOrientation(c.q);
        expect4(cylinder.axis, c.unit);
        expect4(capsule.axis, c.unit);
        // Setting the orientation changes the axis alone. The centre and sizes must stay as they
        // were.
        EXPECT_EQ(cylinder.centre.y, 2.0f);
        EXPECT_EQ(cylinder.halfHeight, 4.0f);
        EXPECT_EQ(capsule.radius, 5.0f);
    }

    // Box: rows of a turn about y read back as (0, sin 0.5, 0, cos 0.5) and are written back.
    const Matrix4 r = matrixRotationY(1.0f);
    SCollisionBox box;
    const Vector4 centre{1, 2, 3, 0}, half{4, 5, 6, 0};
    Vector4 rows[3];
    std::memcpy(rows, r.data(), sizeof rows);
    box.set(centre, rows, half);
    Vector4 q = box.orientation();
    expect4(q, Vector4{0, std::sin(0.5f), 0, std::cos(0.5f)});
    SCollisionBox turned;
    // Starts with unturned axes, so the rows compared below come from the quaternion and not from
    // the matrix.
    turned.setFromAxes(centre, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, half);
    turned.setOrientation(q);
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(turned.axes[row].data()[c], r(row, c), 1e-6f);
        EXPECT_EQ(turned.axes[row].w, 0.0f);
    }
    EXPECT_EQ(turned.centre.z, 3.0f);
    EXPECT_EQ(turned.halfExtents.y, 5.0f);
    // The quaternion of a matrix is not normalised: twice the identity gives w = sqrt 7 / 2.
    const float twice[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    // The diagonal sums to 6, and w = sqrt(6 + 1) / 2, about 1.32. A true rotation cannot give a w
    // above 1, so callers must pass rows of unit length.
    quaternionFromRotationMatrix(q.data(), twice);
    EXPECT_FLOAT_EQ(q.w, std::sqrt(7.0f) / 2.0f);
}

TEST(CollisionWorldPresence, FalseWithoutAWorldTrueWithOne) {
    EXPECT_FALSE(hasCollisionWorld());
    EXPECT_EQ(getCollisionWorld(), nullptr);
    {
        z64test::ScopedCollisionWorld scoped;
        ASSERT_NE(scoped.world(), nullptr);
        EXPECT_TRUE(hasCollisionWorld());
        EXPECT_EQ(getCollisionWorld(), scoped.world());
        // A space still held when the world goes is destroyed with it and leaves its list.
        CCollisionSpace* space = scoped->createSpace(4, nullptr);
        ASSERT_NE(space, nullptr);
        EXPECT_EQ(scoped->spaceCount(), 1u);
        CCollisionProxy* ball = scoped->createSphereProxy({{0, 0, 0, 0}, 1});
        space->addProxy(ball);
        // Drops the test's own reference. The space's reference keeps the ball alive until the
        // space goes.
        ball->release();
    }
    EXPECT_FALSE(hasCollisionWorld());
    EXPECT_EQ(getCollisionWorld(), nullptr);
}

}  // namespace
}  // namespace mgfx
