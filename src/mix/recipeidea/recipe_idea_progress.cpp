// Synthesis's live recipe-idea values beside the idea states.
#include "mix/recipeidea/recipe_idea_progress.h"

#include "mix/recipeidea/recipe_idea_state.h"

namespace {

// Holds the group states, bonus states, bonus parameter and progress flags as plain globals that
// start at zero. Each indexed getter and setter passes its index and the array's own count through
// one shared check before it touches the array. The reset also clears the idea states, which are
// kept elsewhere, so one call empties the whole live state.
std::int32_t g_recipeIdeaGroups[kRecipeIdeaGroupCount] = {};
std::int32_t g_recipeIdeaBonuses[kRecipeIdeaBonusCount] = {};
std::int32_t g_recipeIdeaBonusParam = 0;
bool g_recipeIdeaProgress[kRecipeIdeaProgressCount] = {};

// The count itself is already outside: with 505 bonuses, index 504 is valid and 505 is not.
bool recipeProgressIndexValid(std::int32_t i, std::int32_t count) { return i >= 0 && i < count; }

}  // namespace

std::int32_t recipeIdeaGroupState(std::int32_t g) {
    // A 0 can mean a stored 0 or an index out of range; the caller cannot tell the two apart.
    return recipeProgressIndexValid(g, kRecipeIdeaGroupCount) ? g_recipeIdeaGroups[g] : 0;
}

void setRecipeIdeaGroupState(std::int32_t g, std::int32_t value) {
    if (recipeProgressIndexValid(g, kRecipeIdeaGroupCount)) g_recipeIdeaGroups[g] = value;
}

std::int32_t recipeIdeaBonusState(std::int32_t i) {
    return recipeProgressIndexValid(i, kRecipeIdeaBonusCount) ? g_recipeIdeaBonuses[i] : 0;
}

void setRecipeIdeaBonusState(std::int32_t i, std::int32_t value) {
    // Only the index is checked. The value is stored as given, negative ones included, unlike the
    // idea states, which accept a fixed range.
    if (recipeProgressIndexValid(i, kRecipeIdeaBonusCount)) g_recipeIdeaBonuses[i] = value;
}

std::int32_t recipeIdeaBonusParam() { return g_recipeIdeaBonusParam; }

void setRecipeIdeaBonusParam(std::int32_t value) { g_recipeIdeaBonusParam = value; }

bool recipeIdeaProgress(std::int32_t i) {
    // The index check must stand first: the && then skips the array read for an index outside it,
    // and the answer is false.
    return recipeProgressIndexValid(i, kRecipeIdeaProgressCount) && g_recipeIdeaProgress[i];
}

void setRecipeIdeaProgress(std::int32_t i, bool value) {
    if (recipeProgressIndexValid(i, kRecipeIdeaProgressCount)) g_recipeIdeaProgress[i] = value;
}

void resetRecipeIdeaProgress() {
    for (std::int32_t& value : g_recipeIdeaGroups) value = 0;
    for (std::int32_t& value : g_recipeIdeaBonuses) value = 0;
    g_recipeIdeaBonusParam = 0;
    for (bool& value : g_recipeIdeaProgress) value = false;
    // The idea states have their own array and reset, so they would survive a reset that cleared
    // only the values above.
    resetRecipeIdeaStates();
}
