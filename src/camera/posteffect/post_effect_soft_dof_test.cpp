// The soft depth of field: its arguments, its focus curve, the camera it follows and its
// lifetime in the manager's lists.
#include "camera/posteffect/post_effect_soft_dof.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "camera/posteffect/post_effect_manager.h"
#include "camera/posteffect/post_effect_test_support.h"
#include "gfx/model/camera.h"
#include "gfx/posteffect/posteffect_hexdof.h"
#include "platform/d3d9/d3d9_device.h"
#include "scene/curve/curve_file.h"
#include "scene/curve/easing.h"
#include "testing/known_answer.h"
#include "testing/post_effect_pack_writer.h"

namespace {

// Checks the soft depth of field from its arguments to its drawn hexagon. The first fixture
// installs an empty curve table and a generated shader file, then steps effects by hand and reads
// back the parameters they wrote. A manager test covers list lifetime. The last part loads the
// sample pack and follows the hexagon values into the draw pass and the vertex constants. In both,
// the effect needs a camera and initialize() before update() can write its focus values.
EventCommand dofCommand(const std::vector<std::int32_t>& words) {
    return EventCommand(words.begin(), words.end());
}

class SoftDepthOfField : public post_effect_test::PostEffectKindTest {
protected:
    void SetUp() override {
        PostEffectKindTest::SetUp();
        if (HasFatalFailure()) return;
        // The curve table as the program loads it: 72 entries, easing numbers from 72.
        tinyxml2::XMLDocument table;
        ASSERT_EQ(table.Parse("<CurveTable/>"), tinyxml2::XML_SUCCESS);
        // With 72 table entries, curve numbers from 72 on select easings: 74 is easing 2 and 80 is
        // easing 8.
        ASSERT_TRUE(vantor::loadCurveDocument(&table, 72));
        loadPack({{"PostEffectDOF.zps",
                   {{"fEyeToAtLength", 1},
                    {"fAperture", 1},
                    {"fFov", 1},
                    {"fNear", 1},
                    {"fFar", 1},
                    {"fHexInclination", 1},
                    {"fHexScale", 1},
                    {"texZ", 0}}}});
        camera.fovY = 0.75f;
        camera.nearDistance = 2.0f;
        camera.farDistance = 5000.0f;
    }
    void TearDown() override {
        // The curve table is global, so it is emptied and released here to keep it from reaching
        // other tests.
        vantor::loadCurveDocument(nullptr, 0);
        vantor::releaseCurveFile();
        PostEffectKindTest::TearDown();
    }

    mgfx::CCamera camera;
};

TEST_F(SoftDepthOfField, CommandArgumentsGiveApertureAndAnEasedFocusLength) {
    const EventCommand cmd = dofCommand({0x7500000D, 0, 0, -100, 17, 50, 80, 300, 600, 100});
    // Index 5 is the first word after the kind: aperture 50, curve 80, start 300, end 600, time
    // factor 100.
    std::size_t cursor = 5;
    PostEffectSoftDOF dof(0, -1.0f, &cmd, cursor);
    // All five words must be consumed, or the cursor would be left in the wrong place.
    EXPECT_EQ(cursor, cmd.size());
    EXPECT_FLOAT_EQ(dof.aperture(), 0.5f);
    EXPECT_EQ(dof.focusCurve().easing(), 8);
    dof.setCamera(&camera);
    dof.initialize();
    EXPECT_FLOAT_EQ(scalar(dof, "fHexInclination"), 15.0f);
    EXPECT_FLOAT_EQ(scalar(dof, "fHexScale"), 0.15f);

    dof.update(0.0f);
    EXPECT_FLOAT_EQ(scalar(dof, "fEyeToAtLength"), 300.0f);
    EXPECT_FLOAT_EQ(scalar(dof, "fAperture"), 0.5f);
    EXPECT_FLOAT_EQ(scalar(dof, "fFov"), 0.75f);
    EXPECT_FLOAT_EQ(scalar(dof, "fNear"), 2.0f);
    EXPECT_FLOAT_EQ(scalar(dof, "fFar"), 5000.0f);
    dof.update(0.5f);
    const float half = vantor::evaluateEasing(8, 0.5f, 0.0f, 1.0f, 1.0f);
    // Strictly between the ends, so a curve stuck at its start or its end could not pass the next
    // check.
    ASSERT_GT(half, 0.0f);
    ASSERT_LT(half, 1.0f);
    EXPECT_NEAR(scalar(dof, "fEyeToAtLength"), 300.0f + 300.0f * half, 1e-3f);
    // The field of view follows the camera every frame.
    camera.fovY = 0.5f;
    // The two half steps add up to the 1 s time factor, so the length reaches its end of 600.
    dof.update(0.5f);
    EXPECT_NEAR(scalar(dof, "fEyeToAtLength"), 600.0f, 1e-3f);
    EXPECT_FLOAT_EQ(scalar(dof, "fFov"), 0.5f);
    // Past the end the curve holds its last value instead of running on or starting over.
    dof.update(0.5f);
    EXPECT_NEAR(scalar(dof, "fEyeToAtLength"), 600.0f, 1e-3f);
    EXPECT_FALSE(dof.isDone()) << "time -1 never finishes";
}

TEST_F(SoftDepthOfField, FromCodeTheLengthIsAConstantOne) {
    std::size_t cursor = 0;
    PostEffectSoftDOF dof(74, 2.0f, nullptr, cursor);
    EXPECT_FLOAT_EQ(dof.aperture(), 1.0f);
    EXPECT_EQ(dof.focusCurve().easing(), 2);
    dof.setCamera(&camera);
    dof.initialize();
    // The steps sum to 1.25 s: beyond the curve's 1 s but short of the effect's own 2 s.
    for (float dt : {0.0f, 0.25f, 0.5f, 0.5f}) {
        dof.update(dt);
        EXPECT_FLOAT_EQ(scalar(dof, "fEyeToAtLength"), 1.0f);
        EXPECT_FLOAT_EQ(scalar(dof, "fAperture"), 1.0f);
    }
    // Its own time still ends it.
    dof.update(1.0f);
    EXPECT_TRUE(dof.isDone());
}

TEST_F(SoftDepthOfField, WithoutACameraNoFocusParameterIsWritten) {
    // Only the kind's own words are given, so the cursor starts at 0.
    const EventCommand cmd = dofCommand({50, 80, 300, 600, 100});
    std::size_t cursor = 0;
    PostEffectSoftDOF dof(0, -1.0f, &cmd, cursor);
    dof.initialize();
    dof.update(0.0f);
    dof.update(0.5f);
    // Zero is what a parameter reads before it is written; both updates must have returned before
    // the focus writes.
    for (const char* name : {"fEyeToAtLength", "fAperture", "fFov", "fNear", "fFar"})
        EXPECT_EQ(scalar(dof, name), 0.0f) << name;
    // This one comes from initialize(), which needs no camera.
    EXPECT_FLOAT_EQ(scalar(dof, "fHexScale"), 0.15f);
    // setSoftDofCamera reaches only a soft depth of field.
    setSoftDofCamera(&dof, &camera);
    EXPECT_EQ(dof.camera(), &camera);
    // A null effect must be accepted and ignored.
    setSoftDofCamera(nullptr, &camera);
}

TEST_F(SoftDepthOfField, EndlessStaysInTheListsUntilRemoved) {
    PostEffectManager manager;
    manager.initialize();
    for (std::int32_t removal : {0x75000068, 0x7500008B}) {
        SCOPED_TRACE(removal);
        // Flag 1 puts it on list 2. The command stops after the start length, so it must also cope
        // with missing end and time factor words.
        EXPECT_TRUE(
            manager.executeCommand(0.0f, dofCommand({0x7500000D, 1, 0, -100, 17, 50, 80, 300})));
        ASSERT_EQ(manager.list(2).size(), 1u);
        ASSERT_NE(dynamic_cast<PostEffectSoftDOF*>(manager.list(2)[0]), nullptr);
        // Twenty steps of 0.25 s make 5 s, and an endless effect must still be listed after them.
        for (int frame = 0; frame < 20; ++frame) manager.update(0.25f);
        EXPECT_EQ(manager.list(2).size(), 1u);
        EXPECT_TRUE(manager.executeCommand(0.0f, dofCommand({removal})));
        EXPECT_TRUE(manager.isEmpty());
    }
}

}  // namespace

// The soft depth of field of the checked-in sample-data pack draws its hexagon.
namespace soft_dof_hex_test {

class SampleSoftDof : public post_effect_test::PostEffectKindTest {
protected:
    void SetUp() override {
        PostEffectKindTest::SetUp();
        if (HasFatalFailure()) return;
        std::string path = "sample-data/Data/Win32/";
        path += z64test::kPostEffectSamplePackPath;
        const std::vector<std::uint8_t> bytes = z64test::readKnownAnswer(path);
        ASSERT_FALSE(bytes.empty());
        writeResource(z64test::kPostEffectSamplePackPath, bytes);
        ASSERT_TRUE(vantor::loadPostEffectPack(z64test::kPostEffectSamplePackPath));
    }
};

TEST_F(SampleSoftDof, DrawsItsHexagonWithInclinationFifteenAndScaleZeroFifteen) {
    mgfx::CCamera camera;
    camera.fovY = 0.75f;
    camera.nearDistance = 2.0f;
    camera.farDistance = 5000.0f;
    std::size_t cursor = 0;
    PostEffectSoftDOF dof(74, -1.0f, nullptr, cursor);
    dof.setCamera(&camera);
    dof.initialize();
    ASSERT_NE(dof.postEffect(), nullptr);
    mgfx::CPostEffectTechnique* technique = dof.postEffect()->getTechnique(0);
    ASSERT_NE(technique, nullptr);
    mgfx::CPostEffectFunctorRenderHexDOFBase* hex = nullptr;
    // Stops at the first hexagon pass; the cast gives null for the other functors.
    for (std::uint32_t i = 0; i < technique->functorCount && !hex; ++i)
        hex = dynamic_cast<mgfx::CPostEffectFunctorRenderHexDOFBase*>(technique->functors[i]);
    ASSERT_NE(hex, nullptr) << "the pack's depth of field has a hexagon pass";
    // initialize() wrote only the effect's parameters. The pass keeps its own defaults until
    // draw() hands the values over, as checked further down.
    EXPECT_EQ(hex->inclination, 0.0f);
    EXPECT_EQ(hex->scale, 1.0f);

    dof.update(0.0f);
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    EXPECT_TRUE(dof.draw(vantor::getRenderTexture(2)));
    device->endScene();
    EXPECT_FLOAT_EQ(hex->inclination, 15.0f);
    EXPECT_FLOAT_EQ(hex->scale, 0.15f);
    // It blurs a quarter-size copy of the 64 x 32 screen.
    ASSERT_NE(hex->workTextures[0], nullptr);
    // A quarter of each side: 64 / 4 = 16 and 32 / 4 = 8.
    EXPECT_EQ(hex->workTextures[0]->m_record.width, 16u);
    EXPECT_EQ(hex->workTextures[0]->m_record.height, 8u);
    // The last pass blurred along 15 degrees: its last tap 7.5 steps of 0.15 texels out.
    const float* taps =
        device->getD3DDevice()->vertexConstantsF() + z64test::zpsQuadOffsetRegister(4) * 4;
    const float radians = 15.0f * 0.017453292f;
    // Dividing by the work texture's width and height turns texels into texture coordinates: 7.5 *
    // sin(15°) / 16 * 0.15 is about 0.0182, and the cosine over 8 gives about 0.1358.
    EXPECT_NEAR(taps[14], 7.5f * std::sin(radians) / 16.0f * 0.15f, 1e-5f);
    EXPECT_NEAR(taps[15], 7.5f * std::cos(radians) / 8.0f * 0.15f, 1e-5f);
}

}  // namespace soft_dof_hex_test
