// The event bridges over recording services: empty answers without a manager, the projection
// query's words, its screen bounds and the first answered actor.
#include "save/state/event_bridges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Answers every query from a table by actor (word 1); records the queries.
class ProjectionServices : public EventBridgeServices {
public:
    bool hasGameModeManager() override { return true; }
    // Word 1 picks the row. The position is copied even when the row says not found, so a test can
    // see whether a caller wrongly uses it. An actor without a row gets the default answer.
    GameModeQueryAnswer queryValue(const GameModeCommand& words) override {
        // Copied into a plain vector, which the tests compare with the expected word lists.
        queries.emplace_back(words.begin(), words.end());
        GameModeQueryAnswer answer;
        if (words.size() >= 2) {
            for (const Entry& e : table) {
                if (e.actor != words[1]) continue;
                answer.found = e.found;
                for (int i = 0; i < 4; ++i) answer.position[i] = e.position[i];
            }
        }
        return answer;
    }
    bool isEventRunning() override { return true; }
    bool isCommandWaiting(const GameModeCommand&) override { return true; }
    // Accepts a single opening word, so a true answer shows that the command itself arrived here.
    bool offerEventCommand(const GameModeCommand& words) override {
        return !words.empty() && words[0] == 0x75200002;
    }

    struct Entry {
        std::int32_t actor;
        bool found;
        float position[4];
    };
    std::vector<Entry> table;
    std::vector<std::vector<std::int32_t>> queries;
};

class EventBridges : public ::testing::Test {
protected:
    // The tests install a services object that is local to their body, so the pointer is dropped
    // before the next test starts.
    void TearDown() override { setEventBridgeServices(nullptr); }
};

// Installs no services at all, so the answers come from the state the fixture leaves behind.
TEST_F(EventBridges, WithoutAManagerEveryFunctionAnswersEmpty) {
    const float offset[3] = {1.0f, 2.0f, 3.0f};
    GameModeCommand words;
    words.push_back(0x76000011);
    EXPECT_FALSE(isEventRunningViaGameMode());
    EXPECT_FALSE(isCommandWaitingViaGameMode(words));
    EXPECT_FALSE(offerEventCommandViaGameMode(words));
    // The path is not null, so the false comes from the services and not from the bridge's own
    // null check.
    EXPECT_FALSE(startScriptFileViaGameMode("parts/p000.ebd"));
    EXPECT_EQ(findGameModeViaManager(0), nullptr);
    const GameModeQueryAnswer answer = queryGameModeValue(words);
    EXPECT_FALSE(answer.found);
    EXPECT_EQ(answer.value, 0);
    // The empty position 0, 0 would pass the bounds, so this false depends on the manager check.
    EXPECT_FALSE(isActorOnScreen(5, 4));
    const ScreenPoint points[] = {projectActorToScreen(5, 4),
                                  projectActorPointToScreen(5, offset, 4),
                                  projectFirstActorToScreen({5, 6}, offset, 4)};
    for (const ScreenPoint& p : points) {
        for (float v : p.v) EXPECT_EQ(v, 0.0f);
    }
    runEventCommandViaGameMode(words, 0.5f, true);  // harmless
}

TEST_F(EventBridges, ProjectionQueryWordsAndHundredths) {
    ProjectionServices services;
    setEventBridgeServices(&services);
    // Covers truncation and sign: 1.5 becomes 150, -25 becomes -2500, and 0.019 scales to about
    // 1.9 and becomes 1.
    const float offset[3] = {1.5f, -25.0f, 0.019f};
    projectActorPointToScreen(7, offset, 4);
    projectActorToScreen(8, 2);
    isActorOnScreen(9, 4);
    ASSERT_EQ(services.queries.size(), 3u);
    EXPECT_EQ(services.queries[0], (std::vector<std::int32_t>{0x76000011, 7, 4, 150, -2500, 1}));
    // projectActorToScreen sends its zero offset as three words, unlike the on-screen test below,
    // whose query stops after the point.
    EXPECT_EQ(services.queries[1], (std::vector<std::int32_t>{0x76000011, 8, 2, 0, 0, 0}));
    EXPECT_EQ(services.queries[2], (std::vector<std::int32_t>{0x76000011, 9, 4}));

    struct Case {
        float value;
        std::int32_t words;
    };
    // The last rows leave the 32-bit range: 3.0e8 times 100 is 3e10, so each sign ends at its own
    // limit, and infinity ends at the upper one.
    const Case cases[] = {
        {0.0f, 0},
        {-0.009f, 0},  // truncated toward zero
        {12.345f, 1234},
        {-7.5f, -750},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {3.0e8f, 2147483647},
        {-3.0e8f, -2147483647 - 1},
        {std::numeric_limits<float>::infinity(), 2147483647},
    };
    for (const Case& c : cases) EXPECT_EQ(eventBridgeHundredths(c.value), c.words) << c.value;
}

TEST_F(EventBridges, OnScreenBoundsAreInclusive) {
    ProjectionServices services;
    setEventBridgeServices(&services);
    struct Case {
        float x, y;
        bool onScreen;
    };
    // The corners 0, 0 and 1280, 720 count as on screen, and half a unit beyond does not. The NaN
    // row has a valid y, so x alone must reject it.
    const Case cases[] = {
        {1280.0f, 720.0f, true}, {0.0f, 0.0f, true},
        {640.0f, 360.0f, true},  {1280.5f, 0.0f, false},
        {0.0f, 720.5f, false},   {-0.5f, 10.0f, false},
        {10.0f, -1.0f, false},   {std::nanf(""), 10.0f, false},
    };
    for (const Case& c : cases) {
        // The table is replaced for each case, so actor 3 has just one row.
        services.table = {{3, true, {c.x, c.y, 0.5f, 1.0f}}};
        EXPECT_EQ(isActorOnScreen(3, 4), c.onScreen) << c.x << ", " << c.y;
    }
}

TEST_F(EventBridges, ProjectionsAnswerThePositionAndTheFirstFoundActor) {
    ProjectionServices services;
    setEventBridgeServices(&services);
    // Actor 1 has a nonzero position but is marked not found, so a caller that skipped the found
    // test would return 5, 6, 7, 8.
    services.table = {{1, false, {5.0f, 6.0f, 7.0f, 8.0f}},
                      {2, true, {-20.0f, 1500.0f, 0.25f, 1.0f}},
                      {3, true, {100.0f, 200.0f, 0.5f, 1.0f}}};
    const float offset[3] = {0.0f, -25.0f, 0.0f};

    const ScreenPoint single = projectActorToScreen(2, 4);  // off screen, given as it is
    EXPECT_EQ(single.v[0], -20.0f);
    EXPECT_EQ(single.v[1], 1500.0f);
    EXPECT_EQ(single.v[2], 0.25f);
    EXPECT_EQ(single.v[3], 1.0f);

    services.queries.clear();
    // Actor 9 has no row and actor 1 is not found, so actor 3 supplies the position and actor 2 is
    // never asked.
    const ScreenPoint first = projectFirstActorToScreen({9, 1, 3, 2}, offset, 4);
    EXPECT_EQ(first.v[0], 100.0f);
    EXPECT_EQ(first.v[1], 200.0f);
    ASSERT_EQ(services.queries.size(), 3u);  // stops at the first found answer
    EXPECT_EQ(services.queries[2], (std::vector<std::int32_t>{0x76000011, 3, 4, 0, -2500, 0}));

    // Neither actor is found, so the zeros must come from the default ScreenPoint and not from the
    // last answer.
    const ScreenPoint none = projectFirstActorToScreen({1, 9}, offset, 4);
    for (float v : none.v) EXPECT_EQ(v, 0.0f);
    const ScreenPoint empty = projectFirstActorToScreen({}, offset, 4);
    for (float v : empty.v) EXPECT_EQ(v, 0.0f);

    // The forwarding functions answer what the services answer.
    GameModeCommand send;
    // This is the word the recording services accept, so the offer below answers true.
    send.push_back(0x75200002);
    send.push_back(1);
    EXPECT_TRUE(offerEventCommandViaGameMode(send));
    EXPECT_TRUE(isEventRunningViaGameMode());
    EXPECT_TRUE(isCommandWaitingViaGameMode(send));
}

}  // namespace
