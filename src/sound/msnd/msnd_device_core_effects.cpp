// The device core's master effects: equaliser, master limiter, send limiters and level
// detector, and the reverb pair's public controls. Every call holds the core lock and calls the
// voices on the caller's thread, immediately.
#include <atomic>
#include <cmath>
#include <cstring>

#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_filter.h"
#include "sound/msnd/msnd_fx_level_meter.h"

namespace msnd {
namespace {

// Ties the core's lock to a scope, so the early returns in the methods below need no unlock of
// their own. Each method that uses it declares the guard first, which puts the test of
// m_masteringVoice under the lock as well.
class CoreLock {
public:
    explicit CoreLock(CMsndDeviceCore& core) : m_core(core) { m_core.lock(); }
    ~CoreLock() { m_core.unlock(); }
    CoreLock(const CoreLock&) = delete;
    CoreLock& operator=(const CoreLock&) = delete;

private:
    CMsndDeviceCore& m_core;
};

constexpr float kSilenceDb = -100.0f;

// The cut-off meets the floor without a step: 20 * log10(0.00001) is -100. A linear 0.5 gives
// about -6.02 and 1.0 gives 0. Zero would otherwise give minus infinity, and a NaN fails the
// comparison and so reads as silence too.
float toDb(float linear) { return linear > 0.00001f ? 20.0f * std::log10(linear) : kSilenceDb; }

// Written by effects on the audio thread with single 32-bit stores.
float readShared(float& value) {
    // Relaxed order is enough because the value stands alone. It promises nothing about other
    // values, so a gain read here and the peaks read beside it may belong to different passes.
    return std::atomic_ref<float>(value).load(std::memory_order_relaxed);
}

void fillSilence(SLevels* levels) {
    levels->reserved = 0;
    for (float& l : levels->level) l = kSilenceDb;
}

// A non-finite limiter setting would reach the mix as NaN or infinity through the gain.
bool isFiniteLimiter(float slope, float threshold, float attack, float release, float gain) {
    // Only finiteness is judged, not range. One NaN or infinity in any of the five values refuses
    // the whole set.
    return std::isfinite(slope) && std::isfinite(threshold) && std::isfinite(attack) &&
           std::isfinite(release) && std::isfinite(gain);
}

// Folds every failing HRESULT into one code, so the caller learns that the platform refused but
// not why.
std::int32_t platformResult(win32::HRESULT hr) {
    return win32::FAILED(hr) ? MSND_E_PLATFORM : MSND_OK;
}

// The index must already be known to be non-negative, since -1 would turn into a huge unsigned
// position. Operation set 0 makes the switch take effect without waiting for a commit.
std::int32_t switchEffect(xaudio2::IXAudio2Voice* voice, std::int32_t index, bool on) {
    const auto effect = static_cast<std::uint32_t>(index);
    return platformResult(on ? voice->EnableEffect(effect, 0) : voice->DisableEffect(effect, 0));
}

// Asks the voice rather than a flag of the core. The state starts at 0, so a call that writes
// nothing reads as disabled.
bool effectEnabled(xaudio2::IXAudio2Voice* voice, std::int32_t index) {
    xaudio2::BOOL state = 0;
    voice->GetEffectState(static_cast<std::uint32_t>(index), &state);
    return state != 0;
}

}  // namespace

// Silence goes in first, so a graph without meters, a missing voice or a failed read gives -100 dB
// and no error. Callers can therefore pass a negative index or null peaks without testing them.
void CMsndDeviceCore::readMeterPeaksDb(xaudio2::IXAudio2Voice* voice, std::int32_t effectIndex,
                                       SLevels* peaks) {
    if (peaks == nullptr) return;
    fillSilence(peaks);
    if (voice == nullptr || effectIndex < 0) return;
    SLevelMeterResults results{};
    if (win32::FAILED(voice->GetEffectParameters(static_cast<std::uint32_t>(effectIndex), &results,
                                                 sizeof(results)))) {
        return;
    }
    for (std::uint32_t c = 0; c < kInternalChannels; ++c) peaks->level[c] = toDb(results.peak[c]);
}

// ---- Equaliser ----

std::int32_t CMsndDeviceCore::setEqualizerBands(const SFilterDesc* bands) {
    CoreLock guard(*this);
    if (m_masteringVoice == nullptr) return MSND_E_NOT_INITIALIZED;
    // A negative index marks an effect that the graph was built without. It has to be tested
    // before any cast to unsigned.
    if (m_finalSubmix == nullptr || m_eqIndex < 0) return MSND_E_ABSENT;
    if (bands == nullptr) return MSND_E_INVALID_ARG;
    // Designed aside so that a refused band leaves the kept block whole.
    SParamEQParams block = m_eqCoefficients;
    for (std::uint32_t i = 0; i < kEqBands; ++i) {
        if (!designFilter(block.band[i], bands[i])) return MSND_E_INVALID_ARG;
    }
    m_eqCoefficients = block;
    if (win32::FAILED(m_finalSubmix->SetEffectParameters(static_cast<std::uint32_t>(m_eqIndex),
                                                         &m_eqCoefficients,
                                                         sizeof(m_eqCoefficients), 0))) {
        return MSND_E_PLATFORM;
    }
    // Copied only after the voice has taken the block, so a failed send leaves getEqualizerBands
    // answering with the previous bands. The size is that of the whole member array, so the caller
    // must supply kEqBands entries.
    std::memcpy(m_eqBands, bands, sizeof(m_eqBands));
    return MSND_OK;
}

std::int32_t CMsndDeviceCore::getEqualizerBands(SFilterDesc* bands) {
    CoreLock guard(*this);
    if (m_masteringVoice == nullptr) return MSND_E_NOT_INITIALIZED;
    if (m_finalSubmix == nullptr || m_eqIndex < 0) return MSND_E_ABSENT;
    // These are the descriptions as given, not the designed coefficients. The caller's array needs
    // room for kEqBands entries; null merely asks whether the equaliser is there.
    if (bands != nullptr) std::memcpy(bands, m_eqBands, sizeof(m_eqBands));
    return MSND_OK;
}

std::int32_t CMsndDeviceCore::setEqualizer(const SEqParams* params, bool enable) {
    CoreLock guard(*this);
    if (m_masteringVoice == nullptr) return MSND_E_NOT_INITIALIZED;
    if (m_finalSubmix == nullptr || m_eqIndex < 0) return MSND_E_ABSENT;
    if (params != nullptr) {
        // The conversion leaves its result in m_eqCoefficients, which the next call sends.
        if (!convertEqParams(*params)) return MSND_E_INVALID_ARG;
        if (win32::FAILED(m_finalSubmix->SetEffectParameters(static_cast<std::uint32_t>(m_eqIndex),
                                                             &m_eqCoefficients,
                                                             sizeof(m_eqCoefficients), 0))) {
            return MSND_E_PLATFORM;
        }
        // Kept as the caller gave it, before any clamping, so a frequency of 50000 reads back as
        // 50000 although the band is designed at a lower one.
        m_eqParams = *params;
    }
    // The switch comes last: refused settings or a failed send return earlier and leave the effect
    // on or off as it was. With null settings this is the only step.
    return switchEffect(m_finalSubmix, m_eqIndex, enable);
}

std::int32_t CMsndDeviceCore::getEqualizer(SEqParams* params, bool* enabled) {
    CoreLock guard(*this);
    if (m_masteringVoice == nullptr) return MSND_E_NOT_INITIALIZED;
    if (m_finalSubmix == nullptr || m_eqIndex < 0) return MSND_E_ABSENT;
    if (params != nullptr) *params = m_eqParams;
    // The settings come from the core's copy but the switch state from the voice, so the two
    // answers have different sources.
    if (enabled != nullptr) *enabled = effectEnabled(m_finalSubmix, m_eqIndex);
    return MSND_OK;
}

std::int32_t CMsndDeviceCore::enableEqualizer(bool on) {
    CoreLock guard(*this);
    if (m_masteringVoice == nullptr) return MSND_E_NOT_INITIALIZED;
    if (m_finalSubmix == nullptr || m_eqIndex < 0) return MSND_E_ABSENT;
    return switchEffect(m_finalSubmix, m_eqIndex, on);
}

std::int32_t CMsndDeviceCore::isEqualizerEnabled(bool* enabled) {
    CoreLock guard(*this);
    if (m_masteringVoice == nullptr) return MSND_E_NOT_INITIALIZED;
    if (m_finalSubmix == nullptr || m_eqIndex < 0) return MSND_E_ABSENT;
    if (enabled != nullptr) *enabled = effectEnabled(m_finalSubmix, m_eqIndex);
    return MSND_OK;
}

// ---- Master limiter ----

std::int32_t CMsndDeviceCore::setLimiter(const SLimiterParams* params, bool enable) {
    CoreLock guard(*this);
    if (m_masteringVoice == nullptr) return MSND_E_NOT_INITIALIZED;
    if (m_finalSubmix == nullptr || m_limiterIndex < 0) return MSND_E_ABSENT;
    if (params != nullptr) {
        // Tested before m_limiterParams is touched, so a refused set changes neither the kept
        // settings nor the switch.
        if (!isFiniteLimiter(params->slope, params->thresholdDb, params->attackTime,
                             params->releaseTime, params->outputGain)) {
            return MSND_E_INVALID_ARG;
        }
        m_limiterParams = *params;
        if (win32::FAILED(
                m_finalSubmix->SetEffectParameters(static_cast<std::uint32_t>(m_limiterIndex),
                                                   &m_limiterParams, sizeof(m_limiterParams), 0))) {
            return MSND_E_PLATFORM;
        }
    }
    return switchEffect(m_finalSubmix, m_limiterIndex, enable);
}

// Takes no lock here, because the three-argument form takes it. With null settings this simply
// turns the limiter on.
std::int32_t CMsndDeviceCore::setLimiter(const SLimiterParams* params) {
    return setLimiter(params, true);
}

std::int32_t CMsndDeviceCore::getLimiter(SLimiterRecord* record, SLevels* peaks, bool* enabled) {
    CoreLock guard(*this);
    if (m_masteringVoice == nullptr) return MSND_E_NOT_INITIALIZED;
    if (m_finalSubmix == nullptr || m_limiterIndex < 0) return MSND_E_ABSENT;
    if (record != nullptr) {
        *record = SLimiterRecord{m_limiterParams.slope,      m_limiterParams.thresholdDb,
                                 m_limiterParams.attackTime, m_limiterParams.releaseTime,
                                 m_limiterParams.outputGain, readShared(m_limiterGain)};
    }
    // The meter sits ahead of the limiter, so these peaks show the signal before any reduction,
    // while appliedGain in the record shows what the limiter did. Null peaks and a missing meter
    // are dealt with inside the call.
    readMeterPeaksDb(m_finalSubmix, m_preLimiterMeterIndex, peaks);
    if (enabled != nullptr) *enabled = effectEnabled(m_finalSubmix, m_limiterIndex);
    return MSND_OK;
}

std::int32_t CMsndDeviceCore::getLimiter(SLimiterRecord* record, SLevels* peaks) {
    return getLimiter(record, peaks, nullptr);
}

std::int32_t CMsndDeviceCore::enableLimiter(bool on) {
    CoreLock guard(*this);
    if (m_masteringVoice == nullptr) return MSND_E_NOT_INITIALIZED;
    if (m_finalSubmix == nullptr || m_limiterIndex < 0) return MSND_E_ABSENT;
    return switchEffect(m_finalSubmix, m_limiterIndex, on);
}

std::int32_t CMsndDeviceCore::isLimiterEnabled(bool* enabled) {
    CoreLock guard(*this);
    if (m_masteringVoice == nullptr) return MSND_E_NOT_INITIALIZED;
    if (m_finalSubmix == nullptr || m_limiterIndex < 0) return MSND_E_ABSENT;
    // Reflects what the voice reports now, whichever of setLimiter and enableLimiter switched it
    // last.
    if (enabled != nullptr) *enabled = effectEnabled(m_finalSubmix, m_limiterIndex);
    return MSND_OK;
}

// ---- Send submixes and level detector ----

std::int32_t CMsndDeviceCore::setSendLimiter(std::uint8_t index, const SLimiterRecord* record) {
    CoreLock guard(*this);
    if (m_masteringVoice == nullptr) return MSND_E_NOT_INITIALIZED;
    // The range test must precede any use of the index on the arrays. An index in range whose
    // submix was not built is a different answer, MSND_E_ABSENT, given further down.
    if (index >= kMaxSendSubmixes || record == nullptr) return MSND_E_INVALID_ARG;
    // appliedGain is not tested because it is an output: whatever the caller puts there is
    // replaced when the record is read back.
    if (!isFiniteLimiter(record->slope, record->thresholdDb, record->attackTime,
                         record->releaseTime, record->outputGain)) {
        return MSND_E_INVALID_ARG;
    }
    if (m_sendSubmix[index] == nullptr) return MSND_E_ABSENT;
    // Sent by the next update, with the ducking applied.
    m_sendLimiters[index] = *record;
    return MSND_OK;
}

std::int32_t CMsndDeviceCore::getSendSubmixState(std::uint8_t index, SLimiterRecord* record,
                                                 SLevels* peaks) {
    CoreLock guard(*this);
    if (m_masteringVoice == nullptr) return MSND_E_NOT_INITIALIZED;
    if (index >= kMaxSendSubmixes || record == nullptr) return MSND_E_INVALID_ARG;
    if (m_sendSubmix[index] == nullptr) return MSND_E_ABSENT;
    *record = m_sendLimiters[index];
    // Overwrites the stored field with the gain the effect last reported, so the caller never sees
    // the number passed to setSendLimiter.
    record->appliedGain = readShared(m_sendGains[index]);
    readMeterPeaksDb(m_sendSubmix[index], m_sendMeterIndex, peaks);
    return MSND_OK;
}

std::int32_t CMsndDeviceCore::setLevelDetector(const SLevelDetectorState* state) {
    CoreLock guard(*this);
    if (m_masteringVoice == nullptr) return MSND_E_NOT_INITIALIZED;
    // A NaN threshold or hold would keep the detector active for ever.
    if (state == nullptr || !std::isfinite(state->thresholdDb) || !std::isfinite(state->holdTime)) {
        return MSND_E_INVALID_ARG;
    }
    if (m_detectorSubmix == nullptr) return MSND_E_ABSENT;
    m_detectorState = *state;
    // Decibels to linear amplitude, 10 to the power dB / 20: -20 dB gives 0.1. The decibel value
    // is kept apart in m_detectorState, so reading it back involves no rounding through the
    // logarithm.
    m_detectorNative.threshold = std::pow(10.0f, state->thresholdDb * 0.05f);
    m_detectorNative.holdTime = state->holdTime;
    // The HRESULT goes back as it is, not folded by platformResult, so callers must compare with
    // platform codes. The detector is effect 0 of its submix.
    return m_detectorSubmix->SetEffectParameters(0, &m_detectorNative, sizeof(m_detectorNative), 0);
}

std::int32_t CMsndDeviceCore::getLevelDetector(SLevelDetectorState* state) {
    CoreLock guard(*this);
    if (m_masteringVoice == nullptr) return MSND_E_NOT_INITIALIZED;
    if (state == nullptr) return MSND_E_INVALID_ARG;
    if (m_detectorSubmix == nullptr) return MSND_E_ABSENT;
    // Loaded once, because one float carries two facts: its magnitude is the level and its sign
    // says whether the detector is active. Two loads could mix two passes.
    const float output = readShared(m_detectorOutput);
    state->thresholdDb = m_detectorState.thresholdDb;
    state->holdTime = m_detectorState.holdTime;
    state->levelDb = toDb(std::fabs(output));
    // The sign bit is used instead of a comparison with zero so that negative zero counts as
    // inactive; -0.0 < 0 would be false.
    state->active = std::signbit(output) ? 0 : 1;
    return MSND_OK;
}

// ---- Reverb ----

std::int32_t CMsndDeviceCore::setReverb(const SReverbParams* params, float level) {
    CoreLock guard(*this);
    if (m_masteringVoice == nullptr) return MSND_E_NOT_INITIALIZED;
    // Written as a negated range so that NaN, which fails both comparisons, is refused along with
    // values outside 0 to 1.
    if (!(level >= 0.0f && level <= 1.0f)) return MSND_E_INVALID_ARG;
    if (params == nullptr) return MSND_E_INVALID_ARG;
    if (m_reverb.voice[0] == nullptr) return MSND_E_ABSENT;
    // The public copies change only after this succeeds, so getReverb reports the last settings
    // that were applied.
    const std::int32_t result = applyReverb(*params, level);
    if (result != MSND_OK) return result;
    m_reverbParams = *params;
    m_reverbLevel = level;
    return MSND_OK;
}

std::int32_t CMsndDeviceCore::getReverb(SReverbParams* params, float* level) {
    CoreLock guard(*this);
    if (m_masteringVoice == nullptr) return MSND_E_NOT_INITIALIZED;
    // No test for the voices here: the kept settings can be read even where setReverb would answer
    // MSND_E_ABSENT.
    if (params != nullptr) *params = m_reverbParams;
    if (level != nullptr) *level = m_reverbLevel;
    return MSND_OK;
}

std::int32_t CMsndDeviceCore::enableReverb(bool on) {
    CoreLock guard(*this);
    if (m_masteringVoice == nullptr) return MSND_E_NOT_INITIALIZED;
    if (m_reverb.voice[0] == nullptr) return MSND_E_ABSENT;
    // Set ahead of setReverbVolume, which is handed the kept volume for off as well as on. That
    // keeps the level for later: switching off silences the voices without losing it.
    m_reverb.enabled = on;
    std::int32_t result = platformResult(setReverbVolume(m_reverb.volume, 0));
    for (xaudio2::IXAudio2SubmixVoice* voice : m_reverb.voice) {
        if (voice == nullptr) continue;
        // A failure is remembered but does not end the loop, so the other voice of the pair is
        // still switched.
        if (switchEffect(voice, 0, on) != MSND_OK) result = MSND_E_PLATFORM;
    }
    return result;
}

std::int32_t CMsndDeviceCore::isReverbEnabled(bool* enabled) {
    CoreLock guard(*this);
    if (m_masteringVoice == nullptr) return MSND_E_NOT_INITIALIZED;
    if (m_reverb.voice[0] == nullptr) return MSND_E_ABSENT;
    // Answers from the core's flag, unlike the equaliser and limiter queries, which ask the voice.
    if (enabled != nullptr) *enabled = m_reverb.enabled;
    return MSND_OK;
}

}  // namespace msnd
