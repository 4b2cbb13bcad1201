// What a device shares with its resources: the call log, the script, resource counts and lock.
#pragma once

#include <memory>
#include <mutex>
#include <new>

#include "platform/crt/crt_alloc.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/draw_backend.h"
#include "platform/d3d9/raster.h"

namespace d3d9 {

// Replaces a held binding, keeping one reference on the new object.
template <typename T>
void rebind(T*& slot, T* object) {
    if (object) object->AddRef();
    if (slot) slot->Release();
    slot = object;
}

struct DeviceState {
    std::shared_ptr<Script> script;
    // The last logLines calls, oldest first; no log when logLines is 0.
    platform::CrtDeque<platform::CrtString> log;
    std::size_t logLines = 0;
    // Live resources made in the default pool by the caller; Reset refuses while any remain.
    unsigned defaultPoolResources = 0;
    // Loss script: remaining DEVICELOST answers, and whether a Reset is awaited.
    bool lost = false;
    unsigned lostAnswers = 0;
    // Made with D3DCREATE_MULTITHREADED: every call on the device and on what it made runs
    // under 'mutex'. Set before the device is handed out and never changed.
    bool multithreaded = false;
    std::recursive_mutex mutex;
    // The draw back end taken when the device was made (draw_backend.h); null: the software.
    DrawBackend* backend = nullptr;
};

// A surface's bytes as the rasteriser and back ends see them, without settling anything.
raster::Image imageOfSurface(IDirect3DSurface9* surface);
// A new value for a surface's generation.
std::uint64_t nextSurfaceGeneration();

// Held for the whole of one public call on a device or one of its objects; takes the device's
// lock only when the device is multithreaded. Recursive, so that calls made inside a call
// (a binding's Release, a texture locking its surface) and destructors run under it too.
class DeviceCallGuard {
public:
    explicit DeviceCallGuard(DeviceState& state)
        : mutex_(state.multithreaded ? &state.mutex : nullptr) {
        if (mutex_) mutex_->lock();
    }
    ~DeviceCallGuard() {
        if (mutex_) mutex_->unlock();
    }
    DeviceCallGuard(const DeviceCallGuard&) = delete;
    DeviceCallGuard& operator=(const DeviceCallGuard&) = delete;

private:
    std::recursive_mutex* mutex_;
};

// Runs a creation: D3D_OK, or E_OUTOFMEMORY when the C runtime cannot hold what it makes.
template <class Make>
HRESULT created(Make&& make) {
    try {
        make();
        return D3D_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// Bytes of one row and of the whole of a width x height image of the format.
UINT rowPitch(D3DFORMAT format, UINT width);
UINT rowCount(D3DFORMAT format, UINT height);
// "#n" for an object, "null" for none; kept in place, so that naming allocates nothing.
struct ObjectName {
    char text[16];
    const char* c_str() const { return text; }
};
ObjectName objectName(const IUnknown* object);

}  // namespace d3d9
