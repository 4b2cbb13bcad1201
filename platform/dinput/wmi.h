// Our stand-in for the WMI calls that tell XInput pads apart: the list of plug-and-play device
// identifiers that "Win32_PNPEntity" enumerates. COM itself is the one COM layer of
// platform/win32 (com.h); its names are brought in here.
//
// Contract, in brief:
// - Apartments are per thread (com.h): a thread's first CoInitialize answers S_OK, later ones
//   S_FALSE; each successful call needs one CoUninitialize on that thread; CoCreateInstance on a
//   thread without COM answers CO_E_NOTINITIALIZED.
// - The locator class is registered under CLSID_WbemLocator; CoCreateInstance makes it for
//   IID_IWbemLocator or IID_IUnknown (E_NOINTERFACE otherwise). ConnectServer accepts the
//   namespace "\\.\root\cimv2"; CreateInstanceEnum accepts "Win32_PNPEntity".
// - Every object answers QueryInterface for IID_IUnknown and its own interface, each answer
//   adding a reference; the interface pointer is the object's address.
// - The enumeration hands out one object per device identifier that tests set, up to the count
//   asked for per Next; Next answers WBEM_S_FALSE with fewer than asked (and 0 at the end).
//   Every object has the string property "DeviceID".
// - BSTRs are wide strings from SysAllocString; SysFreeString frees them.
// - Misuse answers as the real calls do: null out-pointers E_POINTER / WBEM_E_INVALID_PARAMETER.
//   Freeing a string that SysAllocString did not hand out (or freeing it twice) aborts.
// - Tests can make a stage fail and can read how many objects and strings are still alive.
// - Objects, strings and the host's lists live in C-runtime memory (platform/crt/crt_alloc.h).
// The objects and the host are used from one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/crt/crt_alloc.h"
#include "platform/win32/com.h"

namespace wmi {

using win32::HRESULT;
using win32::ULONG;
using LONG = std::int32_t;
using DWORD = std::uint32_t;
using OLECHAR = wchar_t;
using BSTR = OLECHAR*;

using win32::CO_E_NOTINITIALIZED;
using win32::E_FAIL;
using win32::E_INVALIDARG;
using win32::E_NOINTERFACE;
using win32::E_OUTOFMEMORY;
using win32::E_POINTER;
using win32::FAILED;
using win32::S_FALSE;
using win32::S_OK;
using win32::SUCCEEDED;
constexpr HRESULT WBEM_S_FALSE = 1;
constexpr HRESULT WBEM_E_INVALID_PARAMETER = static_cast<HRESULT>(0x80041008u);
constexpr LONG WBEM_INFINITE = -1;
constexpr HRESULT WBEM_E_INVALID_CLASS = static_cast<HRESULT>(0x80041010u);
constexpr HRESULT WBEM_E_INVALID_NAMESPACE = static_cast<HRESULT>(0x8004100Eu);
constexpr HRESULT WBEM_E_NOT_FOUND = static_cast<HRESULT>(0x80041002u);

using win32::CLSCTX_INPROC_SERVER;
constexpr DWORD RPC_C_AUTHN_WINNT = 10;
constexpr DWORD RPC_C_AUTHZ_NONE = 0;
constexpr DWORD RPC_C_AUTHN_LEVEL_CALL = 3;
constexpr DWORD RPC_C_IMP_LEVEL_IMPERSONATE = 3;
constexpr DWORD EOAC_NONE = 0;
constexpr LONG WBEM_FLAG_FORWARD_ONLY = 0x20;
constexpr LONG WBEM_FLAG_RETURN_IMMEDIATELY = 0x10;

using win32::CLSID;
using win32::IID;
using win32::IID_IUnknown;
using win32::IUnknown;
// Our own identifiers.
extern const CLSID CLSID_WbemLocator;
extern const IID IID_IWbemLocator;
extern const IID IID_IWbemServices;
extern const IID IID_IEnumWbemClassObject;
extern const IID IID_IWbemClassObject;

using win32::CoCreateInstance;
using win32::CoInitialize;
using win32::CoUninitialize;

BSTR SysAllocString(const OLECHAR* text);
void SysFreeString(BSTR text);

enum VARTYPE : std::uint16_t { VT_EMPTY = 0, VT_NULL = 1, VT_BSTR = 8 };
struct VARIANT {
    VARTYPE vt;
    BSTR bstrVal;
};
void VariantInit(VARIANT* value);
HRESULT VariantClear(VARIANT* value);

// The reference count and QueryInterface shared by the objects below.
class ComObject : public IUnknown, public platform::CrtObject {
public:
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;
    HRESULT QueryInterface(const IID& iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

protected:
    explicit ComObject(const IID& own);
    virtual ~ComObject();

private:
    const IID& own_;
    ULONG count_ = 1;
};

class IWbemClassObject : public ComObject {
public:
    // Only "DeviceID" exists; other names answer WBEM_E_NOT_FOUND. The caller owns the BSTR put
    // in *value (VariantClear frees it). type and flavor, when given, point at LONGs.
    HRESULT Get(const OLECHAR* name, LONG flags, VARIANT* value, void* type, void* flavor);
    explicit IWbemClassObject(platform::CrtWString deviceId)
        : ComObject(IID_IWbemClassObject), deviceId_(std::move(deviceId)) {}

private:
    platform::CrtWString deviceId_;
};

class IEnumWbemClassObject : public ComObject {
public:
    // timeout in milliseconds (recorded, never waited for).
    HRESULT Next(LONG timeout, ULONG count, IWbemClassObject** objects, ULONG* returned);
    explicit IEnumWbemClassObject(platform::CrtVector<platform::CrtWString> ids)
        : ComObject(IID_IEnumWbemClassObject), ids_(std::move(ids)) {}

private:
    platform::CrtVector<platform::CrtWString> ids_;
    std::size_t next_ = 0;
};

class IWbemServices : public ComObject {
public:
    IWbemServices() : ComObject(IID_IWbemServices) {}
    HRESULT CreateInstanceEnum(const BSTR className, LONG flags, void* context,
                               IEnumWbemClassObject** enumerator);
};

class IWbemLocator : public ComObject {
public:
    IWbemLocator() : ComObject(IID_IWbemLocator) {}
    HRESULT ConnectServer(const BSTR networkResource, const BSTR user, const BSTR password,
                          const BSTR locale, LONG securityFlags, const BSTR authority,
                          void* context, IWbemServices** services);
};

HRESULT CoSetProxyBlanket(IUnknown* proxy, DWORD authnService, DWORD authzService,
                          OLECHAR* principalName, DWORD authnLevel, DWORD impLevel, void* authInfo,
                          DWORD capabilities);

// ---------------------------------------------------------------------------------------------
// Scripting for tests

enum class Stage { CoInitialize, CreateLocator, Connect, ProxyBlanket, CreateEnum, Next, Count };

class Host {
public:
    // Clears the device list, the failures and the counters of objects and strings, and
    // registers the locator class again. Apartments stay: they belong to their threads.
    static void reset();
    // The "DeviceID" strings the enumeration hands out, in order.
    static void setDeviceIds(std::vector<std::string> ids);
    // The same from C strings, without the program's allocator (for layers inside the program).
    static void setDeviceIds(const char* const* ids, std::size_t count);
    // The next call of the stage fails (CoInitialize: the next one on any thread, through the COM
    // layer's hook).
    static void failNext(Stage stage);
    // COM objects and BSTRs still alive; CoInitialize calls not yet balanced on the calling
    // thread.
    static int liveObjects();
    static int liveStrings();
    static int comInitDepth();
    // Time-outs passed to Next, in order.
    static std::vector<LONG> nextTimeouts();
};

}  // namespace wmi
