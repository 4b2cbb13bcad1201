// The device core's life cycle, worker thread, clients, update order, master volume, output
// levels and routing, on the manual audio stand-in.
#include "sound/msnd/msnd_device_core.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/com.h"
#include "platform/xaudio2/builtin_effects.h"
#include "platform/xaudio2/xaudio2.h"
#include "platform/xaudio2/xaudio2_test_support.h"
#include "sound/msnd/msnd_fx_level_detector.h"
#include "sound/msnd/msnd_fx_level_meter.h"
#include "testing/audio_rig.h"
#include "testing/platform_hooks.h"
#include "testing/process_threads.h"

namespace msnd_core_test {

using namespace msnd;
using xaudio2::hooks::voiceState;

using Block = z64test::ExactBlock;

// Tests the device core from creation to teardown by driving its public calls and reading the
// results back through the XAudio2, COM and thread hooks. Most tests build a core through
// AudioRig; others place one in an exactly sized Block to control memory or force a failure.
// Rendering is stepped by the test except in the last case, where a manual clock drives the
// engine. The hooks are process-wide state, so the fixture resets them around every test, and leak
// checks compare live engines, voices, effects and threads after the core has gone.
SDeviceCoreParams coreParams(std::uint32_t flags, std::uint8_t sends = 0,
                             std::uint32_t speakers = 8) {
    SDeviceCoreParams p{};
    p.flags = flags;
    p.speakerChannels = speakers;
    p.sendCount = sends;
    return p;
}

// Resets both before and after a test, so a failure injected by a test that stops early at an
// ASSERT does not reach the next one.
class DeviceCoreTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        xaudio2::hooks::reset();
        win32::com_hooks::reset();
        // The SSE2 denial is lifted here because tests that set it could otherwise leave later
        // cores refusing to initialise.
        win32::setProcessorFeatureDenied(win32::PF_XMMI64_INSTRUCTIONS_AVAILABLE, false);
        // Registered again on each reset, since a test may have put its own factory in place of
        // the reverb class.
        xaudio2::registerBuiltinEffects();
    }
};

// ---- Creation ----

TEST_F(DeviceCoreTest, CreateRefusesTooLittleOrMisalignedMemoryAndBuildsNothing) {
    const SDeviceCoreParams params = z64test::AudioRig::gameParams();
    const std::size_t size = CMsndDeviceCore::getRequiredMemorySize(&params);
    // The 16 spare bytes let the misaligned attempt below pass size + 8 bytes from offset 8, which
    // ends exactly at the block's end. That call can then be refused for alignment alone, not for
    // size.
    Block block(size + 16);
    // A known pattern, checked byte by byte at the end, shows that no refused call wrote to the
    // memory.
    std::memset(block.bytes, 0xA5, block.size);
    // Starts as a non-null pointer so that the null check after the call proves create cleared it.
    CMsndDeviceCore* core = reinterpret_cast<CMsndDeviceCore*>(block.bytes);

    EXPECT_EQ(CMsndDeviceCore::create(&core, &params, block.bytes, size - 1), MSND_E_INVALID_ARG);
    EXPECT_EQ(core, nullptr);
    core = reinterpret_cast<CMsndDeviceCore*>(block.bytes);
    EXPECT_EQ(CMsndDeviceCore::create(&core, &params, block.bytes + 8, size + 8),
              MSND_E_INVALID_ARG);
    EXPECT_EQ(core, nullptr);
    // A null argument of any of the three kinds is refused as well; the last call has no output
    // pointer to clear.
    EXPECT_EQ(CMsndDeviceCore::create(&core, nullptr, block.bytes, size), MSND_E_INVALID_ARG);
    EXPECT_EQ(CMsndDeviceCore::create(&core, &params, nullptr, size), MSND_E_INVALID_ARG);
    EXPECT_EQ(CMsndDeviceCore::create(nullptr, &params, block.bytes, size), MSND_E_INVALID_ARG);
    for (std::size_t i = 0; i < block.size; ++i) ASSERT_EQ(block.bytes[i], 0xA5) << "byte " << i;
    EXPECT_EQ(xaudio2::hooks::liveEngines(), 0);
    EXPECT_EQ(CMsndDeviceCore::destroy(nullptr), nullptr);
}

// Works on differences between sizes, so the test holds whatever the objects themselves measure.
// Each check adds one flag or send to a known configuration.
TEST_F(DeviceCoreTest, RequiredSizeGrowsByTheProcessorsEachFlagAndSendAdds) {
    auto size = [](std::uint32_t flags, std::uint8_t sends = 0) {
        const SDeviceCoreParams p = coreParams(flags, sends);
        return CMsndDeviceCore::getRequiredMemorySize(&p);
    };
    // A processor's slot: its size rounded up to the block alignment.
    auto expectSlot = [](std::size_t grown, std::size_t objects, const char* what) {
        // The growth must cover the objects and may exceed them by less than 32 bytes of padding,
        // even where two objects are checked together.
        EXPECT_GE(grown, objects) << what;
        EXPECT_LT(grown, objects + 32) << what;
    };
    const std::size_t eq = sizeof(CMsndFXParamEQ);
    const std::size_t limiter = sizeof(CMsndFXSimpleLimiter);
    const std::size_t meter = sizeof(CMsndFXLevelMeter);
    const std::size_t detector = sizeof(CMsndFXLevelDetector);
    const std::size_t base = size(0);
    EXPECT_GE(base, sizeof(CMsndDeviceCore));
    // The mask sets bits 0 to 18 and bit 31, so it does not overlap bits 19 to 21, which 0x380000
    // sets in the other tests.
    EXPECT_EQ(size(0x7FFFF | 0x80000000u), base) << "other bits are ignored";
    expectSlot(size(DEVICE_FLAG_EQUALIZER) - base, eq, "equaliser");
    expectSlot(size(DEVICE_FLAG_LIMITER) - base, limiter, "limiter");
    expectSlot(size(DEVICE_FLAG_METERS) - base, meter, "meter after the limiter");
    // With meters already on, adding the limiter costs a limiter and a second meter, because the
    // limiter gets a meter of its own besides the one after it.
    expectSlot(size(DEVICE_FLAG_LIMITER | DEVICE_FLAG_METERS) - size(DEVICE_FLAG_METERS),
               limiter + meter, "limiter with its meter");
    // The first send also pays for the detector, which the sends share; the second send below adds
    // a limiter only.
    expectSlot(size(0, 1) - base, limiter + detector, "one send and the detector");
    expectSlot(size(0, 2) - size(0, 1), limiter, "a second send");
    expectSlot(size(DEVICE_FLAG_METERS, 2) - size(DEVICE_FLAG_METERS, 1), limiter + meter,
               "a send with its meter");
    // The size query caps the send count at four, whereas create refuses five sends outright, as
    // the next test shows.
    EXPECT_EQ(size(0, 5), size(0, 4)) << "sends beyond four cost nothing";
}

TEST_F(DeviceCoreTest, RefusedParametersAndDeniedSse2LeaveNothing) {
    // Thread counts cover the whole process, so a baseline is taken before any core is created.
    const int threads = z64test::processThreads();
    struct Case {
        SDeviceCoreParams params;
        bool denySse2;
        std::int32_t result;
    };
    // Four speakers, five sends and zero speakers are bad arguments; missing SSE2 with otherwise
    // good parameters is a platform failure, hence the different code.
    const Case cases[] = {
        {coreParams(0x380000, 0, 4), false, MSND_E_INVALID_ARG},
        {coreParams(0x380000, 5, 8), false, MSND_E_INVALID_ARG},
        {coreParams(0x380000, 0, 0), false, MSND_E_INVALID_ARG},
        {coreParams(0x380000, 0, 8), true, MSND_E_PLATFORM},
    };
    for (const Case& c : cases) {
        // Set on every pass, so a case that does not deny SSE2 also clears a denial left by the
        // one before.
        win32::setProcessorFeatureDenied(win32::PF_XMMI64_INSTRUCTIONS_AVAILABLE, c.denySse2);
        Block block(CMsndDeviceCore::getRequiredMemorySize(&c.params));
        CMsndDeviceCore* core = nullptr;
        EXPECT_EQ(CMsndDeviceCore::create(&core, &c.params, block.bytes, block.size), c.result);
        EXPECT_EQ(core, nullptr);
        EXPECT_EQ(xaudio2::hooks::liveEngines(), 0);
        EXPECT_EQ(xaudio2::hooks::liveVoices(), 0);
        // Polled rather than read once, because a finished thread can take a moment to leave the
        // process count.
        EXPECT_TRUE(z64test::eventually([&] { return z64test::processThreads() <= threads; }));
    }
    win32::setProcessorFeatureDenied(win32::PF_XMMI64_INSTRUCTIONS_AVAILABLE, false);
    // The accepted speaker counts are tried with four sends, the highest count allowed, so the
    // largest graph is built for each layout.
    for (std::uint32_t speakers : {2u, 6u, 8u}) {
        z64test::AudioRig rig(coreParams(0x380000, 4, speakers));
        EXPECT_EQ(rig.result(), MSND_OK) << speakers;
    }
}

TEST_F(DeviceCoreTest, SecondInitialiseIsRefusedAndAFailedOneLeavesNoThread) {
    z64test::AudioRig rig;
    ASSERT_EQ(rig.result(), MSND_OK);
    const SDeviceCoreParams params = z64test::AudioRig::gameParams();
    // The second initialise gets its own memory of full size, so the refusal can come only from
    // the core already being initialised.
    Block spare(CMsndDeviceCore::getRequiredMemorySize(&params));
    EXPECT_EQ(rig.core()->initialize(&params, spare.bytes), MSND_E_ALREADY);
    EXPECT_EQ(xaudio2::hooks::liveEngines(), 1);

    // A core initialised by hand: a failure takes its worker down with it.
    Block block(CMsndDeviceCore::getRequiredMemorySize(&params));
    // Built by placement new, so the test has to call the destructor itself; Block owns just the
    // bytes.
    auto* core = new (block.bytes) CMsndDeviceCore();
    EXPECT_EQ(core->update(0), MSND_E_NOT_INITIALIZED);
    win32::setProcessorFeatureDenied(win32::PF_XMMI64_INSTRUCTIONS_AVAILABLE, true);
    EXPECT_EQ(core->initialize(&params, spare.bytes), MSND_E_PLATFORM);
    EXPECT_FALSE(core->worker().running());
    // Shutdown answers OK on a core whose initialise failed, and again when repeated.
    EXPECT_EQ(core->shutdown(), MSND_OK);
    EXPECT_EQ(core->shutdown(), MSND_OK);
    core->~CMsndDeviceCore();
    // The rig's engine is still alive, so the failed core's clean-up did not touch its neighbour.
    EXPECT_EQ(xaudio2::hooks::liveEngines(), 1);
}

// Every step of engine creation fails once: nothing is left alive.
TEST_F(DeviceCoreTest, AFailureAtAnyStepOfEngineCreationLeavesNothing) {
    using xaudio2::hooks::Call;
    // The top bit makes this an HRESULT failure. The value itself does not reach the caller:
    // create answers MSND_E_PLATFORM in every case below.
    const win32::HRESULT failure = static_cast<win32::HRESULT>(0x88960001u);
    // One row for each creation step. The injector is a plain function pointer, so the lambdas in
    // the table cannot capture and receive the failure code as an argument.
    struct Case {
        const char* step;
        SDeviceCoreParams params;
        void (*inject)(win32::HRESULT);
    };
    // Where failCall takes four arguments, the last is how many such calls succeed first. A 4 for
    // CreateSubmixVoice lets the final mix, both sends and the detector through and fails reverb
    // A.
    const Case cases[] = {
        {"post event", coreParams(0x380000),
         [](win32::HRESULT) { SoundComThread::failNextStartAt(0); }},
        {"done event", coreParams(0x380000),
         [](win32::HRESULT) { SoundComThread::failNextStartAt(1); }},
        {"thread", coreParams(0x380000),
         [](win32::HRESULT) { SoundComThread::failNextStartAt(2); }},
        {"engine class", coreParams(0x380000),
         [](win32::HRESULT hr) {
             win32::com_hooks::failCreateInstance(xaudio2::CLSID_XAudio2, hr);
         }},
        {"engine start", coreParams(0x380000),
         [](win32::HRESULT hr) { xaudio2::hooks::failCall(Call::Initialize, hr); }},
        {"mastering voice", coreParams(0x380000),
         [](win32::HRESULT hr) { xaudio2::hooks::failCall(Call::CreateMasteringVoice, hr); }},
        {"final submix", coreParams(0x380000, 2),
         [](win32::HRESULT hr) { xaudio2::hooks::failCall(Call::CreateSubmixVoice, hr); }},
        {"downmix", coreParams(0x380000),
         [](win32::HRESULT hr) { xaudio2::hooks::failCall(Call::SetOutputMatrix, hr); }},
        {"master chain", coreParams(0x380000, 2),
         [](win32::HRESULT hr) { xaudio2::hooks::failCall(Call::SetEffectChain, hr); }},
        {"equaliser bands", coreParams(0x380000),
         [](win32::HRESULT hr) { xaudio2::hooks::failCall(Call::SetEffectParameters, hr); }},
        {"limiter settings", coreParams(DEVICE_FLAG_LIMITER, 1),
         [](win32::HRESULT hr) { xaudio2::hooks::failCall(Call::SetEffectParameters, hr); }},
        // With two sends the submixes come in order: final, send 0, send 1, detector, reverb A
        // and B; the output matrices: downmix, reverb A's, reverb B's.
        {"send submix 0", coreParams(0x380000, 2),
         [](win32::HRESULT hr) { xaudio2::hooks::failCall(Call::CreateSubmixVoice, hr, 1, 1); }},
        {"send submix 1", coreParams(0x380000, 2),
         [](win32::HRESULT hr) { xaudio2::hooks::failCall(Call::CreateSubmixVoice, hr, 1, 2); }},
        {"detector submix", coreParams(0x380000, 2),
         [](win32::HRESULT hr) { xaudio2::hooks::failCall(Call::CreateSubmixVoice, hr, 1, 3); }},
        {"reverb A voice", coreParams(0x380000, 2),
         [](win32::HRESULT hr) { xaudio2::hooks::failCall(Call::CreateSubmixVoice, hr, 1, 4); }},
        {"reverb B voice", coreParams(0x380000, 2),
         [](win32::HRESULT hr) { xaudio2::hooks::failCall(Call::CreateSubmixVoice, hr, 1, 5); }},
        {"reverb A matrix", coreParams(0x380000, 2),
         [](win32::HRESULT hr) { xaudio2::hooks::failCall(Call::SetOutputMatrix, hr, 1, 1); }},
        {"reverb B matrix", coreParams(0x380000, 2),
         [](win32::HRESULT hr) { xaudio2::hooks::failCall(Call::SetOutputMatrix, hr, 1, 2); }},
        {"reverb A", coreParams(0x380000, 2),
         [](win32::HRESULT hr) {
             win32::com_hooks::failCreateInstance(xaudio2::CLSID_AudioReverb, hr);
         }},
        {"reverb A, plain sends", coreParams(0, 1),
         [](win32::HRESULT hr) {
             // The same failure with no flags set and a single send, so clean-up is also tried on
             // a graph without the optional processors.
             win32::com_hooks::failCreateInstance(xaudio2::CLSID_AudioReverb, hr);
         }},
    };
    const int threads = z64test::processThreads();
    for (const Case& c : cases) {
        // Clears the previous injection before the next is armed, so only one step can fail in
        // each pass.
        xaudio2::hooks::reset();
        win32::com_hooks::reset();
        c.inject(failure);
        Block block(CMsndDeviceCore::getRequiredMemorySize(&c.params));
        CMsndDeviceCore* core = nullptr;
        EXPECT_EQ(CMsndDeviceCore::create(&core, &c.params, block.bytes, block.size),
                  MSND_E_PLATFORM)
            << c.step;
        EXPECT_EQ(core, nullptr) << c.step;
        EXPECT_EQ(xaudio2::hooks::liveEngines(), 0) << c.step;
        EXPECT_EQ(xaudio2::hooks::liveVoices(), 0) << c.step;
        EXPECT_EQ(xaudio2::hooks::liveEffects(), 0) << c.step;
        // Effects are counted in two places, by the engine and by the built-in effects themselves,
        // so a reference lost on either side shows up.
        EXPECT_EQ(xaudio2::builtin_effect_hooks::liveEffects(), 0) << c.step;
        EXPECT_TRUE(z64test::eventually([&] { return z64test::processThreads() <= threads; }))
            << c.step;
    }
    xaudio2::hooks::reset();
    win32::com_hooks::reset();
    // A device index the engine does not list fails its details query.
    SDeviceCoreParams params = coreParams(0x380000);
    // Nothing is injected here; the failure comes from the index alone.
    params.deviceIndex = 3;
    Block block(CMsndDeviceCore::getRequiredMemorySize(&params));
    CMsndDeviceCore* core = nullptr;
    EXPECT_EQ(CMsndDeviceCore::create(&core, &params, block.bytes, block.size), MSND_E_PLATFORM);
    EXPECT_EQ(xaudio2::hooks::liveEngines(), 0);
}

// Reverb voice B fails alone: its class answers once and then refuses.
namespace second_reverb_fails {
// Atomic because the factory runs on the core's worker while the test's thread resets and reads
// the count.
std::atomic<int> calls{0};
// The one reverb object the factory may hand out. It holds a reference that the factory gives up
// on its first call.
win32::IUnknown* prepared = nullptr;
// QueryInterface gives the caller its own reference before the prepared one is released, so the
// object survives the handover. fetch_add returns the old count, so just the first call sees 0.
win32::HRESULT factory(const win32::IID& iid, void** out) {
    if (calls.fetch_add(1) == 0 && prepared != nullptr) {
        const win32::HRESULT hr = prepared->QueryInterface(iid, out);
        prepared->Release();
        prepared = nullptr;
        return hr;
    }
    return win32::E_OUTOFMEMORY;
}
}  // namespace second_reverb_fails

TEST_F(DeviceCoreTest, ASecondReverbVoiceThatFailsTakesTheFirstWithIt) {
    // The test's thread enters COM to create a genuine reverb object while the built-in factory is
    // still registered.
    ASSERT_EQ(win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED), win32::S_OK);
    void* object = nullptr;
    ASSERT_EQ(win32::CoCreateInstance(xaudio2::CLSID_AudioReverb, nullptr,
                                      win32::CLSCTX_INPROC_SERVER, win32::IID_IUnknown, &object),
              win32::S_OK);
    // Ownership of the reference passes to the factory, so the test does not release it.
    second_reverb_fails::prepared = static_cast<win32::IUnknown*>(object);
    second_reverb_fails::calls = 0;
    win32::registerComClass(xaudio2::CLSID_AudioReverb, &second_reverb_fails::factory);
    {
        // One send is enough to ask for reverb B; without sends only reverb A is built. The scope
        // destroys the rig before the leak checks.
        z64test::AudioRig rig(coreParams(0x380000, 1));
        EXPECT_EQ(rig.result(), MSND_E_PLATFORM);
        // Exactly two calls: voice A got the prepared object, voice B was refused, and neither was
        // tried again.
        EXPECT_EQ(second_reverb_fails::calls.load(), 2);
    }
    // Puts the built-in factory back in place of the one that refuses.
    xaudio2::registerBuiltinEffects();
    win32::CoUninitialize();
    EXPECT_EQ(xaudio2::hooks::liveVoices(), 0);
    EXPECT_EQ(xaudio2::hooks::liveEffects(), 0);
    EXPECT_EQ(xaudio2::builtin_effect_hooks::liveEffects(), 0);
}

// ---- The worker thread ----

namespace worker_sink {
// Thread ids are recorded by the sink and read by the test's thread, hence the atomics.
std::atomic<win32::DWORD> createdOn{0};
std::atomic<win32::DWORD> releasedOn{0};
// Notes the thread that constructs and the thread that destroys it; audio passes are ignored.
struct RecordingSink : xaudio2::OutputSink {
    RecordingSink() { createdOn = win32::GetCurrentThreadId(); }
    ~RecordingSink() override { releasedOn = win32::GetCurrentThreadId(); }
    void onPass(const float*, xaudio2::UINT32, xaudio2::UINT32) override {}
};
xaudio2::OutputSink* make(xaudio2::UINT32, xaudio2::UINT32) { return new RecordingSink(); }
}  // namespace worker_sink

TEST_F(DeviceCoreTest, EngineVoicesAndTeardownLiveOnTheWorkerInItsOwnApartment) {
    // Registered before the rig exists, so that the engine's output sink is created through this
    // factory.
    xaudio2::registerOutputSinkFactory(&worker_sink::make);
    const int threads = z64test::processThreads();
    win32::DWORD worker = 0;
    {
        z64test::AudioRig rig(coreParams(0x380000, 2));
        ASSERT_EQ(rig.result(), MSND_OK);
        // Kept in a local because it is compared with the sink's releasing thread after the core
        // has been destroyed.
        worker = rig.core()->worker().threadId();
        ASSERT_NE(worker, 0u);
        EXPECT_NE(worker, win32::GetCurrentThreadId());
        EXPECT_EQ(worker_sink::createdOn.load(), worker);
        const auto voices = xaudio2::hooks::voices(rig.engine());
        // Seven voices for two sends: mastering, final, two sends, detector, reverb A and reverb
        // B.
        ASSERT_EQ(voices.size(), 7u);
        for (auto* voice : voices) EXPECT_EQ(voiceState(voice).creatingThread, worker);
        // The test's thread never entered COM; the worker holds its own apartment.
        EXPECT_EQ(win32::com_hooks::apartmentDepth(), 0);
        // The depth starts at -1 and the thread ids at 0, values a completed job replaces, so a
        // job that did not run would be noticed.
        struct Probe {
            int depth;
            win32::DWORD thread;
            win32::DWORD nested;
            CMsndDeviceCore* core;
        } probe{-1, 0, 0, rig.core()};
        // The call returns only once the job is done, so the probe can live on this stack and be
        // read straight afterwards.
        rig.core()->runOnSoundThread(
            [](void* p) {
                auto* seen = static_cast<Probe*>(p);
                seen->depth = win32::com_hooks::apartmentDepth();
                seen->thread = win32::GetCurrentThreadId();
                // Posting from the worker itself runs at once instead of waiting for itself.
                seen->core->runOnSoundThread(
                    [](void* q) { static_cast<Probe*>(q)->nested = win32::GetCurrentThreadId(); },
                    p);
            },
            &probe);
        // A depth of 1 shows that the worker has entered COM once and holds that apartment while
        // the core is alive.
        EXPECT_EQ(probe.depth, 1);
        EXPECT_EQ(probe.thread, worker);
        EXPECT_EQ(probe.nested, worker);
    }
    xaudio2::unregisterOutputSinkFactory(&worker_sink::make);
    // Checked after the scope ends: teardown released the sink on the same worker that created it.
    EXPECT_EQ(worker_sink::releasedOn.load(), worker);
    EXPECT_EQ(xaudio2::hooks::liveVoices(), 0);
    EXPECT_TRUE(z64test::eventually([&] { return z64test::processThreads() <= threads; }));
}

TEST_F(DeviceCoreTest, WorkerStartFailsWholeAtEachStepAndRunsJobsInOrder) {
    // Steps 0, 1 and 2 are the post event, the done event and the thread itself, as in the table
    // of creation failures above.
    for (int step = 0; step < 3; ++step) {
        SoundComThread worker;
        SoundComThread::failNextStartAt(step);
        EXPECT_FALSE(worker.start()) << step;
        EXPECT_FALSE(worker.running()) << step;
        // Starting again on the same object also shows that a failed start left nothing behind to
        // get in the way.
        EXPECT_TRUE(worker.start()) << "the failure is spent: " << step;
        EXPECT_FALSE(worker.start()) << "a thread already runs";
        worker.stop();
        EXPECT_FALSE(worker.running());
        EXPECT_EQ(worker.threadId(), 0u);
    }
    // Without a thread a job runs on the caller; with one, each job runs on the worker before
    // run returns.
    SoundComThread worker;
    // The worker appends without a lock. That holds because run waits for each job, so the two
    // threads do not touch the vector at the same time.
    std::vector<win32::DWORD> ran;
    auto record = [](void* list) {
        static_cast<std::vector<win32::DWORD>*>(list)->push_back(win32::GetCurrentThreadId());
    };
    // Runs before start, so this first entry must carry the caller's own thread id.
    worker.run(record, &ran);
    ASSERT_TRUE(worker.start());
    for (int i = 0; i < 50; ++i) worker.run(record, &ran);
    worker.stop();
    // A second stop on a worker already stopped must do nothing.
    worker.stop();
    // One job on the caller plus fifty on the worker.
    ASSERT_EQ(ran.size(), 51u);
    EXPECT_EQ(ran[0], win32::GetCurrentThreadId());
    for (std::size_t i = 1; i < ran.size(); ++i) EXPECT_NE(ran[i], win32::GetCurrentThreadId());
}

TEST_F(DeviceCoreTest, EngineCallbackCountsPassesAndPulsesItsEvent) {
    z64test::AudioRig rig;
    ASSERT_EQ(rig.result(), MSND_OK);
    CMsndDeviceCore::CEngineCallback& callback = rig.core()->engineCallback();
    // The count is read first, because creating the rig may already have rendered passes.
    const std::uint32_t before = callback.passCount();
    EXPECT_EQ(rig.render(5), 5);
    EXPECT_EQ(callback.passCount(), before + 5);

    std::atomic<bool> woke{false};
    // The waiter blocks without a timeout, so it can end only when a pass wakes it.
    std::thread waiter([&] {
        win32::WaitForSingleObject(callback.passEvent(), win32::INFINITE);
        woke = true;
    });
    // A pulse wakes only threads already waiting, so one sent before the waiter blocks is lost.
    // Rendering is repeated until the waiter reports that it woke.
    EXPECT_TRUE(z64test::eventually([&] {
        rig.render(1);
        return woke.load();
    }));
    waiter.join();
    // A zero timeout tests the event without waiting.
    EXPECT_EQ(win32::WaitForSingleObject(callback.passEvent(), 0), win32::WAIT_TIMEOUT)
        << "a pulse leaves the event clear";

    EXPECT_FALSE(callback.criticalError());
    // Raised through the hook, the error must reach the callback and stay readable as a flag.
    xaudio2::hooks::raiseCriticalError(rig.engine(), win32::E_FAIL);
    EXPECT_TRUE(callback.criticalError());
}

// ---- Clients and the update ----

struct RecordingClient final : IMsndDeviceClient {
    // The core is optional: without one, entries are just the name and hook; with one, they also
    // carry the listener's distance.
    RecordingClient(std::string n, std::vector<std::string>* l, CMsndDeviceCore* c = nullptr)
        : name(std::move(n)), log(l), core(c) {}
    // The hook before the listener step logs as "pre" and the one after it as "post".
    void applyRequests(int) override { note("pre"); }
    void update(int) override { note("post"); }
    // Records the call and the thread it came on. Entries look like "se.pre@10", so one string
    // shows both the order of calls and the listener position in force.
    void note(const char* hook) {
        std::string entry = name + "." + hook;
        if (core != nullptr) {
            // What the listener looks like from here: an emitter at (10, 0, 0).
            SEmitter3D emitter{};
            initEmitter(emitter);
            emitter.position = {10.0f, 0.0f, 0.0f, 1.0f};
            // Computes the distance from the listener the core holds now: 10 with the listener at
            // the origin, 0 once it stands at (10, 0, 0).
            core->calculateEmitter(emitter);
            entry += "@" + std::to_string(std::lround(emitter.distance));
        }
        log->push_back(entry);
        thread = win32::GetCurrentThreadId();
    }
    std::string name;
    std::vector<std::string>* log;
    CMsndDeviceCore* core;
    win32::DWORD thread = 0;
};

TEST_F(DeviceCoreTest, UpdateOnAnUninitialisedCoreCallsNoClient) {
    const SDeviceCoreParams params = z64test::AudioRig::gameParams();
    Block block(CMsndDeviceCore::getRequiredMemorySize(&params));
    auto* core = new (block.bytes) CMsndDeviceCore();
    std::vector<std::string> log;
    RecordingClient client("se", &log);
    EXPECT_EQ(core->registerSeManager(&client), MSND_E_NOT_INITIALIZED);
    EXPECT_EQ(core->update(0), MSND_E_NOT_INITIALIZED);
    EXPECT_EQ(core->unregisterSeManager(&client), MSND_E_NOT_INITIALIZED);
    EXPECT_TRUE(log.empty());
    // Destroy also accepts a core that was constructed but not initialised.
    CMsndDeviceCore::destroy(core);
}

TEST_F(DeviceCoreTest, UpdateRunsPreUpdatesListenerPostUpdatesAndSendLimitersInOrder) {
    z64test::AudioRig rig(coreParams(0x380000, 1));
    ASSERT_EQ(rig.result(), MSND_OK);
    CMsndDeviceCore* core = rig.core();
    std::vector<std::string> log;
    // All clients share one log, so its order is the order of calls across them.
    RecordingClient se("se", &log, core), memory("mem", &log, core);
    RecordingClient players[5] = {{"p0", &log, core},
                                  {"p1", &log, core},
                                  {"p2", &log, core},
                                  {"p3", &log, core},
                                  {"p4", &log, core}};
    EXPECT_EQ(core->registerSeManager(nullptr), MSND_E_INVALID_ARG);
    // Registration answers the slot number; this role has one slot, so the answer is 0.
    EXPECT_EQ(core->registerInMemoryStreamPlayer(&memory), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(core->registerStreamPlayer(&players[i]), i);
    // Four stream players fill the slots, and a fifth is refused.
    EXPECT_EQ(core->registerStreamPlayer(&players[4]), MSND_E_ALREADY);
    EXPECT_EQ(core->registerSeManager(&se), 0);
    EXPECT_EQ(core->registerSeManager(&players[4]), MSND_E_ALREADY);
    // A client can be unregistered only from a role it holds: a player that was not registered, a
    // null pointer and a client from another role are all refused.
    EXPECT_EQ(core->unregisterStreamPlayer(&players[4]), MSND_E_INVALID_ARG);
    EXPECT_EQ(core->unregisterStreamPlayer(nullptr), MSND_E_INVALID_ARG);
    EXPECT_EQ(core->unregisterSeManager(&memory), MSND_E_INVALID_ARG);
    EXPECT_EQ(core->unregisterStreamPlayer(&players[1]), 1);
    // p4 takes the slot p1 left, which is why it runs between p0 and p2 in the expected order
    // below.
    EXPECT_EQ(core->registerStreamPlayer(&players[4]), 1) << "the first free slot";

    // The listener moves to (10, 0, 0) only at the update's listener step.
    SListenerParams listener{};
    listener.position = {10.0f, 0.0f, 0.0f, 0.0f};
    ASSERT_EQ(core->setListener(&listener, LISTENER_POSITION), MSND_OK);

    // The send limiter has its parameters only after the post-updates.
    xaudio2::IXAudio2Voice* send0 = nullptr;
    for (auto* voice : xaudio2::hooks::voices(rig.engine())) {
        if (voiceState(voice).stage == kStageSendSubmix) send0 = voice;
    }
    ASSERT_NE(send0, nullptr);
    // Starts at 99 so that the zero expected later proves that the probe ran and overwrote it.
    std::size_t limiterBytesDuringPost = 99;
    struct Probe final : IMsndDeviceClient {
        void applyRequests(int) override {}
        // Effect 1 is the limiter here, as the send's meter takes index 0. No parameter bytes
        // means it has not been set yet.
        void update(int) override { *bytes = voiceState(voice).effects[1].lastParameters.size(); }
        xaudio2::IXAudio2Voice* voice;
        std::size_t* bytes;
    } probe;
    probe.voice = send0;
    probe.bytes = &limiterBytesDuringPost;
    // The probe replaces the in-memory client, so "mem" does not appear in the expected log.
    ASSERT_EQ(core->unregisterInMemoryStreamPlayer(&memory), 0);
    ASSERT_EQ(core->registerInMemoryStreamPlayer(&probe), 0);

    // A mask of 0 runs every step.
    ASSERT_EQ(core->update(0), MSND_OK);
    // Before the listener step the emitter is still 10 away; afterwards the listener stands on it,
    // so the later entries read 0.
    const std::vector<std::string> expected = {"se.pre@10", "p0.pre@10", "p4.pre@10", "p2.pre@10",
                                               "p3.pre@10", "se.post@0", "p0.post@0", "p4.post@0",
                                               "p2.post@0", "p3.post@0"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(limiterBytesDuringPost, 0u);
    // The limiter received a full parameter block once the clients' post-updates were over.
    EXPECT_EQ(voiceState(send0).effects[1].lastParameters.size(), sizeof(SLimiterParams));
    // The clients ran on the core's worker, although the test's own thread called update.
    EXPECT_EQ(se.thread, rig.core()->worker().threadId());

    // Narrow masks call only their clients; the listener waits for its bit.
    log.clear();
    // Moves the listener back to the origin, but the change stays pending until an update includes
    // the listener bit.
    listener.position = {0.0f, 0.0f, 0.0f, 0.0f};
    ASSERT_EQ(core->setListener(&listener, LISTENER_POSITION), MSND_OK);
    // Shifting the first player's bit by 2 selects slot 2, which p2 holds.
    ASSERT_EQ(core->update(UPDATE_STREAM_PLAYER_0 << 2), MSND_OK);
    ASSERT_EQ(core->update(UPDATE_SE_MANAGER), MSND_OK);
    ASSERT_EQ(core->update(UPDATE_LISTENER), MSND_OK);
    ASSERT_EQ(core->update(UPDATE_SE_MANAGER), MSND_OK);
    // The first two updates still see the old listener at (10, 0, 0), hence 0. The listener-only
    // update logs nothing, and the one after it reads 10.
    const std::vector<std::string> narrow = {"p2.pre@0",  "p2.post@0", "se.pre@0",
                                             "se.post@0", "se.pre@10", "se.post@10"};
    EXPECT_EQ(log, narrow);

    // Shut down: the clients are dropped and the update answers -1.
    EXPECT_EQ(core->shutdown(), MSND_OK);
    log.clear();
    EXPECT_EQ(core->update(0), MSND_E_NOT_INITIALIZED);
    EXPECT_TRUE(log.empty());
}

// ---- Master volume and output levels ----

TEST_F(DeviceCoreTest, MasterVolumeIsCheckedStoredAndMuted) {
    z64test::AudioRig rig;
    ASSERT_EQ(rig.result(), MSND_OK);
    CMsndDeviceCore* core = rig.core();
    // The mastering voice is the first one created, so it heads the list.
    xaudio2::IXAudio2Voice* master = xaudio2::hooks::voices(rig.engine()).front();
    float volume = 0.0f;
    ASSERT_EQ(core->setMasterVolume(0.25f), MSND_OK);
    // Values above 1, below 0 and NaN are refused, and neither the stored volume nor the voice's
    // volume moves from 0.25.
    for (float refused : {1.5f, -0.1f, std::nanf("")}) {
        EXPECT_EQ(core->setMasterVolume(refused), MSND_E_INVALID_ARG);
        ASSERT_EQ(core->getMasterVolume(&volume), MSND_OK);
        EXPECT_EQ(volume, 0.25f);
        EXPECT_EQ(voiceState(master).volume, 0.25f);
    }
    ASSERT_EQ(core->setMasterMute(true), MSND_OK);
    EXPECT_EQ(voiceState(master).volume, 0.0f);
    // A volume set while muted is stored and reported, but the voice stays at 0 until the mute is
    // lifted.
    ASSERT_EQ(core->setMasterVolume(0.5f), MSND_OK);
    ASSERT_EQ(core->getMasterVolume(&volume), MSND_OK);
    EXPECT_EQ(volume, 0.5f);
    EXPECT_EQ(voiceState(master).volume, 0.0f);
    ASSERT_EQ(core->setMasterMute(false), MSND_OK);
    EXPECT_EQ(voiceState(master).volume, 0.5f);
    EXPECT_EQ(core->getMasterVolume(nullptr), MSND_E_INVALID_ARG);

    // After shutdown all three calls are refused, including reading the volume.
    EXPECT_EQ(core->shutdown(), MSND_OK);
    EXPECT_EQ(core->setMasterVolume(0.5f), MSND_E_NOT_INITIALIZED);
    EXPECT_EQ(core->getMasterVolume(&volume), MSND_E_NOT_INITIALIZED);
    EXPECT_EQ(core->setMasterMute(true), MSND_E_NOT_INITIALIZED);
}

// A mono source of constant level on the final submix (its first two channels).
class ToneSource {
public:
    // Asks the core for the routing of category 0, whose first entry is the final submix.
    ToneSource(CMsndDeviceCore* core, xaudio2::IXAudio2* engine) {
        const xaudio2::WAVEFORMATEX format =
            xaudio2_test::waveFormat(xaudio2::WAVE_FORMAT_IEEE_FLOAT, 1, 48000, 32);
        xaudio2::XAUDIO2_SEND_DESCRIPTOR sends[3] = {};
        core->getOutputRouting(sends, 0);
        // A count of 1 uses just that first entry, so the tone does not feed the reverb as well.
        const xaudio2::XAUDIO2_VOICE_SENDS list{1, sends};
        m_ok = engine->CreateSourceVoice(&m_voice, &format, 0, 2.0f, nullptr, &list) == win32::S_OK;
    }
    // The voice must go before its engine. Declaring the tone after the rig ensures that, as
    // locals are destroyed in reverse order.
    ~ToneSource() {
        if (m_voice != nullptr) m_voice->DestroyVoice();
    }
    bool ok() const { return m_ok; }
    // Queues `passes` passes of the level and starts.
    void play(float level, int passes) {
        // XAudio2 does not copy submitted samples, so they are kept in a member. Call play again
        // only after the previous tone has finished, since assign overwrites or reallocates its
        // data.
        m_samples.assign(static_cast<std::size_t>(passes) * xaudio2::PASS_FRAMES, level);
        xaudio2::XAUDIO2_BUFFER buffer{};
        buffer.AudioBytes = static_cast<std::uint32_t>(m_samples.size() * sizeof(float));
        buffer.pAudioData = reinterpret_cast<const std::uint8_t*>(m_samples.data());
        m_voice->SubmitSourceBuffer(&buffer);
        m_voice->Start();
    }

private:
    xaudio2::IXAudio2SourceVoice* m_voice = nullptr;
    std::vector<float> m_samples;
    bool m_ok = false;
};

TEST_F(DeviceCoreTest, OutputPeaksAreHeldAcrossReadsUntilAResetRead) {
    z64test::AudioRig rig(coreParams(DEVICE_FLAG_METERS));
    ASSERT_EQ(rig.result(), MSND_OK);
    CMsndDeviceCore* core = rig.core();
    ToneSource tone(core, rig.engine());
    ASSERT_TRUE(tone.ok());
    // Half of full scale, about -6.02 dB.
    const float loudDb = 20.0f * std::log10(0.5f);
    SLevels peak{};
    // A value other than zero, so the check below shows that a read clears the field.
    peak.reserved = 7;
    auto read = [&](bool reset) {
        EXPECT_EQ(core->getOutputLevels(nullptr, &peak, reset), MSND_OK);
        return peak.level[0];
    };

    tone.play(0.5f, 2);
    // One pass more than the tone lasts, so the loud peak must be held over silence.
    rig.render(3);
    EXPECT_NEAR(read(false), loudDb, 1e-4);
    EXPECT_EQ(peak.reserved, 0u);
    EXPECT_EQ(peak.level[2], -100.0f) << "a silent channel";
    rig.render(2);
    // A reset read still returns the held peak and clears it for later reads.
    EXPECT_NEAR(read(true), loudDb, 1e-4) << "the held peak, once";
    rig.render(2);
    EXPECT_EQ(read(false), -100.0f) << "the reset read cleared it";
    tone.play(0.5f, 1);
    rig.render(2);
    EXPECT_NEAR(read(false), loudDb, 1e-4);
    rig.render(2);
    EXPECT_NEAR(read(false), loudDb, 1e-4) << "holding again";

    // Linear form and RMS: the meter's own values.
    SLevels rms{};
    tone.play(0.25f, 40);
    rig.render(35);
    // The peak is still 0.5 although the tone is now 0.25: the last loud peak was read without a
    // reset. The RMS follows the current tone. This read resets the peak.
    EXPECT_EQ(core->getOutputLevelsLinear(&rms, &peak, true), MSND_OK);
    EXPECT_FLOAT_EQ(peak.level[0], 0.5f);
    EXPECT_NEAR(rms.level[0], 0.25f, 1e-5);
    EXPECT_EQ(rms.level[3], 0.0f);
    rig.render(1);
    EXPECT_EQ(core->getOutputRms(&rms), MSND_OK);
    EXPECT_NEAR(rms.level[1], 20.0f * std::log10(0.25f), 1e-3);
    rig.render(1);
    EXPECT_EQ(core->getOutputPeaks(&peak, false), MSND_OK);
    // The earlier 0.5 was cleared by the reset read above, so the peak is now that of the 0.25
    // tone, about -12.04 dB.
    EXPECT_NEAR(peak.level[1], 20.0f * std::log10(0.25f), 1e-4);
    // Both outputs may be null, even with a reset.
    EXPECT_EQ(core->getOutputLevels(nullptr, nullptr, true), MSND_OK);
}

TEST_F(DeviceCoreTest, OutputLevelsNeedTheMeterAfterTheLimiter) {
    // No meters flag, so there is nothing to read levels from after the limiter.
    z64test::AudioRig rig(coreParams(DEVICE_FLAG_LIMITER | DEVICE_FLAG_EQUALIZER));
    ASSERT_EQ(rig.result(), MSND_OK);
    SLevels levels{};
    EXPECT_EQ(rig.core()->getOutputLevels(&levels, nullptr, false), MSND_E_ABSENT);
    // With no output requested, the missing meter is not an error.
    EXPECT_EQ(rig.core()->getOutputLevels(nullptr, nullptr, false), MSND_OK);
    rig.core()->shutdown();
    // After shutdown, the uninitialised state is reported instead of the missing meter.
    EXPECT_EQ(rig.core()->getOutputLevels(&levels, &levels, false), MSND_E_NOT_INITIALIZED);
}

// ---- Queries and routing ----

TEST_F(DeviceCoreTest, EngineAndDeviceQueries) {
    const std::vector<xaudio2::hooks::Device> devices = {
        {u"dev0", u"Speakers", xaudio2::GlobalDefaultDevice, 2, 0x3},
        {u"dev1", u"Headphones", xaudio2::NotDefaultDevice, 2, 0x3}};
    SDeviceCoreParams params = coreParams(0x380000);
    // Picks the second device, which is not the default, so opening the default by mistake would
    // be noticed.
    params.deviceIndex = 1;
    z64test::AudioRig rig(params, devices);
    ASSERT_EQ(rig.result(), MSND_OK);
    CMsndDeviceCore* core = rig.core();
    EXPECT_EQ(core->getDeviceIndex(), 1u);
    EXPECT_FALSE(core->usesDefaultDevice());
    EXPECT_EQ(voiceState(xaudio2::hooks::voices(rig.engine()).front()).deviceIndex, 1u);
    xaudio2::XAUDIO2_DEVICE_DETAILS details{};
    ASSERT_EQ(core->getDeviceDetails(&details), win32::S_OK);
    EXPECT_EQ(std::u16string(details.DisplayName), u"Headphones");

    xaudio2::IXAudio2* a = core->getEngine();
    xaudio2::IXAudio2* b = core->getEngine();
    ASSERT_EQ(a, rig.engine());
    // Release returns the remaining count, so two releases in a row must differ by one. They
    // balance the two getEngine calls.
    const win32::ULONG afterB = b->Release();
    EXPECT_EQ(a->Release(), afterB - 1) << "each call adds one reference";

    core->shutdown();
    EXPECT_EQ(core->getEngine(), nullptr);
    EXPECT_EQ(core->getDeviceDetails(&details), win32::CO_E_NOTINITIALIZED);
}

// Compares the routing of every possible category byte with voices found by creation order, for no
// sends, one send and four sends.
TEST_F(DeviceCoreTest, OutputRoutingOfEveryCategory) {
    for (std::uint8_t sendCount : {0, 1, 4}) {
        z64test::AudioRig rig(coreParams(0x380000, sendCount));
        ASSERT_EQ(rig.result(), MSND_OK);
        // Creation order: mastering, final, sends, detector, reverb A, reverb B.
        const auto voices = xaudio2::hooks::voices(rig.engine());
        xaudio2::IXAudio2Voice* finalMix = voices[1];
        std::vector<xaudio2::IXAudio2Voice*> sends(voices.begin() + 2,
                                                   voices.begin() + 2 + sendCount);
        // With four sends the detector is voice 6, reverb A voice 7 and reverb B the last. With
        // none there is no detector or reverb B, and reverb A is voice 2.
        xaudio2::IXAudio2Voice* detector = sendCount > 0 ? voices[2 + sendCount] : nullptr;
        xaudio2::IXAudio2Voice* reverbA = voices[sendCount > 0 ? 3 + sendCount : 2];
        xaudio2::IXAudio2Voice* reverbB = sendCount > 0 ? voices.back() : nullptr;
        using Route = std::vector<xaudio2::IXAudio2Voice*>;
        const Route fallback = {finalMix, reverbA};
        for (int category = 0; category < 256; ++category) {
            Route expected = fallback;
            // Category 2 also feeds the detector, if there is one.
            if (category == 2) {
                expected = detector != nullptr ? Route{finalMix, reverbA, detector} : fallback;
            } else if (category == 3 && sendCount > 0) {
                expected = {sends[0], reverbB};
            } else if (category >= 4 && category <= 6 && category - 3 < sendCount) {
                // Categories 4 to 6 map to sends 1 to 3 when those exist. With one send, category
                // 4 fails the test 1 < 1 and takes the fallback.
                expected = {sends[category - 3]};
            }
            // The flags are preset so that a write to them would show, in used and unused entries
            // alike.
            xaudio2::XAUDIO2_SEND_DESCRIPTOR out[3] = {
                {0x80, nullptr}, {0x80, nullptr}, {0x80, nullptr}};
            const std::uint32_t n =
                rig.core()->getOutputRouting(out, static_cast<std::uint8_t>(category));
            Route got;
            for (std::uint32_t i = 0; i < n; ++i) got.push_back(out[i].pOutputVoice);
            EXPECT_EQ(got, expected) << "sends " << int(sendCount) << " category " << category;
            for (const auto& send : out) EXPECT_EQ(send.Flags, 0x80u) << "flags are the caller's";
        }
    }
}

}  // namespace msnd_core_test

namespace msnd_core_test {

// The program's form: the engine's own thread renders while the worker updates and tears down.
TEST_F(DeviceCoreTest, ClockedEngineRendersWhileTheWorkerUpdates) {
    z64test::ManualClock clock;
    // The mode is set before create so that the engine starts with its own clocked render thread.
    xaudio2::setRenderMode(xaudio2::RenderMode::Clocked);
    const SDeviceCoreParams params = coreParams(0x380000, 1);
    Block block(CMsndDeviceCore::getRequiredMemorySize(&params));
    CMsndDeviceCore* core = nullptr;
    ASSERT_EQ(CMsndDeviceCore::create(&core, &params, block.bytes, block.size), MSND_OK);
    std::vector<std::string> log;
    // No core is passed, so the client just logs its calls and measures no distance.
    RecordingClient client("se", &log);
    ASSERT_EQ(core->registerSeManager(&client), 0);
    const std::uint32_t start = core->engineCallback().passCount();
    for (int frame = 1; frame <= 20; ++frame) {
        // Each step lets one more 10 ms pass fall due while the update runs on the worker.
        clock.advance(100'000);  // 10 ms
        ASSERT_EQ(core->update(0), MSND_OK);
        SLevels peaks{};
        EXPECT_EQ(core->getOutputPeaks(&peaks, false), MSND_OK);
    }
    // The engine's thread may lag behind the clock, so the count is awaited rather than read at
    // once.
    EXPECT_TRUE(
        z64test::eventually([&] { return core->engineCallback().passCount() >= start + 20; }));
    // Twenty updates, each logging one "pre" and one "post" entry.
    EXPECT_EQ(log.size(), 40u);
    // Destroyed explicitly while the engine is still in clocked mode, since Block frees the bytes
    // but does not end the core.
    CMsndDeviceCore::destroy(core);
    EXPECT_EQ(xaudio2::hooks::liveEngines(), 0);
    EXPECT_EQ(xaudio2::hooks::liveVoices(), 0);
}

}  // namespace msnd_core_test
