// The level detector effect: reports the pass peak while the signal is above a threshold and
// for a hold time after, a negative value (or negative zero) once it has fallen silent.
// Process on the audio thread.
#pragma once

#include <cstdint>

#include "sound/msnd/msnd_fx_base.h"

namespace msnd {

constexpr win32::GUID CLSID_MsndLevelDetectorAPO = {
    0x961E9297, 0xCB01, 0x45B0, {0xBD, 0x09, 0xD7, 0x0C, 0x92, 0xFB, 0xC9, 0x39}};

// The detector's parameter block (8 bytes).
struct SLevelDetectorParams {
    float threshold;  // linear
    float holdTime;   // seconds
};
static_assert(sizeof(SLevelDetectorParams) == 8);

class CMsndFXLevelDetector : public CMsndFXParametersBase {
public:
    // level (may be null) receives each pass's result: non-negative while active, negative or
    // negative zero while inactive; one 32-bit store.
    CMsndFXLevelDetector(float* level, std::uint32_t processorFeatures);

    void Process(std::uint32_t inputCount, const xaudio2::XAPO_PROCESS_BUFFER_PARAMETERS* inputs,
                 std::uint32_t outputCount, xaudio2::XAPO_PROCESS_BUFFER_PARAMETERS* outputs,
                 int isEnabled) override;

private:
    void publish(float level);

    SLevelDetectorParams m_blocks[3] = {};
    float* m_level;
    float m_holdCounter = 0.0f;  // seconds
};

}  // namespace msnd
