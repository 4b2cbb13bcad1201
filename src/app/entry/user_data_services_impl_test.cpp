// The user data's services as the program answers them: the framework's loaded flag, the rumor,
// event-management and recipe-idea tables, and synthesis's live recipe-idea state copied to and
// from the user data.
#include "app/entry/user_data_services_impl.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "app/framework/framework.h"
#include "event/screen/event_management_data.h"
#include "field/data/rumor_table.h"
#include "library/recipe/library_recipe_data.h"
#include "mix/recipeidea/recipe_idea_progress.h"
#include "mix/recipeidea/recipe_idea_state.h"
#include "save/state/recipe_idea_copy.h"
#include "save/state/user_data_rumor.h"

namespace user_data_services_impl_test {

// The tests write to process-wide tables and state, then read them through the installed
// UserDataWorldServices, so a value left by one test would be seen by the next. The fixture
// therefore holds the services in place for the length of a test and empties everything the tests
// fill.
class UserDataServicesImplTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the services are still in place while
    // the tables and the recipe-idea state are cleared.
    void TearDown() override {
        RumorTable::instance().clear();
        EventManagementData::instance().setEntries({});
        LibraryRecipeData::instance().setRows({});
        resetRecipeIdeaProgress();
        userDataRecipeIdea() = RecipeIdeaCopy{};
        resetRumors();
    }
    ScopedUserDataWorldServices scope;
};

TEST_F(UserDataServicesImplTest, LoadingIsFinishedOnceTheFrameworkSetsItsFlag) {
    ASSERT_TRUE(userDataWorldServicesInstalled());
    EXPECT_FALSE(userDataWorldServices().isLoadingFinished());  // no framework
    // Constructing the framework is not enough: the answer stays false until the flag is set,
    // which separates a missing framework from one that is still loading.
    vantor::VNFramework framework;
    EXPECT_FALSE(userDataWorldServices().isLoadingFinished());
    framework.loaded = 1;
    EXPECT_TRUE(userDataWorldServices().isLoadingFinished());
}

TEST_F(UserDataServicesImplTest, TheTablesAnswerTheirRows) {
    // The values 4, 6 and 9 differ, as do the two flags, so a swapped pair of fields would fail
    // the checks below.
    RumorTable::instance().setRow(7, RumorRow{4, 6, 9, true, false});
    EventManagementEntry entry;
    entry.startEvent = 30;
    // Only slot 2 is filled; slot 0 keeps its default and must read as -1.
    entry.endEvents[2] = 33;
    // The default entry at index 0 shows that an existing but blank entry still answers true, with
    // -1 as its start event, while index 2 answers false.
    EventManagementData::instance().setEntries({EventManagementEntry{}, entry});
    LibraryRecipeData::instance().setRows({LibraryRecipeIdeaRow{142, false, true, 4}});

    UserDataWorldServices& services = userDataWorldServices();
    RumorTableRow rumor;
    ASSERT_TRUE(services.rumorRow(7, rumor));
    EXPECT_EQ(rumor.count, 4);
    EXPECT_EQ(rumor.deadline, 6);
    EXPECT_EQ(rumor.interval, 9);
    EXPECT_TRUE(rumor.redo);
    EXPECT_FALSE(rumor.registered);
    EXPECT_FALSE(services.rumorRow(8, rumor));
    // The rumors take their offers from the table.
    EXPECT_TRUE(addActiveRumor(7));
    // The counter starts from the row's count, 4, not from its deadline 6 or interval 9.
    EXPECT_EQ(activeRumorCounter(7), 4);
    EXPECT_FALSE(addActiveRumor(8));

    EventManagementEvents out;
    ASSERT_TRUE(services.eventManagementEntry(1, out));
    EXPECT_EQ(out.startEvent, 30);
    EXPECT_EQ(out.endEvents[0], -1);
    EXPECT_EQ(out.endEvents[2], 33);
    ASSERT_TRUE(services.eventManagementEntry(0, out));
    EXPECT_EQ(out.startEvent, -1);
    // Rows the file did not have, and indices past the ledger, have no entry.
    EXPECT_FALSE(services.eventManagementEntry(2, out));
    EXPECT_FALSE(services.eventManagementEntry(137, out));

    EXPECT_EQ(services.libraryRecipeRowCount(), 1);
    LibraryRecipeRow row;
    ASSERT_TRUE(services.libraryRecipeRow(0, row));
    EXPECT_EQ(row.item, 142);
    EXPECT_FALSE(row.startFlag1);
    EXPECT_TRUE(row.startFlag2);
    EXPECT_EQ(row.group, 4);
    // With a single row, index 1 is the first one past the end.
    EXPECT_FALSE(services.libraryRecipeRow(1, row));
}

TEST_F(UserDataServicesImplTest, TheLiveRecipeIdeaStateGoesToTheCopyAndBack) {
    // Each kind of state gets its own index and value, so a store that mixes up two arrays shows
    // in the copy.
    setRecipeIdeaGroupState(4, 1);
    setRecipeIdeaState(555, 6);
    setRecipeIdeaBonusState(504, 12);
    setRecipeIdeaBonusParam(3);
    setRecipeIdeaProgress(1, true);
    UserDataWorldServices& services = userDataWorldServices();
    services.storeRecipeIdeaState();
    const RecipeIdeaCopy& copy = userDataRecipeIdea();
    EXPECT_EQ(copy.groupStates[4], 1);
    EXPECT_EQ(copy.ideaStates[555], 6);
    EXPECT_EQ(copy.bonusStates[504], 12);
    EXPECT_EQ(copy.bonusParam[0], 3);
    EXPECT_EQ(copy.progress[1], 1);
    EXPECT_EQ(copy.progress[0], 0);

    resetRecipeIdeaProgress();
    userDataRecipeIdea().ideaStates[3] = 99;  // not a learning state: restored as 0
    // The live state is set to 4 so that the 0 expected after the load can only come from the load
    // itself: neither the old 4 left alone nor the copy's 99 passed through.
    setRecipeIdeaState(3, 4);
    services.loadRecipeIdeaState();
    EXPECT_EQ(recipeIdeaGroupState(4), 1);
    EXPECT_EQ(recipeIdeaState(555), 6);
    EXPECT_EQ(recipeIdeaState(3), 0);
    EXPECT_EQ(recipeIdeaBonusState(504), 12);
    EXPECT_EQ(recipeIdeaBonusParam(), 3);
    EXPECT_TRUE(recipeIdeaProgress(1));
    EXPECT_EQ(learnedRecipeIdeaCount(), 1);

    // A new game's rebuild takes the reset copy.
    userDataRecipeIdea() = RecipeIdeaCopy{};
    // Must come after the copy is replaced, or the 5 would be lost. After the reset, idea 10 reads
    // 5 from the copy, while idea 555 drops from 6 to 0.
    setSavedRecipeIdeaState(10, 5);
    services.resetRecipeIdeaState();
    EXPECT_EQ(recipeIdeaState(555), 0);
    EXPECT_EQ(recipeIdeaState(10), 5);
    EXPECT_EQ(recipeIdeaBonusParam(), 0);
    EXPECT_FALSE(recipeIdeaProgress(1));
}

}  // namespace user_data_services_impl_test
