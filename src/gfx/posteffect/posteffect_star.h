// The star and anamorphic star functors: light streaks grown from a bright-pass image in three
// passes of an eight-tap directional filter per line, the last pass of every line added into
// the functor's output texture. The pass's pixel shader takes the tap weights in
// "g_vStarWeight" (eight float4) and a merge weight in "g_fStarMergeWeight"; its sampling
// vertex shader takes the eight tap offsets in four registers.
//
// A run fails without drawing when the source key or the pass's output key names no texture,
// or when prepare made no work textures. The tap computations are open for tests. Render
// thread only.
#pragma once

#include <cstdint>

#include "gfx/posteffect/posteffect_functor.h"

namespace mgfx {

class CDX9Texture;

constexpr std::uint32_t kStarTaps = 8;
constexpr std::uint32_t kStarPasses = 3;
// The most lines argument 0 may ask for.
constexpr std::int32_t kStarMaxLineArgument = 32;
constexpr std::uint32_t kStarBlendWord = 0x111100;

// The exponent scale of the tap attenuation on a line's first pass; eight times more per pass.
float starAttenuationScale();
// Channel c (0 red .. 3 alpha) of the star colour of row 1..3 and sample 0..7; 0 outside.
float starColor(std::uint32_t row, std::uint32_t sample, std::uint32_t channel);
// Taps of star pass p (0..2) for a step (texture coordinates per tap), the pass's exponent
// scale k and the attenuation: offsets as four registers of two float2, weights as eight
// float4. A tap whose offset reaches 0.9 in either direction gets offset and weight 0.
void starTaps(std::uint32_t pass, float stepX, float stepY, float k, float attenuation,
              float offsets[kStarTaps * 2], float weights[kStarTaps * 4]);
// The same for the anamorphic streak: a horizontal step and an attenuation per channel.
void anamorphicStarTaps(float stepX, float k, const float attenuation[4],
                        float offsets[kStarTaps * 2], float weights[kStarTaps * 4]);

class CPostEffectFunctorRenderStarBase : public CPostEffectFunctor {
public:
    ~CPostEffectFunctorRenderStarBase() override;
    bool execute(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                 CPostEffectShader* shader) override;
    // Two work textures of the source's size and format from the creator.
    bool prepare(CPostEffect* effect, CPostEffectShader* shader, IPostEffectTextureCreator* creator,
                 CDX9GraphicsDevice* device) override;
    // Argument 0 (finite and at least 1, cut to 32): the maximum line count and the line
    // count; argument 1: the source key.
    void setArguments(const float* arguments) override;
    // The run's result.
    virtual bool finish() { return true; }
    // The texture-list texture under the pass's output key, or null.
    virtual CDX9Texture* getOutputTexture(CPostEffectShader* shader);
    virtual std::uint32_t getWorkTextureCount() const { return 2; }
    // Additive blending for the pass about to begin.
    virtual void setBlend(CPostEffectShader* shader);

    CDX9Texture* work[8] = {};  // counted; the first two used
    std::int32_t maxLineCount = 4;
    std::int32_t lineCount = 4;
    float length = 1.0f;
    float attenuation = 0.95f;
    float inclination = 25.0f;  // degrees
    std::uint32_t sourceKey = 0;
    std::uint32_t workIndex = 0;

private:
    bool readParameters(CPostEffectParamContainer* container);
};

class CPostEffectFunctorRenderAnamorphicStarBase : public CPostEffectFunctor {
public:
    ~CPostEffectFunctorRenderAnamorphicStarBase() override;
    bool execute(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                 CPostEffectShader* shader) override;
    bool prepare(CPostEffect* effect, CPostEffectShader* shader, IPostEffectTextureCreator* creator,
                 CDX9GraphicsDevice* device) override;
    // Argument 0: the source key.
    void setArguments(const float* arguments) override;
    virtual bool finish() { return true; }
    virtual CDX9Texture* getOutputTexture(CPostEffectShader* shader);
    virtual std::uint32_t getWorkTextureCount() const { return 2; }
    virtual void setBlend(CPostEffectShader* shader);

    CDX9Texture* work[4] = {};  // counted; the first two used
    float length = 1.0f;
    float attenuation[4] = {0.95f, 0.95f, 0.95f, 1.0f};
    std::uint32_t sourceKey = 0;
    std::uint32_t workIndex = 0;

private:
    bool readParameters(CPostEffectParamContainer* container);
};

}  // namespace mgfx
