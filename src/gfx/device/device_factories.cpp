// The device's resource factories, creation hooks, format checks and declaration cache.
#include "gfx/device/graphics_device.h"

namespace mgfx {

namespace {
S_DX9_GD_HOOKS g_stub{};
}
const S_DX9_GD_HOOKS& plainCreateHooks() { return g_stub; }
const S_DX9_GD_HOOKS& extendedCreateHooks() { return g_stub; }

CDX9VertexStream* CDX9GraphicsDevice::createVertexStream(const void*, std::uint32_t,
                                                         std::uint32_t) {
    return nullptr;
}
CDX9IndexStream* CDX9GraphicsDevice::createIndexStream(const void*, std::uint32_t, std::uint32_t,
                                                       std::uint32_t) {
    return nullptr;
}
CDX92DStreamset* CDX9GraphicsDevice::create2DStreamSet(std::uint32_t, std::uint32_t,
                                                       std::uint32_t) {
    return nullptr;
}
CDX9Texture* CDX9GraphicsDevice::createTexture(std::uint32_t, std::uint32_t, std::uint32_t,
                                               std::int32_t, std::int32_t, std::int32_t) {
    return nullptr;
}
CDX9CubeTexture* CDX9GraphicsDevice::createRenderCubeTexture(std::uint32_t, std::uint32_t,
                                                             std::int32_t, std::int32_t,
                                                             std::int32_t) {
    return nullptr;
}
CDX9Surface* CDX9GraphicsDevice::createSurface(std::uint32_t, std::uint32_t, std::int32_t,
                                               std::int32_t, std::int32_t, bool) {
    return nullptr;
}
CDX9Texture* CDX9GraphicsDevice::createTextureObject(std::uint32_t, std::uint32_t, std::uint32_t,
                                                     std::int32_t, std::uint32_t) {
    return nullptr;
}
CDX9CubeTexture* CDX9GraphicsDevice::createCubeTextureObject(std::uint32_t, std::uint32_t,
                                                             std::int32_t, std::uint32_t) {
    return nullptr;
}
CDX9VolumeTexture* CDX9GraphicsDevice::createVolumeTextureObject(std::uint32_t, std::uint32_t,
                                                                 std::uint32_t, std::uint32_t,
                                                                 std::int32_t, std::uint32_t) {
    return nullptr;
}
CDX9HLVertexShader* CDX9GraphicsDevice::createVertexShader(const std::uint32_t*) { return nullptr; }
CDX9HLPixelShader* CDX9GraphicsDevice::createPixelShader(const std::uint32_t*) { return nullptr; }
void CDX9GraphicsDevice::makeTextureRecord(S_DX9_GD_TEXTURE*, d3d9::IDirect3DBaseTexture9*,
                                           std::uint32_t, std::uint32_t, std::int32_t,
                                           std::uint32_t) {}
CDX9VertexDeclaration* CDX9GraphicsDevice::getVertexDeclaration(const S_DX9_GD_VERTEX_ELEMENT*,
                                                                std::uint32_t) {
    return nullptr;
}
CDX9VertexDeclaration* CDX9GraphicsDevice::extendVertexDeclaration(
    CDX9VertexDeclaration*, const S_DX9_GD_VERTEX_ELEMENT*, std::uint32_t) {
    return nullptr;
}
bool CDX9GraphicsDevice::checkRenderTextureFormat(std::uint32_t, std::int32_t, std::int32_t,
                                                  std::int32_t) const {
    return false;
}
bool CDX9GraphicsDevice::checkSurfaceFormat(std::int32_t, std::int32_t, std::int32_t) const {
    return false;
}
CDX9TexContext* CDX9GraphicsDevice::createTexContext(std::uint32_t, S_DX9_GD_TEX_CTX_LIST*) {
    return nullptr;
}
void CDX9GraphicsDevice::linkTexContextList(S_DX9_GD_TEX_CTX_LIST*) {}
void CDX9GraphicsDevice::setCreateVertexBufferHook(CreateHook, void*) {}
void CDX9GraphicsDevice::setCreateIndexBufferHook(CreateHook, void*) {}
void CDX9GraphicsDevice::setCreateSurfaceHook(CreateHook, void*) {}
void CDX9GraphicsDevice::setCreateTextureHook(CreateHook, void*) {}
void CDX9GraphicsDevice::setCreateCubeTextureHook(CreateHook, void*) {}
void CDX9GraphicsDevice::setCreateVolumeTextureHook(CreateHook, void*) {}
void CDX9GraphicsDevice::setCreateRenderTextureHook(CreateHook, void*) {}
void CDX9GraphicsDevice::setCreate2DVertexBufferHook(CreateHook, void*) {}
void CDX9GraphicsDevice::setCreateRenderCubeTextureHook(CreateHook, void*) {}
std::int32_t CDX9GraphicsDevice::callHook(HookIndex, void**, S_DX9_GD_CREATE_ARGS) const {
    return -1;
}
void CDX9GraphicsDevice::releaseResource(CDX9Texture*) {}
void CDX9GraphicsDevice::releaseResource(CDX9Surface*) {}
void CDX9GraphicsDevice::releaseResource(CDX9VertexStream*) {}
void CDX9GraphicsDevice::releaseResource(CDX9IndexStream*) {}
void CDX9GraphicsDevice::releaseResource(CDX9VertexDeclaration*) {}
void CDX9GraphicsDevice::releaseResource(CDX9ShaderConstTable*) {}
void CDX9GraphicsDevice::releaseResource(CDX92DStreamset*) {}
void CDX9GraphicsDevice::releaseResource(CDX9TexContext*) {}
void CDX9GraphicsDevice::releaseResource(S_DX9_GD_TEX_CTX_LIST*) {}
void CDX9GraphicsDevice::unlinkSurface(CDX9Surface*) {}

}  // namespace mgfx
