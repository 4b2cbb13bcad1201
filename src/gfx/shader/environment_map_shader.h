// Environment maps for a material shader class: the environment texture, its scale and the
// Fresnel terms from a refractive index. Drawing thread only.
#pragma once

#include <cstdint>

#include "gfx/shader/normal_map_shader.h"
#include "gfx/shader/standard_shader.h"

namespace mgfx {

class CDX9Texture;

// The environment set, shared by the environment-map classes.
inline constexpr SShaderParamDesc kEnvironmentMapShaderParams[] = {
    {"cRefl", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"cF0", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"mW2E", kShaderBothStages, SHADER_PARAM_MATRIX, 0},
    {"cRefr", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"rRefIdx", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"cRefIdx", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"cRl", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kEnvironmentMapShaderTable{nullptr, 0, 7,
                                                              kEnvironmentMapShaderParams};

// The environment texture of an environment-map shader: a counted texture and its record.
class CShaderEnvironmentTexture {
public:
    CShaderEnvironmentTexture() = default;
    CShaderEnvironmentTexture(const CShaderEnvironmentTexture&) = delete;
    CShaderEnvironmentTexture& operator=(const CShaderEnvironmentTexture&) = delete;
    // Releases the texture and clears the record.
    ~CShaderEnvironmentTexture() { set(nullptr); }
    // Takes a reference on the new texture (may be null), then releases the old one.
    void set(CDX9Texture* texture);
    CDX9Texture* texture() const { return m_texture; }
    // The texture's record, the value of a texture slot; null without a texture.
    const S_DX9_GD_TEXTURE* value() const { return m_value; }

private:
    CDX9Texture* m_texture = nullptr;
    const S_DX9_GD_TEXTURE* m_value = nullptr;
};

// T with an environment texture, let go before T's own destruction.
template <class T>
class CEnvironmentMapShaderTemplate : public T {
public:
    static const SShaderParamTable* ownParameterTable() { return &kEnvironmentMapShaderTable; }
    void setEnvironmentTexture(CDX9Texture* texture) { m_environment.set(texture); }
    const CShaderEnvironmentTexture& environmentTexture() const { return m_environment; }

private:
    CShaderEnvironmentTexture m_environment;
};

class CStandardEnvMapShader : public CEnvironmentMapShaderTemplate<CStandardShader> {};
class CPerPixelEnvMapShader : public CEnvironmentMapShaderTemplate<CStandardShader> {};
class CNormalMapEnvMapShader : public CEnvironmentMapShaderTemplate<CNormalMapShader> {};

}  // namespace mgfx
