// The rest of synthesis's live recipe-idea state beside the idea states: five group states, 505
// bonus states, the bonus parameter and five progress flags. Provisional: plain values that the
// recipe-idea learning (and tests) set; the rules come later. Indices outside the arrays read 0
// and are not stored. Game thread only.
#pragma once

#include <cstdint>

constexpr std::int32_t kRecipeIdeaGroupCount = 5;
constexpr std::int32_t kRecipeIdeaBonusCount = 505;
constexpr std::int32_t kRecipeIdeaProgressCount = 5;

std::int32_t recipeIdeaGroupState(std::int32_t g);
void setRecipeIdeaGroupState(std::int32_t g, std::int32_t value);
std::int32_t recipeIdeaBonusState(std::int32_t i);
void setRecipeIdeaBonusState(std::int32_t i, std::int32_t value);
std::int32_t recipeIdeaBonusParam();
void setRecipeIdeaBonusParam(std::int32_t value);
bool recipeIdeaProgress(std::int32_t i);
void setRecipeIdeaProgress(std::int32_t i, bool value);

// Every value of the live state 0, the idea states included.
void resetRecipeIdeaProgress();
