// The sound system over slot 0's sound device: what a start builds, what the device's per-frame
// update reaches, and that a failed start or a stop leaves nothing behind.
#include "sound/system/sound_system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/win32/com.h"
#include "platform/win32/win32.h"
#include "platform/xaudio2/xaudio2.h"
#include "sound/mgfx/sound_device.h"
#include "sound/msnd/msnd_device_core.h"
#include "testing/failing_allocator.h"
#include "testing/platform_hooks.h"

namespace sound_system_core_test {

namespace hooks = xaudio2::hooks;

// Counts the core's calls and notes the thread they came on.
class RecordingClient final : public msnd::IMsndDeviceClient {
public:
    void applyRequests(int) override {
        thread = win32::GetCurrentThreadId();
        ++applied;
    }
    void update(int) override { ++updated; }

    std::atomic<std::uint32_t> thread{0};
    std::atomic<int> applied{0};
    std::atomic<int> updated{0};
};

class SoundSystemCore : public ::testing::Test {
protected:
    void SetUp() override {
        vantor::stopSoundSystem();
        hooks::reset();
    }
    void TearDown() override {
        vantor::stopSoundSystem();
        hooks::reset();
        win32::com_hooks::failCreateInstance(xaudio2::CLSID_XAudio2, win32::S_OK, 0);
    }

    static msnd::CMsndDeviceCore* runningCore() {
        mgfx::CSoundDevice* device = mgfx::getSoundDevice(0);
        return device != nullptr ? device->getCore() : nullptr;
    }

    // Nothing of a device core is alive and the heap holds nothing.
    static void expectNothingLeft(z64test::FailingAllocator& heap) {
        EXPECT_FALSE(vantor::isSoundSystemRunning());
        EXPECT_EQ(mgfx::getSoundDevice(0), nullptr);
        EXPECT_EQ(hooks::liveEngines(), 0);
        EXPECT_EQ(hooks::liveVoices(), 0);
        EXPECT_EQ(hooks::liveEffects(), 0);
        EXPECT_EQ(heap.live(), 0);
        EXPECT_EQ(heap.getUsedSize(), 0u);
    }
};

TEST_F(SoundSystemCore, StartBuildsTheGamesDeviceOnTheClockedEngine) {
    z64test::ManualClock clock(600'000);  // 6,000 ticks a pass
    z64test::FailingAllocator heap;
    ASSERT_EQ(xaudio2::renderMode(), xaudio2::RenderMode::Manual);
    ASSERT_TRUE(vantor::startSoundSystem(&heap));
    // Test programs go on getting manual engines.
    EXPECT_EQ(xaudio2::renderMode(), xaudio2::RenderMode::Manual);

    msnd::CMsndDeviceCore* core = runningCore();
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(heap.live(), 1);
    EXPECT_TRUE(core->usesDefaultDevice());
    EXPECT_EQ(hooks::liveEngines(), 1);

    // The game's graph: equaliser, meter, limiter and meter on the final submix; no send
    // submixes (and so no detector); the mastering voice on device 0.
    xaudio2::IXAudio2* engine = core->getEngine();
    ASSERT_NE(engine, nullptr);
    int finalSubmixes = 0;
    int sendSubmixes = 0;
    for (xaudio2::IXAudio2Voice* voice : hooks::voices(engine)) {
        const hooks::VoiceState state = hooks::voiceState(voice);
        if (state.kind == hooks::VoiceKind::Mastering) {
            EXPECT_EQ(state.deviceIndex, 0u);
        }
        if (state.kind != hooks::VoiceKind::Submix) continue;
        if (state.stage == msnd::kStageFinalSubmix) {
            ++finalSubmixes;
            EXPECT_EQ(state.inputChannels, 8u);
            EXPECT_EQ(state.effects.size(), 4u);
        }
        if (state.stage == msnd::kStageSendSubmix) ++sendSubmixes;
    }
    EXPECT_EQ(finalSubmixes, 1);
    EXPECT_EQ(sendSubmixes, 0);

    // Clocked: no manual passes; the engine's own thread renders one pass per 10 ms.
    EXPECT_EQ(xaudio2::renderPasses(engine, 1), 0);
    EXPECT_EQ(hooks::passesRendered(engine), 0u);
    clock.advance(6'000 * 3 + 5'999);
    EXPECT_TRUE(z64test::eventually([&] { return hooks::passesRendered(engine) == 3; }));
    EXPECT_TRUE(z64test::eventually([&] { return core->engineCallback().passCount() == 3; }));
    EXPECT_EQ(hooks::passesRendered(engine), 3u);
    engine->Release();

    // Slot 0's device is the sound system's: one block of the heap, the core behind the object,
    // and its per-frame update runs the core's update for every client, on its worker.
    mgfx::CSoundDevice* device = mgfx::getSoundDevice(0);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->getRefCount(), 1);
    EXPECT_TRUE(device->ownsCore());
    const auto* block = reinterpret_cast<const std::uint8_t*>(device);
    const auto* coreAt = reinterpret_cast<const std::uint8_t*>(core);
    EXPECT_TRUE(coreAt > block && coreAt < block + heap.getBlockSize(device));
    RecordingClient client;
    ASSERT_EQ(core->registerSeManager(&client), 0);
    device->update(0);
    device->update(0);
    EXPECT_EQ(client.applied.load(), 2);
    EXPECT_EQ(client.updated.load(), 2);
    EXPECT_NE(client.thread.load(), 0u);
    EXPECT_NE(client.thread.load(), win32::GetCurrentThreadId());
    EXPECT_EQ(core->unregisterSeManager(&client), 0);

    vantor::stopSoundSystem();
    expectNothingLeft(heap);
    vantor::stopSoundSystem();  // twice is safe
    expectNothingLeft(heap);
}

TEST_F(SoundSystemCore, AFailedCreationLeavesNothingAndALaterStartSucceeds) {
    struct Case {
        const char* name;
        std::function<void()> inject;
        long failingRequest;  // of the heap; -1 none
    };
    const Case cases[] = {
        {"engine class",
         [] { win32::com_hooks::failCreateInstance(xaudio2::CLSID_XAudio2, win32::E_FAIL); }, -1},
        {"Initialize", [] { hooks::failCall(hooks::Call::Initialize, win32::E_FAIL); }, -1},
        {"mastering voice",
         [] { hooks::failCall(hooks::Call::CreateMasteringVoice, win32::E_FAIL); }, -1},
        {"submix voice", [] { hooks::failCall(hooks::Call::CreateSubmixVoice, win32::E_FAIL); },
         -1},
        {"effect chain", [] { hooks::failCall(hooks::Call::SetEffectChain, win32::E_FAIL); }, -1},
        {"sound heap full", [] {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hooks::reset();
        z64test::FailingAllocator heap(c.failingRequest);
        c.inject();
        EXPECT_FALSE(vantor::startSoundSystem(&heap));
        expectNothingLeft(heap);
        EXPECT_EQ(xaudio2::renderMode(), xaudio2::RenderMode::Manual);
        // The frame after a failed start: no entry to update, nothing to stop.
        vantor::updateSoundSystem(1.0f / 60.0f);
        vantor::stopSoundSystem();
        expectNothingLeft(heap);

        ASSERT_TRUE(vantor::startSoundSystem(&heap));
        EXPECT_NE(runningCore(), nullptr);
        EXPECT_EQ(hooks::liveEngines(), 1);
        vantor::stopSoundSystem();
        expectNothingLeft(heap);
    }
}

TEST_F(SoundSystemCore, ARunningSystemRefusesASecondStart) {
    z64test::FailingAllocator heap;
    EXPECT_FALSE(vantor::startSoundSystem(nullptr));
    ASSERT_TRUE(vantor::startSoundSystem(&heap));
    msnd::CMsndDeviceCore* core = runningCore();
    EXPECT_FALSE(vantor::startSoundSystem(&heap));
    EXPECT_EQ(runningCore(), core);
    EXPECT_EQ(hooks::liveEngines(), 1);
    EXPECT_EQ(heap.live(), 1);
    vantor::stopSoundSystem();
    expectNothingLeft(heap);
}

}  // namespace sound_system_core_test
