// The effect shader of the fixed-function pipeline: what a frame of effect commands is drawn
// with when no programmable effect shader is given. It sets fog, alpha test, the transforms and
// one texture-stage set-up per technique (0 and 7, 1, 6 and 8); other techniques draw nothing.
//
// Embedded in the effect batcher and driven by its submission on the drawing thread only; its
// reference count is the batcher's (addRef and release answer 0).
#pragma once

#include <cstdint>

#include "gfx/shader/effect_shader_interface.h"

namespace mgfx {

class CDX9FixedFuncEffectShader : public IEffectShader {
public:
    CDX9FixedFuncEffectShader() = default;
    ~CDX9FixedFuncEffectShader() override = default;
    CDX9FixedFuncEffectShader(const CDX9FixedFuncEffectShader&) = delete;
    CDX9FixedFuncEffectShader& operator=(const CDX9FixedFuncEffectShader&) = delete;

    // False only without a device in the context.
    bool begin(S_EFFECT_SHADER_CONTEXT& context, const S_EFFECT_SHADER_BEGIN& frame) override;
    void end(S_EFFECT_SHADER_CONTEXT& context) override;
    // False (and the empty draw function) for a technique without a set-up.
    bool selectTechnique(S_EFFECT_SHADER_CONTEXT& context, std::uint32_t technique) override;
    void endTechnique(S_EFFECT_SHADER_CONTEXT& context) override;
    std::int32_t addRef() override { return 0; }
    std::int32_t release() override { return 0; }

    // The per-command draw functions selectTechnique chooses between.
    static void drawPlain(IEffectShader& shader, S_EFFECT_SHADER_CONTEXT& context,
                          const S_EFFECT_COMMAND& command);
    static void drawInstanced(IEffectShader& shader, S_EFFECT_SHADER_CONTEXT& context,
                              const S_EFFECT_COMMAND& command);

    std::uint32_t fogColour = 0;     // ARGB, alpha in the top byte
    std::uint32_t instanceMode = 0;  // the instance word of the last begin
    std::uint32_t instanceState = 0;
    // The texture stage the commands' textures go to: 1 while technique 1's stages are set.
    std::uint32_t passWord = 0;
};

// -ln(0.05) = ln 20: the exponential fog density is this over the fog range.
float fixedFogDensityScale();

}  // namespace mgfx
