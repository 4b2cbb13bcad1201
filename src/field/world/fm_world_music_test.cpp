// The field world's music and environment loop, read through the sound calls: the music choice
// as one table, the start that keeps the same piece, the cross-fades, the loop's fade back in,
// the one-second wait and the rain loops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/env/environment_manager.h"
#include "field/world/field_time.h"
#include "field/world/field_world_hooks.h"
#include "field/world/fm_world.h"
#include "field/world/fm_world_test_support.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "sound/bgm/bgm_channel_set.h"

namespace fm_world_test {
namespace {

// The music choice reads story progress, the calendar day and the time zone, which free functions
// hold outside the world, so both ends of a test put them back to the same start: no progress, day
// 0, time zone 1.
class WorldMusicTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        resetEventProgress();
        setCalendarDay(0);
        setTimeZone(1);
    }
    void TearDown() override {
        resetEventProgress();
        setCalendarDay(0);
        setTimeZone(1);
        WorldTest::TearDown();
    }
    // While a first-play flag is clear, adjustMapMusic answers the number plus one, so piece 4 at
    // period 0 would give 5 and not 4. Setting the flags leaves the table test with the other
    // rules alone.
    static void allFirstPlaysDone() {
        for (bool& done : fieldWorldHooks().firstPlayDone) done = true;
    }
};

TEST_F(WorldMusicTest, TheChoiceFollowsTheStoryThePeriodTheWeekdayAndTheWorkFlags) {
    struct Case {
        const char* name;
        std::int32_t music, period, day;
        bool event461;
        std::int32_t flag14, flag15;
        std::int32_t expected;
    };
    // The rows also fix which rule wins. With both flags at 1 the day 9 row expects 168, so flag
    // 14 goes before flag 15. The last row turns on event 461 and both flags, and 20 still comes
    // back unchanged, because the rules go by piece number.
    const Case cases[] = {
        {"0 stays before event 461", 0, 1, 0, false, 0, 0, 0},
        {"0 becomes 2 after event 461", 0, 1, 0, true, 0, 0, 2},
        {"4 at period 0", 4, 0, 0, false, 0, 0, 4},
        {"4 at period 1", 4, 1, 0, false, 0, 0, 6},
        {"4 at period 2", 4, 2, 0, false, 0, 0, 8},
        {"4 at period 3", 4, 3, 0, false, 0, 0, 4},
        {"13 on weekday 3", 13, 1, 3, false, 0, 0, 13},
        {"13 on weekday 4", 13, 1, 4, false, 0, 0, 191},
        {"13 with flag 14", 13, 1, 3, false, 1, 0, 168},
        {"13 on weekday 4 with flag 14", 13, 1, 9, false, 1, 1, 168},
        {"13 with flag 15", 13, 1, 3, false, 0, 1, 172},
        {"191 with flag 15", 191, 1, 0, false, 0, 1, 172},
        {"flag 14 other than 1", 13, 1, 3, false, 2, 0, 13},
        {"another piece", 20, 1, 4, true, 1, 1, 20},
    };
    allFirstPlaysDone();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Event 461 is set below but not cleared there, so this reset is what keeps one row's
        // progress out of the next.
        resetEventProgress();
        setTimeZone(c.period);
        setCalendarDay(c.day);
        if (c.event461) setEventExecuted(461, true);
        setEventFlag(14, c.flag14);
        setEventFlag(15, c.flag15);
        EXPECT_EQ(adjustMapMusic(c.music), c.expected);
    }
}

TEST_F(WorldMusicTest, AFirstPlayNumberIsHeardInItsFirstVersionOnce) {
    for (std::int32_t music : {0, 2, 4, 6, 8, 10}) {
        SCOPED_TRACE(music);
        // Period 0 and no story progress leave these numbers alone: at period 1 piece 4 would
        // become 6, and after event 461 piece 0 would become 2. What remains is the first-play
        // step.
        setTimeZone(0);
        // The first call uses up the flag, so the order of these two lines matters: 4 gives 5,
        // then 4.
        EXPECT_EQ(adjustMapMusic(music), music + 1);
        EXPECT_EQ(adjustMapMusic(music), music);
    }
    for (std::int32_t music : {1, 12, 168, 191}) EXPECT_EQ(adjustMapMusic(music), music);
}

TEST_F(WorldMusicTest, TheMapsDayOrNightMusicIsPendingUntilTheStart) {
    FMWorld& w = enterPlain();
    setTimeZone(3);
    w.selectMapBgm();
    EXPECT_EQ(w.pendingMusic, 17) << "map 20's night column";
    // Period 2 differs from period 3 here: it takes 20 from the day column, and the new choice
    // replaces the 17 that was still waiting.
    setTimeZone(2);
    w.selectMapBgm();
    EXPECT_EQ(w.pendingMusic, 20);
    EXPECT_TRUE(soundLines().empty()) << "choosing plays nothing";
    w.flushPendingBgm();
    EXPECT_EQ(soundLines(), (std::vector<std::string>{"playBgm 20 0"}));
    EXPECT_EQ(w.pendingMusic, -1);
    soundLines().clear();
    // The first flush put pendingMusic back to -1, the mark for nothing waiting, so a second one
    // has no piece to start.
    w.flushPendingBgm();
    EXPECT_TRUE(soundLines().empty()) << "nothing pending";
    // A map outside the table keeps the pending music.
    w.currentMap = -1;
    // 33 is neither of map 20's two pieces, so finding it unchanged shows that no column was read.
    w.pendingMusic = 33;
    w.selectMapBgm();
    EXPECT_EQ(w.pendingMusic, 33);
}

TEST_F(WorldMusicTest, TheStartKeepsThePieceThatPlaysAndCrossFadesWhereItShould) {
    FMWorld& w = enterPlain();
    struct Case {
        const char* name;
        std::int32_t playing, pending;
        bool environmentChange;
        std::int32_t map;  // the map in use
        std::vector<std::string> expected;
    };
    // Piece 7 is the first version of 6, so a pending 6 counts as already playing and is dropped
    // without a call. A cross-fade needs either the 16 to 17 pair or an environment change on a
    // map whose table entry allows it; map 400 has no entry and gets a plain start.
    const std::vector<Case> cases = {
        {"6 while 7 plays", 7, 6, false, kPlainMap, {}},
        {"the same number", 20, 20, false, kPlainMap, {}},
        {"a field track to another", 20, 21, false, kPlainMap, {"playBgm 21 0"}},
        {"world-map 16 to 17", 16, 17, false, kPlainMap, {"crossFadeBgm 17 3 0"}},
        {"the environment changed on a map without the byte",
         20,
         21,
         true,
         kPlainMap,
         {"playBgm 21 0"}},
        {"the environment changed on a cross-fading map", 20, 21, true, 0, {"crossFadeBgm 21 3 0"}},
        {"a map in use outside the table", 20, 21, true, 400, {"playBgm 21 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        getBgmChannelSet().reset();
        playBgm(c.playing, 0, -1, -1, true, false);
        getBgmChannelSet().play(0, c.playing, true);
        // The start compares the pending number with what channel 0 plays. If the setup had left
        // the channel silent, a row that expects no call would fail for the wrong reason, so these
        // checks stop the test first.
        ASSERT_EQ(getBgmNumber(0), c.playing);
        ASSERT_TRUE(isBgmPlaying(0));
        sound->environmentChange = c.environmentChange;
        w.overrideMap = c.map;
        // The setup above may log its own playBgm, so the log is emptied just before the flush
        // under test.
        soundLines().clear();
        w.pendingMusic = c.pending;
        w.flushPendingBgm();
        EXPECT_EQ(soundLines(), c.expected);
        EXPECT_EQ(w.pendingMusic, -1);
    }
    w.overrideMap = -1;
    sound->environmentChange = false;
    getBgmChannelSet().reset();
}

TEST_F(WorldMusicTest, AFadedLoopWaitsOneSecondAndFadesBackIn) {
    FMWorld& w = enterPlain();
    ASSERT_EQ(w.environmentLoop, 796);
    // A period change: the loop fades out and the wait begins.
    sound->environmentChange = true;
    w.stopEnvironmentSound();
    EXPECT_EQ(soundLines(), (std::vector<std::string>{"setEnvVolume 0 1"}));
    EXPECT_TRUE(w.environmentWait);
    EXPECT_EQ(w.environmentLoop, 796);
    // During the wait nothing chooses a loop.
    soundLines().clear();
    w.selectEnvironmentSound();
    // The wait holds back a direct request as well as the map's choice; 797 must not replace the
    // 796 that is still recorded.
    w.playEnvironmentSound(797, 0.3f);
    EXPECT_TRUE(soundLines().empty());
    // Two half-second frames make up the wait: after the first the timer stands at 0.5 and nothing
    // sounds, and the second reaches 1.0, which ends the wait, zeroes the timer and chooses the
    // loop again.
    w.update(0.5f);
    EXPECT_TRUE(w.environmentWait);
    EXPECT_TRUE(soundLines().empty());
    w.update(0.5f);
    EXPECT_FALSE(w.environmentWait);
    EXPECT_FLOAT_EQ(w.environmentWaitTimer, 0.0f);
    // The same loop fades back to its volume instead of starting again.
    EXPECT_EQ(soundLines(), (std::vector<std::string>{"setEnvVolume 0.3 1"}));
    // The fade flag is used up by the fade back, which is why the next call for the same loop
    // changes the volume with a time of 0.
    EXPECT_FALSE(w.environmentFade);
    EXPECT_EQ(w.environmentLoop, 796);
    // Without a fade the same loop is set to its volume at once.
    soundLines().clear();
    w.playEnvironmentSound(796, 0.5f);
    EXPECT_EQ(soundLines(), (std::vector<std::string>{"setEnvVolume 0.5 0"}));
}

TEST_F(WorldMusicTest, AnotherLoopAfterTheFadeStartsAtTheFadedVolume) {
    FMWorld& w = enterPlain();
    sound->environmentChange = true;
    w.stopEnvironmentSound();
    w.update(1.0f);
    ASSERT_FALSE(w.environmentWait);
    soundLines().clear();
    // The update above already faded 796 back in and cleared this flag, so it is set by hand to
    // bring back the faded state.
    w.environmentFade = true;
    w.playEnvironmentSound(797, 0.3f);
    // The recorded loop is stopped, then the new one fades in from the faded channel.
    EXPECT_EQ(soundLines(),
              (std::vector<std::string>{"stopSe 796", "setEnvStartVolume 0.3", "playSe 797"}));
    EXPECT_EQ(w.environmentLoop, 797);
    soundLines().clear();
    // A loop number of -1 asks for silence: the recorded loop stops, nothing starts and the record
    // becomes -1.
    w.playEnvironmentSound(-1, 1.0f);
    EXPECT_EQ(soundLines(), (std::vector<std::string>{"stopSe 797"}));
    EXPECT_EQ(w.environmentLoop, -1);
}

TEST_F(WorldMusicTest, TheWeatherLoopComesFirstAndTheRainLoopsStopWithoutOne) {
    FMWorld& w = enterPlain();
    // Rain: the environment's new sky asks the world for its loop.
    soundLines().clear();
    w.environment()->setSky(8, true);
    EXPECT_EQ(soundLines(),
              (std::vector<std::string>{"stopSe 796", "setEnvStartVolume 1", "playSe 798"}));
    EXPECT_EQ(w.environmentLoop, 798);
    soundLines().clear();
    // While the weather has its own loop, the map's choice returns without a call, so 796 cannot
    // replace the rain's 798.
    w.selectEnvironmentSound();
    EXPECT_TRUE(soundLines().empty()) << "the weather has a loop";
    // Clear without the map's loop: the rain loop stops.
    w.environment()->setSky(6, false);
    EXPECT_EQ(soundLines(), (std::vector<std::string>{"stopSe 798"}));
    ASSERT_EQ(w.environment()->getWeatherSoundId(), -1);

    struct Case {
        std::int32_t loop;
        bool chooseMap;
        std::vector<std::string> expected;
    };
    // With no weather loop, 798 and 809 count as leftover rain loops and are stopped, while 796
    // belongs to the map and is left alone. When the map's choice is asked for too, 796 starts at
    // volume 0.3 right after the stop.
    const std::vector<Case> cases = {
        {798, false, {"stopSe 798"}},
        {809, false, {"stopSe 809"}},
        {798, true, {"stopSe 798", "setEnvStartVolume 0.3", "playSe 796"}},
        {796, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loop);
        // The number is written straight into the record without playing anything, so the log
        // holds just what the refresh does.
        w.environmentLoop = c.loop;
        soundLines().clear();
        w.refreshEnvironmentSound(c.chooseMap);
        EXPECT_EQ(soundLines(), c.expected);
    }
}

TEST_F(WorldMusicTest, TheClockReachesTheWorldsMusicAndLoop) {
    FMWorld& w = enterPlain();
    // Piece 17 plays first so that the day piece 20 is a different number; had 20 been playing,
    // the flush would keep it and log nothing.
    playBgm(17, 0, -1, -1, true, false);
    setTimeZone(2);
    soundLines().clear();
    selectMapBgm();
    EXPECT_EQ(w.pendingMusic, 20);
    flushPendingBgm();
    EXPECT_EQ(soundLines(), (std::vector<std::string>{"playBgm 20 0"}));
    setEnvironmentChanged();
    EXPECT_TRUE(sound->environmentChange);
    soundLines().clear();
    // The free functions take no world and still reach this one. The change flag set just before
    // makes the refresh fade the loop out and begin the wait instead of stopping it.
    refreshMusicObjects();
    EXPECT_EQ(soundLines(), (std::vector<std::string>{"setEnvVolume 0 1"}));
    EXPECT_TRUE(w.environmentWait);
}

}  // namespace
}  // namespace fm_world_test
