// The engine's shadow map.
#include "app/framework/engine_shadow_map.h"

#include <cstdint>

#include "app/framework/framework.h"
#include "app/framework/locks.h"
#include "app/framework/pc_config.h"
#include "gfx/device/formats.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shadow/lsp_shadow_mapper.h"
#include "gfx/services/shadow_map.h"
#include "gfx/shader/shader_kind_factory.h"

namespace vantor {
namespace {

// Passed to createShadowMapper as the mapper kind; the mapper made for 1 is an
// mgfx::CLSPShadowMapper whose mapperType is 1.
constexpr std::int32_t kLightSpacePerspectiveMapper = 1;
// The engine's depth bias: slope-scale term, constant bias, no bias distance.
constexpr float kSlopeBias = 1.0f;
constexpr float kConstantBias = 0.005f;
constexpr float kBiasDistance = -1.0f;
// The casters' alpha-test reference.
constexpr float kAlphaReference = 0.5f;

// Both hold the reference that creation gave, which releaseEngineShadowMap gives back. The getters
// below add none, so a pointer taken from them is good until that release.
mgfx::CDX9Texture* engineShadowTexture = nullptr;
mgfx::CDX9Surface* engineShadowSurface = nullptr;

}  // namespace

void createEngineShadowMap() {
    std::int32_t width = 1024;
    std::int32_t height = 1024;
    const std::int32_t type = getPcConfig().shadowType;
    getShadowMapSize(type, &width, &height);
    // Leaving here keeps both pointers null and registers no mapper.
    if (type == 0) return;

    mgfx::CDX9GraphicsDevice* device = getGraphicsDevice();
    if (device) {
        engineShadowTexture = device->createTexture(static_cast<std::uint32_t>(width),
                                                    static_cast<std::uint32_t>(height), 1,
                                                    mgfx::FORMAT_A8R8G8B8, 0, 0);
        engineShadowSurface = device->createSurface(static_cast<std::uint32_t>(width),
                                                    static_cast<std::uint32_t>(height),
                                                    mgfx::FORMAT_D24S8, 0, 0, true);
    }

    const VNFramework* framework = getFramework();
    // The mapper's memory comes from the framework's main allocator, so the mapper has to be
    // released before that heap is torn down.
    mgfx::CShadowMapper* mapper = mgfx::createShadowMapper(
        kLightSpacePerspectiveMapper, framework ? framework->getMainAllocator() : nullptr);
    if (!mapper) return;
    mapper->setShadowTarget(engineShadowTexture, engineShadowSurface, 0);

    mapper->slopeBias = kSlopeBias;
    mapper->constantBias = kConstantBias;
    mapper->biasDistance = kBiasDistance;
    // This is a local copy, so changes count once setBias writes them back. x becomes 1.0 * 0.5 =
    // 0.5 and y 0.005; z keeps the value the mapper came with.
    Vector4 bias = mapper->bias();
    bias.x = kSlopeBias * 0.5f;
    bias.y = kConstantBias;
    mapper->setBias(bias);
    bias = mapper->bias();
    bias.w = kAlphaReference;
    mapper->setBias(bias);
    setShadowMapper(mapper);
}

void releaseEngineShadowMap() {
    mgfx::safeRelease(engineShadowTexture);
    mgfx::safeRelease(engineShadowSurface);
    // Fetch the pointer before clearing the registration, which would otherwise lose it. Clearing
    // before the release means getShadowMapper cannot hand out a mapper that is already gone.
    mgfx::CShadowMapper* mapper = getShadowMapper();
    setShadowMapper(nullptr);
    mgfx::safeRelease(mapper);
}

mgfx::CDX9Texture* getEngineShadowTexture() { return engineShadowTexture; }
mgfx::CDX9Surface* getEngineShadowSurface() { return engineShadowSurface; }

}  // namespace vantor
