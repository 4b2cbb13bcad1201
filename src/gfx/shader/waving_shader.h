// The waving animation shaders and their shared wave block (wind, phase, cycle and the
// animation tables), in a colour form and a depth-only form. Drawing thread only.
//
// The wave block is a parameter block of kWavingWindTable whose array slots point into storage
// that follows the block in the same allocation (createWaveBlock). A shader reuses a wave block
// found among its accessory blocks or makes its own. Nothing here writes "waWind", "animF" or
// "osciF": the code that owns the block does.
#pragma once

#include <cstdint>

#include "gfx/shader/shader.h"
#include "gfx/shader/write_depth_shader.h"

namespace mgfx {

class IMemoryAllocator;

// ---- The wave block ------------------------------------------------------------------------

// The kind factory tells wave blocks apart by this table.
inline constexpr SShaderParamDesc kWavingWindParams[] = {
    {"waWind", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 0},
    {"waPhs", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT, 0},
    {"animF", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 16},
    {"osciF", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 16},
    {"waMask", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 4},
    {"waCycle", 0, SHADER_PARAM_FLOAT, 0},
};
inline constexpr SShaderParamTable kWavingWindTable{nullptr, 0, 6, kWavingWindParams};

enum WaveBlockSlot : std::uint32_t {
    WAVE_WIND = 0,
    WAVE_PHASE = 1,
    WAVE_ANIMATION = 2,
    WAVE_OSCILLATION = 3,
    WAVE_MASK = 4,
    WAVE_CYCLE = 5,
};

// What follows a wave block in its allocation: the two tables, one spare zeroed row, the mask
// rows and the last time terms handed to updateWavePhase.
struct SWaveBlockStorage {
    float animation[16][4];
    float oscillation[16][4];
    float spare[4];
    float mask[4][4];
    float timeTerms[3];  // T0, T1, T2
};

// Below this a cycle, a length or a period counts as zero.
inline constexpr float kWaveEpsilon = 1.1920929e-05f;

// A wave block with its storage (tag 6; a null allocator means the system's): "waWind" and
// "waPhs" zero, "waCycle" 1, "waMask" the identity rows, the tables zero. Count 1; null when
// memory fails.
CShaderParameterBlock* createWaveBlock(IMemoryAllocator* allocator);
// The storage of a block made by createWaveBlock; null for any other block (one of the table
// made without storage, or whose tables were pointed elsewhere).
SWaveBlockStorage* waveBlockStorage(CShaderParameterBlock* block);
// Keeps the time terms (where the block has storage) and, when |"waCycle"| is not near zero,
// sets "waPhs" = frac(T2 / cycle) x T1 + T0 / cycle (marked only on a change).
void updateWavePhase(CShaderParameterBlock* block, float t0, float t1, float t2);
// frac(T2 / P) x T1 + T0 / P with the block's kept terms (zero without storage); P itself when
// |P| is near zero.
float wavePhase(CShaderParameterBlock* block, float period);

// ---- The waving animation shader ------------------------------------------------------------

inline constexpr SShaderParamDesc kWavingAnimationShaderParams[] = {
    {"waTatt", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 0},
    {"waLatt", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT3, 0},
    {"waUV", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 0},
    {"waMrg", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT2, 0},
    {"waWNum", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 0},
    {"waTrnk", 0, SHADER_PARAM_FLOAT4, 0},
    {"waLeaf", 0, SHADER_PARAM_FLOAT3, 0},
    {"waTex", 0, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kWavingAnimationShaderTable{nullptr, 0, 8,
                                                               kWavingAnimationShaderParams};

enum WavingShaderSlot : std::uint32_t {
    WAVING_TRUNK_TERMS = 0,  // "waTatt"
    WAVING_LEAF_TERMS = 1,   // "waLatt"
    WAVING_UV = 2,           // "waUV"
    WAVING_MARGIN = 3,       // "waMrg"
    WAVING_WIND_TERMS = 4,   // "waWNum"
    WAVING_TRUNK = 5,        // "waTrnk"
    WAVING_LEAF = 6,         // "waLeaf"
    WAVING_TEXTURE = 7,      // "waTex"
};

// Waving modes (variation key 0).
enum WavingMode : std::uint32_t {
    WAVING_TRUNK_ONLY = 0,
    WAVING_LEAVES_ONLY = 1,
    WAVING_BOTH = 2,
};

// The own block's derived values from what changed since the last upload: "waWNum" from the
// wave block's wind and cycle; in modes other than trunk-only "waUV" from "waTex" and "waLatt"
// from "waLeaf"; in modes other than leaves-only "waTatt" from "waTrnk". Every write is
// compare-and-set. Nothing happens without either block.
void computeWaveParameters(CShaderParameterBlock* own, CShaderParameterBlock* wave,
                           std::uint32_t mode);

// The own block's start values (compare-and-set): the derived values zero, "waMrg" (1, 1),
// "waTrnk" (1, 0.3, 0.01, 1), "waLeaf" (1, 0.3, 0.01), "waTex" (0, 0, 1, 1). Nothing without
// a block.
void writeWavingDefaults(CShaderParameterBlock* own);

// Key 0 the waving mode, key 1 a boolean of the material.
class CWavingAnimationShader : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() { return &kWavingAnimationShaderTable; }

    ~CWavingAnimationShader() override;
    // Writes the own defaults, then keeps the wave block among the accessory blocks with a
    // reference, or makes one and attaches it; false when that fails.
    bool isReady() override;
    // The phase from the frame's time terms, the best variation when the keys changed, the
    // derived values, then the base commit.
    bool commit() override;
    // Keys 0 equal and keys 1 both zero or both non-zero.
    bool acceptVariation(const std::uint8_t* record, const std::uint8_t* pending) override;

    CShaderParameterBlock* waveBlock() const { return m_waveBlock; }

protected:
    // updateWavePhase with the state manager's frame time terms.
    void advanceWavePhase();
    void computeWaveParameters() {
        mgfx::computeWaveParameters(m_ownBlock, m_waveBlock, currentKey(0));
    }

private:
    CShaderParameterBlock* m_waveBlock = nullptr;
};

// The depth form's alpha-tested key is key 2.
template <>
inline constexpr std::uint32_t kWriteDepthAlphaKey<CWavingAnimationShader> = 2;

extern template class CWriteDepthShaderTemplate<CWavingAnimationShader>;

// The depth-only form: "atest" at index 8; key 2 follows the device's alpha states.
class CWavingAnimationDepthShader : public CWriteDepthShaderTemplate<CWavingAnimationShader> {
public:
    // Material textures only for an alpha-tested draw; then the waving values as the colour
    // form, and the constants without the base's texture step.
    bool commit() override;
};

}  // namespace mgfx
