// The recipe ideas' names and the ticker's sentence.
#include "mix/recipeidea/recipe_idea_names.h"

#include <map>

#include "mix/recipeidea/recipe_idea_state.h"

namespace {

// Builds the ticker sentence from a fixed title per group and a table of names keyed by idea. Rows
// are checked for their idea when they are set, while the group is checked only when its title is
// looked up. A missing row or title shortens the sentence instead of failing.
constexpr const char* kRecipeIdeaGroupTitles[kRecipeIdeaGroups] = {
    "Beginner Recipes", "Growth Recipes", "Hope Recipes", "Dream Recipes", "Mystery Recipes"};
// The leading blank separates the ending from the name, and it stays when the ending is returned
// alone.
constexpr const char kRecipeIdeaSentenceEnd[] = " can be Synthesized.";

struct RecipeIdeaNameRow {
    std::int32_t group = 0;
    std::string name;
};

// The table is made on the first call and handed out by reference, so the functions below all
// change and read the same rows.
std::map<std::int32_t, RecipeIdeaNameRow>& recipeIdeaNameRows() {
    static std::map<std::int32_t, RecipeIdeaNameRow> rows;
    return rows;
}

}  // namespace

const char* recipeIdeaGroupTitle(std::int32_t group) {
    return group >= 0 && group < kRecipeIdeaGroups ? kRecipeIdeaGroupTitles[group] : nullptr;
}

void setRecipeIdeaName(std::int32_t idea, std::int32_t group, const std::string& name) {
    if (idea < 0 || idea >= kRecipeIdeas) return;
    // A second call for the same idea replaces its row. The group is stored unchecked, so group 5
    // is kept and merely yields no title later.
    recipeIdeaNameRows()[idea] = {group, name};
}

void clearRecipeIdeaNames() { recipeIdeaNameRows().clear(); }

std::string recipeIdeaSentence(std::int32_t idea) {
    const auto& rows = recipeIdeaNameRows();
    // Using find instead of the index operator keeps a lookup from adding an empty row for an
    // unnamed idea.
    const auto found = idea >= 0 && idea < kRecipeIdeas ? rows.find(idea) : rows.end();
    if (found == rows.end()) return kRecipeIdeaSentenceEnd;
    const char* title = recipeIdeaGroupTitle(found->second.group);
    std::string sentence = title != nullptr ? title : "";
    // The blank is added even without a title: group 5 with the name "Odd" gives " Odd can be
    // Synthesized.", starting with a blank.
    sentence += ' ';
    sentence += found->second.name;
    sentence += kRecipeIdeaSentenceEnd;
    return sentence;
}
