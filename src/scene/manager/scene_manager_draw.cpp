// The scene manager's frame: the shadow pass, the field stage, the two sweeps over the
// coordinators, the effects and the post-effect steps.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "gfx/device/graphics_device.h"
#include "gfx/model/camera.h"
#include "gfx/shader/shadow/shadow_mapper.h"
#include "gfx/scene/coordinator.h"
#include "gfx/scene/scene.h"
#include "gfx/services/shadow_map.h"
#include "gfx/shader/light_map.h"
#include "gfx/shader/shader.h"
#include "scene/coordinator/scene_coordinators.h"
#include "scene/effect/effect_manager.h"
#include "scene/manager/scene_manager.h"
#include "scene/posteffect/post_effect_manager.h"
#include "scene/shader_list/shader_list.h"
#include "scene/stage/field_stage.h"
#include "system/mgfx/debug_log.h"

namespace vantor {

namespace {

// draw copies the camera into the scene state as raw bytes, so a difference in size would read too
// far or leave part of the state unset.
static_assert(sizeof(mgfx::S_CAMERA) == sizeof(mgfx::SSceneState),
              "the camera block is the scene state");

constexpr std::uint32_t kSceneColorVector = 3;

// One step of a sweep: which mask and coordinator group to use, and the bit within it.
struct SceneSweepStep {
    bool lightMap;
    std::uint8_t bit;
};

// L = light-map bit (slot 14 + bit), P = ordinary bit (slot = bit).
constexpr SceneSweepStep kSceneFirstSweep[] = {
    {true, 0},  {true, 1},  {false, 0}, {false, 2}, {false, 1}, {false, 5}, {false, 6},
    {false, 8}, {false, 3}, {true, 3},  {false, 9}, {false, 4}, {true, 4},
};
// The order here is the draw order. This sweep adds ordinary bit 7 and light-map bit 2, which the
// first one leaves out. Bits 10 to 13 are in neither, because draw handles them between the
// sweeps.
constexpr SceneSweepStep kSceneSecondSweep[] = {
    {false, 0}, {true, 0},  {false, 2}, {true, 2}, {false, 1}, {true, 1},  {false, 5}, {false, 6},
    {false, 7}, {false, 8}, {false, 3}, {true, 3}, {false, 9}, {false, 4}, {true, 4},
};

// Does nothing when there is no constant table.
void sceneSetColorVector(const Vector4& color) {
    mgfx::CLightMapParameter* table = getShaderConstantTable();
    if (table != nullptr) {
        table->setDiffuseScaler(color, kSceneColorVector);
    }
}

}  // namespace

// Draws one frame from lists built at the start. Building, effect updates and the post-effect
// steps happen even if the scene cannot begin. The scene part runs in a fixed order: shadows,
// terrain, main passes, bits 10 to 13, second passes, effects.
void VNSceneManager::draw(mgfx::CDX9GraphicsDevice* device) {
    // The log is silenced for the whole frame and restored on the last line, so a return added in
    // between would leave it off.
    const std::uint32_t savedMask = mgfx::getDebugLogMask();
    mgfx::setDebugLogMask(0);

    // Must come first, as the passes below read the masks it sets.
    buildRenderLists();
    collectShadowCasters();

    // Needs frameValue before it is set back to 0 at the end of the frame.
    if (effectManager != nullptr) {
        effectManager->update(frameValue, camera);
        effectManager->buildDrawList(camera, &lightRegistry.fogBlock(), sceneContext);
    }
    if (listener != nullptr) listener->onBeforeDraw();

    // Stays all zero when there is no camera.
    mgfx::SSceneState state{};
    if (camera != nullptr) {
        const mgfx::S_CAMERA& block = *camera;
        std::memcpy(state.bytes, &block, sizeof state.bytes);
    }
    // The view record carries the camera to the shader state manager (eye, view and
    // view-projection of every shader this frame).
    if (scene != nullptr) scene->setView(camera, scene->viewRecord().shadowMapper);
    if (scene != nullptr && scene->beginScene(state, &lightRegistry.fogBlock(), sceneContext)) {
        // One coordinator's main or second pass, when its bit is set and its slot exists.
        auto sweepPass = [this](const SceneSweepStep& step, bool second) {
            const std::size_t bit = step.bit;
            if (step.lightMap) {
                auto* c = dynamic_cast<VNSceneCoordinatorLM*>(coordinators[kLightMapSlots + bit]);
                if (!lightMapPassMask.test(bit) || c == nullptr) return;
                second ? c->drawSecondPass(*scene) : c->drawMainPass(*scene);
            } else {
                auto* c = dynamic_cast<VNSceneCoordinator*>(coordinators[bit]);
                if (!passMask.test(bit) || c == nullptr) return;
                second ? c->drawSecondPass(*scene) : c->drawMainPass(*scene);
            }
        };

        // The shadow passes: each one the mapper begins draws the casters of slot 28; a pass
        // it declines (nothing to draw, or only a clear) is skipped.
        mgfx::CShadowMapper* mapper = getShadowMapper();
        if (mapper != nullptr) {
            m_shadowPass.setMapper(mapper);
            for (std::uint32_t pass = 0; pass < mapper->passCount; ++pass) {
                // The pass number itself travels in the pointer argument; it is not an address to
                // read from.
                void* argument = reinterpret_cast<void*>(static_cast<std::uintptr_t>(pass));
                // A declined pass is not open, so skipping it must also skip endPass.
                if (!scene->beginPass(&m_shadowPass, nullptr, argument, 0)) continue;
                if (device != nullptr) {
                    // The casters need depth writes and the depth test, whatever state earlier
                    // drawing left behind.
                    device->setZWriteEnable(true);
                    mgfx::setZEnableCached(device, true);
                }
                if (fieldStage != nullptr) fieldStage->drawShadowCasters(device);
                if (coordinators[kShadowSlot] != nullptr) coordinators[kShadowSlot]->draw(*scene);
                scene->endPass();
            }
        }

        if (fieldStage != nullptr) {
            // The terrain is drawn with its own colour, then the scene colour is put back for the
            // models that follow.
            sceneSetColorVector(stageColor);
            fieldStage->drawTerrain(device);
            sceneSetColorVector(sceneColor);
        }

        for (const SceneSweepStep& step : kSceneFirstSweep) sweepPass(step, false);
        scene->bindShader(nullptr);

        // These kinds draw both passes back to back, after the other kinds' main passes and before
        // their second ones.
        for (std::uint8_t bit = 10; bit <= 13; ++bit) {
            if (!passMask.test(bit)) continue;
            if (auto* c = dynamic_cast<VNSceneCoordinator*>(coordinators[bit])) {
                c->drawMainPass(*scene);
                c->drawSecondPass(*scene);
            }
        }

        for (const SceneSweepStep& step : kSceneSecondSweep) sweepPass(step, true);
        scene->bindShader(nullptr);
        if (effectManager != nullptr) effectManager->draw(device);
        scene->endScene();
    }

    if (postEffectManager != nullptr) {
        postEffectManager->resolveSceneTarget(device);
        postEffectManager->afterResolve();
        postEffectManager->applyList(device, 1);
        postEffectManager->beginSecondTarget(device, false);
        postEffectManager->setSceneResolved(true);
    }

    // The value is used up by this frame; unless it is set again, the next draw advances by 0.
    frameValue = 0.0f;
    if (device != nullptr) device->dropIndexAndStream0Bindings();
    mgfx::setDebugLogMask(savedMask);
}

// Numbers without a shader are harmless here, since refreshShaderState returns on null.
void VNSceneManager::refreshShaderStates(const std::int32_t* numbers, std::uint32_t count) {
    if (numbers == nullptr) return;
    for (std::uint32_t i = 0; i < count; ++i) refreshShaderState(getShaderByNumber(numbers[i]));
}

// Matches the shader's state key to the current light counts. The new state set is selected only
// if a count changed; the other fields of the key are kept.
void VNSceneManager::refreshShaderState(mgfx::CShader* shader) {
    if (shader == nullptr) return;
    mgfx::S_SHADER_STATE0 key = shader->state0();
    // Negative counts become 0 before the cast, where -1 would turn into 4294967295.
    const auto directional =
        static_cast<std::uint32_t>(std::max<std::int32_t>(lightList.directionalCount(), 0));
    const auto point =
        static_cast<std::uint32_t>(std::max<std::int32_t>(lightList.pointCount(), 0));
    if (key.counts[0] == directional && key.counts[1] == point) return;
    key.counts[0] = directional;
    key.counts[1] = point;
    shader->selectStateSet0(key);
}

}  // namespace vantor
