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

    // The rest of the voice's surface is the cue instance's (msnd_se_cue_instance.cpp).

private:
    State m_state = IDLE;
    SVoiceContext m_context;
    CMsndSeSourceVoice m_source;
};

}  // namespace msnd::impl::se
