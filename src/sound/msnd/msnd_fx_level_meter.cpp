// The level meter effect.
#include "sound/msnd/msnd_fx_level_meter.h"

#include <algorithm>

#include "sound/msnd/msnd_fx_kernel.h"

namespace msnd {

namespace {
constexpr xaudio2::XAPO_REGISTRATION_PROPERTIES kMeterRegistration =
    CMsndFXBase::makeRegistration(CLSID_MsndLevelMeterAPO, u"MsndLevelMeterAPO");
}  // namespace

CMsndFXLevelMeter::CMsndFXLevelMeter(std::uint32_t processorFeatures)
    : CMsndFXParametersBase(&kMeterRegistration, reinterpret_cast<std::uint8_t*>(m_blocks),
                            sizeof(SLevelMeterResults), true, processorFeatures) {}

void CMsndFXLevelMeter::Process(std::uint32_t inputCount,
                                const xaudio2::XAPO_PROCESS_BUFFER_PARAMETERS* inputs,
                                std::uint32_t, xaudio2::XAPO_PROCESS_BUFFER_PARAMETERS*,
                                int isEnabled) {
    // A disabled pass leaves the held peaks and the ring untouched.
    if (!isEnabled || !isLocked()) return;
    auto* results = reinterpret_cast<SLevelMeterResults*>(beginProcess());
    // Reading and clearing in one step means a request that arrives later is kept for the next
    // pass.
    const bool reset = m_reset.exchange(false, std::memory_order_acq_rel);

    // Voices of more than eight channels: the first eight are measured, the rest ignored.
    const std::uint32_t measured =
        std::min<std::uint32_t>(lockedFormat().nChannels, kMeterChannels);
    // Channels not measured, and passes without samples, count as zero.
    float peak[kMeterChannels] = {};
    float meanSquare[kMeterChannels] = {};
    std::uint32_t frames = 0;
    if (const float* samples = passSamples(inputCount, inputs, frames)) {
        measureChannels(samples, frames, lockedFormat().nChannels, measured, peak, meanSquare,
                        simd());
    }
    for (std::uint32_t c = 0; c < kMeterChannels; ++c) {
        // A reset takes the new peak even if it is lower: 0.9 held and 0.3 measured gives 0.3.
        if (reset || peak[c] > m_heldPeak[c]) m_heldPeak[c] = peak[c];
        results->peak[c] = m_heldPeak[c];
        m_ring[m_ringPosition][c] = meanSquare[c];
    }
    // The ring already includes this pass. Rows not yet filled are zero, so after 10 passes at
    // mean square 0.75 the RMS is 0.5.
    ringRms(m_ring, kMeterRingPasses, results->rms, simd());
    results->channels = measured;
    m_ringPosition = m_ringPosition + 1 < kMeterRingPasses ? m_ringPosition + 1 : 0;
    endProcess();
}

void CMsndFXLevelMeter::GetParameters(void* parameters, std::uint32_t byteSize) {
    // The results are fetched before the reset is requested. Only a flag is set, because the held
    // peaks belong to Process.
    CMsndFXParametersBase::GetParameters(parameters, byteSize);
    m_reset.store(true, std::memory_order_release);
}

}  // namespace msnd
