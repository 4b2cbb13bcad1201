// Motion controller posing: blends, overlay masks, bone poses and face layers on a model.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "gfx/model/gfx_math.h"
#include "scene/chara/motion_controller.h"
#include "scene/chara/motion_controller_test_support.h"
#include "scene/curve/easing.h"

namespace vantor::motion_test {
namespace {

bool g_mcPoseRestored = false;
bool mcPoseRestoredQuery() { return g_mcPoseRestored; }

TEST_F(MotionControllerTest, TheBlendWeighsThePreviousPoseAlongTheEasedCurveThenDropsIt) {
    MotionTestBody body;
    attachBody(body);
    addMotions({{"from.v9a", bodyPlan(10.0f, kModeSeconds, {{2, 0.0f}})},
                {"to.v9a", bodyPlan(10.0f, kModeSeconds, {{2, 8.0f}})}});
    mc().play(0, 0.0f, 0.0f, -1.0f, true, 1.0f);
    mc().postUpdate();
    EXPECT_EQ(body.x(2), 0.0f);
    EXPECT_EQ(body.x(1), kRestX + 1);  // not animated: the rest pose

    mc().play(1, 0.25f, 0.0f, -1.0f, true, 1.0f);
    ASSERT_EQ(mc().previous().motion, 0);
    mc().postUpdate();
    EXPECT_NEAR(body.x(2), 0.0f, 1e-5f);  // previous weighs 1
    mc().advance(0.125f);
    mc().postUpdate();
    const float k = evaluateEasing(12, 0.5f, 0.0f, 1.0f, 1.0f);
    EXPECT_NEAR(k, 0.5f, 1e-5f);
    EXPECT_NEAR(body.x(2), 8.0f * k, 1e-4f);  // about 0.5 each
    mc().advance(0.125f);
    EXPECT_EQ(mc().previous().motion, -1);  // the blend is over
    mc().postUpdate();
    EXPECT_EQ(body.x(2), 8.0f);
}

TEST_F(MotionControllerTest, BonePosesReplaceTheMotionAndTheSecondArrayBlendsOut) {
    MotionTestBody body;
    attachBody(body);
    addMotions({{"a.v9a", bodyPlan(10.0f, kModeSeconds, {{3, 5.0f}, {4, 6.0f}})},
                {"b.v9a", bodyPlan(10.0f, kModeSeconds, {{3, 7.0f}, {4, 7.0f}})}});
    BonePose pose{{2.0f, 2.0f, 2.0f}, 3, {0.0f, 0.0f, 0.0f, 1.0f}, {-4.0f, 1.0f, 2.0f, 1.0f}};
    chara->bonePoses.push_back(pose);
    // Entries with a negative bone or a bone past the skeleton are skipped.
    chara->bonePoses.push_back({{1, 1, 1}, -1, {0, 0, 0, 1}, {9, 9, 9, 1}});
    chara->bonePoses.push_back({{1, 1, 1}, 40, {0, 0, 0, 1}, {9, 9, 9, 1}});
    mc().play(0, 0.0f, 0.0f, -1.0f, true, 1.0f);
    mc().postUpdate();
    EXPECT_EQ(body.x(3), -4.0f);  // the bone pose wins over the motion
    EXPECT_EQ(body.matrices[3].m[13], 1.0f);
    EXPECT_EQ(body.matrices[3].m[14], 2.0f);
    EXPECT_EQ(body.x(4), 6.0f);

    // While a previous motion blends out, the second array blends in with its weight.
    chara->bonePoses.clear();
    chara->blendBonePoses.push_back({{1, 1, 1}, 4, {0, 0, 0, 1}, {-1.0f, 0.0f, 0.0f, 1.0f}});
    mc().play(1, 0.5f, 0.0f, -1.0f, true, 1.0f);
    mc().advance(0.25f);
    mc().postUpdate();
    const float w = 1.0f - evaluateEasing(12, 0.5f, 0.0f, 1.0f, 1.0f);
    const float blended = 7.0f + (6.0f - 7.0f) * w;
    EXPECT_NEAR(body.x(4), blended + (-1.0f - blended) * w, 1e-4f);
    mc().advance(0.25f);
    mc().postUpdate();
    EXPECT_EQ(body.x(4), 7.0f);
}

TEST_F(MotionControllerTest, TheOverlayMaskCoversEveryNodeAndMarksOnlyListedExtraDataBones) {
    MotionTestBody body;
    // Extra data of 3 names on a skeleton of 6 nodes: the mask has 6 entries, 3..5 untouched.
    attachBody(body, 3);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(chara->getExtraDataCount(), 3);
    mc().setOverlayPackage(packageHandle(
        "ov.pkg", {motionHandle("ov.v9a", bodyPlan(10.0f, kModeSeconds,
                                                   {{0, 50.0f}, {1, 50.0f}, {4, 50.0f}}))}));
    addMotions({{"body.v9a", bodyPlan(10.0f, kModeSeconds, {{1, 10.0f}, {4, 10.0f}})}});
    mc().play(0, 0.0f, 0.0f, -1.0f, true, 1.0f);
    // The list is read for its given length only (ASan sees a read past it).
    const std::vector<std::int32_t> bones{1, 4};
    mc().setOverlayBones(bones.data(), static_cast<std::uint32_t>(bones.size()));
    mc().playOverlay(1.0f, 5.0f, 1.0f, 0.5f);
    mc().postUpdate();
    EXPECT_EQ(body.x(0), kRestX);          // not listed
    EXPECT_NEAR(body.x(1), 30.0f, 1e-4f);  // listed: half-way to the overlay
    EXPECT_EQ(body.x(4), 10.0f);           // listed but past the extra data
    mc().overlay().active = false;
    mc().postUpdate();
    EXPECT_EQ(body.x(1), 10.0f);
    // Without a list the overlay changes nothing.
    mc().setOverlayBones(nullptr, 0);
    mc().playOverlay(1.0f, 5.0f, 1.0f, 1.0f);
    mc().postUpdate();
    EXPECT_EQ(body.x(1), 10.0f);
}

// Three face layers on the main model (no parts): the face motion of layer i drives part i.
class MotionFaceTest : public MotionControllerTest {
protected:
    void SetUp() override {
        MotionControllerTest::SetUp();
        if (HasFatalFailure()) return;
        attachBody(body);
        face.attach(body.object, *body.data);
        mc().setLayerCount(3);
        // Layers: brows still, eyes moving (0..1 over 1 s), mouth still; one body motion.
        const std::vector<std::vector<float>> still{{0.25f, 0.25f}, {0.5f, 0.5f}};
        mc().addMotionResource(
            packageHandle("face.pkg",
                          {motionHandle("body.v9a", bodyPlan(10.0f, kModeSeconds, {{1, 3.0f}})),
                           motionHandle("brw.v9a", facePlan(0, 10.0f, still)),
                           motionHandle("eye.v9a", facePlan(1, 10.0f, {{0.0f, 1.0f}})),
                           motionHandle("mth.v9a", facePlan(2, 10.0f, still))}),
            false);
        ASSERT_TRUE(mc().acceptLoadedMotions());
        mc().play(0, 0.0f, 0.0f, -1.0f, true, 1.0f);
    }
    void TearDown() override {
        g_mcPoseRestored = false;
        MotionControllerTest::TearDown();
    }
    std::array<bool, 3> step(float dt) {
        mc().advance(dt);
        mc().postUpdate();
        return face.appliedSinceLastLook();
    }
    using Applied = std::array<bool, 3>;

    MotionTestBody body;
    MotionTestFace face;
};

TEST_F(MotionFaceTest, LayersApplyOnlyWhenTheirChannelsChanged) {
    ASSERT_EQ(chara->faceModel(), &body.object);
    // First update: empty caches pass; the second compares against the zeroed caches.
    EXPECT_EQ(step(0.0f), (Applied{true, true, true}));
    EXPECT_EQ(mc().layerCaches()[0].size(), 2u);
    EXPECT_EQ(step(0.0f), (Applied{true, false, true}));
    EXPECT_EQ(step(0.0f), (Applied{false, false, false}));
    EXPECT_EQ(step(0.1f), (Applied{false, true, false}));  // 0.1^2 above the threshold
    EXPECT_EQ(step(0.01f), (Applied{false, false, false}));
    EXPECT_NEAR(mc().layerCaches()[1][0], 0.1f, 1e-5f);  // a failed test keeps the old values
    EXPECT_EQ(step(0.03f), (Applied{false, true, false}));
    EXPECT_EQ(body.x(1), 3.0f);  // the body is posed all along

    mc().layersEnabled = false;
    EXPECT_EQ(step(0.5f), (Applied{false, false, false}));
    mc().layersEnabled = true;
}

TEST_F(MotionFaceTest, TheHoldPosesTheBodyOnlyAndKeepsTheCaches) {
    step(0.0f);
    step(0.0f);
    const std::vector<std::vector<float>> before = mc().layerCaches();
    setFaceLayerHold(1);
    body.matrices[1].m[12] = 0.0f;
    EXPECT_EQ(step(0.5f), (Applied{false, false, false}));
    EXPECT_EQ(body.x(1), 3.0f);
    EXPECT_EQ(mc().layerCaches(), before);
    setFaceLayerHold(0);
    // Back at 0: compared with the values cached before the hold.
    EXPECT_EQ(step(0.0f), (Applied{false, true, false}));
    EXPECT_NEAR(mc().layerCaches()[1][0], 0.5f, 1e-5f);
}

TEST_F(MotionFaceTest, AfterADeviceRestoreEveryLayerAppliesEachFrame) {
    step(0.0f);
    step(0.0f);
    setSceneQueries(nullptr, &mcPoseRestoredQuery);
    g_mcPoseRestored = true;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(step(0.0f), (Applied{true, true, true})) << i;
    g_mcPoseRestored = false;  // the frame's watch cleared it
    EXPECT_EQ(step(0.0f), (Applied{false, false, false}));
    // Without a face model's face data nothing is applied.
    g_mcPoseRestored = true;
    body.object.shapeData = nullptr;
    EXPECT_EQ(step(0.0f), (Applied{false, false, false}));
}

TEST_F(MotionFaceTest, SyncLayerFramesNeedsFaceData) {
    mc().syncLayerFrames(4.0f);
    for (const MotionLayer& layer : mc().layers()) EXPECT_EQ(layer.frame, 4.0f);
    body.object.shapeData = nullptr;
    mc().syncLayerFrames(2.0f);
    for (const MotionLayer& layer : mc().layers()) EXPECT_EQ(layer.frame, 4.0f);
}

}  // namespace
}  // namespace vantor::motion_test
