// The event's sound commands run from writer-made scripts on a real game-mode manager's runner,
// seen through the sound call hook: voices (with a seeded pick), sound effects with their one-shot
// settings and the event's ring of played effects, and the music rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/modes/game_mode_manager.h"
#include "event/script/event.h"
#include "event/script/event_data.h"
#include "event/script/event_runner.h"
#include "event/script/event_runner_test_support.h"
#include "platform/win32/win32.h"
#include "save/state/event_bridges.h"
#include "sound/bgm/bgm_channel_set.h"
#include "sound/calls/sound_calls.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/event_script_writer.h"
#include "widgets/screen/button_help.h"

namespace event_sound_commands_test {

using runner_test::Lines;
using runner_test::Words;
using z64test::eventCommand;

constexpr float kFrame = 1.0f / 60.0f;
constexpr std::int32_t kTimedWait = 0x70000001;
constexpr std::int32_t kPlaySe = 0x75100001;
constexpr std::int32_t kStopSe = 0x75100002;

Lines* g_soundLines = nullptr;
void keepSoundLine(const char* line) {
    if (g_soundLines != nullptr) g_soundLines->emplace_back(line);
}

Words playSe(std::int32_t id) { return eventCommand(kPlaySe, {id}); }
Words stopSe(std::int32_t id) { return eventCommand(kStopSe, {id}); }

class SoundCommandsTest : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        RootFolderTest::SetUp();
        if (HasFatalFailure()) return;
        resetSound();
        g_soundLines = &lines;
        setSoundCallHook(&keepSoundLine);
        manager = std::make_unique<GameModeManager>();
        bridge = std::make_unique<runner_test::ManagerBridge>(*manager);
        setEventBridgeServices(bridge.get());
    }
    void TearDown() override {
        manager.reset();
        setEventBridgeServices(nullptr);
        setSoundCallHook(nullptr);
        g_soundLines = nullptr;
        resetSound();
        win32::srand(1);
        delete ButtonHelp::instance();
        RootFolderTest::TearDown();
    }
    static void resetSound() {
        setSePitch(0.0f);
        setNextSeVolume(1.0f);
        setNextSePan(64.0f);
        setNextSeDelay(0.0f);
        getBgmChannelSet().reset();
        resetSoundCallsForTest();
    }

    EventRunner& runner() { return *manager->getEventRunner(); }

    // Starts the commands as one script and runs frames until it ends, or, with hold, until
    // only the long wait put after them is left (the event then still exists).
    void run(const std::vector<Words>& commands, bool hold = false) {
        std::vector<Words> script = commands;
        if (hold) script.push_back(eventCommand(kTimedWait, {6000}));
        runner_test::writeCommandScript(folder, "test/sound.ebd", script);
        ASSERT_TRUE(runner().startScriptFile(-1, "test/sound.ebd", 0));
        lines.clear();
        for (int i = 0; i < 5 && runner().isRunning(); ++i) ASSERT_TRUE(manager->update(kFrame));
        ASSERT_EQ(runner().isRunning(), hold);
    }
    // The lines of one kind ("playSe", "stopSe", ...).
    Lines linesOf(const std::string& call) const { return runner_test::linesOf(lines, call + " "); }
    EventData& eventData() { return runner().currentEvent()->data(); }

    Lines lines;
    std::unique_ptr<GameModeManager> manager;
    std::unique_ptr<runner_test::ManagerBridge> bridge;
};

// ---- Voices ---------------------------------------------------------------------------------

TEST_F(SoundCommandsTest, VoicesPlayOnSlotZeroAndTheRangePicksWithTheSeededGenerator) {
    struct Case {
        Words command;
        const char* line;
    };
    const Case cases[] = {
        {eventCommand(0x7500001F, {1200}), "playVoice 1200 0"},
        {eventCommand(0x7500001F), "playVoice -1 0"},
        {eventCommand(0x75000020, {1200}), "playVoice 1200 0"},
        {eventCommand(0x75000020, {1200, 1}), "playVoice 1200 0"},
        {eventCommand(0x75000020, {1200, 0}), "playVoice 1200 0"},
        {eventCommand(0x75000020, {1200, -4}), "playVoice 1200 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        run({c.command});
        EXPECT_EQ(lines, Lines{c.line});
    }

    // {100, 3} many times: 100, 101 or 102, following the generator's draws from its seed.
    constexpr int kPlays = 24;
    win32::srand(20261216);
    Lines expected;
    for (int i = 0; i < kPlays; ++i) {
        expected.push_back("playVoice " + std::to_string(100 + win32::rand() % 3) + " 0");
    }
    std::vector<Words> commands(kPlays, eventCommand(0x75000020, {100, 3}));
    win32::srand(20261216);
    run(commands);
    EXPECT_EQ(lines, expected);
    for (const char* voice : {"playVoice 100 0", "playVoice 101 0", "playVoice 102 0"}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), voice), lines.end()) << voice;
    }
}

// ---- Sound effects --------------------------------------------------------------------------

TEST_F(SoundCommandsTest, ASoundEffectSetsVolumePitchPanAndDelayInThatOrderThenPlays) {
    struct Case {
        Words command;
        Lines calls;
    };
    const Lines defaults12 = {"setNextSeVolume 1", "setSePitch 0", "setNextSePan 64",
                              "setNextSeDelay 0", "playSe 12"};
    const Case cases[] = {
        {eventCommand(0x75100001, {12}), defaults12},
        {eventCommand(0x75100008, {12}), defaults12},
        {eventCommand(0x75100009, {12}), defaults12},
        {eventCommand(0x7510000A, {12}), defaults12},
        {eventCommand(0x75100001),
         {"setNextSeVolume 1", "setSePitch 0", "setNextSePan 64", "setNextSeDelay 0", "playSe 0"}},
        // id, delay, volume, pan, pitch, each but the id in hundredths.
        {eventCommand(0x75100001, {271, 50, 75, 3200, -25}),
         {"setNextSeVolume 0.75", "setSePitch -0.25", "setNextSePan 32", "setNextSeDelay 0.5",
          "playSe 271"}},
        {eventCommand(0x7510000A, {5, 125}),
         {"setNextSeVolume 1", "setSePitch 0", "setNextSePan 64", "setNextSeDelay 1.25",
          "playSe 5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(runner_test::hexWord(c.command[0]));
        run({c.command}, true);
        EXPECT_EQ(lines, c.calls);
        // The first slot of the ring remembers it.
        const EventData::SoundEffectSlot& slot = eventData().soundEffectRing()[0];
        const std::int32_t id = c.command.size() > 1 ? c.command[1] : 0;
        EXPECT_EQ(slot.playedId, id);
        EXPECT_EQ(slot.requestedId, id);
        EXPECT_EQ(eventData().nextSoundEffectSlot(), 1);
        runner().finishCurrentEvent();
    }
}

TEST_F(SoundCommandsTest, TheRingRemembersTenEffectsAndStopsTheMostRecentOfAnId) {
    // Eleven plays: the first (7) is overwritten, so stopping 7 stops nothing.
    std::vector<Words> eleven{playSe(7)};
    for (std::int32_t id = 20; id < 30; ++id) eleven.push_back(playSe(id));
    eleven.push_back(stopSe(7));
    eleven.push_back(stopSe(25));
    run(eleven, true);
    EXPECT_EQ(linesOf("playSe").size(), 11u);
    EXPECT_EQ(linesOf("stopSe"), Lines{"stopSe 25"});
    EXPECT_EQ(eventData().nextSoundEffectSlot(), 1);
    EXPECT_EQ(eventData().soundEffectRing()[0].requestedId, 29);
    runner().finishCurrentEvent();

    // Id 3 in slot 9 (tenth play) and again in slot 1 (twelfth): the stops go backwards from the
    // slot before the next index across the wrap, each forgetting the slot it stopped.
    std::vector<Words> plays;
    for (std::int32_t id : {40, 41, 42, 43, 44, 45, 46, 47, 48, 3, 49, 3})
        plays.push_back(playSe(id));
    plays.push_back(stopSe(3));
    run(plays, true);
    EXPECT_EQ(linesOf("stopSe"), Lines{"stopSe 3"});
    auto& ring = eventData().soundEffectRing();
    EXPECT_EQ(eventData().nextSoundEffectSlot(), 2);
    EXPECT_EQ(ring[1].playedId, -1);
    EXPECT_EQ(ring[9].playedId, 3);
    EXPECT_EQ(ring[0].playedId, 49);
    runner().finishCurrentEvent();

    plays.push_back(stopSe(3));
    plays.push_back(stopSe(3));
    run(plays, true);
    EXPECT_EQ(linesOf("stopSe"), (Lines{"stopSe 3", "stopSe 3"}));
    EXPECT_EQ(eventData().soundEffectRing()[1].playedId, -1);
    EXPECT_EQ(eventData().soundEffectRing()[9].playedId, -1);
    runner().finishCurrentEvent();

    // An effect whose play answered a negative id is not remembered as playing; a fresh event
    // remembers nothing.
    run({playSe(-4), stopSe(-4), stopSe(0)});
    EXPECT_EQ(linesOf("stopSe"), Lines{});
}

// ---- Music ----------------------------------------------------------------------------------

TEST_F(SoundCommandsTest, MusicRowsTakeHundredthsAndChannelZeroByDefault) {
    struct Case {
        Words command;
        Lines calls;
    };
    const Case cases[] = {
        // music, volume, setting, channel.
        {eventCommand(0x75100003, {150, 50, 1, 1}),
         {"setBgmStartInFrames 1 1", "setBgmStartVolume 0.5 1", "playBgm 150 1"}},
        {eventCommand(0x75100003, {150, 120}),
         {"setBgmStartInFrames 0 0", "setBgmStartVolume 1.2 0", "playBgm 150 0"}},
        {eventCommand(0x75100003),
         {"setBgmStartInFrames 0 0", "setBgmStartVolume 0 0", "playBgm 0 0"}},
        {eventCommand(0x75100004, {1}), {"stopBgmNow 1"}},
        {eventCommand(0x75100004), {"stopBgmNow 0"}},
        // seconds, channel.
        {eventCommand(0x75100005, {150, 1}), {"stopBgm 1.5 1"}},
        {eventCommand(0x75100005), {"stopBgm 0 0"}},
        {eventCommand(0x75100006, {25, 1}), {"fadeInBgm 0.25 1"}},
        {eventCommand(0x75100006), {"fadeInBgm 0 0"}},
        // volume, seconds, channel.
        {eventCommand(0x75100007, {50, 200, 1}), {"fadeBgmVolume 2 0.5 1"}},
        {eventCommand(0x75100007, {30}), {"fadeBgmVolume 0 0.3 0"}},
        {eventCommand(0x75100007), {"fadeBgmVolume 0 0 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calls.back());
        run({c.command});
        EXPECT_EQ(lines, c.calls);
    }

    // The start settings wait on their channel for its next start.
    getBgmChannelSet().reset();
    run({eventCommand(0x75100003, {7, 40, 1, 1})});
    ASSERT_NE(getBgmChannelSet().channel(1), nullptr);
    EXPECT_EQ(getBgmChannelSet().channel(1)->startVolume, 0.4f);
    EXPECT_EQ(getBgmChannelSet().channel(1)->startInFrames, 1);
    EXPECT_EQ(getBgmChannelSet().channel(0)->startInFrames, 0);
    EXPECT_EQ(getBgmNumber(1), 7);
}

}  // namespace event_sound_commands_test
