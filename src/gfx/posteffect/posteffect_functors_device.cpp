// Reads of the device caches the functors need.
#include "gfx/posteffect/posteffect_functors_device.h"

#include "gfx/device/graphics_device.h"

namespace mgfx {

// Copies one target's colour-write flags, or the viewport depth range, out of the values the
// device caches; each output is written only if its pointer is non-null, so a caller can ask for
// one value alone.
void functorCachedColorWrite(const CDX9GraphicsDevice& device, std::uint32_t target,
                             std::uint8_t* color, std::uint8_t* alpha) {
    if (color) *color = device.getCachedColorWriteRGB(target) ? 1 : 0;
    if (alpha) *alpha = device.getCachedColorWriteAlpha(target) ? 1 : 0;
}

void functorViewportDepthRange(const CDX9GraphicsDevice& device, float* minZ, float* maxZ) {
    if (minZ) *minZ = device.getCachedViewportMinZ();
    if (maxZ) *maxZ = device.getCachedViewportMaxZ();
}

}  // namespace mgfx
