// The reader slot between a stream player and its reader: it owns the decode memory, recognises
// a stream's format, builds the right reader in place and serialises every call into it.
//
// Results are HRESULTs (E_FAIL without a reader where one is needed). Threading: every call
// takes the slot's lock, and never while the reader's own lock is held by the same thread;
// readers are closed and destroyed outside the lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/win32.h"
#include "sound/msnd/msnd_str_reader.h"

namespace msnd {

class CMsndStrFile;
class CMsndSourceVoice;

// Start position modes of startAt.
enum : std::uint32_t {
    STR_POSITION_FRAMES = 0,
    STR_POSITION_MILLISECONDS = 1,
    STR_POSITION_FRACTION = 2,  // the value holds the bits of a float
};

class CMsndStrReaderSlot {
public:
    // Room for the largest of the three readers.
    static constexpr std::size_t kReaderStorageBytes = 2048;

    CMsndStrReaderSlot();
    ~CMsndStrReaderSlot();  // destroys the reader
    CMsndStrReaderSlot(const CMsndStrReaderSlot&) = delete;
    CMsndStrReaderSlot& operator=(const CMsndStrReaderSlot&) = delete;

    // E_FAIL while a reader exists; a null buffer clears buffer and size; size 0 E_INVALIDARG.
    win32::HRESULT setBuffer(void* buffer, std::uint32_t size);
    // Destroys the current reader, then builds one by the format probe and opens it (E_FAIL for
    // a closed file, a disc file without a buffer or no recognised format; the open's result).
    win32::HRESULT openReader(CMsndStrFile* file, std::uint64_t offset);
    // With no current reader: builds, opens, describes and destroys a reader; true when the
    // open succeeded. The info is zeroed first.
    bool probe(SStrInfo* info, CMsndStrFile* file, std::uint64_t offset);
    // Starts the reader at a position given in the mode's unit; E_INVALIDARG for another mode
    // or a position at or beyond the total frames.
    win32::HRESULT startAt(std::uint32_t mode, std::uint32_t value);
    win32::HRESULT stopReader();
    // 1 when there was none, else 0.
    win32::HRESULT releaseReader();
    // Zeroes the info; true with the reader's info when there is a reader.
    bool getInfo(SStrInfo* info);

    // Locked forwarding for the streaming voice (0, null or E_FAIL without a reader; ready 1).
    const xaudio2::WAVEFORMATEX* getFormat();
    std::uint32_t getLoopLength();
    std::uint32_t getLoopStart();
    std::uint32_t getChannels();
    std::uint32_t getTotalFrames();
    std::uint32_t getTrackCount();
    std::uint32_t getRequestedStart();
    bool isMemory();
    bool hasVorbisOrder();
    bool isReady();
    float getBufferedFraction();    // 0 without a reader
    std::uint32_t getStartFrame();  // the frame actually started from
    win32::HRESULT submit(CMsndSourceVoice* voice, std::uint8_t* buffer, std::uint32_t byteCount,
                          SStrBufferDesc* desc, std::uint32_t* loopCount);
    win32::HRESULT submitWhole(CMsndSourceVoice* voice, SStrBufferDesc* desc);
    // Sets the reader's refill event unless it has finished.
    void wake();

    // Tests: the current reader (null when none); use only while nothing else calls the slot.
    CMsndStrReaderBase* reader() const { return m_reader; }

private:
    // Builds the reader the first bytes at the offset call for in the storage; null for none.
    CMsndStrReaderBase* buildReader(CMsndStrFile* file, std::uint64_t offset);
    static void destroyReader(CMsndStrReaderBase* reader);
    CMsndStrReaderBase* takeReader();

    win32::CRITICAL_SECTION m_lock;
    std::uint8_t* m_buffer = nullptr;
    std::uint32_t m_bufferSize = 0;
    CMsndStrReaderBase* m_reader = nullptr;
    alignas(std::max_align_t) std::uint8_t m_storage[kReaderStorageBytes];
};

}  // namespace msnd
