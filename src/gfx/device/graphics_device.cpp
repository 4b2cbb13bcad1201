// The graphics device object's scene bracket and binding release.
#include "gfx/device/graphics_device.h"

namespace mgfx {

CDX9GraphicsDevice* CDX9GraphicsDevice::create() {
    auto* device = new CDX9GraphicsDevice();
    device->addRef();
    return device;
}

void CDX9GraphicsDevice::onFinalRelease() { delete this; }

bool CDX9GraphicsDevice::beginScene(std::uint32_t, std::uint32_t, float, std::uint32_t) {
    if (m_inScene) return false;
    m_inScene = true;
    return true;
}

void CDX9GraphicsDevice::endScene(std::uint32_t) { m_inScene = false; }

bool CDX9GraphicsDevice::unbindAll() {
    if (m_inScene) return false;
    ++m_unbindCount;
    return true;
}

}  // namespace mgfx
