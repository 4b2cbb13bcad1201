// The lookups of the built-in recipe table.
#include "data/items/recipe_table.h"

#include <cstdint>

#include "data/items/item_data.h"
#include "data/items/recipe_content.h"

namespace vantor {

namespace {

// The records replaced by a test, when set.
const RecipeRecord* g_recipeTableOverride = nullptr;
// Stays 0 while no table is installed, and setRecipeRecordsForTest caps it at kRecipeCount.
std::int32_t g_recipeTableOverrideCount = 0;

// Refuses a missing recipe through recipeByIndex and a line outside 0..3. The pointer goes into
// the table in use, so it is valid only as long as that table.
const RecipeLine* recipeTableLine(std::int32_t recipe, std::int32_t line) {
    const RecipeRecord* record = recipeByIndex(recipe);
    if (record == nullptr || line < 0 || line >= kRecipeLines) return nullptr;
    return &record->lines[line];
}

}  // namespace

const RecipeRecord* recipeRecords(std::int32_t* count) {
    if (g_recipeTableOverride != nullptr) {
        if (count != nullptr) *count = g_recipeTableOverrideCount;
        return g_recipeTableOverride;
    }
    return recipeContent(count);
}

void setRecipeRecordsForTest(const RecipeRecord* records, std::int32_t count) {
    g_recipeTableOverride = records;
    // Cleared first, so a zero or negative count with non-null records installs an empty table
    // instead of falling back to the built-in one.
    g_recipeTableOverrideCount = 0;
    if (records != nullptr && count > 0) {
        g_recipeTableOverrideCount = count < kRecipeCount ? count : kRecipeCount;
    }
}

const RecipeRecord* recipeByIndex(std::int32_t recipe) {
    if (recipe < 0 || recipe >= kRecipeCount) return nullptr;
    std::int32_t count = 0;
    const RecipeRecord* records = recipeRecords(&count);
    // An installed table may be shorter than 738. With two records, recipe 2 passes the fixed
    // range check and is refused here.
    if (records == nullptr || recipe >= count) return nullptr;
    return &records[recipe];
}

std::int32_t recipeProductItem(std::int32_t recipe) {
    const RecipeRecord* record = recipeByIndex(recipe);
    return record != nullptr ? record->product : -1;
}

// Scans from the start and does not use the ascending product order, so installed tables need not
// be sorted.
std::int32_t recipeIndexOfItem(std::int32_t item) {
    std::int32_t count = 0;
    const RecipeRecord* records = recipeRecords(&count);
    if (records == nullptr) return -1;
    if (count > kRecipeCount) count = kRecipeCount;
    for (std::int32_t r = 0; r < count; ++r) {
        if (records[r].product == item) return r;
    }
    return -1;
}

std::int32_t recipeLineCount(std::int32_t recipe) {
    const RecipeRecord* record = recipeByIndex(recipe);
    if (record == nullptr) return 0;
    std::int32_t lines = 0;
    for (const RecipeLine& line : record->lines) {
        // Category 0 and item 0 both count as ingredients. The scan does not stop at an empty
        // line.
        if (line.ingredient >= 0) ++lines;
    }
    return lines;
}

std::int32_t recipeUses(std::int32_t recipe) {
    const RecipeRecord* record = recipeByIndex(recipe);
    return record != nullptr ? record->uses : 0;
}

std::int32_t recipeIngredientCategory(std::int32_t recipe, std::int32_t line) {
    const RecipeLine* l = recipeTableLine(recipe, line);
    if (l == nullptr) return -1;
    // Must come before the item lookup: here the ingredient is a category number, not an item id.
    if (l->isByCategory()) return l->ingredient;
    if (l->ingredient == -1) return -1;
    const ItemRecord* item = ItemData::getItem(l->ingredient);
    return item != nullptr ? item->category_00 : -1;
}

std::int32_t recipeEffectStep(std::int32_t recipe, std::int32_t line, std::int32_t step,
                              std::int32_t& threshold) {
    const RecipeLine* l = recipeTableLine(recipe, line);
    if (l == nullptr || step < 0 || step >= kRecipeSteps) return -1;
    // Only an item line is refused for ingredient -1; a by-category line still answers its steps.
    if (!l->isByCategory() && l->ingredient == -1) return -1;
    threshold = l->steps[step].threshold;
    return l->steps[step].effect;
}

std::int32_t recipeEffectForValue(std::int32_t recipe, std::int32_t line, std::int32_t value,
                                  std::int32_t& threshold, std::int32_t& step) {
    const RecipeLine* l = recipeTableLine(recipe, line);
    if (l == nullptr) return -1;
    // Upper bounds are exclusive. With thresholds 50, 100, 999 the value 50 picks step 1, and 150
    // passes 50 and 100, picks step 2 and reports 100.
    for (std::int32_t i = 0; i < kRecipeSteps; ++i) {
        const std::int32_t upper = l->steps[i].threshold;
        const std::int32_t previous = threshold;
        threshold = upper;
        if (upper > value) {
            step = i;
            // An open-ended step shows the range of the step before it.
            if (threshold == kRecipeOpenThreshold) threshold = previous;
            return l->steps[i].effect;
        }
        // Becomes the previous threshold of the next pass. A missing one counts as 100, but was
        // compared as -1 above, so only a value below -1 can choose that step.
        threshold = upper == -1 ? 100 : upper;
    }
    return -1;
}

std::int32_t recipeEffectForValue(std::int32_t recipe, std::int32_t line, std::int32_t value,
                                  std::int32_t& threshold) {
    std::int32_t step = 0;
    return recipeEffectForValue(recipe, line, value, threshold, step);
}

std::int32_t recipeEffectAt(std::int32_t recipe, std::int32_t n) {
    const RecipeRecord* record = recipeByIndex(recipe);
    if (record == nullptr || n < 0) return -1;
    std::int32_t seen = 0;
    for (const RecipeLine& line : record->lines) {
        for (const RecipeStep& s : line.steps) {
            // Skipped steps take no position: recipe 0 has effects 0, 1, 2 on its first line, so n
            // = 3 gives 110, the second step of the next line.
            if (s.effect < 0) continue;
            if (seen == n) return s.effect;
            ++seen;
        }
    }
    return -1;
}

std::int32_t recipeEffectIndex(std::int32_t recipe, std::int32_t effect) {
    const RecipeRecord* record = recipeByIndex(recipe);
    if (record == nullptr || effect < 0) return -1;
    std::int32_t seen = 0;
    for (const RecipeLine& line : record->lines) {
        for (const RecipeStep& s : line.steps) {
            if (s.effect < 0) continue;
            // The first match wins when an effect occurs twice. Negative effects were refused
            // above, since -1 marks a step without one.
            if (s.effect == effect) return seen;
            ++seen;
        }
    }
    return -1;
}

}  // namespace vantor
