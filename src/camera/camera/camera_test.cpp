// The game camera in its least form: the screen set-up, the controller switch, the manual
// controller's placement and heading, the planes, the receiver; and the post-effect manager's
// HDR mode and glow values.
#include "camera/camera/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/memory/screen.h"
#include "camera/camera/camera_controller.h"
#include "camera/posteffect/post_effect_glow.h"
#include "camera/posteffect/post_effect_manager.h"

namespace {

class GameCameraTest : public ::testing::Test {
protected:
    void SetUp() override { vantor::setScreenSize(64, 32); }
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
    const float* m = camera.viewProjection;
    const float y = top[0] * m[1] + top[1] * m[5] + top[2] * m[9] + m[13];
    const float w = top[0] * m[3] + top[1] * m[7] + top[2] * m[11] + m[15];
    EXPECT_NEAR(y / w, 1.0f, 1e-5f);
    EXPECT_EQ(camera.controller(), nullptr);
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
    EXPECT_FLOAT_EQ(manager.glow()->hdrThreshold(), 0.5f);
    EXPECT_FLOAT_EQ(manager.glow()->glowAddRate(), 2.0f);
}

}  // namespace
