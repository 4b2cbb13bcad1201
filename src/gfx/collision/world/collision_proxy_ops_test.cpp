// Tests of the per-kind proxy operation tables, directly on descriptions and through proxies.
#include "gfx/collision/world/collision_proxy_ops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "gfx/collision/convex/collision_hull_test_support.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/mesh/collision_mesh_test_support.h"
#include "gfx/collision/ray/collision_ray.h"
#include "gfx/collision/world/collision_proxy.h"
#include "gfx/collision/world/collision_world.h"
#include "testing/collision_world_fixture.h"
#include "testing/height_field_writer.h"

namespace mgfx {
namespace {

// Sine and cosine of 45 degrees. It serves as the parts of a quarter-turn quaternion, which holds
// the half angle, and as the unit normal (-1, 1, 0) / sqrt 2 of the slope h = x.
constexpr float kOpsTestHalfRoot2 = 0.70710678f;

// A description in a buffer the size of a proxy's.
struct OpsTestDesc {
    // Same size and alignment as the buffer in a proxy, so the operations see the layout they work
    // on there.
    alignas(16) unsigned char bytes[CCollisionProxy::kMaxDescriptionSize] = {};
    template <class T>
    T& as() {
        // Only reinterprets the zeroed bytes; a description is ready for use once one of the make
        // functions has filled it.
        return *reinterpret_cast<T*>(bytes);
    }
};

// Compares w as well, which is how the rows tell a centre (w 1) from half extents (w 0).
void opsTestExpectNear(const Vector4& got, const Vector4& want, float tol, const char* what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
    EXPECT_NEAR(got.w, want.w, tol) << what;
}

// For results whose w is not part of the expectation, such as a hit normal.
void opsTestExpectNear3(const Vector4& got, const Vector4& want, float tol, const char* what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

// w is added too, so an offset needs w 0 to leave the w of the other operand alone.
Vector4 opsTestAdd(const Vector4& a, const Vector4& b) {
    return Vector4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

// Half the size of the box from the bounds operation. The half-extents operation would not do as a
// measure: it leaves out a capsule's caps and is constant for a triangle.
Vector4 opsTestBoundsHalf(int kind, const void* d) {
    SCollisionAABB box;
    kCollisionBoundsOps[kind](d, box);
    return Vector4{(box.max.x - box.min.x) / 2, (box.max.y - box.min.y) / 2,
                   (box.max.z - box.min.z) / 2, 0.0f};
}

// q followed by r (row vectors), normalised.
Vector4 opsTestThen(const Vector4& q, const Vector4& r) {
    float a[16];
    float b[16];
    float m[16];
    rotationMatrixFromQuaternion(a, q.data());
    rotationMatrixFromQuaternion(b, r.data());
    // With row vectors v * a * b applies a first, so q acts before r. Swapping the two would turn
    // about the wrong axis once q is not the identity.
    multiplyMatrix(m, a, b);
    Vector4 out;
    quaternionFromRotationMatrix(out.data(), m);
    // Takes out the rounding of the trip through matrices, so that the pose update gets a unit
    // quaternion.
    const float n = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z + out.w * out.w);
    return Vector4{out.x / n, out.y / n, out.z / n, out.w / n};
}

// The same rotation up to the quaternion's sign.
void opsTestExpectSameTurn(const Vector4& got, const Vector4& want, float tol) {
    // q and -q are the same rotation, so the product of two equal turns is 1 or -1; the absolute
    // value accepts both.
    const float dot = got.x * want.x + got.y * want.y + got.z * want.z + got.w * want.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, tol) << got.x << " " << got.y << " " << got.z << " " << got.w;
}

// A box of half extents (0.5, 2, 0.5) with outward faces, as mesh source.
z64test::CollisionMeshSource opsTestTallBoxMesh() {
    const z64test::CollisionHullSource cube = z64test::collisionHullCube();
    z64test::CollisionMeshSource mesh;
    mesh.vertices = cube.vertices;
    // Stretches y from 0.5 to 2. A positive factor keeps the winding of the triangles, so the
    // faces still point outward.
    for (auto& v : mesh.vertices) v[1] *= 4.0f;
    mesh.triangles = cube.triangles;
    return mesh;
}

z64test::CollisionMeshBlockOptions opsTestOneLeaf() {
    z64test::CollisionMeshBlockOptions options;
    // A box has 6 sides of 2 triangles, 12 in all, so one leaf takes the whole mesh.
    options.leafSize = 12;
    return options;
}

// The shared data the rows place, and the height fields they made (released at the end).
class OpsTestShared {
public:
    // One hull and one mesh serve all rows, as placing them changes only the description. Height
    // fields are made per description, because moving one changes its data.
    OpsTestShared()
        : hull(z64test::collisionHullPrism(4, 1.0f, 2.0f)),
          mesh(opsTestTallBoxMesh(), opsTestOneLeaf(), false) {}
    ~OpsTestShared() {
        // Gives back the one reference that each newSlope call received.
        for (CCollisionHeightFieldData* f : fields) f->release();
    }
    // h = x over 4 x 4 cells of size 1: heights 0 .. 4.
    CCollisionHeightFieldData* newSlope() {
        CCollisionHeightFieldData* f =
            z64test::makeHeightField(z64test::heightFieldSlope(4, 4, 1.0f, 0.0f, 1.0f, 0.0f));
        // A null result is not recorded, so the destructor can release each entry without a test;
        // the caller still gets the null.
        if (f != nullptr) fields.push_back(f);
        return f;
    }

    CollisionTestHull hull;
    CollisionTestMesh mesh;
    std::vector<CCollisionHeightFieldData*> fields;
};

Matrix4 opsTestTranslation(float x, float y, float z) {
    // Row-vector layout: the translation stands in the last row, elements 12 to 14.
    return Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}};
}

// Each operation runs on a fresh description; the answers of the later ones are read through
// the bounds so that one measure serves every kind.
struct OpsTestCase {
    const char* name;
    int kind;
    // Fills the buffer for this kind; the shared data must outlive the description, which points
    // into it.
    void (*make)(OpsTestDesc& d, OpsTestShared& shared);
    // Also used after the move, shifted by the same offset as the centre.
    Vector4 inside;
    Vector4 outside;
    SCollisionAABB bounds;
    SCollisionRay ray;
    Vector4 hit;
    // Compared in x, y and z only.
    Vector4 hitNormal;
    Vector4 centre;
    Vector4 moveTo;
    // What the half-extents operation returns, which need not match the bounds: the capsule row
    // has 2 in y, while its bounds are 3 from the centre.
    Vector4 half;
    // For the sphere, cylinder and capsule the values include 1, which sends the operation on to
    // another component.
    Vector4 size;
    Vector4 halfAfterSize;  // bounds
    Vector4 scale;
    Vector4 halfAfterScale;  // bounds
    Vector4 halfAfterTurn;   // bounds, after a quarter turn past the current orientation
    bool turnAboutX;         // about x, else about z
    // Wider for the polyhedron, whose bounds are 0.1 % larger than the shape: a half height of 2
    // comes out 0.002 too large, more than the 1e-4 of the other rows.
    float tol;
};

// The orientation a description already has, as the start for a relative turn. The sphere and
// height field take the default, the identity, since their pose update does nothing.
Vector4 opsTestOrientationOf(int kind, OpsTestDesc& d) {
    switch (kind) {
        case kCollisionShapeBox:
            return d.as<SCollisionBox>().orientation();
        case kCollisionShapeCylinder:
            return d.as<SCollisionCylinder>().orientation();
        case kCollisionShapeCapsule:
            return d.as<SCollisionCapsule>().orientation();
        case kCollisionShapeTriangle:
            return d.as<SCollisionTriangle>().orientation();
        case kCollisionShapeConvex:
            return d.as<SCollisionConvex>().orientation();
        case kCollisionShapeMesh:
            return d.as<SCollisionMeshInstance>().orientation();
        default:
            return Vector4{0, 0, 0, 1};
    }
}

// The maximum comes first, which is also the order in the rows of the table.
SCollisionAABB opsTestBox(Vector4 max, Vector4 min) {
    SCollisionAABB b;
    b.max = max;
    b.min = min;
    return b;
}

// Other fields of the ray keep their defaults.
SCollisionRay opsTestRay(Vector4 origin, Vector4 direction) {
    SCollisionRay r;
    r.origin = origin;
    r.direction = direction;
    return r;
}

void opsTestMakeBox(OpsTestDesc& d, OpsTestShared&) {
    SCollisionBox& b = d.as<SCollisionBox>();
    // The reset gives the box its default axes; with them the bounds are centre plus and minus
    // half extents, here (0, 0, 0) to (2, 4, 6).
    b = SCollisionBox{};
    b.centre = {1, 2, 3, 0};
    b.halfExtents = {1, 2, 3, 0};
}

void opsTestMakeSphere(OpsTestDesc& d, OpsTestShared&) {
    // Radius 2 about (1, 2, 3) spans x -1 to 3, y 0 to 4 and z 1 to 5.
    d.as<SCollisionSphere>() = SCollisionSphere{{1, 2, 3, 0}, 2.0f};
}

void opsTestMakeCylinder(OpsTestDesc& d, OpsTestShared&) {
    // The half height 2 comes before the radius 1. Along the y axis this spans 0 to 4, and across
    // it 1 on each side.
    d.as<SCollisionCylinder>() = SCollisionCylinder{{1, 2, 3, 0}, {0, 1, 0, 0}, 2.0f, 1.0f};
}

void opsTestMakeCapsule(OpsTestDesc& d, OpsTestShared&) {
    // Same numbers as the cylinder, but the caps add the radius: y runs from 2 - 3 = -1 to 2 + 3 =
    // 5.
    d.as<SCollisionCapsule>() = SCollisionCapsule{{1, 2, 3, 0}, {0, 1, 0, 0}, 2.0f, 1.0f};
}

void opsTestMakeTriangle(OpsTestDesc& d, OpsTestShared&) {
    // The mean of the corners is (1, 1, 1), the row's centre. Their order fixes the normal: (0, 0,
    // 3) x (3, 0, 0) points along +y, as the expected hit normal does.
    d.as<SCollisionTriangle>().setFromPoints({0, 1, 0, 0}, {0, 1, 3, 0}, {3, 1, 0, 0});
}

// The square prism of radius 1 and half height 2 (bounds 0.1 % larger), at (1, 2, 3).
void opsTestMakePolyhedron(OpsTestDesc& d, OpsTestShared& shared) {
    SCollisionConvex& c = d.as<SCollisionConvex>();
    c = shared.hull.placed(opsTestTranslation(1, 2, 3));
    // Brings the stored world bounds in line with the placement, the state in which the operations
    // keep them.
    c.computeBounds(c.worldBounds);
}

void opsTestMakeMesh(OpsTestDesc& d, OpsTestShared& shared) {
    SCollisionMeshInstance& m = d.as<SCollisionMeshInstance>();
    m = shared.mesh.instance();
    // The matrix is set before the bounds are computed from it.
    m.matrix = opsTestTranslation(1, 2, 3);
    m.computeBounds(m.worldBounds);
}

// h = x over [0, 4] x [0, 4]; new data each time (moves and scales change the data).
void opsTestMakeField(OpsTestDesc& d, OpsTestShared& shared) {
    SCollisionHeightField& f = d.as<SCollisionHeightField>();
    f = SCollisionHeightField{};
    f.data = shared.newSlope();
    // Needs the data pointer in place, as the description takes its placement from the shared
    // data.
    f.refresh();
}

// clang-format off
const OpsTestCase kOpsTestCases[] = {
    {.name = "box", .kind = kCollisionShapeBox, .make = opsTestMakeBox,
     .inside = {1.5f, 2, 3, 0}, .outside = {2.1f, 2, 3, 0},
     .bounds = opsTestBox({2, 4, 6, 0}, {0, 0, 0, 0}),
     .ray = opsTestRay({1, 2, -10, 1}, {0, 0, 1, 0}), .hit = {1, 2, 0, 1},
     .hitNormal = {0, 0, -1, 0},
     .centre = {1, 2, 3, 1}, .moveTo = {-5, 0, 5, 0}, .half = {1, 2, 3, 0},
     .size = {4, 5, 6, 0}, .halfAfterSize = {4, 5, 6, 0},
     .scale = {2, 1, 0.5f, 0}, .halfAfterScale = {2, 2, 1.5f, 0},
     .halfAfterTurn = {2, 1, 3, 0}, .turnAboutX = false, .tol = 1e-4f},
    {.name = "sphere", .kind = kCollisionShapeSphere, .make = opsTestMakeSphere,
     .inside = {2, 3, 3, 0}, .outside = {3.1f, 2, 3, 0},
     .bounds = opsTestBox({3, 4, 5, 0}, {-1, 0, 1, 0}),
     .ray = opsTestRay({1, 2, -10, 1}, {0, 0, 1, 0}), .hit = {1, 2, 1, 1},
     .hitNormal = {0, 0, -1, 0},
     .centre = {1, 2, 3, 1}, .moveTo = {-5, 0, 5, 0}, .half = {2, 2, 2, 0},
     .size = {1, 3, 1, 0}, .halfAfterSize = {3, 3, 3, 0},
     .scale = {1, 1, 2, 0}, .halfAfterScale = {4, 4, 4, 0},
     .halfAfterTurn = {2, 2, 2, 0}, .turnAboutX = false, .tol = 1e-4f},
    {.name = "cylinder", .kind = kCollisionShapeCylinder, .make = opsTestMakeCylinder,
     .inside = {1.5f, 3.5f, 3, 0}, .outside = {1, 4.1f, 3, 0},
     .bounds = opsTestBox({2, 4, 4, 0}, {0, 0, 2, 0}),
     .ray = opsTestRay({1, 2, -10, 1}, {0, 0, 1, 0}), .hit = {1, 2, 2, 1},
     .hitNormal = {0, 0, -1, 0},
     .centre = {1, 2, 3, 1}, .moveTo = {-5, 0, 5, 0}, .half = {1, 2, 1, 0},
     .size = {3, 4, 1, 0}, .halfAfterSize = {3, 4, 3, 0},
     .scale = {2, 3, 1, 0}, .halfAfterScale = {2, 6, 2, 0},
     .halfAfterTurn = {2, 1, 1, 0}, .turnAboutX = false, .tol = 1e-4f},
    {.name = "capsule", .kind = kCollisionShapeCapsule, .make = opsTestMakeCapsule,
     .inside = {1, 4.9f, 3, 0}, .outside = {1.9f, 4.9f, 3, 0},
     .bounds = opsTestBox({2, 5, 4, 0}, {0, -1, 2, 0}),
     .ray = opsTestRay({1, 10, 3, 1}, {0, -1, 0, 0}), .hit = {1, 5, 3, 1},
     .hitNormal = {0, 1, 0, 0},
     .centre = {1, 2, 3, 1}, .moveTo = {-5, 0, 5, 0}, .half = {1, 2, 1, 0},
     .size = {3, 4, 1, 0}, .halfAfterSize = {3, 7, 3, 0},
     .scale = {2, 3, 1, 0}, .halfAfterScale = {2, 8, 2, 0},
     .halfAfterTurn = {3, 1, 1, 0}, .turnAboutX = false, .tol = 1e-4f},
    {.name = "triangle", .kind = kCollisionShapeTriangle, .make = opsTestMakeTriangle,
     .inside = {1, 1, 1, 0}, .outside = {1, 1.1f, 1, 0},
     .bounds = opsTestBox({3, 1, 3, 0}, {0, 1, 0, 0}),
     .ray = opsTestRay({1, 5, 1, 1}, {0, -1, 0, 0}), .hit = {1, 1, 1, 1},
     .hitNormal = {0, 1, 0, 0},
     .centre = {1, 1, 1, 1}, .moveTo = {4, 5, 6, 0}, .half = {1, 1, 1, 0},
     .size = {2, 1, 1, 0}, .halfAfterSize = {3, 0, 1.5f, 0},
     .scale = {1, 1, 2, 0}, .halfAfterScale = {1.5f, 0, 3, 0},
     .halfAfterTurn = {1.5f, 1.5f, 0, 0}, .turnAboutX = true, .tol = 1e-4f},
    {.name = "polyhedron", .kind = kCollisionShapeConvex, .make = opsTestMakePolyhedron,
     .inside = {1, 3.5f, 3, 0}, .outside = {1, 4.1f, 3, 0},
     .bounds = opsTestBox({2, 4, 4, 0}, {0, 0, 2, 0}),
     .ray = opsTestRay({1, 10, 3, 1}, {0, -1, 0, 0}), .hit = {1, 4, 3, 1},
     .hitNormal = {0, 1, 0, 0},
     .centre = {1, 2, 3, 1}, .moveTo = {-5, 0, 5, 0}, .half = {1, 2, 1, 0},
     .size = {5, 5, 5, 0}, .halfAfterSize = {1, 2, 1, 0},
     .scale = {2, 2, 2, 0}, .halfAfterScale = {2, 4, 2, 0},
     .halfAfterTurn = {2, 1, 1, 0}, .turnAboutX = false, .tol = 5e-3f},
    {.name = "mesh", .kind = kCollisionShapeMesh, .make = opsTestMakeMesh,
     .inside = {1, 3.5f, 3, 0}, .outside = {1, 4.1f, 3, 0},
     .bounds = opsTestBox({1.5f, 4, 3.5f, 0}, {0.5f, 0, 2.5f, 0}),
     .ray = opsTestRay({1, 10, 3, 1}, {0, -1, 0, 0}), .hit = {1, 4, 3, 1},
     .hitNormal = {0, 1, 0, 0},
     .centre = {1, 2, 3, 1}, .moveTo = {-5, 0, 5, 0}, .half = {0.5f, 2, 0.5f, 0},
     .size = {5, 5, 5, 0}, .halfAfterSize = {0.5f, 2, 0.5f, 0},
     .scale = {2, 2, 2, 0}, .halfAfterScale = {1, 4, 1, 0},
     .halfAfterTurn = {2, 0.5f, 0.5f, 0}, .turnAboutX = false, .tol = 1e-4f},
    {.name = "height field", .kind = kCollisionShapeHeightField, .make = opsTestMakeField,
     .inside = {3, 2.9f, 1, 0}, .outside = {3, 3.1f, 1, 0},
     .bounds = opsTestBox({4, 4, 4, 0}, {0, 0, 0, 0}),
     .ray = opsTestRay({1, 10, 1, 1}, {0, -1, 0, 0}), .hit = {1, 1, 1, 1},
     .hitNormal = {-kOpsTestHalfRoot2, kOpsTestHalfRoot2, 0, 0},
     .centre = {2, 2, 2, 1}, .moveTo = {10, 0, -5, 0}, .half = {2, 2, 2, 0},
     .size = {5, 5, 5, 0}, .halfAfterSize = {2, 2, 2, 0},
     .scale = {2, 1, 1, 0}, .halfAfterScale = {4, 2, 4, 0},
     .halfAfterTurn = {2, 2, 2, 0}, .turnAboutX = false, .tol = 1e-4f},
};
// clang-format on

TEST(CollisionProxyOpsTable, NineOperationsOfEveryKind) {
    // Declared outside the loop so that the data outlives the descriptions of all rows.
    OpsTestShared shared;
    // Stops here if the shared data could not be built, since the rows place it without looking.
    ASSERT_TRUE(shared.hull.ok());
    ASSERT_TRUE(shared.mesh.ok());
    for (const OpsTestCase& c : kOpsTestCases) {
        SCOPED_TRACE(c.name);
        const int k = c.kind;
        // Each writing operation starts from a new description, so one change cannot hide or cause
        // a failure in the next. For the height field this also means new data.
        const auto fresh = [&c, &shared]() {
            OpsTestDesc d;
            c.make(d, shared);
            return d;
        };
        OpsTestDesc d = fresh();

        // 0 contains point
        EXPECT_TRUE(kCollisionContainsOps[k](d.bytes, c.inside));
        // These points lie just past the surface. The capsule's (1.9, 4.9, 3) is inside the bounds
        // but off the cap: it is 0.9 across and 0.9 above the cap centre at y 4, a distance of
        // 1.27 against a radius of 1.
        EXPECT_FALSE(kCollisionContainsOps[k](d.bytes, c.outside));

        // 1 bounds
        SCollisionAABB box;
        // The box passes if w is 0 as well, which the reset in the bounds adapters has to provide.
        kCollisionBoundsOps[k](d.bytes, box);
        opsTestExpectNear(box.max, c.bounds.max, c.tol, "bounds max");
        opsTestExpectNear(box.min, c.bounds.min, c.tol, "bounds min");

        // 2 ray: a hit, and the reversed ray from the same origin misses
        Vector4 point{0, 0, 0, 0};
        Vector4 normal{0, 0, 0, 0};
        // A miss ends the test, because the checks below would read a point and normal that were
        // not written.
        ASSERT_TRUE(kCollisionRayOps[k](d.bytes, point, normal, c.ray, nullptr));
        opsTestExpectNear(point, c.hit, 1e-3f, "hit point");
        opsTestExpectNear3(normal, c.hitNormal, 1e-3f, "hit normal");
        SCollisionRay away = c.ray;
        // Each origin lies outside its shape, so turning the direction round must lose the hit; a
        // test of the whole line instead of the ray would fail here.
        away.direction = Vector4{-c.ray.direction.x, -c.ray.direction.y, -c.ray.direction.z, 0};
        EXPECT_FALSE(kCollisionRayOps[k](d.bytes, point, normal, away, nullptr));

        // 3 centre (w 1), 5 half extents (w 0)
        opsTestExpectNear(kCollisionCentreOps[k](d.bytes), c.centre, c.tol, "centre");
        // The sizes as the kind defines them; the triangle row expects the constant {1, 1, 1}.
        opsTestExpectNear(kCollisionHalfExtentsOps[k](d.bytes), c.half, c.tol, "half extents");

        // 4 set position: the centre lands on the point and the bounds move with it
        {
            OpsTestDesc m = fresh();
            // The targets carry w 0, while the centre read back must have w 1, so the w of the
            // input must not reach the result.
            kCollisionSetPositionOps[k](m.bytes, c.moveTo);
            const Vector4 at = kCollisionCentreOps[k](m.bytes);
            opsTestExpectNear(at, Vector4{c.moveTo.x, c.moveTo.y, c.moveTo.z, 1}, c.tol, "moved");
            SCollisionAABB moved;
            kCollisionBoundsOps[k](m.bytes, moved);
            // Taken from the expected centre, not a measured one. The sphere goes from (1, 2, 3)
            // to (-5, 0, 5), an offset of (-6, -2, 2), so its maximum (3, 4, 5) becomes (-3, 2,
            // 7).
            const Vector4 delta{c.moveTo.x - c.centre.x, c.moveTo.y - c.centre.y,
                                c.moveTo.z - c.centre.z, 0};
            opsTestExpectNear3(moved.max, opsTestAdd(c.bounds.max, delta), c.tol, "moved max");
            opsTestExpectNear3(moved.min, opsTestAdd(c.bounds.min, delta), c.tol, "moved min");
            // Shows that the state behind the point test moved as well. The triangle's inside
            // point goes to (4, 5, 6), which its plane from before the move, at y 1, would reject.
            EXPECT_TRUE(kCollisionContainsOps[k](m.bytes, opsTestAdd(c.inside, delta)));
        }

        // 6 set size, 7 scale
        {
            OpsTestDesc m = fresh();
            kCollisionSetSizeOps[k](m.bytes, c.size);
            // The sphere's {1, 3, 1} gives radius 3, the first value that is not 1. The triangle's
            // {2, 1, 1} doubles its x half of 1.5 to 3, and the kinds with shared data keep their
            // old extents.
            opsTestExpectNear(opsTestBoundsHalf(k, m.bytes), c.halfAfterSize, c.tol, "sized");
            opsTestExpectNear3(kCollisionCentreOps[k](m.bytes), c.centre, c.tol, "sized centre");
        }
        {
            OpsTestDesc m = fresh();
            kCollisionScaleOps[k](m.bytes, c.scale);
            // The height field's {2, 1, 1} gives {4, 2, 4} from {2, 2, 2}: the x factor acts on z
            // too. The capsule reaches 2 * 3 + 1 * 2 = 8 in y.
            opsTestExpectNear(opsTestBoundsHalf(k, m.bytes), c.halfAfterScale, c.tol, "scaled");
        }

        // 8 pose update: a quarter turn past the description's own orientation
        {
            OpsTestDesc m = fresh();
            // About z the x and y extents trade places: the box goes from {1, 2, 3} to {2, 1, 3}.
            // The triangle is flat in y, so it turns about x, which moves its z half of 1.5 into y
            // and leaves 0 in z.
            const Vector4 turn = c.turnAboutX ? Vector4{kOpsTestHalfRoot2, 0, 0, kOpsTestHalfRoot2}
                                              : Vector4{0, 0, kOpsTestHalfRoot2, kOpsTestHalfRoot2};
            // The pose update takes a whole orientation, not a change, so the turn is put on top
            // of the current one. The bare turn would give other extents where the description
            // does not start at the identity.
            const Vector4 q = opsTestThen(opsTestOrientationOf(k, m), turn);
            kCollisionPoseOps[k](m.bytes, q);
            opsTestExpectNear(opsTestBoundsHalf(k, m.bytes), c.halfAfterTurn, c.tol, "turned");
            // A turn is about the shape's own centre, so the centre must not move.
            opsTestExpectNear3(kCollisionCentreOps[k](m.bytes), c.centre, c.tol, "turned centre");
        }
    }
}

TEST(CollisionProxyOpsTable, SizesAreTheDescriptionRecords) {
    // The first five are plain records with fixed sizes: the triangle's 64 is three vertices and a
    // plane of 16 bytes each, the sphere's 20 a centre and a radius. The other three hold
    // pointers, whose size depends on the platform, so they use sizeof.
    const std::uint32_t want[] = {80,
                                  20,
                                  40,
                                  40,
                                  64,
                                  sizeof(SCollisionConvex),
                                  sizeof(SCollisionMeshInstance),
                                  sizeof(SCollisionHeightField)};
    for (int k = 0; k < kCollisionShapeKindCount; ++k) {
        EXPECT_EQ(kCollisionDescriptionSizes[k], want[k]) << k;
        // A description larger than this would run past the buffer in the proxy.
        EXPECT_LE(kCollisionDescriptionSizes[k], CCollisionProxy::kMaxDescriptionSize) << k;
    }
}

// Moving a triangle recomputes its plane; sizing and scaling keep the old one.
TEST(CollisionProxyOpsTriangle, PlaneFollowsMovesNotSizes) {
    OpsTestDesc d;
    SCollisionTriangle& t = d.as<SCollisionTriangle>();
    t.setFromPoints({0, 1, 0, 0}, {0, 1, 3, 0}, {3, 1, 0, 0});
    // Lifts the triangle from y 1 to y 4. With the normal along +y the plane offset is then -4.
    kCollisionSetPositionOps[kCollisionShapeTriangle](d.bytes, Vector4{1, 4, 1, 1});
    EXPECT_FLOAT_EQ(t.plane.w, -4.0f);
    // The target had w 1, yet the vertices stay at w 0: the move takes only x, y and z from the
    // point.
    for (const Vector4& v : t.vertices) EXPECT_FLOAT_EQ(v.w, 0.0f);

    t.setFromPoints({0, 0, 0, 0}, {0, 0, 3, 0}, {3, 0, 0, 0});
    // A copy, since t refers to the bytes that the operations change.
    const Vector4 plane = t.plane;
    // A shear through per-axis scaling would tilt a recomputed plane; the stored one stays.
    t.vertices[1].y = 3.0f;
    // Both calls reach the same function, once through each table.
    kCollisionSetSizeOps[kCollisionShapeTriangle](d.bytes, Vector4{2, 2, 2, 0});
    kCollisionScaleOps[kCollisionShapeTriangle](d.bytes, Vector4{1, 3, 1, 0});
    // Compares the bytes and allows no tolerance, so even a recomputation that gave nearly the
    // same plane would show.
    EXPECT_EQ(std::memcmp(&t.plane, &plane, sizeof plane), 0);
}

// A height field holds only points on or under its surface and over its grid.
TEST(CollisionProxyOpsHeightField, ContainsOnlyOverTheGrid) {
    CCollisionHeightFieldData* data =
        z64test::makeHeightField(z64test::heightFieldFlat(2, 2, 1.0f, 3.0f));
    ASSERT_NE(data, nullptr);
    OpsTestDesc d;
    SCollisionHeightField& f = d.as<SCollisionHeightField>();
    f.data = data;
    f.refresh();
    const CollisionContainsOp contains = kCollisionContainsOps[kCollisionShapeHeightField];
    // Exactly on the surface counts as contained.
    EXPECT_TRUE(contains(d.bytes, Vector4{1, 3, 1, 0}));
    // On the grid's corner and 53 under the surface: the edge belongs to the grid and depth has no
    // limit.
    EXPECT_TRUE(contains(d.bytes, Vector4{0, -50, 2, 0}));
    // Height 0 is below the surface, so here only x, and in the next line only z, can be the
    // reason for the rejection.
    EXPECT_FALSE(contains(d.bytes, Vector4{-0.01f, 0, 1, 0}));
    EXPECT_FALSE(contains(d.bytes, Vector4{1, 0, 2.01f, 0}));
    // Gives back the reference from makeHeightField; the description in the buffer is not used
    // after this.
    data->release();
}

// ---- through the proxies

TEST(CollisionProxyOpsProxy, SetSizeCases) {
    z64test::ScopedCollisionWorld world;
    ASSERT_NE(world.world(), nullptr);
    struct Row {
        Vector4 size;
        float radius;
    };
    // All start from radius 5: all ones keeps it, otherwise the first value that is not 1 wins, so
    // {1, 2, 3} gives 2 and not 3.
    const Row sphereRows[] = {{{1, 1, 1, 0}, 5.0f}, {{1, 2, 3, 0}, 2.0f}, {{1, 1, 3, 0}, 3.0f}};
    for (const Row& row : sphereRows) {
        CCollisionProxy* p = world->createSphereProxy(SCollisionSphere{{0, 0, 0, 0}, 5.0f});
        ASSERT_NE(p, nullptr);
        p->setSize(row.size);
        // Exact equality holds because the radius is copied or left alone, not calculated.
        EXPECT_EQ(p->description<SCollisionSphere>().radius, row.radius);
        p->release();
    }
    struct AxialRow {
        Vector4 size;
        float radius;
        float half;
    };
    // The radius is x unless x is 1, then z; y is the half height. {1, 2, 3} gives 3 and 2, {4, 2,
    // 3} gives 4 and 2.
    const AxialRow axialRows[] = {{{1, 2, 3, 0}, 3.0f, 2.0f}, {{4, 2, 3, 0}, 4.0f, 2.0f}};
    for (const AxialRow& row : axialRows) {
        // The starting sizes 7 and 9 match no expected value, so a field that setSize left alone
        // would fail.
        CCollisionProxy* cyl =
            world->createCylinderProxy(SCollisionCylinder{{0, 0, 0, 0}, {0, 1, 0, 0}, 7.0f, 9.0f});
        CCollisionProxy* cap =
            world->createCapsuleProxy(SCollisionCapsule{{0, 0, 0, 0}, {0, 1, 0, 0}, 7.0f, 9.0f});
        ASSERT_NE(cyl, nullptr);
        ASSERT_NE(cap, nullptr);
        cyl->setSize(row.size);
        cap->setSize(row.size);
        EXPECT_EQ(cyl->description<SCollisionCylinder>().radius, row.radius);
        EXPECT_EQ(cyl->description<SCollisionCylinder>().halfHeight, row.half);
        EXPECT_EQ(cap->description<SCollisionCapsule>().radius, row.radius);
        EXPECT_EQ(cap->description<SCollisionCapsule>().halfLength, row.half);
        cyl->release();
        cap->release();
    }
}

TEST(CollisionProxyOpsProxy, SharedDataKindsIgnoreSizeButAreMarkedDirty) {
    z64test::ScopedCollisionWorld world;
    ASSERT_NE(world.world(), nullptr);
    CollisionTestHull hull(z64test::collisionHullCube());
    CollisionTestMesh mesh(opsTestTallBoxMesh(), opsTestOneLeaf(), false);
    CCollisionHeightFieldData* field =
        z64test::makeHeightField(z64test::heightFieldSlope(4, 4, 1.0f, 0.0f, 1.0f, 0.0f));
    ASSERT_TRUE(hull.ok());
    ASSERT_TRUE(mesh.ok());
    ASSERT_NE(field, nullptr);
    CCollisionProxy* proxies[] = {world->createPolyhedronProxyFromData(hull.data()),
                                  world->createMeshProxyFromData(mesh.data()),
                                  world->createHeightFieldProxyFromData(field)};
    // Drops the test's own reference; the proxy holds one of its own on the data.
    field->release();
    for (CCollisionProxy* p : proxies) {
        ASSERT_NE(p, nullptr);
        SCOPED_TRACE(p->getShapeKind());
        unsigned char before[CCollisionProxy::kMaxDescriptionSize];
        // Copies only the bytes of the kind's description, not the whole buffer.
        std::memcpy(before, p->getDescription(), p->getDescriptionSize());
        // A new proxy starts dirty, so without this the check after setSize would prove nothing.
        p->setDirty(false);
        ASSERT_FALSE(p->isDirty());
        p->setSize(Vector4{3, 4, 5, 0});
        // The setter marks the proxy whatever the kind's size operation does, even when it changes
        // nothing.
        EXPECT_TRUE(p->isDirty());
        // The bytes must be the same as before, stored bounds and transform included.
        EXPECT_EQ(std::memcmp(before, p->getDescription(), p->getDescriptionSize()), 0);
    }
    for (CCollisionProxy* p : proxies) p->release();
}

TEST(CollisionProxyOpsProxy, HeightFieldMoveMovesEveryProxyOverItsData) {
    z64test::ScopedCollisionWorld world;
    ASSERT_NE(world.world(), nullptr);
    CCollisionHeightFieldData* field =
        z64test::makeHeightField(z64test::heightFieldSlope(4, 4, 1.0f, 0.0f, 1.0f, 0.0f));
    ASSERT_NE(field, nullptr);
    // Both proxies take a reference on the same data, which is what lets a move through a show up
    // in b.
    CCollisionProxy* a = world->createHeightFieldProxyFromData(field);
    CCollisionProxy* b = world->createHeightFieldProxyFromData(field);
    field->release();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Cleared before the move, so that a mark found on b later could only come from moving a.
    b->setDirty(false);

    a->setPosition(Vector4{10, 0, -5, 1});
    for (CCollisionProxy* p : {a, b}) {
        opsTestExpectNear(p->getPosition(), Vector4{10, 0, -5, 1}, 1e-4f, "position");
        SCollisionAABB box;
        p->computeBounds(box);
        // The centre goes from (2, 2, 2) to (10, 0, -5), an offset of (8, -2, -7), so the old box
        // from 0 to 4 becomes x 8 to 12, y -2 to 2 and z -7 to -3.
        opsTestExpectNear3(box.max, Vector4{12, 2, -3, 0}, 1e-4f, "max");
        opsTestExpectNear3(box.min, Vector4{8, -2, -7, 0}, 1e-4f, "min");
        // The slope h = x - 10 at the new place: x = 11 stands 1 above the grid's centre line.
        EXPECT_TRUE(p->containsPoint(Vector4{11, 0.9f, -5, 0}));
        // The surface stands at 1 here, so 0.9 is under it and 1.1 is above.
        EXPECT_FALSE(p->containsPoint(Vector4{11, 1.1f, -5, 0}));
        Vector4 point{0, 0, 0, 0};
        Vector4 normal{0, 0, 0, 0};
        // Straight down at x 11, where both proxies must report the height at the new place.
        ASSERT_TRUE(p->raycast(point, normal, opsTestRay({11, 10, -5, 1}, {0, -1, 0, 0})));
        opsTestExpectNear3(point, Vector4{11, 1, -5, 1}, 1e-3f, "hit");
    }
    // Only the proxy that was moved is marked; the other learns of it through its data.
    EXPECT_FALSE(b->isDirty());
    a->release();
    b->release();
}

TEST(CollisionProxyOpsProxy, FactoriesTakeTheOrientationOfTheDescription) {
    z64test::ScopedCollisionWorld world;
    ASSERT_NE(world.world(), nullptr);
    CollisionTestHull hull(z64test::collisionHullCube());
    CollisionTestMesh mesh(opsTestTallBoxMesh(), opsTestOneLeaf(), false);
    ASSERT_TRUE(hull.ok());
    ASSERT_TRUE(mesh.ok());
    CCollisionHeightFieldData* field =
        z64test::makeHeightField(z64test::heightFieldFlat(2, 2, 1.0f, 0.0f));
    ASSERT_NE(field, nullptr);

    // A turn of 60 degrees about (1, 1, 1) / sqrt 3.
    const float s = 0.5f / std::sqrt(3.0f);
    // The half angle is 30 degrees: its sine 0.5 is spread over the axis as 0.5 / sqrt 3 each, and
    // w is its cosine.
    const Vector4 q{s, s, s, 0.8660254f};
    float rows[16];
    rotationMatrixFromQuaternion(rows, q.data());
    // With row vectors the second row is the image of the y axis, the direction along which a
    // cylinder and capsule turned by q point.
    const Vector4 yAxis{rows[4], rows[5], rows[6], 0};

    SCollisionBox box;
    box.setFromRotation(Vector4{1, 2, 3, 0}, q, Vector4{1, 2, 3, 0});
    SCollisionTriangle triangle;
    // The second corner is raised to y 2, so the triangle is tilted and its orientation differs
    // from that of a flat one.
    triangle.setFromPoints({0, 1, 0, 0}, {0, 2, 3, 0}, {3, 1, 0, 0});
    // The rows of the rotation with (1, 2, 3) as the translation, so the description's own
    // orientation is q.
    SCollisionConvex polyhedron =
        hull.placed(Matrix4{{rows[0], rows[1], rows[2], 0, rows[4], rows[5], rows[6], 0, rows[8],
                             rows[9], rows[10], 0, 1, 2, 3, 1}});
    polyhedron.computeBounds(polyhedron.worldBounds);
    SCollisionMeshInstance instance = mesh.instance();
    // The mesh gets the same placement, so the same q is expected of it.
    instance.matrix = polyhedron.matrix;
    instance.computeBounds(instance.worldBounds);
    // Expected for the sphere and the height field, whose descriptions carry no turn.
    const Vector4 identity{0, 0, 0, 1};

    struct Row {
        const char* name;
        CCollisionProxy* proxy;
        Vector4 orientation;
    };
    // An axis does not fix the spin about itself, so the cylinder and capsule are compared with
    // the orientation their description derives from the axis, not with q.
    const Row rowsOfProxies[] = {
        {"box", world->createBoxProxy(box), q},
        {"sphere", world->createSphereProxy(SCollisionSphere{{1, 2, 3, 0}, 1.0f}), identity},
        {"cylinder", world->createCylinderProxy(SCollisionCylinder{{0, 0, 0, 0}, yAxis, 1, 1}),
         SCollisionCylinder{{0, 0, 0, 0}, yAxis, 1, 1}.orientation()},
        {"capsule", world->createCapsuleProxy(SCollisionCapsule{{0, 0, 0, 0}, yAxis, 1, 1}),
         SCollisionCapsule{{0, 0, 0, 0}, yAxis, 1, 1}.orientation()},
        {"triangle", world->createTriangleProxy(triangle), triangle.orientation()},
        {"polyhedron", world->createPolyhedronProxy(polyhedron), q},
        {"mesh", world->createMeshProxy(instance), q},
        {"height field", world->createHeightFieldProxyFromData(field), identity},
    };
    // Released only after the rows are built, when the height field proxy has its own reference.
    field->release();
    for (const Row& row : rowsOfProxies) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.proxy, nullptr);
        // Compared up to sign, since both signs of a quaternion mean the same turn.
        opsTestExpectSameTurn(row.proxy->getOrientation(), row.orientation, 1e-5f);
    }
    // The pose update from the description's own orientation leaves the shape where it was.
    const SCollisionBox& storedBox = rowsOfProxies[0].proxy->description<SCollisionBox>();
    // Each axis is checked by itself, as a swap or a flip of two axes would leave the same box but
    // not the same description.
    for (int i = 0; i < 3; ++i) opsTestExpectNear(storedBox.axes[i], box.axes[i], 1e-5f, "axis");
    opsTestExpectNear(rowsOfProxies[2].proxy->description<SCollisionCylinder>().axis, yAxis, 1e-5f,
                      "cylinder axis");
    const SCollisionTriangle& storedTriangle =
        rowsOfProxies[4].proxy->description<SCollisionTriangle>();
    for (int i = 0; i < 3; ++i) {
        // All three corners are compared, so the triangle must not have spun in its own plane
        // either.
        opsTestExpectNear(storedTriangle.vertices[i], triangle.vertices[i], 1e-5f, "vertex");
    }
    const Matrix4& storedMatrix =
        rowsOfProxies[6].proxy->description<SCollisionMeshInstance>().matrix;
    // Covers the translation in elements 12 to 14 as well as the rotation, so a shift caused by
    // the pose update would show.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(storedMatrix.m[i], instance.matrix.m[i], 1e-5f) << i;
    // Comes last because the stored references above point into the proxies' own buffers.
    for (const Row& row : rowsOfProxies) row.proxy->release();
}

}  // namespace
}  // namespace mgfx
