// The sampler of a terrain shader's texture usage.
#include "gfx/shader/terrain_renderer.h"

#include "gfx/shader/shader.h"

namespace mgfx {

// Maps a usage to a binding code, then to an entry and its sampler register: usage 7 looks up code
// 135, while usage 8 gives -1 at once.
std::int32_t terrainUsageSampler(const CShader& shader, std::uint32_t usage) {
    if (usage > kTerrainAuxiliaryUsage) return -1;
    const std::int32_t entry = shaderBindingIndex(kTerrainUsageCodeBase + usage);
    if (entry < 0) return -1;
    const std::int32_t reg = shader.samplerBindings().halves[0][entry].samplerRegister;
    return reg >= 0 && reg < static_cast<std::int32_t>(CShader::kTextureSlots) ? reg : -1;
}

}  // namespace mgfx
