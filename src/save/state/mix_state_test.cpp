// Alchemy levels with their cap and store achievement, level-up from experience, and the recipe
// discoveries over a small recipe table made here.
#include "save/state/mix_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_records.h"
#include "data/items/recipe_table.h"
#include "data/tables/level_tables.h"
#include "save/achievement/achievement_bridge.h"
#include "save/state/recipe_fixture_test_support.h"
#include "save/state/user_data_knowledge.h"

namespace {

// Recipe 1 carries effects 300, 301 (line 0) and 302 (line 1); recipe 0 none.
class MixStateTest : public ::testing::Test {
protected:
    // The levels, discoveries, knowledge and unlocks are global, so they are put back before each
    // test; the level test relies on this for its starting levels 3 and 1. The item data is then
    // made afresh with 303 effects, which makes 302 the last valid index, and effect 301 gets the
    // name that the discovery test looks up.
    void SetUp() override {
        AchievementBridge::clearUnlocked();
        resetKnowledge();
        resetMixLevels();
        resetMixRecipes();
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        vantor::itemData().effects.resize(303);
        vantor::itemData().effects[301].ItemEffectName = "Sharp";
        save_state_test::installTwoRecipes(recipes);
    }
    void TearDown() override {
        // Takes the recipe table out while the fixture's recipes array is still alive, so that no
        // later test reads records of a destroyed fixture.
        vantor::setRecipeRecordsForTest(nullptr, 0);
        vantor::ItemData::destroy();
        AchievementBridge::clearUnlocked();
        resetKnowledge();
        resetMixLevels();
        resetMixRecipes();
    }

    vantor::RecipeRecord recipes[2];
};

TEST_F(MixStateTest, TheLevelStopsAtFiftyAndEntryZeroUnlocksTheStoreAchievement) {
    setMixLevel(0, 48);
    // 48 + 5 passes the cap, so the level is cut to 50 and the call still returns true. The next
    // call returns false because the level already stands at the cap.
    EXPECT_TRUE(addMixLevel(5, 0));
    EXPECT_EQ(getMixLevel(0), 50);
    EXPECT_EQ(AchievementBridge::unlocked(), (std::vector<std::int32_t>{35}));
    EXPECT_FALSE(addMixLevel(5, 0));
    EXPECT_EQ(getMixLevel(0), 50);

    AchievementBridge::clearUnlocked();
    // Entry 1 reaches 50 by the same path, yet the unlock list stays empty because the achievement
    // belongs to entry 0.
    setMixLevel(1, 49);
    EXPECT_TRUE(addMixLevel(3, 1));
    EXPECT_EQ(getMixLevel(1), 50);
    EXPECT_TRUE(AchievementBridge::unlocked().empty());
    EXPECT_FALSE(addMixLevel(1, 2));
    EXPECT_FALSE(addMixLevel(1, -1));
}

TEST_F(MixStateTest, ExperienceRaisesTheLevelAndTellsWhatTheNextOneNeeds) {
    // New game: level 3 and 1, each with the experience of its level.
    EXPECT_EQ(getMixLevel(0), 3);
    // Kind 1 goes with entry 0 and kind 2 with entry 1, the offset that mixTableKind adds.
    EXPECT_EQ(getMixExp(0), vantor::expForLevel(1, 3));
    EXPECT_EQ(getMixLevel(1), 1);
    EXPECT_EQ(getMixExp(1), vantor::expForLevel(2, 1));
    EXPECT_FALSE(checkLevelUp(0));
    EXPECT_EQ(expToNextMixLevel(0), vantor::expForLevel(1, 4) - vantor::expForLevel(1, 3));

    // One point above the threshold of level 7 lifts the level from 3 to 7 in a single call, not
    // one level per call.
    setMixExp(0, vantor::expForLevel(1, 7) + 1);
    EXPECT_TRUE(checkLevelUp(0));
    EXPECT_EQ(getMixLevel(0), 7);
    EXPECT_EQ(expToNextMixLevel(0), vantor::expForLevel(1, 8) - getMixExp(0));
    EXPECT_TRUE(AchievementBridge::unlocked().empty());

    // Reaching 50 by experience unlocks the achievement as well, since checkLevelUp stores the
    // level through mixReachLevel.
    setMixExp(0, vantor::expForLevel(1, 50));
    EXPECT_TRUE(checkLevelUp(0));
    EXPECT_EQ(getMixLevel(0), 50);
    EXPECT_TRUE(AchievementBridge::isUnlocked(35));
    EXPECT_EQ(expToNextMixLevel(0), -1);  // no level 51
    EXPECT_EQ(expToNextMixLevel(2), -1);
    EXPECT_FALSE(checkLevelUp(-1));
}

TEST_F(MixStateTest, FoundCountsTeachTheEffectAndNameIt) {
    EXPECT_FALSE(isMixRecipeEffectFound(1, 301));
    EXPECT_STREQ(recipeEffectName(1, 1), "????");
    // Effect 302 starts above the 10 that a discovery grants, so the later check can show that a
    // find does not lower it.
    setEffectKnowledge(302, 12, false);
    markMixRecipeEffectFound(1, 1);  // effect 301
    markMixRecipeEffectFound(1, 1);
    // The second mark leaves the count at 1, where countRecipeEffect would have made it 2.
    EXPECT_EQ(mixRecipeEffectCount(1, 1), 1);
    EXPECT_TRUE(isMixRecipeEffectFound(1, 301));
    EXPECT_FALSE(isMixRecipeEffectFound(1, 300));
    EXPECT_FALSE(isMixRecipeEffectFound(1, 999));
    EXPECT_EQ(getEffectKnowledge(301), 10);
    EXPECT_STREQ(recipeEffectName(1, 1), "Sharp");
    EXPECT_STREQ(recipeEffectName(1, 3), "None");
    EXPECT_STREQ(recipeEffectName(738, 0), "None");

    EXPECT_FALSE(areAllRecipeEffectsFound(1));
    for (std::int32_t n = 0; n < 120; ++n) countRecipeEffect(1, 0);
    EXPECT_EQ(mixRecipeEffectCount(1, 0), 99);
    EXPECT_EQ(getEffectKnowledge(300), 10);
    // Slots 0 and 1 are found by now, so slot 2 completes recipe 1, whose remaining slots hold no
    // effect.
    countRecipeEffect(1, 2);
    EXPECT_EQ(getEffectKnowledge(302), 12);  // only raised
    EXPECT_TRUE(areAllRecipeEffectsFound(1));
    EXPECT_FALSE(areAllRecipeEffectsFound(0));  // no effect slot at all
    EXPECT_FALSE(areAllRecipeEffectsFound(738));

    countRecipeEffect(1, 10);
    countRecipeEffect(-1, 0);
    markMixRecipeEffectFound(738, 0);
    EXPECT_EQ(mixRecipeEffectCount(1, 10), 0);
    EXPECT_EQ(mixRecipeEffectCount(738, 0), 0);
    resetMixRecipes();
    EXPECT_EQ(mixRecipeEffectCount(1, 0), 0);
}

TEST_F(MixStateTest, TutorialMarksAreFiftySixBits) {
    setMixTutorialSeen(0, true);
    setMixTutorialSeen(55, true);
    // Bits 0 and 55 are the two ends of the seven bytes; bit 9 checks that a set mark can be
    // cleared again.
    setMixTutorialSeen(9, true);
    setMixTutorialSeen(9, false);
    setMixTutorialSeen(56, true);
    setMixTutorialSeen(-1, true);
    EXPECT_TRUE(isMixTutorialSeen(0));
    EXPECT_TRUE(isMixTutorialSeen(55));
    EXPECT_FALSE(isMixTutorialSeen(9));
    EXPECT_FALSE(isMixTutorialSeen(1));
    EXPECT_FALSE(isMixTutorialSeen(56));
    resetMixRecipes();
    EXPECT_FALSE(isMixTutorialSeen(55));
}

}  // namespace
