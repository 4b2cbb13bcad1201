// Private parts of the DirectShow stand-in shared by its sources: counted objects, scripted
// failures, pins and filters, the VMR9 filter and the filter graph.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/crt/crt_alloc.h"
#include "platform/dshow/dshow.h"
#include "platform/dshow/movie_file.h"
#include "platform/win32/win32.h"

namespace dshow::detail {

using win32::E_FAIL;
using win32::E_INVALIDARG;
using win32::E_NOINTERFACE;
using win32::E_NOTIMPL;
using win32::E_OUTOFMEMORY;
using win32::E_POINTER;
using win32::FAILED;
using win32::S_FALSE;
using win32::S_OK;
using win32::SUCCEEDED;

using U16String =
    std::basic_string<char16_t, std::char_traits<char16_t>, platform::CrtAllocator<char16_t>>;

// ---------------------------------------------------------------------------------------------
// Objects and hooks

void objectMade();
void objectGone();

// Base of every stand-in object: C-runtime memory, a reference count and the live count.
class Counted : public platform::CrtObject {
public:
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

protected:
    Counted() { objectMade(); }
    virtual ~Counted() { objectGone(); }
    ULONG addRef() { return ++refs_; }
    ULONG release() {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    std::atomic<ULONG> refs_{1};
};

// S_OK, or the result scripted for the next call of the named method (consumed).
HRESULT scriptedFailure(const char* method);
int intermediateQueries();
bool byteFormatAllowed();
platform::CrtVector<U16String> audioRendererNames();

// UTF-8 of a UTF-16 text, cut to fit 'size' bytes with its terminator; "" for null.
void toUtf8(const char16_t* text, char* out, std::size_t size);
// Appends "|item" (or "item" to an empty text) when it fits; the text stays terminated.
void appendItem(char* text, std::size_t size, const char* item);

// A movie that RenderFile read: the file's bytes and what parseMovie found in them.
struct Movie {
    platform::CrtVector<std::uint8_t> bytes;
    MovieFile file;
    LONGLONG frameDuration() const { return file.frameDuration; }
    LONGLONG duration() const {
        return static_cast<LONGLONG>(file.frameDuration) *
               static_cast<LONGLONG>(file.frames.size());
    }
};

// ---------------------------------------------------------------------------------------------
// Pins and filters

class Filter;

class Pin final : public IPin {
public:
    HRESULT QueryInterface(const IID& iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT ConnectedTo(IPin** peer) override;
    HRESULT ConnectionMediaType(AM_MEDIA_TYPE* type) override;
    HRESULT QueryDirection(PIN_DIRECTION* direction) override;

    Filter* owner = nullptr;
    PIN_DIRECTION direction = PINDIR_INPUT;
    GUID major{};
    // The other side of the connection; only graph calls change it.
    std::atomic<Pin*> peer{nullptr};
    // Both sides point at each other.
    bool connected() const {
        Pin* p = peer.load();
        return p != nullptr && p->peer.load() == this;
    }
};

enum class FilterKind { Source, VideoDecoder, AudioDecoder, AudioRenderer, Vmr9 };

class Graph;

class Filter : public IBaseFilter, public Counted {
public:
    HRESULT QueryInterface(const IID& iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT EnumPins(IEnumPins** pins) override;

    FilterKind kind() const { return kind_; }
    int pinCount() const { return pinCount_; }
    Pin* pin(int index) { return index >= 0 && index < pinCount_ ? &pins_[index] : nullptr; }
    // The first pin of the direction and media type, or null.
    Pin* findPin(PIN_DIRECTION direction, const GUID& major);

    // The graph holding the filter and the name it was added under; graph calls only.
    Graph* graph = nullptr;
    char name[128] = {};

protected:
    Filter(FilterKind kind, const CLSID& clsid);
    ~Filter() override = default;
    // Interfaces beyond IUnknown and IBaseFilter.
    virtual HRESULT queryMore(const IID& iid, void** out);
    // After a release that left the object alive.
    virtual void released(ULONG left) { (void)left; }
    void addPin(PIN_DIRECTION direction, const GUID& major);

private:
    FilterKind kind_;
    CLSID clsid_;
    Pin pins_[2];
    int pinCount_ = 0;
};

// The source of a movie file: a video output pin and, for a movie with audio, an audio one.
class SourceFilter final : public Filter {
public:
    explicit SourceFilter(std::shared_ptr<const Movie> movie);
    const std::shared_ptr<const Movie>& movie() const { return movie_; }

private:
    std::shared_ptr<const Movie> movie_;
};

// The video decoder: video in, video out.
class VideoDecoderFilter final : public Filter {
public:
    VideoDecoderFilter();
};

// The DMO wrapper filter: audio in, audio out, and a property bag that keeps what was written.
class DmoWrapperFilter final : public Filter, public IPropertyBag {
public:
    DmoWrapperFilter();
    HRESULT QueryInterface(const IID& iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Read(const char16_t* name, VARIANT* value, void* errorLog) override;
    HRESULT Write(const char16_t* name, const VARIANT* value) override;
    // "Name=value" of each property written, in the order first written, '|' apart.
    void describeWrites(char* text, std::size_t size, const char* filterName);

protected:
    HRESULT queryMore(const IID& iid, void** out) override;

private:
    static constexpr int kProperties = 8;
    struct Property {
        U16String name;
        std::uint16_t vt = VT_EMPTY;
        bool boolValue = false;
        U16String text;
    };
    std::mutex mutex_;
    Property properties_[kProperties];
    int propertyCount_ = 0;
};

// An audio renderer: one audio input; the name of the device entry it stands for.
class AudioRendererFilter final : public Filter {
public:
    explicit AudioRendererFilter(const char16_t* friendlyName);
    const char* friendlyName() const { return friendlyName_; }

private:
    char friendlyName_[256] = {};
};

// Answers a fresh enumerator over the pins of the filter.
HRESULT makePinEnumerator(Filter* filter, IEnumPins** out);
// Answers a fresh enumerator over a copy of the list (one reference each is taken).
HRESULT makeFilterEnumerator(const platform::CrtVector<Filter*>& filters, IEnumFilters** out);

// ---------------------------------------------------------------------------------------------
// The VMR9 filter

class Vmr9Filter final : public Filter, public IVMRFilterConfig9 {
public:
    Vmr9Filter();
    HRESULT QueryInterface(const IID& iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT SetRenderingMode(DWORD mode) override;

    // Streaming thread: shows one frame of the movie through the advised allocator-presenter
    // (InitializeDevice first when this connection has had none); false when nothing was shown.
    bool presentFrame(const Movie& movie, std::uint32_t frame, REFERENCE_TIME start,
                      REFERENCE_TIME end);
    // Graph calls, outside the graph's lock: the input was connected or lost its connection.
    void inputConnected();
    void inputDisconnected();

protected:
    HRESULT queryMore(const IID& iid, void** out) override;
    void released(ULONG left) override;

private:
    ~Vmr9Filter() override;

    class Notify final : public IVMRSurfaceAllocatorNotify9 {
    public:
        explicit Notify(Vmr9Filter* owner) : owner_(owner) {}
        HRESULT QueryInterface(const IID& iid, void** out) override;
        ULONG AddRef() override;
        ULONG Release() override;
        HRESULT AdviseSurfaceAllocator(DWORD_PTR userId, IVMRSurfaceAllocator9* allocator) override;
        HRESULT SetD3DDevice(d3d9::IDirect3DDevice9* device, d3d9::HMONITOR monitor) override;
        HRESULT AllocateSurfaceHelper(VMR9AllocationInfo* info, DWORD* count,
                                      d3d9::IDirect3DSurface9** surfaces) override;

    private:
        Vmr9Filter* owner_;
    };
    friend class Notify;

    // Lets go of the allocator-presenter (once only the notify's references are left).
    void dropAllocator();

    Notify notify_{this};
    std::atomic<ULONG> notifyRefs_{0};
    std::mutex mutex_;
    DWORD mode_ = VMR9Mode_Windowed;
    IVMRSurfaceAllocator9* allocator_ = nullptr;
    IVMRImagePresenter9* presenter_ = nullptr;
    DWORD_PTR userId_ = 0;
    d3d9::IDirect3DDevice9* device_ = nullptr;
    bool inputLinked_ = false;
    bool initialized_ = false;
    bool initFailed_ = false;
    DWORD surfaceCount_ = 0;
    std::uint64_t shown_ = 0;
};

// ---------------------------------------------------------------------------------------------
// The filter graph

class Graph final : public IGraphBuilder,
                    public IMediaControl,
                    public IMediaSeeking,
                    public IBasicAudio,
                    public Counted {
public:
    Graph();

    HRESULT QueryInterface(const IID& iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT AddFilter(IBaseFilter* filter, const char16_t* name) override;
    HRESULT RemoveFilter(IBaseFilter* filter) override;
    HRESULT EnumFilters(IEnumFilters** filters) override;
    HRESULT ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) override;
    HRESULT Disconnect(IPin* pin) override;
    HRESULT RenderFile(const char16_t* file, const char16_t* playList) override;

    HRESULT Run() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT StopWhenReady() override;
    HRESULT GetState(LONG timeoutMs, OAFilterState* state) override;

    HRESULT IsFormatSupported(const GUID* format) override;
    HRESULT SetTimeFormat(const GUID* format) override;
    HRESULT GetCurrentPosition(LONGLONG* current) override;
    HRESULT GetStopPosition(LONGLONG* stop) override;
    HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override;
    HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                         DWORD stopFlags) override;
    HRESULT GetDuration(LONGLONG* duration) override;

    HRESULT put_Volume(LONG volume) override;
    HRESULT get_Volume(LONG* volume) override;

    // AddRef unless the graph is already on its way out.
    bool tryAddRef();
    void view(dshow_hooks::GraphView* out);
    // Makes the presentations due now; false when they were not all made in time.
    bool settle(int timeoutMs = 1000);

private:
    ~Graph() override;

    HRESULT positions(LONGLONG* current, LONGLONG* stop, const char* method);
    // Under mutex_.
    LONGLONG currentLocked(LONGLONG now) const;
    std::int64_t lastDueLocked(LONGLONG position) const;
    Vmr9Filter* videoPathLocked() const;
    bool hasAudioRendererLocked() const;
    bool containsLocked(const Filter* filter) const;
    void changeStateLocked(OAFilterState state, LONGLONG now);
    void seekLocked(LONGLONG position, LONGLONG now);
    bool startThreadLocked();

    // RenderFile's steps.
    HRESULT readMovie(const char16_t* file, std::shared_ptr<const Movie>* movie);
    // Disconnects both sides of every connection of the filter; answers the VMR9 whose input
    // lost its connection, with a reference.
    Vmr9Filter* unlinkLocked(Filter* filter);

    static unsigned streamingMain(void* self);
    void streamBatch();

    // Held over a streaming batch and over graph calls that break connections (taken first).
    std::mutex streamMutex_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    platform::CrtVector<Filter*> filters_;
    std::shared_ptr<const Movie> movie_;
    OAFilterState state_ = State_Stopped;
    int intermediateLeft_ = 0;
    // The position while not running; while running, the position at resumeTime_.
    LONGLONG position_ = 0;
    LONGLONG resumeTime_ = 0;
    LONGLONG stop_ = 0;
    // The position the frames' times are taken from: the last seek, or where the graph last
    // left the stopped state.
    LONGLONG segmentStart_ = 0;
    std::uint64_t segment_ = 0;
    std::uint32_t nextFrame_ = 0;
    bool byteFormat_ = false;
    bool hasVolume_ = false;
    LONG volume_ = 0;
    int runCount_ = 0;
    int presented_ = 0;
    // The streaming thread: works through the frames up to dueFrame_ when asked.
    win32::HANDLE thread_ = nullptr;
    bool quit_ = false;
    std::uint64_t asked_ = 0;
    std::uint64_t answered_ = 0;
    std::int64_t dueFrame_ = -1;
};

// The most recently made graph still alive, for the read-back hooks.
void graphMade(Graph* graph);
void graphGone(Graph* graph);

// Time of the platform clock in 100-ns units.
LONGLONG clockNow();

// Class factories.
HRESULT createGraph(const IID& iid, void** out);
HRESULT createVmr9(const IID& iid, void** out);
HRESULT createDeviceEnumerator(const IID& iid, void** out);
HRESULT createDmoWrapper(const IID& iid, void** out);
HRESULT createDefaultAudioRenderer(const IID& iid, void** out);

// The name of the default audio renderer.
extern const char16_t kDefaultRendererName[];

}  // namespace dshow::detail
