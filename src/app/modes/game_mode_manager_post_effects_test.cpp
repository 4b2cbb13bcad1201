// A game-mode manager's post-effect manager over the loaded pack: its base objects and one
// frame's passes on the recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "app/modes/game_mode_manager.h"
#include "camera/post_effect_manager.h"
#include "gfx/device/device_resource_test_support.h"
#include "gfx/device/graphics_device.h"
#include "scene/posteffect/post_effect_pack.h"
#include "scene/posteffect/render_targets.h"
#include "system/files/resource_service_test_support.h"
#include "testing/post_effect_pack_writer.h"

namespace vantor {
namespace {

constexpr const char* kManagerPackPath = z64test::kPostEffectSamplePackPath;

void managerPostEffectScreen(std::int32_t, std::int32_t* width, std::int32_t* height) {
    *width = 64;  // the test device's back buffer
    *height = 32;
}

class ManagerPostEffects : public mgfx::testing::DeviceResourceTest {
protected:
    void SetUp() override {
        DeviceResourceTest::SetUp();
        if (HasFatalFailure()) return;
        setRenderTargetSettings(0, 0, &managerPostEffectScreen);
        createRenderTargets();
    }
    void releaseServices() override {
        releasePostEffectPack();
        releaseRenderTargets();
    }

    void writeSamplePack() { writeResource(kManagerPackPath, z64test::postEffectSamplePack()); }

    // The frame's target, clear, copy and draw calls, object numbers replaced by their order
    // of appearance.
    std::vector<std::string> passCalls() const {
        std::vector<std::string> out;
        std::vector<std::string> ids;
        for (std::string line : device->getD3DDevice()->callLog()) {
            const bool wanted = line.rfind("SetRenderTarget", 0) == 0 ||
                                line.rfind("Clear", 0) == 0 || line.rfind("StretchRect", 0) == 0 ||
                                line.rfind("DrawPrimitive", 0) == 0;
            if (!wanted) continue;
            for (std::size_t at = line.find('#'); at != std::string::npos;
                 at = line.find('#', at + 1)) {
                std::size_t end = at + 1;
                while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])))
                    ++end;
                const std::string id = line.substr(at + 1, end - at - 1);
                auto found = std::find(ids.begin(), ids.end(), id);
                if (found == ids.end()) found = ids.insert(ids.end(), id);
                line.replace(at + 1, end - at - 1,
                             std::string(1, static_cast<char>('A' + (found - ids.begin()))));
            }
            out.push_back(line);
        }
        return out;
    }
};

TEST_F(ManagerPostEffects, BaseObjectsFindThePackEffects) {
    writeSamplePack();
    ASSERT_TRUE(loadPostEffectPack(kManagerPackPath));
    GameModeManager manager;
    PostEffectManager* effects = manager.getPostEffectManager();
    ASSERT_NE(effects, nullptr);
    EXPECT_TRUE(effects->isEnabled());
    ASSERT_NE(effects->baseObject(), nullptr);
    ASSERT_NE(effects->alphaBlendObject(), nullptr);
    EXPECT_EQ(effects->baseObject()->postEffect(), findPostEffect("PostEffectBase.zps"));
    EXPECT_EQ(effects->alphaBlendObject()->postEffect(),
              findPostEffect("PostEffectAlphaBlendCsCd.zps"));
    EXPECT_NE(effects->baseObject()->postEffect(), nullptr);
    EXPECT_NE(effects->alphaBlendObject()->postEffect(), nullptr);
    EXPECT_NE(effects->baseObject()->postEffect(), effects->alphaBlendObject()->postEffect());
}

TEST_F(ManagerPostEffects, FramePushesResolvesAppliesListTwoAndDrawsTheBase) {
    writeSamplePack();
    ASSERT_TRUE(loadPostEffectPack(kManagerPackPath));
    GameModeManager manager;
    PostEffectManager* effects = manager.getPostEffectManager();
    auto* listed = new VNPostEffectObject(-1.0f);
    ASSERT_TRUE(listed->loadPostEffect("PostEffectBase.zps"));
    ASSERT_TRUE(effects->addObject(listed, 2));
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    mgfx::CDX9Surface* backBuffer = device->getColorTarget(0);
    device->getD3DDevice()->clearCallLog();
    EXPECT_TRUE(manager.draw());
    // Push the scene surface (A) cleared whole; resolve: copy it into render texture 2 (B);
    // list 2: its object draws into render texture 1 (C); the base object into the back buffer.
    const std::vector<std::string> expected = {
        "SetRenderTarget(0,#A)", "Clear(0,0x7,0xffffffff,1,0)", "StretchRect(#A,#B,1)",
        "SetRenderTarget(0,#C)", "Clear(0,0x1,0x00000000,0,0)", "DrawPrimitive(5,0,2)",
        "SetRenderTarget(0,#D)", "DrawPrimitive(5,0,2)"};
    EXPECT_EQ(passCalls(), expected);
    EXPECT_EQ(device->getColorTarget(0), backBuffer);
    EXPECT_EQ(effects->sourceTexture(), getRenderTexture(2));
    device->endScene();
}

TEST_F(ManagerPostEffects, WithoutThePackTheBaseObjectsDrawNothing) {
    ASSERT_FALSE(loadPostEffectPack(kManagerPackPath));
    GameModeManager manager;
    PostEffectManager* effects = manager.getPostEffectManager();
    ASSERT_NE(effects->baseObject(), nullptr);
    EXPECT_EQ(effects->baseObject()->postEffect(), nullptr);
    EXPECT_EQ(effects->alphaBlendObject()->postEffect(), nullptr);
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    device->getD3DDevice()->clearCallLog();
    EXPECT_TRUE(manager.draw());
    EXPECT_FALSE(effects->drawBase());
    EXPECT_FALSE(effects->drawAlphaBlend());
    // The passes still run: the scene is resolved, but nothing is drawn.
    for (const std::string& line : passCalls())
        EXPECT_EQ(line.rfind("DrawPrimitive", 0), std::string::npos) << line;
    device->endScene();
}

}  // namespace
}  // namespace vantor
