// Tests of the per-kind ray-cast entry points and of the closest points of shapes to a ray.
#include "gfx/collision/ray/collision_ray_cast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/convex/collision_hull_test_support.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/shape/collision_point.h"
#include "gfx/collision/world/collision_data_loader.h"
#include "testing/collision_hull_writer.h"
#include "testing/collision_mesh_writer.h"
#include "testing/expect_vector4.h"
#include "testing/failing_allocator.h"
#include "testing/height_field_writer.h"

namespace mgfx {
namespace {

// Runs the per-kind ray casts and closest-point functions against hand-worked answers. A fixture
// owns the hull, mesh and height-field data; a table built from it wraps each kind's cast and its
// yes-or-no form in closures, so one loop can check hits, misses and random rays across all kinds.
// The mesh and field rows keep raw pointers into the fixture, so a test has to keep the fixture
// alive for as long as it uses the rows. Outputs start at recognisable values, which shows whether
// a call wrote them. The closest-point tests call their functions directly, since the expected
// point and ray parameter differ from shape to shape.
constexpr float kRayCastTestNear = 1e-4f;
// The w of -7 matters as much as the rest: it is neither the 1 of a point nor the 0 of a normal,
// so an output left unwritten cannot pass for an answer.
const Vector4 kRayCastTestSentinel{7.0f, -7.0f, 7.0f, -7.0f};

// The direction is scaled to length 1, which makes a ray parameter equal to a distance: (1, -1, 0)
// becomes about (0.707, -0.707, 0). A zero direction would divide 0 by 0 and give NaN, so a ray
// with a true zero direction has to be written by hand.
SCollisionRay rayCastTestRay(float ox, float oy, float oz, float dx, float dy, float dz) {
    const float l = std::sqrt(dx * dx + dy * dy + dz * dz);
    return {{ox, oy, oz, 1.0f}, {dx / l, dy / l, dz / l, 0.0f}};
}

// Leaves w out, so points that carry different w values still compare by position.
float rayCastTestDistance(const Vector4& a, const Vector4& b) {
    const float x = a.x - b.x;
    const float y = a.y - b.y;
    const float z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

// Sets the half extents alone and leaves centre and orientation at their defaults, which the tests
// rely on being the origin and the world axes.
SCollisionBox rayCastTestBox(float hx, float hy, float hz) {
    SCollisionBox box;
    box.halfExtents = {hx, hy, hz, 0.0f};
    return box;
}

// Rays every entry point must refuse before looking at the shape.
std::vector<SCollisionRay> rayCastTestUnusableRays() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // All five start as the same good ray, straight down from y = 5, and each is then spoiled in
    // one member. A refusal can therefore come only from that member, not from a ray that would
    // have missed anyway.
    std::vector<SCollisionRay> rays(5, rayCastTestRay(0, 5, 0, 0, -1, 0));
    rays[0].origin.y = nan;
    rays[1].origin.x = -inf;
    rays[2].direction.y = nan;
    rays[3].direction = {0.0f, -inf, 0.0f, 0.0f};
    rays[4].direction = {0.0f, 0.0f, 0.0f, 0.0f};
    return rays;
}

// One hull, one mesh and one height field, released at the end.
class RayCastTestData {
public:
    RayCastTestData() {
        const std::vector<std::uint8_t> mesh =
            z64test::collisionMeshBlock(z64test::collisionMeshFloor(2, 2.0f));
        m_mesh = createCollisionMeshData(mesh.data(), mesh.size(), &m_allocator, false);
        m_field = z64test::makeHeightField(z64test::heightFieldFlat(2, 2, 1.0f, 1.0f));
    }
    // The destructor body runs before any member is destroyed, so the mesh is released while the
    // allocator it was created with still exists. The null checks cover a creation that failed.
    ~RayCastTestData() {
        if (m_mesh != nullptr) m_mesh->release();
        if (m_field != nullptr) m_field->release();
    }
    // A copy would hold the same two raw pointers and release them a second time.
    RayCastTestData(const RayCastTestData&) = delete;
    RayCastTestData& operator=(const RayCastTestData&) = delete;

    // Creation can fail and leave a null pointer, so tests assert this before they build the table
    // or use a shape.
    bool ready() const { return m_hull.ok() && m_mesh != nullptr && m_field != nullptr; }
    // The unit cube of half extent 0.5 about the origin.
    SCollisionConvex convex() const { return m_hull.shape(); }
    // The floor y = 0 over [-2, 2] on x and z, facing +y.
    SCollisionMeshInstance instance() const {
        SCollisionMeshInstance inst;
        inst.meshData = m_mesh;
        inst.reset();
        return inst;
    }
    // Height 1 over [0, 2] on x and z.
    SCollisionHeightField field() const {
        SCollisionHeightField f;
        f.data = m_field;
        f.refresh();
        return f;
    }

private:
    // The hull and the allocator are initialised before the constructor body runs, which lets the
    // body pass the allocator's address to the mesh creation.
    CollisionTestHull m_hull{z64test::collisionHullCube()};
    z64test::FailingAllocator m_allocator;
    CCollisionMeshData* m_mesh = nullptr;
    CCollisionHeightFieldData* m_field = nullptr;
};

using RayCastTestCast = std::function<bool(Vector4&, Vector4&, const SCollisionRay&)>;
using RayCastTestHits = std::function<bool(const SCollisionRay&)>;

// An entry point, a ray straight down from 5 above (x, z) that meets the shape at point with
// normal, and its yes-or-no form.
struct RayCastTestRow {
    std::string name;
    RayCastTestCast cast;
    RayCastTestHits hits;
    // Besides placing the downward ray, x and z serve with point.y as the target that the random
    // rays aim at, so they must match the x and z of point.
    float x = 0.0f;
    float z = 0.0f;
    Vector4 point;
    Vector4 normal;
    bool bounded = true;  // a ray far beside it misses
};

// The closures capture the shape by value because the callers' shapes are locals or temporaries
// that are gone before the row is used. The type of Shape picks the castRay and rayHits overloads.
// The last member is left out of the braces, so bounded keeps its default of true.
template <class Shape>
RayCastTestRow rayCastTestKind(const std::string& name, const Shape& shape, float x, float z,
                               const Vector4& point, const Vector4& normal) {
    return {
        name,
        [shape](Vector4& p, Vector4& n, const SCollisionRay& r) { return castRay(p, n, shape, r); },
        [shape](const SCollisionRay& r) { return rayHits(shape, r); },
        x,
        z,
        point,
        normal};
}

// Shapes with a castRay overload go through the template; the plane and the segment have functions
// of their own names, so their rows are written out.
std::vector<RayCastTestRow> rayCastTestRows(const RayCastTestData& data) {
    std::vector<RayCastTestRow> rows;
    const Vector4 up{0, 1, 0, 0};
    SCollisionAABB aabb;
    // The maximum corner comes first and the minimum second. The off-centre aim (0.25, -0.5) would
    // expose swapped x and z.
    aabb.set({1, 1, 1, 0}, {-1, -1, -1, 0});
    rows.push_back(rayCastTestKind("aabb", aabb, 0.25f, -0.5f, {0.25f, 1, -0.5f, 1}, up));
    rows.push_back(
        rayCastTestKind("box", rayCastTestBox(1, 2, 1), 0.5f, 0.25f, {0.5f, 2, 0.25f, 1}, up));
    rows.push_back(
        rayCastTestKind("sphere", SCollisionSphere{{0, 0, 0, 0}, 1.0f}, 0, 0, {0, 1, 0, 1}, up));
    SCollisionCylinder cylinder;
    // The last two arguments are the half length along the axis and the radius, so the top cap
    // lies at y = 1.
    cylinder.set({0, 0, 0, 0}, up, 1.0f, 1.0f);
    rows.push_back(rayCastTestKind("cylinder", cylinder, 0, 0, {0, 1, 0, 1}, up));
    SCollisionCapsule capsule;
    // The end sphere adds its radius to the half length: 0.5 + 0.5 puts the top at y = 1.
    capsule.set({0, 0, 0, 0}, up, 0.5f, 0.5f);
    rows.push_back(rayCastTestKind("capsule", capsule, 0, 0, {0, 1, 0, 1}, up));
    // Wound to face down: the plane's normal is reported from either side.
    SCollisionTriangle triangle;
    triangle.setFromPoints({-1, 1, -1, 0}, {1, 1, -1, 0}, {0, 1, 1, 0});
    rows.push_back(rayCastTestKind("triangle", triangle, 0, 0, {0, 1, 0, 1}, {0, -1, 0, 0}));
    rows.push_back(
        rayCastTestKind("convex", data.convex(), 0.25f, 0.125f, {0.25f, 0.5f, 0.125f, 1}, up));
    rows.push_back(
        rayCastTestKind("mesh", data.instance(), 0.5f, -1.25f, {0.5f, 0, -1.25f, 1}, up));
    // Within its unit cell the aim is (0.5, 0.25), off both diagonals, so the ray meets the inside
    // of one triangle and not a shared edge.
    rows.push_back(rayCastTestKind("field", data.field(), 0.5f, 1.25f, {0.5f, 1, 1.25f, 1}, up));

    // A plane is its normal and an offset with n . p + w = 0, so this one is y = 1. It has no side
    // to pass beside, hence the false for bounded at the end of the row.
    const Vector4 plane{0, 1, 0, -1};
    rows.push_back({"plane",
                    [plane](Vector4& p, Vector4& n, const SCollisionRay& r) {
                        return castRayPlane(p, n, plane, r);
                    },
                    [plane](const SCollisionRay& r) { return rayHitsPlane(plane, r); },
                    3,
                    -2,
                    {3, 1, -2, 1},
                    up,
                    false});
    const SCollisionSegment segment{{-1, 1, 0, 0}, {1, 1, 0, 0}};
    rows.push_back({"segment",
                    [segment](Vector4& p, Vector4& n, const SCollisionRay& r) {
                        return castRaySegment(p, n, segment, r);
                    },
                    [segment](const SCollisionRay& r) { return rayHitsSegment(segment, r); },
                    0.5f,
                    0,
                    {0.5f, 1, 0, 1},
                    up});
    return rows;
}

TEST(CollisionRayCastEntry, EveryKindHitsWithPointOfWOneAndItsNormal) {
    const RayCastTestData data;
    ASSERT_TRUE(data.ready());
    for (const RayCastTestRow& row : rayCastTestRows(data)) {
        SCOPED_TRACE(row.name);
        // The ray's origin has w 0 here: the entry point still answers w 1.
        SCollisionRay ray = rayCastTestRay(row.x, 5, row.z, 0, -1, 0);
        // Must come after the ray is built, because the helper sets w to 1.
        ray.origin.w = 0.0f;
        Vector4 point = kRayCastTestSentinel;
        Vector4 normal = kRayCastTestSentinel;
        ASSERT_TRUE(row.cast(point, normal, ray));
        Z64_EXPECT_VEC4_NEAR(point, row.point.x, row.point.y, row.point.z, 1.0f, kRayCastTestNear);
        // The near check above would let w be off by a small amount; this one demands exactly 1.
        EXPECT_EQ(point.w, 1.0f);
        Z64_EXPECT_VEC4_NEAR(normal, row.normal.x, row.normal.y, row.normal.z, 0.0f,
                             kRayCastTestNear);
        EXPECT_TRUE(row.hits(ray));
    }
}

TEST(CollisionRayCastEntry, MissesWriteNothing) {
    const RayCastTestData data;
    ASSERT_TRUE(data.ready());
    for (const RayCastTestRow& row : rayCastTestRows(data)) {
        SCOPED_TRACE(row.name);
        std::vector<SCollisionRay> rays = rayCastTestUnusableRays();
        // Moves the spoiled rays over the row's aim point, where an unspoiled ray would hit.
        // Adding a finite shift leaves NaN as NaN and an infinity as an infinity, so they stay
        // unusable.
        for (SCollisionRay& r : rays) {
            r.origin.x += row.x;
            r.origin.z += row.z;
        }
        // Heading away from above, and passing far beside.
        rays.push_back(rayCastTestRay(row.x, 5, row.z, 0, 1, 0));
        // An unbounded plane would still be hit 50 units away, so its row skips this ray.
        if (row.bounded) rays.push_back(rayCastTestRay(row.x + 50, 5, row.z + 50, 0, -1, 0));
        for (std::size_t i = 0; i < rays.size(); ++i) {
            SCOPED_TRACE(i);
            Vector4 point = kRayCastTestSentinel;
            Vector4 normal = kRayCastTestSentinel;
            EXPECT_FALSE(row.cast(point, normal, rays[i]));
            EXPECT_FALSE(row.hits(rays[i]));
            Z64_EXPECT_VEC4_EQ(point, 7.0f, -7.0f, 7.0f, -7.0f);
            Z64_EXPECT_VEC4_EQ(normal, 7.0f, -7.0f, 7.0f, -7.0f);
        }
    }
}

TEST(CollisionRayCastEntry, YesOrNoFormsAgreeWithTheCasts) {
    const RayCastTestData data;
    ASSERT_TRUE(data.ready());
    // One generator with a fixed seed feeds all rows in turn, so adding a row, or another draw
    // inside the loop, changes the rays that the later rows get.
    std::mt19937 random(102);
    std::uniform_real_distribution<float> coordinate(-4.0f, 4.0f);
    std::uniform_real_distribution<float> direction(-1.0f, 1.0f);
    for (const RayCastTestRow& row : rayCastTestRows(data)) {
        SCOPED_TRACE(row.name);
        int hits = 0;
        for (int i = 0; i < 300; ++i) {
            // Declarators in one declaration are evaluated left to right, so the draws go to x, y
            // and z in a fixed order; as function arguments their order would be unspecified.
            const float ox = coordinate(random), oy = coordinate(random), oz = coordinate(random);
            // Aimed at the shape's test point, near it, or anywhere.
            const float jitter = i % 3 == 0 ? 0.0f : 0.5f;
            float dx = direction(random), dy = direction(random), dz = direction(random);
            // Remainder 0 aims exactly at the row's point, remainder 1 moves each component of
            // that aim by up to 0.5, and remainder 2 keeps the random direction. Origins reach 4
            // units out on each axis, so some may lie inside a solid shape.
            if (i % 3 != 2) {
                dx = row.x - ox + jitter * dx;
                dy = row.point.y - oy + jitter * dy;
                dz = row.z - oz + jitter * dz;
            }
            const SCollisionRay ray = rayCastTestRay(ox, oy, oz, dx, dy, dz);
            Vector4 point = kRayCastTestSentinel;
            Vector4 normal = kRayCastTestSentinel;
            const bool hit = row.cast(point, normal, ray);
            // A mismatch ends the test at once and prints the ray's index, from which its aiming
            // mode follows.
            ASSERT_EQ(row.hits(ray), hit) << i;
            if (hit) {
                ++hits;
                EXPECT_EQ(point.w, 1.0f);
            }
        }
        // Without this, two forms that both answer false would count as agreeing. Of the 300 rays,
        // 100 aim exactly at a point on the shape, so even the thin segment has ample chances to
        // pass 30.
        EXPECT_GT(hits, 30);
    }
}

TEST(CollisionRayCastEntry, MeshOptionsReachTheCastAndTheYesOrNoForm) {
    const RayCastTestData data;
    ASSERT_TRUE(data.ready());
    const SCollisionMeshInstance floor = data.instance();
    // The ray runs along +y, the way the floor faces, so the dot product of direction and normal
    // is 1. That is above 0, which marks the triangle as a back face when culling is on.
    const SCollisionRay fromBelow = rayCastTestRay(0.5f, -3, 0.5f, 0, 1, 0);
    SCollisionRayOptions cull;
    cull.cullBackFaces = 1;
    Vector4 point = kRayCastTestSentinel;
    Vector4 normal = kRayCastTestSentinel;
    // The culled cast comes first, while the outputs still hold their starting values; the plain
    // cast below overwrites them.
    EXPECT_FALSE(castRay(point, normal, floor, fromBelow, &cull));
    EXPECT_FALSE(rayHits(floor, fromBelow, &cull));
    Z64_EXPECT_VEC4_EQ(point, 7.0f, -7.0f, 7.0f, -7.0f);
    // Omitting the options means no culling, so the same ray now hits the floor from behind at y =
    // 0.
    ASSERT_TRUE(castRay(point, normal, floor, fromBelow));
    Z64_EXPECT_VEC4_NEAR(point, 0.5f, 0.0f, 0.5f, 1.0f, kRayCastTestNear);
    EXPECT_TRUE(rayHits(floor, fromBelow));
}

TEST(CollisionRayCastEntry, SphereAndPlaneTable) {
    struct Case {
        const char* name;
        bool sphere;  // else the plane (0, 1, 0, 0)
        SCollisionRay ray;
        bool hit;
        Vector4 point;
        Vector4 normal;
    };
    // From the centre the sphere reports its exit, with the normal still pointing outward. The
    // beside case passes at 1.01, just past the radius of 1. In the last case an origin 0.001
    // above the plane counts as on it and is answered unchanged although the ray heads away; the
    // 1e-4 tolerance is tight enough to reject a point moved down to y = 0.
    const Case cases[] = {
        {"sphere entry",
         true,
         rayCastTestRay(-3, 0, 0, 1, 0, 0),
         true,
         {-1, 0, 0, 1},
         {-1, 0, 0, 0}},
        {"sphere exit", true, rayCastTestRay(0, 0, 0, 1, 0, 0), true, {1, 0, 0, 1}, {1, 0, 0, 0}},
        {"sphere behind", true, rayCastTestRay(3, 0, 0, 1, 0, 0), false, {}, {}},
        {"sphere beside", true, rayCastTestRay(-3, 1.01f, 0, 1, 0, 0), false, {}, {}},
        {"plane down", false, rayCastTestRay(0, 2, 0, 0, -1, 0), true, {0, 0, 0, 1}, {0, 1, 0, 0}},
        {"plane from below",
         false,
         rayCastTestRay(1, -2, 0, 0, 1, 0),
         true,
         {1, 0, 0, 1},
         {0, 1, 0, 0}},
        {"plane up", false, rayCastTestRay(0, 2, 0, 0, 1, 0), false, {}, {}},
        {"plane parallel", false, rayCastTestRay(0, 2, 0, 1, 0, 0), false, {}, {}},
        {"plane origin on it",
         false,
         rayCastTestRay(0.5f, 0.001f, 0, 0, 1, 0),
         true,
         {0.5f, 0.001f, 0, 1},
         {0, 1, 0, 0}},
    };
    const SCollisionSphere unit{{0, 0, 0, 0}, 1.0f};
    const Vector4 plane{0, 1, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector4 point = kRayCastTestSentinel;
        Vector4 normal = kRayCastTestSentinel;
        const bool hit = c.sphere ? castRay(point, normal, unit, c.ray)
                                  : castRayPlane(point, normal, plane, c.ray);
        const bool yes = c.sphere ? rayHits(unit, c.ray) : rayHitsPlane(plane, c.ray);
        ASSERT_EQ(hit, c.hit);
        EXPECT_EQ(yes, c.hit);
        // Miss rows leave their expected point and normal empty, so they are checked for untouched
        // output and go no further.
        if (!c.hit) {
            Z64_EXPECT_VEC4_EQ(point, 7.0f, -7.0f, 7.0f, -7.0f);
            continue;
        }
        Z64_EXPECT_VEC4_NEAR(point, c.point.x, c.point.y, c.point.z, 1.0f, kRayCastTestNear);
        EXPECT_EQ(point.w, 1.0f);
        Z64_EXPECT_VEC4_NEAR(normal, c.normal.x, c.normal.y, c.normal.z, 0.0f, kRayCastTestNear);
    }
}

TEST(CollisionRayCastEntry, SixPlanesStopAtTheFirstFailure) {
    const SCollisionRay down = rayCastTestRay(0, 5, 0, 0, -1, 0);
    // Ahead, on, on, ahead, ahead from below, ahead.
    Vector4 planes[6] = {{0, 1, 0, 0},  {1, 0, 0, 0},    {0, 0, 1, 0},
                         {0, 1, 0, -1}, {0, -1, 0, -10}, {0, 1, 0, 1}};
    // The fifth plane is y = -10 with its normal facing down: the origin is on its negative side,
    // 15 units away, and the ray still reaches it.
    EXPECT_TRUE(rayHitsPlanes(planes, down));
    planes[4] = {0, 1, 0, -10};  // behind the origin, the ray heading away
    EXPECT_FALSE(rayHitsPlanes(planes, down));

    // A failing second plane at the end of its allocation: a read past it is an overflow.
    const std::unique_ptr<Vector4[]> shortList(new Vector4[2]{{0, 1, 0, 0}, {0, 1, 0, -10}});
    // The plane y = 10 lies above the origin, so the test fails at index 1 and the four entries
    // that the array lacks must not be read. A stray read may go unnoticed unless the test runs
    // under a memory checker; the false answer is checked either way.
    EXPECT_FALSE(rayHitsPlanes(shortList.get(), down));
}

TEST(CollisionRayCastClosest, PlaneCases) {
    const Vector4 plane{0, 1, 0, 0};
    struct Case {
        const char* name;
        SCollisionRay ray;
        Vector4 point;
        float t;
    };
    // A ray that never reaches the plane is nearest at its origin, so t is 0 and the point is the
    // origin's foot on the plane: (3, 2, -1) gives (3, 0, -1). Going towards it, (0, 2, 0) along
    // (1, -1, 0) drops 2 while moving 2 in x, a length of sqrt(8). In the last case the origin
    // itself is the answer, its height of 0.001 kept.
    const Case cases[] = {
        {"parallel", rayCastTestRay(0, 2, 0, 1, 0, 0), {0, 0, 0, 1}, 0.0f},
        {"heading away", rayCastTestRay(3, 2, -1, 0, 1, 0), {3, 0, -1, 1}, 0.0f},
        {"below heading away", rayCastTestRay(1, -2, 0, 1, -1, 0), {1, 0, 0, 1}, 0.0f},
        {"towards", rayCastTestRay(0, 2, 0, 1, -1, 0), {2, 0, 0, 1}, std::sqrt(8.0f)},
        {"from below", rayCastTestRay(0, -3, 1, 0, 1, 0), {0, 0, 1, 1}, 3.0f},
        {"origin on it", rayCastTestRay(4, 0.001f, 0, 0, -1, 0), {4, 0.001f, 0, 1}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector4 point = kRayCastTestSentinel;
        // A real answer is never negative, so -1 shows a parameter that was not written.
        float t = -1.0f;
        closestPlaneRay(point, t, plane, c.ray);
        Z64_EXPECT_VEC4_NEAR(point, c.point.x, c.point.y, c.point.z, 1.0f, kRayCastTestNear);
        EXPECT_EQ(point.w, 1.0f);
        EXPECT_NEAR(t, c.t, kRayCastTestNear);
    }
}

TEST(CollisionRayCastClosest, TriangleCrossingAndPassing) {
    SCollisionTriangle triangle;
    triangle.setFromPoints({0, 0, 0, 0}, {2, 0, 0, 0}, {0, 0, 2, 0});
    // Both outputs are reused without a reset. Successive calls expect different t values (3, 1,
    // 3, 1), so a leftover answer would fail.
    Vector4 point = kRayCastTestSentinel;
    float t = -1.0f;

    // Crossing from either side: the crossing point.
    closestTriangleRay(point, t, triangle, rayCastTestRay(0.5f, 3, 0.5f, 0, -1, 0));
    Z64_EXPECT_VEC4_NEAR(point, 0.5f, 0.0f, 0.5f, 1.0f, kRayCastTestNear);
    EXPECT_NEAR(t, 3.0f, kRayCastTestNear);
    closestTriangleRay(point, t, triangle, rayCastTestRay(0.25f, -1, 0.5f, 0, 1, 0));
    Z64_EXPECT_VEC4_NEAR(point, 0.25f, 0.0f, 0.5f, 1.0f, kRayCastTestNear);
    EXPECT_NEAR(t, 1.0f, kRayCastTestNear);

    // Passing beyond the hypotenuse x + z = 2, straight down at (1.5, 1.5): its midpoint.
    closestTriangleRay(point, t, triangle, rayCastTestRay(1.5f, 3, 1.5f, 0, -1, 0));
    // (1.5, 1.5) exceeds x + z = 2 by 1, and taking half of that from each coordinate gives (1,
    // 1). The parameter is 3 because the ray is level with the triangle after falling 3.
    Z64_EXPECT_VEC4_NEAR(point, 1.0f, 0.0f, 1.0f, 1.0f, kRayCastTestNear);
    EXPECT_NEAR(t, 3.0f, kRayCastTestNear);

    // Through the plane 1 outside the edge z = 0: that edge's nearest point.
    closestTriangleRay(point, t, triangle, rayCastTestRay(1, -1, -1, 0, 1, 0));
    Z64_EXPECT_VEC4_NEAR(point, 1.0f, 0.0f, 0.0f, 1.0f, kRayCastTestNear);
    EXPECT_NEAR(t, 1.0f, kRayCastTestNear);
}

// The answer lies on the box's surface and t is the caller's ray parameter of the point's
// projection, never negative.
void rayCastTestExpectBoxAnswer(const SCollisionBox& box, const SCollisionRay& ray,
                                const Vector4& point, float t) {
    EXPECT_EQ(point.w, 1.0f);
    EXPECT_TRUE(containsPoint(box, point));
    // Measured in the box's own frame, the faces lie at plus and minus the half extents however
    // the box is placed.
    const Vector4 local = box.worldToLocalPoint(point);
    // The largest signed excess over the three axes is 0 on the surface, negative inside and
    // positive outside. With half extents (2, 1, 0.5), the local point (2, 0, 0) gives max(0, -1,
    // -0.5) = 0, while (1, 0, 0) gives -0.5.
    const float onFace = std::fmax(
        std::fmax(std::fabs(local.x) - box.halfExtents.x, std::fabs(local.y) - box.halfExtents.y),
        std::fabs(local.z) - box.halfExtents.z);
    EXPECT_NEAR(onFace, 0.0f, kRayCastTestNear);
    const Vector4& d = ray.direction;
    // The direction has length 1, so this dot product is the ray parameter of the point's
    // projection with no division.
    const float along = d.x * (point.x - ray.origin.x) + d.y * (point.y - ray.origin.y) +
                        d.z * (point.z - ray.origin.z);
    EXPECT_GE(t, 0.0f);
    EXPECT_NEAR(t, std::fmax(along, 0.0f), kRayCastTestNear);
}

TEST(CollisionRayCastClosest, BoxFromInsideMeasuresFromTheCallersOrigin) {
    const SCollisionBox box = rayCastTestBox(2, 1, 0.5f);
    const SCollisionRay rays[] = {
        rayCastTestRay(0.5f, 0, 0, 1, 0, 0),        rayCastTestRay(0.5f, 0, 0, -1, 0, 0),
        rayCastTestRay(1.5f, 0.5f, 0.25f, 1, 1, 1), rayCastTestRay(-1, -0.5f, 0, 0.3f, 1, -0.2f),
        rayCastTestRay(0, 0, 0, 0, 0, 1),
    };
    for (const SCollisionRay& ray : rays) {
        SCOPED_TRACE(testing::Message()
                     << ray.direction.x << " " << ray.direction.y << " " << ray.direction.z);
        Vector4 point = kRayCastTestSentinel;
        float t = -1.0f;
        closestBoxRay(point, t, box, ray);
        rayCastTestExpectBoxAnswer(box, ray, point, t);
        // Measured from the working origin, t would exceed the box's whole diagonal.
        EXPECT_LT(t, 2.0f * std::sqrt(4.0f + 1.0f + 0.25f));
    }
    // Going up from inside: the working origin sits 2 |h| below, so the bottom face, behind the
    // caller's origin, is the one looked up (not a z face near the origin), and t is 0.
    Vector4 point = kRayCastTestSentinel;
    float t = -1.0f;
    closestBoxRay(point, t, box, rayCastTestRay(0.5f, 0, -0.01f, 0, 1, 0));
    EXPECT_NEAR(point.y, -1.0f, kRayCastTestNear);
    // The bottom face projects to -1 along the ray, and the clamp at the origin makes that exactly
    // 0.
    EXPECT_EQ(t, 0.0f);
}

TEST(CollisionRayCastClosest, BoxRayThatHitsAndRayThatPasses) {
    SCollisionBox box = rayCastTestBox(1, 1, 1);
    // The box now spans x from 9 to 11, so a result that ignored the centre would fail.
    box.centre = {10, 0, 0, 0};
    Vector4 point = kRayCastTestSentinel;
    float t = -1.0f;

    const SCollisionRay hitting = rayCastTestRay(5, 0.25f, 0.5f, 1, 0, 0);
    closestBoxRay(point, t, box, hitting);
    // No exact point is demanded here; the helper accepts any surface point whose projection
    // matches t.
    rayCastTestExpectBoxAnswer(box, hitting, point, t);

    // Passing 2 above the top face: a point of that face 2 from the ray.
    const SCollisionRay passing = rayCastTestRay(5, 3, 0, 1, 0, 0);
    closestBoxRay(point, t, box, passing);
    EXPECT_NEAR(point.y, 1.0f, kRayCastTestNear);
    EXPECT_NEAR(point.z, 0.0f, kRayCastTestNear);
    // The ray runs parallel to the top face, so all x from 9 to 11 are equally near and only the
    // range is fixed. The distance check below then ties t to whichever x was chosen.
    EXPECT_LE(std::fabs(point.x - 10.0f), 1.0f + kRayCastTestNear);
    EXPECT_EQ(point.w, 1.0f);
    EXPECT_NEAR(rayCastTestDistance(point, passing.pointAt(t)), 2.0f, kRayCastTestNear);

    // The bounding-box form answers as the box.
    SCollisionAABB aabb;
    aabb.set({11, 1, 1, 0}, {9, -1, -1, 0});
    Vector4 viaAABB = kRayCastTestSentinel;
    float tAABB = -1.0f;
    closestAABBRay(viaAABB, tAABB, aabb, passing);
    // Several points tie for nearest, so matching x as well means that both forms settle the tie
    // alike.
    Z64_EXPECT_VEC4_NEAR(viaAABB, point.x, point.y, point.z, 1.0f, kRayCastTestNear);
    EXPECT_NEAR(tAABB, t, kRayCastTestNear);
}

TEST(CollisionRayCastClosest, SegmentSphereCapsuleCylinder) {
    const Vector4 up{0, 1, 0, 0};
    Vector4 point = kRayCastTestSentinel;
    float t = -1.0f;

    const SCollisionSegment segment{{0, -1, 0, 0}, {0, 1, 0, 0}};
    closestSegmentRay(point, t, segment, rayCastTestRay(-5, 0.5f, 2, 1, 0, 0));
    Z64_EXPECT_VEC4_NEAR(point, 0.0f, 0.5f, 0.0f, 1.0f, kRayCastTestNear);
    EXPECT_NEAR(t, 5.0f, kRayCastTestNear);
    // At y = 4 the ray passes above the segment, so the answer is held at its upper end, y = 1,
    // while t stays 5.
    closestSegmentRay(point, t, segment, rayCastTestRay(-5, 4, 2, 1, 0, 0));
    Z64_EXPECT_VEC4_NEAR(point, 0.0f, 1.0f, 0.0f, 1.0f, kRayCastTestNear);
    EXPECT_NEAR(t, 5.0f, kRayCastTestNear);

    const SCollisionSphere sphere{{0, 0, 0, 0}, 1.0f};
    // The ray is nearest the centre at (0, 3, 0), 5 along; going from the centre towards that
    // point by the radius gives (0, 1, 0).
    closestSphereRay(point, t, sphere, rayCastTestRay(-5, 3, 0, 1, 0, 0));
    Z64_EXPECT_VEC4_NEAR(point, 0.0f, 1.0f, 0.0f, 1.0f, kRayCastTestNear);
    EXPECT_NEAR(t, 5.0f, kRayCastTestNear);
    // Centre behind the origin: the origin is the ray's nearest point.
    closestSphereRay(point, t, sphere, rayCastTestRay(3, 0, 0, 1, 0, 0));
    Z64_EXPECT_VEC4_NEAR(point, 1.0f, 0.0f, 0.0f, 1.0f, kRayCastTestNear);
    EXPECT_EQ(t, 0.0f);

    SCollisionCapsule capsule;
    // With equal half length and radius the two shapes share their side but not their ends: the
    // capsule's top is at y = 1.5 and the cylinder's flat cap at y = 1.
    capsule.set({0, 0, 0, 0}, up, 1.0f, 0.5f);
    SCollisionCylinder cylinder;
    cylinder.set({0, 0, 0, 0}, up, 1.0f, 0.5f);
    // Beside the side: both answer the side point.
    const SCollisionRay side = rayCastTestRay(-5, 0.25f, 3, 1, 0, 0);
    closestCapsuleRay(point, t, capsule, side);
    Z64_EXPECT_VEC4_NEAR(point, 0.0f, 0.25f, 0.5f, 1.0f, kRayCastTestNear);
    EXPECT_NEAR(t, 5.0f, kRayCastTestNear);
    closestCylinderRay(point, t, cylinder, side);
    Z64_EXPECT_VEC4_NEAR(point, 0.0f, 0.25f, 0.5f, 1.0f, kRayCastTestNear);
    EXPECT_NEAR(t, 5.0f, kRayCastTestNear);
    // Above the top end: the cylinder's cap, the capsule's end sphere.
    const SCollisionRay above = rayCastTestRay(-5, 3, 0.25f, 1, 0, 0);
    // At its nearest the ray is at (0, 3, 0.25). Its z of 0.25 is within the radius of 0.5, so the
    // cap point is straight below.
    closestCylinderRay(point, t, cylinder, above);
    Z64_EXPECT_VEC4_NEAR(point, 0.0f, 1.0f, 0.25f, 1.0f, kRayCastTestNear);
    EXPECT_NEAR(t, 5.0f, kRayCastTestNear);
    closestCapsuleRay(point, t, capsule, above);
    // The length from the end sphere's centre (0, 1, 0) to the ray point (0, 3, 0.25), about
    // 2.016. Scaling that offset to the radius of 0.5 gives about (0, 1.496, 0.062).
    const float l = std::sqrt(4.0f + 0.0625f);
    Z64_EXPECT_VEC4_NEAR(point, 0.0f, 1.0f + 0.5f * 2.0f / l, 0.5f * 0.25f / l, 1.0f,
                         kRayCastTestNear);
    EXPECT_NEAR(t, 5.0f, kRayCastTestNear);
}

}  // namespace
}  // namespace mgfx
