// The one COM layer of the stand-ins: result codes, GUIDs, IUnknown, apartments per thread,
// class registration and CoCreateInstance, and the task allocator.
//
// Contract, in brief:
// - A thread's first CoInitialize / CoInitializeEx answers S_OK, every later one on that thread
//   S_FALSE; each successful call needs one CoUninitialize on the same thread. The count is per
//   thread: another thread starts at zero. A non-null reserved pointer answers E_INVALIDARG; a
//   CoUninitialize without a matching call does nothing.
// - CoCreateInstance answers CO_E_NOTINITIALIZED on a thread without COM, E_POINTER for a null
//   out pointer (which it otherwise clears first), CLASS_E_NOAGGREGATION for an outer object and
//   REGDB_E_CLASSNOTREG for a class nobody registered; otherwise it asks the class's factory.
//   Stand-ins register their classes (registerComClass) before use; registration is
//   process-wide and thread-safe.
// - CoTaskMemAlloc / CoTaskMemFree take C-runtime memory; CoTaskMemFree(null) does nothing.
// - Hooks: a failure for the next CoInitialize calls, a failure for the next CoCreateInstance
//   calls of a class, a failing task allocator,
//   the calling thread's apartment depth and the task allocator's live blocks.
// Any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win32 {

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }

// Apartment kinds of CoInitializeEx (recorded; both behave alike here).
constexpr std::uint32_t COINIT_MULTITHREADED = 0x0;
constexpr std::uint32_t COINIT_APARTMENTTHREADED = 0x2;
constexpr std::uint32_t CLSCTX_INPROC_SERVER = 0x1;

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;

constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i) {
        if (a.Data4[i] != b.Data4[i]) return false;
    }
    return true;
}

// Our own identifier of IUnknown.
extern const IID IID_IUnknown;

class IUnknown {
public:
    virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

HRESULT CoInitializeEx(void* reserved, std::uint32_t coInit);
HRESULT CoInitialize(void* reserved);
void CoUninitialize();

// Makes an object of the class and answers it through the interface asked for (one reference).
using ComClassFactory = HRESULT (*)(const IID& iid, void** out);
// Registers (or replaces) the factory of a class; a null factory removes it.
void registerComClass(const CLSID& clsid, ComClassFactory factory);
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, std::uint32_t context, const IID& iid,
                         void** out);

void* CoTaskMemAlloc(std::size_t size);
void CoTaskMemFree(void* block);

namespace com_hooks {
// The next `count` CoInitialize / CoInitializeEx calls, on any thread, answer `result` and enter
// no apartment (count 0 clears).
void failInitialize(HRESULT result, int count = 1);
// The next `count` CoCreateInstance calls of the class answer `result` (count 0 clears).
void failCreateInstance(const CLSID& clsid, HRESULT result, int count = 1);
// While set, CoTaskMemAlloc answers null.
void setTaskAllocatorFails(bool fails);
// CoInitialize calls not yet matched by CoUninitialize on the calling thread.
int apartmentDepth();
// Task-allocator blocks not yet freed.
long liveTaskBlocks();
// Clears every failure (registrations stay).
void reset();
}  // namespace com_hooks

}  // namespace win32
