// The simple limiter effect: a gain that follows the pass peak above a threshold, with attack and
// release times, written to an applied-gain output each pass. Process on the audio thread.
#pragma once

#include <cstdint>

#include "sound/msnd/msnd_fx_base.h"

namespace msnd {

constexpr win32::GUID CLSID_MsndSimpleLimiterAPO = {
    0xF329383F, 0x54C4, 0x4A07, {0xA1, 0x0C, 0xD2, 0x7D, 0xD6, 0x0C, 0x05, 0x86}};

// The limiter's parameter block (20 bytes).
struct SLimiterParams {
    float slope;  // 0 limits fully, 1 or more passes
    float thresholdDb;
    float attackTime;   // seconds
    float releaseTime;  // seconds
    float outputGain;
};
static_assert(sizeof(SLimiterParams) == 20);

class CMsndFXSimpleLimiter : public CMsndFXParametersBase {
public:
    // appliedGain (may be null) receives the gain applied in each pass: one 32-bit store.
    CMsndFXSimpleLimiter(float* appliedGain, std::uint32_t processorFeatures);

    void Process(std::uint32_t inputCount, const xaudio2::XAPO_PROCESS_BUFFER_PARAMETERS* inputs,
                 std::uint32_t outputCount, xaudio2::XAPO_PROCESS_BUFFER_PARAMETERS* outputs,
                 int isEnabled) override;

private:
    void publish(float applied);

    SLimiterParams m_blocks[3] = {};
    float* m_appliedGain;
    float m_gain = 1.0f;
};

}  // namespace msnd
