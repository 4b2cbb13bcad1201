// Environment maps for a material shader class: the environment texture, its scale and the
// Fresnel terms from a refractive index. Drawing thread only.
#pragma once

#include <cstdint>

#include "gfx/shader/normal_map_shader.h"
#include "gfx/shader/standard_shader.h"

namespace mgfx {

// The environment set, shared by the environment-map classes.
inline constexpr SShaderParamDesc kEnvironmentMapShaderParams[] = {
    {"cRefl", 0, SHADER_PARAM_FLOAT4, 0},
    {"cF0", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"mW2E", kShaderBothStages, SHADER_PARAM_FLOAT4, 3},
    {"cRefr", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"rRefIdx", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"cRefIdx", 0, SHADER_PARAM_FLOAT4, 0},
    {"cRl", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kEnvironmentMapShaderTable{nullptr, 0, 7,
                                                              kEnvironmentMapShaderParams};

// The variation key that tells whether the environment texture carries its own scale: key 3
// over the standard shader, key 6 over the normal-map shader.
template <class T>
struct SEnvironmentMapKeys {
    static constexpr std::uint32_t scale = 3;
};
template <>
struct SEnvironmentMapKeys<CNormalMapShader> {
    static constexpr std::uint32_t scale = 6;
};

// T with an environment texture (texture kind 6), bound at the stage the technique gives that
// kind, and the Fresnel terms "cF0" / "rRefIdx" from the refractive index "cRefIdx". The
// texture is held with a reference until it is replaced or the shader goes.
template <class T>
class CEnvironmentMapShaderTemplate : public T {
public:
    enum : std::uint32_t {
        kReflectionSlot = 0,
        kF0Slot = 1,
        kEnvMatrixSlot = 2,
        kRefractionSlot = 3,
        kInverseIndexSlot = 4,
        kIndexSlot = 5,
        kReflectivitySlot = 6,
    };
    static constexpr std::uint32_t kEnvironmentKind = 6;
    static constexpr std::uint32_t kScaleKey = SEnvironmentMapKeys<T>::scale;

    static const SShaderParamTable* ownParameterTable() { return &kEnvironmentMapShaderTable; }

    CEnvironmentMapShaderTemplate() = default;
    ~CEnvironmentMapShaderTemplate() override;

    bool commit() override;
    // Kind 6 only: the texture object is kept counted and its record bound at commit; any
    // other kind is ignored.
    void onSetParameter(std::uint32_t kind, const void* value, void* resource) override;
    // The base answer; then the scale 1.0, "mW2E" on envMatrix and the defaults of "cRefl",
    // "cRefr", "cRefIdx" and "cRl".
    bool isReady() override;
    bool acceptVariation(const std::uint8_t* record, const std::uint8_t* pending) override;

    // With a texture: its user value 0 as the scale (scale key 1), or 1.0 (scale key 0).
    void applyEnvTextureScale();
    void setReflectivityScale(float scale) { reflectivityScale = scale; }
    // Pending scale key (a change asks for a new variation) and its reader.
    void setEnvScaleKey(bool on) { this->setPendingKey(kScaleKey, on ? 1u : 0u); }
    bool envScaleKeyOn() const { return this->pendingKey(kScaleKey) != 0; }

    float envMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    CResource* envTextureObject = nullptr;
    const S_DX9_GD_TEXTURE* envTexture = nullptr;
    float reflectivityScale = 1.0f;

private:
    void setFresnelTerms();
};

class CStandardEnvMapShader : public CEnvironmentMapShaderTemplate<CStandardShader> {};
class CPerPixelEnvMapShader : public CEnvironmentMapShaderTemplate<CStandardShader> {};
class CNormalMapEnvMapShader : public CEnvironmentMapShaderTemplate<CNormalMapShader> {};

extern template class CEnvironmentMapShaderTemplate<CStandardShader>;
extern template class CEnvironmentMapShaderTemplate<CNormalMapShader>;

}  // namespace mgfx
