// What a device shares with its resources: the call log, the script and resource counts.
#pragma once

#include <memory>
#include <new>

#include "platform/crt/crt_alloc.h"
#include "platform/d3d9/d3d9.h"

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
