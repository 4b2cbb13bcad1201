// The depth forms' steps that do not depend on the class they extend.
#include "gfx/shader/write_depth_shader.h"

#include "gfx/device/graphics_device.h"

namespace mgfx {

bool writeDepthAlphaWanted(const CDX9GraphicsDevice* device) {
    return device &&
           (device->getCachedAlphaBlendEnable(0) != 0 || device->getCachedAlphaTestEnable() != 0);
}

bool writeDepthSetAlphaKey(CShader& shader, std::uint32_t key, bool on) {
    // The comparison is by truth, so a pending key of 7 with 'on' true is left at 7 and reported
    // as no change.
    if ((shader.pendingKey(key) != 0) == on) return false;
    return shader.setPendingKey(key, on ? 1u : 0u);
}

void writeDepthBindMaterial(CShader& shader, std::uint32_t key) {
    // This reads the current key, so the caller must settle the pending variation first, or the
    // texture step would follow the previous draw's choice.
    if (shader.currentKey(key) != 0) shader.bindMaterialState();
    shader.clearStatus(CShader::STAGE_TEXTURES_STALE | CShader::STAGE_LAYOUT_CHANGED |
                       CShader::BINDINGS_CHANGED | CShader::COORDINATES_DIRTY);
}

bool writeDepthSetReference(CShader& shader, float value) {
    CShaderParameterBlock* block = shader.ownBlock();
    const std::int32_t slot = shader.ownParameterIndex("atest");
    if (!block || slot < 0) return false;
    block->setValue(static_cast<std::uint32_t>(slot), SHADER_PARAM_FLOAT, &value);
    // True means the slot exists; an equal value is also answered with true.
    return true;
}

template class CWriteDepthShaderTemplate<CStandardShader>;

}  // namespace mgfx
