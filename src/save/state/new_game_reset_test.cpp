// The new-game reset of every group: its steps in order, the party and play-time steps that
// depend on the loading step and the extra part, what each group comes back to, and the
// recipe-idea copy's new-game state that depends on running after the knowledge reset.
#include "save/state/new_game_reset.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_services_test_support.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "save/state/mix_state.h"
#include "save/state/play_go_flag.h"
#include "save/state/recipe_idea_copy.h"
#include "save/state/user_data_dollmake.h"
#include "save/state/user_data_event_management.h"
#include "save/state/user_data_friend.h"
#include "save/state/user_data_knowledge.h"
#include "save/state/user_data_money.h"
#include "save/state/user_data_party.h"
#include "save/state/user_data_rumor.h"
#include "save/state/user_data_services_test_support.h"

namespace {

// Brings the user data to a known new game through the fixture, dirties chosen groups, calls
// clearAllUserData again, and then reads back both the logged step names and the groups' values.
// The list below is the full run of 29 steps in order. The scripted services decide whether the
// game data counts as loaded and which recipe and event rows the later steps see. Since the groups
// are shared state that outlives a test, the fixture resets them at both ends.
const std::vector<std::string> kNewGameTestAllSteps = {"resetBonus",
                                                       "resetEventProgress",
                                                       "resetKnowledge",
                                                       "resetItemBoxes",
                                                       "resetMoney",
                                                       "resetParty",
                                                       "resetFieldMap",
                                                       "resetFriends",
                                                       "resetLibrary",
                                                       "resetPlayTime",
                                                       "resetFieldEffects",
                                                       "clearEventCheck",
                                                       "resetCalendar",
                                                       "resetGlobalBlock",
                                                       "resetWorldMap",
                                                       "resetMixRecipes",
                                                       "resetMixLevels",
                                                       "resetShops",
                                                       "resetUnlockSets",
                                                       "resetExploreEquipment",
                                                       "clearAllMusicSelections",
                                                       "resetQuests",
                                                       "clearAchievementRecords",
                                                       "resetGrow",
                                                       "resetRecipeIdeas",
                                                       "resetRumors",
                                                       "resetEventManagement",
                                                       "resetDollmake",
                                                       "clearPlayGo"};

// TearDown runs while the members still exist, so its closing reset still goes through the
// scripted services and not through whatever was installed before them.
class NewGameResetTest : public ::testing::Test {
protected:
    void SetUp() override {
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        // Gives item ids 0 to 946 a default record, before the reset that follows.
        vantor::itemData().items.resize(947);
        // Has to be set before the reset: with it false the party step is skipped, and the tests
        // would start from whatever party records the previous test left.
        services.loaded = true;
        clearAllUserData(true);
        // Drops what the setup's own reset recorded, so that a test sees just the calls it causes;
        // one test expects exactly one "reset".
        services.calls.clear();
    }
    void TearDown() override {
        // The scripted rows go before the closing reset, which would otherwise mark recipe ideas
        // from them and leave those marks to the next test.
        services.recipeRows.clear();
        services.entries.clear();
        clearAllUserData(true);
        vantor::ItemData::destroy();
    }

    // Copies the names into strings so that comparing two lists compares text and not pointers.
    // The log is fetched twice, so both views must be of the same storage for begin and end to
    // belong together.
    static std::vector<std::string> loggedSteps() {
        return std::vector<std::string>(newGameResetLog().begin(), newGameResetLog().end());
    }

    // Each object is declared before the scope that takes it. Members are destroyed in reverse
    // order, so a scope is gone before the object it was given.
    vantor::testing_support::RecordingItemServices items;
    vantor::testing_support::ScopedItemServices itemScope{items};
    ScriptedUserDataServices services;
    ScopedUserDataServices scope{services};
};

TEST_F(NewGameResetTest, TheStepsRunInOrderAndThePartyWaitsForTheLoadingStep) {
    // The setup has just reset the party, so this is member 4's new-game value; the 1000 added
    // next makes a skipped reset distinguishable from one that ran.
    const std::int32_t exp = getPartyData(4)->exp;
    getPartyData(4)->exp = exp + 1000;
    setPlaySeconds(500);

    // At start-up, before the game data is loaded, without the extra part.
    services.loaded = false;
    clearAllUserData(false);
    // Two of the 29 steps drop out, the party for the missing data and the play time for the
    // missing extra part; the other 27 keep their order.
    std::vector<std::string> expected = kNewGameTestAllSteps;
    std::erase(expected, "resetParty");
    std::erase(expected, "resetPlayTime");
    EXPECT_EQ(loggedSteps(), expected);
    // The values are checked as well as the log, so a step that ran without being logged would
    // show up here.
    EXPECT_EQ(getPartyData(4)->exp, exp + 1000);
    EXPECT_EQ(getPlaySeconds(), 500);

    services.loaded = true;
    clearAllUserData(true);
    // The whole list is compared, so the log must start afresh with each run; names appended after
    // the earlier 27 would fail.
    EXPECT_EQ(loggedSteps(), kNewGameTestAllSteps);
    EXPECT_EQ(getPartyData(4)->exp, exp);
    EXPECT_EQ(getPlaySeconds(), 0);
}

TEST_F(NewGameResetTest, EveryGroupComesBackToANewGame) {
    // Each value written here differs from its new-game value, so that a group left out of the
    // reset fails its check below.
    setMoney(4321);
    setEventExecuted(300, true);
    setEventCheck();
    setCalendarDay(77);
    setRecipeKnowledge(5, 8, false);
    markMixRecipeEffectFound(5, 0);
    userDataFriend().points[3][2] = 40;
    userDataRumor().slots[0] = ActiveRumorSlot{12, 30, 2, 0};
    setEventManagementState(9, kEventManagementFinished);
    setDollForm(6);
    setDollFormFlag(6, 1);
    setDollmakeSelection(2, 3);
    setPlayGoFlag(1);
    setSavedRecipeIdeaState(100, 4);
    userDataRecipeIdea().progress[2] = 1;

    clearAllUserData(true);
    // A new game does not mean zero everywhere: the money starts at 200, one doll form flag is set
    // and the dollmake mode is 4.
    EXPECT_EQ(getMoney(), 200);
    EXPECT_FALSE(isEventExecuted(300));
    EXPECT_EQ(getEventCheck(), 0);
    EXPECT_EQ(getCalendarDay(), 0);
    EXPECT_EQ(getRecipeKnowledge(5), 0);
    EXPECT_EQ(mixRecipeEffectCount(5, 0), 0);
    EXPECT_EQ(userDataFriend().points[3][2], 0.0f);
    EXPECT_TRUE(hasNoActiveRumor());
    EXPECT_EQ(eventManagementState(9), 0);
    EXPECT_EQ(dollForm(), 0);
    EXPECT_EQ(countDollFormFlags(), 1);
    EXPECT_EQ(dollmakeMode(), 4);
    EXPECT_EQ(getDollmakeSelection(2), 0);
    EXPECT_EQ(playGoFlag(), 0);
    EXPECT_EQ(savedRecipeIdeaState(100), 0);
    EXPECT_EQ(userDataRecipeIdea().progress[2], 0);
    // Synthesis rebuilds its live state from the reset copy.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"reset"}));
}

TEST_F(NewGameResetTest, RecipeIdeasAndEventManagementStartFromTheResetGroups) {
    // Item 142 is the product of recipe 0.
    services.recipeRows = {
        LibraryRecipeRow{142, true, true, 3},   LibraryRecipeRow{500, true, false, 1},
        LibraryRecipeRow{501, false, false, 2}, LibraryRecipeRow{502, false, false, 4},
        LibraryRecipeRow{503, true, false, 9},  // a group outside 0..4 marks none
    };
    // Entry 4 starts with event 30, which is marked executed next. resetEventProgress is the
    // second step and resetEventManagement the 27th, so the entry must find the event no longer
    // executed.
    services.entries[4] = EventManagementEvents{30, {31, 32, 33}};
    setEventExecuted(30, true);
    // Stale marks: recipe 2 has a row that sets nothing, and 555 lies beyond the five rows. Both
    // must come back to 0, which shows that the copy is cleared as a whole before the rows are
    // applied.
    setSavedRecipeIdeaState(2, 7);
    setSavedRecipeIdeaState(555, 7);
    userDataRecipeIdea().bonusStates[504] = 3;
    setSavedRecipeIdeaBonusParam(0, 2);

    clearAllUserData(true);
    // The recipe-idea step gives recipe 0 this knowledge. Were the knowledge reset to run later,
    // it would be 0 again, as for recipe 5 in the test above.
    EXPECT_EQ(getRecipeKnowledge(0), 3);  // after the knowledge reset
    EXPECT_EQ(savedRecipeIdeaState(0), kRecipeIdeaKnownAtStart);
    EXPECT_EQ(savedRecipeIdeaState(1), kRecipeIdeaOffered);
    EXPECT_EQ(savedRecipeIdeaState(2), 0);
    EXPECT_EQ(savedRecipeIdeaState(4), kRecipeIdeaOffered);
    EXPECT_EQ(savedRecipeIdeaState(555), 0);
    // Group 1 is marked by row 1 and group 3 by row 0. Groups 2 and 4 stay 0 because their rows
    // have the first flag off, and group 9 of row 4 has no entry to mark.
    const std::int16_t groups[] = {0, 1, 0, 1, 0};
    for (std::int32_t g = 0; g < kRecipeIdeaGroups; ++g) {
        EXPECT_EQ(savedRecipeIdeaGroupState(g), groups[g]) << g;
    }
    EXPECT_EQ(userDataRecipeIdea().bonusStates[504], 0);
    EXPECT_EQ(savedRecipeIdeaBonusParam(0), 0);
    // The executed marks were cleared before the event-management update.
    EXPECT_EQ(eventManagementState(4), 0);
}

}  // namespace
