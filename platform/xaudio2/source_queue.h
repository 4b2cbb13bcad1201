// The data path of one source voice: the buffers submitted to it, their play and loop regions,
// the source format decoded to float frames, resampling to the engine rate, and the buffer
// events of each pass.
//
// Contract, in brief:
// - init takes the voice's format (integer PCM 8/16/24/32 bits, 32-bit float, their extensible
//   forms, MS ADPCM, xWMA) and its maximum frequency ratio; it copies what it needs.
// - submit records one buffer (E_INVALIDARG for a region outside the buffer's frames, a loop
//   region outside the play region's end, a loop count above 254 other than 255, a missing or
//   needless xWMA part; XAUDIO2_E_INVALID_CALL when 64 buffers are queued). Buffers count as
//   queued until their buffer-end event has been handed out by pull. The audio bytes are read
//   during pull: the caller keeps them alive until the buffer's end event.
// - flush removes the queued buffers; while started the buffer at the head stays. Each removed
//   buffer gets its buffer-end event (without a start event if it never started) at the next
//   pull, which hands out events also while the voice is stopped.
// - pull renders frames of the engine rate (48000 Hz) as interleaved floats of the format's
//   channel count: source frames are read at source rate / 48000 x frequency ratio with linear
//   interpolation between neighbouring frames (sample for sample at 48 kHz and ratio 1). A
//   stopped voice, or one that runs out of buffers, gives silence. Events of the pass are
//   appended in the order they happen: buffer start (context), loop end (context, each time the
//   loop jumps back), buffer end (context), stream end (after an end-of-stream buffer).
// - Samples played counts the source frames consumed since the last stream end. Start and stop
//   keep the position. The frequency ratio is clamped to [1/1024, the voice's maximum].
// - xWMA is not decoded: a buffer plays silence for (last cumulative decoded bytes of its
//   packet table) / (channels x 2) frames.
// Every member is safe to call from any thread (one internal lock); pull runs on the rendering
// thread, and the owner delivers the events after pull returns, with no lock held.
#pragma once

#include <cstdint>

#include "platform/crt/crt_alloc.h"
#include "platform/xaudio2/xapo.h"

namespace xaudio2 {

constexpr std::uint32_t XAUDIO2_END_OF_STREAM = 0x40;
constexpr std::uint32_t XAUDIO2_MAX_QUEUED_BUFFERS = 64;
constexpr std::uint32_t XAUDIO2_MAX_LOOP_COUNT = 254;
constexpr std::uint32_t XAUDIO2_LOOP_INFINITE = 255;
constexpr std::uint32_t XAUDIO2_MAX_BUFFER_BYTES = 0x80000000u;
constexpr std::uint32_t XAUDIO2_MAX_AUDIO_CHANNELS = 64;
constexpr std::uint32_t XAUDIO2_MIN_SAMPLE_RATE = 1000;
constexpr std::uint32_t XAUDIO2_MAX_SAMPLE_RATE = 200000;
constexpr float XAUDIO2_MIN_FREQ_RATIO = 1.0f / 1024.0f;
constexpr float XAUDIO2_MAX_FREQ_RATIO = 1024.0f;
constexpr float XAUDIO2_DEFAULT_FREQ_RATIO = 2.0f;
constexpr HRESULT XAUDIO2_E_INVALID_CALL = static_cast<HRESULT>(0x88960001u);

// Engine rate of every pull.
constexpr std::uint32_t kSourceQueueEngineRate = 48000;

struct XAUDIO2_BUFFER {
    std::uint32_t Flags;       // XAUDIO2_END_OF_STREAM
    std::uint32_t AudioBytes;  // bytes at pAudioData
    const std::uint8_t* pAudioData;
    std::uint32_t PlayBegin;   // first frame played
    std::uint32_t PlayLength;  // frames played; 0 = to the end of the buffer
    std::uint32_t LoopBegin;   // first frame of the loop region
    std::uint32_t LoopLength;  // 0 = to the end of the play region
    std::uint32_t LoopCount;   // jumps back; 0 none, 255 endless
    void* pContext;            // handed back with the buffer's events
};

// The xWMA part: cumulative decoded bytes after each packet of the buffer.
struct XAUDIO2_BUFFER_WMA {
    const std::uint32_t* pDecodedPacketCumulativeBytes;
    std::uint32_t PacketCount;
};

struct XAUDIO2_VOICE_STATE {
    void* pCurrentBufferContext;  // the buffer at the head of the queue, null when none
    std::uint32_t BuffersQueued;  // including the head and removed buffers not yet ended
    std::uint64_t SamplesPlayed;
};

enum class SourceEventKind : std::uint8_t { BufferStart, LoopEnd, BufferEnd, StreamEnd };

struct SourceEvent {
    SourceEventKind kind;
    void* context;  // the buffer's context; null for StreamEnd
};

using SourceEventList = platform::CrtVector<SourceEvent>;

class SourceQueue : public platform::CrtObject {
public:
    SourceQueue();
    ~SourceQueue();
    SourceQueue(const SourceQueue&) = delete;
    SourceQueue& operator=(const SourceQueue&) = delete;

    // E_INVALIDARG for an unsupported or inconsistent format or a maximum ratio outside
    // [1/1024, 1024]; XAUDIO2_E_INVALID_CALL once a format is set. Call it before the rest.
    HRESULT init(const WAVEFORMATEX* format, float maxFrequencyRatio);
    std::uint32_t channels() const { return channels_; }
    std::uint32_t sampleRate() const { return sampleRate_; }

    HRESULT submit(const XAUDIO2_BUFFER& buffer, const XAUDIO2_BUFFER_WMA* wma);
    HRESULT flush();
    void start();
    void stop();
    bool started() const;

    // E_INVALIDARG for a non-finite ratio; others are clamped.
    HRESULT setFrequencyRatio(float ratio);
    float frequencyRatio() const;
    float maxFrequencyRatio() const { return maxRatio_; }

    void getState(XAUDIO2_VOICE_STATE* state) const;

    // Started, more buffers announced (the last submitted one had no end-of-stream flag) and
    // fewer queued frames than the engine frames of a pass need at the current ratio; a queue
    // whose buffers loop never awaits. waiveWait forgets the announcement until the next submit.
    bool awaitsData(std::uint32_t engineFrames) const;
    void waiveWait();

    // Writes frames x channels() floats to out and appends the pass's events.
    void pull(float* out, std::uint32_t frames, SourceEventList& events);

private:
    struct Impl;
    Impl* impl_ = nullptr;
    std::uint32_t channels_ = 0;
    std::uint32_t sampleRate_ = 0;
    float maxRatio_ = XAUDIO2_DEFAULT_FREQ_RATIO;
};

}  // namespace xaudio2
