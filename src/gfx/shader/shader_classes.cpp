// What the concrete shader classes hold beyond the base: the environment texture with its
// reference, and the motion blur's previous bones (the shadow-map classes are in
// shadow_map_shader.cpp).
#include "gfx/shader/shader_classes.h"

#include "gfx/device/device_resources.h"
#include "gfx/shader/shader_state_manager.h"

namespace mgfx {

void CShaderEnvironmentTexture::set(CDX9Texture* texture) {
    if (texture) texture->addRef();
    CDX9Texture* old = m_texture;
    m_texture = texture;
    m_value = texture ? &texture->m_record : nullptr;
    if (old) old->release();
}

void CMotionBlurShader::setPreviousBones(const float* matrices, std::uint32_t count) {
    if (CShaderStateManager* manager = stateManager()) manager->setPreviousPalette(matrices, count);
}

}  // namespace mgfx
