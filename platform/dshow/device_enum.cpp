// The system device enumerator over the audio renderer category: one moniker per entry the hooks
// list, each with a read-only property bag ("FriendlyName") and an audio renderer to bind to.
#include <cstring>
#include <new>

#include "platform/dshow/dshow_internal.h"

namespace dshow::detail {

namespace {

// Answers device enumeration as a chain of small counted objects. createDeviceEnumerator makes the
// enumerator, CreateClassEnumerator takes a snapshot of the hook list, Next turns names of that
// snapshot into monikers, and a moniker binds either to a property bag or to a renderer filter.
// Each object in the chain keeps its own copy of the name or names, so it stays valid after its
// parent is released or the hook list changes. A new object starts with one reference, which is
// either handed to the caller or dropped after QueryInterface has taken the caller's.
class EntryBag final : public IPropertyBag, public Counted {
public:
    explicit EntryBag(const U16String& name) : name_(name) {}
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        // A refused iid leaves *out null and the count untouched. IUnknown gets the IPropertyBag
        // pointer, which serves because that interface derives from it.
        if (!(iid == win32::IID_IUnknown) && !(iid == IID_IPropertyBag)) return E_NOINTERFACE;
        addRef();
        *out = static_cast<IPropertyBag*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return addRef(); }
    ULONG Release() override { return release(); }
    HRESULT Read(const char16_t* name, VARIANT* value, void*) override {
        if (name == nullptr || value == nullptr) return E_POINTER;
        // Asked after the pointer checks, so a call with a null argument does not use up a
        // scripted failure, while a call with an unknown name does.
        if (HRESULT hr = scriptedFailure("Read"); FAILED(hr)) return hr;
        if (U16String(name) != u"FriendlyName") return E_INVALIDARG;
        // The terminator is counted: the 26 characters of "Default DirectSound Device" take 27 * 2
        // = 54 bytes.
        const std::size_t bytes = (name_.size() + 1) * sizeof(char16_t);
        // The caller owns this copy and frees it with VariantClear, which uses CoTaskMemFree, so
        // it must come from the matching allocator. It has no length prefix as a system BSTR has;
        // its end is found by the terminator.
        auto* copy = static_cast<char16_t*>(win32::CoTaskMemAlloc(bytes));
        if (copy == nullptr) return E_OUTOFMEMORY;
        std::memcpy(copy, name_.c_str(), bytes);
        // Overwrites the variant without freeing what it held, so callers pass an empty one. On
        // the failure paths above it is not touched.
        VariantInit(value);
        value->vt = VT_BSTR;
        value->bstrVal = copy;
        return S_OK;
    }
    HRESULT Write(const char16_t*, const VARIANT*) override { return E_FAIL; }

private:
    U16String name_;
};

class Moniker final : public IMoniker, public Counted {
public:
    explicit Moniker(const U16String& name) : name_(name) {}
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (!(iid == win32::IID_IUnknown) && !(iid == IID_IMoniker)) return E_NOINTERFACE;
        addRef();
        *out = static_cast<IMoniker*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return addRef(); }
    ULONG Release() override { return release(); }
    HRESULT BindToStorage(void*, IMoniker*, const IID& iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (HRESULT hr = scriptedFailure("BindToStorage"); FAILED(hr)) return hr;
        if (!(iid == IID_IPropertyBag)) return E_NOINTERFACE;
        EntryBag* bag = nullptr;
        try {
            // The creation reference goes straight to the caller, hence no addRef here.
            bag = new EntryBag(name_);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        *out = static_cast<IPropertyBag*>(bag);
        return S_OK;
    }
    HRESULT BindToObject(void*, IMoniker*, const IID& iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (HRESULT hr = scriptedFailure("BindToObject"); FAILED(hr)) return hr;
        AudioRendererFilter* renderer = nullptr;
        try {
            renderer = new AudioRendererFilter(name_.c_str());
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        // On success the caller holds its own reference and the Release below drops the creation
        // one. For a refused iid that Release is what ends the renderer.
        const HRESULT hr = renderer->QueryInterface(iid, out);
        renderer->Release();
        return hr;
    }

private:
    U16String name_;
};

class MonikerEnumerator final : public IEnumMoniker, public Counted {
public:
    explicit MonikerEnumerator(platform::CrtVector<U16String> names) : names_(std::move(names)) {}
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (!(iid == win32::IID_IUnknown) && !(iid == IID_IEnumMoniker)) return E_NOINTERFACE;
        addRef();
        *out = static_cast<IEnumMoniker*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return addRef(); }
    ULONG Release() override { return release(); }
    // With three names and a count of 2, successive calls give two monikers and S_OK, one and
    // S_FALSE, then none and S_FALSE. Array slots past the fetched number are not written.
    HRESULT Next(ULONG count, IMoniker** monikers, ULONG* fetched) override {
        if (monikers == nullptr) return E_POINTER;
        ULONG got = 0;
        while (got < count && next_ < names_.size()) {
            Moniker* m = new (std::nothrow) Moniker(names_[next_]);
            if (m == nullptr) break;
            // Advances only once the moniker exists, so an entry whose allocation failed is
            // offered again by the next call.
            ++next_;
            monikers[got++] = m;
        }
        if (fetched != nullptr) *fetched = got;
        return got == count ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        // Restarts over the same snapshot; the hook list is not read again.
        next_ = 0;
        return S_OK;
    }

private:
    platform::CrtVector<U16String> names_;
    std::size_t next_ = 0;
};

class DeviceEnumerator final : public ICreateDevEnum, public Counted {
public:
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (!(iid == win32::IID_IUnknown) && !(iid == IID_ICreateDevEnum)) return E_NOINTERFACE;
        addRef();
        *out = static_cast<ICreateDevEnum*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return addRef(); }
    ULONG Release() override { return release(); }
    HRESULT CreateClassEnumerator(const CLSID& category, IEnumMoniker** out, DWORD) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (HRESULT hr = scriptedFailure("CreateClassEnumerator"); FAILED(hr)) return hr;
        // S_FALSE passes a SUCCEEDED test, so callers have to compare with S_OK or check *out,
        // which stays null here and for an empty list.
        if (!(category == CLSID_AudioRendererCategory)) return S_FALSE;
        try {
            platform::CrtVector<U16String> names = audioRendererNames();
            if (names.empty()) return S_FALSE;
            *out = new MonikerEnumerator(std::move(names));
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }
};

}  // namespace

HRESULT createDeviceEnumerator(const IID& iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    DeviceEnumerator* made = new (std::nothrow) DeviceEnumerator();
    if (made == nullptr) return E_OUTOFMEMORY;
    const HRESULT hr = made->QueryInterface(iid, out);
    made->Release();
    return hr;
}

}  // namespace dshow::detail
