// The simple limiter effect.
#include "sound/msnd/msnd_fx_simple_limiter.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "sound/msnd/msnd_fx_kernel.h"

namespace msnd {

namespace {
constexpr xaudio2::XAPO_REGISTRATION_PROPERTIES kLimiterRegistration =
    CMsndFXBase::makeRegistration(CLSID_MsndSimpleLimiterAPO, u"MsndSimpleLimiterAPO");
constexpr float kLimiterRampStep = 0.02f;  // the step of the attack and release ramps
}  // namespace

CMsndFXSimpleLimiter::CMsndFXSimpleLimiter(float* appliedGain, std::uint32_t processorFeatures)
    : CMsndFXParametersBase(&kLimiterRegistration, reinterpret_cast<std::uint8_t*>(m_blocks),
                            sizeof(SLimiterParams), false, processorFeatures),
      m_appliedGain(appliedGain) {}

void CMsndFXSimpleLimiter::publish(float applied) {
    // The device core reads it under its own lock: one whole 32-bit store.
    if (m_appliedGain != nullptr) {
        std::atomic_ref<float>(*m_appliedGain).store(applied, std::memory_order_relaxed);
    }
}

void CMsndFXSimpleLimiter::Process(std::uint32_t inputCount,
                                   const xaudio2::XAPO_PROCESS_BUFFER_PARAMETERS* inputs,
                                   std::uint32_t, xaudio2::XAPO_PROCESS_BUFFER_PARAMETERS*,
                                   int isEnabled) {
    if (!isLocked()) return;
    if (!isEnabled) {
        // Unity gain here means that re-enabling starts with no leftover reduction.
        m_gain = 1.0f;
        publish(1.0f);
        return;
    }
    const auto& p = *reinterpret_cast<const SLimiterParams*>(beginProcess());
    std::uint32_t frames = 0;
    float* samples = passSamples(inputCount, inputs, frames);
    const std::size_t count = std::size_t{frames} * lockedFormat().nChannels;

    float target = 1.0f;
    // A slope of 1 or more means no reduction, so the peak search is skipped.
    if (samples != nullptr && p.slope < 1.0f) {
        const float peak = peakAbs(samples, count, simd());
        // The floor equals -100 dB and keeps log10 away from zero.
        const float level = peak > 0.00001f ? 20.0f * std::log10(peak) : -100.0f;
        if (p.thresholdDb < level) {
            // With threshold -12 dB, level -6 dB and slope 0, the gain is -6 dB, about 0.5; slope
            // 0.5 halves that to -3 dB, about 0.71.
            target = std::pow(10.0f, (p.thresholdDb - level) * (1.0f - p.slope) * 0.05f);
        }
    }
    const float diff = target - m_gain;
    // Differences within 0.001 keep time at 0, so the gain lands exactly on the target.
    float time = 0.0f;
    if (diff < -0.001f) {
        time = p.attackTime;
    } else if (diff > 0.001f) {
        time = p.releaseTime;
    }
    // Each pass covers a fraction of the remaining gap: from 1.0 towards 0.5 with time 0.1, the
    // gain goes to 0.9, then 0.82. Times up to the step jump straight there, which also avoids
    // dividing by zero.
    if (time > kLimiterRampStep) target = diff * kLimiterRampStep / time + m_gain;
    // The ramp state excludes outputGain, so changing that takes effect at once.
    m_gain = target;
    const float applied = p.outputGain * m_gain;

    if (samples != nullptr) {
        if (applied == 0.0f) {
            // Filling gives plain zeros even where multiplying a NaN or infinity by 0 would give
            // NaN.
            std::fill(samples, samples + count, 0.0f);
        } else if (applied != 1.0f) {
            scaleSamples(samples, count, applied, simd());
        }
    }
    publish(applied);
    endProcess();
}

}  // namespace msnd
