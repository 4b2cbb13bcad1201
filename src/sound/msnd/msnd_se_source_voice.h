// The source-voice wrapper of a sound-effect voice: one mono platform source voice with one
// filter effect, routed to a fixed speaker by its speaker flag or panned (flag 0), with a stereo
// effect send at its own level and the one-channel send at 1.0 when the routing has one.
//
// Invariants: the filter effect lives in the wrapper (it must outlive its voice).
// Results: HRESULTs; setters answer S_FALSE (1) when there is no voice or nothing applies.
// Setters take the caller's operation set (0 applies at once).
// Threading: used only from the sound-effect voices' update; never locks.
#pragma once

#include <cstdint>

#include "platform/xaudio2/xaudio2.h"
#include "sound/msnd/msnd_types.h"
#include "sound/msnd/msnd_voice_routing.h"

namespace msnd {

class CMsndDeviceCore;

class CMsndSeSourceVoice {
public:
    CMsndSeSourceVoice() = default;
    ~CMsndSeSourceVoice();
    CMsndSeSourceVoice(const CMsndSeSourceVoice&) = delete;
    CMsndSeSourceVoice& operator=(const CMsndSeSourceVoice&) = delete;

    // E_INVALIDARG for a null device, format or send list, or more than three sends; E_FAIL for
    // a format that is not mono; otherwise the engine's result. An existing voice is destroyed
    // first; the use-filter flag is never passed on.
    win32::HRESULT create(CMsndDeviceCore* device, const xaudio2::WAVEFORMATEX* format,
                          std::uint32_t voiceFlags, float maxFrequencyRatio,
                          xaudio2::IXAudio2VoiceCallback* callback,
                          const xaudio2::XAUDIO2_VOICE_SENDS* sends);
    // A new voice on the output selector's sends, routed by the speaker flag (0 pans at the
    // centre), send level 0, the one-channel send at 1.0 and the filter passing through.
    win32::HRESULT prepare(CMsndDeviceCore* device, const xaudio2::WAVEFORMATEX* format,
                           std::uint32_t speakerFlag, float lowFrequencyLevel,
                           std::uint8_t outputSelector, xaudio2::IXAudio2VoiceCallback* callback,
                           std::uint32_t voiceFlags, float maxFrequencyRatio,
                           std::uint32_t operationSet);
    void destroy();

    // Pans only with speaker flag 0.
    win32::HRESULT setPan(float x, std::uint32_t operationSet = 0);
    win32::HRESULT setPan3D(float x, float y, float centreMode, std::uint32_t operationSet = 0);
    win32::HRESULT setSendLevel(float level, std::uint32_t operationSet = 0);
    // 0 passes through; otherwise a low-pass at the frequency (S_FALSE, unchanged, when the
    // design refuses it).
    win32::HRESULT setLowPass(float hertz, std::uint32_t operationSet = 0);

    xaudio2::IXAudio2SourceVoice* voice() const { return m_voice; }
    std::uint32_t speakerFlag() const { return m_speakerFlag; }
    float pitchBase() const { return m_pitchBase; }
    std::uint64_t samplesPlayedBase() const { return m_samplesPlayedBase; }
    const SBiquadParams& filterParams() const { return m_filterParams; }

private:
    // The speaker flag's route (or the pan) with the effect send at the send level.
    win32::HRESULT applyRoute(std::uint32_t operationSet);
    win32::HRESULT applyMonoRoute(const voice_routing::SMonoRoute& route,
                                  std::uint32_t operationSet);

    voice_routing::CFilterSlot m_filter;
    SBiquadParams m_filterParams{};
    std::uint64_t m_samplesPlayedBase = 0;
    xaudio2::IXAudio2SourceVoice* m_voice = nullptr;
    std::uint32_t m_speakerFlag = 0;
    float m_pitchBase = 0.0f;
    float m_pan = 0.0f;
    float m_lowFrequencyLevel = 0.0f;
    float m_sendLevel = 0.0f;
    float m_sendGains[1][2] = {};
    voice_routing::SSendList m_sends;
};

}  // namespace msnd
