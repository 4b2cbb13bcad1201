// The game's start-up data table: its steps, and the growth, system message, friendship,
// navigator and dynamics validity steps over the sample files, missing ones and damaged ones,
// and their release.
#include "app/framework/game_data_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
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
using vantor::kGameDataStepCount;

// Drives the loader steps through gameDataSteps and checks what each leaves in its table when its
// files are present, missing or damaged. The first fixture sets up the framework and runs the
// whole load; the other two call single steps over a test folder. The tables are process-wide, so
// those two fixtures call unloadGameData in TearDown, and rows do not pass from one test to the
// next. The pause counter is atomic because the halves of the load run on threads and may pause at
// the same time.
std::atomic<int> g_tablePauses{0};
void tableCountPause() { ++g_tablePauses; }

class GameDataTableTest : public ::testing::Test {
protected:
    // A failed assertion here skips the test body, but TearDown still runs.
    void SetUp() override {
        // The memory set-up makes the graphics library's system, whose threads run the halves.
        ASSERT_TRUE(framework.initializeMemory({1 << 20, 1 << 20, 1 << 20, 1 << 20, 1 << 20}));
        // The counter outlives the fixture, so the exact count below needs a fresh start.
        g_tablePauses = 0;
    }
    void TearDown() override {
        // The hook is process-wide too: left set, it would be picked up by the next loadGameData
        // in another test.
        vantor::setGameDataPause(nullptr);
        framework.finalizeMemory();
    }

    // Declared before the framework, so it is built first and destroyed last.
    z64test::InstantSleep sleep;
    vantor::VNFramework framework;
};

TEST_F(GameDataTableTest, TheGameTableHoldsItsStepsAndLoadingAnswersTrueWhenTheyFail) {
    const GameDataStepTable& steps = vantor::gameDataSteps();
    for (int n = 0; n < kGameDataStepCount; ++n) {
        // Checks both ways: a listed step must be filled and an unlisted one, such as 5, must be
        // null. A newly filled step has to be added to this condition.
        EXPECT_EQ(steps[static_cast<std::size_t>(n)] != nullptr, n == 3 || n == 4 || n == 7 ||
                                                                     n == 9 || n == 11 || n == 12 ||
                                                                     n == 13 || n == 23 || n == 24)
            << n;
    }
    // The test's folder has no data files: the first step of each half (items, growth) fails
    // and ends its half; the load still answers true.
    vantor::setGameDataPause(&tableCountPause);
    EXPECT_TRUE(vantor::loadGameData());
    // Two halves, each stopped at its first step, give exactly two pauses.
    EXPECT_EQ(g_tablePauses.load(), 2);
    EXPECT_EQ(vantor::growthEntryCount(), 0);
    EXPECT_TRUE(vantor::unloadGameData());
}

// The growth step over a "ROOT:" folder holding the checked-in sample table, or none.
class GameDataGrowthStepTest : public z64test::RootFolderTest {
protected:
    // Runs after a failed assertion as well. A test that has already released the tables releases
    // them a second time here, so unloadGameData has to bear repetition.
    void TearDown() override {
        vantor::unloadGameData();
        z64test::RootFolderTest::TearDown();
    }
    // Goes through the public step table, so the fixed index 12 is tested along with the loader.
    static bool runGrowthStep() { return vantor::gameDataSteps()[12](); }

    // Kept relative so that it can be joined to both the sample root and the test folder; an
    // absolute path would replace the left side of the join.
    const std::filesystem::path grow = std::filesystem::path("Saves") / "grow";
};

TEST_F(GameDataGrowthStepTest, TheStepLoadsTheSampleTableWithRowsForEveryMember) {
    // copy_file does not make missing parent folders.
    std::filesystem::create_directories(folder / grow);
    std::filesystem::copy_file(z64test::sourceRoot() / "sample-data" / grow / "GrowData.xml.e",
                               folder / grow / "GrowData.xml.e");
    ASSERT_TRUE(runGrowthStep());
    const vantor::GrowthTable& table = vantor::getGrowthTable();
    // With no rows the loop below would pass without checking anything.
    ASSERT_FALSE(table.entries.empty());
    std::set<std::int32_t> positions;
    for (const vantor::GrowEntry& entry : table.entries) {
        SCOPED_TRACE(entry.name);
        EXPECT_GE(entry.member, 0);
        EXPECT_LT(entry.member, vantor::kPartyMembers);
        EXPECT_GE(entry.position, 0);
        EXPECT_LT(entry.position, vantor::kGrowthPositions);
        // insert answers false for a value already present, so a position may occur once in the
        // whole table, not once per member.
        EXPECT_TRUE(positions.insert(entry.position).second);
        EXPECT_GT(entry.usePoints, 0);
        EXPECT_GT(entry.maxLevel, 0);
    }
    // Every member has an entry of every kind.
    for (std::int32_t m = 0; m < vantor::kPartyMembers; ++m) {
        std::set<std::int32_t> kinds;
        // The member lists hold indices into table.entries, not the rows themselves.
        for (const std::int32_t n : vantor::growthMemberEntries(m)) {
            EXPECT_EQ(table.entries[static_cast<std::size_t>(n)].member, m);
            kinds.insert(table.entries[static_cast<std::size_t>(n)].kind);
        }
        // A missing kind or one outside 0..5 fails, while several rows of the same kind merge in
        // the set and pass.
        EXPECT_EQ(kinds, (std::set<std::int32_t>{0, 1, 2, 3, 4, 5})) << m;
    }
    // The release empties the table.
    EXPECT_TRUE(vantor::unloadGameData());
    EXPECT_EQ(vantor::growthEntryCount(), 0);
}

// Three failures in turn: no file, markup cut off inside an attribute, and 64 bytes of junk. None
// may leave rows behind.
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
    // The step must be one of the filled ones, as a null entry would be called without a check.
    static bool runStep(int n) { return vantor::gameDataSteps()[static_cast<std::size_t>(n)](); }
    // Copies a sample file (or a whole sample folder) to the same place under the folder.
    void copySample(const std::string& path) {
        const std::filesystem::path from = z64test::sourceRoot() / "sample-data" / path;
        // Only the parent is made, since copying a folder creates its last part: for
        // "Saves/Friend" this makes "Saves". A second copy over existing files would throw,
        // because no overwrite option is given.
        std::filesystem::create_directories((folder / path).parent_path());
        std::filesystem::copy(from, folder / path, std::filesystem::copy_options::recursive);
    }
    // The path must name the very file the step reads, ending included, or the step would go on
    // succeeding.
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
    // Pins the row count of the sample table, so it changes with that file.
    EXPECT_EQ(tables->messages.size(), 915u);
    EXPECT_FALSE(tables->infoTexts.empty());
    // One bad file is enough to fail the step, though the rest of the folder is still good.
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
        // The two sorts of hint use different fields: a story hint starts at an event, the others
        // cover a range of learn states and alchemy levels.
        if (hint.storyHint != 0) {
            EXPECT_GE(hint.startEvent, 0);
        } else {
            EXPECT_GE(hint.startLearnState, 0);
            // The learn state range may not be empty, whereas a level range of a single value,
            // such as 3 to 3, is allowed.
            EXPECT_GT(hint.endLearnState, hint.startLearnState);
            EXPECT_LE(hint.alchemyLevelMin, hint.alchemyLevelMax);
        }
    }
    damage("Saves/bookNavi/bookNavigator.xml.e");
    EXPECT_FALSE(runStep(23));
    // A failed reload keeps the holder and leaves it with hints, so the pointer taken earlier is
    // still readable here.
    EXPECT_FALSE(navigator->hints().empty());
    EXPECT_TRUE(vantor::unloadGameData());
    // The release destroys the holder, so navigator dangles from here on and only existing() may
    // be asked.
    EXPECT_EQ(vantor::BookNavigator::existing(), nullptr);
}

TEST_F(GameDataTableStepTest, TheLastStepLoadsTheDynamicsValidityLists) {
    EXPECT_FALSE(runStep(24));
    copySample("Saves/chara/dynamics_validity");
    ASSERT_TRUE(runStep(24));
    const vantor::DynamicsValidityXml* lists = vantor::DynamicsValidityXml::instance();
    ASSERT_NE(lists, nullptr);
    // Both the base and the motion are looked up by the index their tag converts to, not by the
    // text.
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
