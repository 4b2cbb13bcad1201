// A device core on the manual audio stand-in for tests: built in a heap block of exactly the
// size it asks for (so an overrun is caught), rendered pass by pass on the test's thread, its
// mix read from the capture.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/xaudio2/xaudio2.h"
#include "sound/msnd/msnd_device_core.h"

namespace msnd {
class CMsndStrReaderSlot;
class CMsndXA2Stream;
}  // namespace msnd

namespace z64test {

// A streaming voice to keep fed while rendering, and the slot it plays from (may be null).
struct FedStream {
    msnd::CMsndXA2Stream* stream = nullptr;
    msnd::CMsndStrReaderSlot* slot = nullptr;
};

class AudioRig {
public:
    // The game's device: flags 0x380000, device 0, 8 speaker channels, no send submixes.
    static msnd::SDeviceCoreParams gameParams();

    // Resets the stand-in's hooks, sets the device list (empty: the default stereo device) and
    // creates the core; result() tells whether it was created.
    explicit AudioRig(const msnd::SDeviceCoreParams& params = gameParams(),
                      const std::vector<xaudio2::hooks::Device>& devices = {});
    // Destroys the core, frees the block and resets the hooks.
    ~AudioRig();
    AudioRig(const AudioRig&) = delete;
    AudioRig& operator=(const AudioRig&) = delete;

    std::int32_t result() const { return m_result; }
    msnd::CMsndDeviceCore* core() const { return m_core; }
    // The core's engine (no reference kept), or null.
    xaudio2::IXAudio2* engine() const { return m_engine; }
    // Renders passes on the caller's thread; answers the passes rendered.
    int render(int passes);
    // Renders passes one at a time, each after every given stream whose last buffer is still to
    // be submitted has three buffers queued and, when its reader runs a thread, a whole voice
    // buffer (or the rest of the data) decoded: no pass then runs out of queued audio, so what
    // the streams put into the mix does not depend on the threads' timing. Start a disc stream's
    // reader and wait until it is ready before starting the stream, so that priming takes whole
    // buffers too. Each wait is bounded; answers the passes rendered (fewer when a wait ran out).
    int renderFed(int passes, const std::vector<FedStream>& streams);
    // The mastering voice's captured output, interleaved.
    std::vector<float> capture() const;
    void clearCapture();

private:
    std::uint8_t* m_block = nullptr;
    msnd::CMsndDeviceCore* m_core = nullptr;
    xaudio2::IXAudio2* m_engine = nullptr;
    std::int32_t m_result = msnd::MSND_E_NOT_INITIALIZED;
};

}  // namespace z64test
