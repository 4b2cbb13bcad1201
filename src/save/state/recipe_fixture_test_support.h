// Two small recipes for the save-state tests, installed in place of the built-in table: recipe 0
// makes item 10 with no ingredient; recipe 1 makes item 12 from items 3 and 4, its effects 300
// (line 0, step 0), 301 (line 0, step 2) and 302 (line 1, step 1).
#pragma once

#include "data/items/recipe_table.h"

namespace save_state_test {

inline void installTwoRecipes(vantor::RecipeRecord (&recipes)[2]) {
    for (vantor::RecipeRecord& r : recipes) {
        r = vantor::RecipeRecord{};
        for (vantor::RecipeLine& line : r.lines) {
            line.ingredient = -1;
            for (vantor::RecipeStep& s : line.steps) s = {-1, -1};
        }
    }
    recipes[0].product = 10;
    recipes[1].product = 12;
    recipes[1].lines[0].ingredient = 3;
    recipes[1].lines[0].steps[0] = {300, 50};
    recipes[1].lines[0].steps[2] = {301, 999};
    recipes[1].lines[1].ingredient = 4;
    recipes[1].lines[1].steps[1] = {302, 999};
    vantor::setRecipeRecordsForTest(recipes, 2);
}

}  // namespace save_state_test
