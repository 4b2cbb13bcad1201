// Reads of the device caches the functors save and restore (colour-write flags, viewport depth
// range); private to the functors.
#pragma once

#include <cstdint>

namespace mgfx {

class CDX9GraphicsDevice;

// The cached colour-write flags (0 or 1) of colour target 0..3; zeros for another target.
void functorCachedColorWrite(const CDX9GraphicsDevice& device, std::uint32_t target,
                             std::uint8_t* color, std::uint8_t* alpha);
// The cached viewport depth range.
void functorViewportDepthRange(const CDX9GraphicsDevice& device, float* minZ, float* maxZ);

}  // namespace mgfx
