// The VMR9 filter: rendering modes, the renderless allocator notify and the presentation of
// frames through an advised allocator-presenter.
#include <new>

#include "platform/dshow/dshow_internal.h"

namespace dshow::detail {

namespace {

// Surfaces asked of the allocator-presenter per connection.
constexpr DWORD kSurfaces = 1;

void releaseIfAny(IUnknown* object) {
    if (object != nullptr) object->Release();
}

}  // namespace

Vmr9Filter::Vmr9Filter() : Filter(FilterKind::Vmr9, CLSID_VideoMixingRenderer9) {
    addPin(PINDIR_INPUT, MEDIATYPE_Video);
}

// The device reference is given back only here, as dropAllocator does not touch it.
Vmr9Filter::~Vmr9Filter() {
    releaseIfAny(allocator_);
    releaseIfAny(presenter_);
    if (device_ != nullptr) device_->Release();
}

HRESULT Vmr9Filter::QueryInterface(const IID& iid, void** out) {
    return Filter::QueryInterface(iid, out);
}
ULONG Vmr9Filter::AddRef() { return Filter::AddRef(); }
ULONG Vmr9Filter::Release() { return Filter::Release(); }

HRESULT Vmr9Filter::queryMore(const IID& iid, void** out) {
    if (iid == IID_IVMRFilterConfig9) {
        AddRef();
        *out = static_cast<IVMRFilterConfig9*>(this);
        return S_OK;
    }
    if (iid == IID_IVMRSurfaceAllocatorNotify9) {
        // Counted through the notify so that notifyRefs_ rises along with the filter's own count;
        // Notify::Release later lowers both.
        notify_.AddRef();
        *out = static_cast<IVMRSurfaceAllocatorNotify9*>(&notify_);
        return S_OK;
    }
    return E_NOINTERFACE;
}

// The allocator-presenter holds the notify, and so the filter, while the filter holds the
// allocator-presenter: once only the notify's references are left, nobody else can reach the
// filter, and it lets the allocator-presenter go so that both can end.
void Vmr9Filter::released(ULONG left) {
    // Example: one outside reference and one held through the notify make 2. When the outside one
    // goes, left is 1 and equals notifyRefs_, so the cycle has to be broken.
    if (left != notifyRefs_.load()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // With both pointers already cleared there is nothing to let go, so a release that arrives
        // during or after dropAllocator stops here.
        if (allocator_ == nullptr && presenter_ == nullptr) return;
    }
    // Keeps the filter alive through dropAllocator, where the allocator-presenter may give back
    // the notify and with it the last other reference.
    AddRef();
    dropAllocator();
    Release();
}

// Takes the pointers out under the lock and releases them after it. The final releases can come
// back through the notify into released, which locks the same mutex.
void Vmr9Filter::dropAllocator() {
    IVMRSurfaceAllocator9* allocator = nullptr;
    IVMRImagePresenter9* presenter = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        allocator = allocator_;
        presenter = presenter_;
        allocator_ = nullptr;
        presenter_ = nullptr;
        initialized_ = false;
    }
    releaseIfAny(presenter);
    releaseIfAny(allocator);
}

HRESULT Vmr9Filter::SetRenderingMode(DWORD mode) {
    if (HRESULT hr = scriptedFailure("SetRenderingMode"); FAILED(hr)) return hr;
    if (mode != VMR9Mode_Windowed && mode != VMR9Mode_Windowless && mode != VMR9Mode_Renderless)
        return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mutex_);
    // The mode is fixed while the input is connected; disconnect first to change it.
    if (inputLinked_) return VFW_E_WRONG_STATE;
    mode_ = mode;
    return S_OK;
}

// Clearing initFailed_ gives the allocator-presenter a new chance: the first frame of this
// connection calls InitializeDevice again.
void Vmr9Filter::inputConnected() {
    std::lock_guard<std::mutex> lock(mutex_);
    inputLinked_ = true;
    initialized_ = false;
    initFailed_ = false;
}

void Vmr9Filter::inputDisconnected() {
    IVMRSurfaceAllocator9* allocator = nullptr;
    DWORD_PTR userId = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        inputLinked_ = false;
        initFailed_ = false;
        // TerminateDevice is owed only after a successful InitializeDevice. The extra reference
        // keeps the allocator alive for the call, which is made without the lock. The allocator
        // stays advised, so a later connection can use it again.
        if (initialized_ && allocator_ != nullptr) {
            allocator = allocator_;
            allocator->AddRef();
            userId = userId_;
        }
        initialized_ = false;
    }
    if (allocator != nullptr) {
        allocator->TerminateDevice(userId);
        allocator->Release();
    }
}

// Draws one movie frame into a surface of the allocator-presenter and hands it over, initializing
// the device on first use. True means PresentImage was called, whatever it answered. False means
// there is no usable allocator-presenter or surface, and the caller moves on to the next frame.
bool Vmr9Filter::presentFrame(const Movie& movie, std::uint32_t frame, REFERENCE_TIME start,
                              REFERENCE_TIME end) {
    IVMRSurfaceAllocator9* allocator = nullptr;
    IVMRImagePresenter9* presenter = nullptr;
    DWORD_PTR userId = 0;
    bool initialize = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A failed initialization is not retried for each frame; it holds until the input is
        // connected or disconnected, or an allocator is advised again.
        if (allocator_ == nullptr || presenter_ == nullptr || initFailed_) return false;
        allocator = allocator_;
        presenter = presenter_;
        // Both objects are called below without the lock, and a new advise could drop the filter's
        // references meanwhile. These are given back at the end.
        allocator->AddRef();
        presenter->AddRef();
        userId = userId_;
        initialize = !initialized_;
    }
    const auto width = movie.file.width;
    const auto height = movie.file.height;
    bool shown = false;
    DWORD count = 0;
    if (initialize) {
        VMR9AllocationInfo info{};
        info.dwFlags = VMR9AllocFlag_OffscreenSurface;
        info.dwWidth = width;
        info.dwHeight = height;
        info.Format = d3d9::D3DFMT_X8R8G8B8;
        info.Pool = d3d9::D3DPOOL_DEFAULT;
        info.MinBuffers = kSurfaces;
        info.aspectX = static_cast<std::int32_t>(width);
        info.aspectY = static_cast<std::int32_t>(height);
        info.nativeWidth = static_cast<std::int32_t>(width);
        info.nativeHeight = static_cast<std::int32_t>(height);
        // Goes in as the number of surfaces wanted and comes back as the number the allocator
        // provides; zero is treated as a failure.
        count = kSurfaces;
        HRESULT hr = scriptedFailure("InitializeDevice");
        if (SUCCEEDED(hr)) hr = allocator->InitializeDevice(userId, &info, &count);
        std::lock_guard<std::mutex> lock(mutex_);
        if (FAILED(hr) || count == 0) {
            initFailed_ = true;
        } else {
            initialized_ = true;
            surfaceCount_ = count;
        }
    }
    {
        // Read again under the lock, as this covers a device initialized for an earlier frame as
        // well as one initialized just now.
        std::lock_guard<std::mutex> lock(mutex_);
        count = initialized_ ? surfaceCount_ : 0;
    }
    if (count > 0) {
        // Takes the surfaces in turn: with two surfaces, a shown_ of 5 picks index 1 and the next
        // frame index 0.
        const DWORD index = static_cast<DWORD>(shown_++ % count);
        d3d9::IDirect3DSurface9* surface = nullptr;
        if (SUCCEEDED(allocator->GetSurface(userId, index, 0, &surface)) && surface != nullptr) {
            d3d9::D3DSURFACE_DESC desc{};
            d3d9::D3DLOCKED_RECT locked{};
            // framePixels neither scales nor converts, so size and format must match exactly.
            // LockRect comes last in the chain, so a surface that fails the earlier tests needs no
            // unlock.
            if (SUCCEEDED(surface->GetDesc(&desc)) && desc.Width == width &&
                desc.Height == height && desc.Format == d3d9::D3DFMT_X8R8G8B8 &&
                SUCCEEDED(surface->LockRect(&locked, nullptr, 0))) {
                // X8R8G8B8 lies in memory as B, G, R, X, the order framePixels writes, and the
                // surface's own pitch is passed because its rows may be padded.
                framePixels(movie.file, movie.bytes.data(), frame,
                            static_cast<std::uint8_t*>(locked.pBits),
                            static_cast<std::uint32_t>(locked.Pitch));
                // Unlocked before the hand-over, since Direct3D 9 cannot draw from or copy a
                // surface that is still locked.
                surface->UnlockRect();
                VMR9PresentationInfo info{};
                info.lpSurf = surface;
                info.rtStart = start;
                info.rtEnd = end;
                info.aspectX = static_cast<std::int32_t>(width);
                info.aspectY = static_cast<std::int32_t>(height);
                info.rcSrc = {0, 0, static_cast<std::int32_t>(width),
                              static_cast<std::int32_t>(height)};
                info.rcDst = info.rcSrc;
                presenter->PresentImage(userId, &info);
                shown = true;
            }
            surface->Release();
        }
    }
    presenter->Release();
    allocator->Release();
    return shown;
}

// ---------------------------------------------------------------------------------------------
// The notify part: shares the filter's life, and counts its own references apart.

HRESULT Vmr9Filter::Notify::QueryInterface(const IID& iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IVMRSurfaceAllocatorNotify9) {
        AddRef();
        *out = static_cast<IVMRSurfaceAllocatorNotify9*>(this);
        return S_OK;
    }
    // Other interfaces, IUnknown among them, are left to the filter, so both parts answer as one
    // COM object.
    return owner_->QueryInterface(iid, out);
}

ULONG Vmr9Filter::Notify::AddRef() {
    ++owner_->notifyRefs_;
    return owner_->AddRef();
}

ULONG Vmr9Filter::Notify::Release() {
    // Lowered before the filter's count. With one outside reference and one notify reference,
    // released then compares 1 with 0 and keeps the allocator; in the other order it would see 1
    // and 1 and drop it while the filter is still in use.
    --owner_->notifyRefs_;
    return owner_->Release();
}

HRESULT Vmr9Filter::Notify::AdviseSurfaceAllocator(DWORD_PTR userId,
                                                   IVMRSurfaceAllocator9* allocator) {
    if (HRESULT hr = scriptedFailure("AdviseSurfaceAllocator"); FAILED(hr)) return hr;
    IVMRImagePresenter9* presenter = nullptr;
    if (allocator != nullptr) {
        void* raw = nullptr;
        // The same object has to supply the presenter as well. The reference from QueryInterface
        // becomes the filter's own, while the allocator needs its own AddRef below. A null
        // allocator skips this and clears both.
        const HRESULT hr = allocator->QueryInterface(IID_IVMRImagePresenter9, &raw);
        if (FAILED(hr) || raw == nullptr) return FAILED(hr) ? hr : E_NOINTERFACE;
        presenter = static_cast<IVMRImagePresenter9*>(raw);
    }
    IVMRSurfaceAllocator9* oldAllocator = nullptr;
    IVMRImagePresenter9* oldPresenter = nullptr;
    DWORD_PTR oldUser = 0;
    bool terminate = false;
    {
        std::lock_guard<std::mutex> lock(owner_->mutex_);
        if (owner_->mode_ != VMR9Mode_Renderless) {
            releaseIfAny(presenter);
            return VFW_E_WRONG_STATE;
        }
        oldAllocator = owner_->allocator_;
        oldPresenter = owner_->presenter_;
        oldUser = owner_->userId_;
        // Remembers whether the old allocator has a device to end. Clearing initialized_ below
        // makes the next presentFrame initialize the new one.
        terminate = owner_->initialized_;
        if (allocator != nullptr) allocator->AddRef();
        owner_->allocator_ = allocator;
        owner_->presenter_ = presenter;
        owner_->userId_ = userId;
        owner_->initialized_ = false;
        owner_->initFailed_ = false;
    }
    // Called with the user id the old allocator was advised with, and before its reference is
    // dropped. The lock is no longer held, so the allocator may call back into the filter.
    if (terminate && oldAllocator != nullptr) oldAllocator->TerminateDevice(oldUser);
    releaseIfAny(oldPresenter);
    releaseIfAny(oldAllocator);
    return S_OK;
}

HRESULT Vmr9Filter::Notify::SetD3DDevice(d3d9::IDirect3DDevice9* device, d3d9::HMONITOR monitor) {
    if (HRESULT hr = scriptedFailure("SetD3DDevice"); FAILED(hr)) return hr;
    if (device == nullptr) return E_POINTER;
    // The monitor must be the one of the device's adapter.
    d3d9::D3DCAPS9 caps{};
    d3d9::IDirect3D9* direct3D = nullptr;
    // Together these give the adapter the device was created on and the Direct3D object that can
    // name its monitor. GetDirect3D adds a reference, given back as soon as the monitor is known.
    if (FAILED(device->GetDeviceCaps(&caps)) || FAILED(device->GetDirect3D(&direct3D)))
        return E_FAIL;
    const d3d9::HMONITOR expected = direct3D->GetAdapterMonitor(caps.AdapterOrdinal);
    direct3D->Release();
    if (monitor == nullptr || monitor != expected) return E_INVALIDARG;
    // Taken before the old device is released, so setting the same device again does not drop it
    // to zero in between. It passes to the filter, or is returned if the mode is wrong.
    device->AddRef();
    d3d9::IDirect3DDevice9* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(owner_->mutex_);
        if (owner_->mode_ != VMR9Mode_Renderless) {
            device->Release();
            return VFW_E_WRONG_STATE;
        }
        old = owner_->device_;
        owner_->device_ = device;
    }
    if (old != nullptr) old->Release();
    return S_OK;
}

// Fills the whole array or, on failure, hands back no surface at all. The caller owns the surfaces
// it receives and supplies an array of at least *count entries.
HRESULT Vmr9Filter::Notify::AllocateSurfaceHelper(VMR9AllocationInfo* info, DWORD* count,
                                                  d3d9::IDirect3DSurface9** surfaces) {
    if (HRESULT hr = scriptedFailure("AllocateSurfaceHelper"); FAILED(hr)) return hr;
    if (info == nullptr || count == nullptr || surfaces == nullptr) return E_POINTER;
    if (*count == 0) return E_INVALIDARG;
    d3d9::IDirect3DDevice9* device = nullptr;
    {
        std::lock_guard<std::mutex> lock(owner_->mutex_);
        if (owner_->mode_ != VMR9Mode_Renderless) return VFW_E_WRONG_STATE;
        device = owner_->device_;
        // A reference of its own keeps the device alive if SetD3DDevice replaces it while surfaces
        // are being created.
        if (device != nullptr) device->AddRef();
    }
    if (device == nullptr) return E_FAIL;
    HRESULT hr = S_OK;
    DWORD made = 0;
    for (; made < *count; ++made) {
        // Cleared first, so that the slot where creation fails does not keep an old pointer.
        surfaces[made] = nullptr;
        if ((info->dwFlags & VMR9AllocFlag_TextureSurface) != 0) {
            // A texture surface: level 0 of a lockable texture, which it keeps alive.
            d3d9::IDirect3DTexture9* texture = nullptr;
            hr = device->CreateTexture(info->dwWidth, info->dwHeight, 1, d3d9::D3DUSAGE_DYNAMIC,
                                       info->Format, info->Pool, &texture, nullptr);
            if (SUCCEEDED(hr)) {
                hr = texture->GetSurfaceLevel(0, &surfaces[made]);
                texture->Release();
            }
        } else {
            hr = device->CreateOffscreenPlainSurface(info->dwWidth, info->dwHeight, info->Format,
                                                     info->Pool, &surfaces[made], nullptr);
        }
        if (FAILED(hr)) break;
    }
    if (FAILED(hr)) {
        // On a break, made is the index of the slot that failed: if the third of three fails, made
        // is 2 and slots 0 and 1 are released.
        for (DWORD i = 0; i < made; ++i) {
            surfaces[i]->Release();
            surfaces[i] = nullptr;
        }
    }
    device->Release();
    return hr;
}

}  // namespace dshow::detail
