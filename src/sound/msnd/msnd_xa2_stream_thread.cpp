// The streaming voice's thread: start and priming, the streaming loop, requests and status.
#include "platform/win32/com.h"
#include "platform/win32/win32_sync.h"
#include "sound/msnd/msnd_str_reader_slot.h"
#include "sound/msnd/msnd_xa2_stream.h"

namespace msnd {
namespace {

constexpr win32::DWORD kStreamLookWait = 10;   // milliseconds between looks while streaming
constexpr win32::DWORD kStreamDrainWait = 50;  // between two looks at the sample counter
constexpr win32::DWORD kStreamPrimeSleep = 2;
// Priming queues up to this many buffers before the voice starts; a sound that ends sooner stops
// at its last buffer.
constexpr std::uint32_t kStreamPrimeBuffers = 3;
// Releasing a semaphore past its maximum fails and adds nothing, so a buffer end beyond five
// uncollected ones would not be counted.
constexpr win32::LONG kStreamSemaphoreMaximum = 5;
constexpr float kStreamMaxRatio = 2.0f;

// Holds a critical section for one scope, so that every return path releases it. Copying is
// deleted because a second owner would leave the section twice.
class CStreamLock {
public:
    explicit CStreamLock(win32::CRITICAL_SECTION* lock) : m_lock(lock) {
        win32::EnterCriticalSection(m_lock);
    }
    ~CStreamLock() { win32::LeaveCriticalSection(m_lock); }
    CStreamLock(const CStreamLock&) = delete;
    CStreamLock& operator=(const CStreamLock&) = delete;

private:
    win32::CRITICAL_SECTION* m_lock;
};

// Kinds 0, 1 and 15 end a running stream; another kind, such as 2, is answered inside
// streamingLoop or waits until draining is over.
bool requestEndsStream(std::uint32_t kind) { return kind <= 1 || kind == 15; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The voice thread

unsigned CMsndXA2Stream::threadMain(void* self) {
    static_cast<CMsndXA2Stream*>(self)->run();
    return 0;
}

// Serves one request per pass: wait, clear the event, carry the request out, signal m_doneEvent. A
// start that leaves the voice playing or paused goes on into streamingLoop, which answers requests
// itself until the stream ends. m_requestLock is held except while waiting, so the methods called
// from here, and the user callback, run with it held.
void CMsndXA2Stream::run() {
    win32::SetCurrentThreadName("msnd stream voice");
    // S_FALSE, for a thread already initialized, is a success as well and needs its own
    // CoUninitialize; a failed call must not be balanced by one.
    const win32::HRESULT com = win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED);
    // The loop body begins by leaving the lock, so it has to be held on entry to each pass.
    win32::EnterCriticalSection(&m_requestLock);
    for (;;) {
        win32::LeaveCriticalSection(&m_requestLock);
        win32::WaitForSingleObject(m_requestEvent, win32::INFINITE);
        win32::EnterCriticalSection(&m_requestLock);
        win32::ResetEvent(m_requestEvent);
        if (m_request.kind == REQ_QUIT) {
            m_request.result = win32::S_OK;
            break;
        }
        m_request.result = m_request.kind == REQ_START ? runStart() : apply();
        win32::SetEvent(m_doneEvent);
        if (m_state == STR_STREAM_PLAYING || m_state == STR_STREAM_PAUSED) streamingLoop();
    }
    win32::LeaveCriticalSection(&m_requestLock);
    if (win32::SUCCEEDED(com)) win32::CoUninitialize();
    // For a quit the answer comes last, after the lock is released and COM is closed, so whoever
    // waits for it finds the thread done with the object's members.
    win32::SetEvent(m_doneEvent);
}

// Resets the status, creates the voice, primes it and starts it unless a paused start was asked
// for. The result goes back as the request's answer. A failure leaves m_state as it was, so no
// state callback reports it.
win32::HRESULT CMsndXA2Stream::runStart() {
    const SRequest& r = m_request;
    m_slot = r.slot;
    CMsndStrReaderSlot* slot = m_slot;
    {
        CStreamLock guard(&m_statusLock);
        m_position = 0;
        m_samplesPlayed = 0;
        m_level = 0.0f;
        m_totalFrames = slot->getTotalFrames();
    }
    m_startFlags = r.startFlags;
    m_loopStart = slot->getLoopStart();
    m_startFrame = slot->getRequestedStart();
    const xaudio2::WAVEFORMATEX* format = slot->getFormat();
    if (format == nullptr) return win32::E_UNEXPECTED;
    const std::uint32_t channels = slot->getChannels();
    if (channels == 0) return win32::E_UNEXPECTED;

    // A speaker mask is given only for a mono sound that asks for the front centre and is not
    // positional; otherwise the mask is 0.
    const bool frontCentre = channels == 1 && (m_startFlags & STR_START_FRONT_CENTRE) != 0 &&
                             (m_startFlags & STR_START_POSITIONAL) == 0;
    const std::uint32_t channelMask = frontCentre ? xaudio2::SPEAKER_FRONT_CENTER : 0;
    win32::HRESULT hr = m_voice.create(m_device, format, channelMask, slot->hasVorbisOrder(),
                                       slot->getTrackCount(), 1.0f, CMsndSourceVoice::kMaxFilters,
                                       r.voiceFlags, kStreamMaxRatio, &m_context, r.outputSelector,
                                       (m_startFlags & STR_START_LEVEL_METER) != 0, 0);
    if (win32::FAILED(hr)) return hr;
    m_voice.setVolume(r.volume);
    m_voice.setFrequencyRatio(r.ratio);

    m_hasLoop = slot->getLoopLength() != 0;
    // A sound with a loop length of 0 gets a count of 0, whatever the request says. Nothing is
    // reported, since this is only the initial value.
    storeLoopCount(m_hasLoop ? r.loopCount : 0u, false);
    m_endSubmitted = false;
    // m_descIndex is where the next buffer goes and m_completionIndex the next one expected to
    // end. Both start at 0 and step round the same ring, which pairs each buffer end with its
    // descriptor in order of submission.
    m_descIndex = 0;
    m_completionIndex = 0;
    for (SStrBufferDesc& desc : m_desc) desc.clear();
    // The new semaphore starts at zero, so buffer ends left over from an earlier stream cannot be
    // taken for ends in this one.
    closeSemaphore();
    m_context.bufferEndSemaphore.store(
        win32::CreateSemaphoreA(nullptr, 0, kStreamSemaphoreMaximum, nullptr));
    if (m_context.bufferEndSemaphore.load() == nullptr) {
        abandonVoice();
        return win32::E_FAIL;
    }

    hr = prime();
    if (win32::FAILED(hr)) {
        // Nothing plays: the voice and its semaphore go, as after a failing start of the voice.
        abandonVoice();
        return hr;
    }

    if ((m_startFlags & STR_START_PAUSED) != 0) {
        changeState(STR_STREAM_PAUSED);
        return win32::S_OK;
    }
    if (m_voice.voice() == nullptr) {
        changeState(STR_STREAM_PLAYING);
        return win32::S_FALSE;
    }
    hr = m_voice.voice()->Start(0);
    if (win32::FAILED(hr)) {
        abandonVoice();
        return hr;
    }
    changeState(STR_STREAM_PLAYING);
    return win32::S_OK;
}

// Queues the first data before the voice starts. A sound in memory without a loop is tried as one
// single submission; if that is not accepted, it goes through fill like the others.
win32::HRESULT CMsndXA2Stream::prime() {
    CMsndStrReaderSlot* slot = m_slot;
    const bool memory = slot->isMemory();
    if (memory && !m_hasLoop && slot->submitWhole(&m_voice, &m_desc[0]) == win32::S_OK) {
        m_descIndex = 1;
        m_endSubmitted = true;
        return win32::S_OK;
    }
    m_bufferIndex = 0;
    if (memory) {
        for (std::uint32_t i = 0; i < kStreamPrimeBuffers && !m_endSubmitted; ++i) {
            const win32::HRESULT hr = fill();
            // For a sound in memory, a result that is neither S_OK nor a failure ends priming
            // without an error; it is not retried here.
            if (hr != win32::S_OK) return win32::FAILED(hr) ? hr : win32::S_OK;
        }
        return win32::S_OK;
    }
    std::uint32_t queued = 0;
    while (queued < kStreamPrimeBuffers && !m_endSubmitted) {
        const win32::HRESULT hr = fill();
        if (win32::FAILED(hr)) return hr;
        if (hr == win32::S_OK) {
            ++queued;
        } else {
            // The slot has no data ready yet. The pass is not counted, so the loop goes on until
            // three buffers are queued, the last one is submitted or fill fails.
            win32::Sleep(kStreamPrimeSleep);
        }
    }
    if (!m_endSubmitted) {
        slot->wake();
        while (!slot->isReady()) win32::Sleep(kStreamPrimeSleep);
    }
    return win32::S_OK;
}

// Submits one buffer. S_OK means queued, another success code means nothing was ready, a failure
// means no more data. Unless it is S_OK, no index or loop count changes, so the next call retries
// with the same buffer and descriptor.
win32::HRESULT CMsndXA2Stream::fill() {
    if (m_slot == nullptr) return win32::E_FAIL;
    // The slot works on a copy of the count, which is stored under the status lock only if the
    // submission succeeded and changed it.
    std::uint32_t loops = m_loopCount;
    SStrBufferDesc& desc = m_desc[m_descIndex];
    const win32::HRESULT hr =
        m_slot->submit(&m_voice, m_buffers[m_bufferIndex], kBufferBytes, &desc, &loops);
    if (hr != win32::S_OK) return hr;
    const std::uint8_t flags = desc.flags;
    m_bufferIndex = (m_bufferIndex + 1) % kBufferCount;
    m_descIndex = (m_descIndex + 1) % kBufferCount;
    if (loops != m_loopCount) storeLoopCount(loops, false);
    if ((flags & STR_BUFFER_LAST) != 0) m_endSubmitted = true;
    if ((flags & STR_BUFFER_LOOP_PASSED) != 0) notify(STR_CALLBACK_LOOP, m_state);
    return win32::S_OK;
}

// Runs while the voice exists. Each pass waits for a buffer end, a request or a timeout, updates
// the snapshot and then acts on what woke it. Every return from inside the loop comes after
// finish, which has destroyed the voice.
void CMsndXA2Stream::streamingLoop() {
    bool draining = false;
    std::uint32_t pendingRefills = 0;
    std::uint64_t lastSamples = 0;
    while (m_voice.voice() != nullptr) {
        // While draining a request waits for the next look at the sample counter.
        const win32::HANDLE handles[2] = {m_context.bufferEndSemaphore.load(), m_requestEvent};
        // The lock is open only during the wait, which is when another thread can take it to post
        // a request.
        win32::LeaveCriticalSection(&m_requestLock);
        const win32::DWORD wait = win32::WaitForMultipleObjects(
            draining ? 1 : 2, handles, win32::FALSE, draining ? kStreamDrainWait : kStreamLookWait);
        win32::EnterCriticalSection(&m_requestLock);

        updateSnapshot();

        if (draining) {
            const std::uint64_t samples = samplesPlayed();
            // Two looks with the same sample count mean the voice has nothing left to play. With
            // 48000 and then 48600 draining goes on; with 48600 again the stream stops.
            if (samples == lastSamples) {
                m_voice.voice()->Stop(0);
                finish(STR_STREAM_STOPPED);
                return;
            }
            lastSamples = samples;
            // This look must leave the event set, because the outer loop still has to wake on it
            // to carry the request out. It therefore relies on a manual-reset event.
            if (requestWaiting() && requestEndsStream(m_request.kind)) {
                stopAndFlush();
                finish(STR_STREAM_STOPPED);
                return;
            }
        }

        if (wait == win32::WAIT_TIMEOUT) {
            // Makes up for refills that found no data ready. With two outstanding, both may be
            // queued in this pass; the first that is still not ready ends the attempt until a
            // later timeout.
            while (pendingRefills != 0 && !m_endSubmitted) {
                const win32::HRESULT hr = fill();
                if (hr == win32::S_OK) {
                    --pendingRefills;
                } else if (win32::FAILED(hr)) {
                    pendingRefills = 0;
                    m_endSubmitted = true;
                    if (afterEndOfStream(&draining, &lastSamples)) return;
                } else {
                    break;
                }
            }
        } else if (wait == win32::WAIT_OBJECT_0) {
            // Buffers end in the order they were submitted, so the signal belongs to the oldest
            // descriptor. If that one is not marked finished, the stream ends as failed.
            SStrBufferDesc& desc = m_desc[m_completionIndex];
            m_completionIndex = (m_completionIndex + 1) % kBufferCount;
            if (desc.state.load() != STR_BUFFER_FINISHED) {
                stopAndFlush();
                finish(STR_STREAM_FAILED);
                return;
            }
            desc.state.store(STR_BUFFER_FREE);
            if (!m_endSubmitted) {
                const win32::HRESULT hr = fill();
                // A positive result is a success code other than S_OK: no data yet. The refill is
                // owed and is retried on a timeout.
                if (hr > 0) {
                    ++pendingRefills;
                } else if (win32::FAILED(hr)) {
                    // The data ends here: what is queued plays out.
                    pendingRefills = 0;
                    m_endSubmitted = true;
                    if (afterEndOfStream(&draining, &lastSamples)) return;
                }
            } else if (afterEndOfStream(&draining, &lastSamples)) {
                return;
            }
        } else if (wait == win32::WAIT_OBJECT_0 + 1) {
            if (requestEndsStream(m_request.kind)) {
                // The outer loop carries the request out.
                stopAndFlush();
                finish(STR_STREAM_STOPPED);
                return;
            }
            bool failed = false;
            m_request.result =
                m_request.kind == REQ_PAUSE ? pauseOrResume(m_request.value, &failed) : apply();
            if (failed) {
                stopAndFlush();
                finish(STR_STREAM_FAILED);
            }
            // The event is cleared before the answer is signalled; the other way round, a request
            // posted right after the answer could lose its signal.
            win32::ResetEvent(m_requestEvent);
            win32::SetEvent(m_doneEvent);
            if (failed) return;
        }
    }
}

// Called once the last data has been submitted. Returns true if the stream has been finished, in
// which case the caller must return at once because the voice is gone.
bool CMsndXA2Stream::afterEndOfStream(bool* draining, std::uint64_t* lastSamples) {
    xaudio2::XAUDIO2_VOICE_STATE state{};
    m_voice.voice()->GetState(&state);
    // XAudio2 sets SamplesPlayed back to zero when a buffer marked as the end of the stream has
    // played, so zero here is taken as the end.
    if (state.SamplesPlayed == 0) {
        finish(STR_STREAM_STOPPED);
        return true;
    }
    // The queue is empty but the counter was not reset. The count is remembered and streamingLoop
    // watches until it stands still.
    if (state.BuffersQueued == 0) {
        *draining = true;
        *lastSamples = state.SamplesPlayed;
    }
    return false;
}

// Changes state only from playing to paused or back; pausing a paused stream gives S_FALSE and no
// callback. failed is set only when XAudio2 refuses, and streamingLoop then ends the stream.
win32::HRESULT CMsndXA2Stream::pauseOrResume(std::uint32_t pause, bool* failed) {
    *failed = false;
    xaudio2::IXAudio2SourceVoice* voice = m_voice.voice();
    if (voice == nullptr) return win32::S_FALSE;
    if (pause != 0 && m_state == STR_STREAM_PLAYING) {
        const win32::HRESULT hr = voice->Stop(0);
        if (win32::FAILED(hr)) {
            *failed = true;
            return hr;
        }
        changeState(STR_STREAM_PAUSED);
        return hr;
    }
    if (pause == 0 && m_state == STR_STREAM_PAUSED) {
        const win32::HRESULT hr = voice->Start(0);
        if (win32::FAILED(hr)) {
            *failed = true;
            return hr;
        }
        changeState(STR_STREAM_PLAYING);
        return hr;
    }
    return win32::S_FALSE;
}

// Carries out the requests that only change settings, both while streaming and with nothing
// playing. S_FALSE means the request did not apply, such as a pan for a positional sound or a loop
// count for a sound without a loop.
win32::HRESULT CMsndXA2Stream::apply() {
    const SRequest& r = m_request;
    switch (r.kind) {
        case REQ_PAUSE: {
            bool failed = false;
            return pauseOrResume(r.value, &failed);
        }
        case REQ_SET_VOLUME:
            return m_voice.setVolume(r.volume);
        case REQ_SET_TRACK_VOLUME:
            return m_voice.setTrackVolume(r.value, r.volume);
        case REQ_SET_PITCH:
            return m_voice.setPitch(r.x);
        case REQ_SET_FREQUENCY_RATIO:
            return m_voice.setFrequencyRatio(r.ratio);
        case REQ_SET_PAN:
            if ((m_startFlags & STR_START_POSITIONAL) != 0) return win32::S_FALSE;
            return m_voice.setPan(r.x);
        case REQ_SET_PAN3D:
            if ((m_startFlags & STR_START_POSITIONAL) == 0) return win32::S_FALSE;
            return m_voice.setPan3D(r.x, r.y, (m_startFlags & STR_START_FRONT_CENTRE) != 0);
        case REQ_SET_LOOP_COUNT:
            if (!m_hasLoop) return win32::S_FALSE;
            storeLoopCount(r.loopCount, true);
            return win32::S_OK;
        case REQ_SET_SEND_LEVEL:
            return m_voice.setSendLevel(r.volume);
        case REQ_SET_FILTER_PARAMS:
            return m_voice.setFilterParams(r.value, r.filter);
        case REQ_SET_MATRIX:
            return m_voice.setMatrix(r.matrix);
        default:  // a stop with nothing streaming, and the kinds no one posts
            return win32::S_FALSE;
    }
}

// ---------------------------------------------------------------------------------------------
// Helpers of the voice thread (request lock held)

bool CMsndXA2Stream::requestWaiting() const {
    return win32::WaitForSingleObject(m_requestEvent, 0) == win32::WAIT_OBJECT_0;
}

std::uint64_t CMsndXA2Stream::samplesPlayed() const {
    xaudio2::XAUDIO2_VOICE_STATE state{};
    if (m_voice.voice() != nullptr) m_voice.voice()->GetState(&state);
    return state.SamplesPlayed;
}

// Stop comes first because XAudio2 keeps the buffer being played when a running voice is flushed.
void CMsndXA2Stream::stopAndFlush() {
    xaudio2::IXAudio2SourceVoice* voice = m_voice.voice();
    if (voice == nullptr) return;
    voice->Stop(0);
    voice->FlushSourceBuffers();
}

// Ends a stream that was running. The callback hears of the new state before the voice is
// destroyed, and the semaphore goes last because the voice was created with the context that holds
// it.
void CMsndXA2Stream::finish(std::uint32_t state) {
    changeState(state);
    clearSnapshot();
    m_voice.destroy();
    closeSemaphore();
}

// Cleans up like finish but leaves the state alone, for a start that never reached playing or
// paused.
void CMsndXA2Stream::abandonVoice() {
    clearSnapshot();
    m_voice.destroy();
    closeSemaphore();
}

// The callback runs after setState has released the status lock, and only for a real change of
// state.
void CMsndXA2Stream::changeState(std::uint32_t state) {
    if (state == m_state) return;
    setState(state);
    notify(STR_CALLBACK_STATE, state);
}

void CMsndXA2Stream::setState(std::uint32_t state) {
    CStreamLock guard(&m_statusLock);
    m_state = state;
}

void CMsndXA2Stream::storeLoopCount(std::uint32_t loopCount, bool report) {
    {
        CStreamLock guard(&m_statusLock);
        m_loopCount = loopCount;
    }
    if (report) notify(STR_CALLBACK_LOOP, m_state);
}

void CMsndXA2Stream::notify(std::uint32_t code, std::uint32_t value) {
    if (m_callback != nullptr) m_callback(code, value, m_callbackUser);
}

void CMsndXA2Stream::clearSnapshot() {
    CStreamLock guard(&m_statusLock);
    m_position = 0;
    m_samplesPlayed = 0;
    m_level = 0.0f;
}

// Reads the voice before taking the status lock, so that lock is held only for the arithmetic and
// the stores.
void CMsndXA2Stream::updateSnapshot() {
    xaudio2::XAUDIO2_VOICE_STATE state{};
    float level = 0.0f;
    if (m_voice.voice() != nullptr) {
        m_voice.voice()->GetState(&state);
        m_voice.getLevel(&level);
    }
    std::uint64_t position = static_cast<std::uint64_t>(m_startFrame) + state.SamplesPlayed;
    CStreamLock guard(&m_statusLock);
    // Past the end the position runs on in the loop.
    if (position >= m_totalFrames && m_totalFrames > m_loopStart) {
        position = m_loopStart + (position - m_loopStart) % (m_totalFrames - m_loopStart);
    }
    m_position = static_cast<std::uint32_t>(position);
    m_samplesPlayed = state.SamplesPlayed;
    m_level = level;
}

void CMsndXA2Stream::closeSemaphore() {
    // The exchange takes the handle out before it is closed, so a second call finds null and does
    // nothing.
    const win32::HANDLE semaphore = m_context.bufferEndSemaphore.exchange(nullptr);
    if (semaphore != nullptr) win32::CloseHandle(semaphore);
}

// The thread waits on these handles, so they may be closed only when it no longer runs. Clearing
// them makes a repeated call harmless.
void CMsndXA2Stream::closeEvents() {
    if (m_requestEvent != nullptr) win32::CloseHandle(m_requestEvent);
    if (m_doneEvent != nullptr) win32::CloseHandle(m_doneEvent);
    m_requestEvent = nullptr;
    m_doneEvent = nullptr;
}

}  // namespace msnd
