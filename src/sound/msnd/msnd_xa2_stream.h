// The streaming voice: one source voice fed from a reader slot through four 32 KB buffers by a
// thread of its own at the highest priority, which also starts, pauses, resumes, stops and
// tears the voice down and reports state changes and loop passes through a callback.
//
// Requests (every call but getStatus and setCallback) are carried out on the voice thread; the
// caller is blocked until it has answered. Results are HRESULTs: CO_E_NOTINITIALIZED before
// initialize, S_FALSE (1) when nothing was done. The state callback runs on the voice thread
// with the request lock held: it must only hand the event on. Lock order: request lock, status
// lock, reader slot lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/win32/win32.h"
#include "platform/xaudio2/xaudio2.h"
#include "sound/msnd/msnd_source_voice.h"
#include "sound/msnd/msnd_str_reader.h"
#include "sound/msnd/msnd_types.h"

namespace msnd {

class CMsndDeviceCore;
class CMsndStrReaderSlot;

// Stream states.
enum : std::uint32_t {
    STR_STREAM_STOPPED = 0,
    STR_STREAM_PLAYING = 1,
    STR_STREAM_PAUSED = 2,
    STR_STREAM_FAILED = 3,
};

// Start flags.
enum : std::uint32_t {
    STR_START_PAUSED = 0x1,
    STR_START_FRONT_CENTRE = 0x2,  // a mono stream on the front centre; the mode of setPan3D
    STR_START_LEVEL_METER = 0x4,
    STR_START_POSITIONAL = 0x8,
};

// Callback codes.
enum : std::uint32_t {
    STR_CALLBACK_STATE = 0,  // value: the new state
    STR_CALLBACK_LOOP = 4,   // a loop point passed or the loop count set; value: the state
};

class CMsndXA2Stream {
public:
    using Callback = void (*)(std::uint32_t code, std::uint32_t value, void* user);

    static constexpr std::uint32_t kBufferCount = 4;
    static constexpr std::uint32_t kBufferBytes = 32768;

    CMsndXA2Stream();
    ~CMsndXA2Stream();
    CMsndXA2Stream(const CMsndXA2Stream&) = delete;
    CMsndXA2Stream& operator=(const CMsndXA2Stream&) = delete;

    // E_POINTER for a null device; E_FAIL when the events or the thread cannot be made.
    win32::HRESULT initialize(CMsndDeviceCore* device);
    void shutdown();

    // E_INVALIDARG for a null slot; E_UNEXPECTED for a reader without format or channels.
    win32::HRESULT start(CMsndStrReaderSlot* slot, std::uint32_t voiceFlags, float volume,
                         float frequencyRatio, std::uint32_t loopCount, std::uint32_t startFlags,
                         std::uint8_t outputSelector);
    win32::HRESULT stop();
    win32::HRESULT pause(std::uint32_t pause);  // nonzero pauses, 0 resumes
    win32::HRESULT setVolume(float volume);
    win32::HRESULT setTrackVolume(std::uint32_t track, float volume);
    win32::HRESULT setPitch(float octaves);
    win32::HRESULT setFrequencyRatio(float ratio);
    win32::HRESULT setPan(float pan);
    win32::HRESULT setPan3D(float x, float y);
    win32::HRESULT setLoopCount(std::uint32_t loopCount);
    win32::HRESULT setSendLevel(float level);
    // E_INVALIDARG for a descriptor that gives no biquad.
    win32::HRESULT setFilterParams(std::uint32_t filter, const SFilterDesc& desc);
    // 64 floats, or null for the identity.
    win32::HRESULT setMatrix(const float* matrix);

    void setCallback(Callback callback, void* user);
    // Does not wait for the voice thread. progress: ten-thousandths of the whole.
    std::uint32_t getStatus(std::uint32_t* loopCount, std::uint32_t* progress,
                            std::uint64_t* samplesPlayed, float* level);

    // The engine's voice callback (touches only the descriptors and the semaphore).
    class StreamingVoiceContext final : public xaudio2::IXAudio2VoiceCallback {
    public:
        void OnVoiceProcessingPassStart(xaudio2::UINT32 bytesRequired) override;
        void OnVoiceProcessingPassEnd() override;
        void OnStreamEnd() override;
        void OnBufferStart(void* bufferContext) override;
        void OnBufferEnd(void* bufferContext) override;
        void OnLoopEnd(void* bufferContext) override;
        void OnVoiceError(void* bufferContext, win32::HRESULT error) override;

        std::atomic<win32::HANDLE> bufferEndSemaphore{nullptr};
        std::atomic<std::uint32_t> lastFrames{0};
        std::atomic<std::uint32_t> lastPosition{0};
    };

    // Tests: the voice callback and the source voice (null when none).
    xaudio2::IXAudio2VoiceCallback* voiceCallback() { return &m_context; }
    xaudio2::IXAudio2SourceVoice* sourceVoice() const { return m_voice.voice(); }
    // Tests: the source voice while the stream's last buffer is still to be submitted, else
    // null; read under the request lock (waits while the voice thread works).
    xaudio2::IXAudio2SourceVoice* feedingVoice() {
        win32::EnterCriticalSection(&m_requestLock);
        xaudio2::IXAudio2SourceVoice* voice = m_endSubmitted ? nullptr : m_voice.voice();
        win32::LeaveCriticalSection(&m_requestLock);
        return voice;
    }

private:
    enum RequestKind : std::uint32_t {
        REQ_START = 0,
        REQ_STOP = 1,
        REQ_PAUSE = 2,
        REQ_SET_VOLUME = 3,
        REQ_SET_TRACK_VOLUME = 4,
        REQ_SET_PITCH = 5,
        REQ_SET_FREQUENCY_RATIO = 6,
        REQ_SET_PAN = 7,
        REQ_SET_PAN3D = 8,
        REQ_SET_LOOP_COUNT = 9,
        REQ_SET_SEND_LEVEL = 10,
        REQ_SET_FILTER_PARAMS = 13,
        REQ_SET_MATRIX = 14,
        REQ_QUIT = 15,
    };
    struct SRequest {
        std::uint32_t kind = 0;
        win32::HRESULT result = 0;
        CMsndStrReaderSlot* slot = nullptr;
        std::uint32_t voiceFlags = 0;
        float volume = 0.0f;
        float ratio = 0.0f;
        std::uint32_t loopCount = 0;
        std::uint32_t startFlags = 0;
        std::uint8_t outputSelector = 0;
        std::uint32_t value = 0;  // pause, track index, filter index
        float x = 0.0f;
        float y = 0.0f;
        SBiquadParams filter = {};
        const float* matrix = nullptr;
    };

    // Posts the request and waits until the voice thread has carried it out.
    win32::HRESULT post(const SRequest& request);
    // The same without the device check (shutdown's Quit).
    win32::HRESULT deliver(const SRequest& request);
    static unsigned threadMain(void* self);
    void run();
    win32::HRESULT runStart();
    win32::HRESULT prime();
    win32::HRESULT apply();
    win32::HRESULT fill();
    void streamingLoop();
    // The check after the end of the stream was submitted; true when the stream finished.
    bool afterEndOfStream(bool* draining, std::uint64_t* lastSamples);
    // *failed when the engine refused: the stream then fails.
    win32::HRESULT pauseOrResume(std::uint32_t pause, bool* failed);
    bool requestWaiting() const;
    std::uint64_t samplesPlayed() const;
    void stopAndFlush();
    void finish(std::uint32_t state);
    // Clears the snapshot, destroys the voice and closes the semaphore; the state stays.
    void abandonVoice();
    // Sets the state and calls back when it differs.
    void changeState(std::uint32_t state);
    void setState(std::uint32_t state);
    void storeLoopCount(std::uint32_t loopCount, bool report);
    void notify(std::uint32_t code, std::uint32_t value);
    void clearSnapshot();
    void updateSnapshot();
    void closeSemaphore();
    void closeEvents();

    win32::CRITICAL_SECTION m_postLock;  // one caller's request at a time
    win32::CRITICAL_SECTION m_requestLock;
    win32::CRITICAL_SECTION m_statusLock;
    win32::HANDLE m_thread = nullptr;
    win32::HANDLE m_requestEvent = nullptr;
    win32::HANDLE m_doneEvent = nullptr;
    CMsndDeviceCore* m_device = nullptr;
    CMsndSourceVoice m_voice;
    StreamingVoiceContext m_context;
    CMsndStrReaderSlot* m_slot = nullptr;
    std::uint32_t m_bufferIndex = 0;
    std::uint32_t m_descIndex = 0;
    std::uint32_t m_completionIndex = 0;
    Callback m_callback = nullptr;
    void* m_callbackUser = nullptr;
    // Written by the voice thread under the status lock, with the remaining loop count.
    std::uint32_t m_state = STR_STREAM_STOPPED;
    // The status snapshot, under the status lock.
    std::uint32_t m_position = 0;
    std::uint64_t m_samplesPlayed = 0;
    float m_level = 0.0f;
    // From the reader at start.
    std::uint32_t m_totalFrames = 0;
    std::uint32_t m_loopStart = 0;
    std::uint32_t m_startFrame = 0;
    std::uint32_t m_startFlags = 0;
    std::uint32_t m_loopCount = 0;
    bool m_hasLoop = false;
    bool m_endSubmitted = false;
    SRequest m_request;
    SStrBufferDesc m_desc[kBufferCount] = {};
    alignas(16) std::uint8_t m_buffers[kBufferCount][kBufferBytes];
};

}  // namespace msnd
