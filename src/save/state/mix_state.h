// The user data's alchemy levels and experience ("mix_lv") and the recipe discoveries and
// synthesis tutorial marks ("mix_recipe"): the level cap of 50 with its store achievement, the
// level-up from experience, and the found count of each recipe's effect slots. Indices outside
// their ranges: getters answer 0 (false, -1 where said), setters do nothing. Game thread only.
#pragma once

#include <cstdint>

constexpr std::int32_t kMixLevels = 2;
constexpr std::int32_t kMixLevelCap = 50;
// Store achievement unlocked when the alchemy level (entry 0) reaches the cap.
constexpr std::int32_t kMixLevelAchievement = 35;
constexpr std::int32_t kMixRecipes = 738;
constexpr std::int32_t kRecipeEffectSlots = 10;
constexpr std::int32_t kRecipeEffectCountCap = 99;
constexpr std::int32_t kMixTutorialBits = 56;

struct MixStateBlock {
    std::int32_t mixLevel[kMixLevels];  // [0] the alchemy level, [1] a second level
    std::int32_t mixExp[kMixLevels];
    std::uint8_t recipeEffectFound[kMixRecipes][kRecipeEffectSlots];  // found counts
    std::uint8_t mixTutorial[kMixTutorialBits / 8];
};

MixStateBlock& userDataMix();

// Level and experience of entry 0..1.
std::int32_t getMixLevel(std::int32_t i);
void setMixLevel(std::int32_t i, std::int32_t level);
std::int32_t getMixExp(std::int32_t i);
void setMixExp(std::int32_t i, std::int32_t exp);
// False when the level is already at the cap (or i is outside); else level := min(level +
// delta, 50), unlocking the store achievement when entry 0 reaches 50; true.
bool addMixLevel(std::int32_t delta, std::int32_t i);
// Raises the level to what the experience reaches (the alchemy level table); true when it rose.
bool checkLevelUp(std::int32_t i);
// Experience still needed for the next level; -1 when the table has no next level.
std::int32_t expToNextMixLevel(std::int32_t i);
// New game: entry 0 level 3, entry 1 level 1, each with the experience of its level.
void resetMixLevels();

// Slot 0..9 of recipe 0..737: the found count rises by one up to 99, and the slot's effect gets
// knowledge at least 10.
void countRecipeEffect(std::int32_t recipe, std::int32_t slot);
// The found count becomes 1 when it was 0, with the same knowledge rule.
void markMixRecipeEffectFound(std::int32_t recipe, std::int32_t slot);
// Whether the slot holding the effect in the recipe has been found; false when the recipe has
// no such effect.
bool isMixRecipeEffectFound(std::int32_t recipe, std::int32_t effect);
// The found count of a slot.
std::int32_t mixRecipeEffectCount(std::int32_t recipe, std::int32_t slot);
// True when the recipe has an effect slot and every slot with an effect has been found.
bool areAllRecipeEffectsFound(std::int32_t recipe);
// "None" for a slot without an effect, the effect's name once found, "????" before.
const char* recipeEffectName(std::int32_t recipe, std::int32_t slot);

// Tutorial mark 0..55.
bool isMixTutorialSeen(std::int32_t bit);
void setMixTutorialSeen(std::int32_t bit, bool value);
// New game: every found count and tutorial mark 0.
void resetMixRecipes();
