// The twinkle-eye shaders: eye highlights that need the world-to-view matrix of the current
// camera and a limit on the specular value. Drawing thread only.
#pragma once

#include "gfx/shader/shader.h"

namespace mgfx {

inline constexpr SShaderParamDesc kTwinkleEyeShaderParams[] = {
    {"mTwinkleW2V", SHADER_PARAM_VERTEX, SHADER_PARAM_MATRIX, 0},
    {"spMax", 0, SHADER_PARAM_FLOAT, 0},
    {"prvSpMax", SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT, 0},
};
inline constexpr SShaderParamTable kTwinkleEyeShaderTable{nullptr, 0, 3, kTwinkleEyeShaderParams};

inline constexpr SShaderParamDesc kTwinkleEyeTranslucenceShaderParams[] = {
    {"mTwinkleW2V", SHADER_PARAM_VERTEX, SHADER_PARAM_MATRIX, 0},
    {"spMax", 0, SHADER_PARAM_FLOAT, 0},
    {"prvSpMax", SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT, 0},
    {"mTwinkleRGBScale", SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT, 0},
    {"mTwinkleAlphaScale", SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT, 0},
};
inline constexpr SShaderParamTable kTwinkleEyeTranslucenceShaderTable{
    nullptr, 0, 5, kTwinkleEyeTranslucenceShaderParams};

enum TwinkleEyeSlot : std::uint32_t {
    TWINKLE_W2V = 0,
    TWINKLE_SPECULAR_MAX = 1,
    TWINKLE_UPLOADED_SPECULAR_MAX = 2,
    TWINKLE_RGB_SCALE = 3,
    TWINKLE_ALPHA_SCALE = 4,
};

// "prvSpMax" when "spMax" is 0: no limit.
inline constexpr float kTwinkleNoSpecularLimit = 3.4028235e38f;

class CTwinkleEyeShader : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() { return &kTwinkleEyeShaderTable; }

    // The camera's view matrix when the technique uses it and it moved, "prvSpMax" from a
    // changed "spMax"; then the base.
    bool commit() override;
    // The start values; "mTwinkleW2V" points at the shader's own matrix, the identity.
    bool isReady() override;

    const float* viewMatrix() const { return m_view; }

private:
    float m_view[16] = {};
};

class CTwinkleEyeTranslucenceShader : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() {
        return &kTwinkleEyeTranslucenceShaderTable;
    }

    bool commit() override;
    // As the plain form, with both scales 1.
    bool isReady() override;

    void setRGBScale(float value);
    void setAlphaScale(float value);

    const float* viewMatrix() const { return m_view; }

private:
    float m_view[16] = {};
};

}  // namespace mgfx
