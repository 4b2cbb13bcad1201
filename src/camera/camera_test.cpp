// The game camera in its least form: the screen set-up, the controller switch, the manual
// controller's placement and heading, the planes, the receiver; and the post-effect manager's
// HDR mode and glow values.
#include "camera/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/memory/screen.h"
#include "camera/camera_controller.h"
#include "camera/posteffect/post_effect_glow.h"
#include "camera/posteffect/post_effect_manager.h"

namespace {

// Checks the camera by the numbers it ends up with: placement, matrices, dirty flags and the
// controller it holds. The camera tests share a fixture that fixes the screen at 64 by 32, since
// the expected centre, distance and aspect follow from that size. Where a controller is needed, a
// test picks kind 1, hands it an eye and a target through takeOver, and an update then carries
// them into the camera. The post-effect test at the end needs no screen size and runs without the
// fixture.
class GameCameraTest : public ::testing::Test {
protected:
    void SetUp() override { vantor::setScreenSize(64, 32); }
    // The screen size lives outside the fixture, so it is put back to the base size for the tests
    // that run afterwards.
    void TearDown() override {
        vantor::setScreenSize(vantor::kBaseScreenWidth, vantor::kBaseScreenHeight);
    }
};

void cameraExpectPoint(const float* p, float x, float y, float z, float w) {
    EXPECT_FLOAT_EQ(p[0], x);
    EXPECT_FLOAT_EQ(p[1], y);
    EXPECT_FLOAT_EQ(p[2], z);
    EXPECT_FLOAT_EQ(p[3], w);
}

TEST_F(GameCameraTest, ScreenSetUpShowsTheBackBufferHeightAtZeroDepth) {
    Camera camera;
    setupScreenCamera(camera);
    // The eye backs off until half the height, 16, fills half the field of view: 16 / tan(0.3927)
    // is about 38.63, on the negative z side.
    cameraExpectPoint(camera.eye, 32.0f, 16.0f, -16.0f / std::tan(0.39269908f), 1.0f);
    cameraExpectPoint(camera.target, 32.0f, 16.0f, 0.0f, 1.0f);
    cameraExpectPoint(camera.up, 0.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(camera.fovY, 0.78539816f);
    EXPECT_FLOAT_EQ(camera.nearDistance, 50.0f);
    EXPECT_FLOAT_EQ(camera.farDistance, 50000.0f);
    EXPECT_FLOAT_EQ(camera.aspect, 2.0f);
    EXPECT_FLOAT_EQ(camera.roll, 0.0f);
    // The plane z = 0 spans the back buffer's height: its top edge projects to y = 1.
    const float top[4] = {32.0f, 32.0f, 0.0f, 1.0f};
    // Points are row vectors here, so elements 12 to 15 hold the translation; y and w are enough
    // for the projected height.
    const float* m = camera.viewProjection;
    const float y = top[0] * m[1] + top[1] * m[5] + top[2] * m[9] + m[13];
    const float w = top[0] * m[3] + top[1] * m[7] + top[2] * m[11] + m[15];
    EXPECT_NEAR(y / w, 1.0f, 1e-5f);
    EXPECT_EQ(camera.controller(), nullptr);
}

TEST_F(GameCameraTest, ControllerSwitchKeepsTheSameKindAndHandsOverToANewOne) {
    Camera camera;
    camera.setControllerKind(1);
    auto* manual = dynamic_cast<CameraCManual*>(camera.controller());
    // The cast shows that kind 1 makes a CameraCManual; the assertion stops the test before a null
    // pointer is used.
    ASSERT_NE(manual, nullptr);
    // The first controller starts from its own defaults.
    EXPECT_FLOAT_EQ(manual->getPoint(0).z, 6.0f);
    EXPECT_FLOAT_EQ(manual->getPoint(1).z, 0.0f);
    // These values differ from the defaults, so a controller made anew by the second kind 1 call
    // would show up as a changed point.
    manual->takeOver({1.0f, 2.0f, 3.0f, 1.0f}, {4.0f, 5.0f, 6.0f, 1.0f});
    camera.setControllerKind(1);
    EXPECT_EQ(camera.controller(), manual);
    EXPECT_FLOAT_EQ(manual->getPoint(0).x, 1.0f);
    // A kind not made yet leaves the camera without a controller.
    camera.setControllerKind(7);
    EXPECT_EQ(camera.controller(), nullptr);
    EXPECT_FALSE(camera.update(0.1f));
}

TEST_F(GameCameraTest, ManualControllerPlacesTheCameraAndMarksItsView) {
    Camera camera;
    setupScreenCamera(camera);
    camera.setControllerKind(1);
    CameraC* controller = camera.controller();
    ASSERT_NE(controller, nullptr);
    // The first argument becomes the eye and the second the target.
    controller->takeOver({4557.0f, 97.0f, 5401.0f, 1.0f}, {4236.0f, 111.0f, 5275.0f, 1.0f});
    EXPECT_TRUE(camera.update(1.0f / 60.0f));
    cameraExpectPoint(camera.eye, 4557.0f, 97.0f, 5401.0f, 1.0f);
    cameraExpectPoint(camera.target, 4236.0f, 111.0f, 5275.0f, 1.0f);
    cameraExpectPoint(camera.up, 0.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_FALSE(camera.viewDirty);
    // The view matrix now looks from the eye: the eye maps to the view origin.
    const float* v = camera.view;
    // The tolerance is wide because terms in the thousands cancel out in float arithmetic.
    const float ex = 4557.0f * v[0] + 97.0f * v[4] + 5401.0f * v[8] + v[12];
    const float ez = 4557.0f * v[2] + 97.0f * v[6] + 5401.0f * v[10] + v[14];
    EXPECT_NEAR(ex, 0.0f, 1e-2f);
    EXPECT_NEAR(ez, 0.0f, 1e-2f);

    // A shake offset moves eye and target alike.
    controller->setShakeOffset({1.0f, 2.0f, 3.0f, 0.0f});
    // Calling the controller directly, with no time passing, bypasses Camera::update, which left
    // the view flag cleared above; here the flag stays set and can be checked.
    controller->update(0.0f, camera);
    cameraExpectPoint(camera.eye, 4558.0f, 99.0f, 5404.0f, 1.0f);
    cameraExpectPoint(camera.target, 4237.0f, 113.0f, 5278.0f, 1.0f);
    EXPECT_TRUE(camera.viewDirty);
}

TEST_F(GameCameraTest, ManualHeadingIsTheAngleFromMinusZ) {
    CameraCManual manual;
    // The heading is unsigned, so +x and -x both give a quarter turn. The cosine is held to
    // 0.999999 either way, which makes straight ahead about 0.0014 instead of 0.
    const struct {
        Vector4 target;
        float heading;
    } cases[] = {
        {{0.0f, 0.0f, -10.0f, 1.0f}, std::acos(0.999999f)},
        {{10.0f, 0.0f, 0.0f, 1.0f}, 1.5707964f},
        {{-10.0f, 0.0f, 0.0f, 1.0f}, 1.5707964f},
        {{0.0f, 0.0f, 10.0f, 1.0f}, std::acos(-0.999999f)},
        {{0.0f, 0.0f, 0.0f, 1.0f}, 1.5707964f},  // no direction
    };
    for (const auto& c : cases) {
        manual.takeOver({0.0f, 0.0f, 0.0f, 1.0f}, c.target);
        EXPECT_NEAR(manual.getHeading(), c.heading, 1e-6f) << c.target.x << " " << c.target.z;
    }
}

TEST_F(GameCameraTest, PlanesMarkTheProjectionAndTheReceiverTakesNothing) {
    Camera camera;
    // The flag is cleared by hand before each setter, so each one has to set it itself.
    camera.projectionDirty = false;
    camera.setNearPlane(10.0f);
    EXPECT_TRUE(camera.projectionDirty);
    camera.projectionDirty = false;
    camera.setFarPlane(100000.0f);
    EXPECT_TRUE(camera.projectionDirty);
    EXPECT_FLOAT_EQ(camera.nearDistance, 10.0f);
    EXPECT_FLOAT_EQ(camera.farDistance, 100000.0f);

    EXPECT_EQ(camera.eventExec().camera, &camera);
    EventCommand cmd;
    cmd.push_back(0x74000003);
    // A refused command must not linger in the queue either.
    EXPECT_FALSE(camera.eventExec().dispatchStart(cmd));
    EXPECT_TRUE(camera.eventExec().queue.isEmpty());
}

TEST(GamePostEffectManager, KeepsItsHdrModeAndGlowValues) {
    PostEffectManager manager;
    manager.initialize();
    EXPECT_EQ(manager.hdrMode(), 0);
    manager.setHdrMode(-1);
    EXPECT_EQ(manager.hdrMode(), -1);
    PostEffectGlow* glow = manager.glow();
    ASSERT_NE(glow, nullptr);
    EXPECT_TRUE(glow->isEndless());
    glow->setHdrThreshold(0.5f);
    glow->setGlowAddRate(2.0f);
    // Reading through the manager again shows that it hands out the same glow object, not a copy.
    EXPECT_FLOAT_EQ(manager.glow()->hdrThreshold(), 0.5f);
    EXPECT_FLOAT_EQ(manager.glow()->glowAddRate(), 2.0f);
}

}  // namespace
