// Render-state and binding caches: compare with the cached copy, flush, store, send.
#include "gfx/device/graphics_device.h"

namespace mgfx {

void CDX9GraphicsDevice::setCullMode(std::uint32_t) {}
void CDX9GraphicsDevice::setFillMode(std::uint32_t) {}
void CDX9GraphicsDevice::setShadeMode(std::uint32_t) {}
void CDX9GraphicsDevice::setZWriteEnable(bool) {}
void CDX9GraphicsDevice::setAlphaTestEnable(bool) {}
void CDX9GraphicsDevice::setAlphaTest(std::uint32_t, std::uint32_t) {}
void CDX9GraphicsDevice::setStencilEnable(bool) {}
void CDX9GraphicsDevice::setStencilFunc(std::uint32_t, std::uint32_t, std::uint32_t) {}
void CDX9GraphicsDevice::setStencilOps(std::uint32_t, std::uint32_t, std::uint32_t) {}
void CDX9GraphicsDevice::setStencilWriteMask(std::uint32_t) {}
void CDX9GraphicsDevice::setColorWriteEnable(std::uint32_t, bool, bool) {}
void CDX9GraphicsDevice::setScissorTestEnable(bool) {}
void CDX9GraphicsDevice::setDepthBiasMode(std::uint32_t) {}
void CDX9GraphicsDevice::setClipPlaneMask(std::uint32_t) {}
void CDX9GraphicsDevice::setBlendMode(std::uint32_t) {}
std::int32_t CDX9GraphicsDevice::setVertexShader(CDX9HLVertexShader*) { return 0; }
std::int32_t CDX9GraphicsDevice::setPixelShader(CDX9HLPixelShader*) { return 0; }
void CDX9GraphicsDevice::setIndexStream(CDX9IndexStream*) {}
void CDX9GraphicsDevice::setVertexDeclaration(CDX9VertexDeclaration*) {}
void CDX9GraphicsDevice::setVertexStream(std::uint32_t, CDX9VertexStream*, std::uint32_t,
                                         std::uint32_t) {}
void CDX9GraphicsDevice::setTextureStage(std::uint32_t, const S_DX9_GD_TEXTURE*) {}
void CDX9GraphicsDevice::updateSoftwareProcessing() {}
bool CDX9GraphicsDevice::unbindAll() { return !m_inScene; }
void CDX9GraphicsDevice::applyDefaultStates() {}
std::uint32_t CDX9GraphicsDevice::encodeClipPlanes(std::uint32_t) { return 0; }
void CDX9GraphicsDevice::initStateCache() {}
void CDX9GraphicsDevice::reapplyStates() {}
void CDX9GraphicsDevice::applyDepthAndColorWrite() {}
void CDX9GraphicsDevice::flushIfPending() {}
void CDX9GraphicsDevice::sendColorWrite(std::uint32_t) {}

void setZEnableCached(CDX9GraphicsDevice*, bool) {}
void setAlphaBlendEnableCached(CDX9GraphicsDevice*, std::uint32_t, bool) {}

}  // namespace mgfx
