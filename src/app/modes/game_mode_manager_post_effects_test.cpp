// A game-mode manager built over the sample data loads the engine's two base post effects.
#include <gtest/gtest.h>

#include <string>

#include "app/modes/game_mode_manager.h"
#include "camera/post_effect_manager.h"
#include "gfx/device/device_resource_test_support.h"
#include "gfx/device/graphics_device.h"
#include "gfx/posteffect/posteffect.h"
#include "scene/services/engine_scene.h"
#include "system/files/resource_service_test_support.h"
#include "testing/known_answer.h"

namespace vantor {
namespace {

class ManagerPostEffects : public mgfx::testing::DeviceResourceTest {
protected:
    void releaseServices() override { releaseRenderTargets(); }

    // The sample data's copy of a file, placed where the resource service finds it.
    void useSampleFile(const std::string& name) {
        const auto bytes = z64test::readKnownAnswer("sample-data/Data/Win32/" + name);
        ASSERT_FALSE(bytes.empty()) << name;
        writeResource(name, bytes);
    }
};

TEST_F(ManagerPostEffects, BaseEffectsLoadWhenTheSystemExists) {
    useSampleFile(VNPostEffectManager::kBaseEffect);
    useSampleFile(VNPostEffectManager::kAlphaBlendEffect);
    {
        // Without a post-effect system nothing is requested.
        GameModeManager manager;
        EXPECT_EQ(manager.getPostEffectManager()->engine.baseObject(0).effect(), nullptr);
    }
    createRenderTargets(64, 32, 0);
    GameModeManager manager;
    PostEffectManager* effects = manager.getPostEffectManager();
    ASSERT_NE(effects, nullptr);
    for (int i = 0; i < 2; ++i) {
        VNPostEffectObject& object = effects->engine.baseObject(i);
        ASSERT_NE(object.effect(), nullptr) << i;
        EXPECT_NE(object.container(), nullptr) << i;
    }
    EXPECT_NE(effects->engine.baseObject(0).effect(), effects->engine.baseObject(1).effect());
}

}  // namespace
}  // namespace vantor
