// The source-voice wrapper of a streaming voice: one platform source voice of 1 to 12 channels
// (possibly divided into equal tracks) with up to two filter effects and an optional level
// meter in its chain, its channels placed on the eight-row main mix by a speaker layout and a
// user matrix (mono sources by pan or a fixed speaker), a stereo effect send with its own level
// and the one-channel send when the routing has one.
//
// Invariants: the filter effects live in the wrapper (it must outlive its voice); the user matrix
// is the identity after create; rows are front left, front right, front centre, low frequency,
// side left, side right, back left, back right.
// Results: HRESULTs; setters answer S_FALSE (1) when there is no voice or nothing applies.
// Threading: used from one thread only (its streaming voice's); never locks.
#pragma once

#include <cstdint>

#include "platform/xaudio2/xaudio2.h"
#include "sound/msnd/msnd_types.h"
#include "sound/msnd/msnd_voice_routing.h"

namespace msnd {

class CMsndDeviceCore;

class CMsndSourceVoice {
public:
    static constexpr std::uint32_t kMaxChannels = 12;
    static constexpr std::uint32_t kMaxFilters = 2;

    CMsndSourceVoice() = default;
    ~CMsndSourceVoice();
    CMsndSourceVoice(const CMsndSourceVoice&) = delete;
    CMsndSourceVoice& operator=(const CMsndSourceVoice&) = delete;

    // E_INVALIDARG for a null device or format or more than two filters; E_FAIL for a channel
    // and track division it cannot place; otherwise the engine's result. An existing voice is
    // destroyed first. `reserved` is unused.
    win32::HRESULT create(CMsndDeviceCore* device, const xaudio2::WAVEFORMATEX* format,
                          std::uint32_t channelMask, bool vorbisOrder, std::uint32_t trackCount,
                          float baseVolume, std::uint32_t filterCount, std::uint32_t voiceFlags,
                          float maxFrequencyRatio, xaudio2::IXAudio2VoiceCallback* callback,
                          std::uint8_t outputSelector, bool levelMeter, std::uint32_t reserved);
    void destroy();

    win32::HRESULT setVolume(float volume);
    win32::HRESULT setFrequencyRatio(float ratio);
    win32::HRESULT setPitch(float octaves);
    win32::HRESULT setTrackVolume(std::uint32_t track, float volume);
    win32::HRESULT setSendLevel(float level);
    win32::HRESULT setFilterParams(std::uint32_t filter, const SBiquadParams& params);
    // 64 floats, [output speaker * 8 + layout speaker], or null for the identity.
    win32::HRESULT setMatrix(const float* matrix);
    win32::HRESULT setPan(float x);
    win32::HRESULT setPan3D(float x, float y, bool centreMode);
    // Square root of the sum of the meter's squared channel peaks; 0 and S_FALSE without one.
    win32::HRESULT getLevel(float* level);

    xaudio2::IXAudio2SourceVoice* voice() const { return m_voice; }
    std::uint32_t channels() const { return m_channels; }
    std::uint32_t channelMask() const { return m_channelMask; }
    std::uint32_t trackCount() const { return m_trackCount; }
    bool vorbisOrder() const { return m_vorbisOrder; }
    float pitch() const { return m_pitch; }
    std::int32_t meterIndex() const { return m_meterIndex; }
    std::int32_t filterIndex(std::uint32_t filter) const {
        return filter < kMaxFilters ? m_filterIndex[filter] : -1;
    }

private:
    std::uint32_t trackChannels() const { return m_channels / m_trackCount; }
    void buildLayout();
    // The main-mix matrix (user x layout, per track), the effect send and the third send;
    // mainMixApplied tells whether the main mix took the new matrix.
    win32::HRESULT applyOutputMatrix(bool* mainMixApplied = nullptr);
    win32::HRESULT applyMonoRoute(const voice_routing::SMonoRoute& route);

    voice_routing::CFilterSlot m_filters[kMaxFilters];
    xaudio2::IXAudio2SourceVoice* m_voice = nullptr;
    std::uint32_t m_channels = 0;
    std::uint32_t m_channelMask = 0;
    std::uint32_t m_trackCount = 1;
    bool m_vorbisOrder = false;
    float m_pitch = 0.0f;
    float m_pan = 0.0f;
    float m_lowFrequencyLevel = 0.0f;
    float m_sendLevel = 0.0f;
    std::int32_t m_meterIndex = -1;
    std::int32_t m_filterIndex[kMaxFilters] = {-1, -1};
    float m_layout[voice_routing::kMainRows][8] = {};  // [row][channel of one track]
    float m_user[voice_routing::kMainRows * voice_routing::kMainRows] = {};
    float m_sendGains[kMaxChannels][2] = {};
    voice_routing::SSendList m_sends;
};

}  // namespace msnd
