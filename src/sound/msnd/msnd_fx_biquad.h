// The biquad effects: a single biquad filter and the four-band parametric equaliser, both on
// the direct-form-I kernel over up to 12 channels (more channels pass unchanged). Parameter
// blocks are SBiquadParams (one, or four for the bands). Process on the audio thread.
#pragma once

#include <cstdint>

#include "sound/msnd/msnd_fx_base.h"
#include "sound/msnd/msnd_fx_kernel.h"
#include "sound/msnd/msnd_types.h"

namespace msnd {

constexpr win32::GUID CLSID_MsndBiquadFilterAPO = {
    0xA36B5CEE, 0xC873, 0x4BAE, {0xB6, 0x7D, 0x16, 0xA9, 0xB9, 0x92, 0xEA, 0xD4}};
constexpr win32::GUID CLSID_MsndParametricEqualizerAPO = {
    0x86149148, 0xA202, 0x4D0B, {0x95, 0xD7, 0x7E, 0x12, 0x4B, 0x9F, 0x88, 0x41}};

constexpr std::uint32_t kEqBands = 4;

// The equaliser's parameter block: bands 0 to 3 (96 bytes).
struct SParamEQParams {
    SBiquadParams band[kEqBands];
};
static_assert(sizeof(SParamEQParams) == 96);

class CMsndFXBiquadFilter : public CMsndFXParametersBase {
public:
    explicit CMsndFXBiquadFilter(std::uint32_t processorFeatures);

    win32::HRESULT LockForProcess(
        std::uint32_t inputCount, const xaudio2::XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* inputs,
        std::uint32_t outputCount,
        const xaudio2::XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* outputs) override;
    void Process(std::uint32_t inputCount, const xaudio2::XAPO_PROCESS_BUFFER_PARAMETERS* inputs,
                 std::uint32_t outputCount, xaudio2::XAPO_PROCESS_BUFFER_PARAMETERS* outputs,
                 int isEnabled) override;

private:
    SBiquadParams m_blocks[3] = {};
    SBiquadParams m_coefficients{};
    SBiquadState m_state{};
    BiquadRoutine m_routine = nullptr;
};

class CMsndFXParamEQ : public CMsndFXParametersBase {
public:
    explicit CMsndFXParamEQ(std::uint32_t processorFeatures);

    win32::HRESULT LockForProcess(
        std::uint32_t inputCount, const xaudio2::XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* inputs,
        std::uint32_t outputCount,
        const xaudio2::XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* outputs) override;
    void Process(std::uint32_t inputCount, const xaudio2::XAPO_PROCESS_BUFFER_PARAMETERS* inputs,
                 std::uint32_t outputCount, xaudio2::XAPO_PROCESS_BUFFER_PARAMETERS* outputs,
                 int isEnabled) override;

private:
    void clearBands();

    SParamEQParams m_blocks[3] = {};
    SParamEQParams m_bands{};
    SBiquadState m_state[kEqBands] = {};
    BiquadRoutine m_routine = nullptr;
};

}  // namespace msnd
