// The learning state 0..7 of each of the 556 recipe ideas. Provisional: states the recipe-idea
// learning (and tests) set; the learning rules and the save kind come later. Game thread only.
#pragma once

#include <cstdint>

constexpr std::int32_t kRecipeIdeas = 556;
constexpr std::int32_t kRecipeLearnStates = 8;

// The state of idea 0..555; 0 for any other idea.
std::int32_t recipeIdeaState(std::int32_t idea);
// Sets the state of idea 0..555 to 0..7; anything else is ignored.
void setRecipeIdeaState(std::int32_t idea, std::int32_t state);
// The number of ideas in a learned state (3..7).
std::int32_t learnedRecipeIdeaCount();
// Checks the ideas' learning conditions when an event reaches its end word. Provisional: the
// conditions come with the recipe-idea learning; it counts the call and learns nothing (false).
bool evaluateRecipeIdeas();
// The calls of evaluateRecipeIdeas so far; for tests.
std::int32_t recipeIdeaEvaluations();
// New game: every state 0.
void resetRecipeIdeaStates();
