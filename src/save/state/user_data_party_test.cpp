// The user data's party state: the new-game reset, the values the party rules read through the
// installed services, joined marks, shared slots (the explore units), achievements, and the roster
// on the saved words.
#include "save/state/user_data_party.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_services_test_support.h"
#include "data/party/party_roster.h"
#include "data/party/party_services.h"
#include "save/achievement/achievement_bridge.h"
#include "save/state/event_state.h"
#include "save/state/user_data_item.h"

namespace {

using vantor::testing_support::RecordingItemServices;
using vantor::testing_support::ScopedItemServices;

// Checks the party state both directly and through the installed save services, to show that the
// two paths reach the same storage. Each test starts from a fresh item table, cleared
// achievements, installed services and new-game party and event state. TearDown takes the services
// out again, because they and the state are shared by the whole process.
class UserDataPartyTest : public ::testing::Test {
protected:
    void SetUp() override {
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        // Gives the table rows 0 to 946, a range that includes weapon 596, expected on member 4
        // below.
        vantor::itemData().items.resize(947);
        AchievementBridge::clearUnlocked();
        // Installed before the resets, so that everything after this point runs with the save
        // services in place.
        installPartySaveServices();
        resetPartyState();
        resetEventProgress();
    }
    void TearDown() override {
        uninstallPartySaveServices();
        AchievementBridge::clearUnlocked();
        vantor::ItemData::destroy();
    }

    RecordingItemServices items;
    // Declared after items, which it refers to: members are destroyed in reverse order, so the
    // scope ends while items still exists. Both outlive TearDown.
    ScopedItemServices itemScope{items};
};

TEST_F(UserDataPartyTest, NewGameState) {
    const PartyValuesBlock& values = userDataPartyValues();
    for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) {
        // The pair starts at 0 used and 10 earned, since resetPartyState writes the 10s over the
        // cleared block.
        EXPECT_EQ(values.grow.usedPoints[i], 0) << i;
        EXPECT_EQ(values.grow.earnedPoints[i], 10) << i;
        EXPECT_EQ(values.grow.accumulator[i], 0) << i;
    }
    EXPECT_EQ(values.grow.entryLevel[479], 0);
    EXPECT_EQ(values.grow.entryMark[0], 0);
    EXPECT_EQ(getPlayerCharaId(), 0);
    for (std::int32_t r = 0; r < vantor::kRosterSlots; ++r) EXPECT_EQ(vantor::rosterSlot(r), -1);
    EXPECT_EQ(vantor::formationAt(0), 0);
    EXPECT_EQ(vantor::formationAt(1), -1);
    // Every member starts from its initial row (member 4: experience 277, weapon 596).
    EXPECT_EQ(getPartyData(4)->exp, 277);
    EXPECT_EQ(getPartyData(4)->itemIdInSlot(0), 596);
    EXPECT_EQ(getPartyData(4)->rawIndex(), 4);
    EXPECT_EQ(getSharedItemSlot(0)->itemId, -1);
}

TEST_F(UserDataPartyTest, TheServicesAnswerFromTheStateWithNeutralAnswersOutside) {
    ASSERT_TRUE(partySaveServicesInstalled());
    vantor::PartySaveServices& save = vantor::partySaveServices();
    PartyValuesBlock& values = userDataPartyValues();
    // Indices 127 and 6 are the last valid ones, so the reads at 128 and 7 below test the first
    // index past each end.
    values.bonus[2] = 5;
    values.bonus[127] = 9;
    values.dollmake[6] = 3;

    EXPECT_EQ(save.partyData(8), &userDataParty().members[8]);
    EXPECT_EQ(save.partyData(9), nullptr);
    EXPECT_EQ(save.partyData(-1), nullptr);
    EXPECT_EQ(save.bonusValue(2), 5);
    EXPECT_EQ(save.bonusValue(127), 9);
    EXPECT_EQ(save.bonusValue(128), 0);
    EXPECT_EQ(save.bonusValue(-1), 0);
    EXPECT_EQ(save.dollmakeSelection(6), 3);
    EXPECT_EQ(save.dollmakeSelection(7), 0);
    EXPECT_EQ(save.growthWords(), &values.grow);
    EXPECT_EQ(save.rosterWords(), &userDataParty().words);
    EXPECT_EQ(save.sharedItemSlot(4), getExploreUnit(4));
    EXPECT_EQ(save.sharedItemSlot(5), nullptr);

    EXPECT_FALSE(save.isEventExecuted(1314));
    save.setEventExecuted(1314, true);
    // Event 1315 is past the accepted range and -1 below it: both writes are dropped, and both
    // read back as false.
    save.setEventExecuted(1315, true);
    save.setEventExecuted(-1, true);
    EXPECT_TRUE(save.isEventExecuted(1314));
    EXPECT_FALSE(save.isEventExecuted(1315));
    EXPECT_FALSE(save.isEventExecuted(-1));
    save.setEventExecuted(1314, false);
    EXPECT_FALSE(save.isEventExecuted(1314));

    save.unlockAchievement(34);
    // A repeated unlock adds no second entry to the list.
    save.unlockAchievement(34);
    EXPECT_EQ(AchievementBridge::unlocked(), (std::vector<std::int32_t>{34}));

    // TearDown uninstalls again; that call finds other services in place and changes nothing.
    uninstallPartySaveServices();
    EXPECT_FALSE(partySaveServicesInstalled());
    EXPECT_EQ(vantor::partySaveServices().partyData(0), nullptr);
}

TEST_F(UserDataPartyTest, TheServicesJoinedMarkKeepsThePlayerAndLeavesAnUnchangedMarkAlone) {
    // Makes member 2 the player character, whose joined mark cannot be taken away below.
    setEventFlagSilently(kEventFlagCharaMaster, 2);
    vantor::PartySaveServices& save = vantor::partySaveServices();
    vantor::PartyMember& player = *getPartyData(2);
    vantor::PartyMember& other = *getPartyData(5);

    save.setMemberJoined(2, true);
    EXPECT_EQ(player.joined, 1);
    save.setMemberJoined(2, false);
    // The request to leave is ignored for the player, while member 5 does leave further down.
    EXPECT_EQ(player.joined, 1);

    save.setMemberJoined(5, true);
    EXPECT_EQ(other.joined, 1);
    // The new mark is set by the change from not joined to joined, not by the call itself.
    EXPECT_EQ(other.newMark, 1);
    // Joining again does not bring the new mark back.
    other.setNewMark(false);
    save.setMemberJoined(5, true);
    EXPECT_EQ(other.newMark, 0);
    save.setMemberJoined(5, false);
    EXPECT_EQ(other.joined, 0);
    save.setMemberJoined(9, true);  // no record: nothing
}

TEST_F(UserDataPartyTest, SharedSlotsAreTheExploreUnitsAndMemberZerosLastSlots) {
    for (std::int32_t s = 0; s < kExploreUnits; ++s)
        EXPECT_EQ(getSharedItemSlot(s), getExploreUnit(s));
    EXPECT_EQ(getSharedItemSlot(5), nullptr);
    EXPECT_EQ(getSharedItemSlot(-1), nullptr);
    // Member 0's slot 9 + s is explore unit s, so slot 13 is unit 4, the last one.
    EXPECT_EQ(getPartyData(0)->getItemSlot(9), getExploreUnit(0));
    EXPECT_EQ(getPartyData(0)->getItemSlot(13), getExploreUnit(4));
}

TEST_F(UserDataPartyTest, TheRosterWorksOnTheSavedWords) {
    ASSERT_TRUE(vantor::partyRosterAdd(0));
    ASSERT_TRUE(vantor::partyRosterAdd(3));
    // Member 0 took roster slot 0, so the second addition lands in slot 1 of the saved words.
    EXPECT_EQ(userDataParty().words.roster[1], 3);
    EXPECT_EQ(getPartyData(3)->joined, 1);
    // Member 0 is the player character after the resets, and the roster refuses to drop it.
    EXPECT_FALSE(vantor::partyRosterRemove(0));
    EXPECT_TRUE(vantor::partyRosterRemove(3));
    EXPECT_EQ(getPartyData(3)->joined, 0);
    // Only member 0 is left.
    EXPECT_EQ(vantor::rosterCount(), 1);
}

}  // namespace
