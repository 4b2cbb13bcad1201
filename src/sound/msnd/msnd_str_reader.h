// Stream readers: the common base of the format readers (the ring in caller memory, the reader
// thread that decodes ahead into it, consumption and the common shape of a voice buffer's
// submit) and the records the readers share with the streaming voice.
//
// A reader of a disc file decodes on its own thread into a ring in the slot's decode buffer;
// the streaming voice's thread takes audio out one voice buffer at a time. A reader of a memory
// file has no thread: the voice's thread decodes straight into its buffers.
// Results are HRESULTs; submit answers S_FALSE (1) when the data is not ready or there is no
// voice. Threading: the slot (msnd_str_reader_slot.h) serialises every call from outside; the
// reader's lock guards the ring counters and the state against the reader thread. Lock order:
// slot lock, then reader lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/win32/win32.h"
#include "platform/xaudio2/source_queue.h"

namespace msnd {

class CMsndStrFile;
class CMsndSourceVoice;

// The answer to a stream-information query (20 bytes, no pointers).
struct SStrInfo {
    std::uint16_t reserved;  // 0
    std::uint8_t channels;
    std::uint8_t marker;  // 255
    std::uint32_t sampleRate;
    std::uint32_t totalFrames;
    std::uint32_t loopStart;
    std::uint32_t lastFrame;  // total frames - 1
};
static_assert(sizeof(SStrInfo) == 20);

// States and flags of a voice buffer's descriptor.
enum : std::uint8_t {
    STR_BUFFER_FREE = 0,
    STR_BUFFER_SUBMITTED = 1,
    STR_BUFFER_PLAYING = 2,   // set by the buffer-start callback
    STR_BUFFER_FINISHED = 3,  // set by the buffer-end callback
};
enum : std::uint8_t {
    STR_BUFFER_LOOP_PASSED = 0x1,  // the loop point was passed inside this buffer
    STR_BUFFER_LAST = 0x2,         // last buffer of the stream
};

// One voice buffer's descriptor (32 bytes); its address is the engine buffer's context. The
// state is written by the engine's callbacks on the rendering thread, the rest by the submitter
// before the buffer is submitted.
struct SStrBufferDesc {
    std::atomic<std::uint8_t> state;
    std::uint8_t flags;
    std::uint8_t pad0[2];
    std::uint16_t packetCount;  // xWMA: 1
    std::uint8_t pad1[2];
    std::uint32_t decodedBytes;  // xWMA: the one-entry packet table the buffer points to
    std::uint8_t reserved[12];
    std::uint32_t frames;       // frames in the buffer
    std::uint32_t endPosition;  // stream position in frames after the buffer

    void clear();
};
static_assert(sizeof(SStrBufferDesc) == 32);

// Reader states.
enum : std::int32_t {
    STR_READER_IDLE = 0,
    STR_READER_STREAMING = 1,  // the ring is refilled as it drains
    STR_READER_WHOLE = 2,      // the whole rest of the stream fits in the ring (decoded once)
    STR_READER_FINISHED = 3,   // no more decoding
};

// The HRESULT of the Win32 error for a data type mismatch: a file of another format.
constexpr win32::HRESULT kStrFormatMismatch = static_cast<win32::HRESULT>(0x8007065Eu);
// The most one decode step delivers.
constexpr std::uint32_t kStrDecodeStepBytes = 262144;

class CMsndStrReaderBase {
public:
    // The slot's decode buffer (null, size 0 for none).
    CMsndStrReaderBase(std::uint8_t* buffer, std::uint32_t bufferSize);
    // Stops the thread; a format reader's destructor releases its file.
    virtual ~CMsndStrReaderBase();
    CMsndStrReaderBase(const CMsndStrReaderBase&) = delete;
    CMsndStrReaderBase& operator=(const CMsndStrReaderBase&) = delete;

    // Reads the header at the offset; takes one use on the file.
    virtual win32::HRESULT open(CMsndStrFile* file, std::uint64_t offset) = 0;
    // Stops the thread, releases the file, forgets the ring.
    virtual void close() = 0;
    // Prepares the ring and starts the thread (disc files); a loop start at or beyond the total
    // keeps the current one. May be called again to seek.
    virtual win32::HRESULT start(std::uint32_t startFrame, std::uint32_t loopStart) = 0;
    // Ends the thread; state 0.
    virtual void stop();
    // Fills one voice buffer and submits it; *loopCount (0xFFFFFFFF endless) drops by one per
    // loop pass. 1 when the data is not ready.
    virtual win32::HRESULT submit(CMsndSourceVoice* voice, std::uint8_t* buffer,
                                  std::uint32_t byteCount, SStrBufferDesc* desc,
                                  std::uint32_t* loopCount) = 0;
    // Memory files: the whole data as one engine buffer; 1 when the reader declines.
    virtual win32::HRESULT submitWhole(CMsndSourceVoice* voice, SStrBufferDesc* desc);

    virtual const xaudio2::WAVEFORMATEX* getFormat() const;
    virtual std::uint64_t getDataBytes() const;  // frame bytes x total frames
    // Nonzero exactly when the stream loops (the unit is the reader's own).
    virtual std::uint32_t getLoopLength() const;
    virtual std::uint32_t getFrameBytes() const;
    virtual std::uint32_t getTotalFrames() const;
    virtual std::uint32_t getLoopStart() const;
    virtual void getInfo(SStrInfo* info) const;
    virtual bool isMemory() const;
    virtual bool hasVorbisOrder() const;
    virtual std::uint32_t getChannels() const;
    virtual std::uint32_t getTrackCount() const;
    virtual float getBufferedFraction();
    virtual std::uint32_t getStartFrame() const;
    virtual std::uint32_t getRequestedStart() const;
    virtual std::uint32_t getRingSize() const;
    // Bytes ready for consumption.
    virtual std::uint32_t getAvailable();
    // Enough decoded to start playing: 0.9 of the ring, or 5 seconds at the average byte rate.
    virtual bool isReady();
    // Decodes one piece into the ring; entered with the lock held (released while decoding).
    // Nonzero while there is more to decode.
    virtual int decodeStep();

    // Sets the refill event unless the reader has finished.
    void wake();
    std::int32_t state();
    bool hasThread() const { return m_thread != nullptr; }

protected:
    // The format reader's part of a decode step, called without the lock: decodes or copies at
    // most *bytes (a whole number of frames or packets, at least one) to dest from the data
    // position and advances it. Success sets *bytes to what was delivered, 0 at the end of the
    // data; a failure result leaves *bytes and the position as they were.
    virtual win32::HRESULT fillRing(std::uint8_t* dest, std::uint32_t* bytes) = 0;
    // Moves the data position to the loop start; false when it cannot (the data then ends).
    virtual bool seekLoopStart() = 0;
    // PCM readers without a thread: decodes exactly 'bytes' to dest from the data position;
    // *delivered is what was decoded (fewer only at a premature end of the data). Failure
    // result on a read or decode error.
    virtual win32::HRESULT fillDirect(std::uint8_t* dest, std::uint32_t bytes,
                                      std::uint32_t* delivered);

    // The ring set-up shared by the readers' start: the ring is 'ringBytes' at 'ring' cut down
    // to whole units; state 2 with the ring cut to exactly 'restBytes' when the stream does not
    // loop and the rest fits, else state 1; then the refill event and the thread. E_FAIL (state
    // 0) for a ring without a whole unit or a thread that does not start.
    win32::HRESULT startRing(std::uint8_t* ring, std::uint32_t ringBytes, std::uint32_t unitBytes,
                             std::uint64_t restBytes, bool loops);
    // Stops and forgets the thread and the ring; state 0.
    void stopThread();
    // Zeroes the ring counters (read cursor, base offset, filled).
    void resetRing();
    // Takes n bytes from the ring into dest, under the lock; false (nothing taken) when fewer
    // are available. Wakes the thread when the ring is less than half full.
    bool consume(std::uint8_t* dest, std::uint32_t n);
    // The common submit of PCM readers: frames from the ring with a thread, else decoded
    // straight into the buffer by fillDirect, the loop passes counted and the data moved to the
    // loop start after a pass; then the engine buffer.
    win32::HRESULT submitPcm(CMsndSourceVoice* voice, std::uint8_t* buffer, std::uint32_t byteCount,
                             SStrBufferDesc* desc, std::uint32_t* loopCount);
    // Fills the descriptor (state 1, flags, frames, end position) and submits one engine buffer
    // with it as context; the descriptor returns to state 0 on failure.
    static win32::HRESULT submitBuffer(CMsndSourceVoice* voice,
                                       const xaudio2::XAUDIO2_BUFFER& buffer,
                                       const xaudio2::XAUDIO2_BUFFER_WMA* wma, SStrBufferDesc* desc,
                                       std::uint8_t flags, std::uint32_t frames,
                                       std::uint32_t endPosition);
    // Releases the use on the file and forgets it.
    void releaseFile();
    // The frames of 10 ms at the format's rate (at least one).
    std::uint32_t minimumSubmitFrames() const;

    win32::CRITICAL_SECTION m_lock;
    std::uint8_t* m_buffer = nullptr;
    std::uint32_t m_bufferSize = 0;
    win32::DWORD m_threadId = 0;
    win32::HANDLE m_thread = nullptr;
    win32::HANDLE m_refillEvent = nullptr;
    std::atomic<bool> m_quit{false};
    std::uint8_t* m_ring = nullptr;
    std::uint32_t m_ringSize = 0;
    std::uint32_t m_baseOffset = 0;
    std::atomic<std::uint32_t> m_filled{0};
    std::uint32_t m_readCursor = 0;
    std::uint32_t m_consumed = 0;  // bytes taken since the ring stopped being refilled
    std::int32_t m_state = STR_READER_IDLE;
    bool m_rewoundEmpty = false;  // the last step rewound to the loop start and gave nothing

    // Kept by every format reader.
    CMsndStrFile* m_file = nullptr;  // one use held while set
    std::uint64_t m_dataPosition = 0;
    std::uint64_t m_dataSize = 0;
    std::uint64_t m_dataOffset = 0;
    xaudio2::WAVEFORMATEXTENSIBLE m_format = {};
    std::uint32_t m_totalFrames = 0;
    std::uint32_t m_loopStart = 0;
    std::uint32_t m_loopFrames = 0;  // loop length in frames; 0: no loop
    float m_duration = 0.0f;
    std::uint32_t m_requestedStart = 0;
    std::uint32_t m_startFrame = 0;
    std::uint32_t m_currentFrame = 0;

private:
    static unsigned threadMain(void* self);
};

}  // namespace msnd
