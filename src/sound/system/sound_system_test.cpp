// The engine's sound system on the audio stand-in: what set-up builds and leaves applied, failed
// set-ups, the reverb presets, the listener and its range, the equaliser band, the per-frame
// update of the two players and the order of the releases at shut-down.
#include "sound/system/sound_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/com.h"
#include "platform/win32/win32.h"
#include "platform/xaudio2/xaudio2.h"
#include "sound/bgm/bgm_channel_set.h"
#include "sound/mgfx/sound_device.h"
#include "sound/mgfx/sound_stream_players.h"
#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_in_memory_stream_player.h"
#include "sound/msnd/msnd_types.h"
#include "sound/se/sound_effect_player.h"
#include "sound/voice/voice_player_object.h"
#include "testing/failing_allocator.h"
#include "testing/mounted_folder.h"
#include "testing/packed_list_writer.h"
#include "testing/platform_hooks.h"
#include "testing/sound_bank_writer.h"
#include "testing/wave_writer.h"

namespace sound_system_test {

namespace hooks = xaudio2::hooks;

// The debugger output while a test runs (the device's threads may write too).
std::mutex g_linesLock;
// Filled by keepLine while a test has the debug output hook installed, and emptied by takeLines;
// both hold g_linesLock.
std::vector<std::string> g_lines;
// Copies the text, so the writer's buffer need not outlive the call.
void keepLine(const char* text) {
    std::lock_guard<std::mutex> guard(g_linesLock);
    g_lines.emplace_back(text);
}
// Swaps the store with an empty list under the lock, so each call returns just the lines written
// since the one before. Tests also call it with the result dropped, to forget earlier output.
std::vector<std::string> takeLines() {
    std::lock_guard<std::mutex> guard(g_linesLock);
    std::vector<std::string> lines;
    lines.swap(g_lines);
    return lines;
}
// Keeps only the preset lines, so other debug output from the device does not disturb comparisons
// of the whole list.
std::vector<std::string> reverbLines(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        // rfind with position 0 can match only at the start of the line, which makes this a prefix
        // test.
        if (line.rfind("Set Reverb Preset", 0) == 0) kept.push_back(line);
    }
    return kept;
}

// Remembers the order in which blocks were freed, with their sizes.
class FreeOrderAllocator final : public z64test::FailingAllocator {
public:
    using z64test::FailingAllocator::FailingAllocator;
    // The start and size of a freed block. The address serves for comparison only, as the memory
    // is gone by the time it is looked up.
    struct Freed {
        const std::uint8_t* block;
        std::size_t size;
    };
    // Notes the block before handing it to the base class, because its size has to be read while
    // it is still allocated. A null pointer is passed on but not counted, so it takes no position
    // in the order.
    void free(void* p) override {
        if (p != nullptr) {
            std::lock_guard<std::mutex> guard(m_freedLock);
            if (m_count < kKept) {
                m_freed[m_count++] = {static_cast<const std::uint8_t*>(p), getBlockSize(p)};
            }
        }
        z64test::FailingAllocator::free(p);
    }
    // The position among the frees of the block holding the object; -1 when none holds it.
    int freedAt(const void* object) const {
        // Tests for containment, not equality, since an object may begin some way into its block.
        // Should an address have been freed more than once, the earliest position is returned.
        std::lock_guard<std::mutex> guard(m_freedLock);
        const auto* at = static_cast<const std::uint8_t*>(object);
        for (std::size_t i = 0; i < m_count; ++i) {
            if (at >= m_freed[i].block && at < m_freed[i].block + m_freed[i].size) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

private:
    // Frees beyond this number still take place but are not remembered, and freedAt then answers
    // -1 for them.
    static constexpr std::size_t kKept = 256;
    // Mutable so that the const lookup can lock it; blocks may be freed on one of the device's
    // threads.
    mutable std::mutex m_freedLock;
    Freed m_freed[kKept] = {};
    std::size_t m_count = 0;
};

// Exact comparison is right here: the parameters are expected to come back unchanged, not
// recomputed.
bool sameReverb(const msnd::SReverbParams& a, const msnd::SReverbParams& b) {
    return a.room == b.room && a.roomHF == b.roomHF && a.decayTime == b.decayTime &&
           a.decayHFRatio == b.decayHFRatio && a.reflections == b.reflections &&
           a.reflectionsDelay == b.reflectionsDelay && a.reverb == b.reverb &&
           a.reverbDelay == b.reverbDelay && a.diffusion == b.diffusion && a.density == b.density &&
           a.hfReference == b.hfReference;
}

// Also compares w, which tells points (1) from directions (0).
void expectVector(const msnd::SVector4& v, float x, float y, float z, float w) {
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
    EXPECT_EQ(v.w, w);
}

// Runs each test on a stopped sound system and a heap of its own. The sound system, its three
// objects and the audio hooks are process-wide, so they are put back both before and after a test.
class SoundSystem : public ::testing::Test {
protected:
    void SetUp() override {
        // Does nothing unless something earlier in the process left the system running.
        vantor::finalizeSoundSystem();
        hooks::reset();
        // Drops lines kept from an earlier test before the hook starts collecting again.
        takeLines();
        win32::setDebugOutputHook(&keepLine);
    }
    void TearDown() override {
        // Must come first: the device and its objects live in the fixture's heap, which has to be
        // empty at the check below.
        vantor::finalizeSoundSystem();
        win32::setDebugOutputHook(nullptr);
        hooks::reset();
        // One test makes the creation of the engine class fail; this sets its result back to S_OK.
        win32::com_hooks::failCreateInstance(xaudio2::CLSID_XAudio2, win32::S_OK, 0);
        EXPECT_EQ(heap.live(), 0);
    }

    // Read anew from the running device at each call, so it is null before set-up and after
    // shut-down.
    static msnd::CMsndDeviceCore* core() {
        mgfx::CSoundDevice* device = vantor::getSoundSystemDevice();
        return device != nullptr ? device->getCore() : nullptr;
    }
    // The state expected after a shut-down. Slot 0 is checked as well as the system's own pointer,
    // because a reference left over somewhere would keep the device in its slot.
    static void expectObjectsUninitialised() {
        EXPECT_FALSE(getSoundEffectPlayer().isInitialized());
        EXPECT_FALSE(getVoicePlayer().isInitialized());
        EXPECT_FALSE(getBgmChannelSet().hasDevice());
        EXPECT_EQ(vantor::getSoundSystemDevice(), nullptr);
        EXPECT_EQ(vantor::getSoundInMemoryPlayer(), nullptr);
        EXPECT_FALSE(vantor::isSoundSystemRunning());
        EXPECT_EQ(mgfx::getSoundDevice(0), nullptr);
    }

    z64test::InstantSleep sleep{std::chrono::microseconds(50)};
    // A fixture member, so it still exists while TearDown shuts the system down.
    FreeOrderAllocator heap;
};

// Checks the result of one successful set-up from end to end: the objects, the voice graph, the
// clocked engine, the reverb, the listener and the device's reference count.
TEST_F(SoundSystem, SetUpBuildsTheDeviceAndObjectsWithPresetZeroAndTheDefaultListener) {
    // 600,000 ticks a second times 0.01 seconds makes the 6,000 ticks of a pass. The clock moves
    // only when the test advances it.
    z64test::ManualClock clock(600'000);  // 6,000 ticks a pass
    ASSERT_EQ(xaudio2::renderMode(), xaudio2::RenderMode::Manual);
    ASSERT_TRUE(vantor::initSoundSystem(&heap));
    EXPECT_EQ(xaudio2::renderMode(), xaudio2::RenderMode::Manual) << "tests keep manual engines";

    mgfx::CSoundDevice* device = vantor::getSoundSystemDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device, mgfx::getSoundDevice(0));
    EXPECT_EQ(vantor::getSoundAllocator(), &heap);
    EXPECT_EQ(device->getAllocator(), &heap);
    ASSERT_NE(vantor::getSoundInMemoryPlayer(), nullptr);
    // Voices are counted from 0, so voice 3 is the last of the four and voice 4 must be null.
    EXPECT_NE(vantor::getSoundInMemoryPlayer()->getPlayer()->voice(3), nullptr) << "4 voices";
    EXPECT_EQ(vantor::getSoundInMemoryPlayer()->getPlayer()->voice(4), nullptr);
    EXPECT_TRUE(getSoundEffectPlayer().isInitialized());
    EXPECT_TRUE(getVoicePlayer().isInitialized());
    EXPECT_TRUE(getBgmChannelSet().hasDevice());
    EXPECT_NE(getBgmChannelSet().channel(2)->player, nullptr);

    // The game's graph: a final submix of 8 channels with equaliser, meter, limiter and meter;
    // no send submixes; the mastering voice on device 0.
    msnd::CMsndDeviceCore* c = core();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->usesDefaultDevice());
    // This call hands out a reference, which the Release further down gives back; the engine would
    // otherwise outlive the shut-down.
    xaudio2::IXAudio2* engine = c->getEngine();
    ASSERT_NE(engine, nullptr);
    int finalSubmixes = 0;
    int sendSubmixes = 0;
    // Walks all of the engine's voices, so a second final submix or an unexpected send submix
    // would show in the counts.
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
    // Clocked: the engine's own thread renders one pass per 10 ms of the platform clock.
    EXPECT_EQ(xaudio2::renderPasses(engine, 1), 0);
    // 17,999 ticks are two full passes and one tick short of the third, so exactly 2 passes are
    // due.
    clock.advance(6'000 * 2 + 5'999);
    // The passes are rendered on the engine's thread, so the count has to be waited for.
    EXPECT_TRUE(z64test::eventually([&] { return hooks::passesRendered(engine) == 2; }));
    engine->Release();

    // Reverb preset 0 at level 1, logged once.
    EXPECT_EQ(vantor::getReverbPreset(), 0);
    // Comparing the whole list also proves that the preset was logged only once.
    EXPECT_EQ(reverbLines(takeLines()), std::vector<std::string>{"Set Reverb Preset : 0\n"});
    msnd::SReverbParams reverb{};
    float level = 0.0f;
    ASSERT_EQ(c->getReverb(&reverb, &level), msnd::MSND_OK);
    EXPECT_TRUE(sameReverb(reverb, *vantor::reverbPresetRow(0)));
    EXPECT_EQ(level, 1.0f);

    // The listener at the origin facing +z with +y up, every scale 1, as the device holds it.
    msnd::SListenerParams listener{};
    ASSERT_EQ(c->getListener(&listener), msnd::MSND_OK);
    // The device's copy and the stored record must agree, so both go through the same checks. The
    // cast gives the two pointers one type, which the braced list needs.
    for (const msnd::SListenerParams* p :
         {static_cast<const msnd::SListenerParams*>(&listener), &vantor::getSoundListener()}) {
        expectVector(p->position, 0, 0, 0, 1);
        expectVector(p->velocity, 0, 0, 0, 0);
        expectVector(p->front, 0, 0, 1, 0);
        expectVector(p->top, 0, 1, 0, 0);
        EXPECT_EQ(p->unitScale, 1.0f);
        EXPECT_EQ(p->rolloffScale, 1.0f);
        EXPECT_EQ(p->dopplerScale, 1.0f);
    }

    EXPECT_FALSE(vantor::initSoundSystem(&heap)) << "a running system refuses a second set-up";
    // The refused call must not have replaced the running device.
    EXPECT_EQ(vantor::getSoundSystemDevice(), device);
    // Ten references in all. A missing one could free the device under an object still using it;
    // an extra one would keep slot 0 occupied after shut-down.
    EXPECT_EQ(device->getRefCount(), 1 + 1 + 3 + 1 + 1 + 3)
        << "ours, the in-memory player, three channel players, the effect manager, the sound "
           "effect's stream set and three voice stream sets";
    // Within the manual clock: back on the real one the engine would owe every pass since 0.
    vantor::finalizeSoundSystem();
}

// Makes set-up fail at a different point in each case, checks that nothing stays behind, then sets
// up again on the same heap.
TEST_F(SoundSystem, AFailedDeviceCreationLeavesTheObjectsUninitialisedAndALaterSetUpWorks) {
    struct Case {
        const char* name;
        // Run just before the set-up that is to fail; empty where the heap or the occupied slot
        // causes the failure.
        std::function<void()> inject;
        // Counted from 0, so 0 refuses the very first allocation.
        long failingRequest;  // of the heap; -1 none
        bool slotTaken;
    };
    const Case cases[] = {
        {"engine class",
         [] { win32::com_hooks::failCreateInstance(xaudio2::CLSID_XAudio2, win32::E_FAIL); }, -1,
         false},
        {"Initialize", [] { hooks::failCall(hooks::Call::Initialize, win32::E_FAIL); }, -1, false},
        {"mastering voice",
         [] { hooks::failCall(hooks::Call::CreateMasteringVoice, win32::E_FAIL); }, -1, false},
        {"effect chain", [] { hooks::failCall(hooks::Call::SetEffectChain, win32::E_FAIL); }, -1,
         false},
        {"sound heap full", [] {}, 0, false},
        {"slot 0 holds another device", [] {}, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's SetUp runs once per test, not once per case, so hooks and lines are
        // cleared here.
        hooks::reset();
        takeLines();
        // A heap for each case, so its live count speaks for this case alone.
        FreeOrderAllocator local(c.failingRequest);
        // The device that occupies the slot gets separate memory, which keeps it out of the count
        // for the sound system's heap.
        z64test::FailingAllocator other;
        mgfx::CSoundDevice* taken = nullptr;
        if (c.slotTaken) {
            taken = mgfx::createSoundDevice(0, nullptr, &other);
            ASSERT_NE(taken, nullptr);
        }
        c.inject();
        EXPECT_FALSE(vantor::initSoundSystem(&local));
        EXPECT_FALSE(getSoundEffectPlayer().isInitialized());
        EXPECT_FALSE(getVoicePlayer().isInitialized());
        EXPECT_FALSE(getBgmChannelSet().hasDevice());
        EXPECT_EQ(vantor::getSoundSystemDevice(), nullptr);
        EXPECT_EQ(vantor::getSoundInMemoryPlayer(), nullptr);
        EXPECT_FALSE(vantor::isSoundSystemRunning());
        // One check for both kinds of case: the slot is empty when taken is null, and otherwise
        // still holds the other device.
        EXPECT_EQ(mgfx::getSoundDevice(0), taken);
        EXPECT_TRUE(reverbLines(takeLines()).empty()) << "nothing applied";
        EXPECT_EQ(local.live(), 0);
        // The frame and the shut-down after a failed set-up do nothing.
        vantor::updateSoundSystem(1.0f / 60.0f);
        // There is no device to release at this point; the call only lets go of the stored
        // allocator.
        vantor::finalizeSoundSystem();
        EXPECT_EQ(mgfx::getSoundDevice(0), taken);
        if (taken != nullptr) {
            EXPECT_EQ(taken->getRefCount(), 1) << "the other device is left alone";
            // The last reference: slot 0 has to be empty again for the set-up below to succeed.
            taken->release();
        }
        EXPECT_EQ(hooks::liveEngines(), 0);
        EXPECT_EQ(other.live(), 0);

        // Neither the hooks nor the heap are reset in between, so success also shows that the
        // injected failure was used up by the first attempt.
        ASSERT_TRUE(vantor::initSoundSystem(&local));
        EXPECT_TRUE(getSoundEffectPlayer().isInitialized());
        vantor::finalizeSoundSystem();
        expectObjectsUninitialised();
        EXPECT_EQ(local.live(), 0);
    }
}

// Follows each preset from the table to the device's reverb, then checks that numbers outside 0 to
// 4 leave device, remembered preset and log untouched.
TEST_F(SoundSystem, EachReverbPresetReachesTheDeviceAndOthersChangeNothing) {
    // The presets' rows as the device's reverb receives them.
    const msnd::SReverbParams expected[5] = {
        {-10000, 0, 1.0f, 0.5f, -10000, 0.02f, -10000, 0.04f, 100, 100, 5000},
        {-1000, -100, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 100, 100, 5000},
        {-1000, -454, 0.4f, 0.83f, -1646, 0.002f, 53, 0.003f, 100, 100, 5000},
        {-1000, -1200, 1.49f, 0.54f, -370, 0.007f, 1030, 0.011f, 100, 60, 5000},
        {-1000, -500, 3.92f, 0.7f, -1230, 0.02f, -2, 0.029f, 100, 100, 5000},
    };
    ASSERT_TRUE(vantor::initSoundSystem(&heap));
    // Forgets the line for preset 0 that set-up has just logged.
    takeLines();
    // Returns to 0 in between to show that switching off works from another preset, and ends on 3
    // so that the refused numbers below are checked against something other than the default.
    for (std::int32_t preset : {1, 2, 3, 4, 0, 3}) {
        SCOPED_TRACE(preset);
        vantor::setReverbPreset(preset);
        EXPECT_EQ(vantor::getReverbPreset(), preset);
        ASSERT_NE(vantor::reverbPresetRow(preset), nullptr);
        EXPECT_TRUE(sameReverb(*vantor::reverbPresetRow(preset), expected[preset]));
        msnd::SReverbParams reverb{};
        float level = 0.0f;
        ASSERT_EQ(core()->getReverb(&reverb, &level), msnd::MSND_OK);
        EXPECT_TRUE(sameReverb(reverb, expected[preset]));
        EXPECT_EQ(level, 1.0f);
        EXPECT_EQ(reverbLines(takeLines()),
                  std::vector<std::string>{"Set Reverb Preset : " + std::to_string(preset) + "\n"});
    }
    // Preset 3 stays.
    for (std::int32_t preset : {5, -1, 1000}) {
        SCOPED_TRACE(preset);
        vantor::setReverbPreset(preset);
        EXPECT_EQ(vantor::reverbPresetRow(preset), nullptr);
        EXPECT_EQ(vantor::getReverbPreset(), 3);
        msnd::SReverbParams reverb{};
        // The level is not of interest here, and the call accepts null for it.
        ASSERT_EQ(core()->getReverb(&reverb, nullptr), msnd::MSND_OK);
        EXPECT_TRUE(sameReverb(reverb, expected[3]));
        // Unfiltered this time: a refused preset writes no line of any kind.
        EXPECT_TRUE(takeLines().empty());
    }
    // Row 2 at half level goes straight to the device, without passing through the preset number.
    EXPECT_TRUE(vantor::setDeviceReverb(expected[2], 0.5f));
    EXPECT_FALSE(vantor::setDeviceReverb(expected[2], 2.0f)) << "level beyond 1 refused";
    vantor::finalizeSoundSystem();
    EXPECT_FALSE(vantor::setDeviceReverb(expected[2], 0.5f)) << "no device";
}

// Sets the stored record against the device's copy: the record takes each value given to it, the
// device only those it accepts.
TEST_F(SoundSystem, ListenerCallsStoreTheRecordAndAnswerTheDevicesResult) {
    // Not running: stored, -1.
    EXPECT_EQ(vantor::setSoundListenerParam32(2.0f), msnd::MSND_E_NOT_INITIALIZED);
    // The value is kept although there was no device to take it.
    EXPECT_EQ(vantor::getSoundListener().rolloffScale, 2.0f);
    EXPECT_FALSE(vantor::setDeviceListener(vantor::getSoundListener(), msnd::LISTENER_ALL));

    // Set-up restores the default listener, so the rolloff scale of 2 stored above is gone from
    // here on.
    ASSERT_TRUE(vantor::initSoundSystem(&heap));
    EXPECT_EQ(vantor::setSoundListener({1, 2, 3, 1}, {0.5f, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}),
              msnd::MSND_OK);
    msnd::SListenerParams held{};
    ASSERT_EQ(core()->getListener(&held), msnd::MSND_OK);
    // All four vectors arrive together from the one call.
    expectVector(held.position, 1, 2, 3, 1);
    expectVector(held.velocity, 0.5f, 0, 0, 0);
    expectVector(held.front, 1, 0, 0, 0);
    expectVector(held.top, 0, 0, 1, 0);

    struct Case {
        std::int32_t (*set)(float);
        float value;
        std::int32_t result;
        // A pointer to the member lets one loop read the matching field from both the record and
        // the device's copy.
        float msnd::SListenerParams::*field;
    };
    // Each scale gets an accepted value and then a refused one. The limits differ: a unit scale of
    // 0 is refused while a doppler scale of 0 is taken, and rolloff is accepted at 10 but not at
    // 10.5.
    const Case cases[] = {
        {&vantor::setSoundListenerParam16, 2.5f, msnd::MSND_OK, &msnd::SListenerParams::unitScale},
        {&vantor::setSoundListenerParam16, 0.0f, msnd::MSND_E_INVALID_ARG,
         &msnd::SListenerParams::unitScale},
        {&vantor::setSoundListenerParam32, 10.0f, msnd::MSND_OK,
         &msnd::SListenerParams::rolloffScale},
        {&vantor::setSoundListenerParam32, 10.5f, msnd::MSND_E_INVALID_ARG,
         &msnd::SListenerParams::rolloffScale},
        {&vantor::setSoundListenerParam64, 0.0f, msnd::MSND_OK,
         &msnd::SListenerParams::dopplerScale},
        {&vantor::setSoundListenerParam64, -1.0f, msnd::MSND_E_INVALID_ARG,
         &msnd::SListenerParams::dopplerScale},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_EQ(core()->getListener(&held), msnd::MSND_OK);
        // What the device must still hold if it refuses the new value.
        const float before = held.*c.field;
        EXPECT_EQ(c.set(c.value), c.result);
        EXPECT_EQ(vantor::getSoundListener().*c.field, c.value) << "stored either way";
        ASSERT_EQ(core()->getListener(&held), msnd::MSND_OK);
        // For example, after 2.5 is taken and 0 refused, the record reads 0 while the device still
        // has 2.5.
        EXPECT_EQ(held.*c.field, c.result == msnd::MSND_OK ? c.value : before);
        // The single-field mask must leave the vectors set earlier alone.
        expectVector(held.position, 1, 2, 3, 1);
    }

    // A copy, so the changes below do not reach the stored record. It carries over the refused
    // scales 0, 10.5 and -1 from the cases above.
    msnd::SListenerParams moved = vantor::getSoundListener();
    moved.position = {7, 8, 9, 1};
    // Accepted in spite of those scales, because the device checks only the fields the mask names.
    EXPECT_TRUE(vantor::setDeviceListener(moved, msnd::LISTENER_POSITION));
    ASSERT_EQ(core()->getListener(&held), msnd::MSND_OK);
    expectVector(held.position, 7, 8, 9, 1);
    moved.unitScale = -1.0f;
    // With the mask on the scale itself, the bad value is refused.
    EXPECT_FALSE(vantor::setDeviceListener(moved, msnd::LISTENER_UNIT_SCALE));
}

// Places points on both sides of the 300-unit limit for several positions and directions of the
// listener. Pairs at 299 and 300 pin down that the limit itself is out of range.
TEST_F(SoundSystem, APointIsOutOfRangeFromThreeHundredUnitsBehindTheListener) {
    struct Case {
        const char* name;
        msnd::SVector4 position, front, top, point;
        bool inRange;
    };
    const msnd::SVector4 origin{0, 0, 0, 1};
    const msnd::SVector4 plusZ{0, 0, 1, 0};
    const msnd::SVector4 plusY{0, 1, 0, 0};
    const msnd::SVector4 plusX{1, 0, 0, 0};
    // In the turned cases the listener stands at x = 10, so x = -290 lies 10 + 290 = 300 behind
    // and x = -289 lies 299. Offsets along the other two axes do not change that. The front of
    // length 2 shows that the direction is normalised first: otherwise 300 units would measure as
    // 150 and count as in range.
    const Case cases[] = {
        {"299 behind", origin, plusZ, plusY, {0, 0, -299, 1}, true},
        {"300 behind", origin, plusZ, plusY, {0, 0, -300, 1}, false},
        {"far behind and aside", origin, plusZ, plusY, {50, -20, -1000, 1}, false},
        {"far ahead", origin, plusZ, plusY, {0, 0, 5000, 1}, true},
        {"far to the side", origin, plusZ, plusY, {5000, 0, 0, 1}, true},
        // Moved and turned to face +x: behind is -x from x = 10.
        {"turned, 299 behind", {10, 0, 5, 1}, plusX, plusY, {-289, 0, 5, 1}, true},
        {"turned, 300 behind", {10, 0, 5, 1}, plusX, plusY, {-290, 0, 5, 1}, false},
        {"turned, 300 behind and aside", {10, 0, 5, 1}, plusX, plusY, {-290, 40, -60, 1}, false},
        {"turned, old behind is aside", {10, 0, 5, 1}, plusX, plusY, {10, 0, -1000, 1}, true},
        // A front of any length: facing -z, +z is behind.
        {"long front, 300 behind", origin, {0, 0, -2, 0}, plusY, {0, 0, 300, 1}, false},
        {"long front, 299 behind", origin, {0, 0, -2, 0}, plusY, {0, 0, 299, 1}, true},
        // Lying on its back: facing +y with the top toward -z; behind is -y.
        {"looking up, 300 below", {0, 100, 0, 1}, plusY, {0, 0, -1, 0}, {0, -200, 0, 1}, false},
        {"looking up, 299 below", {0, 100, 0, 1}, plusY, {0, 0, -1, 0}, {0, -199, 0, 1}, true},
        // No frame when front and top coincide.
        {"no frame", origin, plusY, plusY, {0, 0, -1000, 1}, true},
    };
    ASSERT_TRUE(vantor::initSoundSystem(&heap));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Velocity plays no part in the range test and stays zero.
        vantor::setSoundListener(c.position, {0, 0, 0, 0}, c.front, c.top);
        EXPECT_EQ(vantor::isInListenerRange(c.point), c.inRange);
    }
}

// Writes the first band and reads it back, with values the device takes and values it refuses, and
// looks at the other three bands after each write.
TEST_F(SoundSystem, TheEqualiserBandRoundTripsAndTheOtherBandsAreCleared) {
    // None of these starting values is 0, so reading zeros below proves that the outputs were
    // written.
    float frequency = -1.0f;
    float gain = -1.0f;
    float q = -1.0f;
    std::uint32_t type = 99;
    vantor::getEqualizerBand(&frequency, &gain, &q, &type);
    EXPECT_EQ(frequency, 0.0f) << "no device: zero";
    EXPECT_EQ(type, 0u);

    ASSERT_TRUE(vantor::initSoundSystem(&heap));
    struct Case {
        float frequency, gain, q;
        std::uint32_t type;
        bool taken;
    };
    const Case cases[] = {
        {1000.0f, 2.0f, 0.7f, 8, true},    // frequency, Q and gain
        {250.0f, 0.0f, 1.5f, 1, true},     // frequency and Q
        {20000.0f, 10.0f, 0.0f, 3, true},  // frequency and gain
        {19.0f, 0.0f, 1.0f, 1, false},     // frequency below 20 Hz
        {500.0f, 1.0f, 1.0f, 16, false},   // no such type
    };
    // The band the device should hold at each point. Only accepted cases move it on, so after both
    // refusals it is still 20000 Hz with gain 10, Q 0 and type 3.
    Case last = cases[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        vantor::setEqualizerBand(c.frequency, c.gain, c.q, c.type);
        if (c.taken) last = c;
        vantor::getEqualizerBand(&frequency, &gain, &q, &type);
        EXPECT_EQ(frequency, last.frequency);
        EXPECT_EQ(gain, last.gain);
        EXPECT_EQ(q, last.q);
        EXPECT_EQ(type, last.type);
        // Read directly from the core, since getEqualizerBand reports only the first band.
        msnd::SFilterDesc bands[4];
        ASSERT_EQ(core()->getEqualizerBands(bands), msnd::MSND_OK);
        for (int b = 1; b < 4; ++b) {
            EXPECT_EQ(bands[b].type, 0u);
            EXPECT_EQ(bands[b].frequency, 0.0f);
            EXPECT_EQ(bands[b].q, 0.0f);
            EXPECT_EQ(bands[b].gain, 0.0f);
        }
    }
    vantor::getEqualizerBand(nullptr, nullptr, nullptr, nullptr);  // outputs may be left out
}

// Starts a voice and a delayed sound effect, then steps two frames to show that the update reaches
// both players and passes the frame time on.
TEST_F(SoundSystem, TheUpdateRunsTheVoicePlayerAndTheSoundEffectPlayerWithTheFrameTime) {
    // The device is made before the graphics system exists, as the other device tests make
    // theirs: made under the system's lock, it would put that lock before the sound library's.
    ASSERT_TRUE(vantor::initSoundSystem(&heap));
    z64test::MountedFolder folder("RES:", 4);
    ASSERT_TRUE(folder.ok());
    // The system shuts down while the folder's file system still exists.
    struct Finalize {
        // Locals are destroyed in reverse order, so this runs before the folder goes away, even
        // when a failed ASSERT leaves the test early.
        ~Finalize() { vantor::finalizeSoundSystem(); }
    } finalize;
    // One looping cue, and a series of one short tone.
    z64test::SoundBank bank;
    z64test::SoundBankCue cue;
    cue.flags = 0x0001;
    z64test::SoundBankEntry entry;
    entry.sampleRate = 48000;
    // 4,800 samples at 48,000 a second last only 0.1 seconds; the loop keeps the cue from running
    // out during the test.
    entry.samples.assign(4800, 8000);
    entry.flags = 0x01;
    entry.loopStart = 0;
    cue.entries.push_back(entry);
    bank.cues.push_back(cue);
    const z64test::SoundBankPayloads payloads = z64test::soundBankPayloads(bank);
    // A bank consists of two files, a header and its data, and both are framed before they are
    // written to the mounted folder.
    for (const auto& [name, bytes] :
         {std::pair{"bank.wh2", z64test::frameBankFile("_HBW", payloads.header)},
          std::pair{"bank.wb2", z64test::frameBankFile("_DBW", payloads.data)}}) {
        std::ofstream out(folder.folder() / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    // Also 0.1 seconds long, at one channel.
    const std::vector<std::int16_t> samples(4800, 4000);
    ASSERT_TRUE(z64test::savePackedList(
        z64test::packedList({{z64test::waveFile(z64test::pcm16Wave(1, 48000, samples))}}),
        folder.folder() / "Series0"));

    SoundEffectPlayer& se = getSoundEffectPlayer();
    VoicePlayer& voices = getVoicePlayer();
    std::int32_t handle = -1;
    // Loads through the mounted RES: name, so the files must have been written before this.
    ASSERT_EQ(se.registerBank("RES:bank.wh2", "RES:bank.wb2", &handle), 0);
    voices.registerSeries(0, "RES:Series0.fp", "RES:Series0.fpl");

    ASSERT_TRUE(voices.play(0, 0));
    // Applies to the play call that follows, so it has to be set first.
    se.setNextDelay(0.5f);
    const std::int32_t v = se.play(0, 0, -1);
    // A negative answer is no voice, and getVoice below needs a real one.
    ASSERT_GE(v, 0);
    EXPECT_EQ(se.getVoice(v)->state(), vantor::VNSoundBuffer::STATE_PENDING);
    // play only queued the request: the slot does not start until the next update.
    EXPECT_FALSE(voices.isSlotPlaying(0));

    // Takes the delay from 0.5 to 0.2 seconds, so the effect must still be pending while the
    // voice, which has no delay, starts.
    vantor::updateSoundSystem(0.3f);
    EXPECT_TRUE(voices.isSlotPlaying(0)) << "the voice started by the update";
    EXPECT_EQ(voices.slot(0)->flags, VoicePlayer::FLAG_PLAYING);
    EXPECT_EQ(se.getVoice(v)->state(), vantor::VNSoundBuffer::STATE_PENDING);
    // 0.6 seconds have now passed, which is more than the 0.5 asked for.
    vantor::updateSoundSystem(0.3f);
    EXPECT_EQ(se.getVoice(v)->state(), vantor::VNSoundBuffer::STATE_PLAYING)
        << "the delay counted down by the frame times";
}

// Notes the address of each object while the system runs, shuts it down, and compares the
// positions at which the heap saw their blocks freed.
TEST_F(SoundSystem, ShutDownReleasesVoicesThenChannelsThenEffectsThenThePlayerAndTheDevice) {
    ASSERT_TRUE(vantor::initSoundSystem(&heap));
    // Where each object's memory lies.
    const VoicePlayer& voices = getVoicePlayer();
    // Gathered beforehand because the shut-down clears the pointers; afterwards the addresses are
    // only compared, never followed.
    std::vector<const void*> voiceBlocks;
    for (std::int32_t s = 0; s < VoicePlayer::kSlotCount; ++s) {
        ASSERT_NE(voices.slot(s)->block, nullptr);
        voiceBlocks.push_back(voices.slot(s)->block);
        voiceBlocks.push_back(voices.slot(s)->streamSet);
    }
    std::vector<const void*> channelPlayers;
    for (int c = 0; c < BgmChannelSet::kChannels; ++c) {
        ASSERT_NE(getBgmChannelSet().channel(c)->player, nullptr);
        channelPlayers.push_back(getBgmChannelSet().channel(c)->player);
    }
    // These three are single objects, so one position each is enough.
    const void* manager = getSoundEffectPlayer().effectManager();
    const void* inMemory = vantor::getSoundInMemoryPlayer();
    const void* device = vantor::getSoundSystemDevice();
    ASSERT_NE(manager, nullptr);

    vantor::finalizeSoundSystem();
    expectObjectsUninitialised();
    EXPECT_EQ(vantor::getSoundAllocator(), nullptr);
    EXPECT_EQ(heap.live(), 0);

    // The position of the last free in a group. An object that was not found counts as -1 and
    // would go unnoticed here, which is why firstOf checks each one.
    auto lastOf = [&](const std::vector<const void*>& objects) {
        int last = -1;
        for (const void* o : objects) last = std::max(last, heap.freedAt(o));
        return last;
    };
    auto firstOf = [&](const std::vector<const void*>& objects) {
        // Larger than any recorded position, so the first object always replaces it.
        int first = 1 << 30;
        for (const void* o : objects) {
            const int at = heap.freedAt(o);
            EXPECT_GE(at, 0);
            first = std::min(first, at);
        }
        return first;
    };
    // The last block of one group against the first of the next: the groups must not overlap at
    // all.
    EXPECT_LT(lastOf(voiceBlocks), firstOf(channelPlayers));
    EXPECT_LT(lastOf(channelPlayers), heap.freedAt(manager));
    EXPECT_LT(heap.freedAt(manager), heap.freedAt(inMemory));
    EXPECT_LT(heap.freedAt(inMemory), heap.freedAt(device));
    // Run for its inner checks as much as for the result: it proves that the voice blocks really
    // were among the recorded frees.
    EXPECT_GE(firstOf(voiceBlocks), 0);

    vantor::finalizeSoundSystem();  // twice is safe
    expectObjectsUninitialised();
}

// Covers the three states of the query: none installed, installed and answering either way, and
// taken out again.
TEST_F(SoundSystem, TheQuitQueryAnswersWhatTheInstalledFunctionSays) {
    // Static so that the lambda can read it without a capture; only a lambda without captures
    // converts to the plain function pointer.
    static bool quitting = false;
    EXPECT_FALSE(vantor::isSoundQuitRequested()) << "none installed: never";
    vantor::setSoundQuitQuery([] { return quitting; });
    EXPECT_FALSE(vantor::isSoundQuitRequested());
    // The answer changes without a new installation, so the function is asked again at each call.
    quitting = true;
    EXPECT_TRUE(vantor::isSoundQuitRequested());
    // The query is process-wide and must not stay installed for later tests.
    vantor::setSoundQuitQuery(nullptr);
    EXPECT_FALSE(vantor::isSoundQuitRequested());
    // A static keeps its value, and a repeated run in the same process expects to start from
    // false.
    quitting = false;
}

}  // namespace sound_system_test
