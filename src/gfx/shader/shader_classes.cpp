// What the concrete shader classes hold beyond the base: the environment texture and the
// shadow mapper, with their references.
#include "gfx/shader/shader_classes.h"

#include "gfx/device/device_resources.h"
#include "gfx/model/shadow/shadow_mapper.h"
#include "gfx/shader/shader_state_manager.h"

namespace mgfx {

void CShaderEnvironmentTexture::set(CDX9Texture* texture) {
    if (texture) texture->addRef();
    CDX9Texture* old = m_texture;
    m_texture = texture;
    m_value = texture ? &texture->m_record : nullptr;
    if (old) old->release();
}

CShadowMapShader::~CShadowMapShader() {
    // Normally already let go by destroy; kept for objects destroyed in place.
    if (m_shadowMapper) {
        CShadowMapper* mapper = m_shadowMapper;
        m_shadowMapper = nullptr;
        mapper->release();
    }
}

void CShadowMapShader::destroy() {
    // The mapper's block is one of the shader's external blocks and lives in the mapper's
    // allocation: the mapper goes only after the base has released that block.
    CShadowMapper* mapper = m_shadowMapper;
    m_shadowMapper = nullptr;
    CShader::destroy();
    if (mapper) mapper->release();
}

void CShadowMapShader::attachShadowMapper(CShadowMapper* mapper) {
    if (mapper) mapper->addRef();
    CShadowMapper* old = m_shadowMapper;
    m_shadowMapper = mapper;
    if (old) old->release();
}

void CMotionBlurShader::setPreviousBones(const float* matrices, std::uint32_t count) {
    if (CShaderStateManager* manager = stateManager()) manager->setPreviousPalette(matrices, count);
}

}  // namespace mgfx
