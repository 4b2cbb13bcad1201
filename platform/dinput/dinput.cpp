// DirectInput 8 stand-in: the interface object, device enumeration and creation.
#include "platform/dinput/dinput.h"

#include <cstring>
#include <new>

#include "platform/dinput/registry.h"

namespace dinput {

const GUID IID_IDirectInput8A = {
    0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
// SetDataFormat tells the formats apart by this number, not by address, so the two values must
// stay different.
const DIDATAFORMAT c_dfDIJoystick2 = {1};
const DIDATAFORMAT c_dfDIKeyboard = {2};

bool operator==(const GUID& a, const GUID& b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

// The count starts at 1, so whoever creates an object already owns a reference and needs no
// AddRef.
DWORD IUnknown::AddRef() { return ++count_; }

DWORD IUnknown::Release() {
    // The new count is copied because the member is gone after the delete. The virtual destructor
    // lets a device take itself off the registry.
    const DWORD n = --count_;
    if (n == 0) delete this;
    return n;
}

HRESULT IDirectInput8A::EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKA callback,
                                    void* context, DWORD flags) {
    // Classes 1 and 2 pass this test but match no entry below, so they end in DI_OK without a
    // callback.
    if (callback == nullptr || deviceClass > DI8DEVCLASS_GAMECTRL ||
        (flags != DIEDFL_ALLDEVICES && flags != DIEDFL_ATTACHEDONLY)) {
        return DIERR_INVALIDPARAM;
    }
    Registry& r = Registry::get();
    // One device at a time, so that the callback may create devices or change the hardware.
    for (std::size_t i = 0;; ++i) {
        // Zeroed for each device, which also terminates the names: strncpy writes at most 259 of
        // the 260 characters.
        DIDEVICEINSTANCEA instance{};
        {
            std::lock_guard lock(r.mutex);
            // Skips entries that do not match; stops at the end of the current hardware.
            for (;; ++i) {
                // The base and the pool size are read afresh under the lock at each step, since
                // the last callback may have changed them.
                if (r.base + i >= r.pool.size()) return DI_OK;
                const Entry* e = r.pool[r.base + i].get();
                if (e == nullptr) continue;
                const bool classMatches =
                    deviceClass == DI8DEVCLASS_ALL ||
                    (deviceClass == DI8DEVCLASS_GAMECTRL && e->kind == Kind::Pad) ||
                    (deviceClass == DI8DEVCLASS_KEYBOARD && e->kind == Kind::Keyboard);
                // Leaves i on the matching entry; the outer loop's increment then moves past it.
                if (classMatches && (flags != DIEDFL_ATTACHEDONLY || e->plugged)) break;
            }
            const Entry& e = *r.pool[r.base + i];
            instance.dwSize = sizeof instance;
            instance.guidInstance = e.instance;
            instance.guidProduct = e.product;
            instance.dwDevType = e.devType();
            std::strncpy(instance.tszInstanceName, e.name.c_str(),
                         sizeof instance.tszInstanceName - 1);
            std::strncpy(instance.tszProductName, e.name.c_str(),
                         sizeof instance.tszProductName - 1);
        }
        // The lock is released here, as a callback that calls CreateDevice takes the same mutex.
        if (callback(&instance, context) != DIENUM_CONTINUE) return DI_OK;
    }
}

HRESULT IDirectInput8A::CreateDevice(const GUID& instance, IDirectInputDevice8A** device,
                                     void* outer) {
    Registry& r = Registry::get();
    int found = -1;
    {
        std::lock_guard lock(r.mutex);
        // Comes before the null check on device, so the pointer has to be tested here before it is
        // cleared.
        if (const HRESULT hr = r.takeFailure(Op::CreateDevice); FAILED(hr)) {
            if (device) *device = nullptr;
            return hr;
        }
        if (device == nullptr) return DIERR_INVALIDPARAM;
        *device = nullptr;
        if (outer != nullptr) return DIERR_INVALIDPARAM;
        // Plugged state is not checked, so an unplugged device can be opened; Acquire is what
        // refuses it. The index kept is the position in the whole pool, not relative to base.
        for (std::size_t i = r.base; i < r.pool.size(); ++i) {
            if (r.pool[i] && r.pool[i]->instance == instance) found = static_cast<int>(i);
        }
    }
    // From here on the mutex is free, which the device's constructor needs because it locks it
    // itself.
    if (found < 0) return DIERR_DEVICENOTREG;
    *device = new (std::nothrow) IDirectInputDevice8A(found);
    return *device ? DI_OK : DIERR_OUTOFMEMORY;
}

HRESULT DirectInput8Create(HINSTANCE, DWORD version, const GUID& iid, void** out, void* outer) {
    {
        Registry& r = Registry::get();
        std::lock_guard lock(r.mutex);
        // The scripted failure is consumed in a block of its own, so the mutex is free again
        // before the rest of the call.
        if (const HRESULT hr = r.takeFailure(Op::Create); FAILED(hr)) {
            if (out) *out = nullptr;
            return hr;
        }
    }
    if (out == nullptr) return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (version != DIRECTINPUT_VERSION || !(iid == IID_IDirectInput8A) || outer != nullptr) {
        return DIERR_INVALIDPARAM;
    }
    auto* directInput = new (std::nothrow) IDirectInput8A();
    if (directInput == nullptr) return DIERR_OUTOFMEMORY;
    // Runs only once the arguments are accepted and the object exists, so a refused call does not
    // add the pad.
    plugRunPadFromEnvironment();
    *out = directInput;
    return DI_OK;
}

}  // namespace dinput
