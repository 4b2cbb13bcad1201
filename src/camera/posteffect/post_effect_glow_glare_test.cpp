// The permanent glow of the checked-in sample-data pack: one frame of the game's post-effect
// manager runs the multi-level glare over the scene, read back from the device's call log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/posteffect/post_effect_glow.h"
#include "camera/posteffect/post_effect_manager.h"
#include "camera/posteffect/post_effect_test_support.h"
#include "gfx/device/graphics_device.h"
#include "gfx/posteffect/posteffect.h"
#include "gfx/posteffect/posteffect_glare.h"
#include "testing/known_answer.h"
#include "testing/post_effect_pack_writer.h"

namespace post_effect_glow_glare_test {

class SampleGlow : public post_effect_test::PostEffectKindTest {
protected:
    void SetUp() override {
        PostEffectKindTest::SetUp();
        if (HasFatalFailure()) return;
        std::string path = "sample-data/Data/Win32/";
        path += z64test::kPostEffectSamplePackPath;
        const std::vector<std::uint8_t> pack = z64test::readKnownAnswer(path);
        ASSERT_FALSE(pack.empty());
        writeResource(z64test::kPostEffectSamplePackPath, pack);
        ASSERT_TRUE(vantor::loadPostEffectPack(z64test::kPostEffectSamplePackPath));
    }

    std::size_t countCalls(const char* prefix) const {
        std::size_t n = 0;
        for (const std::string& line : device->getD3DDevice()->callLog())
            n += line.rfind(prefix, 0) == 0;
        return n;
    }
};

mgfx::CPostEffectFunctorMGF* glareOf(const mgfx::CPostEffect* effect) {
    const mgfx::CPostEffectTechnique* technique = effect ? effect->getTechnique(0) : nullptr;
    if (technique == nullptr) return nullptr;
    for (std::uint32_t i = 0; i < technique->functorCount; ++i)
        if (auto* glare = dynamic_cast<mgfx::CPostEffectFunctorMGF*>(technique->functors[i]))
            return glare;
    return nullptr;
}

TEST_F(SampleGlow, OneFrameRunsTheGlarePyramidAndAddsItsLevels) {
    PostEffectManager manager;
    manager.initialize();
    ASSERT_NE(manager.glow(), nullptr);
    mgfx::CPostEffectFunctorMGF* glare = glareOf(manager.glow()->postEffect());
    ASSERT_NE(glare, nullptr) << "the glow names the glare functor";
    // The test screen is 64 x 32: level 0 a quarter each way, 16 x 8, then 9 x 5 and 5 x 3.
    std::size_t levels = 0;
    for (const auto& level : glare->levels) levels += level.steps[3].output != nullptr;
    ASSERT_EQ(levels, 3u);
    EXPECT_EQ(glare->levels[0].steps[0].output->m_record.width, 16u);

    manager.setHdrMode(0);
    manager.setEnabled(true);
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    device->getD3DDevice()->clearCallLog();
    manager.applyList(device, 1);
    device->endScene();
    // The scene's copy, the glare's source, four passes a level and the bloom's addition.
    const std::size_t passes = countCalls("DrawPrimitive(5,");
    EXPECT_EQ(passes, 3 + 4 * levels);
    EXPECT_LE(passes - 3, 20u);
    EXPECT_EQ(countCalls("DrawIndexedPrimitive(4,"), levels) << "one additive quad a level";
    EXPECT_LE(levels, 5u);
    EXPECT_EQ(manager.sourceTexture(), vantor::getRenderTexture(2)) << "the glow's picture";
    manager.finalize();
}

}  // namespace post_effect_glow_glare_test
