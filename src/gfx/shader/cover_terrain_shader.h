// The cover terrain's shader: each draw range paints its layer's texture projected straight down
// (texture coordinates from world x and z, scaled and turned by quarter turns per layer), blended
// when the range asks for it.
//
// Its own parameters are "trsformU" and "trsformV" (per layer) and "texsizeFar" (per patch). Two
// variations are used: the ordinary one (key 0x70000000) and the keyed one (0x70000100) for
// ranges keyed 256; a file with only one of them uses it for every range. The white and
// flat-normal 1x1 textures that stand in for missing layer textures are shared by every cover
// shader: each shader holds them from construction to destruction, they are made on first use
// and freed with the last holder. Device alpha states changed by a draw are restored by its
// detach. Drawing thread only, as CShader (the shared textures are guarded by their own lock).
#pragma once

#include <cstdint>

#include "gfx/shader/shader.h"
#include "gfx/shader/terrain_renderer.h"

namespace mgfx {

class CDX9GraphicsDevice;
class CDX9TexContext;
class IInputStream;
struct S_DX9_GD_TEXTURE;
struct S_TERRAIN_DRAW_RANGE;
struct S_TERRAIN_MATERIAL;

inline constexpr SShaderParamDesc kCoverTerrainShaderParams[] = {
    {"trsformU", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 0},
    {"trsformV", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 0},
    {"texsizeFar", SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kCoverTerrainShaderTable{nullptr, 0, 3,
                                                            kCoverTerrainShaderParams};

class CCoverTerrainShader : public CShader, public ITerrainRenderer {
public:
    enum Parameter : std::uint32_t { TRSFORM_U, TRSFORM_V, TEXSIZE_FAR };
    static constexpr std::uint32_t kOrdinaryKey = 0x70000000u;
    static constexpr std::uint32_t kKeyedKey = 0x70000100u;
    // A range with this key draws with the keyed variation.
    static constexpr std::uint16_t kKeyedRangeKey = 256;
    // A range flag: the range is alpha-blended.
    static constexpr std::uint8_t kRangeBlends = 0x20;
    // The parameter kind that carries the material texture and its set.
    static constexpr std::uint32_t kMaterialTextureKind = 17;
    // The layer's base texture goes to usage 1, its second texture to the auxiliary usage.
    static constexpr std::uint32_t kBaseUsage = 1;
    // The pixels of the shared textures (format code 1, one 32-bit pixel).
    static constexpr std::uint32_t kWhitePixel = 0xFFFFFFFFu;
    static constexpr std::uint32_t kFlatNormalPixel = 0xFF8080FFu;

    static const SShaderParamTable* ownParameterTable() { return &kCoverTerrainShaderTable; }

    CCoverTerrainShader();
    // Drops the texture sets and its hold on the shared textures.
    ~CCoverTerrainShader() override;

    // The base's, then the device's alpha-blend and alpha-test flags are kept and switched off.
    bool activate() override;
    // Clears the bound textures, restores the kept alpha states, then the base's.
    void detachTextureSet() override;
    // The base texture to the sampler of the base usage, the second texture to the auxiliary
    // usage's (each only when the technique has it), then the base's.
    bool commit() override;
    // The two variations: false when the file has neither.
    bool isReady() override;
    // Equal keys, when the file has variation records.
    bool acceptVariation(const std::uint8_t* record, const std::uint8_t* pending) override;
    void setLayerTable(const S_TERRAIN_LAYER* layers) override { m_layers = layers; }

    // The first variation record whose key is 'key', or -1; without records 0 for the ordinary
    // key and -1 for any other.
    std::int32_t findVariation(std::uint32_t key) const;

    // ---- Draw-time steps (the cover terrain's draw) -------------------------------------------
    // The layer and material texture sets, each held with one reference while attached (null
    // detaches).
    void setLayerTextures(CDX9TexContext* set);
    void setMaterialTextures(CDX9TexContext* set);
    // Per patch: "texsizeFar" from the material when the technique uses it.
    void setupPatch(const S_TERRAIN_MATERIAL& material);
    // Per range, before its commit: the blend states, the variation, the layers' transforms
    // and textures (the last layer decides), and the material texture. The layer table must
    // hold every layer index the range names (the terrain's reader checked them).
    void setupRange(const S_TERRAIN_DRAW_RANGE& range, const S_TERRAIN_MATERIAL& material);

    // ---- Queries ------------------------------------------------------------------------------
    std::int32_t ordinaryVariation() const { return m_ordinary; }
    std::int32_t keyedVariation() const { return m_keyed; }
    bool missingBase() const { return m_missingBase; }
    const S_TERRAIN_LAYER* layerTable() const { return m_layers; }
    CDX9TexContext* layerTextures() const { return m_layerSet; }
    CDX9TexContext* materialTextures() const { return m_materialSet; }
    const S_DX9_GD_TEXTURE* baseTexture() const { return m_base; }
    const S_DX9_GD_TEXTURE* secondTexture() const { return m_second; }
    const S_DX9_GD_TEXTURE* materialTexture() const { return m_material; }

    // The shared textures: their holders (live cover shaders), and whether each exists.
    static std::uint32_t sharedTextureHolders();
    static const S_DX9_GD_TEXTURE* sharedWhiteTexture();
    static const S_DX9_GD_TEXTURE* sharedFlatNormalTexture();

private:
    // The sampler register of a texture usage in the current technique, or -1.
    std::int32_t samplerOf(std::uint32_t usage) const;
    void clearBoundSlots();

    const S_TERRAIN_LAYER* m_layers = nullptr;
    CDX9TexContext* m_layerSet = nullptr;     // one reference
    CDX9TexContext* m_materialSet = nullptr;  // one reference
    const S_DX9_GD_TEXTURE* m_base = nullptr;
    const S_DX9_GD_TEXTURE* m_second = nullptr;
    const S_DX9_GD_TEXTURE* m_material = nullptr;
    std::int32_t m_ordinary = -1;
    std::int32_t m_keyed = -1;
    bool m_missingBase = false;
    bool m_savedAlphaTest = false;
    bool m_savedAlphaBlend = false;
    bool m_holdsShared = false;
};

// The cover terrain shader from a shader file: the caller's blocks (at most four, after those
// the accessories make); decorated when the file names accessories. With createAllMaps every
// constant map is made, the code from codeAllocator when one is given. Null allocator: the
// system's; null state manager: the shared one. Null (nothing kept) when the file cannot be read
// or the creation fails.
CCoverTerrainShader* createCoverTerrainShaderFromFile(
    CDX9GraphicsDevice* device, IInputStream* stream, std::uint32_t blockCount,
    CShaderParameterBlock* const* blocks, IMemoryAllocator* allocator, bool createAllMaps,
    CShaderStateManager* stateManager, IMemoryAllocator* codeAllocator);

}  // namespace mgfx
