// The engine scene layer's start-up services (provisional: the render targets make the
// post-effect system; the rest keeps state only).
#include "scene/services/engine_scene.h"

#include "app/memory/memory_allocator.h"
#include "gfx/device/graphics_device.h"
#include "gfx/device/posteffect/texture_creator.h"
#include "gfx/posteffect/posteffect.h"
#include "gfx/posteffect/posteffect_system.h"
#include "system/files/resource_objects.h"

namespace vantor {
namespace {
constexpr std::uint32_t kPostEffectPoolSize = 16;
constexpr std::uint32_t kEffectBudget = 0x200000;

// True from createRenderTargets until releaseRenderTargets, even when createPostEffects gave up
// early, so it does not prove that a post-effect system exists.
bool g_renderTargets = false;
std::int32_t g_renderTargetHeight = 720;
std::int32_t g_renderTargetMultiSample = 0;
bool g_effectSystem = false;
mgfx::CPostEffectSystem* g_postEffectSystem = nullptr;
mgfx::CPostEffectTextureCreator* g_textureCreator = nullptr;

// Asks for the instance on each call, so the constant loader below never holds a pointer to one
// particular system.
void* postEffectSystemNow() { return mgfx::CPostEffectSystem::getInstance(); }

// The system argument must be the pointer that postEffectSystemNow returned, because the cast from
// void* is unchecked.
mgfx::CResource* postEffectLoad(void* system, mgfx::IInputStream* stream) {
    return static_cast<mgfx::CPostEffectSystem*>(system)->createPostEffect(stream, nullptr);
}

constexpr VNPostEffectLoader kPostEffectLoader{&postEffectSystemNow, &postEffectLoad};

// Can be called repeatedly or after a partial creation. The loader goes first, so it is no longer
// registered while the objects behind it are being released, and a loader set by someone else is
// left in place.
void releasePostEffects() {
    if (getPostEffectLoader() == &kPostEffectLoader) setPostEffectLoader(nullptr);
    mgfx::safeRelease(g_textureCreator);
    mgfx::safeRelease(g_postEffectSystem);
}

// Releases the earlier set first, so a repeated call replaces it. Each early return leaves the
// loader unregistered; it is set only once the system exists and has its texture creator.
void createPostEffects() {
    releasePostEffects();
    mgfx::CDX9GraphicsDevice* device = mgfx::CDX9GraphicsDevice::instance();
    if (device == nullptr) return;
    mgfx::IMemoryAllocator* allocator = heapForType(HEAP_MAIN);
    g_postEffectSystem = mgfx::CPostEffectSystem::create(allocator, device);
    if (g_postEffectSystem == nullptr) return;
    g_textureCreator =
        mgfx::CPostEffectTextureCreator::create(allocator, device, kPostEffectPoolSize);
    if (g_textureCreator == nullptr) return;
    g_postEffectSystem->setTextureCreator(g_textureCreator);
    setPostEffectLoader(&kPostEffectLoader);
}
}  // namespace

// The height and multisample values outlive releaseRenderTargets; only the flag is reset there.
void createRenderTargets(std::int32_t width, std::int32_t height, std::int32_t multiSample) {
    (void)width;
    g_renderTargets = true;
    g_renderTargetHeight = height;
    g_renderTargetMultiSample = multiSample;
    createPostEffects();
}
void releaseRenderTargets() {
    releasePostEffects();
    g_renderTargets = false;
}
bool hasRenderTargets() { return g_renderTargets; }
std::int32_t getRenderTargetHeight() { return g_renderTargetHeight; }
std::int32_t getRenderTargetMultiSample() { return g_renderTargetMultiSample; }

void startEffectSystem() { g_effectSystem = true; }
void stopEffectSystem() { g_effectSystem = false; }
bool isEffectSystemRunning() { return g_effectSystem; }
// Gives 0x200000 (2,097,152) while the effect system runs and 0 while it is stopped.
std::uint32_t getEffectSystemBudget() { return g_effectSystem ? kEffectBudget : 0; }

}  // namespace vantor
