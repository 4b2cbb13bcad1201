// The stream readers' common base: the ring, the reader thread and the common submit.
#include "sound/msnd/msnd_str_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/com.h"
#include "sound/msnd/msnd_source_voice.h"
#include "sound/msnd/msnd_str_file.h"

namespace msnd {
namespace {

// Decodes a stream ahead of playback into a ring in caller memory and hands it to a source voice
// one buffer at a time. startRing sets up the ring and a thread, which sleeps on the refill event
// and runs decodeStep; that lets the format reader's fillRing write behind the data already there.
// submitPcm takes frames out through consume, which sets the event again once the ring is under
// half full, and submitBuffer queues them. Without a thread, submitPcm decodes straight into the
// voice buffer through fillDirect. stopThread joins the thread before the event and ring are
// dropped.
constexpr unsigned kThreadStack = 64 * 1024;

// Scoped hold on the reader lock. Critical sections are recursive, so a method that holds it may
// call another that takes it, as consume does with getAvailable.
class CReaderLock {
public:
    explicit CReaderLock(win32::CRITICAL_SECTION* lock) : m_lock(lock) {
        win32::EnterCriticalSection(m_lock);
    }
    ~CReaderLock() { win32::LeaveCriticalSection(m_lock); }
    CReaderLock(const CReaderLock&) = delete;
    CReaderLock& operator=(const CReaderLock&) = delete;

private:
    win32::CRITICAL_SECTION* m_lock;
};

}  // namespace

void SStrBufferDesc::clear() {
    // The fields are reset one by one because the atomic makes the struct non-assignable. The
    // relaxed store orders nothing for other threads, so the descriptor must not be queued on a
    // voice at this point.
    state.store(STR_BUFFER_FREE, std::memory_order_relaxed);
    flags = 0;
    pad0[0] = pad0[1] = 0;
    packetCount = 0;
    pad1[0] = pad1[1] = 0;
    decodedBytes = 0;
    std::memset(reserved, 0, sizeof(reserved));
    frames = 0;
    endPosition = 0;
}

CMsndStrReaderBase::CMsndStrReaderBase(std::uint8_t* buffer, std::uint32_t bufferSize)
    : m_buffer(buffer), m_bufferSize(buffer != nullptr ? bufferSize : 0) {
    win32::InitializeCriticalSection(&m_lock);
}

CMsndStrReaderBase::~CMsndStrReaderBase() {
    // The join comes before the lock is deleted, because the thread enters and leaves that lock
    // until it exits.
    stopThread();
    win32::DeleteCriticalSection(&m_lock);
}

void CMsndStrReaderBase::stop() { stopThread(); }

win32::HRESULT CMsndStrReaderBase::submitWhole(CMsndSourceVoice*, SStrBufferDesc*) {
    return win32::S_FALSE;
}

const xaudio2::WAVEFORMATEX* CMsndStrReaderBase::getFormat() const {
    // m_format starts zeroed, so a channel count of 0 means that no format has been filled in yet.
    return m_format.Format.nChannels != 0 ? &m_format.Format : nullptr;
}

std::uint64_t CMsndStrReaderBase::getDataBytes() const {
    return static_cast<std::uint64_t>(getFrameBytes()) * m_totalFrames;
}

std::uint32_t CMsndStrReaderBase::getLoopLength() const { return m_loopFrames; }

std::uint32_t CMsndStrReaderBase::getFrameBytes() const {
    // 16 bits in 2 channels give 32 / 8 = 4 bytes. An unfilled format gives 0, which submitPcm
    // refuses before it divides.
    return static_cast<std::uint32_t>(m_format.Format.wBitsPerSample) * m_format.Format.nChannels /
           8;
}

std::uint32_t CMsndStrReaderBase::getTotalFrames() const { return m_totalFrames; }
std::uint32_t CMsndStrReaderBase::getLoopStart() const { return m_loopStart; }

void CMsndStrReaderBase::getInfo(SStrInfo* info) const {
    if (info == nullptr) return;
    *info = SStrInfo{};
    info->channels = static_cast<std::uint8_t>(getChannels());
    info->marker = 255;
    info->sampleRate = m_format.Format.nSamplesPerSec;
    info->totalFrames = getTotalFrames();
    info->loopStart = getLoopStart();
    // An empty stream reports 0, where 0 - 1 would wrap to 4294967295.
    info->lastFrame = getTotalFrames() != 0 ? getTotalFrames() - 1 : 0;
}

bool CMsndStrReaderBase::isMemory() const { return m_file != nullptr && m_file->isMemory(); }
bool CMsndStrReaderBase::hasVorbisOrder() const { return false; }
std::uint32_t CMsndStrReaderBase::getChannels() const { return m_format.Format.nChannels; }
std::uint32_t CMsndStrReaderBase::getTrackCount() const { return 1; }

float CMsndStrReaderBase::getBufferedFraction() {
    if (m_file == nullptr) return 0.0f;
    if (m_file->isMemory()) return 1.0f;
    CReaderLock guard(&m_lock);
    switch (m_state) {
        case STR_READER_STREAMING:
        case STR_READER_WHOLE:
            if (m_ringSize == 0) return 0.0f;
            return static_cast<float>(getAvailable()) / static_cast<float>(m_ringSize);
        // Counts as full even while the ring drains, because nothing more will be decoded into it.
        case STR_READER_FINISHED:
            return 1.0f;
        default:
            return 0.0f;
    }
}

std::uint32_t CMsndStrReaderBase::getStartFrame() const { return m_startFrame; }
std::uint32_t CMsndStrReaderBase::getRequestedStart() const { return m_requestedStart; }
std::uint32_t CMsndStrReaderBase::getRingSize() const { return m_ringSize; }

// While streaming, consume lowers m_filled itself. In the other states m_filled stays and
// m_consumed grows: 1000 bytes filled and 400 taken leave 600.
std::uint32_t CMsndStrReaderBase::getAvailable() {
    CReaderLock guard(&m_lock);
    const std::uint32_t filled = m_filled.load();
    if (m_state == STR_READER_STREAMING || m_ringSize == 0) return filled;
    // Counted rather than taken from the cursor: a whole ring read round would look unread.
    return filled >= m_consumed ? filled - m_consumed : 0;
}

bool CMsndStrReaderBase::isReady() {
    if (m_file == nullptr || m_file->isMemory()) return true;
    CReaderLock guard(&m_lock);
    // An idle or finished reader counts as ready, since waiting would bring no more data.
    if (m_state != STR_READER_STREAMING && m_state != STR_READER_WHOLE) return true;
    const std::uint64_t available = getAvailable();
    // Done in 64 bits because a ring size times 9 can pass 32 bits. Either test is enough: at
    // 176400 bytes per second the stream is ready with 882000 bytes, however large the ring.
    if (available * 10 >= static_cast<std::uint64_t>(m_ringSize) * 9) return true;
    const std::uint64_t rate = m_format.Format.nAvgBytesPerSec;
    return rate != 0 && available >= rate * 5;
}

// The lock must be held exactly once on entry: the single leave below has to free it, or consume
// would wait for the whole decode. Returns 1 to ask for another step, 0 when the ring is full or
// the data is over.
int CMsndStrReaderBase::decodeStep() {
    if (m_ring == nullptr || m_ringSize == 0) return 0;
    const std::uint32_t filled = m_filled.load();
    if (filled >= m_ringSize) return 0;
    // Writing begins where the data ends and stops at the ring's end. With a 1000-byte ring, base
    // 900 and 50 filled, it starts at 950 and takes at most 50 bytes; the next step goes on at 0.
    const std::uint32_t writeOffset = static_cast<std::uint32_t>(
        (static_cast<std::uint64_t>(m_baseOffset) + filled) % m_ringSize);
    std::uint32_t space = std::min(m_ringSize - filled, m_ringSize - writeOffset);
    space = std::min(space, kStrDecodeStepBytes);
    std::uint8_t* dest = m_ring + writeOffset;
    const bool loops = m_state == STR_READER_STREAMING && m_loopFrames != 0;

    // consume may run while the lock is free. While streaming it moves the base on by n and lowers
    // m_filled by n, so the write offset stays the same and the free space only grows.
    win32::LeaveCriticalSection(&m_lock);
    std::uint32_t delivered = space;
    const win32::HRESULT result = fillRing(dest, &delivered);
    // At the end of the data a looping ring simply continues with the loop start.
    const bool rewound = result >= 0 && delivered == 0 && loops && seekLoopStart();
    win32::EnterCriticalSection(&m_lock);

    // A failed decode ends the data as an empty one does: the voice plays out what was decoded.
    // So does a loop that gives nothing from its start: it would be rewound for ever.
    if (result < 0 || delivered == 0) {
        if (rewound && !m_rewoundEmpty) {
            m_rewoundEmpty = true;
            return 1;
        }
        m_state = STR_READER_FINISHED;
        return 0;
    }
    m_rewoundEmpty = false;
    // Caps the count at the space offered, so that m_filled cannot pass the ring size.
    delivered = std::min(delivered, space);
    // Added to the current count, not to the value read above, because consume may have lowered it
    // meanwhile.
    const std::uint32_t now = m_filled.fetch_add(delivered) + delivered;
    if (now < m_ringSize) return 1;
    // A full streaming ring only pauses until consume wakes the thread. A full whole ring already
    // holds the entire rest, so decoding is over.
    if (m_state == STR_READER_WHOLE) m_state = STR_READER_FINISHED;
    return 0;
}

void CMsndStrReaderBase::wake() {
    CReaderLock guard(&m_lock);
    // decodeStep does not test for the finished state itself, so no wake is sent once it is
    // reached.
    if (m_refillEvent != nullptr && m_state != STR_READER_FINISHED) win32::SetEvent(m_refillEvent);
}

std::int32_t CMsndStrReaderBase::state() {
    CReaderLock guard(&m_lock);
    return m_state;
}

// Fails by default: a reader that uses submitPcm without a thread has to override it.
win32::HRESULT CMsndStrReaderBase::fillDirect(std::uint8_t*, std::uint32_t, std::uint32_t*) {
    return win32::E_FAIL;
}

win32::HRESULT CMsndStrReaderBase::startRing(std::uint8_t* ring, std::uint32_t ringBytes,
                                             std::uint32_t unitBytes, std::uint64_t restBytes,
                                             bool loops) {
    // The old thread is joined first, so that no decode still writes to the ring being replaced.
    stopThread();
    if (ring == nullptr || unitBytes == 0) return win32::E_FAIL;
    // Whole units only, so that no frame or packet is split at the wrap: 1000 bytes in units of 48
    // become 960.
    ringBytes -= ringBytes % unitBytes;
    if (ringBytes == 0) return win32::E_FAIL;
    std::int32_t state = STR_READER_STREAMING;
    // With the ring cut to exactly the rest, a full ring also means the end of the data, which is
    // how decodeStep reads it. A looping stream has no such end and stays in streaming mode even
    // if it would fit.
    if (!loops && ringBytes >= restBytes) {
        if (restBytes == 0) return win32::E_FAIL;
        ringBytes = static_cast<std::uint32_t>(restBytes);
        state = STR_READER_WHOLE;
    }
    {
        CReaderLock guard(&m_lock);
        m_ring = ring;
        m_ringSize = ringBytes;
        m_readCursor = 0;
        m_baseOffset = 0;
        m_filled.store(0);
        m_consumed = 0;
        m_state = state;
        m_rewoundEmpty = false;
    }
    // Auto-reset and initially set, so the thread's first wait returns at once and filling begins
    // without a wake. It has to exist before the thread, which waits on it first.
    m_refillEvent = win32::CreateEventA(win32::FALSE, win32::TRUE, nullptr);
    m_quit.store(false);
    if (m_refillEvent != nullptr) {
        m_thread = win32::BeginThreadEx(kThreadStack, &CMsndStrReaderBase::threadMain, this, 0,
                                        &m_threadId);
    }
    if (m_thread == nullptr) {
        // Closes the event if only the thread failed, and puts the state back to idle.
        stopThread();
        return win32::E_FAIL;
    }
    return win32::S_OK;
}

unsigned CMsndStrReaderBase::threadMain(void* self) {
    auto* reader = static_cast<CMsndStrReaderBase*>(self);
    const win32::HRESULT com = win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED);
    do {
        const win32::DWORD wait =
            win32::WaitForSingleObject(reader->m_refillEvent, win32::INFINITE);
        win32::EnterCriticalSection(&reader->m_lock);
        // One step per wake. Setting the event again, rather than looping here, frees the lock
        // between pieces and passes the quit check each time.
        if (!reader->m_quit.load() && wait == win32::WAIT_OBJECT_0 && reader->decodeStep() != 0 &&
            reader->m_state != STR_READER_FINISHED) {
            win32::SetEvent(reader->m_refillEvent);
        }
        win32::LeaveCriticalSection(&reader->m_lock);
    } while (!reader->m_quit.load());
    // Only a successful CoInitializeEx, S_FALSE included, has to be balanced.
    if (com >= 0) win32::CoUninitialize();
    return 0;
}

void CMsndStrReaderBase::stopThread() {
    if (m_thread != nullptr) {
        // The flag is set before the event, so the woken thread sees it. The caller must not hold
        // the reader lock, which the thread needs to finish its step.
        m_quit.store(true);
        win32::SetEvent(m_refillEvent);
        win32::WaitForSingleObject(m_thread, win32::INFINITE);
        win32::CloseHandle(m_thread);
        m_thread = nullptr;
        m_threadId = 0;
    }
    if (m_refillEvent != nullptr) {
        win32::CloseHandle(m_refillEvent);
        m_refillEvent = nullptr;
    }
    CReaderLock guard(&m_lock);
    m_ring = nullptr;
    m_ringSize = 0;
    m_readCursor = 0;
    m_baseOffset = 0;
    m_filled.store(0);
    m_consumed = 0;
    m_state = STR_READER_IDLE;
}

// Leaves the ring pointer, size and state alone. No decode step may be under way, since it would
// add its bytes to the zeroed count afterwards.
void CMsndStrReaderBase::resetRing() {
    CReaderLock guard(&m_lock);
    m_readCursor = 0;
    m_baseOffset = 0;
    m_filled.store(0);
    m_consumed = 0;
}

bool CMsndStrReaderBase::consume(std::uint8_t* dest, std::uint32_t n) {
    CReaderLock guard(&m_lock);
    bool taken = false;
    if (m_ringSize != 0 && n <= m_ringSize && getAvailable() >= n) {
        // Two copies when the piece crosses the ring's end: with a 1000-byte ring, cursor 900 and
        // n 300, 100 bytes come from the end and 200 from the start.
        const std::uint32_t first = std::min(n, m_ringSize - m_readCursor);
        std::memcpy(dest, m_ring + m_readCursor, first);
        if (first < n) std::memcpy(dest + first, m_ring, n - first);
        m_readCursor =
            static_cast<std::uint32_t>((static_cast<std::uint64_t>(m_readCursor) + n) % m_ringSize);
        // Space is given back to the decoder only while streaming. Otherwise m_filled must not
        // drop, because decodeStep would take the gap for room to fill.
        if (m_state == STR_READER_STREAMING) {
            m_baseOffset = m_readCursor;
            m_filled.fetch_sub(n);
        } else {
            m_consumed += n;
        }
        taken = true;
    }
    // Also reached when too little was available, so a starved voice still wakes the thread.
    if (m_filled.load() < m_ringSize / 2 && m_state != STR_READER_FINISHED &&
        m_refillEvent != nullptr) {
        win32::SetEvent(m_refillEvent);
    }
    return taken;
}

std::uint32_t CMsndStrReaderBase::minimumSubmitFrames() const {
    // Rounds up: 22050 Hz gives 221 frames, and a rate of 0 gives 1.
    return std::max<std::uint32_t>(1, (m_format.Format.nSamplesPerSec + 99) / 100);
}

// Position and passes are worked out in locals and stored only once the audio is in the buffer, so
// an early return leaves m_currentFrame and *loopCount as they were.
win32::HRESULT CMsndStrReaderBase::submitPcm(CMsndSourceVoice* voice, std::uint8_t* buffer,
                                             std::uint32_t byteCount, SStrBufferDesc* desc,
                                             std::uint32_t* loopCount) {
    const std::uint32_t frameBytes = getFrameBytes();
    if (buffer == nullptr || desc == nullptr || frameBytes == 0) return win32::E_FAIL;
    std::uint32_t frames = byteCount / frameBytes;
    // Tests the requested size only; a buffer cut short by a loop end or the end of the data may
    // be smaller.
    if (frames < minimumSubmitFrames()) return win32::E_FAIL;
    if (voice == nullptr || voice->voice() == nullptr) return win32::S_FALSE;

    std::uint32_t passes = m_loopFrames != 0 && loopCount != nullptr ? *loopCount : 0;
    const std::uint64_t loopEnd = static_cast<std::uint64_t>(m_loopStart) + m_loopFrames;
    std::uint8_t flags = 0;
    std::uint64_t position = m_currentFrame;

    if (hasThread()) {
        // Held through to consume, so that the state, the count and the copy all refer to the same
        // ring contents.
        CReaderLock guard(&m_lock);
        const bool finished = m_state == STR_READER_FINISHED;
        const std::uint32_t available = getAvailable() / frameBytes;
        frames = std::min(frames, available);
        position += frames;
        // The ring continues from the loop start at each loop end.
        while (m_loopFrames != 0 && passes != 0 && position >= loopEnd) {
            // A loop shorter than the buffer is passed several times. With a loop from 1000 to
            // 1500, position 1400 and 700 frames give 2100, which two passes bring to 1600 and
            // then 1100.
            position -= m_loopFrames;
            flags |= STR_BUFFER_LOOP_PASSED;
            if (passes != 0xFFFFFFFFu) --passes;
        }
        if (position >= m_totalFrames) {
            // Drops the frames beyond the total. If the total is 1500 too and only one pass was
            // left, the same 2100 stops at 1600: 100 frames too many, so 600 of the 700 are taken.
            frames -= static_cast<std::uint32_t>(position - m_totalFrames);
            position = m_totalFrames;
            flags |= STR_BUFFER_LAST;
        } else if (finished && frames < byteCount / frameBytes) {
            // The data ended before the total: what is left is the last buffer.
            if (frames == 0) return win32::E_FAIL;
            flags |= STR_BUFFER_LAST;
        }
        if (frames == 0) return win32::S_FALSE;
        if (!consume(buffer, frames * frameBytes)) return win32::S_FALSE;
    } else {
        const bool looping = m_loopFrames != 0 && passes != 0;
        // A direct decode stops at the loop end or the total, so one buffer holds at most one pass
        // and never wraps inside.
        const std::uint64_t end = looping ? loopEnd : m_totalFrames;
        if (position >= end) return win32::E_FAIL;
        frames = static_cast<std::uint32_t>(std::min<std::uint64_t>(frames, end - position));
        std::uint32_t delivered = 0;
        const win32::HRESULT result = fillDirect(buffer, frames * frameBytes, &delivered);
        if (result < 0) return result;
        const std::uint32_t got = delivered / frameBytes;
        if (got < frames) {
            // The data ended before the total: what was decoded is the last buffer.
            if (got == 0) return win32::E_FAIL;
            frames = got;
            position += frames;
            flags |= STR_BUFFER_LAST;
        } else {
            position += frames;
            if (looping && position >= loopEnd) {
                flags |= STR_BUFFER_LOOP_PASSED;
                if (passes != 0xFFFFFFFFu) --passes;
                position = m_loopStart;
                // If the data cannot be moved back, nothing can follow and this buffer becomes the
                // last.
                if (!seekLoopStart()) flags |= STR_BUFFER_LAST;
            } else if (position >= m_totalFrames) {
                flags |= STR_BUFFER_LAST;
            }
        }
    }
    if (m_loopFrames != 0 && loopCount != nullptr) *loopCount = passes;

    xaudio2::XAUDIO2_BUFFER xb = {};
    xb.Flags = (flags & STR_BUFFER_LAST) != 0 ? xaudio2::XAUDIO2_END_OF_STREAM : 0;
    xb.AudioBytes = frames * frameBytes;
    xb.pAudioData = buffer;
    m_currentFrame = static_cast<std::uint32_t>(position);
    return submitBuffer(voice, xb, nullptr, desc, flags, frames, m_currentFrame);
}

win32::HRESULT CMsndStrReaderBase::submitBuffer(CMsndSourceVoice* voice,
                                                const xaudio2::XAUDIO2_BUFFER& buffer,
                                                const xaudio2::XAUDIO2_BUFFER_WMA* wma,
                                                SStrBufferDesc* desc, std::uint8_t flags,
                                                std::uint32_t frames, std::uint32_t endPosition) {
    if (voice == nullptr || voice->voice() == nullptr) return win32::S_FALSE;
    desc->flags = flags;
    desc->frames = frames;
    desc->endPosition = endPosition;
    // Set before the submit, because the engine's callbacks may change the state before the call
    // returns and a later store would overwrite theirs.
    desc->state.store(STR_BUFFER_SUBMITTED);
    xaudio2::XAUDIO2_BUFFER xb = buffer;
    // The callbacks get this pointer back, so the descriptor, like the audio data, has to stay in
    // place until the buffer has ended.
    xb.pContext = desc;
    const win32::HRESULT result = voice->voice()->SubmitSourceBuffer(&xb, wma);
    if (result < 0) desc->state.store(STR_BUFFER_FREE);
    return result;
}

void CMsndStrReaderBase::releaseFile() {
    if (m_file != nullptr) m_file->releaseUse();
    // Cleared so that a second call does not give back the same use twice.
    m_file = nullptr;
}

}  // namespace msnd
