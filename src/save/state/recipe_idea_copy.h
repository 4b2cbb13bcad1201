// The user data's copy of synthesis's recipe-idea progress: five group states, a state per
// recipe idea (556), 505 bonus states, one bonus parameter and five progress flags, all 16-bit.
// Synthesis copies its live state in before a save and takes it back after a load (through the
// user-data services). Indices outside the arrays read 0 and are not stored. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::int32_t kRecipeIdeaGroups = 5;
constexpr std::int32_t kRecipeIdeaRows = 556;
constexpr std::int32_t kRecipeIdeaBonuses = 505;
constexpr std::int32_t kRecipeIdeaBonusParams = 1;
constexpr std::int32_t kRecipeIdeaProgressFlags = 5;
// Idea states a new game gives.
constexpr std::int16_t kRecipeIdeaOffered = 2;
constexpr std::int16_t kRecipeIdeaKnownAtStart = 5;

struct RecipeIdeaCopy {
    std::int16_t groupStates[kRecipeIdeaGroups];
    std::int16_t ideaStates[kRecipeIdeaRows];
    std::int16_t bonusStates[kRecipeIdeaBonuses];
    std::int16_t bonusParam[kRecipeIdeaBonusParams];
    std::int16_t progress[kRecipeIdeaProgressFlags];  // 0 or 1
};
// Group, idea and bonus states are copied as one run.
static_assert(offsetof(RecipeIdeaCopy, ideaStates) == sizeof(std::int16_t) * kRecipeIdeaGroups);
static_assert(offsetof(RecipeIdeaCopy, bonusStates) ==
              sizeof(std::int16_t) * (kRecipeIdeaGroups + kRecipeIdeaRows));

RecipeIdeaCopy& userDataRecipeIdea();

std::int16_t savedRecipeIdeaState(std::int32_t i);
void setSavedRecipeIdeaState(std::int32_t i, std::int16_t value);
std::int16_t savedRecipeIdeaGroupState(std::int32_t g);
void setSavedRecipeIdeaGroupState(std::int32_t g, std::int16_t value);
std::int16_t savedRecipeIdeaBonusParam(std::int32_t i);
void setSavedRecipeIdeaBonusParam(std::int32_t i, std::int16_t value);

// New game: from the encyclopedia's recipe-idea rows (the first 556), each idea 0, or 5 when its
// second start flag is set (its product's recipe then gets knowledge 3), or 2 when its first is;
// either marks its group 1. Bonus states, parameter and progress 0. Then synthesis rebuilds its
// live state from the copy.
void resetRecipeIdeas();
