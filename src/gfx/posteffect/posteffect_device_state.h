// The cached device states a technique saves before its passes and puts back after them.
#pragma once

#include <cstdint>

#include "gfx/device/graphics_device.h"

namespace mgfx {

struct SPostEffectDeviceState {
    std::uint8_t alphaBlendEnable[4];
    std::uint32_t blend;
    std::uint8_t alphaTestEnable;
    std::uint32_t alphaFunc;
    std::uint32_t alphaRef;
    std::uint8_t zWriteEnable;
    std::uint8_t zEnable;
    std::uint32_t depthFunc;
    std::uint8_t scissorTestEnable;
    S_DX9_GD_RECT scissor;  // of the current colour target (its viewport when it has none)
    std::uint8_t hasScissor;
};

SPostEffectDeviceState capturePostEffectDeviceState(const CDX9GraphicsDevice& device);
// Sends only what differs from the cache, then restores the scissor rectangle.
void restorePostEffectDeviceState(CDX9GraphicsDevice& device, const SPostEffectDeviceState& s);

}  // namespace mgfx
