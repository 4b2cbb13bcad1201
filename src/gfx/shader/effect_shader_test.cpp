// The particle-effect shader's screen textures: references held, replaced and released, the
// whole-texture default region and the switch.
#include "gfx/shader/effect_shader.h"

#include <gtest/gtest.h>

#include "gfx/device/device_resources.h"
#include "gfx/device/device_test_support.h"

namespace mgfx {
namespace {

class EffectShaderTextureTest : public testing::DeviceTest {};

TEST_F(EffectShaderTextureTest, HoldsReplacesAndReleasesTheScreenTextures) {
    CDX9Texture* scene = device->createTexture(8, 8, 1, 1, 0, 0);
    CDX9Texture* screen = device->createTexture(8, 8, 1, 1, 0, 0);
    CDX9Texture* next = device->createTexture(8, 8, 1, 1, 0, 0);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(next, nullptr);
    const std::int32_t own = scene->getRefCount();
    {
        CMGFXEffectShader shader;
        EXPECT_FALSE(shader.screenTexturesEnabled());
        const S_EFFECT_TEXTURE_RECT half{0.0f, 0.0f, 0.5f, 1.0f};
        shader.setSceneTexture(scene, 1, &half, true, false);
        shader.setScreenTexture(screen, 2, nullptr, true);
        shader.enableScreenTextures(true);
        EXPECT_EQ(scene->getRefCount(), own + 1);
        EXPECT_EQ(screen->getRefCount(), own + 1);
        EXPECT_EQ(shader.sceneTexture().texture, scene);
        EXPECT_EQ(shader.sceneTexture().rect.u1, 0.5f);
        EXPECT_TRUE(shader.sceneTexture().flag0);
        EXPECT_EQ(shader.screenTexture().value, 2u);
        EXPECT_EQ(shader.screenTexture().rect.u1, 1.0f);  // whole texture
        EXPECT_TRUE(shader.screenTexturesEnabled());

        shader.setScreenTexture(next, 1, nullptr, false);  // the old one is let go
        EXPECT_EQ(screen->getRefCount(), own);
        EXPECT_EQ(next->getRefCount(), own + 1);
        shader.setScreenTexture(next, 1, nullptr, false);  // the same one: still one reference
        EXPECT_EQ(next->getRefCount(), own + 1);
        shader.setSceneTexture(nullptr, 1, nullptr, false, false);
        EXPECT_EQ(scene->getRefCount(), own);
        EXPECT_EQ(shader.sceneTexture().texture, nullptr);
    }
    EXPECT_EQ(next->getRefCount(), own);  // released with the shader
    scene->release();
    screen->release();
    next->release();
}

}  // namespace
}  // namespace mgfx
