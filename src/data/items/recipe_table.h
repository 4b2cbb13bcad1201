// The recipe table built into the program: one record per item that synthesis makes or that
// carries synthesis-time data, products ascending, and the lookups by recipe number (0..737)
// and by product. A recipe number outside the table gives the missing-recipe answer (null, -1
// or 0). Constant; any thread may read it. The table seam is for tests only.
#pragma once

#include <cstdint>

namespace vantor {

constexpr std::int32_t kRecipeCount = 738;
constexpr std::int32_t kRecipeLines = 4;
constexpr std::int32_t kRecipeSteps = 4;
// The upper threshold of an open-ended last step.
constexpr std::int32_t kRecipeOpenThreshold = 999;

// One effect step: the effect (-1 none) chosen below the upper threshold (-1 none).
struct RecipeStep {
    std::int32_t effect;
    std::int32_t threshold;
};

// One ingredient line (12 words).
struct RecipeLine {
    std::int32_t byCategory;  // low byte nonzero: any item of the category
    std::int32_t ingredient;  // category 0..29 or item id; -1 no ingredient
    std::int32_t count;       // ingredients needed
    std::int32_t word3;       // -1, 0 or 1
    RecipeStep steps[kRecipeSteps];

    bool isByCategory() const { return (byCategory & 0xFF) != 0; }
};

// One recipe (sixty 32-bit words).
struct RecipeRecord {
    std::int32_t product;   // item id, unique and ascending over the table
    std::int32_t category;  // recipe category 1..8
    std::int32_t word2;
    std::int32_t targetSide;   // 1 the user's party, 2 the enemies
    std::int32_t targetRange;  // 0 single .. 3 all
    std::int32_t wait;         // battle wait of using the item
    std::int32_t word6;
    std::int32_t made;   // products made by one synthesis
    std::int32_t uses;   // uses of the product
    float hours;         // synthesis time
    std::int32_t cost;   // money one synthesis costs
    std::int32_t board;  // cauldron board layout
    RecipeLine lines[kRecipeLines];
};
static_assert(sizeof(RecipeLine) == 48);
static_assert(sizeof(RecipeRecord) == 240);

// The record of the recipe, or null.
const RecipeRecord* recipeByIndex(std::int32_t recipe);
// Its product item id, or -1.
std::int32_t recipeProductItem(std::int32_t recipe);
// The first recipe whose product is the item, or -1.
std::int32_t recipeIndexOfItem(std::int32_t item);
// The number of lines with an ingredient; 0 for a missing recipe.
std::int32_t recipeLineCount(std::int32_t recipe);
// Uses of the product; 0 for a missing recipe.
std::int32_t recipeUses(std::int32_t recipe);
// The line's category: a by-category line's own, else the first category of its ingredient
// item; -1 for a line without ingredient, an unread item or a missing recipe or line.
std::int32_t recipeIngredientCategory(std::int32_t recipe, std::int32_t line);
// Writes the step's upper threshold and returns its effect; -1 (threshold untouched) for a
// line without ingredient, a step outside 0..3 or a missing recipe or line.
std::int32_t recipeEffectStep(std::int32_t recipe, std::int32_t line, std::int32_t step,
                              std::int32_t& threshold);
// The effect of the line's first step whose upper threshold is above the value, or -1 when no
// step's is. threshold ends as the chosen step's threshold, or for an open-ended step the one
// before it (100 for a step without one, the value on entry for step 0); step as the chosen
// step. Both untouched for a missing recipe or line.
std::int32_t recipeEffectForValue(std::int32_t recipe, std::int32_t line, std::int32_t value,
                                  std::int32_t& threshold, std::int32_t& step);
std::int32_t recipeEffectForValue(std::int32_t recipe, std::int32_t line, std::int32_t value,
                                  std::int32_t& threshold);
// The effect of the n-th step with an effect, in line order and step order within a line; -1
// when there are fewer.
std::int32_t recipeEffectAt(std::int32_t recipe, std::int32_t n);
// The position of the effect among those steps, or -1.
std::int32_t recipeEffectIndex(std::int32_t recipe, std::int32_t effect);

// The records in use and their number.
const RecipeRecord* recipeRecords(std::int32_t* count);
// Replaces the records (tests; at most 738 are used); null restores the built-in table. The
// records must outlive their use.
void setRecipeRecordsForTest(const RecipeRecord* records, std::int32_t count);

}  // namespace vantor
