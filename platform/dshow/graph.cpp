// The filter graph: its life, its interfaces, filters and connections, RenderFile and the
// read-back of its state.
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/dshow/dshow_internal.h"

namespace dshow::detail {

namespace {

// Larger files are not movies of ours.
constexpr LONGLONG kMaxMovieBytes = LONGLONG{1} << 30;

// The result for an audio renderer points into the filter itself, so it holds only as long as the
// filter lives; nameFilter copies it at once.
const char* defaultName(const Filter* filter) {
    switch (filter->kind()) {
        case FilterKind::Source:
            return "Source";
        case FilterKind::VideoDecoder:
            return "Video Decoder";
        case FilterKind::AudioDecoder:
            return "Audio Decoder";
        case FilterKind::AudioRenderer:
            return static_cast<const AudioRendererFilter*>(filter)->friendlyName();
        case FilterKind::Vmr9:
            return "Video Mixing Renderer 9";
    }
    return "";
}

// A given name wins; null or empty text takes the default for the filter's kind, which is what
// RenderFile relies on.
void nameFilter(Filter* filter, const char16_t* name) {
    if (name != nullptr && name[0] != u'\0') {
        toUtf8(name, filter->name, sizeof filter->name);
    } else {
        // Cut to the name's room.
        const char* from = defaultName(filter);
        std::size_t length = std::strlen(from);
        if (length >= sizeof filter->name) length = sizeof filter->name - 1;
        std::memcpy(filter->name, from, length);
        filter->name[length] = '\0';
    }
}

Vmr9Filter* asVmr(Filter* filter) {
    return filter != nullptr && filter->kind() == FilterKind::Vmr9
               ? static_cast<Vmr9Filter*>(filter)
               : nullptr;
}

}  // namespace

Graph::Graph() { graphMade(this); }

// The order matters: the thread is stopped first, then the links are cut under both locks, and
// only with the locks free are the renderers told and the filters released, since a last Release
// runs a filter's destructor.
Graph::~Graph() {
    graphGone(this);
    win32::HANDLE thread = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock so that a thread testing quit_ under mutex_ cannot miss the wake-up
        // that follows. The lock is dropped before the wait, or a thread needing it could not
        // finish.
        quit_ = true;
        thread = thread_;
        thread_ = nullptr;
    }
    changed_.notify_all();
    if (thread != nullptr) {
        win32::WaitForSingleObject(thread, win32::INFINITE);
        win32::CloseHandle(thread);
    }
    platform::CrtVector<Filter*> filters;
    platform::CrtVector<Vmr9Filter*> lost;
    {
        // Wherever both locks are needed, streamMutex_ comes before mutex_; the opposite order in
        // one place could deadlock.
        std::lock_guard<std::mutex> hold(streamMutex_);
        std::lock_guard<std::mutex> lock(mutex_);
        lost.reserve(filters_.size());
        for (Filter* f : filters_) {
            if (Vmr9Filter* v = unlinkLocked(f)) lost.push_back(v);
            f->graph = nullptr;
        }
        filters.swap(filters_);
        movie_.reset();
    }
    for (Vmr9Filter* v : lost) {
        v->inputDisconnected();
        v->Release();
    }
    for (Filter* f : filters) f->Release();
}

// Takes a reference only while the count is above zero, so an object whose last reference is gone
// is not revived. A failed exchange reloads count and the loop tests it again: 1 becomes 2 and
// gives true, 0 gives false.
bool Graph::tryAddRef() {
    ULONG count = refs_.load();
    while (count != 0) {
        if (refs_.compare_exchange_weak(count, count + 1)) return true;
    }
    return false;
}

HRESULT Graph::QueryInterface(const IID& iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (iid == win32::IID_IUnknown || iid == IID_IGraphBuilder) {
        *out = static_cast<IGraphBuilder*>(this);
    } else if (iid == IID_IMediaControl) {
        if (HRESULT hr = scriptedFailure("QueryInterface(IMediaControl)"); FAILED(hr)) return hr;
        *out = static_cast<IMediaControl*>(this);
    } else if (iid == IID_IMediaSeeking) {
        if (HRESULT hr = scriptedFailure("QueryInterface(IMediaSeeking)"); FAILED(hr)) return hr;
        *out = static_cast<IMediaSeeking*>(this);
    } else if (iid == IID_IBasicAudio) {
        if (HRESULT hr = scriptedFailure("QueryInterface(IBasicAudio)"); FAILED(hr)) return hr;
        *out = static_cast<IBasicAudio*>(this);
    } else {
        return E_NOINTERFACE;
    }
    addRef();
    return S_OK;
}

ULONG Graph::AddRef() { return addRef(); }
ULONG Graph::Release() { return release(); }

bool Graph::containsLocked(const Filter* filter) const {
    for (const Filter* f : filters_) {
        if (f == filter) return true;
    }
    return false;
}

bool Graph::hasAudioRendererLocked() const {
    for (const Filter* f : filters_) {
        if (f->kind() == FilterKind::AudioRenderer) return true;
    }
    return false;
}

// Follows the links from the first source through the video decoder to the renderer and gives null
// at the first gap or unexpected filter. Later sources are not tried. The caller holds mutex_ so
// that the links stay put.
Vmr9Filter* Graph::videoPathLocked() const {
    for (Filter* f : filters_) {
        if (f->kind() != FilterKind::Source) continue;
        Pin* out = f->findPin(PINDIR_OUTPUT, MEDIATYPE_Video);
        if (out == nullptr || !out->connected()) return nullptr;
        Filter* decoder = out->peer.load()->owner;
        Pin* decoded = decoder->findPin(PINDIR_OUTPUT, MEDIATYPE_Video);
        if (decoder->kind() != FilterKind::VideoDecoder || decoded == nullptr ||
            !decoded->connected())
            return nullptr;
        return asVmr(decoded->peer.load()->owner);
    }
    return nullptr;
}

// Cuts the links of the filter at both ends. Returns the first VMR9 that lost its input, either
// this filter or one it fed, with a reference that the caller must release after calling
// inputDisconnected without the locks.
Vmr9Filter* Graph::unlinkLocked(Filter* filter) {
    Vmr9Filter* lost = nullptr;
    for (int i = 0; i < filter->pinCount(); ++i) {
        Pin* pin = filter->pin(i);
        Pin* peer = pin->peer.exchange(nullptr);
        if (peer == nullptr) continue;
        Pin* self = pin;
        // The peer is cleared only if it still points back. Disconnect clears one side, so A may
        // still name B after B has been connected to C, and B's link to C has to stay. The
        // exchange overwrites self on a mismatch, which is why pin itself is not passed.
        peer->peer.compare_exchange_strong(self, nullptr);
        Pin* input = pin->direction == PINDIR_INPUT ? pin : peer;
        if (Vmr9Filter* v = asVmr(input->owner); v != nullptr && lost == nullptr) {
            v->AddRef();
            lost = v;
        }
    }
    return lost;
}

HRESULT Graph::AddFilter(IBaseFilter* filter, const char16_t* name) {
    if (filter == nullptr) return E_POINTER;
    if (HRESULT hr = scriptedFailure("AddFilter"); FAILED(hr)) return hr;
    auto* f = dynamic_cast<Filter*>(filter);
    if (f == nullptr) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mutex_);
    // A filter belongs to one graph at a time; adding it again, even to the same graph, is
    // refused.
    if (f->graph != nullptr) return E_INVALIDARG;
    try {
        filters_.push_back(f);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    f->AddRef();
    f->graph = this;
    nameFilter(f, name);
    return S_OK;
}

HRESULT Graph::RemoveFilter(IBaseFilter* filter) {
    if (filter == nullptr) return E_POINTER;
    if (HRESULT hr = scriptedFailure("RemoveFilter"); FAILED(hr)) return hr;
    auto* f = dynamic_cast<Filter*>(filter);
    if (f == nullptr) return VFW_E_NOT_FOUND;
    Vmr9Filter* lost = nullptr;
    {
        std::lock_guard<std::mutex> hold(streamMutex_);
        std::lock_guard<std::mutex> lock(mutex_);
        auto at = filters_.begin();
        while (at != filters_.end() && *at != f) ++at;
        if (at == filters_.end()) return VFW_E_NOT_FOUND;
        lost = unlinkLocked(f);
        filters_.erase(at);
        f->graph = nullptr;
        // Without its source the graph has no movie, so the times go back to zero in the same
        // locked step as the unlinking.
        if (f->kind() == FilterKind::Source) {
            movie_.reset();
            position_ = 0;
            stop_ = 0;
            segmentStart_ = 0;
            nextFrame_ = 0;
            ++segment_;
        }
    }
    // The renderer is called with both locks free and is kept alive by the reference from
    // unlinkLocked, even when it is the removed filter itself. The graph's own reference goes
    // last, as it may be the final one.
    if (lost != nullptr) {
        lost->inputDisconnected();
        lost->Release();
    }
    f->Release();
    return S_OK;
}

HRESULT Graph::EnumFilters(IEnumFilters** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (HRESULT hr = scriptedFailure("EnumFilters"); FAILED(hr)) return hr;
    std::lock_guard<std::mutex> lock(mutex_);
    return makeFilterEnumerator(filters_, out);
}

// Joins two free pins of different filters in this graph while it is stopped. Only major types are
// compared: an audio output on the VMR9's video input gives VFW_E_TYPE_NOT_ACCEPTED. A null type
// adds no condition.
HRESULT Graph::ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) {
    if (output == nullptr || input == nullptr) return E_POINTER;
    if (HRESULT hr = scriptedFailure("ConnectDirect"); FAILED(hr)) return hr;
    auto* o = dynamic_cast<Pin*>(output);
    auto* i = dynamic_cast<Pin*>(input);
    if (o == nullptr || i == nullptr) return E_INVALIDARG;
    Vmr9Filter* linked = nullptr;
    {
        std::lock_guard<std::mutex> hold(streamMutex_);
        std::lock_guard<std::mutex> lock(mutex_);
        if (!containsLocked(o->owner) || !containsLocked(i->owner)) return VFW_E_NOT_FOUND;
        if (state_ != State_Stopped) return VFW_E_WRONG_STATE;
        if (o->direction != PINDIR_OUTPUT || i->direction != PINDIR_INPUT || o->owner == i->owner)
            return E_INVALIDARG;
        if (o->peer.load() != nullptr || i->peer.load() != nullptr) return VFW_E_ALREADY_CONNECTED;
        if (!(o->major == i->major) || (type != nullptr && !(type->majortype == o->major)))
            return VFW_E_TYPE_NOT_ACCEPTED;
        o->peer = i;
        i->peer = o;
        linked = asVmr(i->owner);
        if (linked != nullptr) linked->AddRef();
    }
    if (linked != nullptr) {
        linked->inputConnected();
        linked->Release();
    }
    return S_OK;
}

// Clears only the given pin's side, so parting a connection takes one call for each pin. A pin
// already free gives S_FALSE, and the renderer is told only when the pin is its own input.
HRESULT Graph::Disconnect(IPin* pin) {
    if (pin == nullptr) return E_POINTER;
    if (HRESULT hr = scriptedFailure("Disconnect"); FAILED(hr)) return hr;
    auto* p = dynamic_cast<Pin*>(pin);
    if (p == nullptr) return E_INVALIDARG;
    Vmr9Filter* lost = nullptr;
    {
        std::lock_guard<std::mutex> hold(streamMutex_);
        std::lock_guard<std::mutex> lock(mutex_);
        if (!containsLocked(p->owner)) return VFW_E_NOT_FOUND;
        if (state_ != State_Stopped) return VFW_E_WRONG_STATE;
        if (p->peer.exchange(nullptr) == nullptr) return S_FALSE;
        if (p->direction == PINDIR_INPUT) lost = asVmr(p->owner);
        if (lost != nullptr) lost->AddRef();
    }
    if (lost != nullptr) {
        lost->inputDisconnected();
        lost->Release();
    }
    return S_OK;
}

HRESULT Graph::readMovie(const char16_t* file, std::shared_ptr<const Movie>* out) {
    // The platform's file names are bytes of the ANSI code page.
    const int length = win32::WideCharToMultiByte(win32::CP_ACP, file, -1, nullptr, 0);
    // The length counts the terminator, so an ASCII name of 9 characters gives 10, and zero means
    // the conversion failed.
    if (length <= 0) return VFW_E_NOT_FOUND;
    std::shared_ptr<Movie> movie;
    platform::CrtString name;
    try {
        name.resize(static_cast<std::size_t>(length));
        movie = platform::makeCrtShared<Movie>();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (win32::WideCharToMultiByte(win32::CP_ACP, file, -1, name.data(), length) <= 0)
        return VFW_E_NOT_FOUND;
    win32::HANDLE handle =
        win32::CreateFileA(name.c_str(), win32::GENERIC_READ, win32::FILE_SHARE_READ, nullptr,
                           win32::OPEN_EXISTING, win32::FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == win32::INVALID_HANDLE_VALUE) return VFW_E_NOT_FOUND;
    // From here to CloseHandle failures go into hr instead of returning, so that the handle is
    // closed on each path.
    HRESULT hr = S_OK;
    win32::LONGLONG size = 0;
    if (!win32::GetFileSizeEx(handle, &size)) {
        hr = VFW_E_NOT_FOUND;
    } else if (size > kMaxMovieBytes) {
        // Exactly 1 << 30 bytes still passes; one byte more is refused before memory is taken.
        hr = VFW_E_UNSUPPORTED_STREAM;
    } else {
        try {
            movie->bytes.resize(static_cast<std::size_t>(size));
        } catch (const std::bad_alloc&) {
            hr = E_OUTOFMEMORY;
        }
    }
    std::size_t done = 0;
    // ReadFile may give fewer bytes than asked, so done moves on by what came. For an empty file
    // the loop is skipped and parseMovie decides.
    while (SUCCEEDED(hr) && done < movie->bytes.size()) {
        win32::DWORD got = 0;
        const std::size_t want = movie->bytes.size() - done;
        if (!win32::ReadFile(handle, movie->bytes.data() + done,
                             static_cast<win32::DWORD>(want > (1u << 30) ? (1u << 30) : want), &got,
                             nullptr) ||
            got == 0) {
            // Zero bytes before the expected end means the file is shorter than its reported size;
            // without this test the loop would not end.
            hr = E_FAIL;
        }
        done += got;
    }
    win32::CloseHandle(handle);
    if (FAILED(hr)) return hr;
    if (!parseMovie(movie->bytes.data(), movie->bytes.size(), &movie->file))
        return VFW_E_UNSUPPORTED_STREAM;
    *out = std::move(movie);
    return S_OK;
}

// Reads and parses the file before taking a lock, picks a free VMR9 and, if there is one, a free
// audio renderer, makes the missing filters, then adds and links them in one locked step. A
// failure leaves the graph's filters and links unchanged.
HRESULT Graph::RenderFile(const char16_t* file, const char16_t*) {
    if (HRESULT hr = scriptedFailure("RenderFile"); FAILED(hr)) return hr;
    if (file == nullptr) return E_POINTER;
    std::shared_ptr<const Movie> movie;
    if (HRESULT hr = readMovie(file, &movie); FAILED(hr)) return hr;
    const bool audio = movie->file.hasAudio;

    // Held to the end, so RemoveFilter, ConnectDirect and Disconnect cannot change the chosen pins
    // while mutex_ is released in between. AddFilter takes mutex_ alone and can still run.
    std::lock_guard<std::mutex> hold(streamMutex_);
    Vmr9Filter* vmr = nullptr;
    Filter* renderer = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (state_ != State_Stopped) return VFW_E_WRONG_STATE;
        for (Filter* f : filters_) {
            Pin* in = f->findPin(PINDIR_INPUT,
                                 f->kind() == FilterKind::Vmr9 ? MEDIATYPE_Video : MEDIATYPE_Audio);
            // Filters without such an input, or with one in use, are passed over. A DMO wrapper
            // can get past this with its audio input, and the kind tests below drop it.
            if (in == nullptr || in->peer.load() != nullptr) continue;
            if (vmr == nullptr && f->kind() == FilterKind::Vmr9) vmr = asVmr(f);
            if (renderer == nullptr && f->kind() == FilterKind::AudioRenderer) renderer = f;
        }
        // Without a free VMR9 input there is nowhere to draw to.
        if (vmr == nullptr) return E_FAIL;
        vmr->AddRef();
    }

    // Slots by role: source, video decoder, audio decoder, audio renderer. Unneeded slots stay
    // null: a silent movie fills two, one with sound three or four, depending on whether a free
    // renderer was found.
    Filter* made[4] = {};
    try {
        made[0] = new SourceFilter(movie);
        made[1] = new VideoDecoderFilter();
        if (audio) {
            made[2] = new DmoWrapperFilter();
            if (renderer == nullptr) made[3] = new AudioRendererFilter(kDefaultRendererName);
        }
    } catch (const std::bad_alloc&) {
        for (Filter* f : made) {
            if (f != nullptr) f->Release();
        }
        vmr->Release();
        return E_OUTOFMEMORY;
    }
    if (made[3] != nullptr) renderer = made[3];
    {
        std::lock_guard<std::mutex> lock(mutex_);
        try {
            // Room is taken before anything changes, so the push_back calls below cannot throw
            // halfway. Four is the most that can be added.
            filters_.reserve(filters_.size() + 4);
        } catch (const std::bad_alloc&) {
            for (Filter* f : made) {
                if (f != nullptr) f->Release();
            }
            vmr->Release();
            return E_OUTOFMEMORY;
        }
        // The graph keeps the reference each was made with.
        for (Filter* f : made) {
            if (f == nullptr) continue;
            filters_.push_back(f);
            f->graph = this;
            nameFilter(f, nullptr);
        }
        auto link = [](Pin* out, Pin* in) {
            out->peer = in;
            in->peer = out;
        };
        link(made[0]->findPin(PINDIR_OUTPUT, MEDIATYPE_Video),
             made[1]->findPin(PINDIR_INPUT, MEDIATYPE_Video));
        link(made[1]->findPin(PINDIR_OUTPUT, MEDIATYPE_Video),
             vmr->findPin(PINDIR_INPUT, MEDIATYPE_Video));
        if (audio) {
            link(made[0]->findPin(PINDIR_OUTPUT, MEDIATYPE_Audio),
                 made[2]->findPin(PINDIR_INPUT, MEDIATYPE_Audio));
            link(made[2]->findPin(PINDIR_OUTPUT, MEDIATYPE_Audio),
                 renderer->findPin(PINDIR_INPUT, MEDIATYPE_Audio));
        }
        // The new movie and its times are set in the same locked step as the links, so nobody
        // holding mutex_ sees one without the other.
        movie_ = movie;
        position_ = 0;
        stop_ = movie->duration();
        segmentStart_ = 0;
        nextFrame_ = 0;
        ++segment_;
    }
    // mutex_ is free here but streamMutex_ is still held, unlike in ConnectDirect, so
    // inputConnected must not lead to a call that takes this graph's streamMutex_.
    vmr->inputConnected();
    vmr->Release();
    return S_OK;
}

// Takes a picture of the state at one moment, under the lock. The lists are appended to and the
// renderer's name is filled only if empty, so out has to come in with its text fields empty.
void Graph::view(dshow_hooks::GraphView* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    out->alive = true;
    out->filterCount = static_cast<int>(filters_.size());
    for (Filter* f : filters_) {
        appendItem(out->filters, sizeof out->filters, f->name);
        for (int i = 0; i < f->pinCount(); ++i) {
            Pin* p = f->pin(i);
            // Listing from the output side names each link once, such as "Source>Video Decoder".
            if (p->direction != PINDIR_OUTPUT || !p->connected()) continue;
            char item[272];
            std::snprintf(item, sizeof item, "%s>%s", f->name, p->peer.load()->owner->name);
            appendItem(out->connections, sizeof out->connections, item);
        }
        if (f->kind() == FilterKind::AudioDecoder) {
            static_cast<DmoWrapperFilter*>(f)->describeWrites(out->propertyWrites,
                                                              sizeof out->propertyWrites, f->name);
        }
        if (f->kind() == FilterKind::AudioRenderer && out->audioRenderer[0] == '\0') {
            std::snprintf(out->audioRenderer, sizeof out->audioRenderer, "%s",
                          static_cast<AudioRendererFilter*>(f)->friendlyName());
        }
    }
    out->state = state_;
    out->currentPosition = currentLocked(clockNow());
    out->stopPosition = stop_;
    out->runCount = runCount_;
    out->hasAudioVolume = hasVolume_;
    out->audioVolume = volume_;
    out->presentedFrames = presented_;
}

}  // namespace dshow::detail
