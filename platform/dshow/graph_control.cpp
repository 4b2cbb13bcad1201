// The filter graph's media control, seeking and audio volume, and its streaming thread.
#include <algorithm>
#include <chrono>

#include "platform/dshow/dshow_internal.h"

namespace dshow::detail {

// ---------------------------------------------------------------------------------------------
// Positions

LONGLONG Graph::currentLocked(LONGLONG now) const {
    // Works out the position without storing it. With position_ 1,000,000, resumeTime_ 5,000,000
    // and now 7,000,000, a running graph answers 3,000,000, or stop_ if that is less. Outside the
    // running state position_ alone counts, so time does not advance. The caller holds mutex_.
    if (!movie_) return 0;
    LONGLONG position = position_;
    if (state_ == State_Running && now > resumeTime_) position += now - resumeTime_;
    return std::min(position, stop_);
}

// Gives the index of the newest frame whose start time has been reached, or -1 when nothing can be
// shown. With frames of 400,000 units and stop_ at 800,000, position 800,000 would divide to frame
// 2, but (800,000 - 1) / 400,000 limits the answer to frame 1.
std::int64_t Graph::lastDueLocked(LONGLONG position) const {
    if (!movie_ || stop_ <= 0) return -1;
    const LONGLONG d = movie_->frameDuration();
    const auto frames = static_cast<std::int64_t>(movie_->file.frames.size());
    // The last frame that starts before the stop position.
    const std::int64_t last = std::min<std::int64_t>((stop_ - 1) / d, frames - 1);
    return std::min<std::int64_t>(position / d, last);
}

void Graph::changeStateLocked(OAFilterState state, LONGLONG now) {
    if (state == state_) return;
    // Banks the elapsed running time. This has to come before state_ and resumeTime_ change,
    // because currentLocked uses both to measure it.
    if (state_ == State_Running) position_ = currentLocked(now);
    if (state_ == State_Stopped && movie_) {
        // Leaving the stopped state begins a new segment at the current position.
        segmentStart_ = position_;
        // The division rounds down to the frame that covers the position: position 1,000,000 with
        // frames of 400,000 gives frame 2, which began at 800,000. Moving between paused and
        // running skips this block, so the segment and the frame count carry on.
        nextFrame_ = static_cast<std::uint32_t>(position_ / movie_->frameDuration());
        ++segment_;
    }
    if (state == State_Running) resumeTime_ = now;
    state_ = state;
    // Each real change of state refills the number of GetState calls that will report a transition
    // still under way.
    intermediateLeft_ = intermediateQueries();
}

// Restarts the timeline at the given position in whatever state the graph is in. The caller holds
// mutex_ and has checked that movie_ is set. Resetting resumeTime_ keeps time that ran before the
// seek from being added to the new position.
void Graph::seekLocked(LONGLONG position, LONGLONG now) {
    position_ = position;
    resumeTime_ = now;
    segmentStart_ = position;
    nextFrame_ = static_cast<std::uint32_t>(position / movie_->frameDuration());
    // Tells streamBatch, which presents without holding mutex_, that a frame it has in hand
    // belongs to the old timeline.
    ++segment_;
}

// ---------------------------------------------------------------------------------------------
// IMediaControl

HRESULT Graph::Run() {
    if (HRESULT hr = scriptedFailure("Run"); FAILED(hr)) return hr;
    std::lock_guard<std::mutex> lock(mutex_);
    // On a graph that is already running this changes nothing, so the clock origin stays put,
    // while runCount_ still goes up.
    changeStateLocked(State_Running, clockNow());
    ++runCount_;
    return S_OK;
}

HRESULT Graph::Pause() {
    if (HRESULT hr = scriptedFailure("Pause"); FAILED(hr)) return hr;
    // Presents the frames due up to now while the state is still running, since settle does
    // nothing in other states. It locks mutex_ itself, so it must come before the lock below.
    settle();
    std::lock_guard<std::mutex> lock(mutex_);
    changeStateLocked(State_Paused, clockNow());
    return S_OK;
}

HRESULT Graph::Stop() {
    if (HRESULT hr = scriptedFailure("Stop"); FAILED(hr)) return hr;
    settle();
    std::lock_guard<std::mutex> lock(mutex_);
    changeStateLocked(State_Stopped, clockNow());
    return S_OK;
}

HRESULT Graph::StopWhenReady() {
    if (HRESULT hr = scriptedFailure("StopWhenReady"); FAILED(hr)) return hr;
    settle();
    std::lock_guard<std::mutex> lock(mutex_);
    changeStateLocked(State_Stopped, clockNow());
    return S_OK;
}

HRESULT Graph::GetState(LONG, OAFilterState* state) {
    if (state == nullptr) return E_POINTER;
    if (HRESULT hr = scriptedFailure("GetState"); FAILED(hr)) return hr;
    settle();
    std::lock_guard<std::mutex> lock(mutex_);
    *state = state_;
    // The state is written in both cases; only the return code differs. If intermediateLeft_ is 2,
    // two calls answer VFW_S_STATE_INTERMEDIATE, which is a success code, and the third answers
    // S_OK.
    if (intermediateLeft_ > 0) {
        --intermediateLeft_;
        return VFW_S_STATE_INTERMEDIATE;
    }
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// IMediaSeeking: the byte format, where allowed, counts like media time.

HRESULT Graph::IsFormatSupported(const GUID* format) {
    if (format == nullptr) return E_POINTER;
    if (*format == TIME_FORMAT_MEDIA_TIME) return S_OK;
    if (*format == TIME_FORMAT_BYTE && byteFormatAllowed()) return S_OK;
    // S_FALSE also passes SUCCEEDED, so a caller has to compare with S_OK to learn whether the
    // format is supported.
    return S_FALSE;
}

HRESULT Graph::SetTimeFormat(const GUID* format) {
    if (format == nullptr) return E_POINTER;
    if (HRESULT hr = scriptedFailure("SetTimeFormat"); FAILED(hr)) return hr;
    const bool bytes = *format == TIME_FORMAT_BYTE;
    if (!bytes && !(*format == TIME_FORMAT_MEDIA_TIME)) return E_INVALIDARG;
    if (bytes && !byteFormatAllowed()) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mutex_);
    byteFormat_ = bytes;
    return S_OK;
}

HRESULT Graph::GetCurrentPosition(LONGLONG* current) {
    if (current == nullptr) return E_POINTER;
    return positions(current, nullptr, "GetCurrentPosition");
}

HRESULT Graph::GetStopPosition(LONGLONG* stop) {
    if (stop == nullptr) return E_POINTER;
    return positions(nullptr, stop, "GetStopPosition");
}

HRESULT Graph::GetPositions(LONGLONG* current, LONGLONG* stop) {
    if (current == nullptr && stop == nullptr) return E_POINTER;
    return positions(current, stop, "GetPositions");
}

// Shared body of the three position queries; a null pointer means that value is not wanted.
// Settling first means the frames due by now have been handed on before the caller reads the
// position.
HRESULT Graph::positions(LONGLONG* current, LONGLONG* stop, const char* method) {
    if (HRESULT hr = scriptedFailure(method); FAILED(hr)) return hr;
    settle();
    std::lock_guard<std::mutex> lock(mutex_);
    if (!movie_) return E_NOTIMPL;
    if (current != nullptr) *current = currentLocked(clockNow());
    if (stop != nullptr) *stop = stop_;
    return S_OK;
}

HRESULT Graph::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                            DWORD stopFlags) {
    if (HRESULT hr = scriptedFailure("SetPositions"); FAILED(hr)) return hr;
    // Only the low three bits are looked at, and higher modifier flags are ignored. Relative and
    // incremental positioning fall through to E_INVALIDARG, for either position.
    const DWORD kinds[] = {currentFlags & 7u, stopFlags & 7u};
    for (DWORD kind : kinds) {
        if (kind != AM_SEEKING_NoPositioning && kind != AM_SEEKING_AbsolutePositioning)
            return E_INVALIDARG;
    }
    const bool setCurrent = kinds[0] == AM_SEEKING_AbsolutePositioning;
    const bool setStop = kinds[1] == AM_SEEKING_AbsolutePositioning;
    // A pointer is required only for a position that is being set, so null is accepted together
    // with AM_SEEKING_NoPositioning.
    if ((setCurrent && current == nullptr) || (setStop && stop == nullptr)) return E_POINTER;
    // Frames due at the old position go out before the seek moves nextFrame_ past or behind them.
    settle();
    std::lock_guard<std::mutex> lock(mutex_);
    if (!movie_) return E_NOTIMPL;
    const LONGLONG duration = movie_->duration();
    const LONGLONG now = clockNow();
    // Out-of-range values are clamped, not refused: with a duration of 4,000,000 a stop of
    // 9,000,000 is stored as 4,000,000. Changing the stop alone starts no new segment.
    if (setStop) stop_ = std::clamp<LONGLONG>(*stop, 0, duration);
    if (setCurrent) seekLocked(std::clamp<LONGLONG>(*current, 0, duration), now);
    return S_OK;
}

HRESULT Graph::GetDuration(LONGLONG* duration) {
    if (duration == nullptr) return E_POINTER;
    if (HRESULT hr = scriptedFailure("GetDuration"); FAILED(hr)) return hr;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!movie_) return E_NOTIMPL;
    *duration = movie_->duration();
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// IBasicAudio

HRESULT Graph::put_Volume(LONG volume) {
    if (HRESULT hr = scriptedFailure("put_Volume"); FAILED(hr)) return hr;
    // The range is checked before the renderer, so a bad value answers E_INVALIDARG even when
    // there is no audio renderer. The unit is hundredths of a decibel, with 0 as full volume.
    if (volume < -10000 || volume > 0) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!hasAudioRendererLocked()) return E_NOTIMPL;
    volume_ = volume;
    hasVolume_ = true;
    return S_OK;
}

HRESULT Graph::get_Volume(LONG* volume) {
    if (volume == nullptr) return E_POINTER;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!hasAudioRendererLocked()) return E_NOTIMPL;
    *volume = volume_;
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Streaming: the thread makes the presentations due when a query asks for them, while the
// query waits, so that the device the allocator-presenter draws with is never used by two
// threads at once and what a query reads does not depend on scheduling.

bool Graph::startThreadLocked() {
    // Creates the thread on first need. The caller holds mutex_, so the new thread blocks at its
    // first lock until settle starts to wait.
    if (thread_ != nullptr) return true;
    thread_ = win32::BeginThreadEx(0, &Graph::streamingMain, this, 0, nullptr);
    return thread_ != nullptr;
}

// Asks the streaming thread for the frames due now and waits for its answer. Returns true when
// nothing is due or the request was answered, and false on timeout, on quitting or when the thread
// cannot start. Call it without mutex_ held.
bool Graph::settle(int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!movie_ || state_ != State_Running) return true;
    const std::int64_t due = lastDueLocked(currentLocked(clockNow()));
    // nextFrame_ is the first frame not yet dealt with. With nextFrame_ 5, a due frame of 4
    // returns here, while 6 asks for frames 5 and 6. The comparison is signed because due may be
    // -1.
    if (due < static_cast<std::int64_t>(nextFrame_)) return true;
    if (!startThreadLocked()) return false;
    // Fixes the end of the batch at the moment of the query, so a clock that runs on does not
    // lengthen the work.
    dueFrame_ = due;
    const std::uint64_t ticket = ++asked_;
    changed_.notify_all();
    // The wait releases mutex_, which the streaming thread needs to make progress. The check after
    // it tells a real answer from a wake-up caused by quit_.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs), [&] {
        return answered_ >= ticket || quit_;
    }) && answered_ >= ticket;
}

unsigned Graph::streamingMain(void* self) {
    auto* graph = static_cast<Graph*>(self);
    win32::SetCurrentThreadName("DirectShow streaming");
    std::unique_lock<std::mutex> lock(graph->mutex_);
    for (;;) {
        graph->changed_.wait(lock,
                             [&] { return graph->quit_ || graph->asked_ > graph->answered_; });
        if (graph->quit_) break;
        // Read before the batch runs. If request 4 arrives while 3 is being served, answered_
        // becomes 3 and the loop goes round again; several waiting requests can also be answered
        // by one batch.
        const std::uint64_t ticket = graph->asked_;
        // streamBatch locks mutex_ itself, so keeping it here would deadlock.
        lock.unlock();
        graph->streamBatch();
        lock.lock();
        graph->answered_ = ticket;
        graph->changed_.notify_all();
    }
    return 0;
}

void Graph::streamBatch() {
    // Held for the whole batch so that batches do not overlap. The lock order is streamMutex_
    // first, then mutex_.
    std::lock_guard<std::mutex> hold(streamMutex_);
    for (;;) {
        std::shared_ptr<const Movie> movie;
        Vmr9Filter* vmr = nullptr;
        std::uint32_t frame = 0;
        std::uint64_t segment = 0;
        LONGLONG base = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Tested again for each frame, so a pause, a stop or a seek ends or redirects the
            // batch after the frame in hand.
            if (!movie_ || state_ != State_Running ||
                static_cast<std::int64_t>(nextFrame_) > dueFrame_)
                return;
            // The shared pointer, and the reference taken on the filter below, keep both alive
            // while the frame is presented without mutex_.
            movie = movie_;
            frame = nextFrame_;
            segment = segment_;
            base = segmentStart_;
            vmr = videoPathLocked();
            if (vmr != nullptr) vmr->AddRef();
        }
        const LONGLONG d = movie->frameDuration();
        // Times are relative to the segment start: frame 5 of 400,000 units with base 1,000,000
        // runs from 1,000,000 to 1,400,000. The first frame after a seek into its middle gets a
        // negative start.
        const LONGLONG start = static_cast<LONGLONG>(frame) * d - base;
        const bool shown = vmr != nullptr && vmr->presentFrame(*movie, frame, start, start + d);
        if (vmr != nullptr) vmr->Release();
        std::lock_guard<std::mutex> lock(mutex_);
        // A seek made during the presentation has already chosen a new nextFrame_, which must not
        // be overwritten. Without a seek the frame is ticked off even if it was not shown, so the
        // batch moves on; only shown frames count in presented_.
        if (segment_ == segment && nextFrame_ == frame) {
            nextFrame_ = frame + 1;
            if (shown) ++presented_;
        }
    }
}

}  // namespace dshow::detail
