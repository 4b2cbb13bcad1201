// The bonus group: pending bonus experience, the skill level's cap and the new-game reset.
#include "save/state/bonus_state.h"

#include <gtest/gtest.h>

#include "save/state/event_state.h"
#include "save/state/user_data_party.h"

namespace {

// Runs the bonus group through adding, capping and resetting in one pass. The state is global, so
// the test resets it first and puts back the marker that the reset does not cover.
TEST(BonusStateTest, PendingExperienceSkillLevelAndReset) {
    resetBonus();
    addBattleExpBonus(40);
    addBattleExpBonus(2);
    addMixExpBonus(7);
    EXPECT_EQ(getBattleExpBonus(), 42);
    EXPECT_EQ(getMixExpBonus(), 7);
    setMixExpBonus(0);
    EXPECT_EQ(getMixExpBonus(), 0);

    // Six raises go past the cap of 4, and index 1 must leave the level alone.
    for (int n = 0; n < 6; ++n) raiseBonusSkill(0);
    raiseBonusSkill(1);
    EXPECT_EQ(getBonusByte(0), 4);
    eventProgress().isDoneToday = 1;
    EXPECT_EQ(getBonusByte(1), 1);
    EXPECT_EQ(getBonusByte(2), 0);
    eventProgress().isDoneToday = 0;

    // Index 24 is the last of 25 entries, so this shows the reset reaches the array's end.
    userDataBonus().collectTimeBonus[24] = 3;
    userDataPartyValues().bonus[127] = 9;
    resetBonus();
    EXPECT_EQ(getBonusByte(0), 0);
    EXPECT_EQ(getBattleExpBonus(), 0);
    EXPECT_EQ(userDataBonus().collectTimeBonus[24], 0);
    EXPECT_EQ(getBonusValue(127), 0);
}

}  // namespace
