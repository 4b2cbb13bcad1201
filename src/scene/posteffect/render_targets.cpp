// The screen render-target table and the post-effect system it feeds.
#include "scene/posteffect/render_targets.h"

#include <utility>

#include "app/memory/memory_allocator.h"
#include "gfx/device/formats.h"
#include "gfx/device/graphics_device.h"
#include "gfx/posteffect/device/texture_creator.h"
#include "gfx/posteffect/posteffect.h"
#include "gfx/posteffect/posteffect_system.h"
#include "gfx/shader/tone_map.h"
#include "system/files/resource_objects.h"

namespace vantor {
namespace {
// Builds the engine's screen render targets in one global table and hands them out through plain
// getters. setRenderTargetSettings stores the screen configuration that createRenderTargets reads,
// so it has to run first. Creation starts with the post-effect system and its loader, goes on to
// the textures and surfaces, and ends by giving the system its texture creator and making a
// tone-map parameter current. A step that returns early leaves the earlier results in the table,
// so a getter for a later entry can answer null. releaseRenderTargets undoes all of it and may be
// followed by a new creation.
constexpr std::uint32_t kRenderTargetCreatorSlots = 16;
constexpr std::int32_t kRenderTargetDefaultWidth = 1280;
constexpr std::int32_t kRenderTargetDefaultHeight = 720;
constexpr float kRenderTargetToneMapValue = 10.0f;

// The getters pass these pointers out without adding a reference, so a caller's copy is good only
// as long as the table keeps its own. Texture 0 has the screen size; 1 and 2 have the back-buffer
// size.
struct RenderTargetTable {
    mgfx::CPostEffectSystem* system = nullptr;
    mgfx::CPostEffectTextureCreator* creator = nullptr;
    mgfx::CDX9Texture* textures[3] = {};
    mgfx::CDX9Surface* sceneSurface = nullptr;
    mgfx::CDX9Surface* depthSurface = nullptr;
    mgfx::CDX9Texture* sharedTexture = nullptr;
    mgfx::CToneMapParameter* toneMap = nullptr;
    std::int32_t renderHeight = kRenderTargetDefaultHeight;
    std::int32_t multiSample = 0;
};
RenderTargetTable g_renderTargets;

struct RenderTargetSettings {
    std::int32_t screenType = 0;
    std::int32_t multiSample = 0;
    ScreenTypeSizeFn screenTypeSize = nullptr;
};
// Releasing the targets leaves the settings alone, so a later creation uses the same screen type
// again.
RenderTargetSettings g_renderTargetSettings;

void* renderTargetPostEffectSystem() { return g_renderTargets.system; }

mgfx::CResource* renderTargetPostEffectLoad(void* system, mgfx::IInputStream* stream) {
    return static_cast<mgfx::CPostEffectSystem*>(system)->createPostEffect(stream, nullptr);
}

// One fixed object, because releaseRenderTargets compares its address to tell whether the
// registered loader is still this one.
constexpr VNPostEffectLoader kRenderTargetPostEffectLoader{&renderTargetPostEffectSystem,
                                                           &renderTargetPostEffectLoad};

// Address U and V clamp-like codes and W in the low twelve bits; bits 12-15 are kept.
void setRenderTargetSampler(mgfx::CDX9Texture* texture, std::uint16_t u, std::uint16_t v,
                            std::uint16_t w) {
    // Each code is cut to four bits so that it cannot spill into its neighbour: a word of 0x2000
    // with u = 1, v = 1, w = 0 becomes 0x2011.
    std::uint16_t& word = texture->m_record.sampler.addressing;
    word = static_cast<std::uint16_t>((word & 0xF000u) | (u & 0xFu) | ((v & 0xFu) << 4) |
                                      ((w & 0xFu) << 8));
}
}  // namespace

void setRenderTargetSettings(std::int32_t screenType, std::int32_t multiSample,
                             ScreenTypeSizeFn screenTypeSize) {
    g_renderTargetSettings = RenderTargetSettings{screenType, multiSample, screenTypeSize};
}

void createRenderTargets() {
    RenderTargetTable& t = g_renderTargets;
    mgfx::CDX9GraphicsDevice* device = mgfx::CDX9GraphicsDevice::instance();
    mgfx::IMemoryAllocator* allocator = heapForType(HEAP_MAIN);
    if (device == nullptr || allocator == nullptr) return;

    mgfx::CPostEffectSystem* system = mgfx::CPostEffectSystem::create(allocator, device);
    if (system == nullptr) return;
    t.system = system;  // a second creation answers the first without a new reference
    // Registered after t.system is set, since the loader reaches the system through the table.
    setPostEffectLoader(&kRenderTargetPostEffectLoader);

    mgfx::safeRelease(t.creator);
    t.creator =
        mgfx::CPostEffectTextureCreator::create(allocator, device, kRenderTargetCreatorSlots);
    if (t.creator == nullptr) return;

    mgfx::CDX9Surface* backBuffer = device->getBackBuffer(0);
    const std::uint32_t backWidth =
        backBuffer ? static_cast<std::uint32_t>(backBuffer->m_width) : 0;
    const std::uint32_t backHeight =
        backBuffer ? static_cast<std::uint32_t>(backBuffer->m_height) : 0;
    // The colour targets take over the back buffer's format and sRGB setting; without a back
    // buffer they fall back to A8R8G8B8 with sRGB 0.
    const std::int32_t format = backBuffer ? backBuffer->m_format : mgfx::FORMAT_A8R8G8B8;
    const std::int32_t srgb = backBuffer ? backBuffer->m_srgb : 0;

    // The defaults are in place before the callback runs, so they hold when none is installed.
    std::int32_t width = kRenderTargetDefaultWidth;
    std::int32_t height = kRenderTargetDefaultHeight;
    if (g_renderTargetSettings.screenTypeSize != nullptr)
        g_renderTargetSettings.screenTypeSize(g_renderTargetSettings.screenType, &width, &height);
    t.renderHeight = height;
    t.multiSample = g_renderTargetSettings.multiSample;
    const auto screenW = static_cast<std::uint32_t>(width);
    const auto screenH = static_cast<std::uint32_t>(height);

    // Only texture 0 is multisampled. A texture that cannot be made leaves its entry null and
    // creation goes on, unlike the surfaces below, which end it.
    for (int i = 0; i < 3; ++i) {
        mgfx::safeRelease(t.textures[i]);
        t.textures[i] =
            i == 0 ? device->createTexture(screenW, screenH, 1, format, t.multiSample, srgb)
                   : device->createTexture(backWidth, backHeight, 1, format, 0, srgb);
        if (t.textures[i] != nullptr) setRenderTargetSampler(t.textures[i], 1, 1, 0);
    }

    mgfx::safeRelease(t.sceneSurface);
    t.sceneSurface = device->createSurface(screenW, screenH, format, t.multiSample, srgb, true);
    if (t.sceneSurface == nullptr) return;

    mgfx::safeRelease(t.depthSurface);
    // Same size and multisample type as the scene colour surface, because Direct3D 9 wants a depth
    // buffer to match the multisampling of the target it is bound with and to be no smaller.
    t.depthSurface =
        device->createSurface(screenW, screenH, mgfx::FORMAT_D24S8, t.multiSample, 0, true);
    if (t.depthSurface == nullptr) return;

    mgfx::safeRelease(t.sharedTexture);
    t.sharedTexture = device->createTexture(screenW, static_cast<std::uint32_t>(t.renderHeight), 1,
                                            format, 0, srgb);
    if (t.sharedTexture == nullptr) return;
    setRenderTargetSampler(t.sharedTexture, 0, 0, 0);

    // The slot is bound to the texture itself and not to table index 2, so swapPingPongTextures
    // does not change what the creator holds.
    t.creator->setFixedTexture(t.textures[2], 0);
    t.system->setTextureCreator(t.creator);

    mgfx::safeRelease(t.toneMap);
    mgfx::CToneMapParameter* toneMap = mgfx::createToneMapParameter(allocator);
    if (toneMap == nullptr) return;
    toneMap->setValue(kRenderTargetToneMapValue);
    setToneMapParameter(toneMap);
    t.toneMap = toneMap;  // the creation reference becomes the table's
}

void releaseRenderTargets() {
    RenderTargetTable& t = g_renderTargets;
    // The current parameter is cleared only if it is the table's own; one that other code has made
    // current stays.
    if (t.toneMap != nullptr && mgfx::currentToneMapParameter() == t.toneMap)
        setToneMapParameter(nullptr);
    mgfx::safeRelease(t.toneMap);
    // The loader goes before the system it would call, and only if nobody has registered another
    // in the meantime.
    if (getPostEffectLoader() == &kRenderTargetPostEffectLoader) setPostEffectLoader(nullptr);
    mgfx::safeRelease(t.system);
    mgfx::safeRelease(t.creator);
    mgfx::safeRelease(t.sharedTexture);
    mgfx::safeRelease(t.depthSurface);
    mgfx::safeRelease(t.sceneSurface);
    // Taken by reference to the pointer, so that the table entry itself is nulled and a second
    // release finds nothing to drop.
    for (mgfx::CDX9Texture*& texture : t.textures) mgfx::safeRelease(texture);
}

mgfx::CDX9Surface* getRenderTargetTexture(int n) {
    if (n == 0) return g_renderTargets.sceneSurface;
    if (n != 1 && n != 2) return nullptr;
    mgfx::CDX9Texture* texture = g_renderTargets.textures[n];
    return texture != nullptr ? texture->surface(0) : nullptr;
}

mgfx::CDX9Texture* getRenderTexture(int n) {
    return n >= 0 && n < 3 ? g_renderTargets.textures[n] : nullptr;
}
mgfx::CDX9Surface* getDepthSurface() { return g_renderTargets.depthSurface; }
mgfx::CDX9Texture* getSharedRenderTexture() { return g_renderTargets.sharedTexture; }
mgfx::CPostEffectSystem* getPostEffectSystem() { return g_renderTargets.system; }
mgfx::CPostEffectTextureCreator* getPostEffectTextureCreator() { return g_renderTargets.creator; }
std::int32_t getRenderTargetHeight() { return g_renderTargets.renderHeight; }
std::int32_t getRenderMultiSample() { return g_renderTargets.multiSample; }

// Exchanges the two table pointers only; no pixels are copied and no reference count changes.
void swapPingPongTextures() { std::swap(g_renderTargets.textures[1], g_renderTargets.textures[2]); }

mgfx::CPostEffect* createPostEffectFromData(mgfx::IInputStream* data) {
    return g_renderTargets.system != nullptr
               ? g_renderTargets.system->createPostEffect(data, nullptr)
               : nullptr;
}

void setToneMapParameter(mgfx::CToneMapParameter* parameter) {
    mgfx::setCurrentToneMapParameter(parameter);
}

}  // namespace vantor
