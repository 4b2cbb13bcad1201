// The audio device sink: what the mastering voice mixed, played through SDL's audio output.
//
// Contract, in brief:
// - createDeviceSinkFromEnvironment (an OutputSinkFactory) answers a sink only when
//   Z64_AUDIO_DEVICE is exactly "1" (the variable is read nowhere else); otherwise null, and
//   SDL's audio is never touched. The sink starts SDL's audio subsystem alone
//   (SDL_InitSubSystem / SDL_QuitSubSystem), so it lives beside the window layer's video and
//   controllers; only when no other part of SDL runs does it quit SDL, which frees SDL's hints.
//   SDL_AUDIODRIVER chooses SDL's driver.
// - It opens the default output device for 32-bit float samples at the engine's rate with the
//   mastering voice's channels (SDL converts if the device differs) and starts it. A device
//   that cannot be opened is reported once on the debugger output, SDL's audio is quit again
//   and the factory answers null.
// - onPass puts each pass in a ring of kRingFrames frames (100 ms); a full ring drops its
//   oldest frames. The device's callback (fill) takes frames in order; what the ring cannot
//   give is silence. Dropped and underrun frames are counted and reported once at deletion
//   when either is non-zero; deletion closes the device and quits SDL's audio.
// onPass runs on the rendering thread, fill on SDL's audio thread (or a test's); they share
// one lock. Creation and deletion run on the engine's thread.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/crt/crt_alloc.h"
#include "platform/xaudio2/xaudio2.h"

namespace xaudio2 {

class DeviceSink final : public OutputSink {
public:
    static constexpr std::uint32_t kRingFrames = 4800;
    static constexpr std::uint32_t kDeviceFrames = 512;  // frames per device callback

    // Starts SDL's audio and opens the default device; null (reported) when that fails.
    static DeviceSink* open(std::uint32_t channels, std::uint32_t sampleRate);
    ~DeviceSink() override;
    DeviceSink(const DeviceSink&) = delete;
    DeviceSink& operator=(const DeviceSink&) = delete;

    void onPass(const float* interleaved, std::uint32_t frames, std::uint32_t channels) override;
    // The device callback's work: the oldest frames of the ring into `stream`, zeros after them.
    void fill(std::uint8_t* stream, int bytes);

    std::uint32_t channels() const { return m_channels; }
    std::uint32_t deviceId() const { return m_device; }
    std::uint32_t bufferedFrames() const;
    std::uint64_t underrunFrames() const;
    std::uint64_t droppedFrames() const;

private:
    explicit DeviceSink(std::uint32_t channels);

    std::uint32_t m_channels;
    std::uint32_t m_device = 0;  // SDL's device id; 0 while not open
    platform::CrtVector<float> m_ring;
    mutable std::mutex m_lock;
    std::uint32_t m_readFrame = 0;  // ring index of the oldest frame
    std::uint32_t m_frameCount = 0;
    std::uint64_t m_underrunFrames = 0;
    std::uint64_t m_droppedFrames = 0;
};

OutputSink* createDeviceSinkFromEnvironment(std::uint32_t channels, std::uint32_t sampleRate);

namespace hooks {
// Devices of sinks made from now on stay paused, so that only calls of fill take from the
// ring (process-wide; off by default).
void setDeviceSinkStartsPaused(bool paused);
// The most recently made device sink that is still alive, or null.
DeviceSink* liveDeviceSink();
}  // namespace hooks

}  // namespace xaudio2
