// The start-up data loaders with scripted step tables: the two halves, a failing step ending
// only its own half, the quit query ending both, and the pause before every step; the game's
// growth, system message, friendship, navigator and dynamics validity steps over the sample
// files, missing ones and damaged ones, and their release.
#include "app/framework/game_data_loaders.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/framework/framework.h"
#include "data/party/friendship.h"
#include "data/party/growth.h"
#include "data/party/party_services.h"
#include "data/tables/book_navigator.h"
#include "data/tables/dynamics_validity.h"
#include "data/tables/system_messages.h"
#include "data/tables/tag_converters.h"
#include "system/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"
#include "testing/known_answer.h"
#include "testing/platform_hooks.h"

namespace {

using vantor::GameDataStepTable;
using vantor::kGameDataSecondHalf;
using vantor::kGameDataStepCount;

// The script the steps follow, set before a run and only read during it.
struct LoaderScript {
    std::uint32_t failing = 0;  // bit n: step n answers false
    std::int32_t quitAt = -1;   // this step sets the quit flag
    std::int32_t waitAt = -1;   // this step waits (bounded) until the quit flag is set
};

LoaderScript g_loaderScript;
std::atomic<bool> g_loaderQuit{false};
std::atomic<int> g_loaderPauses{0};
// Steps run, per half (each half is written by its own thread only).
std::vector<int> g_loaderRan[2];
// Steps that ran without a pause since the previous step of their thread.
std::atomic<int> g_loaderUnpaused{0};
thread_local bool t_loaderPaused = false;

void loaderCountPause() {
    ++g_loaderPauses;
    t_loaderPaused = true;
}

bool loaderQuitting() { return g_loaderQuit.load(); }

template <int N>
bool loaderScriptedStep() {
    if (!t_loaderPaused) ++g_loaderUnpaused;
    t_loaderPaused = false;
    g_loaderRan[N < kGameDataSecondHalf ? 0 : 1].push_back(N);
    if (N == g_loaderScript.waitAt) {
        z64test::eventually([] { return g_loaderQuit.load(); });
    }
    if (N == g_loaderScript.quitAt) g_loaderQuit = true;
    return (g_loaderScript.failing & (1u << N)) == 0;
}

template <std::size_t... N>
GameDataStepTable loaderFullTable(std::index_sequence<N...>) {
    return {&loaderScriptedStep<static_cast<int>(N)>...};
}

GameDataStepTable loaderFullTable() {
    return loaderFullTable(std::make_index_sequence<kGameDataStepCount>());
}

std::vector<int> loaderRange(int first, int end) {
    std::vector<int> steps;
    for (int n = first; n < end; ++n) steps.push_back(n);
    return steps;
}

class GameDataLoadersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The memory set-up makes the graphics library's system, whose threads run the halves.
        ASSERT_TRUE(framework.initializeMemory({1 << 20, 1 << 20, 1 << 20, 1 << 20, 1 << 20}));
        g_loaderScript = LoaderScript();
        g_loaderQuit = false;
        g_loaderPauses = 0;
        g_loaderUnpaused = 0;
        g_loaderRan[0].clear();
        g_loaderRan[1].clear();
        hooks.pause = &loaderCountPause;
        hooks.quitting = &loaderQuitting;
    }
    void TearDown() override {
        vantor::setGameDataPause(nullptr);
        framework.finalizeMemory();
    }

    z64test::InstantSleep sleep;
    vantor::VNFramework framework;
    vantor::GameDataRunHooks hooks;
};

TEST_F(GameDataLoadersTest, EachHalfRunsItsStepsInOrderEachAfterAPause) {
    EXPECT_TRUE(vantor::runGameDataSteps(loaderFullTable(), hooks));
    EXPECT_EQ(g_loaderRan[0], loaderRange(0, 12));
    EXPECT_EQ(g_loaderRan[1], loaderRange(12, 25));
    EXPECT_EQ(g_loaderPauses.load(), 25);
    EXPECT_EQ(g_loaderUnpaused.load(), 0);
}

TEST_F(GameDataLoadersTest, AbsentStepsAreSkippedWithoutAPause) {
    GameDataStepTable steps{};
    steps[3] = &loaderScriptedStep<3>;
    steps[20] = &loaderScriptedStep<20>;
    EXPECT_TRUE(vantor::runGameDataSteps(steps, hooks));
    EXPECT_EQ(g_loaderRan[0], std::vector<int>{3});
    EXPECT_EQ(g_loaderRan[1], std::vector<int>{20});
    EXPECT_EQ(g_loaderPauses.load(), 2);
}

TEST_F(GameDataLoadersTest, AFailedStepEndsOnlyItsOwnHalf) {
    struct Case {
        std::uint32_t failing;
        std::vector<int> first;
        std::vector<int> second;
    };
    const Case cases[] = {
        {1u << 0, {0}, loaderRange(12, 25)},
        {1u << 3, loaderRange(0, 4), loaderRange(12, 25)},
        {1u << 11, loaderRange(0, 12), loaderRange(12, 25)},
        {1u << 12, loaderRange(0, 12), {12}},
        {(1u << 5) | (1u << 20), loaderRange(0, 6), loaderRange(12, 21)},
    };
    for (const Case& c : cases) {
        g_loaderScript.failing = c.failing;
        g_loaderRan[0].clear();
        g_loaderRan[1].clear();
        EXPECT_TRUE(vantor::runGameDataSteps(loaderFullTable(), hooks)) << c.failing;
        EXPECT_EQ(g_loaderRan[0], c.first) << c.failing;
        EXPECT_EQ(g_loaderRan[1], c.second) << c.failing;
    }
}

TEST_F(GameDataLoadersTest, TheQuitFlagStopsBothHalvesBeforeTheirNextStep) {
    // Step 0 quits while step 12 is under way: neither half runs another step.
    g_loaderScript.quitAt = 0;
    g_loaderScript.waitAt = 12;
    EXPECT_TRUE(vantor::runGameDataSteps(loaderFullTable(), hooks));
    EXPECT_EQ(g_loaderRan[0], std::vector<int>{0});
    EXPECT_LE(g_loaderRan[1].size(), 1u);
    if (!g_loaderRan[1].empty()) {
        EXPECT_EQ(g_loaderRan[1][0], 12);
    }

    // Set before the run: no step and no pause.
    g_loaderRan[0].clear();
    g_loaderRan[1].clear();
    g_loaderPauses = 0;
    g_loaderScript = LoaderScript();
    EXPECT_TRUE(vantor::runGameDataSteps(loaderFullTable(), hooks));
    EXPECT_TRUE(g_loaderRan[0].empty());
    EXPECT_TRUE(g_loaderRan[1].empty());
    EXPECT_EQ(g_loaderPauses.load(), 0);
}

TEST_F(GameDataLoadersTest, WithoutHooksTheFrameworkQuitFlagAndTenMillisecondPausesHold) {
    GameDataStepTable steps{};
    steps[1] = &loaderScriptedStep<1>;
    steps[2] = &loaderScriptedStep<2>;
    steps[14] = &loaderScriptedStep<14>;
    // The step's own pause check does not apply here: the default pause is the sleep.
    EXPECT_TRUE(vantor::runGameDataSteps(steps, vantor::GameDataRunHooks()));
    EXPECT_EQ(g_loaderRan[0], (std::vector<int>{1, 2}));
    EXPECT_EQ(g_loaderRan[1], std::vector<int>{14});
    // Three pauses and the runner's own 10 ms.
    EXPECT_EQ(sleep.totalMilliseconds(), 40u);

    g_loaderRan[0].clear();
    g_loaderRan[1].clear();
    framework.exitRequested = 1;
    EXPECT_TRUE(vantor::gameDataExitRequested());
    EXPECT_TRUE(vantor::runGameDataSteps(steps, vantor::GameDataRunHooks()));
    EXPECT_TRUE(g_loaderRan[0].empty());
    EXPECT_TRUE(g_loaderRan[1].empty());
    framework.exitRequested = 0;
}

TEST_F(GameDataLoadersTest, TheGameTableHoldsItsStepsAndLoadingAnswersTrueWhenTheyFail) {
    const GameDataStepTable& steps = vantor::gameDataSteps();
    for (int n = 0; n < kGameDataStepCount; ++n) {
        EXPECT_EQ(steps[static_cast<std::size_t>(n)] != nullptr, n == 3 || n == 4 || n == 7 ||
                                                                     n == 9 || n == 11 || n == 12 ||
                                                                     n == 13 || n == 23 || n == 24)
            << n;
    }
    // The test's folder has no data files: the first step of each half (items, growth) fails
    // and ends its half; the load still answers true.
    vantor::setGameDataPause(&loaderCountPause);
    EXPECT_TRUE(vantor::loadGameData());
    EXPECT_EQ(g_loaderPauses.load(), 2);
    EXPECT_EQ(vantor::growthEntryCount(), 0);
    EXPECT_TRUE(vantor::unloadGameData());
}

// The growth step over a "ROOT:" folder holding the checked-in sample table, or none.
class GameDataGrowthStepTest : public z64test::RootFolderTest {
protected:
    void TearDown() override {
        vantor::unloadGameData();
        z64test::RootFolderTest::TearDown();
    }
    static bool runGrowthStep() { return vantor::gameDataSteps()[12](); }

    const std::filesystem::path grow = std::filesystem::path("Saves") / "grow";
};

TEST_F(GameDataGrowthStepTest, TheStepLoadsTheSampleTableWithRowsForEveryMember) {
    std::filesystem::create_directories(folder / grow);
    std::filesystem::copy_file(z64test::sourceRoot() / "sample-data" / grow / "GrowData.xml.e",
                               folder / grow / "GrowData.xml.e");
    ASSERT_TRUE(runGrowthStep());
    const vantor::GrowthTable& table = vantor::getGrowthTable();
    ASSERT_FALSE(table.entries.empty());
    std::set<std::int32_t> positions;
    for (const vantor::GrowEntry& entry : table.entries) {
        SCOPED_TRACE(entry.name);
        EXPECT_GE(entry.member, 0);
        EXPECT_LT(entry.member, vantor::kPartyMembers);
        EXPECT_GE(entry.position, 0);
        EXPECT_LT(entry.position, vantor::kGrowthPositions);
        EXPECT_TRUE(positions.insert(entry.position).second);
        EXPECT_GT(entry.usePoints, 0);
        EXPECT_GT(entry.maxLevel, 0);
    }
    // Every member has an entry of every kind.
    for (std::int32_t m = 0; m < vantor::kPartyMembers; ++m) {
        std::set<std::int32_t> kinds;
        for (const std::int32_t n : vantor::growthMemberEntries(m)) {
            EXPECT_EQ(table.entries[static_cast<std::size_t>(n)].member, m);
            kinds.insert(table.entries[static_cast<std::size_t>(n)].kind);
        }
        EXPECT_EQ(kinds, (std::set<std::int32_t>{0, 1, 2, 3, 4, 5})) << m;
    }
    // The release empties the table.
    EXPECT_TRUE(vantor::unloadGameData());
    EXPECT_EQ(vantor::growthEntryCount(), 0);
}

TEST_F(GameDataGrowthStepTest, AMissingOrDamagedTableFailsTheStep) {
    EXPECT_FALSE(runGrowthStep());
    z64test::writeCodedFile(folder, "Saves/grow/GrowData.xml", std::string("<GrowData><Grow a="));
    EXPECT_FALSE(runGrowthStep());
    const std::vector<std::uint8_t> junk(64, 0xA5);
    z64test::writeHostFile(folder, "Saves/grow/GrowData.xml.e", junk);
    EXPECT_FALSE(runGrowthStep());
    EXPECT_EQ(vantor::growthEntryCount(), 0);
}

// The other steps the sample data feeds, over a "ROOT:" folder holding copies of its files.
class GameDataTableStepTest : public z64test::RootFolderTest {
protected:
    void TearDown() override {
        vantor::unloadGameData();
        z64test::RootFolderTest::TearDown();
    }
    static bool runStep(int n) { return vantor::gameDataSteps()[static_cast<std::size_t>(n)](); }
    // Copies a sample file (or a whole sample folder) to the same place under the folder.
    void copySample(const std::string& path) {
        const std::filesystem::path from = z64test::sourceRoot() / "sample-data" / path;
        std::filesystem::create_directories((folder / path).parent_path());
        std::filesystem::copy(from, folder / path, std::filesystem::copy_options::recursive);
    }
    void damage(const std::string& path) {
        const std::vector<std::uint8_t> junk(64, 0xA5);
        z64test::writeHostFile(folder, path, junk);
    }
};

TEST_F(GameDataTableStepTest, TheSystemMessageStepLoadsTheSampleTables) {
    EXPECT_FALSE(runStep(4));
    copySample("Saves/systemMessage");
    ASSERT_TRUE(runStep(4));
    const vantor::SystemMessageTables* tables = vantor::SystemMessageTables::instance();
    ASSERT_NE(tables, nullptr);
    EXPECT_EQ(tables->messages.size(), 915u);
    EXPECT_FALSE(tables->infoTexts.empty());
    damage("Saves/systemMessage/SysInfo.xml");
    EXPECT_FALSE(runStep(4));
}

TEST_F(GameDataTableStepTest, TheFriendshipStepLoadsTheSampleTables) {
    EXPECT_FALSE(runStep(7));
    copySample("Saves/Friend");
    ASSERT_TRUE(runStep(7));
    EXPECT_FALSE(vantor::FriendshipData::instance().pointRows.empty());
    damage("Saves/Friend/mess.xml.e");
    EXPECT_FALSE(runStep(7));
}

TEST_F(GameDataTableStepTest, TheNavigatorStepLoadsTheSampleHintsAndTheReleaseFreesThem) {
    EXPECT_FALSE(runStep(23));
    copySample("Saves/bookNavi");
    ASSERT_TRUE(runStep(23));
    const vantor::BookNavigator* navigator = vantor::BookNavigator::existing();
    ASSERT_NE(navigator, nullptr);
    ASSERT_FALSE(navigator->hints().empty());
    for (const vantor::BookNaviHint& hint : navigator->hints()) {
        SCOPED_TRACE(hint.text);
        EXPECT_FALSE(hint.text.empty());
        if (hint.storyHint != 0) {
            EXPECT_GE(hint.startEvent, 0);
        } else {
            EXPECT_GE(hint.startLearnState, 0);
            EXPECT_GT(hint.endLearnState, hint.startLearnState);
            EXPECT_LE(hint.alchemyLevelMin, hint.alchemyLevelMax);
        }
    }
    damage("Saves/bookNavi/bookNavigator.xml.e");
    EXPECT_FALSE(runStep(23));
    EXPECT_FALSE(navigator->hints().empty());
    EXPECT_TRUE(vantor::unloadGameData());
    EXPECT_EQ(vantor::BookNavigator::existing(), nullptr);
}

TEST_F(GameDataTableStepTest, TheLastStepLoadsTheDynamicsValidityLists) {
    EXPECT_FALSE(runStep(24));
    copySample("Saves/chara/dynamics_validity");
    ASSERT_TRUE(runStep(24));
    const vantor::DynamicsValidityXml* lists = vantor::DynamicsValidityXml::instance();
    ASSERT_NE(lists, nullptr);
    const vantor::DynamicsValidityTable* table =
        lists->find(vantor::charaBaseTagToIndex("CHARA_BASE_PC00A"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->count(-1), 0u);  // every motion tag converts
    EXPECT_NE(
        vantor::DynamicsValidityXml::findMotion(table, vantor::motionTagToIndex("MOTION_RUN")),
        nullptr);
    damage("Saves/chara/dynamics_validity/PC00A.xml");
    EXPECT_FALSE(runStep(24));
    EXPECT_TRUE(vantor::unloadGameData());
    EXPECT_EQ(vantor::DynamicsValidityXml::instance(), nullptr);
}

}  // namespace
