// The audio device sink on SDL's dummy driver: the ring between passes and the device callback,
// underrun and overflow, SDL's audio started only when asked and stopped alone, and failures.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/com.h"
#include "platform/win32/win32.h"
#include "platform/xaudio2/device_sink.h"
#include "platform/xaudio2/xaudio2_test_support.h"
#include "testing/scoped_env.h"

namespace x3_device_sink_test {
namespace {

using xaudio2::DeviceSink;
using xaudio2::OutputSink;

// Tests the sink by playing the device callback's part: onPass puts mixed passes into the ring and
// drain calls fill to take them out, so each test decides when the two meet. The fixture sets the
// driver and opt-in variables and opens the sink paused; one test lets SDL's own thread play, and
// one reaches the sink through an engine. Device messages land in a global list, and the one with
// the underrun and drop counts comes when the sink is destroyed, so tests reset the sink before
// reading it. A sink must be gone before TearDown, which checks that SDL's audio is down.
constexpr std::uint32_t kPassFrames = 480;

// Global because the debug output hook is a plain function pointer and cannot carry a fixture with
// it. SetUp empties it for each test.
std::vector<std::string> g_deviceReports;
void captureDeviceReport(const char* text) { g_deviceReports.emplace_back(text); }

// A sample no two places share: pass, frame and channel in one value.
float deviceSample(std::uint32_t pass, std::uint32_t frame, std::uint32_t channel) {
    // Each divisor is a power of two, so the sums are exact floats and can be compared with ==:
    // pass 2, frame 256, channel 1 gives 2 + 0.25 + 0.125 + 1 = 3.375. The final 1 keeps every
    // sample away from 0, so audio cannot pass for underrun silence.
    return static_cast<float>(pass) + static_cast<float>(frame) / 1024.0f +
           static_cast<float>(channel) / 8.0f + 1.0f;
}

// Interleaved, one frame's channels side by side, which is the layout onPass takes and fill gives
// back.
std::vector<float> makePass(std::uint32_t pass, std::uint32_t channels) {
    std::vector<float> samples(kPassFrames * channels);
    for (std::uint32_t f = 0; f < kPassFrames; ++f) {
        for (std::uint32_t c = 0; c < channels; ++c) {
            samples[f * channels + c] = deviceSample(pass, f, c);
        }
    }
    return samples;
}

// What the device callback would be handed for `frames` frames; the buffer starts as garbage
// so that silence must be written, not left.
std::vector<float> drain(DeviceSink& sink, std::uint32_t frames) {
    std::vector<float> out(std::size_t{frames} * sink.channels(), -7.0f);
    // The length is in bytes, as SDL gives it to a callback: 512 stereo frames are 512 * 2 * 4 =
    // 4096.
    sink.fill(reinterpret_cast<std::uint8_t*>(out.data()),
              static_cast<int>(out.size() * sizeof(float)));
    return out;
}

bool audioRunning() { return SDL_WasInit(SDL_INIT_AUDIO) != 0; }

// The two environment members are built with the fixture, before SetUp and the test body, so they
// are in place whenever a test calls the factory.
class DeviceSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        xaudio2::hooks::reset();
        // A paused device makes no callbacks of its own, so drain is the only reader and the frame
        // counts come out the same on every run.
        xaudio2::hooks::setDeviceSinkStartsPaused(true);
        g_deviceReports.clear();
        win32::setDebugOutputHook(&captureDeviceReport);
        // Audio must be down at the start, or the later checks that it is down would say nothing
        // about the sink.
        ASSERT_FALSE(audioRunning());
    }
    void TearDown() override {
        win32::setDebugOutputHook(nullptr);
        xaudio2::hooks::setDeviceSinkStartsPaused(false);
        xaudio2::hooks::reset();
        // A test's sink is a local or is owned by its engine, so it has been destroyed by the time
        // this runs; audio still up here means the sink did not stop what it started.
        EXPECT_FALSE(audioRunning());
        EXPECT_EQ(xaudio2::hooks::liveDeviceSink(), nullptr);
    }

    // A sink made by the factory on the dummy driver.
    std::unique_ptr<DeviceSink> openSink(std::uint32_t channels) {
        // The factory answers a raw pointer that the caller owns. A null one is only recorded here
        // and comes back as an empty unique_ptr, so callers must assert before using it.
        OutputSink* sink = xaudio2::createDeviceSinkFromEnvironment(channels, 48000);
        EXPECT_NE(sink, nullptr);
        EXPECT_EQ(xaudio2::hooks::liveDeviceSink(), sink);
        return std::unique_ptr<DeviceSink>(static_cast<DeviceSink*>(sink));
    }

    z64test::ScopedEnv driver{"SDL_AUDIODRIVER", std::string("dummy")};
    z64test::ScopedEnv wanted{"Z64_AUDIO_DEVICE", std::string("1")};
};

TEST_F(DeviceSinkTest, CallbackIsHandedThePassesInOrderAcrossRingWraps) {
    struct sigaction before {};
    // With no new action given, sigaction only reads the current handler. SDL can install its own
    // SIGINT handler when its events start, which is what the comparison below would catch.
    ASSERT_EQ(sigaction(SIGINT, nullptr, &before), 0);
    for (const std::uint32_t channels : {1u, 2u, 6u}) {
        SCOPED_TRACE(std::to_string(channels) + " channels");
        std::unique_ptr<DeviceSink> sink = openSink(channels);
        ASSERT_NE(sink, nullptr);
        EXPECT_TRUE(audioRunning());
        EXPECT_EQ(SDL_GetAudioDeviceStatus(sink->deviceId()), SDL_AUDIO_PAUSED);
        // SDL's audio brings up its events; the process keeps its own Ctrl-C handling.
        struct sigaction during {};
        ASSERT_EQ(sigaction(SIGINT, nullptr, &during), 0);
        EXPECT_EQ(during.sa_handler, before.sa_handler);

        // 40 passes through a ring of 10: callbacks of sizes unrelated to the pass length.
        std::vector<float> fed;
        std::vector<float> played;
        // The largest callback, 777, is below the 1000 frames the loop waits for, so no read can
        // run dry. The ring never holds more than 999 + 480 = 1479 frames, so nothing is dropped
        // either.
        const std::uint32_t chunks[] = {512, 300, 1, 777};
        std::size_t next = 0;
        // After pass 2 the ring holds 1440 frames and a callback of 512 leaves 928. Pass 3 makes
        // it 1408, and callbacks of 300, 1 and 777 leave 330. In all 19200 frames go through, four
        // times the ring's length.
        for (std::uint32_t pass = 0; pass < 40; ++pass) {
            const std::vector<float> samples = makePass(pass, channels);
            sink->onPass(samples.data(), kPassFrames, channels);
            fed.insert(fed.end(), samples.begin(), samples.end());
            while (sink->bufferedFrames() >= 1000) {
                const std::vector<float> out = drain(*sink, chunks[next++ % 4]);
                played.insert(played.end(), out.begin(), out.end());
            }
        }
        // Asks for exactly what is left, since one frame more would count as underrun.
        const std::vector<float> rest = drain(*sink, sink->bufferedFrames());
        played.insert(played.end(), rest.begin(), rest.end());
        EXPECT_TRUE(played == fed);
        EXPECT_EQ(sink->bufferedFrames(), 0u);
        EXPECT_EQ(sink->underrunFrames(), 0u);
        EXPECT_EQ(sink->droppedFrames(), 0u);
        sink.reset();
        EXPECT_FALSE(audioRunning());
    }
    // A sink that neither ran dry nor dropped anything is destroyed without a report.
    EXPECT_TRUE(g_deviceReports.empty());
}

TEST_F(DeviceSinkTest, UnderrunPlaysSilenceAndIsCountedAndReportedOnce) {
    std::unique_ptr<DeviceSink> sink = openSink(2);
    ASSERT_NE(sink, nullptr);
    const std::vector<float> first = makePass(0, 2);
    sink->onPass(first.data(), kPassFrames, 2);

    // 512 frames are asked of a ring holding 480: the first 960 floats are the pass, the last 64
    // are silence, and 512 - 480 = 32 frames are counted.
    std::vector<float> out = drain(*sink, 512);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), out.begin()));
    EXPECT_TRUE(
        std::all_of(out.begin() + kPassFrames * 2, out.end(), [](float v) { return v == 0.0f; }));
    EXPECT_EQ(sink->underrunFrames(), 32u);

    out = drain(*sink, 512);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
    // The second callback finds the ring empty, so all its 512 frames are added to the earlier 32.
    EXPECT_EQ(sink->underrunFrames(), 544u);

    // The mix resumes where it stands: nothing stale, nothing owed.
    const std::vector<float> second = makePass(1, 2);
    sink->onPass(second.data(), kPassFrames, 2);
    out = drain(*sink, kPassFrames);
    EXPECT_TRUE(out == second);
    EXPECT_EQ(sink->underrunFrames(), 544u);
    EXPECT_EQ(sink->droppedFrames(), 0u);
    EXPECT_TRUE(g_deviceReports.empty());

    // The destructor makes the report, with the totals of the sink's whole life, so two underruns
    // still give one message.
    sink.reset();
    ASSERT_EQ(g_deviceReports.size(), 1u);
    EXPECT_NE(g_deviceReports[0].find("544 frames of underrun"), std::string::npos);
    EXPECT_NE(g_deviceReports[0].find("0 frames dropped"), std::string::npos);
}

TEST_F(DeviceSinkTest, OverflowDropsTheOldestFramesAndCountsThem) {
    std::unique_ptr<DeviceSink> sink = openSink(2);
    ASSERT_NE(sink, nullptr);
    // 12 * 480 = 5760 frames go into a ring of 4800, so the first two passes, 960 frames, are
    // pushed out.
    for (std::uint32_t pass = 0; pass < 12; ++pass) {
        const std::vector<float> samples = makePass(pass, 2);
        sink->onPass(samples.data(), kPassFrames, 2);
    }
    // A pass of another channel count is not taken.
    const std::vector<float> stray = makePass(99, 3);
    // The refused pass is neither stored nor counted as dropped: both figures below are those of
    // the twelve stereo passes alone.
    sink->onPass(stray.data(), kPassFrames, 3);
    EXPECT_EQ(sink->bufferedFrames(), DeviceSink::kRingFrames);
    EXPECT_EQ(sink->droppedFrames(), 960u);

    // The ring holds the newest ten passes, in order.
    std::vector<float> expected;
    for (std::uint32_t pass = 2; pass < 12; ++pass) {
        const std::vector<float> samples = makePass(pass, 2);
        expected.insert(expected.end(), samples.begin(), samples.end());
    }
    EXPECT_TRUE(drain(*sink, DeviceSink::kRingFrames) == expected);
    EXPECT_EQ(sink->underrunFrames(), 0u);

    sink.reset();
    ASSERT_EQ(g_deviceReports.size(), 1u);
    EXPECT_NE(g_deviceReports[0].find("0 frames of underrun"), std::string::npos);
    EXPECT_NE(g_deviceReports[0].find("960 frames dropped"), std::string::npos);
}

TEST_F(DeviceSinkTest, WithoutTheVariableSdlAudioIsNeverStarted) {
    // Only the exact text "1" asks for the device, so near misses such as "11" and " 1" are
    // refused like an unset variable.
    for (const std::optional<std::string>& value :
         {std::optional<std::string>{}, std::optional<std::string>{"0"},
          std::optional<std::string>{""}, std::optional<std::string>{"yes"},
          std::optional<std::string>{"11"}, std::optional<std::string>{" 1"}}) {
        SCOPED_TRACE(value ? "\"" + *value + "\"" : "unset");
        // Replaces the fixture's "1" for one turn of the loop; an empty optional stands for an
        // unset variable.
        z64test::ScopedEnv variable("Z64_AUDIO_DEVICE", value);
        EXPECT_EQ(xaudio2::createDeviceSinkFromEnvironment(2, 48000), nullptr);
        EXPECT_FALSE(audioRunning());
    }
    EXPECT_TRUE(g_deviceReports.empty());
}

TEST_F(DeviceSinkTest, ReleaseLeavesTheWindowLayersSubsystemsRunning) {
    z64test::ScopedEnv video("SDL_VIDEODRIVER", std::string("dummy"));
    // Set before video starts, because starting SDL's events is when it would take over SIGINT.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // A machine may have no working controller support, so its checks below run only if this start
    // succeeded.
    const bool controllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // As the program has it: the device plays, SDL's thread calling back on its own.
    xaudio2::hooks::setDeviceSinkStartsPaused(false);
    {
        std::unique_ptr<DeviceSink> sink = openSink(2);
        ASSERT_NE(sink, nullptr);
        EXPECT_TRUE(audioRunning());
        EXPECT_EQ(SDL_GetAudioDeviceStatus(sink->deviceId()), SDL_AUDIO_PLAYING);
        const std::vector<float> samples = makePass(0, 2);
        sink->onPass(samples.data(), kPassFrames, 2);
    }
    EXPECT_FALSE(audioRunning());
    // SDL counts the users of each subsystem. The sink may give back only its own share of audio
    // and events; a full SDL_Quit would take the window's video down as well.
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_NE(SDL_WasInit(SDL_INIT_EVENTS), 0u);
    if (controllers) {
        EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // With video and controllers given back, anything still running, such as events, would be a
    // share the sink had kept.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
    EXPECT_LE(g_deviceReports.size(), 1u);  // underruns, if SDL's thread came first
}

// Each way the device cannot be had: reported once, null, SDL's audio not left running.
TEST_F(DeviceSinkTest, DeviceThatCannotBeOpenedIsReportedOnceAndAnswersNull) {
    const std::string missingFile = "/nonexistent-z64-folder/out.raw";
    struct Case {
        const char* driver;
        std::uint32_t channels;
        const char* reportHas;
    };
    // The cases fail at different depths: an unknown driver when SDL's audio starts, the disk
    // driver only when the device is opened, so audio already started has to be stopped again. The
    // last two have channel counts the sink refuses.
    const Case cases[] = {
        {"nosuchdriver", 2, "cannot start"},
        {"disk", 2, "cannot open the default device"},  // its file's folder does not exist
        {"dummy", 9, "9 channels"},
        {"dummy", 0, "0 channels"},
    };
    z64test::ScopedEnv diskFile("SDL_DISKAUDIOFILE", missingFile);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + ", " + std::to_string(c.channels) + " channels");
        // Each case must account for exactly one report, so those of the case before are removed
        // first.
        g_deviceReports.clear();
        driver.set(c.driver);
        EXPECT_EQ(xaudio2::createDeviceSinkFromEnvironment(c.channels, 48000), nullptr);
        EXPECT_FALSE(audioRunning());
        EXPECT_EQ(xaudio2::hooks::liveDeviceSink(), nullptr);
        ASSERT_EQ(g_deviceReports.size(), 1u);
        EXPECT_NE(g_deviceReports[0].find(c.reportHas), std::string::npos) << g_deviceReports[0];
    }
}

// Through the engine's sink seam: the callback is handed exactly what the engine captured.
TEST_F(DeviceSinkTest, EngineSinkHandsTheCallbackWhatWasCaptured) {
    xaudio2::registerOutputSinkFactory(&xaudio2::createDeviceSinkFromEnvironment);
    ASSERT_TRUE(win32::SUCCEEDED(win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED)));
    xaudio2::IXAudio2* engine = xaudio2_test::createEngine();
    ASSERT_NE(engine, nullptr);
    xaudio2::IXAudio2MasteringVoice* master = nullptr;
    ASSERT_EQ(engine->CreateMasteringVoice(&master, 2, 48000), win32::S_OK);
    // Borrowed, not owned: the engine destroys the sink with itself, so the counters are read
    // before Release.
    DeviceSink* sink = xaudio2::hooks::liveDeviceSink();
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(sink->channels(), 2u);
    constexpr std::uint32_t kPasses = 12;
    xaudio2::hooks::setCapturePasses(engine, kPasses);

    std::vector<std::int16_t> samples(kPassFrames * kPasses);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // A ramp that wraps within -12000 to 11999: sample 0 is -12000, and sample 453 gives 24009
        // % 24000 - 12000 = -11991.
        samples[i] = static_cast<std::int16_t>((i * 53) % 24000 - 12000);
    }
    ASSERT_NE(xaudio2_test::playMono16(engine, samples), nullptr);

    // Three passes at a time, drained in device-sized callbacks: the ring wraps on the way.
    std::vector<float> played;
    for (int round = 0; round < 4; ++round) {
        ASSERT_EQ(xaudio2::renderPasses(engine, 3), 3);
        while (sink->bufferedFrames() > 0) {
            // Never asks for more than the ring holds, so the short last callback of a round is
            // not an underrun.
            const std::vector<float> out =
                drain(*sink, std::min(DeviceSink::kDeviceFrames, sink->bufferedFrames()));
            played.insert(played.end(), out.begin(), out.end());
        }
    }
    const std::vector<float> captured = xaudio2::hooks::capture(engine);
    EXPECT_EQ(sink->underrunFrames(), 0u);
    EXPECT_EQ(sink->droppedFrames(), 0u);
    engine->Release();
    xaudio2::unregisterOutputSinkFactory(&xaudio2::createDeviceSinkFromEnvironment);
    win32::CoUninitialize();

    ASSERT_EQ(captured.size(), std::size_t{kPasses} * kPassFrames * 2);
    // Without this, an engine that rendered only silence would pass the comparison below.
    EXPECT_NE(captured[2 * 1001], 0.0f);
    EXPECT_TRUE(played == captured);
    EXPECT_EQ(xaudio2::hooks::liveDeviceSink(), nullptr);
    EXPECT_FALSE(audioRunning());
    EXPECT_TRUE(g_deviceReports.empty());
}

}  // namespace
}  // namespace x3_device_sink_test
