// A whole run on a copy of sample-data/ with the stepped clock: once the title shows its town,
// every shadow caster of the town reaches the shadow-map shader's scene slot, the shadow pass
// draws them, and the ground's terrain shader takes the shadow map on a sampler of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/entry/sample_data_run_test_support.h"
#include "app/framework/active_object_registry.h"
#include "app/framework/engine_shadow_map.h"
#include "app/main/sequence_game_mode.h"
#include "app/main/tolm_app.h"
#include "app/modes/game_mode_manager.h"
#include "app/screens/title.h"
#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/model/model_data.h"
#include "gfx/model/model_draw.h"
#include "gfx/model/model_object.h"
#include "gfx/scene/scene.h"
#include "gfx/shader/blend_map_terrain_shader.h"
#include "platform/d3d9/d3d9_device.h"
#include "scene/manager/scene_manager.h"
#include "scene/shader_list/shader_list.h"
#include "scene/stage/field_stage.h"
#include "testing/scoped_env.h"

namespace title_shadow_run_test {

// Frames of the title looked at; the last one's device calls are kept.
constexpr int kTitleFrames = 12;
constexpr unsigned long kMaxFrames = 100000;

struct TownShadows {
    int casters = 0;           // drawables that cast a shadow
    int unresolvedMeshes = 0;  // their caster meshes naming no slot of the shadow-map shader
    int shadowPassDraws = 0;   // draws into the engine's shadow map in the last frame
    bool terrainShader = false;
    std::int32_t terrainShadowSampler = -1;
    std::uint32_t terrainShadowSamplers = 0;
    std::vector<std::int32_t> terrainUsageSamplers;
};

class TitleShadowApp : public TolmApp {
public:
    int onLateUpdate(float frameTime) override {
        const int result = TolmApp::onLateUpdate(frameTime);
        ++frames;
        d3d9::IDirect3DDevice9* d3d = getDevice() ? getDevice()->getD3DDevice() : nullptr;
        const char* screen = currentGameModeTypeName();
        if (titleFrame == 0 && screen && std::strcmp(screen, "GAME_MODE_TYPE_INFO_TITLE") == 0)
            titleFrame = frames;
        if (titleFrame != 0 && d3d != nullptr) {
            if (frames == titleFrame + kTitleFrames - 1) d3d->enableCallLog();
            if (frames == titleFrame + kTitleFrames) {
                look(d3d->callLog());
                vantor::requestExit();
            }
        }
        if (frames >= kMaxFrames) vantor::requestExit();
        return result;
    }

    void look(const std::vector<std::string>& calls) {
        GameModeManager* manager = currentSequence();
        auto* title = manager != nullptr
                          ? dynamic_cast<Title*>(manager->findMode(GAME_MODE_TYPE_INFO_TITLE, 0))
                          : nullptr;
        vantor::VNSceneManager* scene = title != nullptr ? title->scene().scene() : nullptr;
        if (scene == nullptr || scene->scene == nullptr) return;
        sawTown = true;
        mgfx::CShader* casterShader = vantor::getShaderByName("MODEL_SHADOW_MAP");
        for (const vantor::VNCharacterBase* drawable : scene->renderLists[0]) {
            if (drawable == nullptr || drawable->model == nullptr || !drawable->castsShadow)
                continue;
            ++seen.casters;
            const mgfx::S_MODEL_MESH_GROUP* group =
                mgfx::modelDrawHeaders(*drawable->model, true, drawable->model->materialIndex);
            if (group == nullptr || group->listOne + group->listTwo == 0) {
                ++seen.unresolvedMeshes;
                continue;
            }
            for (std::uint32_t i = 0; i < group->listOne + group->listTwo; ++i) {
                const mgfx::S_MODEL_MESH* mesh = group->meshes()[i];
                const std::int32_t slot = mesh != nullptr ? mesh->shaderOffset() : -1;
                if (slot < 0 || casterShader == nullptr ||
                    scene->scene->shader(static_cast<std::uint32_t>(slot)) != casterShader)
                    ++seen.unresolvedMeshes;
            }
        }
        // The shadow pass: from the viewport over the whole map to the next target.
        const mgfx::CDX9Texture* map = vantor::getEngineShadowTexture();
        const std::string mapViewport =
            map != nullptr ? "SetViewport(0,0," + std::to_string(map->m_record.width) + "," +
                                 std::to_string(map->m_record.height) + ")"
                           : std::string("-");
        bool inShadowPass = false;
        for (const std::string& line : calls) {
            if (line == mapViewport)
                inShadowPass = true;
            else if (line.rfind("SetRenderTarget(", 0) == 0)
                inShadowPass = false;
            else if (inShadowPass && line.rfind("DrawIndexedPrimitive(", 0) == 0)
                ++seen.shadowPassDraws;
        }
        auto* terrain = dynamic_cast<mgfx::CBlendMapTerrainShader*>(
            scene->fieldStage != nullptr ? scene->fieldStage->stageShader() : nullptr);
        if (terrain != nullptr) {
            seen.terrainShader = true;
            seen.terrainShadowSampler = terrain->firstShadowSampler();
            seen.terrainShadowSamplers = terrain->shadowSamplerCount();
            for (std::uint32_t usage = 0; usage <= mgfx::CBlendMapTerrainShader::kAuxiliaryUsage;
                 ++usage)
                seen.terrainUsageSamplers.push_back(terrain->usageSampler(usage));
        }
    }

    unsigned long frames = 0;
    unsigned long titleFrame = 0;
    bool sawTown = false;
    TownShadows seen;
};

class TitleShadowRun : public vantor::framework_test::SampleDataRun {
protected:
    z64test::ScopedEnv steppedClock{"Z64_STEPPED_CLOCK", std::string("1")};
};

TEST_F(TitleShadowRun, TheTownsCastersReachTheShadowMapAndTheGroundReceivesIt) {
    TitleShadowApp app;
    EXPECT_EQ(run(app), 0);
    ASSERT_NE(app.titleFrame, 0u);
    ASSERT_TRUE(app.sawTown);
    const TownShadows& seen = app.seen;
    // The props and the character; each caster mesh names the shadow-map shader's slot.
    EXPECT_GE(seen.casters, 13);
    EXPECT_EQ(seen.unresolvedMeshes, 0);
    // Every caster draws at least once into the map, beside the ground's patches.
    EXPECT_GT(seen.shadowPassDraws, seen.casters);
    // The ground's shader takes one shadow map, on a sampler none of its textures takes.
    ASSERT_TRUE(seen.terrainShader);
    EXPECT_EQ(seen.terrainShadowSamplers, 1u);
    ASSERT_GE(seen.terrainShadowSampler, 0);
    for (std::size_t usage = 0; usage < seen.terrainUsageSamplers.size(); ++usage)
        EXPECT_NE(seen.terrainUsageSamplers[usage], seen.terrainShadowSampler) << usage;
}

}  // namespace title_shadow_run_test
