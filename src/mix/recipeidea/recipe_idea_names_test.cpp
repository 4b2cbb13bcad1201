// The ticker's sentence of a recipe idea: the group titles, the blank and the ending, and the
// ideas outside the table.
#include "mix/recipeidea/recipe_idea_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace recipe_idea_names_test {
namespace {

// Sets a row for each case, reads every sentence back, then clears the table and checks that idea
// 0 has lost its name. All rows are set before the first is read, so a row that overwrote another
// would show up. The cases use each of the five groups, the first and last idea, and a group just
// past the last title.
TEST(RecipeIdeaNames, TheSentenceIsGroupTitleBlankNameAndEnding) {
    clearRecipeIdeaNames();
    struct Case {
        std::int32_t idea;
        std::int32_t group;
        const char* name;
        const char* sentence;
    };
    const Case cases[] = {
        {0, 0, "Warm Bread", "Beginner Recipes Warm Bread can be Synthesized."},
        {10, 1, "Oil", "Growth Recipes Oil can be Synthesized."},
        {200, 2, "Lamp", "Hope Recipes Lamp can be Synthesized."},
        {300, 3, "Wings", "Dream Recipes Wings can be Synthesized."},
        {555, 4, "Stone", "Mystery Recipes Stone can be Synthesized."},
        {7, 5, "Odd", " Odd can be Synthesized."},  // no title outside 0..4
    };
    for (const Case& c : cases) setRecipeIdeaName(c.idea, c.group, c.name);
    for (const Case& c : cases) EXPECT_EQ(recipeIdeaSentence(c.idea), c.sentence) << c.idea;
    clearRecipeIdeaNames();
    EXPECT_EQ(recipeIdeaSentence(0), " can be Synthesized.");
}

// Covers ideas that give no name: those out of range and one that is valid but was never given a
// row. The name table is shared by the tests, so it is cleared at both ends.
TEST(RecipeIdeaNames, OutsideTheIdeasOnlyTheEnding) {
    clearRecipeIdeaNames();
    setRecipeIdeaName(556, 0, "Far");
    setRecipeIdeaName(-1, 0, "Below");
    // Idea 3 is in range and takes the path of a missing row. The other three are stopped by the
    // range check in recipeIdeaSentence, which would give the same ending even if a row existed.
    for (const std::int32_t idea : {-1, 556, 1000, 3})
        EXPECT_EQ(recipeIdeaSentence(idea), " can be Synthesized.") << idea;
    // -1 and 5 lie directly outside the valid groups 0..4.
    EXPECT_EQ(recipeIdeaGroupTitle(-1), nullptr);
    EXPECT_EQ(recipeIdeaGroupTitle(5), nullptr);
    clearRecipeIdeaNames();
}

}  // namespace
}  // namespace recipe_idea_names_test
