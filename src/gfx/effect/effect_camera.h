// The effect camera: the graphics library's camera with its own projection for effects, whose
// clip w runs from near / far to 1 across the view (w = view depth / far), and the display
// list's table of blend words. The culling of the particle groups reads its values once per
// call. Game thread only.
#pragma once

#include <cstdint>

#include "gfx/model/camera.h"

namespace mgfx {

class CEffectCameraMGFX : public CCamera {
public:
    CEffectCameraMGFX();
    CEffectCameraMGFX(const CEffectCameraMGFX& other);
    CEffectCameraMGFX& operator=(const CEffectCameraMGFX& other);
    ~CEffectCameraMGFX() override = default;

    // Copies the record, recomputes the view (both matrices forced) and builds effectProjection
    // from near n, far f, field of view and aspect a (c = tan(fov / 2) f): [0][0] = 1 / (a c),
    // [1][1] = 1 / c, [2][2] = -(n + f) / ((f - n) f), [2][3] = -1 / f, [3][2] = -2n / (f - n);
    // then effectViewProjection = view x effectProjection.
    void setupFromCamera(const S_CAMERA& record);

    float effectProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float effectViewProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

class CEffectCamera : public CEffectCameraMGFX {
public:
    CEffectCamera() = default;
    CEffectCamera(const CEffectCamera&) = default;
    CEffectCamera& operator=(const CEffectCamera&) = default;
    ~CEffectCamera() override = default;
};

// Pre-multiplies the camera's view, effectViewProjection and viewProjection by m (each X becomes
// m x X): the camera then sees a placement's local space.
void transformCameraMatrices(CEffectCameraMGFX& camera, const float* m);

// The blend words of a display list's passes, written at construction.
struct S_EFFECT_BLEND_TABLE {
    std::uint32_t words[14];
};
S_EFFECT_BLEND_TABLE makeEffectBlendTable();

}  // namespace mgfx
