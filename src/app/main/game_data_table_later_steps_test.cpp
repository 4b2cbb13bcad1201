// The start-up steps 14 to 22 (marquee, synthesis, event management, recipe pages, town maps,
// weather, encyclopedia, rumors, doll making) over the sample files, missing and damaged ones;
// tables reached before their step; the lazy creators under racing threads; and the tables the
// application's load step reads itself (event check and process tables, encyclopedia front).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/main/game_data_table.h"
#include "dollmake/doll/dollmake_data.h"
#include "event/screen/event_management_data.h"
#include "event/script/event_process_table.h"
#include "event/trigger/event_check_table.h"
#include "field/data/marquee_table.h"
#include "field/data/rumor_table.h"
#include "field/env/weather_table.h"
#include "library/data/library_data.h"
#include "library/front/library_front.h"
#include "library/recipe/library_recipe_data.h"
#include "mix/data/mix_data.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"
#include "testing/known_answer.h"
#include "worldmap/townmap/town_map_tables.h"

namespace game_data_later_steps_test {

namespace fs = std::filesystem;

// One step: its coded tables in reading order, its lazy creator and what it has loaded.
struct LaterStep {
    // Index into the table of gameDataSteps(), not the position in this list: step 14 is at
    // position 0.
    int step;
    const char* what;
    // Names without the ".e" ending, which copyStepSamples adds for the file on disk.
    std::vector<const char*> files;
    // Makes the table when there is none and returns it, without loading any rows.
    const void* (*reach)();
    // Returns the present table or null and never makes one, so it can show that a release has
    // worked.
    const void* (*existing)();
    // False both for a missing table and for one that exists but is not filled.
    bool (*loaded)();
};

// N is deduced from the array, so tables with different numbers of files fit the same field. The
// vector holds the tables' own string pointers, not copies of the text.
template <class Table, std::size_t N>
std::vector<const char*> laterStepFiles(const char* const (&files)[N]) {
    return std::vector<const char*>(std::begin(files), std::end(files));
}

// Accepts null, so the tests may ask before a table is made and after it has been released.
template <class Table>
bool laterStepLoaded(const Table* table) {
    return table != nullptr && table->isLoaded();
}

// Built on the first call and shared by all the tests. The order counts: the event management test
// picks step 16 by its position, 2.
const std::vector<LaterStep>& laterSteps() {
    // The lambdas capture nothing and so convert to plain function pointers, and the casts to
    // const void* give tables of unrelated types one signature.
    static const std::vector<LaterStep> steps = {
        {14, "marquee", laterStepFiles<MarqueeTable>(MarqueeTable::kFiles),
         [] { return static_cast<const void*>(MarqueeTable::instance()); },
         [] { return static_cast<const void*>(MarqueeTable::existing()); },
         [] { return laterStepLoaded(MarqueeTable::existing()); }},
        {15, "synthesis", laterStepFiles<MixData>(MixData::kFiles),
         [] { return static_cast<const void*>(MixData::create()); },
         [] { return static_cast<const void*>(MixData::existing()); },
         [] { return laterStepLoaded(MixData::existing()); }},
        {16, "event management", laterStepFiles<EventManagementData>(EventManagementData::kFiles),
         [] { return static_cast<const void*>(&EventManagementData::instance()); },
         [] { return static_cast<const void*>(EventManagementData::existing()); },
         [] { return laterStepLoaded(EventManagementData::existing()); }},
        {17, "recipe pages", laterStepFiles<LibraryRecipeData>(LibraryRecipeData::kFiles),
         [] { return static_cast<const void*>(&LibraryRecipeData::instance()); },
         [] { return static_cast<const void*>(LibraryRecipeData::existing()); },
         [] { return laterStepLoaded(LibraryRecipeData::existing()); }},
        {18, "town maps", laterStepFiles<TownMapTables>(TownMapTables::kFiles),
         [] { return static_cast<const void*>(TownMapTables::instance()); },
         [] { return static_cast<const void*>(TownMapTables::existing()); },
         [] { return laterStepLoaded(TownMapTables::existing()); }},
        {19, "weather", laterStepFiles<WeatherTable>(WeatherTable::kFiles),
         [] { return static_cast<const void*>(WeatherTable::instance()); },
         [] { return static_cast<const void*>(WeatherTable::existing()); },
         [] { return laterStepLoaded(WeatherTable::existing()); }},
        {20, "encyclopedia", laterStepFiles<LibraryData>(LibraryData::kFiles),
         [] { return static_cast<const void*>(LibraryData::create()); },
         [] { return static_cast<const void*>(LibraryData::existing()); },
         [] { return laterStepLoaded(LibraryData::existing()); }},
        {21, "rumors", laterStepFiles<RumorTable>(RumorTable::kFiles),
         [] { return static_cast<const void*>(&RumorTable::instance()); },
         [] { return static_cast<const void*>(RumorTable::existing()); },
         [] { return laterStepLoaded(RumorTable::existing()); }},
        {22, "doll making", laterStepFiles<DollMakeData>(DollMakeData::kFiles),
         [] { return static_cast<const void*>(DollMakeData::create()); },
         [] { return static_cast<const void*>(DollMakeData::existing()); },
         [] { return laterStepLoaded(DollMakeData::existing()); }},
    };
    return steps;
}

// The tables are static and outlive a single test, so they are released on both sides of it; the
// folder is made new around them.
class GameDataLaterStepsTest : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        z64test::RootFolderTest::SetUp();
        // A table left by another test in the process would break the checks that nothing exists
        // before a step runs.
        vantor::unloadGameData();
    }
    void TearDown() override {
        // The tables go before the folder their files came from.
        vantor::unloadGameData();
        z64test::RootFolderTest::TearDown();
    }
    // The checked-in sample file of the data folder (a coded table without its ".e").
    void copySample(const std::string& name) {
        const fs::path from = z64test::sourceRoot() / "sample-data" / name;
        fs::create_directories((folder / name).parent_path());
        // Overwriting lets a test put the good sample back over a file it has damaged.
        fs::copy_file(from, folder / name, fs::copy_options::overwrite_existing);
    }
    void copyStepSamples(const LaterStep& step) {
        for (const char* file : step.files) copySample(std::string(file) + ".e");
    }
    // Calls the step's own function, because loadGameData always answers true and would hide a
    // failed step.
    static bool runStep(int step) {
        return vantor::gameDataSteps()[static_cast<std::size_t>(step)]();
    }
};

TEST_F(GameDataLaterStepsTest, EachStepLoadsItsSampleFilesAndTheReleaseFreesItsTable) {
    for (const LaterStep& step : laterSteps()) {
        SCOPED_TRACE(step.what);
        copyStepSamples(step);
        // Checked before the step runs, so a table found afterwards was made by this step.
        EXPECT_EQ(step.existing(), nullptr);
        EXPECT_TRUE(runStep(step.step));
        EXPECT_NE(step.existing(), nullptr);
        EXPECT_TRUE(step.loaded());
    }
    // One release after all nine steps have loaded, so the loop below also shows that no table is
    // missing from the release list.
    vantor::unloadGameData();
    for (const LaterStep& step : laterSteps()) EXPECT_EQ(step.existing(), nullptr) << step.what;
}

// Damages one file at a time while the step's other files stay good, so a step that overlooked one
// of its files would be caught.
TEST_F(GameDataLaterStepsTest, AMissingOrDamagedFileFailsItsStep) {
    // Forty raw bytes, written below without the coding, so they fail as a coded file and not as
    // XML.
    const std::vector<std::uint8_t> junk(40, 0xA5);
    for (const LaterStep& step : laterSteps()) {
        for (const char* file : step.files) {
            SCOPED_TRACE(std::string(step.what) + ": " + file);
            const std::string coded = std::string(file) + ".e";
            // Brings back the full set for each round, so a failure can come only from the file
            // under test.
            copyStepSamples(step);
            fs::remove(folder / coded);
            EXPECT_FALSE(runStep(step.step));
            // From a step's second file on, the table was loaded at the end of the round before,
            // so this also shows that a failed run takes the loaded state back.
            EXPECT_FALSE(step.loaded());
            // Correctly coded, so it gets as far as the XML parser, which finds a declaration and
            // nothing else.
            z64test::writeCodedFile(folder, file, std::string("<?xml version=\"1.0\"?>\n"));
            EXPECT_FALSE(runStep(step.step));  // no root element
            // Ends in the middle of an attribute, so the document is cut off rather than empty.
            z64test::writeCodedFile(folder, file, std::string("<Table><Row a="));
            EXPECT_FALSE(runStep(step.step));
            z64test::writeHostFile(folder, coded, junk);
            EXPECT_FALSE(runStep(step.step));
            // With the sample back, the same step succeeds at once: its earlier failures do not
            // block a later run.
            copySample(coded);
            EXPECT_TRUE(runStep(step.step));
            EXPECT_TRUE(step.loaded());
        }
    }
}

TEST_F(GameDataLaterStepsTest, ATableReachedBeforeItsStepIsTheOneTheStepLoads) {
    for (const LaterStep& step : laterSteps()) {
        SCOPED_TRACE(step.what);
        copyStepSamples(step);
        // Stands for code that asks for a table before start-up has reached its step.
        const void* early = step.reach();
        ASSERT_NE(early, nullptr);
        // Reaching the table made it but read no file, although the samples are already in place.
        EXPECT_FALSE(step.loaded());
        EXPECT_TRUE(runStep(step.step));
        // The step must fill the table that is there. If it made another one, whoever kept the
        // early pointer would be left with the wrong table.
        EXPECT_EQ(step.existing(), early);
        EXPECT_TRUE(step.loaded());
    }
}

TEST_F(GameDataLaterStepsTest, ThreadsRacingToALazyCreatorShareOneTable) {
    constexpr int kThreads = 4;
    for (const LaterStep& step : laterSteps()) {
        SCOPED_TRACE(step.what);
        // A race may not show itself in one try, so each of the nine creators gets five rounds
        // with four threads.
        for (int round = 0; round < 5; ++round) {
            // The creator has work to do only while no table exists, so each round starts by
            // releasing the one before.
            vantor::unloadGameData();
            // Holds the threads back until all of them have been started, so that their calls fall
            // close together.
            std::atomic<bool> go{false};
            // Sized before the threads start: each thread writes its own element and the vector
            // never grows, so no lock is needed.
            std::vector<const void*> seen(kThreads, nullptr);
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t) {
                // The index is captured by value because the loop changes it while threads are
                // running. The rest is captured by reference and outlives the threads, which are
                // joined in the same round.
                threads.emplace_back([&, t] {
                    while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
                    seen[static_cast<std::size_t>(t)] = step.reach();
                });
            }
            go.store(true, std::memory_order_release);
            // The joins come before the reads of seen, which makes every thread's write visible
            // here.
            for (std::thread& thread : threads) thread.join();
            // Without this check, creators that all returned null would pass the comparison below.
            ASSERT_NE(step.existing(), nullptr);
            for (const void* table : seen) EXPECT_EQ(table, step.existing());
        }
    }
}

// Step 16 reads every row of the sample ledger; a damaged group file then fails the step and
// keeps both lists.
TEST_F(GameDataLaterStepsTest, TheEventManagementStepReadsTheWholeSampleLedger) {
    const LaterStep& step = laterSteps()[2];
    // Stops the test if the list is ever reordered and position 2 holds another step.
    ASSERT_EQ(step.step, 16);
    copyStepSamples(step);
    ASSERT_TRUE(runStep(16));
    const EventManagementData* data = EventManagementData::existing();
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->entries().size(), 137u);
    ASSERT_EQ(data->groupTitles().size(), 14u);
    // The entries are numbered without gaps from 0 to 136, each at the position its index names.
    for (std::int32_t i = 0; i < 137; ++i) {
        const EventManagementEntry* entry = data->entry(i);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->index, i);
        // The group is an index into the fourteen titles, so it must lie between 0 and 13;
        // groupTitle below relies on that.
        EXPECT_TRUE(entry->group >= 0 && entry->group < 14) << i;
        EXPECT_FALSE(entry->title.empty()) << i;
        EXPECT_TRUE(entry->startEvent >= 0 && entry->startEvent < 1315) << i;
    }
    EXPECT_EQ(eventManagementTitle(0),
              *data->groupTitle(data->entry(0)->group) + " " + data->entry(0)->title);
    // 137 is the first index past the ledger.
    EXPECT_EQ(eventManagementTitle(137), "");

    z64test::writeCodedFile(folder, EventManagementData::kFiles[1], std::string("<Table><Row"));
    EXPECT_FALSE(runStep(16));
    // The failed run keeps the same table object, so the pointer taken earlier can still be read
    // below.
    EXPECT_EQ(EventManagementData::existing(), data);
    EXPECT_EQ(data->entries().size(), 137u);
    EXPECT_EQ(data->groupTitles().size(), 14u);
}

// The event tables of the application's load step: made, read, released.
TEST_F(GameDataLaterStepsTest, TheEventCheckAndProcessTablesReadTheirSampleFiles) {
    // The application's load step handles these tables apart from the step table, so each case
    // brings its own create, load and release functions.
    struct EventTableCase {
        const char* what;
        // A complete name that is copied as it stands, with no ".e" added.
        const char* file;  // under the data folder
        bool (*create)();
        bool (*load)();
        void (*release)();
        const void* (*existing)();
        bool (*loaded)();
    };
    const EventTableCase cases[] = {
        {"check", "Event/eventCheck/EventCheckDataAll.ecd", &createEventCheckTables,
         &loadEventCheckTable, &releaseEventCheckTables,
         [] { return static_cast<const void*>(EventCheckTables::existing()); },
         [] { return laterStepLoaded(EventCheckTables::existing()); }},
        {"process", "Event/eventprocess/EventProcessDataAll.epd", &createEventProcessTable,
         &loadEventProcessTable, &releaseEventProcessTable,
         [] { return static_cast<const void*>(EventProcessTable::existing()); },
         [] { return laterStepLoaded(EventProcessTable::existing()); }},
    };
    for (const EventTableCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.existing(), nullptr);
        ASSERT_TRUE(c.create());
        // Kept so that the failed load and the good one can both be shown to work on this table
        // and not to replace it.
        const void* made = c.existing();
        ASSERT_NE(made, nullptr);
        EXPECT_FALSE(c.load());  // no file: the table stays, empty
        EXPECT_EQ(c.existing(), made);
        EXPECT_FALSE(c.loaded());
        copySample(c.file);
        EXPECT_TRUE(c.load());
        EXPECT_EQ(c.existing(), made);
        EXPECT_TRUE(c.loaded());
        c.release();
        EXPECT_EQ(c.existing(), nullptr);
        c.release();            // a second release does nothing
        EXPECT_TRUE(c.load());  // a load without its creation makes the table
        EXPECT_TRUE(c.loaded());
        // unloadGameData has no entry for these tables, so the fixture's tear-down would leave
        // this one behind for a later test.
        c.release();
    }
}

// Needs no data folder, so it does without the fixture.
TEST(LibraryFrontTest, TheFrontIsMadeOnceAndFreedWithItsRoot) {
    // Clears away a front that another test in the process may have made, so the null check below
    // has a known start.
    LibraryFront::destroy();
    EXPECT_EQ(LibraryFront::existing(), nullptr);
    LibraryFront* front = LibraryFront::instance();
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(LibraryFront::instance(), front);
    LibraryFront::destroy();
    EXPECT_EQ(LibraryFront::existing(), nullptr);
    LibraryFront::destroy();  // nothing left
}

}  // namespace game_data_later_steps_test
