// The engine's own shader classes on the general shader: the base shader of the shader list
// (with an optional draw operation applied on activation), the two-pass toon shader (second
// technique drawn with the culling reversed) and the effect shader; the depth-writing shader
// of the shader list is in write_depth_shader.h.
//
// Each class gives the creation functions its own parameter table (shader_kind_factory.h).
// The effect shader is the particle-effect shader with the HDR mode's parameter.
// Drawing thread only, as CShader; the device's cached states are shared by every shader.
#pragma once

#include <cstdint>

#include "gfx/shader/effect_shader.h"
#include "gfx/shader/general_shader.h"
#include "gfx/shader/write_depth_shader.h"

namespace vantor {

class VNShaderBase : public mgfx::CGeneralShader {
public:
    // Add, source alpha, inverse source alpha, for colour and alpha.
    static constexpr std::uint32_t kDefaultBlendWord = 0x554400;
    static const mgfx::SShaderParamTable* ownParameterTable() { return nullptr; }

    // With the draw operation on: the alpha-blend switch and the blend word go to the device
    // (each only when it differs from the device's cache); then the base activation.
    bool activate() override;

    bool drawOpEnabled = false;
    std::uint32_t blendWord = kDefaultBlendWord;
    std::uint8_t alphaBlendEnable = 1;
};

// One float, "HdrRangeInv" (pixel shader), chained after the effect shader's ten parameters.
extern const mgfx::SShaderParamTable kEngineEffectShaderTable;

class VNEffectShader : public mgfx::CMGFXEffectShader {
public:
    static const mgfx::SShaderParamTable* ownParameterTable() { return &kEngineEffectShaderTable; }
};

}  // namespace vantor

// Element-major (ITEM_MAJOR): the draw loop runs every technique per element and stops at the
// first refused one. Technique 1 is drawn with the device's culling reversed and clearing it
// restores the culling it found; with culling off it is drawn as it is, and clearing changes
// nothing.
class CCorvellToonShaderFU_2Pass : public mgfx::CGeneralShader {
public:
    CCorvellToonShaderFU_2Pass() { m_status |= ITEM_MAJOR; }
    static const mgfx::SShaderParamTable* ownParameterTable() { return nullptr; }

    std::uint32_t getTechniqueCount() const override;
    bool setTechnique(std::int32_t t) override;
    void clearTechnique() override;

    // The device's cull mode (1 none, 2 clockwise, 3 counter-clockwise) when technique 1 last
    // reversed it; 0 before that. Technique 0 is refused while it is 1.
    std::int32_t savedCullMode = 0;

private:
    // Technique 1 was selected with culling off (no cull change to undo).
    bool m_outlineUnculled = false;
};
