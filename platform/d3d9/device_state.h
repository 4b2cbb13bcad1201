// What a device shares with its resources: the call log, the script and resource counts.
#pragma once

#include <memory>
#include <string>
#include <vector>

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
    std::vector<std::string> log;
    // Live resources made in the default pool by the caller; Reset refuses while any remain.
    unsigned defaultPoolResources = 0;
    // Loss script: remaining DEVICELOST answers, and whether a Reset is awaited.
    bool lost = false;
    unsigned lostAnswers = 0;
};

// Bytes of one row and of the whole of a width x height image of the format.
UINT rowPitch(D3DFORMAT format, UINT width);
UINT rowCount(D3DFORMAT format, UINT height);
// "#n" for an object, "null" for none.
std::string objectName(const IUnknown* object);

}  // namespace d3d9
