// Pins, the filters RenderFile builds, the DMO wrapper with its property bag, audio renderers and
// the pin and filter enumerators.
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/dshow/dshow_internal.h"

namespace dshow::detail {

namespace {

// Classes of the filters only RenderFile makes; nobody creates them by class.
const CLSID kSourceClass = {
    0x6D0A7F31, 0x52C4, 0x4B19, {0x8E, 0x27, 0x3C, 0x91, 0x0D, 0x64, 0x01, 0x01}};
const CLSID kVideoDecoderClass = {
    0x6D0A7F31, 0x52C4, 0x4B19, {0x8E, 0x27, 0x3C, 0x91, 0x0D, 0x64, 0x01, 0x02}};

// Hands out an interface with a reference that the caller must release. T has to be the interface
// type itself, cast at the call site, since out is untyped and an object with several bases has a
// different address for each.
template <class T>
HRESULT answer(T* object, void** out) {
    object->AddRef();
    *out = object;
    return S_OK;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Pins

HRESULT Pin::QueryInterface(const IID& iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (iid == win32::IID_IUnknown || iid == IID_IPin) return answer(static_cast<IPin*>(this), out);
    return E_NOINTERFACE;
}

// A pin has no count of its own: references go to the filter that owns it, so holding just a pin
// keeps the whole filter alive.
ULONG Pin::AddRef() { return owner->AddRef(); }
ULONG Pin::Release() { return owner->Release(); }

HRESULT Pin::ConnectedTo(IPin** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    Pin* other = peer.load();
    if (other == nullptr) return VFW_E_NOT_CONNECTED;
    other->AddRef();
    *out = other;
    return S_OK;
}

HRESULT Pin::ConnectionMediaType(AM_MEDIA_TYPE* type) {
    if (type == nullptr) return E_POINTER;
    if (peer.load() == nullptr) return VFW_E_NOT_CONNECTED;
    type->majortype = major;
    type->subtype = major;
    return S_OK;
}

HRESULT Pin::QueryDirection(PIN_DIRECTION* out) {
    if (out == nullptr) return E_POINTER;
    *out = direction;
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Filters

Filter::Filter(FilterKind kind, const CLSID& clsid) : kind_(kind), clsid_(clsid) {}

// Answers the two interfaces handled by the base and leaves the rest to queryMore. The out pointer
// is null by then, so an override needs to write it only on success.
HRESULT Filter::QueryInterface(const IID& iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (iid == win32::IID_IUnknown || iid == IID_IBaseFilter)
        return answer(static_cast<IBaseFilter*>(this), out);
    return queryMore(iid, out);
}

HRESULT Filter::queryMore(const IID&, void**) { return E_NOINTERFACE; }

ULONG Filter::AddRef() { return addRef(); }

ULONG Filter::Release() {
    const ULONG left = --refs_;
    if (left == 0) {
        delete this;
        return 0;
    }
    released(left);
    return left;
}

HRESULT Filter::GetClassID(CLSID* clsid) {
    if (clsid == nullptr) return E_POINTER;
    *clsid = clsid_;
    return S_OK;
}

HRESULT Filter::EnumPins(IEnumPins** pins) { return makePinEnumerator(this, pins); }

// Gives the first pin that matches both, or null. A source whose movie has no sound, for example,
// has no audio output, so asking it for PINDIR_OUTPUT with MEDIATYPE_Audio gives null.
Pin* Filter::findPin(PIN_DIRECTION direction, const GUID& major) {
    for (int i = 0; i < pinCount_; ++i) {
        if (pins_[i].direction == direction && pins_[i].major == major) return &pins_[i];
    }
    return nullptr;
}

void Filter::addPin(PIN_DIRECTION direction, const GUID& major) {
    Pin& p = pins_[pinCount_++];
    p.owner = this;
    p.direction = direction;
    p.major = major;
}

SourceFilter::SourceFilter(std::shared_ptr<const Movie> movie)
    : Filter(FilterKind::Source, kSourceClass), movie_(std::move(movie)) {
    addPin(PINDIR_OUTPUT, MEDIATYPE_Video);
    // The test reads movie_ because the movie parameter was moved from and is empty by now. A
    // movie with sound gives two output pins, one without gives one.
    if (movie_->file.hasAudio) addPin(PINDIR_OUTPUT, MEDIATYPE_Audio);
}

VideoDecoderFilter::VideoDecoderFilter() : Filter(FilterKind::VideoDecoder, kVideoDecoderClass) {
    addPin(PINDIR_INPUT, MEDIATYPE_Video);
    addPin(PINDIR_OUTPUT, MEDIATYPE_Video);
}

AudioRendererFilter::AudioRendererFilter(const char16_t* friendlyName)
    : Filter(FilterKind::AudioRenderer, CLSID_DSoundRender) {
    addPin(PINDIR_INPUT, MEDIATYPE_Audio);
    toUtf8(friendlyName, friendlyName_, sizeof friendlyName_);
}

// ---------------------------------------------------------------------------------------------
// The DMO wrapper

DmoWrapperFilter::DmoWrapperFilter() : Filter(FilterKind::AudioDecoder, CLSID_DMOWrapperFilter) {
    addPin(PINDIR_INPUT, MEDIATYPE_Audio);
    addPin(PINDIR_OUTPUT, MEDIATYPE_Audio);
}

// Filter and IPropertyBag each bring their own IUnknown methods. These three overrides serve both,
// so calls through either interface reach the same reference count.
HRESULT DmoWrapperFilter::QueryInterface(const IID& iid, void** out) {
    return Filter::QueryInterface(iid, out);
}
ULONG DmoWrapperFilter::AddRef() { return Filter::AddRef(); }
ULONG DmoWrapperFilter::Release() { return Filter::Release(); }

HRESULT DmoWrapperFilter::queryMore(const IID& iid, void** out) {
    if (iid == IID_IPropertyBag) return answer(static_cast<IPropertyBag*>(this), out);
    return E_NOINTERFACE;
}

// Gives back the value last written under the name, in the type it was written with; whatever type
// the caller set in value is ignored. An unknown name gives E_INVALIDARG.
HRESULT DmoWrapperFilter::Read(const char16_t* name, VARIANT* value, void*) {
    if (name == nullptr || value == nullptr) return E_POINTER;
    if (HRESULT hr = scriptedFailure("Read"); FAILED(hr)) return hr;
    std::lock_guard<std::mutex> lock(mutex_);
    for (int i = 0; i < propertyCount_; ++i) {
        const Property& p = properties_[i];
        if (p.name != name) continue;
        VariantInit(value);
        if (p.vt == VT_BOOL) {
            value->vt = VT_BOOL;
            value->boolVal = p.boolValue ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
        const std::size_t bytes = (p.text.size() + 1) * sizeof(char16_t);
        auto* copy = static_cast<char16_t*>(win32::CoTaskMemAlloc(bytes));
        if (copy == nullptr) return E_OUTOFMEMORY;
        std::memcpy(copy, p.text.c_str(), bytes);
        value->vt = VT_BSTR;
        value->bstrVal = copy;
        return S_OK;
    }
    return E_INVALIDARG;
}

// Changes the entry of that name or adds one at the end. A full table refuses new names with
// E_OUTOFMEMORY but still takes new values for names it holds.
HRESULT DmoWrapperFilter::Write(const char16_t* name, const VARIANT* value) {
    if (name == nullptr || value == nullptr) return E_POINTER;
    if (HRESULT hr = scriptedFailure("Write"); FAILED(hr)) return hr;
    if (value->vt != VT_BOOL && value->vt != VT_BSTR) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mutex_);
    Property* slot = nullptr;
    for (int i = 0; i < propertyCount_; ++i) {
        if (properties_[i].name == name) slot = &properties_[i];
    }
    try {
        if (slot == nullptr) {
            if (propertyCount_ == kProperties) return E_OUTOFMEMORY;
            slot = &properties_[propertyCount_];
            // The name is copied before the count goes up. If the copy throws, the slot stays
            // outside the counted range, and Read and describeWrites do not see it.
            slot->name = name;
            ++propertyCount_;
        }
        slot->vt = value->vt;
        // Whatever is not VARIANT_FALSE counts as true, so a boolVal of 1 is stored as true and
        // Read returns it as VARIANT_TRUE, which is -1.
        slot->boolValue = value->vt == VT_BOOL && value->boolVal != VARIANT_FALSE;
        // A null string is kept as empty text, and a boolean clears the text left by an earlier
        // string under the same name.
        slot->text = value->vt == VT_BSTR && value->bstrVal != nullptr ? value->bstrVal : u"";
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// Appends one item for each property in the order of first writing, such as "Audio Decoder:name=1"
// for a true boolean. Graph::view calls this with the graph's mutex_ held, so code holding the
// bag's lock must not go on to take the graph's.
void DmoWrapperFilter::describeWrites(char* text, std::size_t size, const char* filterName) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int i = 0; i < propertyCount_; ++i) {
        const Property& p = properties_[i];
        char name[64];
        char value[64];
        toUtf8(p.name.c_str(), name, sizeof name);
        if (p.vt == VT_BOOL) {
            std::strcpy(value, p.boolValue ? "1" : "0");
        } else {
            toUtf8(p.text.c_str(), value, sizeof value);
        }
        char item[256];
        std::snprintf(item, sizeof item, "%s:%s=%s", filterName, name, value);
        appendItem(text, size, item);
    }
}

// ---------------------------------------------------------------------------------------------
// Enumerators

namespace {

// Walks a filter's pins by index, without a copy. Its reference on the filter keeps the pins valid
// until the enumerator itself goes.
class PinEnumerator final : public IEnumPins, public Counted {
public:
    explicit PinEnumerator(Filter* filter) : filter_(filter) { filter_->AddRef(); }
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (iid == win32::IID_IUnknown || iid == IID_IEnumPins)
            return answer(static_cast<IEnumPins*>(this), out);
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return addRef(); }
    ULONG Release() override { return release(); }
    // Fills up to count entries and adds a reference to each pin, which the caller releases. S_OK
    // means the full count: asking for 3 from a filter with 2 pins gives 2 and S_FALSE, and the
    // next call gives 0 and S_FALSE. A null fetched is allowed.
    HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) override {
        if (pins == nullptr) return E_POINTER;
        ULONG got = 0;
        while (got < count && next_ < filter_->pinCount()) {
            Pin* p = filter_->pin(next_++);
            p->AddRef();
            pins[got++] = p;
        }
        if (fetched != nullptr) *fetched = got;
        return got == count ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        next_ = 0;
        return S_OK;
    }

private:
    ~PinEnumerator() override { filter_->Release(); }
    Filter* filter_;
    int next_ = 0;
};

// Walks a copy of the list taken when it was made, with a reference on each filter. Filters added
// to or removed from the graph later do not change the walk, and a removed one stays alive until
// the enumerator goes.
class FilterEnumerator final : public IEnumFilters, public Counted {
public:
    explicit FilterEnumerator(const platform::CrtVector<Filter*>& filters) : filters_(filters) {
        for (Filter* f : filters_) f->AddRef();
    }
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (iid == win32::IID_IUnknown || iid == IID_IEnumFilters)
            return answer(static_cast<IEnumFilters*>(this), out);
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return addRef(); }
    ULONG Release() override { return release(); }
    HRESULT Next(ULONG count, IBaseFilter** filters, ULONG* fetched) override {
        if (filters == nullptr) return E_POINTER;
        ULONG got = 0;
        while (got < count && next_ < filters_.size()) {
            Filter* f = filters_[next_++];
            f->AddRef();
            filters[got++] = f;
        }
        if (fetched != nullptr) *fetched = got;
        return got == count ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        next_ = 0;
        return S_OK;
    }

private:
    ~FilterEnumerator() override {
        for (Filter* f : filters_) f->Release();
    }
    platform::CrtVector<Filter*> filters_;
    std::size_t next_ = 0;
};

}  // namespace

// The enumerator's constructor allocates nothing, so a nothrow new is enough, and a failure leaves
// null in the out pointer.
HRESULT makePinEnumerator(Filter* filter, IEnumPins** out) {
    if (out == nullptr) return E_POINTER;
    *out = new (std::nothrow) PinEnumerator(filter);
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Copying the list can throw as well as new, and both end as E_OUTOFMEMORY. The list must not
// change during the copy; Graph::EnumFilters sees to that by holding its mutex_.
HRESULT makeFilterEnumerator(const platform::CrtVector<Filter*>& filters, IEnumFilters** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    try {
        *out = new FilterEnumerator(filters);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Class factories of the filters made by class

namespace {

// Makes the object with one reference, asks it for iid and drops that first reference. On success
// the count goes 1, 2, 1 and the caller owns what is left; for an unknown iid it goes 1, 0, the
// object is destroyed and out stays null.
template <class T, class... Args>
HRESULT createAndQuery(const IID& iid, void** out, Args&&... args) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    T* made = nullptr;
    try {
        made = new T(std::forward<Args>(args)...);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    const HRESULT hr = made->QueryInterface(iid, out);
    made->Release();
    return hr;
}

}  // namespace

HRESULT createDmoWrapper(const IID& iid, void** out) {
    return createAndQuery<DmoWrapperFilter>(iid, out);
}

HRESULT createDefaultAudioRenderer(const IID& iid, void** out) {
    return createAndQuery<AudioRendererFilter>(iid, out, kDefaultRendererName);
}

HRESULT createVmr9(const IID& iid, void** out) { return createAndQuery<Vmr9Filter>(iid, out); }

HRESULT createGraph(const IID& iid, void** out) { return createAndQuery<Graph>(iid, out); }

}  // namespace dshow::detail
