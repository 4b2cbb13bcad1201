// The device core's master-effect internals: equaliser settings to coefficients, the reverb
// pair and its parameters, and the send limiters' ducking at each update.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_filter.h"

namespace msnd {

namespace {

// Turns equaliser and reverb settings into the values XAudio2 effects take, and owns the two
// reverb submix voices. createReverbPair builds the voices and leaves m_reverb ready for
// applyReverb, which converts I3DL2-style parameters and commits them to both voices under one
// operation set. setReverbVolume is shared by both paths, so creation has to set the enabled flag
// before calling it. updateSendLimiters is separate: it reads the level detector's output and
// pushes fresh limiter parameters to each existing send submix.
constexpr std::uint32_t kReverbPairInputs = 2;
constexpr std::uint32_t kReverbPairOutputs = 6;

// A millibel level truncated to an integer; values the integer cannot hold are clamped first
// and NaN reads as the floor, so the conversion is always defined.
std::int32_t reverbTruncateLevel(float value) {
    // This test has to come first: std::clamp lets NaN through, and converting NaN to an integer
    // is undefined.
    if (std::isnan(value)) return -10000;
    // The cast drops the fraction toward zero, so -1000.9 becomes -1000 rather than -1001.
    return static_cast<std::int32_t>(std::clamp(value, -1.0e6f, 1.0e6f));
}

// Both comparisons are false for NaN, so it falls through to the last branch unchanged. A
// frequency of 5 with a low bound of 20 becomes 20.
float eqClampBand(float value, float low, float high) {
    // NaN stays NaN so that the design refuses it.
    return value < low ? low : (value > high ? high : value);
}

}  // namespace

// Bands are designed in order straight into m_eqCoefficients. When one is refused, the bands
// before it keep their new coefficients, so a false result does not mean the old set is intact.
bool CMsndDeviceCore::convertEqParams(const SEqParams& params) {
    for (std::uint32_t b = 0; b < kEqBands; ++b) {
        const float frequency = eqClampBand(params.band[b].frequency, 20.0f, 20000.0f);
        // The limits are linear gain, about -18 dB to +18 dB. The positive lower bound also keeps
        // the square root and division below well defined.
        const float gain = eqClampBand(params.band[b].gain, 0.126f, 7.94f);
        const float bandwidth = eqClampBand(params.band[b].bandwidth, 0.1f, 2.0f);
        // Q falls as either bandwidth or gain rises. Gain 4 with bandwidth 0.5 gives 1 / (2 * 2 *
        // 0.5) = 0.5.
        const float q = 1.0f / (2.0f * std::sqrt(gain) * bandwidth);
        if (!designPeaking(m_eqCoefficients.band[b],
                           frequency / static_cast<float>(kEngineSampleRate), q, gain)) {
            return false;
        }
    }
    return true;
}

// Voice A is built before voice B, and a null send list ends the loop without an error, so a null
// sendB yields a single reverb. Any failure tears down whatever was already built.
win32::HRESULT CMsndDeviceCore::createReverbPair(const xaudio2::XAUDIO2_VOICE_SENDS* sendA,
                                                 const xaudio2::XAUDIO2_VOICE_SENDS* sendB) {
    using namespace xaudio2;
    const XAUDIO2_VOICE_SENDS* sends[2] = {sendA, sendB};
    win32::HRESULT hr = win32::S_OK;
    for (std::uint32_t i = 0; i < 2 && win32::SUCCEEDED(hr); ++i) {
        if (sends[i] == nullptr) break;
        IUnknown* effect = nullptr;
        hr = win32::CoCreateInstance(CLSID_AudioReverb, nullptr, win32::CLSCTX_INPROC_SERVER,
                                     win32::IID_IUnknown, reinterpret_cast<void**>(&effect));
        if (win32::FAILED(hr)) break;
        XAUDIO2_EFFECT_DESCRIPTOR descriptor{effect, win32::TRUE, kReverbPairOutputs};
        const XAUDIO2_EFFECT_CHAIN chain{1, &descriptor};
        hr = m_engine->CreateSubmixVoice(&m_reverb.voice[i], kReverbPairInputs, kEngineSampleRate,
                                         0, kStageDetectorAndReverb, sends[i], &chain);
        // The voice holds its own reference to the effect, so the creation reference is dropped
        // whether or not the voice was made.
        effect->Release();
        if (win32::FAILED(hr)) {
            // Cleared so that destroyReverbPair does not call DestroyVoice on a voice that was not
            // created.
            m_reverb.voice[i] = nullptr;
            break;
        }
        // Six outputs onto the internal channels 0-3 and the back pair.
        static constexpr std::uint32_t kTargets[kReverbPairOutputs] = {0, 1, 2, 3, 6, 7};
        float levels[kInternalChannels * kReverbPairOutputs] = {};
        // The matrix is indexed by destination row, then source column. Source 4 goes to channel
        // 6, so its 1.0 lands at 6 * 6 + 4 = 40.
        for (std::uint32_t o = 0; o < kReverbPairOutputs; ++o)
            levels[kTargets[o] * kReverbPairOutputs + o] = 1.0f;
        IXAudio2Voice* destination = sends[i]->SendCount > 0 && sends[i]->pSends != nullptr
                                         ? sends[i]->pSends[0].pOutputVoice
                                         : nullptr;
        hr = m_reverb.voice[i]->SetOutputMatrix(destination, kReverbPairOutputs, kInternalChannels,
                                                levels);
    }
    if (win32::FAILED(hr)) {
        destroyReverbPair();
        return hr;
    }
    m_reverb.enabled = true;
    // Operation set 0 applies the volume at once. It must follow the enabled flag, or zero would
    // be sent instead of 1.
    setReverbVolume(1.0f, 0);
    for (auto* voice : m_reverb.voice) {
        if (voice != nullptr) voice->EnableEffect(0);
    }
    return hr;
}

void CMsndDeviceCore::destroyReverbPair() {
    // Pointers are cleared as the voices go, so a second call finds nothing to destroy.
    for (int i = 1; i >= 0; --i) {
        if (m_reverb.voice[i] != nullptr) m_reverb.voice[i]->DestroyVoice();
        m_reverb.voice[i] = nullptr;
    }
    m_reverb.enabled = false;
    m_reverb.volume = 0.0f;
}

// The requested volume is stored even when there is no voice or the reverb is disabled; a disabled
// reverb is sent zero. Voice B is skipped if voice A refuses the change.
win32::HRESULT CMsndDeviceCore::setReverbVolume(float volume, std::uint32_t operationSet) {
    m_reverb.volume = volume;
    if (m_reverb.voice[0] == nullptr) return win32::E_FAIL;
    const float sent = m_reverb.enabled ? volume : 0.0f;
    float volumes[kReverbPairOutputs];
    std::fill(std::begin(volumes), std::end(volumes), sent);
    win32::HRESULT hr =
        m_reverb.voice[0]->SetChannelVolumes(kReverbPairOutputs, volumes, operationSet);
    if (win32::SUCCEEDED(hr) && m_reverb.voice[1] != nullptr) {
        hr = m_reverb.voice[1]->SetChannelVolumes(kReverbPairOutputs, volumes, operationSet);
    }
    return hr;
}

// Everything is queued under one operation set, so both voices change parameters and volume
// together at CommitChanges. An earlier failure returns before the commit.
std::int32_t CMsndDeviceCore::applyReverb(const SReverbParams& params, float level) {
    if (m_reverb.voice[0] == nullptr || m_engine == nullptr) return MSND_E_ABSENT;
    xaudio2::ReverbI3DL2Parameters i3dl2{};
    // Fully wet: the reverb voices output no dry signal of their own.
    i3dl2.WetDryMix = 100.0f;
    i3dl2.Room = reverbTruncateLevel(params.room);
    i3dl2.RoomHF = reverbTruncateLevel(params.roomHF);
    i3dl2.RoomRolloffFactor = 0.0f;
    i3dl2.DecayTime = params.decayTime;
    i3dl2.DecayHFRatio = params.decayHFRatio * 0.6f;
    // Early reflections are raised by 600 millibels and capped at 1000, the top of the I3DL2
    // range. An input of 500 would reach 1100 and becomes 1000.
    i3dl2.Reflections = std::min(reverbTruncateLevel(params.reflections) + 600, 1000);
    i3dl2.ReflectionsDelay = params.reflectionsDelay;
    i3dl2.Reverb = reverbTruncateLevel(params.reverb);
    i3dl2.ReverbDelay = params.reverbDelay;
    i3dl2.Diffusion = params.diffusion;
    i3dl2.Density = params.density;
    i3dl2.HFReference = params.hfReference;
    xaudio2::ReverbParameters native{};
    xaudio2::ReverbConvertI3DL2ToNative(&i3dl2, &native);

    const std::uint32_t operationSet = newOperationSet();
    m_reverb.native = native;
    for (auto* voice : m_reverb.voice) {
        if (voice == nullptr) continue;
        if (win32::FAILED(voice->SetEffectParameters(0, &m_reverb.native, sizeof(m_reverb.native),
                                                     operationSet))) {
            return MSND_E_PLATFORM;
        }
    }
    // The caller's level is scaled down, so a level of 1.0 sets the channels to 0.8.
    if (win32::FAILED(setReverbVolume(level * 0.8f, operationSet))) return MSND_E_PLATFORM;
    if (win32::FAILED(m_engine->CommitChanges(operationSet))) return MSND_E_PLATFORM;
    return MSND_OK;
}

void CMsndDeviceCore::updateSendLimiters() {
    const float detector = std::atomic_ref<float>(m_detectorOutput).load(std::memory_order_relaxed);
    // The sign bit alone carries the decision, so +0.0 counts as ducking and -0.0 does not.
    const bool ducking = !std::signbit(detector);
    const std::uint32_t sends = std::min<std::uint32_t>(m_params.sendCount, kMaxSendSubmixes);
    for (std::uint32_t k = 0; k < sends; ++k) {
        if (m_sendSubmix[k] == nullptr) continue;
        const SLimiterRecord& record = m_sendLimiters[k];
        // The record's slope applies only while ducking; otherwise the slope is 1. The other four
        // settings are the same in both states.
        const SLimiterParams params{ducking ? record.slope : 1.0f, record.thresholdDb,
                                    record.attackTime, record.releaseTime, record.outputGain};
        // A meter, when present, takes effect index 0 and moves the limiter to index 1.
        m_sendSubmix[k]->SetEffectParameters(m_sendMeterPresent ? 1u : 0u, &params, sizeof(params));
    }
}

}  // namespace msnd
