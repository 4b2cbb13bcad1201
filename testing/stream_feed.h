// Plays a reader slot's stream into a source voice of an audio rig without a streaming voice:
// buffers of 32 KB, at most four in flight, submitted through the slot in order as the engine
// ends them, one pass rendered at a time. Waits for a reader thread are bounded.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/win32/win32.h"
#include "sound/msnd/msnd_str_reader.h"
#include "testing/audio_rig.h"

namespace msnd {
class CMsndStrFile;
class CMsndStrReaderSlot;
}  // namespace msnd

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

struct SStreamPlay {
    win32::HRESULT open = win32::E_FAIL;
    win32::HRESULT start = win32::E_FAIL;
    msnd::SStrInfo info{};
    SFeedResult feed;
    bool heldWhileOpen = false;  // the reader held a use on the file
    bool releasedAfter = false;  // no use left once the reader went
};

// Opens the stream at the file's start through a slot (with 'decode' as its decode buffer when
// given), describes it, starts it at frame 0, feeds it to its end and releases the reader.
SStreamPlay playStreamFile(AudioRig& rig, msnd::CMsndStrFile* file,
                           std::vector<std::uint8_t>* decode, const SFeedOptions& options);

// Submits the stream of a memory block from frame 0 into a voice that never starts, one buffer
// of 'bufferBytes' (0: one block of the format) at a time, at most 'maxBuffers', handing each
// submitted buffer with the stream's format to 'take'; true when the last buffer of the stream was
// reached.
bool submitWithoutPlaying(
    const std::uint8_t* data, std::size_t size, std::uint32_t bufferBytes, std::uint32_t maxBuffers,
    const std::function<void(const xaudio2::WAVEFORMATEX& format, const msnd::SStrBufferDesc& desc,
                             const std::uint8_t* buffer)>& take);

}  // namespace z64test
