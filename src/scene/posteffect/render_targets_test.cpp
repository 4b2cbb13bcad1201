// The screen render-target table: sizes per screen type, sampler fields, the texture creator's
// fixed slot, the tone-map parameter and the release.
#include "scene/posteffect/render_targets.h"

#include <gtest/gtest.h>

#include "gfx/device/device_resource_test_support.h"
#include "gfx/device/graphics_device.h"
#include "gfx/posteffect/device/texture_creator.h"
#include "gfx/posteffect/posteffect_system.h"
#include "gfx/shader/tone_map.h"

namespace vantor {
namespace {

// Small sizes stand in for the framework's table: type t is (32 + 16 t) x (16 + 8 t).
void renderTargetTestSize(std::int32_t type, std::int32_t* width, std::int32_t* height) {
    *width = 32 + 16 * type;
    *height = 16 + 8 * type;
}

// Gives the device fixture a release hook for the table, so that a test may end with its targets
// still alive, as the first two do.
class SceneRenderTargets : public mgfx::testing::DeviceResourceTest {
protected:
    void releaseServices() override { releaseRenderTargets(); }
};

TEST_F(SceneRenderTargets, SizesFollowTheScreenTypeAndTheBackBuffer) {
    // The sizes run from 32 x 16 for type 0 to 96 x 48 for type 4. Only type 2 equals the 64 x 32
    // back buffer, so the other types show which size a target really follows.
    for (std::int32_t type = 0; type <= 4; ++type) {
        SCOPED_TRACE(type);
        setRenderTargetSettings(type, 0, &renderTargetTestSize);
        createRenderTargets();
        const std::int32_t w = 32 + 16 * type;
        const std::int32_t h = 16 + 8 * type;
        EXPECT_EQ(getRenderTargetHeight(), h);
        ASSERT_NE(getRenderTexture(0), nullptr);
        EXPECT_EQ(getRenderTexture(0)->m_record.width, w);
        EXPECT_EQ(getRenderTexture(0)->m_record.height, h);
        for (int n = 1; n <= 2; ++n) {
            ASSERT_NE(getRenderTexture(n), nullptr);
            EXPECT_EQ(getRenderTexture(n)->m_record.width, 64);  // the back buffer
            EXPECT_EQ(getRenderTexture(n)->m_record.height, 32);
            // For 1 and 2 the surface getter must answer level 0 of the very texture that the
            // texture getter returns; 0 is a separate surface and is checked by its size below.
            EXPECT_EQ(getRenderTargetTexture(n), getRenderTexture(n)->surface(0));
        }
        ASSERT_NE(getRenderTargetTexture(0), nullptr);
        EXPECT_EQ(getRenderTargetTexture(0)->m_width, w);
        EXPECT_EQ(getRenderTargetTexture(0)->m_height, h);
        ASSERT_NE(getDepthSurface(), nullptr);
        EXPECT_EQ(getDepthSurface()->m_width, w);
        EXPECT_EQ(getDepthSurface()->m_format, 5);
        ASSERT_NE(getSharedRenderTexture(), nullptr);
        EXPECT_EQ(getSharedRenderTexture()->m_record.width, w);
        EXPECT_EQ(getSharedRenderTexture()->m_record.height, h);
        EXPECT_EQ(getRenderTargetTexture(3), nullptr);
        // Each round starts from an empty table, so a target left over from the previous type
        // cannot satisfy the checks.
        releaseRenderTargets();
    }
    // Without the framework's table every type is 1280 x 720.
    setRenderTargetSettings(3, 0, nullptr);
    createRenderTargets();
    // The test table would give 40 for type 3, so 720 shows that the default was used.
    EXPECT_EQ(getRenderTargetHeight(), 720);
    ASSERT_NE(getRenderTargetTexture(0), nullptr);
    EXPECT_EQ(getRenderTargetTexture(0)->m_width, 1280);
}

TEST_F(SceneRenderTargets, SamplersCreatorSlotAndToneMap) {
    setRenderTargetSettings(0, 0, &renderTargetTestSize);
    createRenderTargets();
    for (int n = 0; n < 3; ++n) {
        ASSERT_NE(getRenderTexture(n), nullptr);
        // 0x011 is U = 1, V = 1 and W = 0 in four bits each. The mask leaves out bits 12-15, which
        // the sampler setter does not write.
        EXPECT_EQ(getRenderTexture(n)->m_record.sampler.addressing & 0xFFFu, 0x011u) << n;
    }
    EXPECT_EQ(getSharedRenderTexture()->m_record.sampler.addressing & 0xFFFu, 0u);

    mgfx::CPostEffectSystem* system = getPostEffectSystem();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system, mgfx::CPostEffectSystem::getInstance());
    // The creator is attached only after the textures and surfaces exist, so this also shows that
    // creation got that far.
    ASSERT_EQ(system->getTextureCreator(), getPostEffectTextureCreator());
    EXPECT_EQ(getPostEffectTextureCreator()->poolSize(), 16u);
    EXPECT_EQ(getPostEffectTextureCreator()->entry(0).texture, getRenderTexture(2));

    mgfx::CToneMapParameter* toneMap = mgfx::currentToneMapParameter();
    ASSERT_NE(toneMap, nullptr);
    EXPECT_EQ(toneMap->curve, 10.0f);
    EXPECT_TRUE(toneMap->changed);

    // The ping-pong swap exchanges 1 and 2 only; the creator's slot keeps its texture.
    mgfx::CDX9Texture* one = getRenderTexture(1);
    mgfx::CDX9Texture* two = getRenderTexture(2);
    swapPingPongTextures();
    EXPECT_EQ(getRenderTexture(1), two);
    EXPECT_EQ(getRenderTexture(2), one);
    EXPECT_EQ(getPostEffectTextureCreator()->entry(0).texture, two);
}

TEST_F(SceneRenderTargets, ReleaseDropsEverything) {
    setRenderTargetSettings(1, 0, &renderTargetTestSize);
    createRenderTargets();
    // The shared texture is made after both surfaces, so finding it here means that the null
    // checks below test the release and not a creation that stopped early.
    ASSERT_NE(getSharedRenderTexture(), nullptr);
    releaseRenderTargets();
    EXPECT_EQ(mgfx::currentToneMapParameter(), nullptr);
    EXPECT_EQ(getPostEffectSystem(), nullptr);
    EXPECT_EQ(mgfx::CPostEffectSystem::getInstance(), nullptr);
    EXPECT_EQ(getPostEffectTextureCreator(), nullptr);
    EXPECT_EQ(getSharedRenderTexture(), nullptr);
    EXPECT_EQ(getDepthSurface(), nullptr);
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(getRenderTargetTexture(n), nullptr) << n;
        EXPECT_EQ(getRenderTexture(n), nullptr) << n;
    }
    // Without a system the call returns before it touches the stream, which is why a null stream
    // will do.
    EXPECT_EQ(createPostEffectFromData(nullptr), nullptr);
    releaseRenderTargets();  // twice is harmless
    // A second creation after a release works the same (the device release in TearDown checks
    // that nothing is left).
    createRenderTargets();
    // The settings outlive the release, so this creation again uses type 1, 48 x 24.
    EXPECT_NE(mgfx::CPostEffectSystem::getInstance(), nullptr);
}

}  // namespace
}  // namespace vantor
