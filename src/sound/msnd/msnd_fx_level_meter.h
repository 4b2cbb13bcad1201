// The level meter effect: per pass, the held peak and the RMS over the last 30 passes of up to
// eight channels, handed back as results through GetParameters (which also restarts the held
// peak). Process on the audio thread; GetParameters on one caller thread at a time.
#pragma once

#include <atomic>
#include <cstdint>

#include "sound/msnd/msnd_fx_base.h"

namespace msnd {

constexpr win32::GUID CLSID_MsndLevelMeterAPO = {
    0x5EB8D611, 0xFF96, 0x429D, {0x83, 0x65, 0x2D, 0xDF, 0x89, 0xA7, 0xC1, 0xCD}};

constexpr std::uint32_t kMeterChannels = 8;
constexpr std::uint32_t kMeterRingPasses = 30;

// The results block (68 bytes).
struct SLevelMeterResults {
    float peak[kMeterChannels];  // held since the previous read
    float rms[kMeterChannels];
    std::uint32_t channels;  // channels measured: the locked count, at most 8
};
static_assert(sizeof(SLevelMeterResults) == 68);

class CMsndFXLevelMeter : public CMsndFXParametersBase {
public:
    explicit CMsndFXLevelMeter(std::uint32_t processorFeatures);

    void Process(std::uint32_t inputCount, const xaudio2::XAPO_PROCESS_BUFFER_PARAMETERS* inputs,
                 std::uint32_t outputCount, xaudio2::XAPO_PROCESS_BUFFER_PARAMETERS* outputs,
                 int isEnabled) override;
    void GetParameters(void* parameters, std::uint32_t byteSize) override;

private:
    SLevelMeterResults m_blocks[3] = {};
    float m_heldPeak[kMeterChannels] = {};
    float m_ring[kMeterRingPasses][kMeterChannels] = {};
    std::uint32_t m_ringPosition = 0;
    std::atomic<bool> m_reset{false};
};

}  // namespace msnd
