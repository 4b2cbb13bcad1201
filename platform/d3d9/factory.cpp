// The factory object of the Direct3D 9 stand-in: adapters, caps, format checks, device creation.
#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/d3d9/device_state.h"

namespace d3d9 {

namespace {
// Creates the factory objects and answers their adapter, caps and format queries from a Script.
// The factory's constructor makes that Script, and createDevice passes it on to the devices.
// CreateDevice and CreateDeviceEx both end in createDevice, which checks the arguments, uses up a
// scripted failure if one is pending, builds the device and then its back buffers. The two atomics
// here are process-wide: a count of factory creations still to refuse, and the rasterize default,
// which a Script copies when it is constructed, so a later change does not reach existing ones.
std::atomic<unsigned> createFailures{0};
std::atomic<bool> g_rasterizeDefault{false};

// Uses up one pending failure without letting the count pass below zero. A failed exchange reloads
// n, so the loop tests the fresh value: with the count at 1 and two threads here, one swaps it to
// 0 and answers true, the other then sees 0 and answers false.
bool takeCreateFailure() {
    unsigned n = createFailures.load();
    while (n > 0 && !createFailures.compare_exchange_weak(n, n - 1)) {
    }
    return n > 0;
}
}  // namespace

void setRasterizeDefault(bool on) { g_rasterizeDefault.store(on); }
bool rasterizeDefault() { return g_rasterizeDefault.load(); }

Script::Script() : rasterize(g_rasterizeDefault.load()) {
    // The initialiser is positional, so these values must keep the member order of the caps
    // structure.
    caps = {D3DDEVTYPE_HAL,
            0,
            D3DPMISCCAPS_INDEPENDENTWRITEMASKS | D3DPMISCCAPS_SEPARATEALPHABLEND,
            4096,
            4096,
            4,
            16,
            4,
            0xFFFE0300u,
            0xFFFF0300u,
            {1},
            {1}};
}

// Replaces what was pending for the operation instead of adding to it; times of 0 cancels it. With
// times at 2, the next two takes answer hr and the third answers D3D_OK.
void Script::failNext(Op op, HRESULT hr, unsigned times) {
    std::lock_guard<std::mutex> hold(mutex_);
    pending_[static_cast<int>(op)] = {hr, times};
}

HRESULT Script::take(Op op) {
    std::lock_guard<std::mutex> hold(mutex_);
    Pending& p = pending_[static_cast<int>(op)];
    if (p.times == 0) return D3D_OK;
    --p.times;
    return p.hr;
}

void failNextDirect3DCreate(unsigned times) { createFailures = times; }

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
    // The version is tested first, so a call with the wrong version does not use up a pending
    // failure.
    if (sdkVersion != D3D_SDK_VERSION || takeCreateFailure()) return nullptr;
    IDirect3D9* made = nullptr;
    // The result of created is not needed: made is assigned only after the constructor has
    // finished, so a null return is what reports the failure.
    created([&] { made = new IDirect3D9(false); });
    return made;
}

HRESULT Direct3DCreate9Ex(UINT sdkVersion, IDirect3D9Ex** object) {
    if (!object) return D3DERR_INVALIDCALL;
    *object = nullptr;
    if (sdkVersion != D3D_SDK_VERSION || takeCreateFailure()) return D3DERR_NOTAVAILABLE;
    return created([&] { *object = new IDirect3D9Ex(); });
}

IDirect3D9::IDirect3D9(bool ex) : script_(platform::makeCrtShared<Script>()), ex_(ex) {}
IDirect3D9::~IDirect3D9() = default;

HRESULT IDirect3D9::QueryInterface(IID iid, void** object) {
    if (!object) return D3DERR_INVALIDCALL;
    *object = nullptr;
    // The Ex interface is answered only by a factory made as Ex; a plain one leaves the output
    // null and answers E_NOINTERFACE.
    if (iid == IID::Unknown || iid == IID::Direct3D9 || (iid == IID::Direct3D9Ex && ex_)) {
        *object = this;
        // The caller receives a reference of its own and must release it.
        AddRef();
        return D3D_OK;
    }
    return E_NOINTERFACE;
}

UINT IDirect3D9::GetAdapterCount() const { return script_->adapterCount; }

HRESULT IDirect3D9::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) const {
    if (!mode || adapter >= script_->adapterCount || script_->displayModeFails)
        return D3DERR_INVALIDCALL;
    *mode = script_->displayMode;
    return D3D_OK;
}

// The handle is computed from the index: adapter 0 gives 0x10 and adapter 1 gives 0x20, so null is
// left to mean an adapter out of range.
HMONITOR IDirect3D9::GetAdapterMonitor(UINT adapter) const {
    if (adapter >= script_->adapterCount) return nullptr;
    // An opaque token: nothing reads through it.
    return reinterpret_cast<HMONITOR>((static_cast<std::uintptr_t>(adapter) + 1) << 4);
}

HRESULT IDirect3D9::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) const {
    if (!caps || adapter >= script_->adapterCount) return D3DERR_INVALIDCALL;
    *caps = script_->caps;
    // Only the caller's copy is adjusted; the script's caps stay as they were for the next query.
    caps->DeviceType = type;
    caps->AdapterOrdinal = adapter;
    return D3D_OK;
}

// The device type and the adapter format play no part in the answer. A format without a known size
// is an invalid call, while a known one that the script or the usage rules out is merely not
// available: DXT1 as a render target is refused, D24S8 as a depth stencil passes unless the script
// lists it.
HRESULT IDirect3D9::CheckDeviceFormat(UINT adapter, D3DDEVTYPE, D3DFORMAT, DWORD usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) const {
    if (adapter >= script_->adapterCount || formatBits(checkFormat) == 0) return D3DERR_INVALIDCALL;
    const auto& bad = script_->unsupportedFormats;
    if (std::find(bad.begin(), bad.end(), checkFormat) != bad.end()) return D3DERR_NOTAVAILABLE;
    if ((usage & D3DUSAGE_QUERY_SRGBWRITE) && !script_->srgbWriteSupported)
        return D3DERR_NOTAVAILABLE;
    bool depth = isDepthFormat(checkFormat);
    if ((usage & D3DUSAGE_DEPTHSTENCIL) && !depth) return D3DERR_NOTAVAILABLE;
    if ((usage & D3DUSAGE_RENDERTARGET) && (depth || isBlockCompressed(checkFormat)))
        return D3DERR_NOTAVAILABLE;
    if (resourceType == D3DRTYPE_VOLUMETEXTURE && depth) return D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

HRESULT IDirect3D9::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE, D3DFORMAT format, BOOL,
                                               D3DMULTISAMPLE_TYPE multiSample,
                                               DWORD* qualityLevels) const {
    if (adapter >= script_->adapterCount || formatBits(format) == 0) return D3DERR_INVALIDCALL;
    if (multiSample > script_->maxMultiSample || isBlockCompressed(format))
        return D3DERR_NOTAVAILABLE;
    // The output is optional and is written only on success.
    if (qualityLevels) *qualityLevels = 1;
    return D3D_OK;
}

HRESULT IDirect3D9::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) {
    return createDevice(adapter, type, behaviorFlags, params, false, device);
}

HRESULT IDirect3D9Ex::CreateDeviceEx(UINT adapter, D3DDEVTYPE type, HWND, DWORD behaviorFlags,
                                     D3DPRESENT_PARAMETERS* params, D3DDISPLAYMODE*,
                                     IDirect3DDevice9Ex** device) {
    IDirect3DDevice9* made = nullptr;
    HRESULT hr = createDevice(adapter, type, behaviorFlags, params, true, &made);
    // The cast holds because passing true for ex makes createDevice build an IDirect3DDevice9Ex.
    // On failure made is still null, and so is the cast result.
    if (device) *device = static_cast<IDirect3DDevice9Ex*>(made);
    return hr;
}

HRESULT IDirect3D9::createDevice(UINT adapter, D3DDEVTYPE, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* params, bool ex,
                                 IDirect3DDevice9** device) {
    if (!device) return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (!params || adapter >= script_->adapterCount) return D3DERR_INVALIDCALL;
    // Taken after the argument checks, so an invalid call leaves the scripted failure pending for
    // the next valid one.
    if (HRESULT hr = script_->take(Op::CreateDevice); FAILED(hr)) return hr;
    IDirect3DDevice9* made = nullptr;
    if (HRESULT hr = created([&] {
            made = ex ? new IDirect3DDevice9Ex(this, script_, adapter, behaviorFlags, true)
                      : new IDirect3DDevice9(this, script_, adapter, behaviorFlags, false);
        });
        FAILED(hr))
        return hr;
    // A constructed device is not usable until its back buffers exist. If they fail, the device is
    // released here and the caller's pointer stays null.
    if (HRESULT hr = made->createBackBuffers(*params); FAILED(hr)) {
        made->Release();
        return hr;
    }
    *params = made->presentParameters();
    *device = made;
    return D3D_OK;
}

}  // namespace d3d9
