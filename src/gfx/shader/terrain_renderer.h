// What a terrain's own shader (blend-map or cover) offers the terrain's draws beyond the shader
// base: the layer table the draw ranges' layer indices point into; and how both find the sampler
// of a texture usage.
#pragma once

#include <cstdint>

namespace mgfx {

class CShader;
struct S_TERRAIN_LAYER;

// Texture usage n (0..6) of a terrain shader is binding code 128 + n; the auxiliary usage is 7
// (binding code 135).
inline constexpr std::uint32_t kTerrainUsageCodeBase = 128;
inline constexpr std::uint32_t kTerrainAuxiliaryUsage = 7;

// The sampler register the shader's current technique binds for a usage, or -1 when it has
// none.
std::int32_t terrainUsageSampler(const CShader& shader, std::uint32_t usage);

class ITerrainRenderer {
public:
    // The terrain's layer table for the draw (null detaches it).
    virtual void setLayerTable(const S_TERRAIN_LAYER* layers) = 0;

protected:
    ~ITerrainRenderer() = default;
};

}  // namespace mgfx
