// WMI stand-in on the COM layer: the plug-and-play device list, with object and string
// accounting.
#include "platform/dinput/wmi.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <new>

namespace wmi {

// Serves a plug-and-play identifier walk from memory: the locator makes the services, the services
// make an enumerator, and the enumerator makes one object per identifier. One shared state holds
// the identifier list, the scripted failures and the tables of live objects and strings. Each step
// looks for a scripted failure before it judges its arguments, so a due failure wins over misuse.
// Constructors and SysAllocString enter addresses in the tables; destructors and SysFreeString
// take them out.
const CLSID CLSID_WbemLocator = {
    0x5A0C9E11, 0x3B2D, 0x4F61, {0x9A, 0x10, 0x00, 0x7A, 0x64, 0x55, 0x57, 0x01}};
const IID IID_IWbemLocator = {
    0x5A0C9E11, 0x3B2D, 0x4F61, {0x9A, 0x10, 0x00, 0x7A, 0x64, 0x55, 0x57, 0x02}};
const IID IID_IWbemServices = {
    0x5A0C9E11, 0x3B2D, 0x4F61, {0x9A, 0x10, 0x00, 0x7A, 0x64, 0x55, 0x57, 0x03}};
const IID IID_IEnumWbemClassObject = {
    0x5A0C9E11, 0x3B2D, 0x4F61, {0x9A, 0x10, 0x00, 0x7A, 0x64, 0x55, 0x57, 0x04}};
const IID IID_IWbemClassObject = {
    0x5A0C9E11, 0x3B2D, 0x4F61, {0x9A, 0x10, 0x00, 0x7A, 0x64, 0x55, 0x57, 0x05}};

namespace {

// The CoInitialize slot is included but stays at zero, because failNext passes that stage to the
// COM layer's hook.
constexpr auto kStages = static_cast<std::size_t>(Stage::Count);

struct HostState {
    platform::CrtVector<platform::CrtWString> ids;
    std::array<unsigned, kStages> failures{};
    // Objects and strings alive, each with the generation (reset count) it was made in; only
    // those of the current generation are counted, so leftovers of an earlier test do not show.
    unsigned generation = 0;
    platform::CrtUnorderedMap<const IUnknown*, unsigned> objects;
    platform::CrtUnorderedMap<const OLECHAR*, unsigned> strings;
    // Lets reset withdraw the hook's failure only when this host asked for it.
    bool coInitializeFails = false;  // a failure handed to the COM layer's hook
    platform::CrtVector<LONG> timeouts;
};

// Built on first call, so code that runs during static initialization finds it ready.
HostState& host() {
    static HostState state;
    return state;
}

bool takeFailure(Stage stage) {
    unsigned& times = host().failures[static_cast<std::size_t>(stage)];
    if (times == 0) return false;
    --times;
    return true;
}

// Entries of older generations stay in the map but do not count: after one reset, those marked 0
// are skipped and those marked 1 counted.
template <typename Map>
int countCurrent(const Map& map) {
    int n = 0;
    for (const auto& [key, generation] : map) n += generation == host().generation ? 1 : 0;
    return n;
}

bool sameText(const OLECHAR* a, const OLECHAR* b) {
    for (; *a != 0 && *b != 0; ++a, ++b) {
        if (std::towlower(static_cast<wint_t>(*a)) != std::towlower(static_cast<wint_t>(*b)))
            return false;
    }
    // Equal only if both strings ended together: "root" against "root\cimv2" stops at a terminator
    // facing a backslash and answers false.
    return *a == *b;
}

}  // namespace

BSTR SysAllocString(const OLECHAR* text) {
    if (text == nullptr) return nullptr;
    const std::size_t length = std::wcslen(text);
    auto* copy = static_cast<OLECHAR*>(std::malloc((length + 1) * sizeof(OLECHAR)));
    if (copy == nullptr) return nullptr;
    std::wmemcpy(copy, text, length + 1);
    // The entry is what later allows SysFreeString to accept this address.
    host().strings[copy] = host().generation;
    return copy;
}

void SysFreeString(BSTR text) {
    if (text == nullptr) return;
    // The erase is also the check: a foreign or already freed address has no entry, so the program
    // aborts before std::free sees it. Strings from before a reset still have theirs.
    if (host().strings.erase(text) == 0) {
        std::fprintf(stderr, "wmi::SysFreeString: not a live string from SysAllocString\n");
        std::abort();
    }
    std::free(text);
}

// Overwrites without freeing, so it suits raw memory; a VARIANT that holds a string needs
// VariantClear instead.
void VariantInit(VARIANT* value) { *value = {VT_EMPTY, nullptr}; }

HRESULT VariantClear(VARIANT* value) {
    if (value == nullptr) return E_INVALIDARG;
    if (value->vt == VT_BSTR) SysFreeString(value->bstrVal);
    *value = {VT_EMPTY, nullptr};
    return S_OK;
}

ComObject::ComObject(const IID& own) : own_(own) {
    // The key is the IUnknown address, the same pointer that CoSetProxyBlanket looks up. The count
    // starts at 1, which is the creator's reference.
    host().objects[static_cast<const IUnknown*>(this)] = host().generation;
}
ComObject::~ComObject() { host().objects.erase(static_cast<const IUnknown*>(this)); }

HRESULT ComObject::QueryInterface(const IID& iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (!(iid == IID_IUnknown) && !(iid == own_)) return E_NOINTERFACE;
    AddRef();
    *out = static_cast<IUnknown*>(this);
    return S_OK;
}

ULONG ComObject::AddRef() { return ++count_; }

ULONG ComObject::Release() {
    // The count is copied first because the member is gone after delete.
    const ULONG n = --count_;
    if (n == 0) delete this;
    return n;
}

HRESULT IWbemClassObject::Get(const OLECHAR* name, LONG flags, VARIANT* value, void* type,
                              void* flavor) {
    if (name == nullptr || value == nullptr || flags != 0) return WBEM_E_INVALID_PARAMETER;
    if (!sameText(name, L"DeviceID")) return WBEM_E_NOT_FOUND;
    // Each call makes a new string. *value is overwritten without being cleared, so a reused
    // VARIANT must be cleared first; on an error it is left untouched.
    const BSTR text = SysAllocString(deviceId_.c_str());
    if (text == nullptr) return E_OUTOFMEMORY;
    *value = {VT_BSTR, text};
    if (type != nullptr) *static_cast<LONG*>(type) = 8;  // a string
    if (flavor != nullptr) *static_cast<LONG*>(flavor) = 0;
    return S_OK;
}

HRESULT IEnumWbemClassObject::Next(LONG timeout, ULONG count, IWbemClassObject** objects,
                                   ULONG* returned) {
    // Recorded before any check, so failed and rejected calls show up in nextTimeouts too.
    host().timeouts.push_back(timeout);
    if (returned != nullptr) *returned = 0;
    if (takeFailure(Stage::Next)) return E_FAIL;
    if (objects == nullptr || returned == nullptr || timeout < WBEM_INFINITE) {
        return WBEM_E_INVALID_PARAMETER;
    }
    // With 45 identifiers and a count of 20, successive calls return 20, 20, 5 and 0.
    while (*returned < count && next_ < ids_.size()) {
        auto* object = new (std::nothrow) IWbemClassObject(ids_[next_]);
        // next_ has not moved yet, so the next call tries the same identifier again.
        if (object == nullptr) break;
        ++next_;
        objects[(*returned)++] = object;
    }
    // A full batch answers S_OK even if it took the last identifier; the end shows only on the
    // following call.
    return *returned < count ? WBEM_S_FALSE : S_OK;
}

HRESULT IWbemServices::CreateInstanceEnum(const BSTR className, LONG, void*,
                                          IEnumWbemClassObject** enumerator) {
    if (enumerator != nullptr) *enumerator = nullptr;
    if (takeFailure(Stage::CreateEnum)) return E_FAIL;
    if (className == nullptr || enumerator == nullptr) return WBEM_E_INVALID_PARAMETER;
    // The enumerator receives its own copy of the list, so a later setDeviceIds does not change a
    // walk under way.
    if (!sameText(className, L"Win32_PNPEntity")) return WBEM_E_INVALID_CLASS;
    *enumerator = new (std::nothrow) IEnumWbemClassObject(host().ids);
    return *enumerator ? S_OK : E_OUTOFMEMORY;
}

HRESULT IWbemLocator::ConnectServer(const BSTR networkResource, const BSTR, const BSTR, const BSTR,
                                    LONG, const BSTR, void*, IWbemServices** services) {
    if (services != nullptr) *services = nullptr;
    if (takeFailure(Stage::Connect)) return E_FAIL;
    if (networkResource == nullptr || services == nullptr) return WBEM_E_INVALID_PARAMETER;
    // Both spellings are accepted, in any letter case; the credentials, locale and flags are
    // ignored.
    if (!sameText(networkResource, L"\\\\.\\root\\cimv2") &&
        !sameText(networkResource, L"root\\cimv2")) {
        return WBEM_E_INVALID_NAMESPACE;
    }
    *services = new (std::nothrow) IWbemServices();
    return *services ? S_OK : E_OUTOFMEMORY;
}

namespace {

HRESULT createLocator(const IID& iid, void** out) {
    if (takeFailure(Stage::CreateLocator)) return E_FAIL;
    auto* locator = new (std::nothrow) IWbemLocator();
    if (locator == nullptr) return E_OUTOFMEMORY;
    // On success the query raises the count to 2 and the Release below leaves the caller's 1. On a
    // refused interface the count is still 1, so that Release destroys the locator.
    const HRESULT hr = locator->QueryInterface(iid, out);
    locator->Release();
    return hr;
}

// Registers the locator class when the program loads this file.
struct LocatorRegistration {
    LocatorRegistration() { win32::registerComClass(CLSID_WbemLocator, &createLocator); }
} g_locatorRegistration;

}  // namespace

HRESULT CoSetProxyBlanket(IUnknown* proxy, DWORD, DWORD, OLECHAR*, DWORD, DWORD, void*, DWORD) {
    if (takeFailure(Stage::ProxyBlanket)) return E_FAIL;
    // Only the address is looked up, so an object that has been destroyed is refused without being
    // touched.
    if (proxy == nullptr || host().objects.count(proxy) == 0) return E_INVALIDARG;
    return S_OK;
}

void Host::reset() {
    HostState& h = host();
    h.ids.clear();
    h.failures = {};
    // The tables are not emptied: a string kept across a reset must still be found when it is
    // freed, or SysFreeString would abort.
    ++h.generation;
    h.timeouts.clear();
    if (h.coInitializeFails) win32::com_hooks::failInitialize(S_OK, 0);
    h.coInitializeFails = false;
    win32::registerComClass(CLSID_WbemLocator, &createLocator);
}

void Host::setDeviceIds(std::vector<std::string> ids) {
    host().ids.clear();
    for (const std::string& id : ids) {
        platform::CrtWString wide;
        // Bytes are widened one by one, not decoded. The unsigned cast keeps 0xE9 as 0x00E9
        // instead of extending its sign.
        for (const char c : id) wide.push_back(static_cast<OLECHAR>(static_cast<unsigned char>(c)));
        host().ids.push_back(std::move(wide));
    }
}

void Host::setDeviceIds(const char* const* ids, std::size_t count) {
    host().ids.clear();
    for (std::size_t i = 0; i < count; ++i) {
        platform::CrtWString wide;
        // A null entry becomes an empty identifier, so the list still has count entries.
        for (const char* c = ids[i]; c != nullptr && *c != '\0'; ++c)
            wide.push_back(static_cast<OLECHAR>(static_cast<unsigned char>(*c)));
        host().ids.push_back(std::move(wide));
    }
}

void Host::failNext(Stage stage) {
    if (stage >= Stage::Count) {
        std::fprintf(stderr, "wmi::Host::failNext: no such stage\n");
        std::abort();
    }
    if (stage == Stage::CoInitialize) {
        host().coInitializeFails = true;
        win32::com_hooks::failInitialize(E_FAIL, 1);
        return;
    }
    // Calls add up: two for one stage make its next two calls fail.
    ++host().failures[static_cast<std::size_t>(stage)];
}

int Host::liveObjects() { return countCurrent(host().objects); }
int Host::liveStrings() { return countCurrent(host().strings); }
int Host::comInitDepth() { return win32::com_hooks::apartmentDepth(); }
std::vector<LONG> Host::nextTimeouts() { return {host().timeouts.begin(), host().timeouts.end()}; }

}  // namespace wmi
