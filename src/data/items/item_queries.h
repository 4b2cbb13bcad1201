// Small read-only queries over the item data store and the built-in recipe table, beside the
// ItemData ones declared in item_data.h. Fixed bounds: an argument outside them gives the
// neutral answer each one names. Same threading as the store.
#pragma once

#include <cstdint>
#include <vector>

namespace vantor {

// A random value in sub-entry 0..1's min..max of the trait; 0 for an unknown trait or entry.
std::int32_t traitGrantedEffect(std::int32_t trait, std::int32_t entry);

// The trait's name; "????" while its knowledge level is below 1; empty outside 0..732 or past
// the rows read.
const char* traitName(std::int32_t trait);

// The gathering roll of traits: the list is replaced by the traits (in id order) whose level lies
// in m..high, m drawn in the gathering level's fifth of low..high (low clamped to 0..254, high to
// low..255; fifth 1 without a gathering-level keeper), filtered like collectTraitsByLevel; when
// fewer than `wanted` (its low 8 bits) came, those in m - 5..high + 5 are appended as well.
void pickTraitCandidates(std::vector<std::int32_t>& list, std::int32_t item, std::int32_t low,
                         std::int32_t high, std::int32_t wanted, bool filter);

// Over the recipe that makes the item: its uses, target side, target range and battle wait;
// 0, -1, -1 and 0 when no recipe makes it.
std::int32_t recipeUsesOfItem(std::int32_t item);
std::int32_t recipeValue3OfItem(std::int32_t item);
std::int32_t recipeValue4OfItem(std::int32_t item);
std::int32_t recipeWaitOfItem(std::int32_t item);
// The name of the recipe's product item; null for a missing recipe or an unread item.
const char* recipeProductName(std::int32_t recipe);
// The sum of the counts of the recipe's lines that have an ingredient; 0 for a missing recipe.
std::int32_t recipeMaterialTotal(std::int32_t recipe);

// The category's name; null outside 0..29.
const char* itemCategoryNameChecked(std::int32_t category);
// The library group of item kind 0..13; -1 for a kind without one and outside.
std::int32_t itemKindLibraryGroup(std::int32_t kind);
// The item kind that trait flag column 0..9 (mix .. etc) stands for; -1 outside.
std::int32_t traitFlagItemKind(std::int32_t column);

// Stubs that callers treat as no restriction: -1 and false whatever the arguments.
std::int32_t stubMinusOne(std::int32_t value);
bool stubFalse(std::int32_t first, std::int32_t second);

}  // namespace vantor
