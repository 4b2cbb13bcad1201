// Alchemy levels, recipe discoveries and synthesis tutorial marks.
#include "save/state/mix_state.h"

#include <algorithm>
#include <cstring>

#include "data/items/item_data.h"
#include "data/items/recipe_table.h"
#include "data/tables/level_tables.h"
#include "save/achievement/achievement_bridge.h"
#include "save/state/user_data_knowledge.h"

namespace {

// Holds two level and experience entries, found counts for recipe effect slots and a bit set of
// tutorial marks. Storing experience alone changes no level: checkLevelUp must be called
// afterwards to look the level up in the table. It and addMixLevel both store through
// mixReachLevel, where the achievement is unlocked. Discoveries also raise the knowledge of the
// effect found. userDataMix() hands out the block itself, past the range checks.
MixStateBlock g_mix{};

constexpr std::int32_t kFoundEffectKnowledge = 10;

bool mixEntryValid(std::int32_t i) { return i >= 0 && i < kMixLevels; }

bool mixSlotValid(std::int32_t recipe, std::int32_t slot) {
    return recipe >= 0 && recipe < kMixRecipes && slot >= 0 && slot < kRecipeEffectSlots;
}

// Entry 0 reads the table's first alchemy column kind, entry 1 the second.
std::int32_t mixTableKind(std::int32_t i) { return i + 1; }

// The caller must have checked i, which indexes the array directly here. setMixLevel does not pass
// through, so setting 50 with it unlocks nothing.
void mixReachLevel(std::int32_t i, std::int32_t level) {
    g_mix.mixLevel[i] = level;
    if (i == 0 && level >= kMixLevelCap) AchievementBridge::unlock(kMixLevelAchievement);
}

}  // namespace

MixStateBlock& userDataMix() { return g_mix; }

std::int32_t getMixLevel(std::int32_t i) { return mixEntryValid(i) ? g_mix.mixLevel[i] : 0; }

void setMixLevel(std::int32_t i, std::int32_t level) {
    if (mixEntryValid(i)) g_mix.mixLevel[i] = level;
}

std::int32_t getMixExp(std::int32_t i) { return mixEntryValid(i) ? g_mix.mixExp[i] : 0; }

void setMixExp(std::int32_t i, std::int32_t exp) {
    if (mixEntryValid(i)) g_mix.mixExp[i] = exp;
}

bool addMixLevel(std::int32_t delta, std::int32_t i) {
    if (!mixEntryValid(i) || g_mix.mixLevel[i] >= kMixLevelCap) return false;
    // Added in 64 bits so that a large delta cannot overflow before the cap applies: 48 + 5 gives
    // 53, stored as 50.
    const std::int64_t raised = static_cast<std::int64_t>(g_mix.mixLevel[i]) + delta;
    mixReachLevel(i, static_cast<std::int32_t>(std::min<std::int64_t>(raised, kMixLevelCap)));
    return true;
}

bool checkLevelUp(std::int32_t i) {
    if (!mixEntryValid(i)) return false;
    const std::int32_t reached = vantor::alchemyLevelForExp(g_mix.mixExp[i]);
    // A level that is already ahead of its experience, for instance after addMixLevel, is kept and
    // not lowered.
    if (reached <= g_mix.mixLevel[i]) return false;
    mixReachLevel(i, reached);
    return true;
}

std::int32_t expToNextMixLevel(std::int32_t i) {
    if (!mixEntryValid(i)) return -1;
    const std::int32_t next = vantor::expForLevel(mixTableKind(i), g_mix.mixLevel[i] + 1);
    if (next < 0) return -1;
    // Can be 0 or less while the experience already reaches the next level and checkLevelUp has
    // not run yet.
    return next - g_mix.mixExp[i];
}

void resetMixLevels() {
    g_mix.mixLevel[0] = 3;
    g_mix.mixExp[0] = vantor::expForLevel(mixTableKind(0), 3);
    g_mix.mixLevel[1] = 1;
    g_mix.mixExp[1] = vantor::expForLevel(mixTableKind(1), 1);
}

void countRecipeEffect(std::int32_t recipe, std::int32_t slot) {
    if (!mixSlotValid(recipe, slot)) return;
    std::uint8_t& count = g_mix.recipeEffectFound[recipe][slot];
    // Stopping at 99 keeps the byte from wrapping to 0, which would read as not found.
    if (count < kRecipeEffectCountCap) ++count;
    setEffectKnowledge(vantor::recipeEffectAt(recipe, slot), kFoundEffectKnowledge, false);
}

void markMixRecipeEffectFound(std::int32_t recipe, std::int32_t slot) {
    if (!mixSlotValid(recipe, slot)) return;
    std::uint8_t& count = g_mix.recipeEffectFound[recipe][slot];
    if (count == 0) count = 1;
    setEffectKnowledge(vantor::recipeEffectAt(recipe, slot), kFoundEffectKnowledge, false);
}

bool isMixRecipeEffectFound(std::int32_t recipe, std::int32_t effect) {
    // The slot is used as an index only after mixSlotValid, which also turns away a recipe without
    // the effect.
    const std::int32_t slot = vantor::recipeEffectIndex(recipe, effect);
    return mixSlotValid(recipe, slot) && g_mix.recipeEffectFound[recipe][slot] != 0;
}

std::int32_t mixRecipeEffectCount(std::int32_t recipe, std::int32_t slot) {
    return mixSlotValid(recipe, slot) ? g_mix.recipeEffectFound[recipe][slot] : 0;
}

bool areAllRecipeEffectsFound(std::int32_t recipe) {
    if (recipe < 0 || recipe >= kMixRecipes) return false;
    bool anyEffect = false;
    for (std::int32_t slot = 0; slot < kRecipeEffectSlots; ++slot) {
        // Empty slots do not count against the recipe; anyEffect keeps a recipe with nothing but
        // empty slots from passing as complete.
        if (vantor::recipeEffectAt(recipe, slot) < 0) continue;
        anyEffect = true;
        if (g_mix.recipeEffectFound[recipe][slot] == 0) return false;
    }
    return anyEffect;
}

const char* recipeEffectName(std::int32_t recipe, std::int32_t slot) {
    const std::int32_t effect =
        mixSlotValid(recipe, slot) ? vantor::recipeEffectAt(recipe, slot) : -1;
    // Indices out of range arrive here as -1 too, so this return also guards the array read below.
    if (effect < 0) return "None";
    if (g_mix.recipeEffectFound[recipe][slot] == 0) return "????";
    return vantor::ItemData::getEffectName(effect);
}

bool isMixTutorialSeen(std::int32_t bit) {
    if (bit < 0 || bit >= kMixTutorialBits) return false;
    return (g_mix.mixTutorial[bit / 8] >> (bit % 8) & 1) != 0;
}

void setMixTutorialSeen(std::int32_t bit, bool value) {
    if (bit < 0 || bit >= kMixTutorialBits) return;
    // Bit 9 gives mask 0x02 in byte 1; the other seven marks of that byte stay as they are.
    const auto mask = static_cast<std::uint8_t>(1u << (bit % 8));
    if (value) {
        g_mix.mixTutorial[bit / 8] |= mask;
    } else {
        g_mix.mixTutorial[bit / 8] &= static_cast<std::uint8_t>(~mask);
    }
}

void resetMixRecipes() {
    std::memset(g_mix.recipeEffectFound, 0, sizeof g_mix.recipeEffectFound);
    std::memset(g_mix.mixTutorial, 0, sizeof g_mix.mixTutorial);
}
