// The video player's allocator-presenter: renderer surfaces in, four render-target textures out.
#include "sound/movie/vmr_allocator.h"

#include <algorithm>
#include <new>

#include "gfx/device/formats.h"
#include "gfx/device/graphics_device.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/system.h"

namespace mgfx {
namespace {

// The format's index in the library's format table, or kNoFormat.
std::int32_t formatIndexOf(d3d9::D3DFORMAT format) {
    // Tries each code from 0 to 110 and returns the first match. kNoFormat, 111, is both the end
    // of the search and the answer when nothing matches.
    for (std::int32_t code = 0; code < CDX9MGFXVMRAllocator::kNoFormat; ++code) {
        if (d3dFormatOf(code) == static_cast<std::uint32_t>(format)) return code;
    }
    return CDX9MGFXVMRAllocator::kNoFormat;
}

}  // namespace

// The object starts with one reference and no surfaces or textures. AdviseNotify must supply the
// renderer's notify before InitializeDevice can allocate, and PresentImage then fills the
// textures.
CDX9MGFXVMRAllocator::CDX9MGFXVMRAllocator(IMemoryAllocator* allocator, CDX9GraphicsDevice* device,
                                           CDX9CriticalSection* section)
    : m_allocator(allocator), m_device(device), m_lock(section) {
    if (m_device != nullptr) m_device->addRef();
    if (m_lock != nullptr) m_lock->addRef();
}

// Runs only from the last Release. The Direct3D objects go first, while the device reference is
// still held.
CDX9MGFXVMRAllocator::~CDX9MGFXVMRAllocator() {
    releaseSurfaces();
    releaseCom(m_notify);
    safeRelease(m_lock);
    safeRelease(m_device);
}

void CDX9MGFXVMRAllocator::releaseSurfaces() {
    // Walks all 16 slots and not just m_surfaceCount, because a failed allocation can leave
    // surfaces in the array while the count is still 0.
    for (std::uint32_t i = 0; i < kMaxSurfaces; ++i) releaseCom(m_surfaces[i]);
    m_surfaceCount = 0;
    // The last frame's times go with its textures, so that a new movie starts from none.
    m_lastPresent = dshow::VMR9PresentationInfo{};
    for (std::uint32_t i = 0; i < kTextureCount; ++i) {
        // The record names the texture, so it is cleared before the texture is released. m_current
        // is left alone, and the next movie continues the cycle from there.
        m_records[i] = S_DX9_GD_TEXTURE{};
        releaseCom(m_textures[i]);
    }
}

win32::HRESULT CDX9MGFXVMRAllocator::QueryInterface(const win32::IID& iid, void** out) {
    if (out == nullptr) return win32::E_POINTER;
    // IUnknown is answered with the allocator part whichever part was asked, since COM tells
    // objects apart by comparing that pointer.
    if (iid == dshow::IID_IVMRSurfaceAllocator9 || iid == win32::IID_IUnknown) {
        *out = static_cast<dshow::IVMRSurfaceAllocator9*>(this);
    } else if (iid == dshow::IID_IVMRImagePresenter9) {
        *out = static_cast<dshow::IVMRImagePresenter9*>(this);
    } else {
        *out = nullptr;
        return win32::E_NOINTERFACE;
    }
    AddRef();
    return win32::S_OK;
}

win32::ULONG CDX9MGFXVMRAllocator::AddRef() {
    return static_cast<win32::ULONG>(m_refCount.fetch_add(1) + 1);
}

win32::ULONG CDX9MGFXVMRAllocator::Release() {
    // fetch_sub returns the value before the subtraction, so exactly one caller sees the count
    // reach 0.
    const long count = m_refCount.fetch_sub(1) - 1;
    if (count == 0) {
        // The allocator pointer is copied out first, because the member is gone once the
        // destructor has run. After the free only the local count may be used.
        IMemoryAllocator* allocator = m_allocator;
        this->~CDX9MGFXVMRAllocator();
        allocator->free(this);
    }
    return static_cast<win32::ULONG>(count);
}

// Rebuilds everything for a new video size or format, dropping the previous surfaces first. If a
// later step fails, what was already made stays in the members until the next releaseSurfaces.
win32::HRESULT CDX9MGFXVMRAllocator::InitializeDevice(dshow::DWORD_PTR /*userId*/,
                                                      dshow::VMR9AllocationInfo* info,
                                                      dshow::DWORD* count) {
    CScopedLock lock(m_lock);
    if (count == nullptr || info == nullptr) return win32::E_POINTER;
    if (m_notify == nullptr) return win32::E_FAIL;
    releaseSurfaces();
    info->dwFlags |= dshow::VMR9AllocFlag_TextureSurface;
    // The helper writes straight into m_surfaces, which has 16 slots: a request for 20 is asked as
    // 16.
    dshow::DWORD wanted = std::min<dshow::DWORD>(*count, kMaxSurfaces);
    win32::HRESULT hr = m_notify->AllocateSurfaceHelper(info, &wanted, m_surfaces);
    if (win32::FAILED(hr)) return hr;
    // Clamped again because the helper can change the count, and GetSurface relies on it as the
    // bound of the array.
    m_surfaceCount = std::min<dshow::DWORD>(wanted, kMaxSurfaces);
    *count = m_surfaceCount;
    m_allocation = *info;
    m_formatIndex = formatIndexOf(info->Format);
    m_width = info->dwWidth;
    m_height = info->dwHeight;
    d3d9::IDirect3DDevice9* d3d = m_device != nullptr ? m_device->getD3DDevice() : nullptr;
    if (d3d == nullptr) return win32::E_FAIL;
    // One level each, in the default pool and usable as a render target, so that StretchRect can
    // write into them.
    for (std::uint32_t i = 0; i < kTextureCount; ++i) {
        hr = d3d->CreateTexture(m_width, m_height, 1, d3d9::D3DUSAGE_RENDERTARGET, info->Format,
                                d3d9::D3DPOOL_DEFAULT, &m_textures[i], nullptr);
        if (d3d9::FAILED(hr)) return hr;
    }
    return win32::S_OK;
}

win32::HRESULT CDX9MGFXVMRAllocator::TerminateDevice(dshow::DWORD_PTR /*userId*/) {
    CScopedLock lock(m_lock);
    releaseSurfaces();
    return win32::S_OK;
}

win32::HRESULT CDX9MGFXVMRAllocator::GetSurface(dshow::DWORD_PTR /*userId*/, dshow::DWORD index,
                                                dshow::DWORD /*flags*/,
                                                d3d9::IDirect3DSurface9** surface) {
    CScopedLock lock(m_lock);
    if (surface == nullptr) return win32::E_POINTER;
    // The count is 0 before initialisation and after teardown, so every index fails then.
    if (index >= m_surfaceCount) return win32::E_FAIL;
    *surface = m_surfaces[index];
    (*surface)->AddRef();
    return win32::S_OK;
}

win32::HRESULT CDX9MGFXVMRAllocator::AdviseNotify(dshow::IVMRSurfaceAllocatorNotify9* notify) {
    CScopedLock lock(m_lock);
    // The new reference is taken before the old one is dropped, so advising the same notify again
    // cannot release it in between.
    if (notify != nullptr) notify->AddRef();
    releaseCom(m_notify);
    m_notify = notify;
    if (m_notify == nullptr) return win32::S_OK;
    d3d9::IDirect3DDevice9* d3d = m_device != nullptr ? m_device->getD3DDevice() : nullptr;
    d3d9::IDirect3D9* direct3D = nullptr;
    win32::HRESULT hr = win32::E_FAIL;
    // GetDirect3D returns a counted reference, needed only to look up the monitor and given back
    // right after.
    if (d3d != nullptr && d3d9::SUCCEEDED(d3d->GetDirect3D(&direct3D)) && direct3D != nullptr) {
        const d3d9::HMONITOR monitor = direct3D->GetAdapterMonitor(m_device->getAdapter());
        direct3D->Release();
        hr = m_notify->SetD3DDevice(d3d, monitor);
    }
    // A notify that refused the device is not kept, so InitializeDevice then fails instead of
    // asking it for surfaces.
    if (win32::FAILED(hr)) releaseCom(m_notify);
    return hr;
}

win32::HRESULT CDX9MGFXVMRAllocator::StartPresenting(dshow::DWORD_PTR /*userId*/) {
    CScopedLock lock(m_lock);
    return win32::S_OK;
}

win32::HRESULT CDX9MGFXVMRAllocator::StopPresenting(dshow::DWORD_PTR /*userId*/) {
    CScopedLock lock(m_lock);
    return win32::S_OK;
}

win32::HRESULT CDX9MGFXVMRAllocator::PresentImage(dshow::DWORD_PTR /*userId*/,
                                                  dshow::VMR9PresentationInfo* info) {
    CScopedLock lock(m_lock);
    if (m_notify == nullptr) return win32::S_OK;
    if (info == nullptr) return win32::E_POINTER;
    // Moves on before copying, so the texture shown last keeps its frame. From 0 the order is 1,
    // 2, 3, 0.
    m_current = (m_current + 1) % kTextureCount;
    // Cleared before any step that can fail, so a failed copy leaves a record with a null texture
    // and not the old frame.
    m_records[m_current] = S_DX9_GD_TEXTURE{};
    d3d9::IDirect3DTexture9* texture = m_textures[m_current];
    d3d9::IDirect3DDevice9* d3d = m_device != nullptr ? m_device->getD3DDevice() : nullptr;
    if (texture == nullptr || d3d == nullptr) return win32::E_FAIL;
    d3d9::IDirect3DSurface9* level = nullptr;
    win32::HRESULT hr = texture->GetSurfaceLevel(0, &level);
    if (d3d9::FAILED(hr)) return hr;
    hr = d3d->StretchRect(info->lpSurf, nullptr, level, nullptr, d3d9::D3DTEXF_NONE);
    level->Release();
    if (d3d9::SUCCEEDED(hr)) {
        // Record and times change only after a successful copy. After a failure the times still
        // describe the last good frame.
        CDX9GraphicsDevice::makeTextureRecord(&m_records[m_current], texture, m_width, m_height,
                                              m_formatIndex, 1);
        m_lastPresent = *info;
    }
    return hr;
}

}  // namespace mgfx
