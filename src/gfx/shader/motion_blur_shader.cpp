// The motion-blur shader's draw run, constants and previous bones.
#include "gfx/shader/motion_blur_shader.h"

#include "gfx/shader/shader_state_manager.h"

namespace mgfx {

void CMotionBlurShader::setPreviousBones(const float* matrices, std::uint32_t count) {
    if (CShaderStateManager* manager = stateManager()) manager->setPreviousPalette(matrices, count);
}

}  // namespace mgfx
