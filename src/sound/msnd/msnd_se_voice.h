// One wave of a playing cue: its drawn values and timing, its platform source voice (through the
// sound-effect source-voice wrapper), submission, delay, fades, pause, stop and end.
//
// Invariants: live in states 1..3, or while the platform has its buffer (the callback context's
// submitted word, cleared at stream end and by every stop).
// Threading: the engine's worker thread only, except the stream-end callback, which the audio
// thread calls and which only clears the submitted word.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/xaudio2/xaudio2.h"
#include "sound/msnd/msnd_bank.h"
#include "sound/msnd/msnd_se_source_voice.h"
#include "sound/msnd/msnd_se_types.h"

namespace msnd {
class CMsndDeviceCore;
}

namespace msnd::impl::se {

class CSeVoice {
public:
    enum State : std::uint8_t {
        IDLE = 0,
        PREPARED = 1,
        CREATED = 2,
        DELAYED = 3,
        PLAYING = 4,
        FADING_OUT = 5,
    };

    // The platform callback; only stream end does something.
    class SVoiceContext final : public xaudio2::IXAudio2VoiceCallback {
    public:
        void OnVoiceProcessingPassStart(std::uint32_t bytesRequired) override;
        void OnVoiceProcessingPassEnd() override;
        void OnStreamEnd() override;
        void OnBufferStart(void* bufferContext) override;
        void OnBufferEnd(void* bufferContext) override;
        void OnLoopEnd(void* bufferContext) override;
        void OnVoiceError(void* bufferContext, win32::HRESULT error) override;

        std::atomic<std::uint32_t> bufferSubmitted{0};
    };

    CSeVoice();
    ~CSeVoice();
    CSeVoice(const CSeVoice&) = delete;
    CSeVoice& operator=(const CSeVoice&) = delete;

    // The engine's free-voice list, and the chain of the voice's cue instance.
    CSeVoice* next = nullptr;
    CSeVoice* prev = nullptr;
    CSeVoice* nextInInstance = nullptr;

    bool isLive() const;
    State state() const { return m_state; }
    // State 0, entry cleared, submitted word cleared, platform voice destroyed.
    void reset();

    // What the cue instance hands a voice it prepares.
    struct SPrepare {
        const SSeBankEntry* entry;
        const std::uint8_t* data;  // the wave's data in the data payload
        bool is3D;
        std::uint16_t cueFlags;
        float bankVolume;
        float transposition;        // octaves
        std::uint32_t startOffset;  // ms
        std::uint32_t stopTime;     // ms, 0 none
    };

    // A linear fade of the voice's level; duration 0 = none running.
    struct SFade {
        std::uint32_t duration = 0;  // ms
        std::uint64_t startTime = 0;
        float from = 1.0f;
        float to = 1.0f;
        float current = 1.0f;
    };

    // Draws the voice's values (delay, volume, pitch, cut-off) and sets its start against the
    // delay and the stop time. 0 prepared (state 1), 1 given up (the offset passes the stop
    // time; state 0).
    std::int32_t prepare(CSeRandom& random, const SPrepare& prepare);
    // The platform source voice for the prepared wave, with its send level and cut-off: true
    // and state 2, or false and the voice stopped (state 0).
    bool create(CMsndDeviceCore& device, std::uint8_t outputKind, bool autoPan3D,
                float instanceSendLevel, std::uint32_t operationSet);
    // The one buffer from the start position; the fade-in; state 3 with a delay, else 4 and the
    // source started (unless paused). A non-looping wave started past its end stops (state 0).
    void submit(std::uint64_t now, std::uint32_t fadeIn, float pitchRatio,
                std::uint32_t operationSet);
    // Delay and fade on the clock; true when the fade level changed. May stop the voice.
    bool timeStep(std::uint64_t now, std::uint32_t operationSet);
    // Fades to 0 over fadeOut ms (state 5), or stops at once when there is nothing to fade.
    void beginStop(std::uint64_t now, std::uint32_t fadeOut, std::uint32_t operationSet);
    // Source stopped, buffer flushed, state 0, submitted word cleared, paused cleared.
    void stopNow(std::uint32_t operationSet);
    void pause(std::uint64_t now, std::uint32_t operationSet);
    void resume(std::uint64_t now, std::uint32_t operationSet);

    // Platform calls; errors are ignored, nothing is sent without a platform voice.
    void setVolume(float volume, std::uint32_t operationSet);
    void setFrequencyRatio(float ratio, std::uint32_t operationSet);
    void setPan(float x, float y, std::uint32_t operationSet);
    void setCutoff(std::uint32_t hertz, std::uint32_t operationSet);
    void setSendLevel(float level, std::uint32_t operationSet);

    // Drawn and timing values, read by the instance's update.
    SSeBankEntry entry{};
    const std::uint8_t* data = nullptr;
    float startSample = 0.0f;
    SFade fade;
    bool fadeStartPending = true;
    std::uint32_t delay = 0;  // ms left before it plays
    std::uint64_t timeMark = 0;
    std::uint32_t stopTime = 0;  // ms after it starts playing, 0 none
    float volume = 1.0f;
    float frequencyRatio = 1.0f;
    float panX = 0.0f;
    float panY = 0.0f;
    std::uint8_t centre = 0;
    float sendShare = 0.0f;    // 0..2.55
    std::uint32_t cutoff = 0;  // Hz
    bool fixedPan = false;
    bool paused = false;

    const CMsndSeSourceVoice& source() const { return m_source; }
    xaudio2::IXAudio2SourceVoice* platformVoice() const { return m_source.voice(); }

private:
    void startSource(std::uint32_t operationSet);
    void stopSource(std::uint32_t operationSet);

    State m_state = IDLE;
    SVoiceContext m_context;
    CMsndSeSourceVoice m_source;
};

}  // namespace msnd::impl::se
