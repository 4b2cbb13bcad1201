// Our stand-in for the COM and WMI calls that tell XInput pads apart: the list of plug-and-play
// device identifiers that "Win32_PNPEntity" enumerates.
//
// Contract, in brief:
// - CoInitialize answers S_OK the first time on a thread and S_FALSE when COM is already
//   initialised there; each successful call needs one CoUninitialize.
// - CoCreateInstance makes a locator for CLSID_WbemLocator / IID_IWbemLocator; ConnectServer
//   accepts the namespace "\\.\root\cimv2"; CreateInstanceEnum accepts "Win32_PNPEntity".
// - The enumeration hands out one object per device identifier that tests set, up to the count
//   asked for per Next; Next answers WBEM_S_FALSE with fewer than asked (and 0 at the end).
//   Every object has the string property "DeviceID".
// - BSTRs are wide strings from SysAllocString; SysFreeString frees them.
// - Misuse answers as the real calls do: CoCreateInstance before CoInitialize
//   CO_E_NOTINITIALIZED, null out-pointers E_POINTER / WBEM_E_INVALID_PARAMETER. Freeing a string
//   that SysAllocString did not hand out (or freeing it twice) aborts.
// - Tests can make a stage fail and can read how many objects and strings are still alive.
// - Objects, strings and the host's lists live in C-runtime memory (platform/crt/crt_alloc.h).
// Used from one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/crt/crt_alloc.h"

namespace wmi {

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using DWORD = std::uint32_t;
using OLECHAR = wchar_t;
using BSTR = OLECHAR*;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT WBEM_S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
constexpr HRESULT WBEM_E_INVALID_PARAMETER = static_cast<HRESULT>(0x80041008u);
constexpr LONG WBEM_INFINITE = -1;
constexpr HRESULT WBEM_E_INVALID_CLASS = static_cast<HRESULT>(0x80041010u);
constexpr HRESULT WBEM_E_INVALID_NAMESPACE = static_cast<HRESULT>(0x8004100Eu);
constexpr HRESULT WBEM_E_NOT_FOUND = static_cast<HRESULT>(0x80041002u);
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }

constexpr DWORD CLSCTX_INPROC_SERVER = 1;
constexpr DWORD RPC_C_AUTHN_WINNT = 10;
constexpr DWORD RPC_C_AUTHZ_NONE = 0;
constexpr DWORD RPC_C_AUTHN_LEVEL_CALL = 3;
constexpr DWORD RPC_C_IMP_LEVEL_IMPERSONATE = 3;
constexpr DWORD EOAC_NONE = 0;
constexpr LONG WBEM_FLAG_FORWARD_ONLY = 0x20;
constexpr LONG WBEM_FLAG_RETURN_IMMEDIATELY = 0x10;

enum class CLSID { WbemLocator };
enum class IID { IWbemLocator };

BSTR SysAllocString(const OLECHAR* text);
void SysFreeString(BSTR text);

enum VARTYPE : std::uint16_t { VT_EMPTY = 0, VT_NULL = 1, VT_BSTR = 8 };
struct VARIANT {
    VARTYPE vt;
    BSTR bstrVal;
};
void VariantInit(VARIANT* value);
HRESULT VariantClear(VARIANT* value);

class IUnknown : public platform::CrtObject {
public:
    IUnknown(const IUnknown&) = delete;
    IUnknown& operator=(const IUnknown&) = delete;
    virtual ULONG AddRef();
    virtual ULONG Release();

protected:
    IUnknown();
    virtual ~IUnknown();
    ULONG count_ = 1;
};

class IWbemClassObject : public IUnknown {
public:
    // Only "DeviceID" exists; other names answer WBEM_E_NOT_FOUND. The caller owns the BSTR put
    // in *value (VariantClear frees it). type and flavor, when given, point at LONGs.
    HRESULT Get(const OLECHAR* name, LONG flags, VARIANT* value, void* type, void* flavor);
    explicit IWbemClassObject(platform::CrtWString deviceId) : deviceId_(std::move(deviceId)) {}

private:
    platform::CrtWString deviceId_;
};

class IEnumWbemClassObject : public IUnknown {
public:
    // timeout in milliseconds (recorded, never waited for).
    HRESULT Next(LONG timeout, ULONG count, IWbemClassObject** objects, ULONG* returned);
    explicit IEnumWbemClassObject(platform::CrtVector<platform::CrtWString> ids)
        : ids_(std::move(ids)) {}

private:
    platform::CrtVector<platform::CrtWString> ids_;
    std::size_t next_ = 0;
};

class IWbemServices : public IUnknown {
public:
    HRESULT CreateInstanceEnum(const BSTR className, LONG flags, void* context,
                               IEnumWbemClassObject** enumerator);
};

class IWbemLocator : public IUnknown {
public:
    HRESULT ConnectServer(const BSTR networkResource, const BSTR user, const BSTR password,
                          const BSTR locale, LONG securityFlags, const BSTR authority,
                          void* context, IWbemServices** services);
};

HRESULT CoInitialize(void* reserved);
void CoUninitialize();
HRESULT CoCreateInstance(CLSID clsid, IUnknown* outer, DWORD context, IID iid, void** out);
HRESULT CoSetProxyBlanket(IUnknown* proxy, DWORD authnService, DWORD authzService,
                          OLECHAR* principalName, DWORD authnLevel, DWORD impLevel,
                          void* authInfo, DWORD capabilities);

// ---------------------------------------------------------------------------------------------
// Scripting for tests

enum class Stage { CoInitialize, CreateLocator, Connect, ProxyBlanket, CreateEnum, Next, Count };

class Host {
public:
    // Clears the device list, the failures and the counters.
    static void reset();
    // The "DeviceID" strings the enumeration hands out, in order.
    static void setDeviceIds(std::vector<std::string> ids);
    // The same from C strings, without the program's allocator (for layers inside the program).
    static void setDeviceIds(const char* const* ids, std::size_t count);
    // The next call of the stage fails.
    static void failNext(Stage stage);
    // COM objects and BSTRs still alive; CoInitialize calls not yet balanced.
    static int liveObjects();
    static int liveStrings();
    static int comInitDepth();
    // Time-outs passed to Next, in order.
    static std::vector<LONG> nextTimeouts();
};

}  // namespace wmi
