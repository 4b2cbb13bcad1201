// The biquad filter and parametric equaliser effects.
#include "sound/msnd/msnd_fx_biquad.h"

namespace msnd {

namespace {
constexpr xaudio2::XAPO_REGISTRATION_PROPERTIES kFilterRegistration =
    CMsndFXBase::makeRegistration(CLSID_MsndBiquadFilterAPO, u"MsndBiquadFilterAPO");
constexpr xaudio2::XAPO_REGISTRATION_PROPERTIES kEqRegistration =
    CMsndFXBase::makeRegistration(CLSID_MsndParametricEqualizerAPO, u"MsndParametricEqualizerAPO");
}  // namespace

// ---- single filter -----------------------------------------------------------------------------

CMsndFXBiquadFilter::CMsndFXBiquadFilter(std::uint32_t processorFeatures)
    : CMsndFXParametersBase(&kFilterRegistration, reinterpret_cast<std::uint8_t*>(m_blocks),
                            sizeof(SBiquadParams), false, processorFeatures) {}

// Locking picks the kernel and clears the filter memory, so a new stream never rings on with
// samples from an earlier lock.
win32::HRESULT CMsndFXBiquadFilter::LockForProcess(
    std::uint32_t inputCount, const xaudio2::XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* inputs,
    std::uint32_t outputCount, const xaudio2::XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* outputs) {
    const win32::HRESULT hr =
        CMsndFXParametersBase::LockForProcess(inputCount, inputs, outputCount, outputs);
    // After a failed base lock the routine and the memory stay as they were.
    if (hr != win32::S_OK) return hr;
    // The choice is null for more than 12 channels. Process then skips the kernel and the samples
    // pass unchanged.
    m_routine = chooseBiquadRoutine(lockedFormat().nChannels, simd());
    m_state = SBiquadState{};
    return hr;
}

void CMsndFXBiquadFilter::Process(std::uint32_t inputCount,
                                  const xaudio2::XAPO_PROCESS_BUFFER_PARAMETERS* inputs,
                                  std::uint32_t, xaudio2::XAPO_PROCESS_BUFFER_PARAMETERS*,
                                  int isEnabled) {
    if (!isLocked()) return;
    // A disabled pass returns before beginProcess, so it owes no endProcess. Clearing the memory
    // lets the filter restart from silence when it is enabled again.
    if (!isEnabled) {
        m_state = SBiquadState{};
        return;
    }
    // The whole block is copied, and the kernel reads its coefficients from that copy for the
    // pass.
    m_coefficients = *reinterpret_cast<const SBiquadParams*>(beginProcess());
    std::uint32_t frames = 0;
    float* samples = passSamples(inputCount, inputs, frames);
    if (samples != nullptr && m_coefficients.enabled != 0) {
        if (m_routine != nullptr) {
            // The state carries the last two inputs and outputs of each channel into the next
            // pass, which keeps the filter continuous across buffer boundaries.
            m_routine(samples, frames, lockedFormat().nChannels, m_coefficients, m_state);
        }
    } else {
        // With no samples, or with the filter switched off in its parameters, the stored history
        // no longer adjoins the next filtered sample, so it is dropped.
        m_state = SBiquadState{};
    }
    endProcess();
}

// ---- parametric equaliser ----------------------------------------------------------------------

CMsndFXParamEQ::CMsndFXParamEQ(std::uint32_t processorFeatures)
    : CMsndFXParametersBase(&kEqRegistration, reinterpret_cast<std::uint8_t*>(m_blocks),
                            sizeof(SParamEQParams), false, processorFeatures) {}

void CMsndFXParamEQ::clearBands() {
    for (SBiquadState& state : m_state) state = SBiquadState{};
}

win32::HRESULT CMsndFXParamEQ::LockForProcess(
    std::uint32_t inputCount, const xaudio2::XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* inputs,
    std::uint32_t outputCount, const xaudio2::XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* outputs) {
    const win32::HRESULT hr =
        CMsndFXParametersBase::LockForProcess(inputCount, inputs, outputCount, outputs);
    if (hr != win32::S_OK) return hr;
    // One routine serves all four bands, since the choice depends on the channel count and the
    // SIMD flag, not on the coefficients.
    m_routine = chooseBiquadRoutine(lockedFormat().nChannels, simd());
    clearBands();
    return hr;
}

void CMsndFXParamEQ::Process(std::uint32_t inputCount,
                             const xaudio2::XAPO_PROCESS_BUFFER_PARAMETERS* inputs, std::uint32_t,
                             xaudio2::XAPO_PROCESS_BUFFER_PARAMETERS*, int isEnabled) {
    if (!isLocked()) return;
    if (!isEnabled) {
        clearBands();
        return;
    }
    m_bands = *reinterpret_cast<const SParamEQParams*>(beginProcess());
    std::uint32_t frames = 0;
    float* samples = passSamples(inputCount, inputs, frames);
    // A pass without samples breaks the signal, so all bands forget their history.
    if (samples == nullptr) {
        clearBands();
    } else if (m_routine != nullptr) {
        // The bands run in series: the routine works in place, so band 1 filters what band 0
        // wrote. Each band needs its own state because each sees a different input.
        for (std::uint32_t b = 0; b < kEqBands; ++b) {
            if (m_bands.band[b].enabled != 0) {
                m_routine(samples, frames, lockedFormat().nChannels, m_bands.band[b], m_state[b]);
            }
        }
    }
    endProcess();
}

}  // namespace msnd
