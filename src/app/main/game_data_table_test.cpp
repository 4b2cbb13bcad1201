// The game's start-up data table: its steps, the steps over the sample files, missing ones and
// damaged ones, every other step's tables when one step fails, the tables' lazy creators and
// the release order.
#include "app/main/game_data_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/framework/chara_shader_params.h"
#include "app/framework/chara_shader_params_test_support.h"
#include "app/framework/framework.h"
#include "app/framework/framework_test_support.h"
#include "data/items/item_data.h"
#include "data/party/friendship.h"
#include "data/party/growth.h"
#include "data/party/party_services.h"
#include "data/tables/book_navigator.h"
#include "data/tables/dynamics_validity.h"
#include "data/tables/system_messages.h"
#include "data/tables/tag_converters.h"
#include "dollmake/doll/dollmake_data.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/chara_registry.h"
#include "event/screen/event_management_data.h"
#include "field/data/fm_data_npc_manager.h"
#include "field/data/fm_sound_table.h"
#include "field/data/footstep_table.h"
#include "field/data/marquee_table.h"
#include "field/data/rumor_table.h"
#include "field/env/weather_table.h"
#include "library/data/library_data.h"
#include "library/recipe/library_recipe_data.h"
#include "mix/data/mix_data.h"
#include "quest/quest_data_store.h"
#include "save/achievement/achievement_manager.h"
#include "save/achievement/achievement_table.h"
#include "save/achievement/reward_bundles.h"
#include "save/options/system_option_holder.h"
#include "scene/curve/curve_file.h"
#include "scene/shader_list/shader_list.h"
#include "shop/shop_data_tables.h"
#include "system/files/data/coded_file_test_support.h"
#include "system/files/file_faults.h"
#include "testing/coded_file_writer.h"
#include "testing/known_answer.h"
#include "testing/platform_hooks.h"
#include "worldmap/townmap/town_map_tables.h"

namespace {

using vantor::GameDataStepTable;
using vantor::kGameDataStepCount;

// Atomic, because the load runs its steps on more than one thread and the hook may be entered from
// two of them at once.
std::atomic<int> g_tablePauses{0};
// The hook is a bare function pointer with no room for state, so the count has to live at
// namespace scope.
void tableCountPause() { ++g_tablePauses; }

class GameDataTableTest : public ::testing::Test {
protected:
    // Each of the five sizes is 1 << 20, that is 1048576 bytes. An ASSERT failure here keeps the
    // test body from running without its memory.
    void SetUp() override {
        // The memory set-up makes the graphics library's system, whose threads run the halves.
        ASSERT_TRUE(framework.initializeMemory({1 << 20, 1 << 20, 1 << 20, 1 << 20, 1 << 20}));
        // The counter outlives a single test, so it starts again from zero here.
        g_tablePauses = 0;
    }
    // The hook goes first so that nothing later can call it, and the shader list is released while
    // the framework's memory is still up. Finalizing the memory has to stay last.
    void TearDown() override {
        vantor::setGameDataPause(nullptr);
        vantor::releaseShaderList();
        framework.finalizeMemory();
    }

    // Declared before the framework, so it is constructed first and destroyed last, and stays in
    // force for the framework's whole life.
    z64test::InstantSleep sleep;
    vantor::VNFramework framework;
};

TEST_F(GameDataTableTest, TheGameTableHoldsItsStepsAndLoadingAnswersTrueWhenTheyFail) {
    const GameDataStepTable& steps = vantor::gameDataSteps();
    // The step number is streamed into the failure message, since a bare null pointer would not
    // tell which entry is empty.
    for (int n = 0; n < kGameDataStepCount; ++n)
        EXPECT_NE(steps[static_cast<std::size_t>(n)], nullptr) << n;
    // The test's folder has no data files: the steps fail, each runs all the same, and the load
    // still answers true.
    vantor::setGameDataPause(&tableCountPause);
    EXPECT_TRUE(vantor::loadGameData());
    // The hook is counted once per step, so a step that was skipped after another one failed would
    // leave the count short.
    EXPECT_EQ(g_tablePauses.load(), kGameDataStepCount);
    EXPECT_EQ(vantor::growthEntryCount(), 0);
    EXPECT_TRUE(vantor::unloadGameData());
}

// The growth step over a "ROOT:" folder holding the checked-in sample table, or none.
class GameDataGrowthStepTest : public z64test::RootFolderTest {
protected:
    // The tables are process-wide, so they are released before the base tear-down. Otherwise the
    // next test would start with rows from this one.
    void TearDown() override {
        vantor::unloadGameData();
        z64test::RootFolderTest::TearDown();
    }
    // Index 12 is the growth step. It is the same position growthEntryCount() has in the list
    // loadedSteps() returns, so a reordered step table means changing both.
    static bool runGrowthStep() { return vantor::gameDataSteps()[12](); }

    // A relative path, joined both to the sample data and to the test's folder, so source and copy
    // keep the same layout.
    const std::filesystem::path grow = std::filesystem::path("Saves") / "grow";
};

TEST_F(GameDataGrowthStepTest, TheStepLoadsTheSampleTableWithRowsForEveryMember) {
    // copy_file does not make missing parent directories, so they have to exist before the copy.
    std::filesystem::create_directories(folder / grow);
    std::filesystem::copy_file(z64test::sourceRoot() / "sample-data" / grow / "GrowData.xml.e",
                               folder / grow / "GrowData.xml.e");
    ASSERT_TRUE(runGrowthStep());
    const vantor::GrowthTable& table = vantor::getGrowthTable();
    // Checked before the loop, which would pass without testing anything on an empty table.
    ASSERT_FALSE(table.entries.empty());
    std::set<std::int32_t> positions;
    for (const vantor::GrowEntry& entry : table.entries) {
        SCOPED_TRACE(entry.name);
        EXPECT_GE(entry.member, 0);
        EXPECT_LT(entry.member, vantor::kPartyMembers);
        EXPECT_GE(entry.position, 0);
        EXPECT_LT(entry.position, vantor::kGrowthPositions);
        // insert() answers false in its second member when the position is already in the set, so
        // two rows sharing a position fail here even if they belong to different members.
        EXPECT_TRUE(positions.insert(entry.position).second);
        EXPECT_GT(entry.usePoints, 0);
        EXPECT_GT(entry.maxLevel, 0);
    }
    // Every member has an entry of every kind.
    for (std::int32_t m = 0; m < vantor::kPartyMembers; ++m) {
        // A fresh set per member, so a kind missing from one member is not hidden by another
        // member's row.
        std::set<std::int32_t> kinds;
        for (const std::int32_t n : vantor::growthMemberEntries(m)) {
            // The member's list holds indexes into table.entries, not rows. Looking the row up
            // again proves that the index leads back to the same member.
            EXPECT_EQ(table.entries[static_cast<std::size_t>(n)].member, m);
            kinds.insert(table.entries[static_cast<std::size_t>(n)].kind);
        }
        // The set drops repeats, so a member may have several rows of one kind. The comparison is
        // exact: a missing kind fails it, and so would a kind outside 0 to 5.
        EXPECT_EQ(kinds, (std::set<std::int32_t>{0, 1, 2, 3, 4, 5})) << m;
    }
    // The release empties the table.
    EXPECT_TRUE(vantor::unloadGameData());
    EXPECT_EQ(vantor::growthEntryCount(), 0);
}

// Three failures in turn: no file at all, a properly coded file whose markup breaks off inside an
// attribute, and raw bytes written without the coding. They stop the load at different stages.
TEST_F(GameDataGrowthStepTest, AMissingOrDamagedTableFailsTheStep) {
    EXPECT_FALSE(runGrowthStep());
    z64test::writeCodedFile(folder, "Saves/grow/GrowData.xml", std::string("<GrowData><Grow a="));
    EXPECT_FALSE(runGrowthStep());
    // The parentheses matter: they make 64 bytes of 0xA5, while braces would make a vector of just
    // the two bytes 64 and 0xA5.
    const std::vector<std::uint8_t> junk(64, 0xA5);
    z64test::writeHostFile(folder, "Saves/grow/GrowData.xml.e", junk);
    EXPECT_FALSE(runGrowthStep());
    // A failed step must not leave half-read rows behind, so the count is still zero after all
    // three attempts.
    EXPECT_EQ(vantor::growthEntryCount(), 0);
}

// The other steps the sample data feeds, over a "ROOT:" folder holding copies of its files.
class GameDataTableStepTest : public z64test::RootFolderTest {
protected:
    void TearDown() override {
        vantor::unloadGameData();
        z64test::RootFolderTest::TearDown();
    }
    // Runs one step directly, without the pause hook or the threads of a full load. n is the index
    // in the step table, from 0 to kGameDataStepCount - 1.
    static bool runStep(int n) { return vantor::gameDataSteps()[static_cast<std::size_t>(n)](); }
    // Copies a sample file (or a whole sample folder) to the same place under the folder.
    void copySample(const std::string& path) {
        const std::filesystem::path from = z64test::sourceRoot() / "sample-data" / path;
        // Only the parents are made here. The copy itself creates the last part of the path, be it
        // a file or a folder.
        std::filesystem::create_directories((folder / path).parent_path());
        // No overwrite option is given, so copying onto a file that is already there throws. A
        // test may therefore copy a given sample only once into its folder.
        std::filesystem::copy(from, folder / path, std::filesystem::copy_options::recursive);
    }
    // Replaces the file at exactly this path. The caller gives the full name, with the \".e\"
    // ending where the sample has one, or the step would go on reading the good file.
    void damage(const std::string& path) {
        const std::vector<std::uint8_t> junk(64, 0xA5);
        z64test::writeHostFile(folder, path, junk);
    }
};

TEST_F(GameDataTableStepTest, TheSystemMessageStepLoadsTheSampleTables) {
    // Run first over the empty folder, so that the later success is known to come from the copied
    // samples.
    EXPECT_FALSE(runStep(4));
    copySample("Saves/systemMessage");
    ASSERT_TRUE(runStep(4));
    const vantor::SystemMessageTables* tables = vantor::SystemMessageTables::instance();
    ASSERT_NE(tables, nullptr);
    // The number of messages in the sample data. loadedSteps() compares with the same 915, so a
    // change to the samples has to be made in both places.
    EXPECT_EQ(tables->messages.size(), 915u);
    EXPECT_FALSE(tables->infoTexts.empty());
    // One unreadable file among the folder's files is enough to fail the whole step.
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
        // A hint is bound either to a story event or to a span of learn states. The end must lie
        // above the start, so 0 to 1 is the shortest span from 0, while the two alchemy levels may
        // be equal.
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
    // The pointer taken before the damage is used again on purpose: the failed run keeps the
    // navigator object and the hints it had already loaded.
    EXPECT_FALSE(navigator->hints().empty());
    EXPECT_TRUE(vantor::unloadGameData());
    // After the release the old pointer must not be followed any more, so the check asks
    // existing() instead.
    EXPECT_EQ(vantor::BookNavigator::existing(), nullptr);
}

TEST_F(GameDataTableStepTest, TheLastStepLoadsThePeopleThenTheDynamicsValidityLists) {
    EXPECT_FALSE(runStep(24));
    // Without the people the step fails, and the lists load all the same.
    copySample("Saves/chara/dynamics_validity");
    EXPECT_FALSE(runStep(24));
    // The failed run has still made the people's table, which is why existing() can be followed
    // here. Its read flag is what tells that the load did not succeed.
    EXPECT_FALSE(FMDataNpcManager::existing()->isRead());
    ASSERT_NE(vantor::DynamicsValidityXml::instance(), nullptr);
    EXPECT_NE(vantor::DynamicsValidityXml::instance()->find(
                  vantor::charaBaseTagToIndex("CHARA_BASE_PC00A")),
              nullptr);
    copySample("Saves/FieldMap/npc");
    ASSERT_TRUE(runStep(24));
    EXPECT_TRUE(FMDataNpcManager::existing()->isRead());
    // Asked for again after the second run, so the checks below look at the lists of that run and
    // not at a pointer from the first.
    const vantor::DynamicsValidityXml* lists = vantor::DynamicsValidityXml::instance();
    ASSERT_NE(lists, nullptr);
    const vantor::DynamicsValidityTable* table =
        lists->find(vantor::charaBaseTagToIndex("CHARA_BASE_PC00A"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->count(-1), 0u);  // every motion tag converts
    EXPECT_NE(
        vantor::DynamicsValidityXml::findMotion(table, vantor::motionTagToIndex("MOTION_RUN")),
        nullptr);
    // A damaged list leaves the people's answer.
    damage("Saves/chara/dynamics_validity/PC00A.xml");
    // The step's answer follows the people alone: it was false above with good lists and no
    // people, and it is true here with good people and a damaged list.
    EXPECT_TRUE(runStep(24));
    EXPECT_TRUE(vantor::unloadGameData());
    EXPECT_EQ(vantor::DynamicsValidityXml::instance(), nullptr);
    EXPECT_EQ(FMDataNpcManager::existing(), nullptr);
}

// Whether a table's last load read all of its files (false when the table does not exist).
template <class Table>
bool tableRead() {
    // existing() never makes the table, so asking whether it was read does not change what a later
    // check on its existence sees.
    const Table* table = Table::existing();
    return table != nullptr && table->isRead();
}

// The character tables' last load reached its last steps (weapons and sounds).
bool charaTablesRead() {
    // A load that stops early leaves at least one of these empty. The damaged weapon file in the
    // row for step 1 relies on that to be noticed.
    const CharaDataTable* table = CharaDataTable::existing();
    return table != nullptr && !table->weapons.empty() && !table->soundEffects.empty();
}

bool fieldSoundsRead() {
    // The point and line sounds carry separate flags, and both must be set. The flags are needed
    // because the sound step answers true even when its files are missing.
    const FMSoundTable* table = FMSoundTable::existing();
    return table != nullptr && table->arePointSoundsRead() && table->areLineSoundsRead();
}

// A table's lazy creator and its pointer.
template <class Table>
const void* leastTableReach() {
    // The typed pointer becomes const void*, so that functions for unrelated table classes share
    // one signature and fit in one list. The addresses are compared and never followed.
    return Table::instance();
}
// ShopDataTables::instance() returns a reference, not a pointer, so the general form would not
// compile for it and its address is taken here.
template <>
const void* leastTableReach<ShopDataTables>() {
    return &ShopDataTables::instance();
}
// The counterpart that does not create: it gives null while the table does not exist, which is how
// the tests see that the release has worked.
template <class Table>
const void* leastTableExisting() {
    return Table::existing();
}

// A table a user reaches before its step: the step loads into that same table.
struct LeastTableStep {
    int step;
    std::vector<std::string> samples;  // copied to make the step's files present
    // Must be one of the files the samples bring in, so that the damage replaces a file the step
    // has just read.
    const char* damaged;               // a file the damage makes unreadable
    // What the step answers while its files are missing or damaged. The read function, not this
    // answer, then tells whether the load worked.
    bool answerWithoutFiles;
    const void* (*reach)();
    const void* (*existing)();
    bool (*read)();
};

// The default read function needs Table::isRead(), so a table without it passes its own. The last
// argument comes after that one because just one row changes it.
template <class Table>
LeastTableStep leastTableStep(int step, std::vector<std::string> samples, const char* damaged,
                              bool (*read)() = &tableRead<Table>, bool answerWithoutFiles = false) {
    return {step,
            std::move(samples),
            damaged,
            answerWithoutFiles,
            &leastTableReach<Table>,
            &leastTableExisting<Table>,
            read};
}

// Both tests below walk this list. The first copies all the samples into one folder, so no two
// rows may name the same file or a folder that contains another row's files.
const std::vector<LeastTableStep> kLeastTableSteps = {
    leastTableStep<CharaDataTable>(1, {"Saves/chara"}, "Saves/chara/CharaWeapon.xml.e",
                                   &charaTablesRead),
    leastTableStep<ShopDataTables>(5, {"Saves/shop"}, "Saves/shop/ShopCmd.xml.e"),
    leastTableStep<FootstepTable>(6, {"Saves/FieldMap/footstep"},
                                  "Saves/FieldMap/footstep/footstep.xml.e"),
    leastTableStep<QuestDataStore>(8, {"Saves/quest"}, "Saves/quest/QuestFlavorText.xml.e"),
    // Reports success whatever its files give.
    leastTableStep<FMSoundTable>(
        10, {"Saves/FieldMap/FMSound.xml.e", "Saves/FieldMap/FMSoundLine.xml.e"},
        "Saves/FieldMap/FMSoundLine.xml.e", &fieldSoundsRead, true),
    leastTableStep<FMDataNpcManager>(24, {"Saves/FieldMap/npc"},
                                     "Saves/FieldMap/npc/fm_data_npc.dat"),
};

TEST_F(GameDataTableStepTest, EachLeastTableStepLoadsIntoTheTableAUserReachedFirst) {
    for (const LeastTableStep& c : kLeastTableSteps) {
        SCOPED_TRACE(c.step);
        // Reached before the step has run, so the table exists empty. The address is kept to show
        // later that the step filled this object and did not make a second one.
        const void* reached = c.reach();
        ASSERT_NE(reached, nullptr);
        // For step 10 the expected answer is true and for the other rows false, but the table must
        // count as unread in every row.
        EXPECT_EQ(runStep(c.step), c.answerWithoutFiles);
        EXPECT_FALSE(c.read());
        for (const std::string& sample : c.samples) copySample(sample);
        EXPECT_TRUE(runStep(c.step));
        // Equal addresses mean that pointers users took before the load stay valid and see the
        // loaded data.
        EXPECT_EQ(c.existing(), reached);
        EXPECT_TRUE(c.read());
        damage(c.damaged);
        EXPECT_EQ(runStep(c.step), c.answerWithoutFiles);
        // A failed reload must also clear the flag set by the good load before it, or users would
        // take the damaged table for a read one.
        EXPECT_FALSE(c.read());
    }
    EXPECT_TRUE(vantor::unloadGameData());
    // Checked in a loop of its own, after one release for all the rows, since the tables pile up
    // while the first loop runs.
    for (const LeastTableStep& c : kLeastTableSteps) EXPECT_EQ(c.existing(), nullptr) << c.step;
}

TEST_F(GameDataTableStepTest, TwoThreadsReachingALeastTableFirstShareIt) {
    for (const LeastTableStep& c : kLeastTableSteps) {
        SCOPED_TRACE(c.step);
        // Whether the two threads really meet in the creator depends on timing, so the race is run
        // eight times per table.
        for (int round = 0; round < 8; ++round) {
            // Drops the table from the previous round. Without this, later rounds would find it
            // already made and test nothing.
            vantor::unloadGameData();
            std::atomic<bool> go{false};
            const void* seen[2] = {nullptr, nullptr};
            // The thread is started first and spins on the flag, so the cost of starting it does
            // not let the main thread finish long before it.
            std::thread other([&] {
                while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
                seen[1] = c.reach();
            });
            go.store(true, std::memory_order_release);
            seen[0] = c.reach();
            // The join has to come before seen[1] is read: it makes the other thread's write
            // visible. Until then each thread writes its own slot, so they do not clash.
            other.join();
            ASSERT_NE(c.existing(), nullptr);
            EXPECT_EQ(seen[0], c.existing());
            EXPECT_EQ(seen[1], c.existing());
        }
    }
}

TEST_F(GameDataTableStepTest, TheCurveStepLoadsTheSampleCurvesAndTheReleaseFreesThem) {
    EXPECT_FALSE(runStep(2));
    copySample("Saves/curve");
    ASSERT_TRUE(runStep(2));
    EXPECT_GT(vantor::getCurveFileEntryCount(), 0u);
    EXPECT_EQ(vantor::getCurveEasingBase(), 72);
    EXPECT_TRUE(vantor::unloadGameData());
    EXPECT_EQ(vantor::getCurveFileEntryCount(), 0u);
}

// Counted from both halves of the load, which run at the same time, hence atomic.
std::atomic<int> g_halfPauses{0};
void halfCountPause() { ++g_halfPauses; }

// Whether each step's tables hold what the sample data gives them.
std::vector<bool> loadedSteps() {
    // A generic lambda, as the table classes have no common base here. A table that was never made
    // counts as not loaded.
    const auto laterLoaded = [](const auto* table) {
        return table != nullptr && table->isLoaded();
    };
    const AchievementTable* achievements = AchievementTable::instance();
    const vantor::BookNavigator* navigator = vantor::BookNavigator::existing();
    // The position in this list is the step's index, and the caller compares entry n with step n.
    // MixData stands at 15, for example, and that is the step the damaged mixing rules should
    // fail. Keep the order and the length equal to the step table's.
    return {
        vantor::charaShaderParamTexture(0) != nullptr && vantor::getShaderListSize() > 0,
        charaTablesRead(),
        vantor::getCurveFileEntryCount() > 0,
        vantor::itemData().items.size() == static_cast<std::size_t>(vantor::ItemData::kItems),
        vantor::SystemMessageTables::instance()->messages.size() == 915u,
        tableRead<ShopDataTables>(),
        tableRead<FootstepTable>(),
        !vantor::FriendshipData::instance().pointRows.empty(),
        tableRead<QuestDataStore>(),
        !bonusTable().empty(),
        fieldSoundsRead(),
        achievements != nullptr && achievements->size() > 0,
        vantor::growthEntryCount() > 0,
        SystemDataOptionHolder::exists(),
        laterLoaded(MarqueeTable::existing()),
        laterLoaded(MixData::existing()),
        laterLoaded(EventManagementData::existing()),
        laterLoaded(LibraryRecipeData::existing()),
        laterLoaded(TownMapTables::existing()),
        laterLoaded(WeatherTable::existing()),
        laterLoaded(LibraryData::existing()),
        laterLoaded(RumorTable::existing()),
        laterLoaded(DollMakeData::existing()),
        navigator != nullptr && !navigator->hints().empty(),
        tableRead<FMDataNpcManager>() && vantor::DynamicsValidityXml::instance() != nullptr,
    };
}

}  // namespace

namespace vantor::chara_shader_test {
namespace {

// Holds copies of the names, so the comparison does not depend on how long the passed character
// pointers stay valid.
std::vector<std::string> g_gameDataReleases;
void recordGameDataRelease(const char* name) { g_gameDataReleases.push_back(name); }

// The whole table over a copy of the sample data's tables, step 0 over files of its own (its
// textures need the resource service), with one step's file removed or damaged at a time. The
// two halves load at once: the heaps leave room for both.
class GameDataFailedStepTest : public CharaShaderParamsTest {
protected:
    // 16u << 20 is 16777216 bytes, or 16 MiB.
    std::size_t engineHeapBytes() const override { return 16u << 20; }
};

TEST_F(GameDataFailedStepTest, AFailedStepLeavesTheOtherTwentyFourStepsTablesLoaded) {
    struct Case {
        // -1 stands for no failing step: n != -1 holds for every n, so all the tables are expected
        // to be loaded.
        int step;
        // Written without the \".e\" ending, which the loop adds. Null goes with step -1 and skips
        // the damage and the message checks.
        const char* file;  // under the folder
        bool remove;       // else overwritten with bytes of no format
    };
    const Case cases[] = {
        {-1, nullptr, false},
        {0, kCharaShaderParamFile, true},
        {15, "Saves/mix/mixRuleData.xml", false},
    };
    const ParamRows rows = rowsWithTextures(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // The previous case left a file missing or damaged, so the folder is built anew. The old
        // one must go first, because the copy throws on files that already exist.
        std::filesystem::remove_all(folder / "Saves");
        std::filesystem::copy(z64test::sourceRoot() / "sample-data" / "Saves", folder / "Saves",
                              std::filesystem::copy_options::recursive);
        // Step 0's files are written after the sample copy and before the removal or damage below.
        // The other way round, writing them would bring back the file a case has just removed.
        writeParams(rows);
        writeShaderList({0}, {rows[0].first, rows[1].first});
        // \"Saves/mix/mixRuleData.xml\" becomes \"Saves/mix/mixRuleData.xml.e\", which is both the
        // name on disk and the name expected in the messages.
        const std::string file = c.file != nullptr ? std::string(c.file) + ".e" : std::string();
        if (c.file != nullptr && c.remove) std::filesystem::remove(folder / file);
        if (c.file != nullptr && !c.remove)
            z64test::writeHostFile(folder, file, std::vector<std::uint8_t>(64, 0xA5));
        resetFileReports();
        g_halfPauses = 0;
        setGameDataPause(&halfCountPause);
        // Opened just before the load and read right after it, so the text holds this load's
        // messages and not those of the preparation.
        framework_test::DebugCapture capture;
        EXPECT_TRUE(loadGameData());
        const std::string output = capture.take();
        // Every step ran, and only the failed one's tables are missing.
        EXPECT_EQ(g_halfPauses.load(), kGameDataStepCount);
        const std::vector<bool> loaded = loadedSteps();
        // For the case with step 15, entry 15 must be false and the other 24 true. A failure that
        // spread to another step would show at that step's number.
        for (int n = 0; n < kGameDataStepCount; ++n)
            EXPECT_EQ(loaded[static_cast<std::size_t>(n)], n != c.step) << "step " << n << output;
        if (c.file != nullptr) {
            // Two messages are expected: one gives the file and the cause, missing or not of its
            // format, and the other ties the same file to the number of the failed step.
            EXPECT_NE(output.find("z64: the data table ROOT:" + file + " could not be read (" +
                                  (c.remove ? "missing" : "not of its format") + ")\n"),
                      std::string::npos)
                << output;
            EXPECT_NE(output.find("z64: start-up data step " + std::to_string(c.step) +
                                  " failed on ROOT:" + file + "; its tables are not loaded\n"),
                      std::string::npos)
                << output;
        }
        // Works in both directions: the case without a file must print no step failure at all, and
        // the other cases must print one.
        EXPECT_EQ(output.find("start-up data step") == std::string::npos, c.file == nullptr)
            << output;
        setGameDataPause(nullptr);
        unloadGameData();
        // Needed besides unloadGameData(), which leaves step 0's textures in place. They would
        // otherwise make step 0 look loaded in the next case.
        resetCharaShaderParams();
        releaseShaderList();
    }
}

// The release over every table, with step 0's textures loaded.
using GameDataReleaseTest = CharaShaderParamsTest;

TEST_F(GameDataReleaseTest, TablesGoInTheFixedOrderWithTheirPointersAndStepZerosTexturesStay) {
    const ParamRows rows = rowsWithTextures(2);
    writeParams(rows);
    writeShaderList({0}, {rows[0].first, rows[1].first});
    // Loads step 0's data directly, without running the other steps, so the release below has
    // textures it could wrongly drop.
    ASSERT_TRUE(loadCharaShaderParams());
    // Every table made, as the steps and their users make them.
    ASSERT_NE(CharaDataTable::instance(), nullptr);
    // create() is used because instance() gives a reference for this class, which cannot be
    // checked against null.
    ASSERT_NE(ShopDataTables::create(), nullptr);
    ASSERT_NE(FootstepTable::instance(), nullptr);
    ASSERT_NE(QuestDataStore::instance(), nullptr);
    ASSERT_NE(FMSoundTable::instance(), nullptr);
    ASSERT_NE(FMDataNpcManager::instance(), nullptr);
    ASSERT_NE(CharaFactoryList::instance(), nullptr);
    ASSERT_NE(EventActorCurveStore::instance(), nullptr);
    ASSERT_NE(BookNavigator::instance(), nullptr);
    // For this class instance() does not create and may give null, as the checks after the release
    // show, so the lists are made through create().
    ASSERT_NE(DynamicsValidityXml::create(), nullptr);
    // The results are not needed: calling instance() is enough to make these two objects, and the
    // checks at the end see that they are gone.
    SystemDataOptionHolder::instance();
    AchievementManager::instance();

    g_gameDataReleases.clear();
    // The trace is set for this one release and taken off straight after, so a later release
    // cannot add names to the list.
    setGameDataReleaseTrace(&recordGameDataRelease);
    EXPECT_TRUE(unloadGameData());
    setGameDataReleaseTrace(nullptr);
    // The release does not follow the step numbers: the field people, loaded by step 24, go
    // eighth, ahead of the footsteps of step 6. Step 0 has no entry. Names such as growth are
    // expected although this test does not load their data.
    const std::vector<std::string> order = {"character data",
                                            "curve data",
                                            "item data",
                                            "system messages",
                                            "shop data",
                                            "marquee",
                                            "friendship",
                                            "field people",
                                            "footsteps",
                                            "quests",
                                            "achievement rewards",
                                            "achievements",
                                            "field sounds",
                                            "growth",
                                            "system-data options",
                                            "synthesis",
                                            "event management",
                                            "recipe pages",
                                            "town maps",
                                            "weather",
                                            "encyclopedia",
                                            "rumors",
                                            "doll making",
                                            "book navigator",
                                            "dynamics validity lists",
                                            "character factory list",
                                            "event actor curves",
                                            "content tags"};
    // Comparing whole vectors checks the names, their number and their order at once, so a table
    // released twice or left out fails too.
    EXPECT_EQ(g_gameDataReleases, order);

    // The trace only proves that a release was announced. These checks prove that the shared
    // pointers were cleared as well, so a later user cannot reach a freed table.
    EXPECT_EQ(CharaDataTable::existing(), nullptr);
    EXPECT_EQ(ShopDataTables::existing(), nullptr);
    EXPECT_EQ(FootstepTable::existing(), nullptr);
    EXPECT_EQ(QuestDataStore::existing(), nullptr);
    EXPECT_EQ(FMSoundTable::existing(), nullptr);
    EXPECT_EQ(FMDataNpcManager::existing(), nullptr);
    EXPECT_EQ(CharaFactoryList::existing(), nullptr);
    EXPECT_EQ(EventActorCurveStore::existing(), nullptr);
    EXPECT_EQ(BookNavigator::existing(), nullptr);
    EXPECT_EQ(DynamicsValidityXml::instance(), nullptr);
    EXPECT_FALSE(SystemDataOptionHolder::exists());
    EXPECT_EQ(AchievementManager::existing(), nullptr);
    // Step 0's textures are held and bound still.
    for (std::size_t n = 0; n < rows.size(); ++n) {
        // An ASSERT, because the next line follows the pointer.
        ASSERT_NE(charaShaderParamTexture(n), nullptr) << n;
        EXPECT_EQ(charaShaderParamTexture(n)->state(), RESOURCE_LOADED) << n;
        // The binding must still lead to the very texture that is held, since a texture loaded
        // again after the release would be a different object.
        EXPECT_EQ(boundTexture(0, static_cast<std::uint32_t>(n)), heldTexture(n)) << n;
    }
}

}  // namespace
}  // namespace vantor::chara_shader_test
