// The blend-map terrain shader: the shader class a field stage's terrain is drawn with. It owns
// the ten texture slots T0..T9 that each draw range fills, the per-range and per-patch
// parameters of its own table, and the device states of the terrain's two passes (an opaque
// base pass, then a blended layer pass whose first range per patch writes depth through a
// depth-offset projection), and hands each pass's register table to the state manager.
//
// Texture sets are held (one reference each) only between a draw's attach and its detach; a
// draw's detach restores every device state the draw changed. A variation's flags word is its
// first key (the first four bytes of its record, fewer when the records are shorter): kind
// 0x1000..0x4000 in bits 12-14, flags 0x10 and 0x100. Texture usage n (0..6) is the binding
// code 128 + n and the auxiliary usage is code 135; a usage the technique does not bind is
// skipped. Drawing thread only, as CShader.
#pragma once

#include <cstdint>

#include "gfx/shader/shader.h"
#include "gfx/shader/terrain_renderer.h"

namespace mgfx {

class CDX9Texture;
class CShaderRegisterTable;
struct S_TERRAIN_DRAW_RANGE;
struct S_TERRAIN_MATERIAL;

inline constexpr SShaderParamDesc kBlendMapTerrainParams[] = {
    {"scale", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 0},
    {"gMrpRng", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 0},
    {"texsize0", SHADER_PARAM_VERTEX | SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT4, 0},
    {"texsize1", SHADER_PARAM_VERTEX | SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT2, 0},
    {"bmsize", SHADER_PARAM_VERTEX | SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT4, 0},
    {"clipToRTT", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 0},
    {"spec0", SHADER_PARAM_VERTEX | SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT4, 0},
    {"spec1", SHADER_PARAM_VERTEX | SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT4, 0},
    {"texsizeFar", SHADER_PARAM_VERTEX | SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT4, 0},
    {"mNormalL2V", SHADER_PARAM_VERTEX | SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT4, 3},
};
inline constexpr SShaderParamTable kBlendMapTerrainTable{nullptr, 0, 10, kBlendMapTerrainParams};

class CBlendMapTerrainShader : public CShader, public ITerrainRenderer {
public:
    enum Parameter : std::uint32_t {
        P_SCALE,
        P_MORPH_PLANE,
        P_TEXSIZE0,
        P_TEXSIZE1,
        P_BMSIZE,
        P_CLIP_TO_RTT,
        P_SPEC0,
        P_SPEC1,
        P_TEXSIZE_FAR,
        P_NORMAL_L2V,
    };
    static constexpr std::uint32_t kSlots = 10;
    static constexpr std::uint32_t kAuxiliaryUsage = kTerrainAuxiliaryUsage;
    static constexpr std::uint32_t kBaseKey = 0x10000000u;
    static constexpr std::uint32_t kLayerKey = 0x30000000u;
    static constexpr std::uint32_t kBlendWord = 0x111100u;
    static constexpr std::uint32_t kAlphaFunction = 4;
    static constexpr std::uint32_t kNoPass = 2147483647u;

    static const SShaderParamTable* ownParameterTable() { return &kBlendMapTerrainTable; }

    // Drops every texture set and both register tables.
    ~CBlendMapTerrainShader() override;

    // ---- Shader operations -----------------------------------------------------------------
    // Base activation; pass and level reset; the device states a draw changes are remembered.
    bool activate() override;
    // Unbinds all 16 stages and empties the slots; puts the camera's eye back, restores every
    // remembered device state and the plain view-projection; drops the register table.
    void detachTextureSet() override;
    // Slots to samplers by the current variation's kind and flags, the layer scales, the
    // normal matrix once per draw, the eye and scene state; then the base commit.
    bool commit() override;
    // Identity matrices, the normal matrix bound, both register tables built; the "Rtt2" flag
    // from the name; immediate variation resolution.
    bool isReady() override;
    // The base check and equal keys.
    bool acceptVariation(const std::uint8_t* record, const std::uint8_t* pending) override;
    void setLayerTable(const S_TERRAIN_LAYER* layers) override { m_layers = layers; }

    // Whether this is one of the physically based blend-map shader classes (none is made here).
    virtual bool isPhysicallyBasedClass() const { return false; }

    // ---- Texture sets of a draw (each counted; null lets the held one go) --------------------
    void setLayerTextures(CDX9TexContext* set);
    void setFirstBlendTextures(CDX9TexContext* set);
    void setSecondBlendTextures(CDX9TexContext* set);
    void setCallerTextures(CDX9Texture* first, CDX9Texture* second);
    void setMaterialTextures(CDX9TexContext* set);
    // Lets every held set go.
    void releaseTextureSets();

    // ---- Draw steps --------------------------------------------------------------------------
    // The biased view-projection for a depth offset x: equal to the scene's plain one for
    // x <= 0, else view x (projection with row 4 column 3 moved by 2 x f n / (f - n), taken
    // away with reversed depth).
    void setOffsetProjection(float depthOffset);
    // A draw's start: the inverse terrain matrix and the normal matrix are due again.
    void beginDraw(const float* terrainMatrix);
    // Pass set-up for technique 'pass'.
    void beginPass(std::uint32_t pass);
    void setPhysicallyBased(bool on) { m_physicallyBased = on; }
    void setPatchLevel(std::uint32_t level) { m_level = level; }
    // "bmsize" and "texsizeFar" of the material; the inverse terrain matrix once per draw.
    void setupMaterial(const S_TERRAIN_MATERIAL& material);
    // The pass-1 state of range k of a group (nothing in other passes).
    void setLayerPassState(std::uint32_t k);
    // The range's variation, textures and parameters.
    void setupRange(const S_TERRAIN_DRAW_RANGE& range, const S_TERRAIN_MATERIAL& material);
    void setVariationOverride(std::int32_t variation) { m_variationOverride = variation; }

    // ---- Queries -----------------------------------------------------------------------------
    const S_DX9_GD_TEXTURE* slot(std::uint32_t i) const {
        return i < kSlots ? m_slots[i] : nullptr;
    }
    std::uint32_t passIndex() const { return m_pass; }
    std::uint32_t patchLevel() const { return m_level; }
    bool physicallyBased() const { return m_physicallyBased; }
    bool rtt2() const { return m_rtt2; }
    bool biasApplied() const { return m_biasApplied; }
    std::int32_t variationOverride() const { return m_variationOverride; }
    const float* layerScales() const { return m_layerScales; }
    const float* biasedViewProjection() const { return m_biased; }
    const float* plainViewProjection() const { return m_plain; }
    const float* normalMatrix() const { return m_normal; }
    const float* inverseTerrainMatrix() const { return m_inverse; }
    CShaderRegisterTable* registerTable(std::uint32_t i) const {
        return i < 2 ? m_tables[i] : nullptr;
    }
    bool registerTableBuilt(std::uint32_t i) const { return i < 2 && m_tableBuilt[i]; }
    CDX9TexContext* layerTextures() const { return m_layerSet; }
    CDX9TexContext* firstBlendTextures() const { return m_firstBlendSet; }
    CDX9TexContext* secondBlendTextures() const { return m_secondBlendSet; }
    CDX9Texture* callerTexture(std::uint32_t i) const {
        return i == 0 ? m_caller[0] : i == 1 ? m_caller[1] : nullptr;
    }
    CDX9TexContext* materialTextures() const { return m_materialSet; }
    // The flags word of variation n (0 when there is none).
    std::uint32_t variationFlags(std::uint32_t n) const;
    // The index of the variation whose flags word is the key, or -1.
    std::int32_t findVariation(std::uint32_t key) const;
    // The sampler register of a texture usage (0..6, kAuxiliaryUsage) in the current
    // technique, or -1.
    std::int32_t usageSampler(std::uint32_t usage) const;
    // Commit's first step: the slots T0..T8 into the texture stages of their usages' samplers,
    // by the current variation's kind and flags.
    void routeSlots();

protected:
    // A draw's slot i (tests fill slots directly).
    void setSlot(std::uint32_t i, const S_DX9_GD_TEXTURE* texture) {
        if (i < kSlots) m_slots[i] = texture;
    }

private:
    struct SavedStates {
        std::uint32_t alphaFunction, alphaReference, blendWord;
        std::uint8_t alphaBlend[2], alphaTest, depthWrite;
    };

    void writeSceneProjection(const float* matrix);
    void setAlphaBlend(bool on);
    void bindSlot(std::uint32_t slot, std::uint32_t usage);

    const S_TERRAIN_LAYER* m_layers = nullptr;
    SavedStates m_saved{};
    const S_DX9_GD_TEXTURE* m_slots[kSlots] = {};
    CDX9TexContext* m_layerSet = nullptr;
    CDX9TexContext* m_firstBlendSet = nullptr;
    CDX9TexContext* m_secondBlendSet = nullptr;
    CDX9Texture* m_caller[2] = {};
    CDX9TexContext* m_materialSet = nullptr;
    CShaderRegisterTable* m_tables[2] = {};
    bool m_tableBuilt[2] = {};
    float m_layerScales[6] = {};
    std::uint32_t m_pass = kNoPass;
    std::uint32_t m_level = kNoPass;
    std::int32_t m_variationOverride = -1;
    bool m_physicallyBased = false;
    bool m_rtt2 = false;
    bool m_biasApplied = false;
    bool m_inverseReady = false;
    bool m_normalReady = false;
    const float* m_terrainMatrix = nullptr;
    float m_inverse[16] = {};
    float m_biased[16] = {};
    float m_plain[16] = {};
    float m_normal[16] = {};
};

}  // namespace mgfx
