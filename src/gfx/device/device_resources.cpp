// The wrapper classes of the device's Direct3D objects.
#include "gfx/device/device_resources.h"

#include "gfx/device/graphics_device.h"

namespace mgfx {

void CDX9Surface::onFinalRelease() {}
void CDX9Surface::initialise(std::int32_t, std::int32_t, std::uint8_t, CDX9Surface*, bool) {}
void CDX9Surface::setRect(const std::int32_t[4]) {}
void CDX9Surface::resetRect() {}
void CDX9Surface::setScissor(const S_DX9_GD_RECT&) {}

void CDX9Texture::onFinalRelease() {}
std::int32_t CDX9Texture::lockLevel(std::uint32_t, std::uint32_t, S_DX9_GD_LOCKED*) { return 0; }
std::int32_t CDX9Texture::unlockLevel(std::uint32_t) { return 0; }
CDX9Surface* CDX9Texture::surface(std::uint32_t) const { return nullptr; }
std::uint32_t CDX9Texture::surfaceCount() const { return 0; }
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
