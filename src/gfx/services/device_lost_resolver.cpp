// The application's device-lost resolver.
#include "gfx/services/device_lost_resolver.h"

namespace {
// Keeps the lost and reset callbacks in one static object and forwards the device layer's two
// notifications to them, passing itself along; an event whose callback is null is ignored.
constinit CDeviceLostResolver g_resolver;
}  // namespace

void CDeviceLostResolver::setCallback(int which, Callback callback) {
    if (which == CALLBACK_LOST) {
        m_lost = callback;
    } else {
        m_reset = callback;
    }
}

void CDeviceLostResolver::onLost(mgfx::CDX9GraphicsDevice*) {
    if (m_lost) m_lost(this);
}

void CDeviceLostResolver::onReset(mgfx::CDX9GraphicsDevice*) {
    if (m_reset) m_reset(this);
}

CDeviceLostResolver& getDeviceLostResolver() { return g_resolver; }
