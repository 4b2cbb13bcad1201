// The effect camera's projection and the display list's blend words.
#include "gfx/effect/effect_camera.h"

namespace mgfx {

CEffectCameraMGFX::CEffectCameraMGFX() = default;
CEffectCameraMGFX::CEffectCameraMGFX(const CEffectCameraMGFX& other) : CCamera() { *this = other; }
CEffectCameraMGFX& CEffectCameraMGFX::operator=(const CEffectCameraMGFX& other) {
    static_cast<S_CAMERA&>(*this) = other;
    return *this;
}
void CEffectCameraMGFX::setupFromCamera(const S_CAMERA& record) {
    static_cast<S_CAMERA&>(*this) = record;
}
void transformCameraMatrices(CEffectCameraMGFX&, const float*) {}
S_EFFECT_BLEND_TABLE makeEffectBlendTable() { return S_EFFECT_BLEND_TABLE{}; }

}  // namespace mgfx
