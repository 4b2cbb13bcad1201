// The reader slot: format probe, readers built in place, locked forwarding.
#include "sound/msnd/msnd_str_reader_slot.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "sound/msnd/msnd_str_file.h"
#include "sound/msnd/msnd_vorbis_str_reader.h"
#include "sound/msnd/msnd_wav_str_reader.h"
#include "sound/msnd/msnd_wma_str_reader.h"
#include "sound/msnd/msnd_zvs.h"

namespace msnd {
namespace {

// Holds at most one stream reader, picks its type from the first bytes of the stream and builds it
// inside the slot's own storage instead of on the heap. openReader runs buildReader and the
// reader's open, and stores the result in m_reader only when both succeed; startAt then starts or
// seeks it and submit feeds the voice. Forwarded calls run under the slot lock and give a fixed
// answer when there is no reader. takeReader detaches a reader, and destroyReader closes and
// destructs it. probe borrows the same storage for a short-lived reader, so it needs an empty
// slot.
constexpr std::uint32_t kProbeBytes = 256;

// Each type that buildReader constructs needs its size and alignment checked here, since placement
// new tests neither.
static_assert(sizeof(CMsndVorbisStrReader) <= CMsndStrReaderSlot::kReaderStorageBytes);
static_assert(sizeof(CMsndWavStrReader) <= CMsndStrReaderSlot::kReaderStorageBytes);
static_assert(sizeof(CMsndWmaStrReader) <= CMsndStrReaderSlot::kReaderStorageBytes);
static_assert(alignof(CMsndVorbisStrReader) <= alignof(std::max_align_t));
static_assert(alignof(CMsndWavStrReader) <= alignof(std::max_align_t));
static_assert(alignof(CMsndWmaStrReader) <= alignof(std::max_align_t));

class CSlotLock {
public:
    explicit CSlotLock(win32::CRITICAL_SECTION* lock) : m_lock(lock) {
        win32::EnterCriticalSection(m_lock);
    }
    ~CSlotLock() { win32::LeaveCriticalSection(m_lock); }
    CSlotLock(const CSlotLock&) = delete;
    CSlotLock& operator=(const CSlotLock&) = delete;

private:
    win32::CRITICAL_SECTION* m_lock;
};

// Compares exactly 4 bytes, so text must have at least 4. Short input cannot match: with 10 bytes,
// a test at 8 needs 12 and fails.
bool startsWith(const std::uint8_t* bytes, std::uint32_t count, std::uint32_t at,
                const char* text) {
    return count >= at + 4 && std::memcmp(bytes + at, text, 4) == 0;
}

}  // namespace

CMsndStrReaderSlot::CMsndStrReaderSlot() { win32::InitializeCriticalSection(&m_lock); }

CMsndStrReaderSlot::~CMsndStrReaderSlot() {
    // Comes before the lock is deleted, because takeReader still enters it.
    destroyReader(takeReader());
    win32::DeleteCriticalSection(&m_lock);
}

win32::HRESULT CMsndStrReaderSlot::setBuffer(void* buffer, std::uint32_t size) {
    CSlotLock guard(&m_lock);
    // A reader is given the pointer when it is built, so the buffer cannot be changed under it.
    // The memory stays the caller's and has to outlive the reader.
    if (m_reader != nullptr) return win32::E_FAIL;
    if (buffer == nullptr) {
        m_buffer = nullptr;
        m_bufferSize = 0;
        return win32::S_OK;
    }
    if (size == 0) return win32::E_INVALIDARG;
    m_buffer = static_cast<std::uint8_t*>(buffer);
    m_bufferSize = size;
    return win32::S_OK;
}

// Only detaches: the object still occupies m_storage, so the caller must pass it to destroyReader
// before another is built there.
CMsndStrReaderBase* CMsndStrReaderSlot::takeReader() {
    CSlotLock guard(&m_lock);
    CMsndStrReaderBase* reader = m_reader;
    m_reader = nullptr;
    return reader;
}

void CMsndStrReaderSlot::destroyReader(CMsndStrReaderBase* reader) {
    if (reader == nullptr) return;
    // Closed first, while the format reader's overrides still exist: its thread calls fillRing,
    // which is gone by the time the base destructor runs.
    reader->close();
    // An explicit destructor call instead of delete, because the memory belongs to the slot. The
    // destructor is virtual, so the format reader's part is destroyed too.
    reader->~CMsndStrReaderBase();
}

// Chooses by content alone and returns null for an unknown signature. The reader it returns has
// not been opened, and the caller must end it with destroyReader if it is not kept.
CMsndStrReaderBase* CMsndStrReaderSlot::buildReader(CMsndStrFile* file, std::uint64_t offset) {
    std::uint8_t head[kProbeBytes] = {};
    std::uint32_t count = 0;
    if (file->isMemory()) {
        // Only the bytes the block has from the offset: past its end there is no stream.
        const std::uint64_t size = file->getSize();
        const auto* bytes = static_cast<const std::uint8_t*>(file->getPointer(offset));
        // This test has to precede the subtraction below, which would wrap for an offset past the
        // end. With 100 bytes left, count becomes 100 and the rest of head stays zero.
        if (offset >= size || bytes == nullptr) return nullptr;
        count = static_cast<std::uint32_t>(std::min<std::uint64_t>(kProbeBytes, size - offset));
        std::memcpy(head, bytes, count);
    } else {
        if (file->read(head, kProbeBytes, offset, nullptr) != MSND_STRFILE_OK) return nullptr;
        count = kProbeBytes;
    }
    void* at = m_storage;
    if (startsWith(head, count, 0, "OggS") ||
        (count >= 4 && std::memcmp(head, zvs::kMagic, 4) == 0)) {
        return new (at) CMsndVorbisStrReader(m_buffer, m_bufferSize);
    }
    // RIFF is shared by two formats, so the form type at byte 8 decides between them.
    if (startsWith(head, count, 0, "RIFF") && startsWith(head, count, 8, "WAVE"))
        return new (at) CMsndWavStrReader(m_buffer, m_bufferSize);
    if (startsWith(head, count, 0, "RIFF") && startsWith(head, count, 8, "XWMA"))
        return new (at) CMsndWmaStrReader(m_buffer, m_bufferSize);
    return nullptr;
}

win32::HRESULT CMsndStrReaderSlot::openReader(CMsndStrFile* file, std::uint64_t offset) {
    // The old reader goes before the new file is looked at, so a failed open leaves the slot
    // empty.
    destroyReader(takeReader());
    CSlotLock guard(&m_lock);
    if (file == nullptr || !file->isOpen()) return win32::E_FAIL;
    // A disc file is decoded into a ring in the slot's buffer; a memory file needs none.
    if (!file->isMemory() && m_buffer == nullptr) return win32::E_FAIL;
    CMsndStrReaderBase* reader = buildReader(file, offset);
    if (reader == nullptr) return win32::E_FAIL;
    const win32::HRESULT result = reader->open(file, offset);
    if (result < 0) {
        // close() also runs on a reader whose open failed, so format readers have to cope with
        // that.
        destroyReader(reader);
        return result;
    }
    // Stored last, so the forwarding calls never meet a reader that is not open. A positive
    // success code from open is passed on.
    m_reader = reader;
    return result;
}

bool CMsndStrReaderSlot::probe(SStrInfo* info, CMsndStrFile* file, std::uint64_t offset) {
    if (info != nullptr) *info = SStrInfo{};
    CSlotLock guard(&m_lock);
    // A reader already in the slot occupies the storage that the trial reader would be built in.
    if (m_reader != nullptr || file == nullptr || !file->isOpen()) return false;
    CMsndStrReaderBase* reader = buildReader(file, offset);
    if (reader == nullptr) return false;
    const bool opened = reader->open(file, offset) >= 0;
    if (opened) reader->getInfo(info);
    // Ends the trial reader in both cases, so the slot is empty again and a later openReader
    // starts afresh.
    destroyReader(reader);
    return opened;
}

win32::HRESULT CMsndStrReaderSlot::startAt(std::uint32_t mode, std::uint32_t value) {
    CSlotLock guard(&m_lock);
    if (m_reader == nullptr) return win32::E_FAIL;
    const std::uint32_t total = m_reader->getTotalFrames();
    std::uint64_t frame = 0;
    switch (mode) {
        case STR_POSITION_FRAMES:
            frame = value;
            break;
        case STR_POSITION_MILLISECONDS: {
            const xaudio2::WAVEFORMATEX* format = m_reader->getFormat();
            const std::uint64_t rate = format != nullptr ? format->nSamplesPerSec : 0;
            // The product needs 64 bits: at 44100 Hz it passes 32 bits after about 97 seconds.
            // 1500 ms give 44100 * 1500 / 1000 = 66150. Without a format the rate is 0 and so is
            // the frame.
            frame = rate * value / 1000;
            break;
        }
        case STR_POSITION_FRACTION: {
            // Here value carries the bits of a float, not a number of units: 0.5 of 1000 frames
            // gives 500, and 1.0 is refused because it equals the total. The range test must
            // precede the cast, which is undefined for such values.
            const double frames = static_cast<double>(std::bit_cast<float>(value)) * total;
            // Not a number, negative or past the end: no frame of the stream.
            if (!(frames >= 0.0) || frames >= static_cast<double>(total))
                return win32::E_INVALIDARG;
            frame = static_cast<std::uint64_t>(frames);
            break;
        }
        default:
            return win32::E_INVALIDARG;
    }
    // Also refuses every position in a stream of 0 frames, and ensures that the cast to 32 bits
    // loses nothing.
    if (frame >= total) return win32::E_INVALIDARG;
    // Passing the reader's own loop start back keeps the loop unchanged across a seek.
    return m_reader->start(static_cast<std::uint32_t>(frame), m_reader->getLoopStart());
}

win32::HRESULT CMsndStrReaderSlot::stopReader() {
    CSlotLock guard(&m_lock);
    if (m_reader == nullptr) return win32::E_FAIL;
    // The reader stays in the slot, so startAt can start it again. The join happens under the slot
    // lock, so the reader's thread must never call into the slot.
    m_reader->stop();
    return win32::S_OK;
}

win32::HRESULT CMsndStrReaderSlot::releaseReader() {
    CMsndStrReaderBase* reader = takeReader();
    if (reader == nullptr) return win32::S_FALSE;
    destroyReader(reader);
    return win32::S_OK;
}

bool CMsndStrReaderSlot::getInfo(SStrInfo* info) {
    if (info != nullptr) *info = SStrInfo{};
    CSlotLock guard(&m_lock);
    if (m_reader == nullptr) return false;
    m_reader->getInfo(info);
    return true;
}

// The lock ends with the return, but the base reader's answer points into the reader itself, so it
// must not be used after the reader is released or replaced.
const xaudio2::WAVEFORMATEX* CMsndStrReaderSlot::getFormat() {
    CSlotLock guard(&m_lock);
    return m_reader != nullptr ? m_reader->getFormat() : nullptr;
}

std::uint32_t CMsndStrReaderSlot::getLoopLength() {
    CSlotLock guard(&m_lock);
    return m_reader != nullptr ? m_reader->getLoopLength() : 0;
}

std::uint32_t CMsndStrReaderSlot::getLoopStart() {
    CSlotLock guard(&m_lock);
    return m_reader != nullptr ? m_reader->getLoopStart() : 0;
}

std::uint32_t CMsndStrReaderSlot::getChannels() {
    CSlotLock guard(&m_lock);
    return m_reader != nullptr ? m_reader->getChannels() : 0;
}

std::uint32_t CMsndStrReaderSlot::getTotalFrames() {
    CSlotLock guard(&m_lock);
    return m_reader != nullptr ? m_reader->getTotalFrames() : 0;
}

std::uint32_t CMsndStrReaderSlot::getTrackCount() {
    CSlotLock guard(&m_lock);
    return m_reader != nullptr ? m_reader->getTrackCount() : 0;
}

std::uint32_t CMsndStrReaderSlot::getRequestedStart() {
    CSlotLock guard(&m_lock);
    return m_reader != nullptr ? m_reader->getRequestedStart() : 0;
}

bool CMsndStrReaderSlot::isMemory() {
    CSlotLock guard(&m_lock);
    return m_reader != nullptr && m_reader->isMemory();
}

bool CMsndStrReaderSlot::hasVorbisOrder() {
    CSlotLock guard(&m_lock);
    return m_reader != nullptr && m_reader->hasVorbisOrder();
}

bool CMsndStrReaderSlot::isReady() {
    CSlotLock guard(&m_lock);
    // An empty slot counts as ready, so that a caller waiting for data does not wait for a reader
    // that is not there.
    return m_reader == nullptr || m_reader->isReady();
}

float CMsndStrReaderSlot::getBufferedFraction() {
    CSlotLock guard(&m_lock);
    return m_reader != nullptr ? m_reader->getBufferedFraction() : 0.0f;
}

std::uint32_t CMsndStrReaderSlot::getStartFrame() {
    CSlotLock guard(&m_lock);
    return m_reader != nullptr ? m_reader->getStartFrame() : 0;
}

win32::HRESULT CMsndStrReaderSlot::submit(CMsndSourceVoice* voice, std::uint8_t* buffer,
                                          std::uint32_t byteCount, SStrBufferDesc* desc,
                                          std::uint32_t* loopCount) {
    CSlotLock guard(&m_lock);
    if (m_reader == nullptr) return win32::E_FAIL;
    // The slot lock is held for the whole submit, including a direct decode for memory files, so a
    // seek or stop waits until the buffer is queued.
    return m_reader->submit(voice, buffer, byteCount, desc, loopCount);
}

win32::HRESULT CMsndStrReaderSlot::submitWhole(CMsndSourceVoice* voice, SStrBufferDesc* desc) {
    CSlotLock guard(&m_lock);
    if (m_reader == nullptr) return win32::E_FAIL;
    return m_reader->submitWhole(voice, desc);
}

void CMsndStrReaderSlot::wake() {
    CSlotLock guard(&m_lock);
    if (m_reader != nullptr) m_reader->wake();
}

}  // namespace msnd
