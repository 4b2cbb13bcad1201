// The base mapper's light-space fitting: the bounds of the three light kinds, the fit to the
// frame's boxes, the per-object callbacks and the light projection.
#include "gfx/model/shadow/shadow_mapper.h"

namespace mgfx {

// Placeholder bodies until the fitting lands.
bool CShadowMapper::fitToBoxes() { return false; }
void CShadowMapper::finishFit() {}
ShadowObjectCallback CShadowMapper::getAccumulateCallback(std::int32_t, SShadowWorkBuffer*,
                                                          std::uint32_t) {
    return nullptr;
}
ShadowObjectCallback CShadowMapper::getTestCallback(std::int32_t) { return nullptr; }
bool CShadowMapper::resetBounds() { return lightKind >= 1 && lightKind <= 3; }

}  // namespace mgfx
