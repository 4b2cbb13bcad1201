// The recipe ideas' learning states: 556 ideas of states 0..7.
#include "mix/recipeidea/recipe_idea_state.h"

#include <gtest/gtest.h>

namespace {

// Writes to the first and last idea, then tries one bad index or state at a time and reads
// everything back. Ideas 1 and 2 are valid and only their states are wrong, so their 0 shows that
// the write was dropped. The states are shared, hence the reset at both ends.
TEST(RecipeIdeaState, KeepsAStatePerIdeaAndIgnoresOthers) {
    resetRecipeIdeaStates();
    setRecipeIdeaState(0, 7);
    setRecipeIdeaState(555, 5);
    setRecipeIdeaState(556, 3);
    setRecipeIdeaState(-1, 3);
    setRecipeIdeaState(1, 8);
    setRecipeIdeaState(2, -1);
    EXPECT_EQ(recipeIdeaState(0), 7);
    EXPECT_EQ(recipeIdeaState(555), 5);
    EXPECT_EQ(recipeIdeaState(1), 0);
    EXPECT_EQ(recipeIdeaState(2), 0);
    EXPECT_EQ(recipeIdeaState(556), 0);
    EXPECT_EQ(recipeIdeaState(-1), 0);
    resetRecipeIdeaStates();
    EXPECT_EQ(recipeIdeaState(0), 0);
}

}  // namespace
