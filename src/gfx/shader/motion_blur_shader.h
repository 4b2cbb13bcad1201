// The motion-blur shader: objects drawn again, blurred along their motion since the last frame.
//
// Its vertex code reads the previous frame's bone palette ("mPrevL2W") and the previous and
// current camera matrices; its pixel code samples one source texture (the scene colour) and
// blends onto the target with premultiplied alpha. Variation key 0 is the sample count (1..8).
// It binds no material textures: the draw run clears every stage, and each commit binds only the
// source texture to stage 0. Drawing thread only, as CShader.
#pragma once

#include <cstdint>

#include "gfx/shader/shader.h"

namespace mgfx {

class CDX9Texture;
struct S_CAMERA;

inline constexpr SShaderParamDesc kMotionBlurShaderParams[] = {
    {"mPrevL2W", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 96},
    {"mPrevW2P", SHADER_PARAM_VERTEX, SHADER_PARAM_MATRIX, 0},
    {"mCurW2V", SHADER_PARAM_VERTEX, SHADER_PARAM_MATRIX, 0},
    {"mPrevW2V", SHADER_PARAM_VERTEX, SHADER_PARAM_MATRIX, 0},
};
inline constexpr SShaderParamTable kMotionBlurShaderTable{nullptr, 0, 4, kMotionBlurShaderParams};

enum MotionBlurSlot : std::uint32_t {
    MOTION_BLUR_PREV_L2W,
    MOTION_BLUR_PREV_W2P,
    MOTION_BLUR_CUR_W2V,
    MOTION_BLUR_PREV_W2V,
};

class CMotionBlurShader : public CShader {
public:
    // Bones the embedded previous palette holds (6144 bytes), and bones "mPrevL2W" holds.
    static constexpr std::uint32_t kPreviousBoneCapacity = 128;
    static constexpr std::uint32_t kPreviousBoneParameterBones = 32;
    static constexpr std::uint32_t kBlendWord = 0x551100;

    static const SShaderParamTable* ownParameterTable() { return &kMotionBlurShaderTable; }

    CMotionBlurShader();
    ~CMotionBlurShader() override;
    void destroy() override;
    // The start of the draw run: every texture stage emptied, the device's alpha-blend enable
    // and blend word kept, blending on with kBlendWord. Answers 1.
    std::uint32_t getTechniqueCount() const override;
    // The end of the draw run: the kept alpha-blend enable and blend word back.
    void endItem() override;
    // The best variation when the keys changed, the technique's maps when pending, the source
    // texture to stage 0 and the state manager's upload.
    bool commit() override;
    // The base's answer; then the own block points at the embedded palette and matrices.
    bool isReady() override;
    // The base's answer, and equal sample counts (key 0).
    bool acceptVariation(const std::uint8_t* record, const std::uint8_t* pending) override;

    // Takes a reference on the texture (may be null), sets its sampler record to point filtering
    // (mip filter kept) and clamped U and V, and releases the one held before.
    void setSourceTexture(CDX9Texture* texture);
    // Pending key 0 = n clamped to 1..8; a change asks for a new variation.
    void setSampleCount(std::int32_t n);
    // The previous view-projection, the current view and the previous view.
    void setCameraMatrices(const S_CAMERA& current, const S_CAMERA& previous);
    // Points "mPrevL2W" at the caller's bones (three float4 rows each), which must stay until the
    // next call, and marks their rows changed; at most the parameter's 32 bones count.
    void setPreviousBoneMatrices(float* matrices, std::uint32_t boneCount);
    // Current key 0; 0 without keys.
    std::uint32_t getSampleCount() const { return currentKey(0); }

    // The embedded palette (kPreviousBoneCapacity bones): a caller may write the previous bones
    // here and hand it to setPreviousBoneMatrices, so that they live as long as the shader.
    float* previousBoneStorage() { return m_prevBoneMatrices; }
    CDX9Texture* sourceTexture() const { return m_sourceTexture; }
    const float* previousWorldToProjection() const { return m_prevWorldToProjection; }
    const float* currentWorldToView() const { return m_curWorldToView; }
    const float* previousWorldToView() const { return m_prevWorldToView; }

private:
    void releaseSourceTexture();

    CDX9Texture* m_sourceTexture = nullptr;
    float m_prevBoneMatrices[kPreviousBoneCapacity * 12] = {};
    float m_prevWorldToProjection[16] = {};
    float m_curWorldToView[16] = {};
    float m_prevWorldToView[16] = {};
    // Kept by getTechniqueCount (the draw run's start), which the base declares const.
    mutable std::uint8_t m_savedAlphaBlendEnable = 0;
    mutable std::uint32_t m_savedBlendWord = 0;
};

static_assert(sizeof(float) * 12 * CMotionBlurShader::kPreviousBoneCapacity == 6144);

}  // namespace mgfx
