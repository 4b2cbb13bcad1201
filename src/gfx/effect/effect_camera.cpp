// The effect camera's projection and the display list's blend words.
#include "gfx/effect/effect_camera.h"

#include <cmath>

#include "gfx/model/gfx_math.h"

namespace mgfx {

// Builds the effect projection from a camera record and can then move a camera's matrices into a
// placement's space. transformCameraMatrices multiplies onto what setupFromCamera left, so setup
// comes first and repeated transforms accumulate.
CEffectCameraMGFX::CEffectCameraMGFX() = default;
CEffectCameraMGFX::CEffectCameraMGFX(const CEffectCameraMGFX& other) = default;
CEffectCameraMGFX& CEffectCameraMGFX::operator=(const CEffectCameraMGFX& other) = default;

void CEffectCameraMGFX::setupFromCamera(const S_CAMERA& record) {
    static_cast<S_CAMERA&>(*this) = record;
    update(true, true);

    const float n = nearDistance;
    const float f = farDistance;
    const float c = std::tan(fovY * 0.5f) * f;
    for (float& e : effectProjection) e = 0.0f;
    effectProjection[0] = 1.0f / (aspect * c);
    effectProjection[5] = 1.0f / c;
    effectProjection[10] = -(n + f) / ((f - n) * f);
    // Clip w becomes depth / f. The x, y and z terms carry the same 1 / f, so it cancels in the
    // divide.
    effectProjection[11] = -1.0f / f;
    effectProjection[14] = -2.0f * n / (f - n);
    multiplyMatrix(effectViewProjection, view, effectProjection);
}

void transformCameraMatrices(CEffectCameraMGFX& camera, const float* m) {
    // Destination and right operand are one array, so multiplyMatrix has to accept that overlap.
    multiplyMatrix(camera.view, m, camera.view);
    multiplyMatrix(camera.effectViewProjection, m, camera.effectViewProjection);
    multiplyMatrix(camera.viewProjection, m, camera.viewProjection);
}

S_EFFECT_BLEND_TABLE makeEffectBlendTable() {
    return S_EFFECT_BLEND_TABLE{{0x554400, 0x114400, 0x111100, 0x114422, 0x111122, 0x1100, 0x1100,
                                 0x551100, 0x111100, 0x111100, 0x111122, 0x111122, 0x1100, 0x1100}};
}

}  // namespace mgfx
