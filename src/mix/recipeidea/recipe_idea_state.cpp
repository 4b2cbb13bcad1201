// The recipe ideas' learning states.
#include "mix/recipeidea/recipe_idea_state.h"

#include <cstring>

namespace {

// Keeps one learning state per idea in a fixed array that starts at zero, with one index check
// shared by reading and writing. The setter also checks the state, so the array holds nothing
// outside 0..7. A separate counter records how often the learning check was called.
std::int32_t g_recipeIdeaStates[kRecipeIdeas] = {};

bool recipeIdeaValid(std::int32_t idea) { return idea >= 0 && idea < kRecipeIdeas; }

}  // namespace

std::int32_t recipeIdeaState(std::int32_t idea) {
    return recipeIdeaValid(idea) ? g_recipeIdeaStates[idea] : 0;
}

void setRecipeIdeaState(std::int32_t idea, std::int32_t state) {
    // A refused call leaves the earlier state in place; a state of 8 is dropped, not clamped to 7.
    if (!recipeIdeaValid(idea) || state < 0 || state >= kRecipeLearnStates) return;
    g_recipeIdeaStates[idea] = state;
}

// sizeof covers the whole array only because the name is an array here; with a pointer it would
// clear just the first few bytes.
void resetRecipeIdeaStates() { std::memset(g_recipeIdeaStates, 0, sizeof g_recipeIdeaStates); }

// Ideas in states 2, 3 and 7 with the rest at 0 give a count of 2.
std::int32_t learnedRecipeIdeaCount() {
    std::int32_t count = 0;
    for (std::int32_t idea = 0; idea < kRecipeIdeas; ++idea)
        if (recipeIdeaState(idea) >= 3) ++count;
    return count;
}

namespace {
// resetRecipeIdeaStates does not clear this count, so calls made since a certain point have to be
// measured as a difference.
std::int32_t g_recipeIdeaEvaluations = 0;
}  // namespace

bool evaluateRecipeIdeas() {
    ++g_recipeIdeaEvaluations;
    return false;
}

std::int32_t recipeIdeaEvaluations() { return g_recipeIdeaEvaluations; }
