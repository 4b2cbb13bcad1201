// The device's resource factories, creation hooks, format checks and declaration cache.
#include <new>

#include "gfx/device/formats.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"

namespace mgfx {

namespace {

// Depth-class formats become depth-stencil surfaces, the others render targets; neither
// lockable nor discarded.
std::int32_t createSurfaceStock(void** out, const S_DX9_GD_CREATE_ARGS* a, void*) {
    auto format = static_cast<d3d9::D3DFORMAT>(d3dFormatOf(a->format));
    auto ms = static_cast<d3d9::D3DMULTISAMPLE_TYPE>(d3dMultiSampleOf(a->multiSample));
    d3d9::IDirect3DSurface9* surface = nullptr;
    d3d9::HRESULT hr =
        isDepthFormat(a->format)
            ? a->device->CreateDepthStencilSurface(a->width, a->height, format, ms, 0, 0, &surface,
                                                   nullptr)
            : a->device->CreateRenderTarget(a->width, a->height, format, ms, 0, 0, &surface,
                                            nullptr);
    *out = surface;
    return hr;
}

std::int32_t notMade(void** out, const S_DX9_GD_CREATE_ARGS*, void*) {
    *out = nullptr;
    return -1;
}

const S_DX9_GD_HOOKS kPlainHooks{
    {notMade, notMade, createSurfaceStock, notMade, notMade, notMade, notMade, notMade, notMade},
    {}};
const S_DX9_GD_HOOKS kExtendedHooks{
    {notMade, notMade, createSurfaceStock, notMade, notMade, notMade, notMade, notMade, notMade},
    {}};

}  // namespace

const S_DX9_GD_HOOKS& plainCreateHooks() { return kPlainHooks; }
const S_DX9_GD_HOOKS& extendedCreateHooks() { return kExtendedHooks; }

std::int32_t CDX9GraphicsDevice::callHook(HookIndex index, void** out,
                                          S_DX9_GD_CREATE_ARGS args) const {
    *out = nullptr;
    args.device = m_device;
    args.owner = this;
    if (!m_device) return -1;
    return m_hooks.hook[index](out, &args, m_hooks.user[index]);
}

CDX9Surface* CDX9GraphicsDevice::createSurface(std::uint32_t width, std::uint32_t height,
                                               std::int32_t format, std::int32_t multiSample,
                                               std::int32_t srgb, bool listed) {
    S_DX9_GD_CREATE_ARGS args{};
    args.width = width;
    args.height = height;
    args.format = format;
    args.multiSample = multiSample;
    args.srgb = srgb;
    void* out = nullptr;
    if (d3d9::FAILED(callHook(HOOK_SURFACE, &out, args)) || !out) return nullptr;
    auto* d3dSurface = static_cast<d3d9::IDirect3DSurface9*>(out);
    if (!checkSurfaceFormat(format, multiSample, srgb)) {
        d3dSurface->Release();
        return nullptr;
    }
    void* memory = allocateZeroed(sizeof(CDX9Surface));
    if (!memory) {
        d3dSurface->Release();
        return nullptr;
    }
    auto* surface = new (memory) CDX9Surface();
    surface->addRef();
    surface->m_surface = d3dSurface;
    enterLock();
    surface->initialise(format, multiSample, srgb == 1 ? 1 : 0, m_surfaces, listed);
    if (listed) m_surfaces = surface;
    leaveLock();
    return surface;
}

bool CDX9GraphicsDevice::checkSurfaceFormat(std::int32_t format, std::int32_t multiSample,
                                            std::int32_t srgb) const {
    const auto d3dFormat = static_cast<d3d9::D3DFORMAT>(d3dFormatOf(format));
    if (d3dFormat == d3d9::D3DFMT_UNKNOWN || !m_direct3D) return false;
    const auto type = static_cast<d3d9::D3DDEVTYPE>(m_createParam.deviceType);
    if (d3d9::FAILED(m_direct3D->CheckDeviceMultiSampleType(
            m_adapter, type, d3dFormat, m_present.windowed,
            static_cast<d3d9::D3DMULTISAMPLE_TYPE>(d3dMultiSampleOf(multiSample)), nullptr))) {
        return false;
    }
    d3d9::D3DDISPLAYMODE mode{};
    if (d3d9::FAILED(m_direct3D->GetAdapterDisplayMode(m_adapter, &mode))) return false;
    d3d9::DWORD usage = isDepthFormat(format) ? d3d9::D3DUSAGE_DEPTHSTENCIL
                                              : d3d9::D3DUSAGE_RENDERTARGET;
    if (srgb == 1) usage |= d3d9::D3DUSAGE_QUERY_SRGBWRITE;
    return d3d9::SUCCEEDED(m_direct3D->CheckDeviceFormat(m_adapter, type, mode.Format, usage,
                                                         d3d9::D3DRTYPE_SURFACE, d3dFormat));
}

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
void CDX9GraphicsDevice::releaseResource(CDX9Texture*) {}
void CDX9GraphicsDevice::releaseResource(CDX9VertexStream*) {}
void CDX9GraphicsDevice::releaseResource(CDX9IndexStream*) {}
void CDX9GraphicsDevice::releaseResource(CDX9VertexDeclaration*) {}
void CDX9GraphicsDevice::releaseResource(CDX9ShaderConstTable*) {}
void CDX9GraphicsDevice::releaseResource(CDX92DStreamset*) {}
void CDX9GraphicsDevice::releaseResource(CDX9TexContext*) {}
void CDX9GraphicsDevice::releaseResource(S_DX9_GD_TEX_CTX_LIST*) {}

void CDX9GraphicsDevice::unlinkSurface(CDX9Surface* surface) {
    for (CDX9Surface** link = &m_surfaces; *link; link = &(*link)->m_next) {
        if (*link == surface) {
            *link = surface->m_next;
            surface->m_next = nullptr;
            return;
        }
    }
}

void CDX9GraphicsDevice::releaseResource(CDX9Surface* surface) {
    if (surface->m_owned) {
        surface->addRef();  // lives as long as its texture
        return;
    }
    enterLock();
    if (surface->m_listed) unlinkSurface(surface);
    leaveLock();
    if (surface->m_surface) {
        surface->m_surface->Release();
        surface->m_surface = nullptr;
    }
    surface->~CDX9Surface();
    deallocate(surface);
}

}  // namespace mgfx
