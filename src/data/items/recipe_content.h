// The content rows of the built-in item tables: the recipe records and the item combination
// pairs. A content set replaces this one module; the lookups in recipe_table.h and
// item_builtin_tables.h read them. Built once on first use, immutable after; any thread may read.
#pragma once

#include <cstdint>

#include "data/items/item_builtin_tables.h"
#include "data/items/recipe_table.h"

namespace vantor {

// The recipe records (kRecipeCount of them) and their number.
const RecipeRecord* recipeContent(std::int32_t* count);
// The item combination rows and their number.
const ItemCombinationRow* itemCombinationContent(std::int32_t* count);

}  // namespace vantor
