// The checked-in sample-data post-effect pack and overlay texture, copied into a test data
// folder: every game post-effect kind, made by number, finds its shader file and draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/framework/screen_overlay_list.h"
#include "camera/posteffect/post_effect_base.h"
#include "camera/posteffect/post_effect_test_support.h"
#include "gfx/device/graphics_device.h"
#include "system/files/resource_objects.h"
#include "testing/game_post_effect_writer.h"
#include "testing/known_answer.h"
#include "testing/post_effect_pack_writer.h"

namespace {

// Runs the game's post-effect kinds against the real sample pack instead of a generated one. Setup
// registers the texture loader and creates the overlay list, copies both sample files into the
// test data folder and then loads the pack from there. The tests make effects by kind number,
// initialize them, and draw inside an open scene; they own those effects and delete them. Teardown
// undoes the extra services before the base fixture releases its own.
class SamplePackKinds : public post_effect_test::PostEffectKindTest {
protected:
    void SetUp() override {
        PostEffectKindTest::SetUp();
        // A fatal failure in the base setup only returns from that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure()) return;
        mgfx::registerTextureLoader();
        ScreenOverlayList::create();
        for (const char* file :
             {z64test::kPostEffectSamplePackPath, z64test::kGamePostEffectOverlayPath}) {
            const std::vector<std::uint8_t> bytes =
                z64test::readKnownAnswer(std::string("sample-data/Data/Win32/") + file);
            ASSERT_FALSE(bytes.empty()) << file;
            writeResource(file, bytes);
        }
        ASSERT_TRUE(vantor::loadPostEffectPack(z64test::kPostEffectSamplePackPath));
    }
    void releaseServices() override {
        ScreenOverlayList::destroy();
        vantor::setTextureLoader(nullptr);
        PostEffectKindTest::releaseServices();
    }
};

struct SamplePackKind {
    std::int32_t kind;
    const char* file;
};

// Maps each kind to the shader file it must load. The test below compares the whole table with the
// pack's name list, so a new kind needs a row here as well as an entry in the pack.
const SamplePackKind kSamplePackKinds[] = {
    {POST_EFFECT_FADE, "PostEffectFade.zps"},
    {POST_EFFECT_BLUR, "PostEffectBlur.zps"},
    {POST_EFFECT_SEPIA_OLD, "PostEffectSepiaOld.zps"},
    {POST_EFFECT_CROSS_FADE, "PostEffectCrossFade.zps"},
    {POST_EFFECT_NEGA, "PostEffectNegative.zps"},
    {POST_EFFECT_GLOW, "PostEffectGlow.zps"},
    {POST_EFFECT_HUE, "PostEffectHue.zps"},
    {POST_EFFECT_GAMMA, "PostEffectGamma.zps"},
    {POST_EFFECT_COLOR, "PostEffectColor.zps"},
    {POST_EFFECT_BLUR_OLD, "PostEffectBlurOld.zps"},
    {POST_EFFECT_SEPIA, "PostEffectSepia.zps"},
    {POST_EFFECT_MONOTONE, "PostEffectMonotone.zps"},
    {POST_EFFECT_TEX_FILTER, "PostEffectTexFilter.zps"},
    {POST_EFFECT_WAVE, "PostEffectWave.zps"},
    {POST_EFFECT_SOFT_DOF, "PostEffectDOF.zps"},
};

TEST_F(SamplePackKinds, EveryKindFindsItsPostEffectAndDraws) {
    std::vector<std::string> files;
    for (const SamplePackKind& k : kSamplePackKinds) files.push_back(k.file);
    // Sorted because the table follows its own order; a missing, extra or repeated name makes the
    // comparison fail.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, z64test::gamePostEffectNames()) << "the pack's list and the kinds agree";

    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    for (const SamplePackKind& k : kSamplePackKinds) {
        SCOPED_TRACE(k.file);
        std::size_t cursor = 0;
        // No command is given, so each kind takes its settings from type 0; time -1 makes it
        // endless.
        PostEffectBase* object = newGamePostEffect(k.kind, 0, -1.0f, nullptr, cursor);
        ASSERT_NE(object, nullptr);
        object->initialize();
        ASSERT_NE(object->postEffect(), nullptr);
        // Both sides must be the same object, so the effect uses the loaded pack's entry and not a
        // copy.
        EXPECT_EQ(object->postEffect(), vantor::findPostEffect(k.file));
        ASSERT_NE(object->parameters(), nullptr);
        // A step of zero lets the kind do its per-frame work before drawing without moving its
        // time.
        object->update(0.0f);
        EXPECT_TRUE(object->draw(vantor::getRenderTexture(2)));
        object->finish();
        delete object;
    }
    device->endScene();
}

// An event command's monotone draws with the file's second technique.
TEST_F(SamplePackKinds, MonotoneFromACommandDrawsItsSecondTechnique) {
    EventCommand cmd;
    for (std::int32_t w : {0x7500000D, 0, 0, -100, 14, 50, 80}) cmd.push_back(w);
    // Skips the code, list flag, type, time and kind (14), so the first word the effect reads for
    // itself is 50.
    std::size_t cursor = 5;
    PostEffectBase* object = newGamePostEffect(POST_EFFECT_MONOTONE, 0, -1.0f, &cmd, cursor);
    ASSERT_NE(object, nullptr);
    object->initialize();
    // Techniques count from 0, so index 1 is the second.
    EXPECT_EQ(object->technique, 1);
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    EXPECT_TRUE(object->draw(vantor::getRenderTexture(2)));
    device->endScene();
    delete object;
}

}  // namespace
