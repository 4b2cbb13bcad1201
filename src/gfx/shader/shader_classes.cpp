// What the concrete shader classes hold beyond the base: the motion blur's previous bones (the
// shadow-map classes are in shadow_map_shader.cpp).
#include "gfx/shader/shader_classes.h"

#include "gfx/device/device_resources.h"
#include "gfx/shader/shader_state_manager.h"

namespace mgfx {

void CMotionBlurShader::setPreviousBones(const float* matrices, std::uint32_t count) {
    if (CShaderStateManager* manager = stateManager()) manager->setPreviousPalette(matrices, count);
}

}  // namespace mgfx
