// Our stand-in for the DirectShow interfaces the video player calls: the filter graph with its
// media control, seeking and audio, the renderless VMR9 filter and its allocator notify, the
// system device enumerator over the audio renderers, and DMO wrapper filters with a property bag.
//
// Contract, in brief:
// - Classes are registered with the COM layer of platform/win32 (registerDShowClasses, also done
//   when the library starts and by the first hooks call); objects are made with CoCreateInstance
//   and counted like COM objects. Objects, threads and every container live in C-runtime memory.
// - RenderFile reads the file through platform/win32's files (the UTF-16 name taken to the ANSI
//   code page, so both slashes and any case resolve) and accepts only our movie format
//   (movie_file.h), whatever its name: it adds a source filter "Source", a video decoder "Video
//   Decoder" connected to the graph's VMR9 filter (one with a free input must have been added,
//   else E_FAIL), and, for a movie with audio, a DMO wrapper filter "Audio Decoder" connected to
//   the audio renderer already in the graph or else to a default renderer "Default DirectSound
//   Device" that it adds. Anything else answers VFW_E_UNSUPPORTED_STREAM and leaves the graph as
//   it was; a missing file answers VFW_E_NOT_FOUND. Seeking without a movie answers E_NOTIMPL.
// - Pins connect and disconnect only while the graph is stopped (VFW_E_WRONG_STATE); Disconnect
//   frees one side and answers S_FALSE for a free pin; ConnectDirect needs both sides free
//   (VFW_E_ALREADY_CONNECTED) and of one media type (VFW_E_TYPE_NOT_ACCEPTED). The graph always
//   answers IBasicAudio; its calls answer E_NOTIMPL while the graph holds no audio renderer.
// - Time: the stream time of a running graph follows platform/win32's clock. The current
//   position (media time, 100 ns) is the position where the graph last ran from plus the time
//   run since, capped at the stop position; a paused or stopped graph keeps its position. At the
//   stop position the graph stays running. Each frame whose start time has come is presented
//   once, in order, on the graph's streaming thread: InitializeDevice once per connection of the
//   VMR9 (movie size, D3DFMT_X8R8G8B8, three surfaces asked), then the frame's pixels written
//   into a surface got with GetSurface and PresentImage with its start and end times relative to
//   the segment start (the position of the last seek, or where the graph last left the stopped
//   state; a pause keeps the segment). The thread does this when GetState, a position query, Pause,
//   Stop, StopWhenReady, SetPositions or waitForPresentations asks for the presentations due, and
//   the caller waits (bounded, one second) until they are made: so the device the presenter draws
//   with is never used by two threads at once, and what a caller reads is deterministic under
//   a manual clock. Callers must not hold a lock the presenter takes while they query.
//   A failed InitializeDevice shows nothing until the VMR9 is connected again. Losing the
//   connection (Disconnect, RemoveFilter, the graph's end) calls TerminateDevice.
// - The VMR9 lets its allocator-presenter go once only the references its notify handed out are
//   left, so the presenter holding the notify does not keep both alive.
// - A state change (Run, Pause, Stop, StopWhenReady) stays intermediate: GetState answers
//   VFW_S_STATE_INTERMEDIATE with the new state for a settable number of queries (1 by default),
//   then S_OK; a call that changes nothing starts no intermediate answers. StopWhenReady stops
//   at the current position.
// - IMediaSeeking accepts TIME_FORMAT_MEDIA_TIME, and TIME_FORMAT_BYTE only when a hook allows
//   it (the byte position of the stand-in is the media time, for the arithmetic to be testable).
//   Positions set are clamped to the movie.
// - Hooks (namespace dshow_hooks): the audio renderer entries of the device enumerator, failure
//   of a named call, the intermediate count, and read-back of the last graph: its filters by
//   name, connections, property-bag writes, positions, run count and audio volume.
// Threads: graph calls from one thread at a time; the streaming thread calls the allocator
// presenter that was advised.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9.h"
#include "platform/win32/com.h"

namespace dshow {

using win32::CLSID;
using win32::GUID;
using win32::HRESULT;
using win32::IID;
using win32::IUnknown;
using win32::ULONG;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using LONGLONG = std::int64_t;
using REFERENCE_TIME = std::int64_t;
using DWORD_PTR = std::uintptr_t;
using OAFilterState = std::int32_t;

constexpr HRESULT VFW_S_STATE_INTERMEDIATE = 0x00040237;
constexpr HRESULT VFW_E_UNSUPPORTED_STREAM = static_cast<HRESULT>(0x80040265u);
constexpr HRESULT VFW_E_NOT_FOUND = static_cast<HRESULT>(0x80040216u);
constexpr HRESULT VFW_E_NOT_CONNECTED = static_cast<HRESULT>(0x80040209u);
constexpr HRESULT VFW_E_ALREADY_CONNECTED = static_cast<HRESULT>(0x80040204u);
constexpr HRESULT VFW_E_WRONG_STATE = static_cast<HRESULT>(0x80040227u);
constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = static_cast<HRESULT>(0x8004022Au);

// Filter states.
constexpr OAFilterState State_Stopped = 0;
constexpr OAFilterState State_Paused = 1;
constexpr OAFilterState State_Running = 2;

// Seeking flags.
constexpr DWORD AM_SEEKING_NoPositioning = 0;
constexpr DWORD AM_SEEKING_AbsolutePositioning = 1;

// Rendering modes of the VMR9 filter.
constexpr DWORD VMR9Mode_Windowed = 1;
constexpr DWORD VMR9Mode_Windowless = 2;
constexpr DWORD VMR9Mode_Renderless = 4;

// Allocation flags of VMR9AllocationInfo.
constexpr DWORD VMR9AllocFlag_3DRenderTarget = 0x1;
constexpr DWORD VMR9AllocFlag_OffscreenSurface = 0x2;
constexpr DWORD VMR9AllocFlag_TextureSurface = 0x4;

// Classes.
extern const CLSID CLSID_FilterGraph;
extern const CLSID CLSID_VideoMixingRenderer9;
extern const CLSID CLSID_SystemDeviceEnum;
extern const CLSID CLSID_AudioRendererCategory;
extern const CLSID CLSID_DMOWrapperFilter;
extern const CLSID CLSID_DSoundRender;
// Interfaces.
extern const IID IID_IBaseFilter;
extern const IID IID_IPin;
extern const IID IID_IEnumPins;
extern const IID IID_IEnumFilters;
extern const IID IID_IGraphBuilder;
extern const IID IID_IMediaControl;
extern const IID IID_IMediaSeeking;
extern const IID IID_IBasicAudio;
extern const IID IID_IVMRFilterConfig9;
extern const IID IID_IVMRSurfaceAllocatorNotify9;
extern const IID IID_IVMRSurfaceAllocator9;
extern const IID IID_IVMRImagePresenter9;
extern const IID IID_ICreateDevEnum;
extern const IID IID_IEnumMoniker;
extern const IID IID_IMoniker;
extern const IID IID_IPropertyBag;
// Media types and time formats.
extern const GUID MEDIATYPE_Video;
extern const GUID MEDIATYPE_Audio;
extern const GUID TIME_FORMAT_MEDIA_TIME;
extern const GUID TIME_FORMAT_BYTE;

struct AM_MEDIA_TYPE {
    GUID majortype;
    GUID subtype;
};

enum PIN_DIRECTION : std::int32_t { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };

// A minimal VARIANT: booleans and strings. A string read from a property bag is a copy that
// VariantClear frees.
constexpr std::uint16_t VT_EMPTY = 0;
constexpr std::uint16_t VT_BSTR = 8;
constexpr std::uint16_t VT_BOOL = 11;
constexpr std::int16_t VARIANT_TRUE = -1;
constexpr std::int16_t VARIANT_FALSE = 0;
struct VARIANT {
    std::uint16_t vt;
    std::int16_t boolVal;
    char16_t* bstrVal;
};
void VariantInit(VARIANT* v);
HRESULT VariantClear(VARIANT* v);

class IPin : public IUnknown {
public:
    virtual HRESULT ConnectedTo(IPin** peer) = 0;
    virtual HRESULT ConnectionMediaType(AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT QueryDirection(PIN_DIRECTION* direction) = 0;

protected:
    ~IPin() = default;
};

class IEnumPins : public IUnknown {
public:
    // S_OK when all count were fetched, S_FALSE when fewer.
    virtual HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) = 0;
    virtual HRESULT Reset() = 0;

protected:
    ~IEnumPins() = default;
};

class IBaseFilter : public IUnknown {
public:
    virtual HRESULT GetClassID(CLSID* clsid) = 0;
    virtual HRESULT EnumPins(IEnumPins** pins) = 0;

protected:
    ~IBaseFilter() = default;
};

class IEnumFilters : public IUnknown {
public:
    virtual HRESULT Next(ULONG count, IBaseFilter** filters, ULONG* fetched) = 0;
    virtual HRESULT Reset() = 0;

protected:
    ~IEnumFilters() = default;
};

class IGraphBuilder : public IUnknown {
public:
    virtual HRESULT AddFilter(IBaseFilter* filter, const char16_t* name) = 0;
    virtual HRESULT RemoveFilter(IBaseFilter* filter) = 0;
    virtual HRESULT EnumFilters(IEnumFilters** filters) = 0;
    // Connects an output pin to an input pin (the type is ignored here).
    virtual HRESULT ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) = 0;
    // Disconnects one side of a connection.
    virtual HRESULT Disconnect(IPin* pin) = 0;
    virtual HRESULT RenderFile(const char16_t* file, const char16_t* playList) = 0;

protected:
    ~IGraphBuilder() = default;
};

class IMediaControl : public IUnknown {
public:
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT StopWhenReady() = 0;
    virtual HRESULT GetState(LONG timeoutMs, OAFilterState* state) = 0;

protected:
    ~IMediaControl() = default;
};

class IMediaSeeking : public IUnknown {
public:
    virtual HRESULT IsFormatSupported(const GUID* format) = 0;
    virtual HRESULT SetTimeFormat(const GUID* format) = 0;
    virtual HRESULT GetCurrentPosition(LONGLONG* current) = 0;
    virtual HRESULT GetStopPosition(LONGLONG* stop) = 0;
    virtual HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) = 0;
    virtual HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                                 DWORD stopFlags) = 0;
    virtual HRESULT GetDuration(LONGLONG* duration) = 0;

protected:
    ~IMediaSeeking() = default;
};

class IBasicAudio : public IUnknown {
public:
    // Hundredths of a decibel, -10000..0.
    virtual HRESULT put_Volume(LONG volume) = 0;
    virtual HRESULT get_Volume(LONG* volume) = 0;

protected:
    ~IBasicAudio() = default;
};

class IVMRFilterConfig9 : public IUnknown {
public:
    virtual HRESULT SetRenderingMode(DWORD mode) = 0;

protected:
    ~IVMRFilterConfig9() = default;
};

struct VMR9AllocationInfo {
    DWORD dwFlags;
    DWORD dwWidth;
    DWORD dwHeight;
    d3d9::D3DFORMAT Format;
    d3d9::D3DPOOL Pool;
    DWORD MinBuffers;
    std::int32_t aspectX, aspectY;
    std::int32_t nativeWidth, nativeHeight;
};
static_assert(sizeof(VMR9AllocationInfo) == 40);

struct VMR9PresentationInfo {
    DWORD dwFlags;
    d3d9::IDirect3DSurface9* lpSurf;
    REFERENCE_TIME rtStart;
    REFERENCE_TIME rtEnd;
    std::int32_t aspectX, aspectY;
    d3d9::RECT rcSrc;
    d3d9::RECT rcDst;
    DWORD dwReserved1;
    DWORD dwReserved2;
};

class IVMRSurfaceAllocator9;

class IVMRSurfaceAllocatorNotify9 : public IUnknown {
public:
    virtual HRESULT AdviseSurfaceAllocator(DWORD_PTR userId, IVMRSurfaceAllocator9* allocator) = 0;
    virtual HRESULT SetD3DDevice(d3d9::IDirect3DDevice9* device, d3d9::HMONITOR monitor) = 0;
    // Creates count surfaces of the information's size and format on the device set with
    // SetD3DDevice (one reference each); count may come back smaller.
    virtual HRESULT AllocateSurfaceHelper(VMR9AllocationInfo* info, DWORD* count,
                                          d3d9::IDirect3DSurface9** surfaces) = 0;

protected:
    ~IVMRSurfaceAllocatorNotify9() = default;
};

class IVMRSurfaceAllocator9 : public IUnknown {
public:
    virtual HRESULT InitializeDevice(DWORD_PTR userId, VMR9AllocationInfo* info, DWORD* count) = 0;
    virtual HRESULT TerminateDevice(DWORD_PTR userId) = 0;
    virtual HRESULT GetSurface(DWORD_PTR userId, DWORD index, DWORD flags,
                               d3d9::IDirect3DSurface9** surface) = 0;
    virtual HRESULT AdviseNotify(IVMRSurfaceAllocatorNotify9* notify) = 0;

protected:
    ~IVMRSurfaceAllocator9() = default;
};

class IVMRImagePresenter9 : public IUnknown {
public:
    virtual HRESULT StartPresenting(DWORD_PTR userId) = 0;
    virtual HRESULT StopPresenting(DWORD_PTR userId) = 0;
    virtual HRESULT PresentImage(DWORD_PTR userId, VMR9PresentationInfo* info) = 0;

protected:
    ~IVMRImagePresenter9() = default;
};

class IPropertyBag : public IUnknown {
public:
    virtual HRESULT Read(const char16_t* name, VARIANT* value, void* errorLog) = 0;
    virtual HRESULT Write(const char16_t* name, const VARIANT* value) = 0;

protected:
    ~IPropertyBag() = default;
};

class IMoniker : public IUnknown {
public:
    // IID_IPropertyBag: the entry's properties ("FriendlyName").
    virtual HRESULT BindToStorage(void* context, IMoniker* left, const IID& iid, void** out) = 0;
    // IID_IBaseFilter: a renderer filter of that entry.
    virtual HRESULT BindToObject(void* context, IMoniker* left, const IID& iid, void** out) = 0;

protected:
    ~IMoniker() = default;
};

class IEnumMoniker : public IUnknown {
public:
    virtual HRESULT Next(ULONG count, IMoniker** monikers, ULONG* fetched) = 0;
    virtual HRESULT Reset() = 0;

protected:
    ~IEnumMoniker() = default;
};

class ICreateDevEnum : public IUnknown {
public:
    // S_FALSE and no enumerator for an empty or unknown category.
    virtual HRESULT CreateClassEnumerator(const CLSID& category, IEnumMoniker** out,
                                          DWORD flags) = 0;

protected:
    ~ICreateDevEnum() = default;
};

// Registers the stand-in's classes with the COM layer (idempotent, thread-safe).
void registerDShowClasses();

namespace dshow_hooks {

// The "FriendlyName" of each audio renderer entry, in order (UTF-16); count 0 empties the list.
// The default list is one entry, "Default DirectSound Device".
void setAudioRenderers(const char16_t* const* names, int count);
// The next `count` calls of the named method ("RenderFile", "AddFilter", "GetState",
// "SetPositions", "put_Volume", "InitializeDevice", "AllocateSurfaceHelper", ...) answer
// `result` (count 0 clears). "InitializeDevice" is the VMR9's call of the presenter, which it
// then does not make. A graph's QueryInterface is named with the interface, as
// "QueryInterface(IMediaSeeking)"; property bags' calls are "Read" and "Write".
void failCall(const char* method, HRESULT result, int count = 1);
// How many GetState queries a state change stays intermediate for (default 1).
void setIntermediateQueries(int count);
// Whether IMediaSeeking accepts TIME_FORMAT_BYTE (default false).
void setByteFormatAllowed(bool allowed);

// Read-back of the most recently created graph that is still alive (false / empty otherwise).
struct GraphView {
    bool alive;
    int filterCount;
    // Names of the filters in the order they were added, separated by '|' (UTF-8).
    char filters[512];
    // Connections as "Output>Input" filter names, separated by '|'.
    char connections[512];
    // Property-bag writes of the graph's DMO wrappers as "Filter:Name=value", separated by '|':
    // the last value of each name (booleans as 1 or 0), in the order first written.
    char propertyWrites[256];
    OAFilterState state;
    LONGLONG currentPosition;
    LONGLONG stopPosition;
    int runCount;
    bool hasAudioVolume;
    LONG audioVolume;
    // Frames handed to the presenter with PresentImage.
    int presentedFrames;
    // The device entry (UTF-8) of the audio renderer the graph holds, empty when none.
    char audioRenderer[256];
};
GraphView lastGraph();
// Waits (bounded by timeoutMs of real time) until the last graph's streaming thread has made
// every presentation due at the current clock; false on timeout.
bool waitForPresentations(int timeoutMs);
// Live stand-in objects (a leak check).
long liveObjects();
// Restores every default above.
void reset();

}  // namespace dshow_hooks

}  // namespace dshow
