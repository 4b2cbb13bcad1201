// The streaming voice: the caller's side (set-up, requests, status) and the engine callbacks.
#include "sound/msnd/msnd_xa2_stream.h"

#include "platform/win32/com.h"
#include "platform/win32/win32_sync.h"
#include "sound/msnd/msnd_filter.h"
#include "sound/msnd/msnd_str_reader_slot.h"

namespace msnd {
namespace {

// Stack size for the voice thread. The four 32 KB stream buffers are members of the stream object,
// so this stack does not have to hold them.
constexpr unsigned kVoiceThreadStack = 64 * 1024;

}  // namespace

// The locks live as long as the object, so setCallback and getStatus also work before initialize
// and after shutdown.
CMsndXA2Stream::CMsndXA2Stream() {
    win32::InitializeCriticalSection(&m_postLock);
    win32::InitializeCriticalSection(&m_requestLock);
    win32::InitializeCriticalSection(&m_statusLock);
    for (SStrBufferDesc& desc : m_desc) desc.clear();
}

// shutdown joins the voice thread before the locks go, because that thread still takes them while
// it carries out the quit request.
CMsndXA2Stream::~CMsndXA2Stream() {
    shutdown();
    win32::DeleteCriticalSection(&m_postLock);
    win32::DeleteCriticalSection(&m_requestLock);
    win32::DeleteCriticalSection(&m_statusLock);
    closeSemaphore();
    m_voice.destroy();
}

// ---------------------------------------------------------------------------------------------
// The caller's side

win32::HRESULT CMsndXA2Stream::initialize(CMsndDeviceCore* device) {
    // The old thread is ended even when the new device is null, so a failed call leaves the stream
    // uninitialized rather than on its former device.
    shutdown();
    if (device == nullptr) return win32::E_POINTER;
    m_device = device;
    m_callback = nullptr;
    m_callbackUser = nullptr;
    m_context.lastFrames.store(0);
    m_context.lastPosition.store(0);
    m_requestEvent = win32::CreateEventA(win32::TRUE, win32::FALSE, nullptr);
    // Both events are manual-reset. This one starts signalled because no request is pending, which
    // lets the first wait in deliver pass.
    m_doneEvent = win32::CreateEventA(win32::TRUE, win32::TRUE, nullptr);
    if (m_requestEvent != nullptr && m_doneEvent != nullptr) {
        // Created suspended so that the priority is set before the thread runs its first
        // instruction.
        m_thread = win32::BeginThreadEx(kVoiceThreadStack, &CMsndXA2Stream::threadMain, this,
                                        win32::CREATE_SUSPENDED, nullptr);
    }
    // Covers a missing event as well as a failed thread, since shutdown left m_thread null.
    if (m_thread == nullptr) {
        closeEvents();
        m_device = nullptr;
        return win32::E_FAIL;
    }
    win32::SetThreadPriority(m_thread, win32::THREAD_PRIORITY_HIGHEST);
    win32::ResumeThread(m_thread);
    return win32::S_OK;
}

// Posts a quit through deliver and joins the thread. Without a thread it only clears what is left,
// so repeated calls do nothing more.
void CMsndXA2Stream::shutdown() {
    if (m_thread != nullptr) {
        SRequest quit;
        quit.kind = REQ_QUIT;
        deliver(quit);
        // The answer to the quit does not mean that the thread has returned. Its handle must be
        // signalled before the events it uses are closed.
        win32::WaitForSingleObject(m_thread, win32::INFINITE);
        win32::CloseHandle(m_thread);
        m_thread = nullptr;
    }
    closeEvents();
    m_device = nullptr;
}

win32::HRESULT CMsndXA2Stream::post(const SRequest& request) {
    if (m_device == nullptr) return win32::CO_E_NOTINITIALIZED;
    return deliver(request);
}

// Hands one request to the voice thread: copy the record, signal the request event, sleep until
// the done event, then read the result from the same record.
win32::HRESULT CMsndXA2Stream::deliver(const SRequest& request) {
    // One request at a time from all callers: a second caller would overwrite the record while
    // the voice thread carries out the first, or read the first one's result.
    win32::EnterCriticalSection(&m_postLock);
    win32::WaitForSingleObject(m_doneEvent, win32::INFINITE);
    win32::EnterCriticalSection(&m_requestLock);
    m_request = request;
    // Done is reset before the request is signalled. The other way round, a quick answer could be
    // wiped out and the wait below would not end.
    win32::ResetEvent(m_doneEvent);
    win32::SetEvent(m_requestEvent);
    win32::LeaveCriticalSection(&m_requestLock);
    // The request lock is already released here, so the voice thread can take it. A request made
    // from the state callback would wait for its own thread and hang.
    win32::WaitForSingleObject(m_doneEvent, win32::INFINITE);
    // Read while the post lock is still held, because the next caller overwrites the record.
    const win32::HRESULT result = m_request.result;
    win32::LeaveCriticalSection(&m_postLock);
    return result;
}

win32::HRESULT CMsndXA2Stream::start(CMsndStrReaderSlot* slot, std::uint32_t voiceFlags,
                                     float volume, float frequencyRatio, std::uint32_t loopCount,
                                     std::uint32_t startFlags, std::uint8_t outputSelector) {
    // Checked here as well as in post, so that an uninitialized stream answers CO_E_NOTINITIALIZED
    // even for a null slot.
    if (m_device == nullptr) return win32::CO_E_NOTINITIALIZED;
    if (slot == nullptr) return win32::E_INVALIDARG;
    SRequest r;
    r.kind = REQ_START;
    r.slot = slot;
    r.voiceFlags = voiceFlags;
    r.volume = volume;
    r.ratio = frequencyRatio;
    r.loopCount = loopCount;
    r.startFlags = startFlags;
    r.outputSelector = outputSelector;
    return post(r);
}

win32::HRESULT CMsndXA2Stream::stop() {
    SRequest r;
    r.kind = REQ_STOP;
    return post(r);
}

win32::HRESULT CMsndXA2Stream::pause(std::uint32_t pause) {
    SRequest r;
    r.kind = REQ_PAUSE;
    r.value = pause;
    return post(r);
}

win32::HRESULT CMsndXA2Stream::setVolume(float volume) {
    SRequest r;
    r.kind = REQ_SET_VOLUME;
    r.volume = volume;
    return post(r);
}

win32::HRESULT CMsndXA2Stream::setTrackVolume(std::uint32_t track, float volume) {
    SRequest r;
    r.kind = REQ_SET_TRACK_VOLUME;
    r.value = track;
    r.volume = volume;
    return post(r);
}

win32::HRESULT CMsndXA2Stream::setPitch(float octaves) {
    SRequest r;
    r.kind = REQ_SET_PITCH;
    // The octaves travel in the general x field; -1 ends up as a frequency ratio of 0.5.
    r.x = octaves;
    return post(r);
}

win32::HRESULT CMsndXA2Stream::setFrequencyRatio(float ratio) {
    SRequest r;
    r.kind = REQ_SET_FREQUENCY_RATIO;
    r.ratio = ratio;
    return post(r);
}

win32::HRESULT CMsndXA2Stream::setPan(float pan) {
    SRequest r;
    r.kind = REQ_SET_PAN;
    r.x = pan;
    return post(r);
}

win32::HRESULT CMsndXA2Stream::setPan3D(float x, float y) {
    SRequest r;
    r.kind = REQ_SET_PAN3D;
    r.x = x;
    r.y = y;
    return post(r);
}

win32::HRESULT CMsndXA2Stream::setLoopCount(std::uint32_t loopCount) {
    SRequest r;
    r.kind = REQ_SET_LOOP_COUNT;
    r.loopCount = loopCount;
    return post(r);
}

win32::HRESULT CMsndXA2Stream::setSendLevel(float level) {
    SRequest r;
    r.kind = REQ_SET_SEND_LEVEL;
    // The level borrows the volume field, and the request kind tells the two apart.
    r.volume = level;
    return post(r);
}

win32::HRESULT CMsndXA2Stream::setFilterParams(std::uint32_t filter, const SFilterDesc& desc) {
    // Checked before the descriptor; otherwise a bad one would answer E_INVALIDARG on an
    // uninitialized stream.
    if (m_device == nullptr) return win32::CO_E_NOTINITIALIZED;
    SRequest r;
    r.kind = REQ_SET_FILTER_PARAMS;
    r.value = filter;
    // The biquad is designed on the caller's thread, so a refused descriptor returns without
    // waking the voice thread.
    if (!isValidFilterDesc(desc) || !designFilter(r.filter, desc)) return win32::E_INVALIDARG;
    return post(r);
}

win32::HRESULT CMsndXA2Stream::setMatrix(const float* matrix) {
    SRequest r;
    r.kind = REQ_SET_MATRIX;
    // Only the pointer is stored, so the array must stay valid at least until the call returns.
    r.matrix = matrix;
    return post(r);
}

// The request lock keeps function and user pointer a matching pair for the voice thread.
// initialize clears both, so set them after it.
void CMsndXA2Stream::setCallback(Callback callback, void* user) {
    win32::EnterCriticalSection(&m_requestLock);
    m_callback = callback;
    m_callbackUser = user;
    win32::LeaveCriticalSection(&m_requestLock);
}

std::uint32_t CMsndXA2Stream::getStatus(std::uint32_t* loopCount, std::uint32_t* progress,
                                        std::uint64_t* samplesPlayed, float* level) {
    std::uint32_t state;
    std::uint32_t loops;
    std::uint32_t position;
    std::uint32_t total;
    std::uint64_t samples;
    float meter;
    // The values are copied together under the lock, so they belong to one moment; the arithmetic
    // and the caller's pointers wait until it is released.
    win32::EnterCriticalSection(&m_statusLock);
    state = m_state;
    loops = m_loopCount;
    position = m_position;
    total = m_totalFrames;
    samples = m_samplesPlayed;
    meter = m_level;
    win32::LeaveCriticalSection(&m_statusLock);
    if (loopCount != nullptr) *loopCount = loops;
    // Widened to 64 bits because position * 10000 passes 32 bits from frame 429497 on. Frame 24000
    // of 30000 gives 8000; a total of 0 gives 0.
    if (progress != nullptr) {
        *progress =
            total != 0
                ? static_cast<std::uint32_t>(static_cast<std::uint64_t>(position) * 10000 / total)
                : 0;
    }
    if (samplesPlayed != nullptr) *samplesPlayed = samples;
    if (level != nullptr) *level = meter;
    return state;
}

// ---------------------------------------------------------------------------------------------
// The engine's voice callback: no locks, only the descriptors and the semaphore.

void CMsndXA2Stream::StreamingVoiceContext::OnVoiceProcessingPassStart(xaudio2::UINT32) {}
void CMsndXA2Stream::StreamingVoiceContext::OnVoiceProcessingPassEnd() {}
void CMsndXA2Stream::StreamingVoiceContext::OnStreamEnd() {}

// The context is the buffer's descriptor. Marking it as playing lets OnBufferEnd tell a played
// buffer from a flushed one.
void CMsndXA2Stream::StreamingVoiceContext::OnBufferStart(void* bufferContext) {
    if (bufferContext != nullptr) {
        static_cast<SStrBufferDesc*>(bufferContext)->state.store(STR_BUFFER_PLAYING);
    }
}

void CMsndXA2Stream::StreamingVoiceContext::OnBufferEnd(void* bufferContext) {
    // Cleared first, so a buffer that ends without having started counts no frames.
    lastFrames.store(0);
    if (bufferContext != nullptr) {
        auto* desc = static_cast<SStrBufferDesc*>(bufferContext);
        // A buffer flushed before it started leaves the values of the last one played.
        if (desc->state.load() == STR_BUFFER_PLAYING) {
            lastFrames.store(desc->frames);
            lastPosition.store(desc->endPosition);
        }
        // Stored before the semaphore is released, so the thread it wakes finds the descriptor
        // finished.
        desc->state.store(STR_BUFFER_FINISHED);
    }
    // Released even for a null context, so such an end still wakes the waiting thread. The handle
    // is null while there is no semaphore.
    const win32::HANDLE semaphore = bufferEndSemaphore.load();
    if (semaphore != nullptr) win32::ReleaseSemaphore(semaphore, 1, nullptr);
}

void CMsndXA2Stream::StreamingVoiceContext::OnLoopEnd(void*) {}
void CMsndXA2Stream::StreamingVoiceContext::OnVoiceError(void*, win32::HRESULT) {}

}  // namespace msnd
