// The engine's effect system: set-up, tear-down, the effect shader's screen texture, drawing a
// layer, the effect camera and opening and closing the layer lists.
#include "scene/effect/effect_system.h"

#include "app/memory/memory_allocator.h"
#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/effect/effect_data.h"
#include "gfx/effect/effect_display_list.h"
#include "gfx/effect/effect_system.h"
#include "gfx/model/camera.h"
#include "gfx/shader/effect_shader.h"
#include "scene/posteffect/render_targets.h"

namespace vantor {

std::uint8_t effectLayerInUse[kEffectLayerCount] = {};

namespace {

struct EffectSystemState {
    mgfx::CEffectSystem* system = nullptr;
    mgfx::CDX9EffectDisplayList* lists[kEffectLayerCount] = {};
    mgfx::CDX9Texture* sharedTexture = nullptr;  // cached, not held
    mgfx::CMGFXEffectShader* shader = nullptr;   // one reference: outlives a list reload
    mgfx::CDX9Texture* screenTexture = nullptr;  // one reference
};
EffectSystemState g_effectState;

bool effectLayerValid(int layer) { return layer >= 0 && layer < kEffectLayerCount; }

// How the scene's depth texture encodes depth (the effect shader's encoding 1).
constexpr std::uint32_t kEffectSceneDepthEncoding = 1;

}  // namespace

void initializeEffectSystem() {
    EffectSystemState& s = g_effectState;
    // Effect packs read their effect data through the graphics library's loader from now on.
    mgfx::registerEffectLoader();
    const mgfx::S_EFFECT_SYSTEM_SETTINGS settings{kEffectSystemBudget};
    mgfx::IMemoryAllocator* allocator = heapForType(HEAP_MAIN);
    s.system = mgfx::createEffectSystem(mgfx::CDX9GraphicsDevice::instance(), &settings, allocator);
    if (s.system == nullptr) return;
    mgfx::initEffectCollision(allocator);
    s.sharedTexture = getSharedRenderTexture();
    for (int layer = 0; layer < kEffectLayerCount; ++layer) {
        s.lists[layer] = s.system->createDisplayList(
            kEffectListEntries, kEffectLayerCapacity[layer], kEffectListBuffers, allocator, 0, 0);
    }
    for (std::uint8_t& used : effectLayerInUse) used = 0;
}

void finalizeEffectSystem() {
    EffectSystemState& s = g_effectState;
    endEffectLayer();
    for (mgfx::CDX9EffectDisplayList*& list : s.lists) {
        if (list != nullptr) list->waitForBuild();
        mgfx::safeRelease(list);
    }
    mgfx::safeRelease(s.screenTexture);
    mgfx::safeRelease(s.system);
    s.sharedTexture = nullptr;
    mgfx::safeRelease(s.shader);
    mgfx::unregisterEffectLoader();
}

bool isEffectSystemRunning() { return g_effectState.system != nullptr; }

void setEffectShader(mgfx::CMGFXEffectShader* shader) {
    EffectSystemState& s = g_effectState;
    if (shader == nullptr || shader == s.shader) return;
    shader->addRef();
    mgfx::safeRelease(s.shader);
    s.shader = shader;
    mgfx::safeRelease(s.screenTexture);
    mgfx::CDX9GraphicsDevice* device = mgfx::CDX9GraphicsDevice::instance();
    if (device == nullptr) return;
    // The back buffer: the shader list may load on the loading thread, while the game thread
    // pushes and pops the current targets.
    const mgfx::CDX9Surface* target = device->getBackBuffer(0);
    if (target == nullptr || target->m_width <= 0 || getRenderTargetHeight() <= 0) return;
    s.screenTexture = device->createTexture(static_cast<std::uint32_t>(target->m_width),
                                            static_cast<std::uint32_t>(getRenderTargetHeight()), 1,
                                            target->m_format, 0, target->m_srgb);
    if (s.screenTexture == nullptr) return;
    // The screen-sized copy of the scene, copied once per frame, over the whole texture; the
    // scene's depth in the shared render texture.
    shader->setSceneTexture(s.screenTexture, 1, nullptr, false);
    shader->setDepthTexture(s.sharedTexture, kEffectSceneDepthEncoding, nullptr, false, false);
    shader->setEnabled(true);
}

void drawEffectLayer(mgfx::CDX9GraphicsDevice* device, int layer, std::uint32_t flags) {
    EffectSystemState& s = g_effectState;
    if (!effectLayerValid(layer)) return;
    if (s.screenTexture != nullptr && device != nullptr) {
        device->setTextureStage(0, &s.screenTexture->m_record);
    }
    if (s.system != nullptr) s.system->drawDisplayList(s.lists[layer], s.shader, flags, 0, 0);
}

void addEffectToDrawList(mgfx::CEffectObject* instance) {
    mgfx::CDX9EffectDisplayList* list = getFillingEffectList();
    if (instance == nullptr || list == nullptr) return;
    list->collect(instance);
}

mgfx::CEffectSystem* getEffectSystem() { return g_effectState.system; }
mgfx::CDX9EffectDisplayList* getEffectDisplayList(int layer) {
    return effectLayerValid(layer) ? g_effectState.lists[layer] : nullptr;
}
mgfx::CMGFXEffectShader* getEffectShader() { return g_effectState.shader; }
mgfx::CDX9Texture* getEffectScreenTexture() { return g_effectState.screenTexture; }
mgfx::CDX9EffectDisplayList* getFillingEffectList() {
    return g_effectState.system != nullptr ? g_effectState.system->currentDisplayList() : nullptr;
}

void setEffectCamera(const mgfx::CCamera* camera) {
    if (camera == nullptr || g_effectState.system == nullptr) return;
    g_effectState.system->setCamera(*camera);
}

bool beginEffectLayer(int layer, const mgfx::CCamera* camera, const mgfx::SFogRecord* fog,
                      mgfx::CSceneContext* context) {
    EffectSystemState& s = g_effectState;
    if (!effectLayerValid(layer) || s.system == nullptr || camera == nullptr) return false;
    // One layer at a time: the open one ends first.
    if (s.system->currentDisplayList() != nullptr) return false;
    return s.system->beginDisplayList(s.lists[layer], camera, fog, context);
}

void endEffectLayer() {
    if (g_effectState.system != nullptr) g_effectState.system->endDisplayList();
}

}  // namespace vantor
