// The engine's shader classes: activation with a draw operation, the toon shader's culling.
#include "gfx/shader/engine_shaders.h"

#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"

namespace engine_shaders_detail {

constexpr std::uint32_t kToonCullNone = d3d9::D3DCULL_NONE;
constexpr std::uint32_t kToonCullClockwise = 2;
constexpr std::uint32_t kToonCullCounterClockwise = 3;

// The device's cull mode as its cache holds it (every change of the cache is sent at once).
std::uint32_t toonCachedCullMode(mgfx::CDX9GraphicsDevice* device) {
    return device ? device->getCachedCullMode() : kToonCullNone;
}

constexpr mgfx::SShaderParamDesc kEngineEffectShaderParams[] = {
    {"HdrRangeInv", mgfx::SHADER_PARAM_PIXEL, mgfx::SHADER_PARAM_FLOAT, 0},
};

}  // namespace engine_shaders_detail

namespace vantor {

// Numbered after the effect shader's own parameters: "HdrRangeInv" is parameter 10.
const mgfx::SShaderParamTable kEngineEffectShaderTable{
    &mgfx::kEffectShaderParameterTable, mgfx::CMGFXEffectShader::EFFECT_CONSTANT_COUNT, 1,
    engine_shaders_detail::kEngineEffectShaderParams};

bool VNShaderBase::activate() {
    if (drawOpEnabled && m_device) {
        mgfx::setAlphaBlendEnableCached(m_device, 0, alphaBlendEnable != 0);
        m_device->setBlendMode(blendWord);
    }
    return CGeneralShader::activate();
}

}  // namespace vantor

std::uint32_t CCorvellToonShaderFU_2Pass::getTechniqueCount() const {
    return m_data ? m_data->techniqueCount() : 0;
}

bool CCorvellToonShaderFU_2Pass::setTechnique(std::int32_t t) {
    if (getTechniqueCount() == 1) return CGeneralShader::setTechnique(t);
    if (savedCullMode == static_cast<std::int32_t>(engine_shaders_detail::kToonCullNone)) {
        if (t == 0) return false;
        return CGeneralShader::setTechnique(t);
    }
    if (t == 1 && m_device) {
        const std::uint32_t current = engine_shaders_detail::toonCachedCullMode(m_device);
        // With culling off the outline is drawn as the element's own pass: no cull change, and
        // the saved mode stays, so the next element's base technique is still drawn.
        m_outlineUnculled = current == engine_shaders_detail::kToonCullNone;
        if (!m_outlineUnculled) {
            savedCullMode = static_cast<std::int32_t>(current);
            m_device->setCullMode(current == engine_shaders_detail::kToonCullClockwise
                                      ? engine_shaders_detail::kToonCullCounterClockwise
                                      : engine_shaders_detail::kToonCullClockwise);
        }
    }
    return CGeneralShader::setTechnique(t);
}

void CCorvellToonShaderFU_2Pass::clearTechnique() {
    if (m_technique == 1 && m_device && !m_outlineUnculled &&
        savedCullMode != static_cast<std::int32_t>(engine_shaders_detail::kToonCullNone) &&
        static_cast<std::uint32_t>(savedCullMode) !=
            engine_shaders_detail::toonCachedCullMode(m_device))
        m_device->setCullMode(static_cast<std::uint32_t>(savedCullMode));
    m_outlineUnculled = false;
    CGeneralShader::clearTechnique();
}
