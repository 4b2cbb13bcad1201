// The application's device-lost resolver: two plain callbacks the device layer reaches when the
// device is lost and when it has been reset. The resolver itself releases and recreates nothing.
//
// One process-wide object (getDeviceLostResolver), constant-initialised, so it exists before any
// code runs and outlives every user. Callbacks are set at start-up on the game thread and called
// on the thread that resets the device (the game thread).
#pragma once

#include "gfx/device/graphics_device.h"

class CDeviceLostResolver : public mgfx::IDX9DeviceLostResolver {
public:
    // Each callback receives the resolver that called it.
    using Callback = void (*)(CDeviceLostResolver* resolver);
    enum : int { CALLBACK_LOST = 0, CALLBACK_RESET = 1 };

    constexpr CDeviceLostResolver() = default;

    // which 0 sets the "lost" callback, any other value the "reset" one; null clears.
    void setCallback(int which, Callback callback);

    // Call the matching callback with the resolver, when one is set.
    void onLost(mgfx::CDX9GraphicsDevice* device) override;
    void onReset(mgfx::CDX9GraphicsDevice* device) override;

private:
    Callback m_lost = nullptr;
    Callback m_reset = nullptr;
};

// The process-wide resolver.
CDeviceLostResolver& getDeviceLostResolver();
