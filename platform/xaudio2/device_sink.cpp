// The audio device sink: a bounded ring between the rendering thread and SDL's audio callback.
#include "platform/xaudio2/device_sink.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/win32/win32.h"

namespace xaudio2 {
namespace {

// Plays rendered passes through SDL by way of a ring of float frames. The factory reads the
// environment and calls DeviceSink::open, which starts SDL's audio, builds the sink, opens the
// device and lets it run. From then on onPass writes at the ring's end and fill reads from its
// start on SDL's thread, with m_lock guarding the positions and counters. Neither side waits for
// the other to catch up: a full ring loses old frames and an empty one plays silence. The two
// atomics here serve the hooks, which may be called from another thread.
std::atomic<bool> g_deviceSinkStartsPaused{false};
std::atomic<DeviceSink*> g_liveDeviceSink{nullptr};

void deviceSinkReport(const char* what, const char* detail) {
    platform::CrtString text = "xaudio2: audio device output ";
    text += what;
    if (detail != nullptr && detail[0] != '\0') {
        text += " (";
        text += detail;
        text += ")";
    }
    text += "\n";
    win32::OutputDebugStringA(text.c_str());
}

void SDLCALL deviceSinkCallback(void* sink, Uint8* stream, int bytes) {
    static_cast<DeviceSink*>(sink)->fill(stream, bytes);
}

}  // namespace

namespace {

// Quits SDL's audio, and SDL itself when nothing else of it runs (which frees the hints set).
void quitSdlAudio() {
    // SDL counts the users of a subsystem, so this must be called once for each successful
    // SDL_InitSubSystem.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

}  // namespace

// Allocates the whole ring up front, 9600 floats for stereo, so that neither onPass nor fill has
// to allocate. SDL is not touched here, and m_device stays 0 until open has a device.
DeviceSink::DeviceSink(std::uint32_t channels)
    : m_channels(channels), m_ring(std::size_t{kRingFrames} * channels, 0.0f) {}

DeviceSink* DeviceSink::open(std::uint32_t channels, std::uint32_t sampleRate) {
    // The rate limit keeps the later cast to int from going negative.
    if (channels == 0 || channels > 8 || sampleRate == 0 || sampleRate > 0x7FFFFFFF) {
        char detail[64];
        std::snprintf(detail, sizeof detail, "%u channels at %u Hz", unsigned{channels},
                      unsigned{sampleRate});
        deviceSinkReport("cannot play", detail);
        return nullptr;
    }
    // SDL's events come up with its audio; the program keeps its own signal handling.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        deviceSinkReport("cannot start", SDL_GetError());
        return nullptr;
    }
    DeviceSink* sink = nullptr;
    try {
        sink = new DeviceSink(channels);
    } catch (const std::bad_alloc&) {
        quitSdlAudio();
        deviceSinkReport("cannot start", "out of memory");
        return nullptr;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(sampleRate);
    wanted.format = AUDIO_F32SYS;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = static_cast<Uint16>(kDeviceFrames);
    wanted.callback = &deviceSinkCallback;
    wanted.userdata = sink;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the device takes.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        // Reported before the cleanup, because SDL_GetError gives the latest error and the cleanup
        // makes further SDL calls.
        deviceSinkReport("cannot open the default device", SDL_GetError());
        delete sink;
        // The destructor returns early while m_device is 0, so the audio subsystem has to be quit
        // here.
        quitSdlAudio();
        return nullptr;
    }
    sink->m_device = device;
    g_liveDeviceSink.store(sink);
    // SDL opens a device paused, so the callback first runs after this call, when the sink is
    // complete.
    if (!g_deviceSinkStartsPaused.load()) SDL_PauseAudioDevice(device, 0);
    return sink;
}

DeviceSink::~DeviceSink() {
    DeviceSink* self = this;
    // Clears the pointer if it still names this sink; a sink made later keeps its place. The
    // exchange overwrites its first argument on failure, hence the copy in self.
    g_liveDeviceSink.compare_exchange_strong(self, nullptr);
    if (m_device == 0) return;
    // Closing waits for a running callback; none comes after it.
    SDL_CloseAudioDevice(m_device);
    quitSdlAudio();
    // Read after the device is closed, so fill can no longer change the counts.
    if (m_underrunFrames != 0 || m_droppedFrames != 0) {
        char detail[96];
        std::snprintf(detail, sizeof detail, "%llu frames of underrun, %llu frames dropped",
                      static_cast<unsigned long long>(m_underrunFrames),
                      static_cast<unsigned long long>(m_droppedFrames));
        deviceSinkReport("was not kept up", detail);
    }
}

void DeviceSink::onPass(const float* interleaved, std::uint32_t frames, std::uint32_t channels) {
    if (interleaved == nullptr || channels != m_channels || frames == 0) return;
    std::lock_guard<std::mutex> guard(m_lock);
    // A pass longer than the ring keeps only its newest frames.
    if (frames > kRingFrames) {
        m_droppedFrames += frames - kRingFrames;
        interleaved += std::size_t{frames - kRingFrames} * channels;
        frames = kRingFrames;
    }
    const std::uint32_t room = kRingFrames - m_frameCount;
    if (frames > room) {
        // Frees just enough space by moving the read position forward. With 4700 frames held and
        // 480 coming, room is 100 and drop is 380, which leaves 4320 + 480 = 4800. As frames is at
        // most the ring size here, drop cannot exceed m_frameCount.
        const std::uint32_t drop = frames - room;
        m_readFrame = (m_readFrame + drop) % kRingFrames;
        m_frameCount -= drop;
        m_droppedFrames += drop;
    }
    std::uint32_t write = (m_readFrame + m_frameCount) % kRingFrames;
    std::uint32_t left = frames;
    while (left > 0) {
        // Copies up to the end of the ring, then goes on at index 0. Writing 480 frames at 4600
        // takes runs of 200 and 280.
        const std::uint32_t run = std::min(left, kRingFrames - write);
        std::memcpy(m_ring.data() + std::size_t{write} * channels, interleaved,
                    std::size_t{run} * channels * sizeof(float));
        interleaved += std::size_t{run} * channels;
        write = (write + run) % kRingFrames;
        left -= run;
    }
    m_frameCount += frames;
}

void DeviceSink::fill(std::uint8_t* stream, int bytes) {
    if (stream == nullptr || bytes <= 0) return;
    const std::size_t frameBytes = std::size_t{m_channels} * sizeof(float);
    const auto total = static_cast<std::size_t>(bytes);
    // Counts whole frames; odd bytes left at the end are zeroed with the silence.
    const std::size_t wanted = total / frameBytes;
    std::size_t done = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const std::size_t given = std::min<std::size_t>(wanted, m_frameCount);
        while (done < given) {
            const std::size_t run = std::min<std::size_t>(given - done, kRingFrames - m_readFrame);
            std::memcpy(stream + done * frameBytes,
                        m_ring.data() + std::size_t{m_readFrame} * m_channels, run * frameBytes);
            done += run;
            m_readFrame = static_cast<std::uint32_t>((m_readFrame + run) % kRingFrames);
        }
        m_frameCount -= static_cast<std::uint32_t>(given);
        // Asked for 4096 stereo bytes, or 512 frames, with 300 in the ring, this adds 212, and the
        // memset below clears the remaining 1696 bytes.
        m_underrunFrames += wanted - given;
    }
    std::memset(stream + done * frameBytes, 0, total - done * frameBytes);
}

std::uint32_t DeviceSink::bufferedFrames() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_frameCount;
}

std::uint64_t DeviceSink::underrunFrames() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_underrunFrames;
}

std::uint64_t DeviceSink::droppedFrames() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_droppedFrames;
}

OutputSink* createDeviceSinkFromEnvironment(std::uint32_t channels, std::uint32_t sampleRate) {
    const char* wanted = std::getenv("Z64_AUDIO_DEVICE");
    // Exact match: an empty value, 0 or 01 all leave the sink off.
    if (wanted == nullptr || std::strcmp(wanted, "1") != 0) return nullptr;
    return DeviceSink::open(channels, sampleRate);
}

namespace hooks {

void setDeviceSinkStartsPaused(bool paused) { g_deviceSinkStartsPaused.store(paused); }

// The pointer is not owned by the caller and ends with the sink's deletion.
DeviceSink* liveDeviceSink() { return g_liveDeviceSink.load(); }

}  // namespace hooks

}  // namespace xaudio2
