// The NDF shader with its normal-map form, and the hair shader's settings. Drawing thread
// only.
#pragma once

#include <cstdint>

#include "gfx/shader/normal_map_shader.h"
#include "gfx/shader/standard_shader.h"

namespace mgfx {

inline constexpr SShaderParamDesc kNDFShaderParams[] = {
    {"Nsc", SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT3, 4},
    {"NDFNum", SHADER_PARAM_PIXEL, SHADER_PARAM_INT, 0},
};
inline constexpr SShaderParamTable kNDFShaderTable{nullptr, 0, 2, kNDFShaderParams};

inline constexpr SShaderParamDesc kHairShaderParams[] = {
    {"clSp2", SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT4, 0},
    {"spShif", SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT2, 0},
};
inline constexpr SShaderParamTable kHairShaderTable{nullptr, 0, 2, kHairShaderParams};

// Up to four tabulated normal distributions with their scales. Key 0: the number of
// distributions in use ("NDFNum", 0 unless the material has a texture of kind 129); key 1: the
// material has a texture of kind 130. A material that switches by textures sets both at commit.
class CNDFShader : public CShader {
public:
    enum : std::uint32_t { kNscSlot = 0, kNDFNumSlot = 1 };
    static constexpr std::uint32_t kCountKind = 129;
    static constexpr std::uint32_t kSecondTextureKind = 130;

    static const SShaderParamTable* ownParameterTable() { return &kNDFShaderTable; }

    bool commit() override;
    // The base answer; "Nsc" on ndfScales, all (1, 1, 1); "NDFNum" 0.
    bool isReady() override;
    // The base, keys 0 equal and keys 1 equal.
    bool acceptVariation(const std::uint8_t* record, const std::uint8_t* pending) override;

    // "NDFNum" = n and pending key 0 = n.
    void setNDFCount(std::int32_t n);
    // Pending key 1 (a change asks for a new variation); the normal-map form's keys 3 and 4
    // have the template's setters.
    void setSecondTextureKey(bool on) { setPendingKey(1, on ? 1u : 0u); }

    // The current "NDFNum"; 0 without an own block.
    std::int32_t ndfCount() const;

    float ndfScales[4][3] = {};
};

// Over the NDF shader the normal-map keys follow the NDF's own two keys and one more.
template <>
struct SNormalMapKeys<CNDFShader> {
    static constexpr std::uint32_t use = 3;
    static constexpr std::uint32_t type = 4;
};

// The NDF shader with normal-map switching; keys 0, 1 and 2 must match as well.
class CNDFNormalMapShader : public CNormalMapShaderTemplate<CNDFShader> {
public:
    bool acceptVariation(const std::uint8_t* record, const std::uint8_t* pending) override;
};

// The hair shader's specular settings and its one key.
class CHairShader : public CShader {
public:
    enum : std::uint32_t { kColorSlot = 0, kShiftSlot = 1 };
    static const SShaderParamTable* ownParameterTable() { return &kHairShaderTable; }

    // The base answer; "spShif" (0.1, 0.7) and "clSp2" (1, 1, 1, 5) after it.
    bool isReady() override;
    // The base and keys 0 equal.
    bool acceptVariation(const std::uint8_t* record, const std::uint8_t* pending) override;
    // Pending key 0 = (value != 0).
    void setKey0(std::int32_t value) { setPendingKey(0, value != 0 ? 1u : 0u); }
};

}  // namespace mgfx
