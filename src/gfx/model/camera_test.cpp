// Camera matrices, dirty marks, projections and the camera as a model attachment.
#include "gfx/model/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

constexpr float kCameraTestPi = 3.14159265f;

// p x M, then divided by w.
void cameraProject(const float* m, const float* p, float* out) {
    // The point must not project to w = 0, which under a perspective matrix rules out points in
    // the plane of the eye.
    float r[4];
    for (int c = 0; c < 4; ++c) {
        r[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + p[3] * m[12 + c];
    }
    for (int c = 0; c < 3; ++c) out[c] = r[c] / r[3];
}

// The framework builds a new fixture for each test, so every test starts with a default camera and
// flags of 0.
class CameraTest : public ::testing::Test {
protected:
    void setUpLooking(const float* eye, const float* target, float roll = 0.0f) {
        // The expected numbers below rest on these values: 90 degrees gives a y factor of 1 /
        // tan(45 degrees) = 1, aspect 2 halves that for x, and the depth range runs from 1 to 100.
        camera.setup(eye, target, mgfx::getDefaultUpVector(), roll, kCameraTestPi / 2, 1.0f, 100.0f,
                     2.0f, 1.0f);
    }

    mgfx::CCamera camera;
};

TEST_F(CameraTest, SetupComputesEveryMatrixAndACleanUpdateDoesNothing) {
    const float eye[4] = {0, 0, 10, 1};
    const float target[4] = {0, 0, 0, 1};
    setUpLooking(eye, target);
    EXPECT_FALSE(camera.viewDirty);
    EXPECT_FALSE(camera.projectionDirty);
    EXPECT_EQ(camera.scale, 1.0f);
    EXPECT_EQ(camera.extra, 1.0f);
    // Looking down -z from (0, 0, 10): the view moves the eye to the origin.
    const float origin[4] = {0, 0, 0, 1};
    float expectView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -10, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(camera.view[i], expectView[i], 1e-6f) << i;
    // An exact match is right here: with a roll of 0 the view is a plain copy of the look-at.
    EXPECT_EQ(std::memcmp(camera.view, camera.lookAt, sizeof camera.view), 0);
    float vp[16];
    mgfx::multiplyMatrix(vp, camera.view, camera.projection);
    EXPECT_EQ(std::memcmp(vp, camera.viewProjection, sizeof vp), 0);
    float ndc[3];
    // The world origin is the target, so it lies on the view axis and lands in the middle of the
    // screen.
    cameraProject(camera.viewProjection, origin, ndc);
    EXPECT_NEAR(ndc[0], 0.0f, 1e-6f);
    EXPECT_NEAR(ndc[1], 0.0f, 1e-6f);

    // Clean: nothing recomputed, a planted value survives.
    camera.viewProjection[3] = 77.0f;
    // A real product has 0 in this element, since the view's first row is (1, 0, 0, 0) and the
    // projection's [3] is 0. The 77 can therefore survive only if no multiplication ran.
    EXPECT_FALSE(camera.update(false, false));
    EXPECT_EQ(camera.viewProjection[3], 77.0f);
    // Forced: recomputed.
    EXPECT_TRUE(camera.update(true, false));
    // Forcing the view alone is enough, because the product is redone when either factor is.
    EXPECT_EQ(camera.viewProjection[3], 0.0f);
}

TEST_F(CameraTest, SettersMarkWhatTheyChange) {
    const float eye[4] = {0, 0, 10, 1};
    const float target[4] = {0, 0, 0, 1};
    const float other[4] = {3, 1, 2, 1};
    struct Case {
        const char* name;
        void (*apply)(mgfx::CCamera&, const float*);
        bool view;
        bool projection;
    };
    const Case cases[] = {
        {"eye", [](mgfx::CCamera& c, const float* p) { c.setEye(p); }, true, false},
        {"target", [](mgfx::CCamera& c, const float* p) { c.setTarget(p); }, true, false},
        {"up", [](mgfx::CCamera& c, const float* p) { c.setUp(p); }, true, false},
        {"fov", [](mgfx::CCamera& c, const float*) { c.setFovY(1.0f); }, false, true},
        {"aspect", [](mgfx::CCamera& c, const float*) { c.setAspect(1.5f); }, false, true},
        {"ortho", [](mgfx::CCamera& c, const float*) { c.setOrthographic(true); }, false, true},
        {"parameters",
         [](mgfx::CCamera& c, const float* p) {
             // The target and up passed in are the camera's own fields, so this case also copies
             // fields onto themselves.
             c.setParameters(p, c.target, c.up, 0.2f, 1.0f, 2.0f, 50.0f, 1.0f);
         },
         true, true},
    };
    for (const Case& c : cases) {
        // A new setup clears both marks and undoes the previous case's values, but it keeps the
        // flags. Without the reset below, the orthographic case would carry over into the next
        // one.
        setUpLooking(eye, target);
        camera.flags = 0;
        c.apply(camera, other);
        EXPECT_EQ(camera.viewDirty, c.view) << c.name;
        EXPECT_EQ(camera.projectionDirty, c.projection) << c.name;
        // A planted value shows that the product is refreshed even when just one of the two
        // matrices was dirty.
        camera.viewProjection[0] = -5.0f;
        EXPECT_TRUE(camera.update(false, false)) << c.name;
        EXPECT_NE(camera.viewProjection[0], -5.0f) << c.name;
        EXPECT_FALSE(camera.viewDirty || camera.projectionDirty) << c.name;
        EXPECT_FALSE(camera.update(false, false)) << c.name;
    }
    camera.setOrthographic(true);
    EXPECT_EQ(camera.flags & mgfx::S_CAMERA::kOrthographic, mgfx::S_CAMERA::kOrthographic);
    camera.setOrthographic(false);
    EXPECT_EQ(camera.flags & mgfx::S_CAMERA::kOrthographic, 0u);
}

TEST_F(CameraTest, ConstructedFromARecordStartsDirty) {
    mgfx::S_CAMERA record;
    record.eye[2] = 5.0f;
    record.nearDistance = 0.5f;
    mgfx::CCamera copy(record);
    EXPECT_TRUE(copy.viewDirty);
    EXPECT_TRUE(copy.projectionDirty);
    EXPECT_TRUE(copy.update(false, false));
    // The eye at z = 5 looks at the default target (0, 0, -1), straight down -z, so the view only
    // shifts z by -5.
    EXPECT_NEAR(copy.view[14], -5.0f, 1e-6f);
    // The far distance is the record's default of 1000, which gives 500 / -999.5, about -0.50025.
    EXPECT_NEAR(copy.projection[14], 0.5f * 1000.0f / (0.5f - 1000.0f), 1e-4f);
    // A default camera is clean with identity matrices.
    mgfx::CCamera plain;
    // Neither mark is set, so update() leaves the identity matrices in place.
    EXPECT_FALSE(plain.update(false, false));
    EXPECT_EQ(plain.viewProjection[0], 1.0f);
    EXPECT_EQ(plain.flags, 0u);
}

TEST_F(CameraTest, DepthRangeNormalAndReversed) {
    const float eye[4] = {0, 0, 0, 1};
    const float target[4] = {0, 0, -1, 1};
    setUpLooking(eye, target);
    const float nearPoint[4] = {0, 0, -1, 1};
    const float farPoint[4] = {0, 0, -100, 1};
    struct Case {
        std::uint32_t flags;
        float nearDepth, farDepth;
    };
    const Case cases[] = {{0, 0.0f, 1.0f}, {mgfx::S_CAMERA::kReversedDepth, 1.0f, 0.0f}};
    for (const Case& c : cases) {
        camera.flags = c.flags;
        // Writing flags directly sets no dirty mark, so the projection has to be forced.
        camera.update(false, true);
        float ndc[3];
        cameraProject(camera.viewProjection, nearPoint, ndc);
        EXPECT_NEAR(ndc[2], c.nearDepth, 1e-6f) << c.flags;
        cameraProject(camera.viewProjection, farPoint, ndc);
        EXPECT_NEAR(ndc[2], c.farDepth, 1e-5f) << c.flags;
    }
    // Perspective: x = y / aspect, y = 1 / tan(fov / 2).
    EXPECT_NEAR(camera.projection[5], 1.0f, 1e-6f);
    // Reversed depth is still on from the last case, but it alters only elements 10 and 14, so
    // these checks hold either way.
    EXPECT_NEAR(camera.projection[0], 0.5f, 1e-6f);
    EXPECT_EQ(camera.projection[11], -1.0f);
}

TEST_F(CameraTest, OrthographicCoversTheTargetsViewAndTakesTheScale) {
    const float eye[4] = {0, 0, 10, 1};
    const float target[4] = {0, 0, 0, 1};
    setUpLooking(eye, target);  // 90 degrees, aspect 2
    camera.setOrthographic(true);
    // No force is needed, as setOrthographic() marks the projection itself.
    camera.update(false, false);
    // 20 units vertically and 40 horizontally at any depth.
    const float corner[4] = {20, 10, 0, 1};
    float ndc[3];
    // Half of 40 by 20 is 20 by 10, so this point sits exactly on the right and top edges.
    cameraProject(camera.viewProjection, corner, ndc);
    EXPECT_NEAR(ndc[0], 1.0f, 1e-5f);
    EXPECT_NEAR(ndc[1], 1.0f, 1e-5f);
    // This point is 60 units from the eye instead of 10, yet it still reaches the edges, because w
    // stays 1 and nothing shrinks with distance.
    const float deeper[4] = {-20, -10, -50, 1};
    cameraProject(camera.viewProjection, deeper, ndc);
    EXPECT_NEAR(ndc[0], -1.0f, 1e-5f);
    EXPECT_NEAR(ndc[1], -1.0f, 1e-5f);
    EXPECT_EQ(camera.projection[15], 1.0f);
    EXPECT_EQ(camera.projection[11], 0.0f);
    // Depth: the near plane at 0, the far plane at 1.
    const float nearPoint[4] = {0, 0, 9, 1};
    // With the eye at z = 10, z = 9 is 1 unit ahead, which is the near distance.
    cameraProject(camera.viewProjection, nearPoint, ndc);
    EXPECT_NEAR(ndc[2], 0.0f, 1e-6f);

    camera.scale = 2.0f;
    // scale is a plain field without a mark, so the projection is forced; element 15 becomes 1 /
    // 2.
    camera.update(false, true);
    EXPECT_EQ(camera.projection[15], 0.5f);
}

TEST_F(CameraTest, RollTurnsTheViewAQuarterAboutItsAxis) {
    const float eye[4] = {0, 0, 10, 1};
    const float target[4] = {0, 0, 0, 1};
    setUpLooking(eye, target, kCameraTestPi / 2);
    // The look-at is unrolled; the view carries a point on the right (+x) to below (-y).
    const float right[4] = {1, 0, 0, 1};
    float inLookAt[3];
    // Neither matrix changes w, so the divide in cameraProject() does nothing and the results are
    // plain view-space coordinates.
    cameraProject(camera.lookAt, right, inLookAt);
    EXPECT_NEAR(inLookAt[0], 1.0f, 1e-6f);
    float inView[3];
    cameraProject(camera.view, right, inView);
    EXPECT_NEAR(inView[0], 0.0f, 1e-6f);
    EXPECT_NEAR(inView[1], -1.0f, 1e-6f);
    // The roll turns about the view axis, so the point stays 10 units ahead.
    EXPECT_NEAR(inView[2], -10.0f, 1e-6f);
}

TEST_F(CameraTest, AttachmentMatrixIsTheInverseOfTheView) {
    const float eye[4] = {3, 4, 5, 1};
    const float target[4] = {-1, 0, 2, 1};
    // A slanted direction plus a roll gives a rotation that differs from its own transpose, so a
    // world matrix with the wrong one would fail below.
    setUpLooking(eye, target, 0.3f);
    float world[16];
    camera.getNodeMatrix(0, world);
    // Rigid view: world x view is the identity, the world's row 3 the eye.
    float product[16];
    mgfx::multiplyMatrix(product, world, camera.view);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(product[4 * r + c], r == c ? 1.0f : 0.0f, 1e-5f) << r << "," << c;
        }
    }
    // Exact equality holds because the eye is copied into the row, not worked out from the view.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(world[12 + i], eye[i]);
    EXPECT_EQ(world[3] + world[7] + world[11], 0.0f);
    float bind[16];
    // The node numbers here and below are arbitrary: the camera gives the same matrices for each.
    camera.getNodeBindMatrix(123, bind);
    EXPECT_EQ(std::memcmp(bind, world, sizeof bind), 0);
    float inverse[16];
    camera.getNodeInverseMatrix(mgfx::kSecondModelNode | 5, inverse);
    EXPECT_EQ(std::memcmp(inverse, camera.view, sizeof inverse), 0);
    // multiplyNodeMatrix: out = in x world, in place too.
    const float in[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -2, 1};
    float out[16];
    // The input is a shift of 2 along the camera's -z, so the result sits 2 units from the eye
    // toward the target, at about (1.75, 2.75, 4.06).
    camera.multiplyNodeMatrix(0, out, in);
    float want[16];
    mgfx::multiplyMatrix(want, in, world);
    EXPECT_EQ(std::memcmp(out, want, sizeof out), 0);
    float inPlace[16];
    std::memcpy(inPlace, in, sizeof in);
    camera.multiplyNodeMatrix(0, inPlace, inPlace);
    EXPECT_EQ(std::memcmp(inPlace, want, sizeof inPlace), 0);
    EXPECT_EQ(camera.getNodeMatrixPointer(0), nullptr);
}

}  // namespace
