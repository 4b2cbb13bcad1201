// The render-target stack with lazy application, clears, read-back and the 3D draw calls.
#include "gfx/device/graphics_device.h"

namespace mgfx {

bool CDX9GraphicsDevice::pushRenderTargets(CDX9Surface* const*, CDX9Surface*, std::uint32_t, bool,
                                           std::uint32_t, std::uint32_t, float, std::uint32_t) {
    return false;
}
bool CDX9GraphicsDevice::pushColorTarget(CDX9Surface* const*, std::uint32_t, bool, std::uint32_t,
                                         std::uint32_t) {
    return false;
}
bool CDX9GraphicsDevice::pushDepthTarget(CDX9Surface*, bool, std::uint32_t, float, std::uint32_t) {
    return false;
}
void CDX9GraphicsDevice::popRenderTargets() {}
void CDX9GraphicsDevice::clear(std::uint32_t, std::uint32_t, float, std::uint32_t) {}
void CDX9GraphicsDevice::applyRenderTargets() {}
void CDX9GraphicsDevice::applyViewport() {}
std::int32_t CDX9GraphicsDevice::stretchRect(std::uint32_t, const S_DX9_GD_BOUNDS*, CDX9Surface*,
                                             const S_DX9_GD_BOUNDS*) {
    return 0;
}
std::uint32_t CDX9GraphicsDevice::readColorTarget(IOutputStream*, std::uint32_t, std::uint32_t) {
    return 0;
}
bool CDX9GraphicsDevice::checkRenderTargetSet(CDX9Surface* const*, CDX9Surface*, std::uint32_t) {
    return false;
}
CDX9Surface* CDX9GraphicsDevice::getColorTarget(std::uint32_t i) const {
    if (!m_currentTargets) return nullptr;
    TargetSet set{m_currentTargets};
    return i < set.colorCount() ? set.color(i) : nullptr;
}

CDX9Surface* CDX9GraphicsDevice::getBackBuffer(std::uint32_t i) const {
    if (!m_defaultTargets) return nullptr;
    TargetSet set{m_defaultTargets};
    return i < set.colorCount() ? set.color(i) : nullptr;
}

CDX9Surface* CDX9GraphicsDevice::getDefaultDepthSurface() const {
    return m_defaultTargets ? TargetSet{m_defaultTargets}.depth() : nullptr;
}
std::int32_t CDX9GraphicsDevice::drawPrimitive(std::uint32_t, std::uint32_t, std::uint32_t) {
    return 0;
}
std::int32_t CDX9GraphicsDevice::drawIndexedPrimitive(std::uint32_t, std::uint32_t, std::uint32_t,
                                                      std::uint32_t, std::uint32_t) {
    return 0;
}
std::int32_t CDX9GraphicsDevice::drawIndexedInstanced(std::uint32_t, std::uint32_t) { return 0; }
bool CDX9GraphicsDevice::pushSet(CDX9Surface* const*, std::uint32_t, CDX9Surface*, bool) {
    return false;
}

}  // namespace mgfx
