// The wrapper classes of the device's Direct3D objects.
#include "gfx/device/device_resources.h"

#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"

namespace mgfx {

void CDX9Surface::onFinalRelease() {
    if (CDX9GraphicsDevice* device = CDX9GraphicsDevice::instance()) device->releaseResource(this);
}

void CDX9Surface::initialise(std::int32_t format, std::int32_t multiSample, std::uint8_t srgb,
                             CDX9Surface* listHead, bool listed) {
    m_format = format;
    m_multiSample = multiSample;
    m_srgb = srgb;
    m_next = listHead;
    m_listed = listed ? 1 : 0;
    m_width = 0;
    m_height = 0;
    d3d9::D3DSURFACE_DESC desc{};
    if (m_surface && d3d9::SUCCEEDED(m_surface->GetDesc(&desc))) {
        m_width = static_cast<std::int32_t>(desc.Width);
        m_height = static_cast<std::int32_t>(desc.Height);
    }
    resetRect();
}

void CDX9Surface::setRect(const std::int32_t rect[4]) {
    m_viewport = {rect[2], rect[3], rect[0], rect[1]};
    m_scissor = m_viewport;
    m_dirty = 1;
}

void CDX9Surface::resetRect() {
    m_viewport = {0, 0, m_width, m_height};
    m_scissor = m_viewport;
    m_dirty = 1;
}

void CDX9Surface::setScissor(const S_DX9_GD_RECT& rect) {
    m_scissor = rect;
    m_dirty = 1;
}

void CDX9Texture::onFinalRelease() {}
std::int32_t CDX9Texture::lockLevel(std::uint32_t, std::uint32_t, S_DX9_GD_LOCKED*) { return 0; }
std::int32_t CDX9Texture::unlockLevel(std::uint32_t) { return 0; }
CDX9Surface* CDX9Texture::surface(std::uint32_t i) const {
    return m_surfaces && i < surfaceCount() ? &m_surfaces[i] : nullptr;
}

std::uint32_t CDX9Texture::surfaceCount() const {
    if (!m_surfaces) return 0;
    const std::uint32_t levels = m_record.levelCount();
    return m_record.kind() == TEXTURE_KIND_CUBE ? levels * 6 : levels;
}
void CDX9Texture::construct(d3d9::IDirect3DBaseTexture9*, std::uint32_t, std::uint32_t,
                            std::uint32_t, std::uint32_t, std::int32_t, std::uint32_t) {}
std::int32_t CDX9CubeTexture::lockFace(std::uint32_t, std::uint32_t, std::uint32_t,
                                       S_DX9_GD_LOCKED*) {
    return 0;
}
std::int32_t CDX9CubeTexture::unlockFace(std::uint32_t, std::uint32_t) { return 0; }
std::int32_t CDX9VolumeTexture::lockBox(std::uint32_t, const S_DX9_GD_BOX*, std::uint32_t,
                                        S_DX9_GD_LOCKED_BOX*) {
    return 0;
}
std::int32_t CDX9VolumeTexture::unlockBox(std::uint32_t) { return 0; }

void CDX9VertexStream::onFinalRelease() {}
void* CDX9VertexStream::lock(std::uint32_t) { return nullptr; }
void CDX9VertexStream::unlock() {}

void CDX9IndexStream::onFinalRelease() {}
bool CDX9IndexStream::scanRange(std::uint8_t) { return false; }
std::uint32_t CDX9IndexStream::replicationLimit() const { return 0; }

void CDX9VertexDeclaration::onFinalRelease() {}
std::int32_t CDX9VertexDeclaration::addRef() { return CResource::addRef(); }
std::int32_t CDX9VertexDeclaration::release() { return CResource::release(); }
std::int32_t CDX9VertexDeclaration::getElements(S_DX9_GD_VERTEX_ELEMENT*) const { return 0; }
std::int32_t CDX9VertexDeclaration::hashElements(const void*, std::uint32_t) { return 0; }

void CDX9HLVertexShader::onFinalRelease() {}
void CDX9HLPixelShader::onFinalRelease() {}

void CDX92DStreamset::onFinalRelease() {}
bool CDX92DStreamset::lock(std::uint32_t) { return false; }
void CDX92DStreamset::unlock() {}
void CDX92DStreamset::addVertex(float, float, float, float, std::uint32_t, float) {}

void S_DX9_GD_TEX_CTX_LIST::onFinalRelease() {}
void CDX9TexContext::onFinalRelease() {}
CDX9TexContext* CDX9TexContext::clone() const { return nullptr; }
CDX9TexContext* CDX9TexContext::cloneFromList() const { return nullptr; }

bool findTaggedRecord(const S_DX9_GD_TEXTURE*, std::uint16_t, const void**, std::uint32_t*) {
    return false;
}

}  // namespace mgfx
