// The sound-effect manager used from several threads at once: callers play, change, pause, stop
// and release sounds while another thread runs device updates and renders passes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <thread>
#include <vector>

#include "sound/msnd/msnd_bank.h"
#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_se_manager.h"
#include "sound/msnd/msnd_types.h"
#include "testing/audio_rig.h"
#include "testing/platform_hooks.h"
#include "testing/sound_bank_writer.h"
#include "testing/tone_synth.h"

namespace msnd_se_threads_test {

using namespace msnd;

// Runs three caller threads against one sound-effect manager while a fourth thread updates the
// device and renders, then checks that no call gave a result outside the tolerated set and that
// all handles and voices are free again. The callers wait for the first pass before they play, and
// are joined before the device thread is told to end. Results are gathered in atomics and judged
// after the joins, so a thread carries on past an unexpected one.
SDeviceCoreParams threadRigParams() {
    SDeviceCoreParams params{};
    params.speakerChannels = 2;
    return params;
}

// Cue 0 short, cue 1 looping with fades, cue 2 two waves with a delay, cue 3 absent.
z64test::SoundBank threadBank() {
    z64test::SoundBankEntry blip;
    blip.sampleRate = 24000;
    blip.samples = z64test::squareTone(1200, 24000, 600.0, 8000);
    z64test::SoundBankEntry hum;
    hum.sampleRate = 22050;
    hum.samples = z64test::sineTone(2205, 22050, 441.0, 6000);
    hum.flags = SE_ENTRY_LOOP;
    hum.loopStart = 200;
    z64test::SoundBankEntry late = blip;
    late.kind = 1;
    late.delay = 30;
    late.delayRange = 20;

    z64test::SoundBankCue shortCue;
    shortCue.entries = {blip};
    z64test::SoundBankCue loopCue;
    loopCue.flags = SE_CUE_LOOP;
    loopCue.fadeInTime = 40;
    loopCue.fadeOutTime = 30;
    loopCue.instanceLimit = 3;
    loopCue.entries = {hum};
    z64test::SoundBankCue pairCue;
    pairCue.entries = {blip, late};
    z64test::SoundBankCue absent;
    // It still takes index 3, so callers really ask for it, and such a play too must give a result
    // expectedResult accepts.
    absent.present = false;
    z64test::SoundBank bank;
    bank.cues = {shortCue, loopCue, pairCue, absent};
    return bank;
}

// Results a caller may meet while another caller or the recycling takes its handle away.
bool expectedResult(std::int32_t r) {
    // Any other code, such as a refusal of a bad argument, fails the test, so the calls below must
    // keep their values in range.
    return r == MSND_OK || r == MSND_E_STALE_HANDLE || r == MSND_E_NO_HANDLE;
}

TEST(SeThreads, CallersPlaySetAndStopWhileTheDeviceUpdatesAndRenders) {
    z64test::AudioRig rig(threadRigParams());
    ASSERT_EQ(rig.result(), MSND_OK);
    // Two groups of two banks, 16 voices, 24 2D and 12 3D handles; the counts checked at the end
    // repeat the last three and must change with them.
    const SSeManagerParams params{0, 2, 2, 16, 24, 12};
    const std::size_t size = CMsndSeManager::getCreateSize(&params);
    // The test owns this block: the manager must be destroyed before it is freed, and the delete
    // has to name the same 16-byte alignment.
    auto* block = new (std::align_val_t{16}) std::uint8_t[size];
    CMsndSeManager* m = nullptr;
    ASSERT_EQ(CMsndSeManager::create(&m, rig.core(), &params, block, size), MSND_OK);
    const z64test::SoundBankPayloads payloads = z64test::soundBankPayloads(threadBank());
    const SSeBankPair pair{payloads.header.data(), payloads.data.data(),
                           static_cast<std::uint32_t>(payloads.header.size()),
                           static_cast<std::uint32_t>(payloads.data.size())};
    // The two registrations match the callers' choice, where group and bank are equal: 0/0 or 1/1.
    // The pair points into payloads, which stays in scope until the test ends.
    ASSERT_EQ(m->registerBank(0, 0, &pair), MSND_OK);
    ASSERT_EQ(m->registerBank(1, 1, &pair), MSND_OK);

    std::atomic<bool> callersDone{false};
    std::atomic<int> passes{0};
    // From here to the joins no ASSERT is used: it would return with threads still joinable, and
    // their destructors would terminate the program.
    std::thread device([&] {
        // Bounded even if a caller hangs: the test then fails on the callers' counts.
        while (!callersDone.load() && passes.load() < 100000) {
            rig.core()->update(0);
            rig.render(1);
            passes.fetch_add(1);
        }
    });

    // 3 x 60 makes 180 rounds, 45 of them 3D and 135 2D, against pools of 12 and 24 handles and
    // the 36 plays required at the end.
    constexpr int kCallers = 3;
    constexpr int kRounds = 60;
    std::atomic<int> unexpected{0};
    std::atomic<int> started{0};
    std::atomic<int> plays{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < kCallers; ++t) {
        callers.emplace_back([&, t] {
            const auto check = [&](std::int32_t r) {
                if (!expectedResult(r)) unexpected.fetch_add(1);
            };
            // Start once the device runs, and let it render a few passes half-way, so that
            // sounds start, play and end while the callers work.
            EXPECT_TRUE(z64test::eventually([&] { return passes.load() > 0; }));
            for (int i = 0; i < kRounds; ++i) {
                if (i == kRounds / 2) {
                    // The wait counts from this moment; the pass under way may have begun earlier,
                    // so three more completed passes include at least two begun after it.
                    const int seen = passes.load();
                    EXPECT_TRUE(z64test::eventually([&] { return passes.load() >= seen + 3; }));
                }
                const auto group = static_cast<std::uint8_t>((t + i) & 1);
                // Tied to the kind of round, since both repeat every four: in 3D rounds (i = 3, 7,
                // 11...) caller 0 asks for cue 3, caller 1 for cue 0 and caller 2 for cue 1. Cue 2
                // is therefore played in 2D alone.
                const auto cue = static_cast<std::uint8_t>((i + t) % 4);
                std::uint32_t handle = 0;
                if ((i & 3) == 3) {
                    SSePlayParams3D p{};
                    p.group = group;
                    p.bank = group;
                    p.cue = cue;
                    p.note = 60;
                    p.volume = 0.5f;
                    // One bit per caller (1, 2, 4), so the category calls further down name just
                    // that caller's sounds.
                    p.category = 1u << t;
                    p.position = {static_cast<float>(i % 7) - 3.0f, 0.0f, -2.0f, 0.0f};
                    const std::int32_t r = m->play3D(0, &p, &handle);
                    check(r);
                    if (r != MSND_OK) continue;
                    plays.fetch_add(1);
                    check(m->setPosition(handle, 1.0f, 0.0f, -float(i % 5)));
                    const float velocity[3] = {0.0f, 0.0f, 1.0f};
                    const float position[3] = {0.0f, 1.0f, -3.0f};
                    check(m->setPositionVelocity(handle, position, velocity));
                } else {
                    SSePlayParams p{};
                    p.group = group;
                    p.bank = group;
                    p.cue = cue;
                    p.note = static_cast<std::uint8_t>(55 + i % 10);
                    p.volume = 0.5f;
                    p.category = 1u << t;
                    p.pan = (i % 3) - 1.0f;
                    // Rounds 10, 21, 32, 43 and 54 ask for no handle, so it stays 0. The play
                    // still counts, but the rest of the round is skipped, as there is nothing to
                    // change or stop by.
                    const std::int32_t r =
                        m->play(i % 5 == 0 ? std::uint32_t{SE_PLAY_SEND_LEVEL} : 0u, &p,
                                i % 11 == 10 ? nullptr : &handle);
                    check(r);
                    if (r == MSND_OK) plays.fetch_add(1);
                    if (r != MSND_OK || handle == 0) continue;
                    check(m->setPan(handle, -0.5f));
                }
                started.fetch_add(1);
                check(m->setVolume(handle, 0.25f));
                check(m->setPitch(handle, 0.5f));
                check(m->setLowPass(handle, 4000));
                check(m->setSendLevel(handle, 2.0f));
                std::uint32_t state = 0;
                check(m->getState(handle, &state));
                if (i % 4 == 1) {
                    check(m->pause(handle));
                    check(m->resume(handle));
                }
                // The mode turns over every three rounds: no flag, at once, or a fade given 20.
                // The handle is released straight after, without waiting for the fade.
                check(m->stop(handle,
                              i % 3 == 0   ? 0u
                              : i % 3 == 1 ? std::uint32_t{SE_STOP_NOW}
                                           : std::uint32_t{SE_STOP_FADE},
                              20));
                check(m->release(handle));
                if (i % 20 == 7) {
                    check(m->setVolumeCategory(1u << t, 0.75f));
                    check(m->pauseCategory(1u << t));
                    check(m->resumeCategory(1u << t));
                }
                if (t == 0 && i % 15 == 0) {
                    SSeHandleInfo info{};
                    if (m->lockHandles()) {
                        // The bound is well above the 36 handle records, so even a walk that did
                        // not end would reach the unlock.
                        int walked = 0;
                        while (m->nextHandle(&info) && walked < 300) ++walked;
                        m->unlockHandles();
                    }
                }
                if (t == 1 && i == kRounds / 2) {
                    check(m->setMasterVolume(0.5f, 30));
                    check(m->setMute(true));
                    check(m->setMute(false));
                    SSeGroupParams g{50, 4, 0.9f};
                    check(m->setGroupParams(
                        1, &g, SE_GROUP_PRIORITY | SE_GROUP_VOICE_LIMIT | SE_GROUP_VOLUME));
                }
            }
        });
    }
    for (std::thread& c : callers) c.join();
    callersDone.store(true);
    device.join();

    EXPECT_EQ(unexpected.load(), 0);
    // Every record is taken at least once before the pools can run dry.
    EXPECT_GE(plays.load(), 24 + 12);
    EXPECT_GT(started.load(), 0);
    EXPECT_GT(passes.load(), 0);

    // Everything ends and every record returns to its free list.
    ASSERT_EQ(m->stopAll(SE_STOP_NOW, 0), MSND_OK);
    ASSERT_EQ(m->releaseAll(), MSND_OK);
    // The device thread has been joined, so the test itself runs the passes that let the stops and
    // releases above take effect.
    for (int i = 0; i < 3; ++i) {
        rig.core()->update(0);
        rig.render(1);
    }
    EXPECT_EQ(m->engine().activeInstances(), 0u);
    EXPECT_EQ(m->activeHandles().count, 0u);
    EXPECT_EQ(m->freeHandles2D().count, 24u);
    EXPECT_EQ(m->freeHandles3D().count, 12u);
    EXPECT_EQ(m->engine().freeVoices(), 16u);

    CMsndSeManager::destroy(m);
    ::operator delete[](block, std::align_val_t{16});
}

}  // namespace msnd_se_threads_test
