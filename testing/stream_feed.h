// Plays a reader slot's stream into a source voice of an audio rig without a streaming voice:
// buffers of 32 KB, at most four in flight, submitted through the slot in order as the engine
// ends them, one pass rendered at a time. Waits for a reader thread are bounded.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32/win32.h"
#include "testing/audio_rig.h"

namespace msnd {
class CMsndStrReaderSlot;
}

namespace z64test {

struct SFeedOptions {
    std::uint32_t loopCount = 0;  // passed to every submit (0xFFFFFFFF endless)
    std::uint32_t bufferBytes = 32768;
    std::uint32_t maxBuffers = 4096;
    int maxPasses = 20000;
    bool keepOutput = false;  // collect the voice's output (before the mix matrices)
};

struct SFeedResult {
    win32::HRESULT voiceResult = 0;           // creating and starting the voice
    win32::HRESULT lastResult = 0;            // the last submit's result
    std::uint32_t buffers = 0;                // buffers submitted
    std::uint64_t frames = 0;                 // frames the descriptors recorded
    bool ended = false;                       // a last buffer was submitted and has played out
    std::uint32_t loopPasses = 0;             // buffers that carried the loop flag
    std::vector<std::uint32_t> endPositions;  // per buffer, in order
    std::vector<float> output;                // interleaved, the voice's channel count
};

SFeedResult feedStream(AudioRig& rig, msnd::CMsndStrReaderSlot& slot,
                       const SFeedOptions& options = {});

}  // namespace z64test
