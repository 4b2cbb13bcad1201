// Tests of the audio engine stand-in's output: the sink seam and the clocked rendering form.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/win32/com.h"
#include "platform/win32/win32.h"
#include "platform/xaudio2/xaudio2.h"
#include "platform/xaudio2/xaudio2_test_support.h"
#include "testing/platform_hooks.h"

namespace x1_engine_render_test {

using namespace xaudio2;
using win32::S_OK;

constexpr std::size_t kPass = PASS_FRAMES;

using xaudio2_test::createEngine;
using xaudio2_test::pcm16;

std::vector<std::int16_t> rampSamples(std::size_t count) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<std::int16_t>((static_cast<int>(i * 53) % 1001 - 500) * 32);
    }
    return samples;
}

// A sink factory registered through the seam sees every pass the capture saw.
std::vector<float>* g_sinkSeen = nullptr;
int g_sinksDeleted = 0;

class CollectingSink final : public OutputSink {
public:
    ~CollectingSink() override { ++g_sinksDeleted; }
    void onPass(const float* interleaved, UINT32 frames, UINT32 channels) override {
        g_sinkSeen->insert(g_sinkSeen->end(), interleaved, interleaved + frames * channels);
    }
};

OutputSink* makeCollectingSink(UINT32 channels, UINT32 rate) {
    return channels == 2 && rate == ENGINE_SAMPLE_RATE ? new CollectingSink() : nullptr;
}

TEST(EngineSinks, SinkFedAfterEveryPassAndDeletedWithTheMasteringVoice) {
    hooks::reset();
    std::vector<float> seen;
    g_sinkSeen = &seen;
    g_sinksDeleted = 0;
    registerOutputSinkFactory(&makeCollectingSink);
    ASSERT_TRUE(win32::SUCCEEDED(win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED)));
    IXAudio2* engine = createEngine();
    ASSERT_NE(engine, nullptr);
    IXAudio2MasteringVoice* master = nullptr;
    ASSERT_EQ(engine->CreateMasteringVoice(&master), S_OK);
    const std::vector<std::int16_t> samples = rampSamples(kPass * 2);
    ASSERT_NE(xaudio2_test::playMono16(engine, samples), nullptr);
    ASSERT_EQ(renderPasses(engine, 2), 2);
    EXPECT_EQ(seen, hooks::capture(engine));
    EXPECT_EQ(seen.size(), 2 * kPass * 2);
    EXPECT_EQ(g_sinksDeleted, 0);
    engine->Release();
    EXPECT_EQ(g_sinksDeleted, 1);
    unregisterOutputSinkFactory(&makeCollectingSink);
    win32::CoUninitialize();
    EXPECT_EQ(hooks::liveEngines(), 0);
    EXPECT_EQ(hooks::liveVoices(), 0);
    g_sinkSeen = nullptr;
}

TEST(EngineClocked, RendersOnePassPerTenMillisecondsOfThePlatformClock) {
    hooks::reset();
    z64test::ManualClock clock(600'000);
    z64test::InstantSleep sleep;
    setRenderMode(RenderMode::Clocked);
    ASSERT_TRUE(win32::SUCCEEDED(win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED)));
    IXAudio2* engine = createEngine();
    ASSERT_NE(engine, nullptr);
    IXAudio2MasteringVoice* master = nullptr;
    ASSERT_EQ(engine->CreateMasteringVoice(&master), S_OK);
    EXPECT_EQ(renderPasses(engine, 1), 0);  // no manual passes in the clocked form

    std::atomic<int> passEnds{0};
    struct Counter final : IXAudio2EngineCallback {
        std::atomic<int>* ends;
        std::uint32_t thread = 0;
        void OnProcessingPassStart() override { thread = win32::GetCurrentThreadId(); }
        void OnProcessingPassEnd() override { ++*ends; }
        void OnCriticalError(HRESULT) override {}
    } counter;
    counter.ends = &passEnds;
    ASSERT_EQ(engine->RegisterForCallbacks(&counter), S_OK);

    // Steps of 1/60 s: floor(5n/3) passes after n steps.
    for (int step = 1; step <= 6; ++step) {
        clock.advance(10'000);
        const std::uint64_t due = static_cast<std::uint64_t>(5 * step / 3);
        EXPECT_TRUE(z64test::eventually([&] { return hooks::passesRendered(engine) == due; }))
            << step;
    }
    EXPECT_EQ(hooks::passesRendered(engine), 10u);
    EXPECT_TRUE(z64test::eventually([&] { return passEnds.load() == 10; }));
    EXPECT_NE(counter.thread, win32::GetCurrentThreadId());

    engine->StopEngine();
    clock.advance(600'000);
    for (int i = 0; i < 1000; ++i) std::this_thread::yield();
    EXPECT_EQ(hooks::passesRendered(engine), 10u);
    ASSERT_EQ(engine->StartEngine(), S_OK);  // restarts the clock: no burst of old passes
    clock.advance(6'000);
    EXPECT_TRUE(z64test::eventually([&] { return hooks::passesRendered(engine) == 11; }));

    engine->Release();
    win32::CoUninitialize();
    setRenderMode(RenderMode::Manual);
    EXPECT_EQ(hooks::liveEngines(), 0);
    EXPECT_EQ(hooks::liveVoices(), 0);
}

// Passes of 480 frames given to the counting sinks, whichever thread rendered them.
std::atomic<int> g_countedPasses{0};

class PassCountingSink final : public OutputSink {
public:
    void onPass(const float*, UINT32 frames, UINT32) override {
        if (frames == PASS_FRAMES) ++g_countedPasses;
    }
};

OutputSink* makePassCountingSink(UINT32, UINT32) { return new PassCountingSink(); }

TEST(EngineClocked, PassesAlreadyDueAreRenderedWhenStoppingOrReleasing) {
    // The clock moves 35 ms at once and the engine is stopped or torn down straight after, so
    // the clock thread (polling each millisecond) has had no time for the three passes due:
    // whoever ends the engine renders them.
    enum class Ending { StopEngine, DestroyMasteringVoice, ReleaseWithVoicesLeft };
    for (const Ending ending :
         {Ending::StopEngine, Ending::DestroyMasteringVoice, Ending::ReleaseWithVoicesLeft}) {
        SCOPED_TRACE(static_cast<int>(ending));
        hooks::reset();
        g_countedPasses = 0;
        registerOutputSinkFactory(&makePassCountingSink);
        z64test::ManualClock clock(600'000);
        setRenderMode(RenderMode::Clocked);
        ASSERT_TRUE(win32::SUCCEEDED(win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED)));
        IXAudio2* engine = createEngine();
        ASSERT_NE(engine, nullptr);
        IXAudio2MasteringVoice* master = nullptr;
        ASSERT_EQ(engine->CreateMasteringVoice(&master), S_OK);
        IXAudio2SubmixVoice* submix = nullptr;
        ASSERT_EQ(engine->CreateSubmixVoice(&submix, 2, ENGINE_SAMPLE_RATE), S_OK);

        clock.advance(21'000);  // 35 ms
        switch (ending) {
            case Ending::StopEngine:
                engine->StopEngine();
                EXPECT_EQ(hooks::passesRendered(engine), 3u);
                clock.advance(60'000);  // stopped: nothing more
                for (int i = 0; i < 1000; ++i) std::this_thread::yield();
                EXPECT_EQ(hooks::passesRendered(engine), 3u);
                break;
            case Ending::DestroyMasteringVoice:
                submix->DestroyVoice();
                master->DestroyVoice();  // its sink is deleted with it
                EXPECT_EQ(g_countedPasses.load(), 3);
                break;
            case Ending::ReleaseWithVoicesLeft:
                break;
        }
        engine->Release();
        EXPECT_EQ(g_countedPasses.load(), 3);
        unregisterOutputSinkFactory(&makePassCountingSink);
        win32::CoUninitialize();
        setRenderMode(RenderMode::Manual);
        EXPECT_EQ(hooks::liveEngines(), 0);
        EXPECT_EQ(hooks::liveVoices(), 0);
    }
    hooks::reset();
}

// On the stepped clock each step renders the passes it made due before it returns, and a pass
// waits for a voice whose producer announced more data: the voice's second buffer, submitted by
// another thread once the step has begun, is what the second pass plays.
TEST(EngineClocked, OnTheSteppedClockAStepRendersItsPassesAndWaitsForAnnouncedData) {
    hooks::reset();
    win32::setSteppedClock(true);
    setRenderMode(RenderMode::Clocked);
    ASSERT_TRUE(win32::SUCCEEDED(win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED)));
    IXAudio2* engine = createEngine();
    ASSERT_NE(engine, nullptr);
    IXAudio2MasteringVoice* master = nullptr;
    ASSERT_EQ(engine->CreateMasteringVoice(&master), S_OK);
    const WAVEFORMATEX format = pcm16(1, ENGINE_SAMPLE_RATE);
    IXAudio2SourceVoice* voice = nullptr;
    ASSERT_EQ(engine->CreateSourceVoice(&voice, &format), S_OK);
    const std::vector<std::int16_t> first(kPass, 8000);
    const std::vector<std::int16_t> second(kPass * 4, -8000);
    XAUDIO2_BUFFER buffer{};
    buffer.AudioBytes = static_cast<std::uint32_t>(first.size() * 2);
    buffer.pAudioData = reinterpret_cast<const std::uint8_t*>(first.data());
    ASSERT_EQ(voice->SubmitSourceBuffer(&buffer), S_OK);  // more to come: no end of stream
    ASSERT_EQ(voice->Start(), S_OK);

    win32::stepClock();  // 1/60 s: one pass due, rendered before the step returns
    EXPECT_EQ(hooks::passesRendered(engine), 1u);

    std::atomic<bool> stepping{false};
    std::thread feeder([&] {
        while (!stepping.load()) std::this_thread::yield();
        XAUDIO2_BUFFER more{};
        more.AudioBytes = static_cast<std::uint32_t>(second.size() * 2);
        more.pAudioData = reinterpret_cast<const std::uint8_t*>(second.data());
        more.Flags = XAUDIO2_END_OF_STREAM;
        EXPECT_EQ(voice->SubmitSourceBuffer(&more), S_OK);
    });
    stepping = true;
    win32::stepClock();  // two steps: three passes due
    feeder.join();
    EXPECT_EQ(hooks::passesRendered(engine), 3u);
    const std::vector<float> mix = hooks::capture(engine);
    ASSERT_EQ(mix.size(), 3 * kPass * 2);
    EXPECT_GT(mix[0], 0.1f);
    for (std::size_t i = kPass * 2; i < mix.size(); ++i) ASSERT_LT(mix[i], -0.1f) << i;

    voice->DestroyVoice();
    engine->Release();
    win32::CoUninitialize();
    setRenderMode(RenderMode::Manual);
    win32::setSteppedClock(false);
    EXPECT_EQ(hooks::liveEngines(), 0);
}

}  // namespace x1_engine_render_test
