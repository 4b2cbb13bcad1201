// The skin shader: irradiance drawn off screen, blurred per colour channel and read back.
//
// Element-major with two passes per element. Pass 0 (technique 0) draws the irradiance into its
// own target with depth, blending, alpha test and culling off; clearing it blurs that image with
// a full-screen quad, horizontally into the blur target (technique 1) and vertically into the
// result (technique 2), and restores the device as pass 0 found it. Pass 1 (technique 3) draws
// the element again with the result on the stage of texture kind 128. Blur widths ("gbDis") are
// per colour channel, in pixels of a 256-pixel wide source. Drawing thread only.
#pragma once

#include <cstdint>

#include "gfx/shader/normal_map_shader.h"
#include "gfx/shader/shader.h"

namespace mgfx {

class CDX9Texture;
class CDX9VertexDeclaration;
class CDX9VertexStream;

inline constexpr SShaderParamDesc kSkinShaderParams[] = {
    {"gbDis", 0, SHADER_PARAM_FLOAT3, 0},
    {"gbPix", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT2, 0},
    {"gbOff", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 4},
    {"gbW", SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT4, 8},
    {"vLMOf", SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT2, 0},
};
inline constexpr SShaderParamTable kSkinShaderTable{nullptr, 0, 5, kSkinShaderParams};

class CSkinShader : public CShader {
public:
    enum Param : std::uint32_t { GB_DIS, GB_PIX, GB_OFF, GB_W, V_LMOF };
    static constexpr std::uint32_t kMaxTaps = 7;  // on each side of the centre
    static constexpr std::uint32_t kBlurredKind = 128;
    static const SShaderParamTable* ownParameterTable() { return &kSkinShaderTable; }

    CSkinShader() { m_status |= ITEM_MAJOR; }
    ~CSkinShader() override;

    void destroy() override;
    // Unbinds the device's 16 texture stages; always two passes.
    std::uint32_t getTechniqueCount() const override;
    bool setTechnique(std::int32_t t) override;
    void clearTechnique() override;
    bool commit() override;
    bool isReady() override;
    bool acceptVariation(const std::uint8_t* record, const std::uint8_t* pending) override;

    // Refused (nothing changed) when the blur target is the irradiance or the result target.
    // Each target gets point filtering and clamped U and V, and one reference; the previous
    // ones are released. "vLMOf" becomes half a texel of the result.
    bool setTargets(CDX9Texture* irradiance, CDX9Texture* blur, CDX9Texture* result);
    bool setTargets(CDX9Texture* irradiance, CDX9Texture* blur) {
        return setTargets(irradiance, blur, irradiance);
    }
    // Taps between texel pairs (1.5, 3.5, ... texels) instead of on whole texels.
    void setBilinearTaps(bool on);
    // Key 0: taps on each side, clamped to 1..7.
    void setTapCount(std::uint32_t n);
    void setVariationKey1(bool on) { setPendingKey(1, on ? 1u : 0u); }
    void setBlurKey(bool on) { setPendingKey(2, on ? 1u : 0u); }
    void setVariationKey4(std::uint32_t value) { setPendingKey(4, value); }
    void setVariationKey5(bool on) { setPendingKey(5, on ? 1u : 0u); }

    CDX9Texture* irradianceTarget() const { return m_irradianceTarget; }
    CDX9Texture* blurTarget() const { return m_blurTarget; }
    CDX9Texture* resultTexture() const { return m_resultTexture; }
    bool bilinearTaps() const { return m_bilinearTaps; }
    std::uint16_t cachedWidth() const { return m_cachedWidth; }
    std::uint16_t cachedHeight() const { return m_cachedHeight; }
    // Row j: the weight of tap j for red, green, blue and the widest channel.
    const float* tapWeights(std::uint32_t j) const { return m_tapWeights[j & 7]; }
    const float* horizontalOffset(std::uint32_t i) const { return m_horizontalOffsets[i & 7]; }
    const float* verticalOffset(std::uint32_t i) const { return m_verticalOffsets[i & 7]; }
    CDX9VertexDeclaration* quadDeclaration() const { return m_quadDeclaration; }
    CDX9VertexStream* quadVertices() const { return m_quadVertices; }

    // Offsets ("gbPix", both offset tables) and weights for a source of w x h.
    void computeOffsets(std::uint32_t w, std::uint32_t h);
    void computeWeights();

private:
    // Key 0 as a tap count that the tables hold.
    std::uint32_t tapCount() const;
    bool blurPass(std::int32_t technique, CDX9Texture* source, CDX9Texture* target);
    void blurAfterIrradiance();
    void releaseObjects();
    void forgetSlotsOf(const CDX9Texture* texture);

    CDX9Texture* m_irradianceTarget = nullptr;
    CDX9Texture* m_blurTarget = nullptr;
    CDX9Texture* m_resultTexture = nullptr;
    bool m_bilinearTaps = false;
    std::uint16_t m_cachedWidth = 0;
    std::uint16_t m_cachedHeight = 0;
    std::uint32_t m_cachedTaps = 0;
    float m_tapWeights[8][4] = {};
    float m_horizontalOffsets[8][2] = {};
    float m_verticalOffsets[8][2] = {};
    CDX9VertexDeclaration* m_quadDeclaration = nullptr;
    CDX9VertexStream* m_quadVertices = nullptr;
    // Device states found when pass 0 was selected.
    std::uint8_t m_savedAlphaTest = 0;
    std::uint8_t m_savedAlphaBlend = 0;
    std::uint8_t m_savedDepthWrite = 0;
    std::uint8_t m_savedDepth = 0;
    std::uint8_t m_savedColorWrite = 0;
    std::uint8_t m_savedAlphaWrite = 0;
    std::uint32_t m_savedCullMode = 0;
};

template <>
struct SNormalMapKeys<CSkinShader> {
    static constexpr std::uint32_t use = 4;
    static constexpr std::uint32_t type = 5;
};

// The skin shader whose normal map follows the material (keys 4 and 5); key 3 must match too.
class CSkinNormalMapShader : public CNormalMapShaderTemplate<CSkinShader> {
public:
    bool acceptVariation(const std::uint8_t* record, const std::uint8_t* pending) override {
        return CNormalMapShaderTemplate::acceptVariation(record, pending) &&
               keyOf(record, 3) == keyOf(pending, 3);
    }
};

}  // namespace mgfx
