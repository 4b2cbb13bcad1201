// Talk acting: the tables, the motion and face commands it pushes, the start rule and the
// suppress flags; the mouth tracker's sampling, thresholds and channel stops.
#include "widgets/balloon/balloon_acting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "sound/calls/sound_calls.h"
#include "sound/voice/voice_player.h"
#include "widgets/balloon/balloon_mouth_tracker.h"
#include "widgets/balloon/talk_motion_table.h"
#include "widgets/widget_event_services.h"

namespace balloon_acting_test {

using Words = std::vector<std::int32_t>;

// Drives BalloonActing and BalloonMouthTracker against a fake service layer that records each
// pushed event word for word. The acting tests compare those words with literal expectations; the
// mouth tests set the voice and level of slot 0 by hand and step the tracker one update at a time.
// Voice slots are reached through free functions rather than fixture members, so the fixture
// clears them before and after each test.
constexpr std::int32_t kEnd = BalloonActing::CMD_END;
constexpr std::int32_t kFace = BalloonActing::CMD_FACE;
constexpr std::int32_t kPlay = BalloonActing::CMD_PLAY_MOTION;
constexpr std::int32_t kClear = BalloonActing::CMD_CLEAR_MOTIONS;
constexpr std::int32_t kEmit = BalloonActing::CMD_MOTION_EMIT;

class ActingServices : public WidgetEventServices {
public:
    bool pushEvent(EventRunner* runner, const std::vector<std::int32_t>& words) override {
        // Mirrors a push that fails without a runner; nothing is recorded, so a test counting
        // events would not see it.
        if (runner == nullptr) return false;
        pushed.push_back(words);
        return true;
    }
    std::int32_t charaModelIdOf(std::int32_t characterId) override {
        const auto it = rows.find(characterId);
        // Minus one is what buildMotion reads as "no character data"; zero and above count as a
        // row.
        return it != rows.end() ? it->second : -1;
    }
    std::vector<Words> pushed;
    std::map<std::int32_t, std::int32_t> rows;
};

// The runner is opaque to the widgets: any non-null pointer stands for one.
EventRunner* fakeRunner() {
    // Static, so the address stays valid and is the same on each call. The fake services only
    // compare it with null and never read through it.
    static int token = 0;
    return reinterpret_cast<EventRunner*>(&token);
}

class BalloonActingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Character 7 has model id 0 on purpose of the boundary: buildMotion rejects only negative
        // ids. Character 42, used further down, has no row.
        services.rows = {{7, 0}, {8, 3}, {9, 1}};
        clearVoiceSlots();
    }
    void TearDown() override { clearVoiceSlots(); }

    ActingServices services;
    // Declared after services, so it is destroyed first, while the object it points to still
    // exists.
    ScopedWidgetEventServices scoped{&services};
    BalloonActing acting{fakeRunner()};
};

TEST_F(BalloonActingTest, TablesHaveTheirShape) {
    int silentEnds = 0;
    for (std::int32_t m = 0; m < talk_tables::kMotionCount; ++m) {
        const talk_tables::MotionRow* row = talk_tables::talkMotionRow(m);
        // An assertion that ends the test, because the next lines read through the pointer.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->start[talk_tables::kEmitWord], 1) << m;
        if (row->end[talk_tables::kEmitWord] == -1) ++silentEnds;
    }
    // The other ends, such as those of motions 2 and 109, do send commands.
    EXPECT_EQ(silentEnds, 78);
    EXPECT_EQ(talk_tables::talkMotionRow(-1), nullptr);
    EXPECT_EQ(talk_tables::talkMotionRow(110), nullptr);
    EXPECT_EQ(talk_tables::talkExpressionRow(17), nullptr);
    EXPECT_EQ(talk_tables::talkExpressionRow(-1), nullptr);
}

TEST_F(BalloonActingTest, TellingMotionRowsGiveTheirWords) {
    struct Case {
        std::int32_t motion;
        bool start;
        Words words;
    };
    // Motion 8 shows the group switch: 3 plays in group 68, then 0 and 1 play in group 70. The
    // start of motion 0 clears and emits without playing anything, and an empty list stands for a
    // silent end.
    const Case cases[] = {
        {0, true, {kClear, 7, kEmit, 7, 1}},
        {0, false, {}},
        {1, true, {kClear, 7, kEmit, 7, 1, kPlay, 7, 68, 0, 10, kPlay, 7, 68, 1, 10}},
        {1, false, {}},
        {2, true, {kClear, 7, kEmit, 7, 1, kPlay, 7, 68, 0, 10, kPlay, 7, 68, 1, 10}},
        {2, false, {kClear, 7, kEmit, 7, 1, kPlay, 7, 68, 2, 10}},
        {5, true, {kClear, 7, kEmit, 7, 1, kPlay, 7, 68, 3, 10, kPlay, 7, 47, 0, 10}},
        {5, false, {}},
        {8, true, {kClear, 7, kEmit, 7, 1,  kPlay, 7, 68, 3, 10,
                   kPlay,  7, 70,    0, 10, kPlay, 7, 70, 1, 10}},
        {8, false, {}},
        {109, true, {kClear, 7, kEmit, 7, 1, kPlay, 7, 96, 0, 10, kPlay, 7, 96, 1, 10}},
        {109, false, {kClear, 7, kEmit, 7, 1, kPlay, 7, 96, 2, 10, kPlay, 7, 47, 0, 10}},
    };
    for (const Case& c : cases) {
        // A new instance for each case keeps the record of started motions empty, so no case
        // depends on one before it.
        BalloonActing fresh(fakeRunner());
        Words out;
        // Calling the builder directly bypasses push, which is why the expected words carry no end
        // marker.
        fresh.buildMotion(out, 7, c.motion, c.start);
        EXPECT_EQ(out, c.words) << "motion " << c.motion << (c.start ? " start" : " end");
    }
}

TEST_F(BalloonActingTest, ExpressionsSendTheirTriples) {
    struct Case {
        std::int32_t expression;
        bool start;
        Words words;
    };
    // The -1 words are sent as they stand in the table, not dropped. Expression 0 differs between
    // start and end only in its blend, 0 against 1, and 17 lies past the last row, so nothing is
    // appended.
    const Case cases[] = {
        {5, true, {kFace, 8, -1, -1, -1}}, {5, false, {kFace, 8, -1, -1, -1}},
        {0, true, {kFace, 8, -1, -1, 0}},  {0, false, {kFace, 8, -1, -1, 1}},
        {10, true, {kFace, 8, 6, 6, 12}},  {10, false, {kFace, 8, 6, 6, 13}},
        {16, true, {kFace, 8, 3, 3, 0}},   {17, true, {}},
    };
    for (const Case& c : cases) {
        Words out;
        BalloonActing::buildExpression(out, 8, c.expression, c.start);
        EXPECT_EQ(out, c.words) << c.expression;
    }
    // Through the public call the same five words arrive with the end marker behind them.
    acting.playExpression(8, 5, true);
    ASSERT_EQ(services.pushed.size(), 1u);
    EXPECT_EQ(services.pushed[0], (Words{kFace, 8, -1, -1, -1, kEnd}));
}

TEST_F(BalloonActingTest, OneMotionStartsOncePerCharacterEvenWithAnEndBetween) {
    acting.play(7, 2, -1, true);
    acting.play(7, 2, -1, false);
    acting.play(7, 2, -1, true);
    ASSERT_EQ(services.pushed.size(), 3u);
    // 2 words for the clear, 3 for the emit, 5 for each of the two plays and 1 for the end marker
    // make 16.
    EXPECT_EQ(services.pushed[0].size(), 16u);  // clear, emit, two plays, end
    EXPECT_EQ(services.pushed[1].size(), 11u);  // the end half of motion 2
    // The pair (7, 2) outlived the end, so the repeated start builds nothing and only the marker
    // is pushed.
    EXPECT_EQ(services.pushed[2], (Words{kEnd}));
    // Another motion replaces the started one, after which motion 2 starts again.
    acting.play(7, 1, -1, true);
    acting.play(7, 2, -1, true);
    EXPECT_EQ(services.pushed[3].size(), 16u);
    EXPECT_EQ(services.pushed[4].size(), 16u);
    // One pair is left per character: starting motion 1 removed (7, 2), and starting 2 removed (7,
    // 1).
    EXPECT_EQ(acting.started(), (std::vector<std::pair<std::int32_t, std::int32_t>>{{7, 2}}));
}

TEST_F(BalloonActingTest, CharactersWithoutRowsGetNoMotionCommands) {
    acting.play(42, 2, 1, true);
    ASSERT_EQ(services.pushed.size(), 1u);
    // Only the motion builder asks for a character row, so the face command of expression 1 still
    // goes out.
    EXPECT_EQ(services.pushed[0], (Words{kFace, 42, -1, -1, 8, kEnd}));
    EXPECT_TRUE(acting.started().empty());
}

TEST_F(BalloonActingTest, SuppressFlagsAndMissingRunnerPushNothing) {
    acting.setSuppressMotions(true);
    acting.play(7, 2, 3, true);
    // One flag drops its own half; the event is still pushed with the other half in it.
    ASSERT_EQ(services.pushed.size(), 1u);
    EXPECT_EQ(services.pushed[0], (Words{kFace, 7, -1, -1, 4, kEnd}));

    acting.setSuppressExpressions(true);
    acting.play(7, 2, 3, true);
    acting.playExpression(7, 3, true);
    EXPECT_EQ(services.pushed.size(), 1u);

    acting.setSuppressMotions(false);
    acting.playExpression(7, 3, true);
    EXPECT_EQ(services.pushed.size(), 1u);
    acting.play(7, 1, 3, true);  // motions only
    ASSERT_EQ(services.pushed.size(), 2u);
    // Motion 1 opens with a clear because the suppressed calls never reached buildMotion and
    // recorded no start.
    EXPECT_EQ(services.pushed[1].front(), kClear);

    BalloonActing plain(nullptr);
    plain.play(7, 2, 3, true);
    plain.playExpression(7, 3, true);
    EXPECT_EQ(services.pushed.size(), 2u);
    // The runner check comes before any building, so the start is not recorded either.
    EXPECT_TRUE(plain.started().empty());
}

TEST_F(BalloonActingTest, OutOfRangeValuesAreLeftOut) {
    acting.play(7, 110, 17, true);
    acting.play(7, -1, -1, false);
    // Out-of-range values are skipped one by one, yet each call still pushes its event, here just
    // the marker.
    EXPECT_EQ(services.pushed, (std::vector<Words>{{kEnd}, {kEnd}}));
}

// ---- Mouth tracker ------------------------------------------------------------------------------

class MouthTrackerTest : public BalloonActingTest {
protected:
    void SetUp() override {
        BalloonActingTest::SetUp();
        // The tracker gets the base fixture's acting object, which outlives it because base
        // members are destroyed after derived ones.
        tracker.setActing(&acting);
    }
    void TearDown() override {
        // Runs before the base clears the voice slots, while acting and the services are still in
        // place.
        tracker.reset();
        BalloonActingTest::TearDown();
    }
    // Voice 300 on slot 0, playing at the level; channel 0 follows it with the characters.
    void speak(std::vector<std::int32_t> characters, float level) {
        playVoice(300, 0);
        setVoiceSlotPlaying(0, true);
        setVoiceSlotLevel(0, level);
        BalloonMouthTracker::Channel record;
        for (const std::int32_t c : characters)
            record.entries.emplace_back(c, BalloonMouthTracker::MOUTH_STARTED);
        record.voice = 300;
        // Expression 0 gives start and end events that differ in one word, blend 0 against 1, so
        // the tests can tell them apart.
        record.expression = 0;
        tracker.start(0, record);
    }
    std::size_t countWords(const Words& words) const {
        std::size_t n = 0;
        for (const Words& w : services.pushed) n += w == words ? 1 : 0;
        return n;
    }

    BalloonMouthTracker tracker;
};

TEST_F(MouthTrackerTest, FullLevelStartsAtOnceAndFiveQuietFramesEnd) {
    speak({7}, 1.0f);
    tracker.update();
    EXPECT_EQ(services.pushed, (std::vector<Words>{{kFace, 7, -1, -1, 0, kEnd}}));
    setVoiceSlotLevel(0, 0.001f);
    // Four quiet updates must add nothing; the fifth, below, sends the end.
    for (int i = 0; i < 4; ++i) tracker.update();
    EXPECT_EQ(services.pushed.size(), 1u);
    tracker.update();
    ASSERT_EQ(services.pushed.size(), 2u);
    EXPECT_EQ(services.pushed[1], (Words{kFace, 7, -1, -1, 1, kEnd}));
    EXPECT_EQ(tracker.channel(0).entries[0].second, BalloonMouthTracker::MOUTH_CLOSED);
}

TEST_F(MouthTrackerTest, EachEntryStillClosedSendsForTheWholeChannel) {
    speak({7, 8}, 1.0f);
    tracker.update();
    // Two closed entries each send the start for both characters, so each character's face command
    // is counted twice.
    EXPECT_EQ(countWords({kFace, 7, -1, -1, 0, kEnd}), 2u);
    EXPECT_EQ(countWords({kFace, 8, -1, -1, 0, kEnd}), 2u);
    // A zero level ends at once.
    setVoiceSlotLevel(0, 0.0f);
    tracker.update();
    EXPECT_EQ(countWords({kFace, 7, -1, -1, 1, kEnd}), 2u);
}

TEST_F(MouthTrackerTest, MeanLevelThresholds) {
    struct Case {
        float level;
        std::int32_t state;
        std::size_t starts;
    };
    // The levels sit on both sides of each bound: 0.005 stays closed and 0.006 talks, 10000 still
    // talks and 10001 is loud.
    const Case cases[] = {
        {0.005f, BalloonMouthTracker::MOUTH_CLOSED, 0},
        {0.006f, BalloonMouthTracker::MOUTH_TALKING, 1},
        {10000.0f, BalloonMouthTracker::MOUTH_TALKING, 1},
        {10001.0f, BalloonMouthTracker::MOUTH_LOUD, 1},
    };
    for (const Case& c : cases) {
        services.pushed.clear();
        speak({7}, c.level);
        // Starting over a channel left active by the previous case pushes its end events, which
        // must not enter the counts.
        services.pushed.clear();  // the stop of the channel before
        for (int i = 0; i < 5; ++i) tracker.update();
        EXPECT_EQ(tracker.channel(0).entries.at(0).second, c.state) << c.level;
        EXPECT_EQ(countWords({kFace, 7, -1, -1, 0, kEnd}), c.starts) << c.level;
    }
}

TEST_F(MouthTrackerTest, AnotherVoiceOnTheSlotStopsTheChannel) {
    speak({7}, 1.0f);
    tracker.update();
    // The channel still holds voice 300, so the next update finds a different voice on the slot,
    // sends the end expression and empties the channel.
    playVoice(301, 0);
    tracker.update();
    EXPECT_EQ(services.pushed.back(), (Words{kFace, 7, -1, -1, 1, kEnd}));
    EXPECT_EQ(tracker.channel(0).voice, -1);
    EXPECT_TRUE(tracker.channel(0).entries.empty());

    // A record without a voice or without entries leaves the channel empty.
    BalloonMouthTracker::Channel record;
    // This record has a voice but no entries, so channel 1 stays at -1.
    record.voice = 5;
    tracker.start(1, record);
    EXPECT_EQ(tracker.channel(1).voice, -1);
    speak({7}, 1.0f);
    tracker.stopByVoice(300);
    EXPECT_EQ(tracker.channel(0).voice, -1);
}

}  // namespace balloon_acting_test
