// The application's device-lost resolver.
#include "gfx/services/device_lost_resolver.h"

namespace {
constinit CDeviceLostResolver g_resolver;
}  // namespace

void CDeviceLostResolver::setCallback(int index, Callback callback) {
    if (index == CALLBACK_LOST) {
        m_lost = callback;
    } else if (index == CALLBACK_RESET) {
        m_reset = callback;
    }
}

CDeviceLostResolver::Callback CDeviceLostResolver::getCallback(int index) const {
    if (index == CALLBACK_LOST) return m_lost;
    if (index == CALLBACK_RESET) return m_reset;
    return nullptr;
}

void CDeviceLostResolver::onLost(mgfx::CDX9GraphicsDevice*) {
    if (m_lost) m_lost();
}

void CDeviceLostResolver::onReset(mgfx::CDX9GraphicsDevice*) {
    if (m_reset) m_reset();
}

CDeviceLostResolver& getDeviceLostResolver() { return g_resolver; }
