// The twinkle-eye shaders: the camera's view matrix and the specular limit they upload.
#include "gfx/shader/twinkle_eye_shader.h"

#include <cstring>

#include "gfx/model/camera.h"
#include "gfx/shader/shader_state_manager.h"

namespace mgfx {

namespace twinkle_eye_detail {

// Keeps two constants of the twinkle-eye shaders current: the camera's view matrix and the
// specular limit for the pixel shader. Once the base is ready, isReady lays down the start values
// through ready; commit runs update before the base's commit, so that the base sees the new
// values. Both shader classes share these helpers and pass in their own parameter block and
// matrix.
void ready(CShaderParameterBlock* own, float view[16]) {
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(view, kIdentity, sizeof kIdentity);
    if (!own) return;
    own->setDataPointerAlt(TWINKLE_W2V, view, sizeof kIdentity);
    const float none = 0.0f;
    own->setValue(TWINKLE_SPECULAR_MAX, SHADER_PARAM_FLOAT, &none);
    own->setValue(TWINKLE_UPLOADED_SPECULAR_MAX, SHADER_PARAM_FLOAT, &kTwinkleNoSpecularLimit);
}

void update(CShaderParameterBlock* own, CShaderStateManager* manager, float view[16]) {
    if (!own) return;
    const SViewRecord* record = manager ? manager->view() : nullptr;
    const CCamera* camera = record ? record->camera : nullptr;
    // A matrix the technique does not use is not copied; the comparison picks up the difference
    // once it is used.
    if (camera && (own->m_used >> TWINKLE_W2V & 1) &&
        std::memcmp(view, camera->view, sizeof camera->view) != 0) {
        std::memcpy(view, camera->view, sizeof camera->view);
        // The block points at this matrix, so a change of its contents has to be marked by hand.
        markShaderConstantsDirty(own, TWINKLE_W2V, 0, 1);
    }
    const SShaderParamSlot* limit = own->slot(TWINKLE_SPECULAR_MAX);
    if (limit && (own->m_dirty >> TWINKLE_SPECULAR_MAX & 1) &&
        limit->storage == SHADER_STORAGE_INLINE) {
        // A limit of 0.5 goes up as 0.5, while 0 becomes the largest float.
        const float value = limit->value.f[0] == 0.0f ? kTwinkleNoSpecularLimit : limit->value.f[0];
        own->setValue(TWINKLE_UPLOADED_SPECULAR_MAX, SHADER_PARAM_FLOAT, &value);
    }
}

}  // namespace twinkle_eye_detail

bool CTwinkleEyeShader::isReady() {
    if (!CShader::isReady()) return false;
    twinkle_eye_detail::ready(m_ownBlock, m_view);
    return true;
}

bool CTwinkleEyeShader::commit() {
    twinkle_eye_detail::update(m_ownBlock, m_stateManager, m_view);
    return CShader::commit();
}

bool CTwinkleEyeTranslucenceShader::isReady() {
    if (!CShader::isReady()) return false;
    twinkle_eye_detail::ready(m_ownBlock, m_view);
    // These slots exist only in the translucence table.
    setRGBScale(1.0f);
    setAlphaScale(1.0f);
    return true;
}

bool CTwinkleEyeTranslucenceShader::commit() {
    twinkle_eye_detail::update(m_ownBlock, m_stateManager, m_view);
    return CShader::commit();
}

void CTwinkleEyeTranslucenceShader::setRGBScale(float value) {
    if (m_ownBlock) m_ownBlock->setValue(TWINKLE_RGB_SCALE, SHADER_PARAM_FLOAT, &value);
}

void CTwinkleEyeTranslucenceShader::setAlphaScale(float value) {
    if (m_ownBlock) m_ownBlock->setValue(TWINKLE_ALPHA_SCALE, SHADER_PARAM_FLOAT, &value);
}

}  // namespace mgfx
