// The user data's recipe-idea copy and its new-game state.
#include "save/state/recipe_idea_copy.h"

#include <cstring>

#include "data/items/recipe_table.h"
#include "save/state/user_data_knowledge.h"
#include "save/state/user_data_services.h"

namespace {

// Holds the recipe-idea progress that goes into the user data, with range-checked accessors over a
// single static copy. A new game fills it from the library's recipe rows, which come through the
// user-data services. That reset also gives recipe knowledge for ideas known from the start, and
// ends by telling the services to reset their own recipe-idea state.
RecipeIdeaCopy g_recipeIdeaCopy{};

constexpr std::int32_t kRecipeIdeaStartKnowledge = 3;

bool recipeIdeaIndexValid(std::int32_t i, std::int32_t count) { return i >= 0 && i < count; }

}  // namespace

RecipeIdeaCopy& userDataRecipeIdea() { return g_recipeIdeaCopy; }

std::int16_t savedRecipeIdeaState(std::int32_t i) {
    return recipeIdeaIndexValid(i, kRecipeIdeaRows) ? g_recipeIdeaCopy.ideaStates[i] : 0;
}

void setSavedRecipeIdeaState(std::int32_t i, std::int16_t value) {
    if (recipeIdeaIndexValid(i, kRecipeIdeaRows)) g_recipeIdeaCopy.ideaStates[i] = value;
}

std::int16_t savedRecipeIdeaGroupState(std::int32_t g) {
    return recipeIdeaIndexValid(g, kRecipeIdeaGroups) ? g_recipeIdeaCopy.groupStates[g] : 0;
}

void setSavedRecipeIdeaGroupState(std::int32_t g, std::int16_t value) {
    if (recipeIdeaIndexValid(g, kRecipeIdeaGroups)) g_recipeIdeaCopy.groupStates[g] = value;
}

std::int16_t savedRecipeIdeaBonusParam(std::int32_t i) {
    return recipeIdeaIndexValid(i, kRecipeIdeaBonusParams) ? g_recipeIdeaCopy.bonusParam[i] : 0;
}

void setSavedRecipeIdeaBonusParam(std::int32_t i, std::int16_t value) {
    if (recipeIdeaIndexValid(i, kRecipeIdeaBonusParams)) g_recipeIdeaCopy.bonusParam[i] = value;
}

void resetRecipeIdeas() {
    RecipeIdeaCopy& copy = g_recipeIdeaCopy;
    // Groups and ideas are cleared before the loop, which sets only the rows that have a start
    // flag.
    std::memset(copy.groupStates, 0, sizeof copy.groupStates);
    std::memset(copy.ideaStates, 0, sizeof copy.ideaStates);
    UserDataWorldServices& services = userDataWorldServices();
    const std::int32_t rows = services.libraryRecipeRowCount();
    for (std::int32_t i = 0; i < rows && i < kRecipeIdeaRows; ++i) {
        LibraryRecipeRow row;
        // A row that cannot be fetched keeps state 0 and marks no group.
        if (!services.libraryRecipeRow(i, row)) continue;
        // The second flag is tested first, so a row with both flags becomes known and not merely
        // offered.
        if (row.startFlag2) {
            copy.ideaStates[i] = kRecipeIdeaKnownAtStart;
            setRecipeKnowledge(vantor::recipeIndexOfItem(row.item), kRecipeIdeaStartKnowledge,
                               false);
        } else if (row.startFlag1) {
            copy.ideaStates[i] = kRecipeIdeaOffered;
        } else {
            continue;
        }
        // Reached only by rows with a start flag: an offered row 7 of group 2 sets ideaStates[7]
        // to 2 and groupStates[2] to 1.
        if (recipeIdeaIndexValid(row.group, kRecipeIdeaGroups)) copy.groupStates[row.group] = 1;
    }
    std::memset(copy.bonusStates, 0, sizeof copy.bonusStates);
    std::memset(copy.bonusParam, 0, sizeof copy.bonusParam);
    std::memset(copy.progress, 0, sizeof copy.progress);
    // Comes last so that the copy is complete when the services are called.
    services.resetRecipeIdeaState();
}
