// The level detector effect.
#include "sound/msnd/msnd_fx_level_detector.h"

#include <atomic>

#include "sound/msnd/msnd_fx_kernel.h"

namespace msnd {

namespace {
constexpr xaudio2::XAPO_REGISTRATION_PROPERTIES kDetectorRegistration =
    CMsndFXBase::makeRegistration(CLSID_MsndLevelDetectorAPO, u"MsndLevelDetectorAPO");
// Each quiet pass takes this much off the hold counter, whatever its frame count.
constexpr float kDetectorPassSeconds = 0.01f;
}  // namespace

CMsndFXLevelDetector::CMsndFXLevelDetector(float* level, std::uint32_t processorFeatures)
    : CMsndFXParametersBase(&kDetectorRegistration, reinterpret_cast<std::uint8_t*>(m_blocks),
                            sizeof(SLevelDetectorParams), false, processorFeatures),
      m_level(level) {}

void CMsndFXLevelDetector::publish(float level) {
    // Relaxed order is enough to keep the float whole, but it orders no other data for the reader.
    if (m_level != nullptr)
        std::atomic_ref<float>(*m_level).store(level, std::memory_order_relaxed);
}

void CMsndFXLevelDetector::Process(std::uint32_t inputCount,
                                   const xaudio2::XAPO_PROCESS_BUFFER_PARAMETERS* inputs,
                                   std::uint32_t, xaudio2::XAPO_PROCESS_BUFFER_PARAMETERS*,
                                   int isEnabled) {
    if (!isLocked()) return;
    if (!isEnabled) {
        m_holdCounter = 0.0f;
        // Negative zero compares equal to zero, so a reader must test the sign bit to see it as
        // inactive.
        publish(-0.0f);
        return;
    }
    const auto& p = *reinterpret_cast<const SLevelDetectorParams*>(beginProcess());
    std::uint32_t frames = 0;
    const float* samples = passSamples(inputCount, inputs, frames);
    // A pass without samples counts as peak 0.
    float peak = samples != nullptr
                     ? peakAbs(samples, std::size_t{frames} * lockedFormat().nChannels, simd())
                     : 0.0f;
    if (peak > p.threshold) {
        m_holdCounter = p.holdTime;
    } else {
        // With a hold of 0.025, quiet passes leave 0.015, then 0.005, both still published as
        // non-negative; the third goes below zero and the peak is negated.
        m_holdCounter -= kDetectorPassSeconds;
        if (m_holdCounter <= 0.0f) {
            m_holdCounter = 0.0f;
            // Negating keeps the magnitude readable, and a peak of 0 becomes negative zero.
            peak = -peak;
        }
    }
    publish(peak);
    endProcess();
}

}  // namespace msnd
