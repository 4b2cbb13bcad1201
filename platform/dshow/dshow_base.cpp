// Identifiers, variants, class registration, the platform clock in media units and the hooks of
// the DirectShow stand-in.
#include <cstring>
#include <mutex>

#include "platform/dshow/dshow_internal.h"

namespace dshow {

// Our own identifiers, one family: the last byte tells them apart.
#define DSHOW_GUID(name, n) \
    const GUID name = {0x6D0A7F31, 0x52C4, 0x4B19, {0x8E, 0x27, 0x3C, 0x91, 0x0D, 0x64, 0x00, n}}

DSHOW_GUID(CLSID_FilterGraph, 0x01);
DSHOW_GUID(CLSID_VideoMixingRenderer9, 0x02);
DSHOW_GUID(CLSID_SystemDeviceEnum, 0x03);
DSHOW_GUID(CLSID_AudioRendererCategory, 0x04);
DSHOW_GUID(CLSID_DMOWrapperFilter, 0x05);
DSHOW_GUID(CLSID_DSoundRender, 0x06);
// These constants have external linkage only because the header declares them extern first; a
// plain const at namespace scope would be private to this file.
DSHOW_GUID(IID_IBaseFilter, 0x10);
DSHOW_GUID(IID_IPin, 0x11);
DSHOW_GUID(IID_IEnumPins, 0x12);
DSHOW_GUID(IID_IEnumFilters, 0x13);
DSHOW_GUID(IID_IGraphBuilder, 0x14);
DSHOW_GUID(IID_IMediaControl, 0x15);
DSHOW_GUID(IID_IMediaSeeking, 0x16);
DSHOW_GUID(IID_IBasicAudio, 0x17);
DSHOW_GUID(IID_IVMRFilterConfig9, 0x18);
DSHOW_GUID(IID_IVMRSurfaceAllocatorNotify9, 0x19);
DSHOW_GUID(IID_IVMRSurfaceAllocator9, 0x1A);
DSHOW_GUID(IID_IVMRImagePresenter9, 0x1B);
DSHOW_GUID(IID_ICreateDevEnum, 0x1C);
DSHOW_GUID(IID_IEnumMoniker, 0x1D);
DSHOW_GUID(IID_IMoniker, 0x1E);
DSHOW_GUID(IID_IPropertyBag, 0x1F);
DSHOW_GUID(MEDIATYPE_Video, 0x20);
DSHOW_GUID(MEDIATYPE_Audio, 0x21);
DSHOW_GUID(TIME_FORMAT_MEDIA_TIME, 0x22);
DSHOW_GUID(TIME_FORMAT_BYTE, 0x23);

#undef DSHOW_GUID

void VariantInit(VARIANT* v) {
    if (v == nullptr) return;
    v->vt = VT_EMPTY;
    v->boolVal = 0;
    v->bstrVal = nullptr;
}

// The variant must have been through VariantInit or been filled by a read, since a stray VT_BSTR
// tag would free a wild pointer. Clearing twice is harmless: the first call leaves VT_EMPTY.
HRESULT VariantClear(VARIANT* v) {
    if (v == nullptr) return win32::E_INVALIDARG;
    if (v->vt == VT_BSTR) win32::CoTaskMemFree(v->bstrVal);
    VariantInit(v);
    return win32::S_OK;
}

void registerDShowClasses() {
    static std::once_flag once;
    // Concurrent callers wait here until the first has registered everything.
    // CLSID_AudioRendererCategory gets no factory, as it is only an argument to
    // CreateClassEnumerator.
    std::call_once(once, [] {
        win32::registerComClass(CLSID_FilterGraph, &detail::createGraph);
        win32::registerComClass(CLSID_VideoMixingRenderer9, &detail::createVmr9);
        win32::registerComClass(CLSID_SystemDeviceEnum, &detail::createDeviceEnumerator);
        win32::registerComClass(CLSID_DMOWrapperFilter, &detail::createDmoWrapper);
        win32::registerComClass(CLSID_DSoundRender, &detail::createDefaultAudioRenderer);
    });
}

namespace {
// Whoever names a class of the stand-in links this file: its classes are then registered.
const bool g_registered = (registerDShowClasses(), true);
}  // namespace

namespace detail {

const char16_t kDefaultRendererName[] = u"Default DirectSound Device";

namespace {

constexpr int kFailureSlots = 16;

// A slot with count 0 is free for another method, even though it may still carry the name it last
// served.
struct Failure {
    char method[48];
    HRESULT result;
    int count;
};

struct HookState : platform::CrtObject {
    // Settings; taken last, never while calling out.
    std::mutex mutex;
    Failure failures[kFailureSlots] = {};
    int intermediate = 1;
    bool byteFormat = false;
    platform::CrtVector<U16String> renderers;
    // Tells "never set" from "set to nothing": without it, emptying the list would bring the
    // default entry back.
    bool renderersSet = false;
    // The last graph; taken before a graph's own lock.
    std::mutex graphMutex;
    // Not a reference: the graph's lifetime does not depend on it, so it may be followed only
    // under graphMutex.
    Graph* lastGraph = nullptr;
};

// Built on first use, so static initializers elsewhere may call in before this file's own have
// run.
HookState& hooks() {
    // C-runtime memory, never destroyed: threads may outlive statics.
    static HookState* s = new HookState();
    return *s;
}

std::atomic<long> g_liveObjects{0};

}  // namespace

void objectMade() { ++g_liveObjects; }
void objectGone() { --g_liveObjects; }

// Each match uses up one count: after failCall("Read", E_FAIL, 2) two reads fail and the third
// gets S_OK. Callers test with FAILED, so a scripted success code changes nothing for them.
HRESULT scriptedFailure(const char* method) {
    HookState& s = hooks();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (Failure& f : s.failures) {
        if (f.count > 0 && std::strcmp(f.method, method) == 0) {
            --f.count;
            return f.result;
        }
    }
    return S_OK;
}

int intermediateQueries() {
    HookState& s = hooks();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.intermediate;
}

bool byteFormatAllowed() {
    HookState& s = hooks();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.byteFormat;
}

// Returns a copy made under the lock, so an enumerator can walk it while a hook replaces the list.
platform::CrtVector<U16String> audioRendererNames() {
    HookState& s = hooks();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.renderersSet) return {U16String(kDefaultRendererName)};
    return s.renderers;
}

void toUtf8(const char16_t* text, char* out, std::size_t size) {
    if (size == 0) return;
    out[0] = '\0';
    if (text == nullptr) return;
    // The length -1 means "up to the terminator", so the result counts the terminating zero;
    // strlen below takes it off again.
    const int needed = win32::WideCharToMultiByte(win32::CP_UTF8, text, -1, nullptr, 0);
    if (needed <= 0) return;
    platform::CrtString whole(static_cast<std::size_t>(needed), '\0');
    if (win32::WideCharToMultiByte(win32::CP_UTF8, text, -1, whole.data(), needed) <= 0) return;
    std::size_t length = std::strlen(whole.c_str());
    if (length >= size) {
        // Steps back while the first dropped byte continues a character. "aé" is 61 C3 A9; with
        // size 3 the length starts at 2, where A9 is a continuation, and falls to 1, giving "a".
        length = size - 1;
        // Never cut a character in two.
        while (length > 0 && (static_cast<unsigned char>(whole[length]) & 0xC0) == 0x80) --length;
    }
    std::memcpy(out, whole.data(), length);
    out[length] = '\0';
}

void appendItem(char* text, std::size_t size, const char* item) {
    const std::size_t used = std::strlen(text);
    const std::size_t extra = std::strlen(item) + (used > 0 ? 1 : 0);
    // An item that does not fit is left out whole, never cut. With size 8, "abc" plus "def" needs
    // 3 + 4 + 1 = 8 and fits; "defg" would not.
    if (used + extra + 1 > size) return;
    if (used > 0) text[used] = '|';
    std::memcpy(text + used + (used > 0 ? 1 : 0), item, std::strlen(item) + 1);
}

// The result is in units of 100 ns, the unit of media time.
LONGLONG clockNow() {
    win32::LONGLONG frequency = 0;
    win32::LONGLONG ticks = 0;
    if (win32::QueryPerformanceFrequency(&frequency) && frequency > 0 &&
        win32::QueryPerformanceCounter(&ticks)) {
        // Whole seconds and the rest apart, so that nothing overflows.
        const LONGLONG seconds = ticks / frequency;
        // At 3,000,000 ticks a second, 7,500,000 ticks are 2 seconds and a rest of 1,500,000:
        // 20,000,000 + 5,000,000 units, or 2.5 s.
        const LONGLONG rest = ticks % frequency;
        return seconds * 10'000'000 + rest * 10'000'000 / frequency;
    }
    // Milliseconds to 100 ns; the cast comes first so that the product is computed in 64 bits.
    return static_cast<LONGLONG>(win32::GetTickCount()) * 10'000;
}

void graphMade(Graph* graph) {
    HookState& s = hooks();
    std::lock_guard<std::mutex> lock(s.graphMutex);
    s.lastGraph = graph;
}

void graphGone(Graph* graph) {
    HookState& s = hooks();
    std::lock_guard<std::mutex> lock(s.graphMutex);
    // The comparison keeps the end of an older graph from clearing the entry of a newer one.
    if (s.lastGraph == graph) s.lastGraph = nullptr;
}

}  // namespace detail

namespace dshow_hooks {

using detail::hooks;

void setAudioRenderers(const char16_t* const* names, int count) {
    registerDShowClasses();
    detail::HookState& s = hooks();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.renderers.clear();
    // A null name becomes an empty entry, keeping the others at their positions. A count of zero
    // or below leaves the list empty.
    for (int i = 0; i < count; ++i) s.renderers.emplace_back(names[i] != nullptr ? names[i] : u"");
    s.renderersSet = true;
}

void failCall(const char* method, HRESULT result, int count) {
    registerDShowClasses();
    if (method == nullptr) return;
    detail::HookState& s = hooks();
    std::lock_guard<std::mutex> lock(s.mutex);
    detail::Failure* slot = nullptr;
    // A slot already bearing the name is taken first, so a method never has two entries and a new
    // call replaces the old script instead of adding to it.
    for (detail::Failure& f : s.failures) {
        if (std::strcmp(f.method, method) == 0) {
            slot = &f;
            break;
        }
    }
    if (slot == nullptr) {
        for (detail::Failure& f : s.failures) {
            if (f.count == 0) {
                slot = &f;
                break;
            }
        }
    }
    // With all sixteen slots still counting for other methods the request is dropped.
    if (slot == nullptr) return;
    std::strncpy(slot->method, method, sizeof slot->method - 1);
    slot->method[sizeof slot->method - 1] = '\0';
    slot->result = result;
    slot->count = count > 0 ? count : 0;
}

void setIntermediateQueries(int count) {
    registerDShowClasses();
    detail::HookState& s = hooks();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.intermediate = count > 0 ? count : 0;
}

void setByteFormatAllowed(bool allowed) {
    registerDShowClasses();
    detail::HookState& s = hooks();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.byteFormat = allowed;
}

GraphView lastGraph() {
    registerDShowClasses();
    GraphView view{};
    detail::HookState& s = hooks();
    std::lock_guard<std::mutex> lock(s.graphMutex);
    // Held through view, the lock makes graphGone wait, so the entry cannot be withdrawn while it
    // is being read.
    if (s.lastGraph != nullptr) s.lastGraph->view(&view);
    return view;
}

bool waitForPresentations(int timeoutMs) {
    registerDShowClasses();
    detail::HookState& s = hooks();
    detail::Graph* graph = nullptr;
    {
        std::lock_guard<std::mutex> lock(s.graphMutex);
        // The reference keeps the graph alive once the lock is gone; tryAddRef may refuse, and
        // then there is nothing to wait for. settle runs outside the lock so that its wait does
        // not block graphMade, graphGone or lastGraph.
        if (s.lastGraph != nullptr && s.lastGraph->tryAddRef()) graph = s.lastGraph;
    }
    if (graph == nullptr) return true;
    const bool done = graph->settle(timeoutMs);
    graph->Release();
    return done;
}

long liveObjects() { return detail::g_liveObjects.load(); }

// Restores settings only; the last graph and the live object count stay as they are.
void reset() {
    registerDShowClasses();
    detail::HookState& s = hooks();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (detail::Failure& f : s.failures) f = detail::Failure{};
    s.intermediate = 1;
    s.byteFormat = false;
    s.renderers.clear();
    s.renderersSet = false;
}

}  // namespace dshow_hooks

}  // namespace dshow
