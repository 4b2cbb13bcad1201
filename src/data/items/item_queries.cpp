// Read-only item queries: item, effect and trait fields by id, traits by level, books, the
// recipe of an item, and the category and kind tables.
#include "data/items/item_queries.h"

#include <algorithm>
#include <climits>
#include <cstddef>

#include "app/memory/random.h"
#include "data/items/item_builtin_tables.h"
#include "data/items/item_data.h"
#include "data/items/item_services.h"
#include "data/items/recipe_table.h"

namespace vantor {

namespace {

// Answers single questions about items, traits, effects, books and recipes by fetching a record
// and reading a field. A missing record gives a fixed fallback that differs between functions
// (empty text, 0, -1 or a null pointer), so callers need to know which one applies. Text results
// point into the records. Some answers go beyond the tables: trait knowledge comes from the save
// services, candidate selection uses the world services, and trait amounts are drawn at random, so
// equal calls can differ.
constexpr std::int32_t kItemQueryParams = 8;
constexpr std::int32_t kItemQueryTendencies = 4;
constexpr std::int32_t kItemQueryUseEquipment = 2;
// Cap for the lower level bound, one below the cap for the upper one.
constexpr std::int32_t kItemQueryLevelLow = 254;
constexpr std::int32_t kItemQueryLevelHigh = 255;

// Indexed by item kind; -1 marks kinds without a group, which are 6, 7 and 9.
constexpr std::int32_t kItemQueryLibraryGroups[kItemKindCount] = {0,  1, 2,  3, 9, 10, -1,
                                                                  -1, 8, -1, 4, 5, 6,  7};
// Indexed by flag column in the order mix to etc, so column 5 (wep) gives kind 10. Columns 1 and 3
// share kind 2, so the table cannot be reversed.
constexpr std::int32_t kItemQueryFlagKinds[10] = {1, 2, 3, 2, 4, 10, 11, 12, 0, 5};

// Sub-entry 0..1 of the trait as (kind, min, max); false outside.
bool itemQueryTraitEntry(const ItemTraitRecord& record, std::int32_t entry, std::int32_t& kind,
                         std::int32_t& min, std::int32_t& max) {
    // The outputs are written only for entries 0 and 1; callers set them beforehand so that they
    // are defined after a false result.
    if (entry == 0) {
        kind = record.PotBase;
        min = record.min;
        max = record.max;
        return true;
    }
    if (entry == 1) {
        kind = record.PotBase2;
        min = record.min2;
        max = record.max2;
        return true;
    }
    return false;
}

}  // namespace

const char* ItemData::getItemName(std::int32_t item) {
    const ItemRecord* record = getItem(item);
    return record != nullptr ? record->ItemName.c_str() : "";
}

std::int32_t ItemData::getItemBase(std::int32_t item) {
    const ItemRecord* record = getItem(item);
    return record != nullptr ? record->base : -1;
}

std::int32_t ItemData::getItemLevel(std::int32_t item) {
    const ItemRecord* record = getItem(item);
    return record != nullptr ? record->level : 0;
}

std::int32_t ItemData::getItemCost(std::int32_t item) {
    const ItemRecord* record = getItem(item);
    return record != nullptr ? record->cost : 0;
}

std::int32_t ItemData::getItemUseType(std::int32_t item) {
    const ItemRecord* record = getItem(item);
    return record != nullptr ? record->UseType : -1;
}

std::int32_t ItemData::getItemCategory(std::int32_t item, std::int32_t slot) {
    const ItemRecord* record = getItem(item);
    return record != nullptr ? record->category(slot) : -1;
}

bool ItemData::findItemCategory(std::int32_t item, std::int32_t category, std::int32_t& slot) {
    // Set before any return, so a failed search leaves 4, one past the last slot.
    slot = 4;
    const ItemRecord* record = getItem(item);
    // A negative category is refused, so it cannot match a slot that itself holds a negative
    // value.
    if (record == nullptr || category < 0) return false;
    for (std::int32_t n = 0; n < 4; ++n) {
        if (record->category(n) == category) {
            slot = n;
            return true;
        }
    }
    return false;
}

std::int32_t ItemData::getCategoryReasonable(std::int32_t item, std::int32_t category) {
    // The arguments change places: itemCategoryValue takes the category first.
    return itemCategoryValue(category, item);
}

std::int32_t ItemData::getItemParam(std::int32_t item, std::int32_t param) {
    // Tested before the item, so a bad param gives -1 even for an unknown item, while a valid
    // param of an unknown item gives 0.
    if (param < 0 || param >= kItemQueryParams) return -1;
    const ItemRecord* record = getItem(item);
    if (record == nullptr) return 0;
    const std::int32_t values[kItemQueryParams] = {record->HP,        record->MP,       record->LP,
                                                   record->ATK,       record->DEF,      record->SPD,
                                                   record->DamageMin, record->DamageMax};
    return values[param];
}

std::int32_t ItemData::getDollTendency(std::int32_t item, std::int32_t tendency) {
    const ItemRecord* record = getItem(item);
    if (record == nullptr || tendency < 0 || tendency >= kItemQueryTendencies) return 0;
    const std::int32_t values[kItemQueryTendencies] = {
        record->DOLL_TENDENCY_WISE, record->DOLL_TENDENCY_CUTE, record->DOLL_TENDENCY_BRAVE,
        record->DOLL_TENDENCY_FOOL};
    return values[tendency];
}

bool ItemData::canCharaEquip(std::int32_t item, std::int32_t member) {
    const ItemRecord* record = getItem(item);
    // The null test must stay first, as the other two conditions read the record.
    return record != nullptr && record->UseType == kItemQueryUseEquipment &&
           record->equippableBy(member);
}

const char* ItemData::getEffectName(std::int32_t effect) {
    const ItemEffectRecord* record = getEffect(effect);
    return record != nullptr ? record->ItemEffectName.c_str() : "";
}

const char* ItemData::getTraitName(std::int32_t trait) {
    const ItemTraitRecord* record = getTrait(trait);
    return record != nullptr ? record->PotName.c_str() : "";
}

std::int32_t ItemData::getTraitLevel(std::int32_t trait) {
    const ItemTraitRecord* record = getTrait(trait);
    if (record == nullptr) return 0;
    // Negating INT_MIN would overflow, so it maps to the largest value. Other levels give their
    // magnitude: -5 becomes 5.
    if (record->potLv == INT_MIN) return INT_MAX;
    return record->potLv < 0 ? -record->potLv : record->potLv;
}

std::int32_t ItemData::sumTraitParam(std::int32_t trait, std::int32_t kind) {
    const ItemTraitRecord* record = getTrait(trait);
    if (record == nullptr || kind < 0) return 0;
    // Both entries can have the wanted kind, and two 32-bit draws can exceed 32 bits; the sum is
    // therefore kept in 64 bits and clamped at the end.
    std::int64_t sum = 0;
    for (std::int32_t entry = 0; entry < 2; ++entry) {
        std::int32_t entryKind = -1, min = 0, max = 0;
        itemQueryTraitEntry(*record, entry, entryKind, min, max);
        if (entryKind == kind) sum += randomIntRange(min, max);
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT_MIN, INT_MAX));
}

bool ItemData::traitHasParam(std::int32_t trait, std::int32_t kind, std::int32_t entry) {
    const ItemTraitRecord* record = getTrait(trait);
    std::int32_t entryKind = -1, min = 0, max = 0;
    // The order matters: itemQueryTraitEntry has to fill entryKind before the last comparison
    // reads it.
    return record != nullptr && kind >= 0 &&
           itemQueryTraitEntry(*record, entry, entryKind, min, max) && entryKind == kind;
}

void ItemData::collectTraitsByLevel(std::vector<std::int32_t>& list, std::int32_t item,
                                    std::int32_t low, std::int32_t high, bool filter,
                                    std::int32_t limit) {
    list.clear();
    // Keeps 0 <= low <= high <= 255 for any input. For example, low 300 and high 10 both become
    // 254.
    low = std::clamp(low, 0, kItemQueryLevelLow);
    high = std::max(std::min(high, kItemQueryLevelHigh), low);
    for (std::int32_t trait = 0; trait < kTraits; ++trait) {
        const ItemTraitRecord* record = getTrait(trait);
        // Trait rows are taken to be contiguous from 0, so the first missing one ends the search.
        if (record == nullptr) break;
        // Uses the signed level, unlike getTraitLevel: a trait with a negative level is left out,
        // since low is at least 0.
        if (record->potLv < low || record->potLv > high) continue;
        // Item -1 stands for no particular item and turns the filter off.
        if (filter && item != -1 && !traitAllowedForItem(trait, item)) continue;
        if (limit >= 0 && itemSaveServices().traitKnowledge(trait) >= limit) continue;
        list.push_back(trait);
    }
}

const char* ItemData::getBookName(std::int32_t book) {
    const ItemBookRecord* record = getBook(book);
    // Null, not empty text, when there is no such book, so the result must be tested before it is
    // used as a string.
    return record != nullptr ? record->BookName.c_str() : nullptr;
}

std::int32_t traitGrantedEffect(std::int32_t trait, std::int32_t entry) {
    const ItemTraitRecord* record = ItemData::getTrait(trait);
    std::int32_t kind = -1, min = 0, max = 0;
    // The entry's kind is ignored here. A result of 0 can also be a drawn value, so it does not
    // prove that the trait is missing.
    if (record == nullptr || !itemQueryTraitEntry(*record, entry, kind, min, max)) return 0;
    return randomIntRange(min, max);
}

const char* traitName(std::int32_t trait) {
    const ItemTraitRecord* record = ItemData::getTrait(trait);
    if (record == nullptr) return "";
    // Hides the name until the trait is known; getTraitName gives it regardless. An unknown id has
    // already returned empty text above.
    if (itemSaveServices().traitKnowledge(trait) < 1) return "????";
    return record->PotName.c_str();
}

void pickTraitCandidates(std::vector<std::int32_t>& list, std::int32_t item, std::int32_t low,
                         std::int32_t high, std::int32_t wanted, bool filter) {
    list.clear();
    low = std::clamp(low, 0, kItemQueryLevelLow);
    high = std::max(std::min(high, kItemQueryLevelHigh), low);
    ItemWorldServices& world = itemWorldServices();
    // Without a collect level, 1 is passed on instead.
    const std::int32_t fifth = world.collectLevelExists() ? world.getCollectLevel() : 1;
    const std::int32_t start = world.randomInFifth(low, high, fifth);
    // Appends the traits whose level lies in from..to; how many were appended.
    const auto pass = [&](std::int32_t from, std::int32_t to) {
        std::size_t appended = 0;
        for (std::int32_t trait = 0; trait < ItemData::kTraits; ++trait) {
            const ItemTraitRecord* record = ItemData::getTrait(trait);
            if (record == nullptr) break;
            if (record->potLv < from || record->potLv > to) continue;
            if (filter && item != -1 && !traitAllowedForItem(trait, item)) continue;
            list.push_back(trait);
            ++appended;
        }
        return appended;
    };
    const std::size_t first = pass(start, high);
    // Only the low byte of wanted counts, so 256 acts as 0 and never widens the search. The second
    // pass covers the first one's range too: with start 20 and high 40 it takes 15..45, so traits
    // already found are appended again.
    if (first < static_cast<std::size_t>(wanted & 0xff)) pass(start - 5, high + 5);
}

std::int32_t recipeUsesOfItem(std::int32_t item) { return recipeUses(recipeIndexOfItem(item)); }

std::int32_t recipeValue3OfItem(std::int32_t item) {
    // Goes from item to recipe index to record; the null test below covers an item without a
    // recipe.
    const RecipeRecord* record = recipeByIndex(recipeIndexOfItem(item));
    return record != nullptr ? record->targetSide : -1;
}

std::int32_t recipeValue4OfItem(std::int32_t item) {
    const RecipeRecord* record = recipeByIndex(recipeIndexOfItem(item));
    return record != nullptr ? record->targetRange : -1;
}

std::int32_t recipeWaitOfItem(std::int32_t item) {
    const RecipeRecord* record = recipeByIndex(recipeIndexOfItem(item));
    // The fallback is 0 here, while the side and range lookups above use -1.
    return record != nullptr ? record->wait : 0;
}

const char* recipeProductName(std::int32_t recipe) {
    const RecipeRecord* record = recipeByIndex(recipe);
    if (record == nullptr) return nullptr;
    // A recipe can exist while its product has no item row, so this second lookup needs its own
    // null test.
    const ItemRecord* item = ItemData::getItem(record->product);
    return item != nullptr ? item->ItemName.c_str() : nullptr;
}

std::int32_t recipeMaterialTotal(std::int32_t recipe) {
    const RecipeRecord* record = recipeByIndex(recipe);
    if (record == nullptr) return 0;
    std::int64_t total = 0;
    for (const RecipeLine& line : record->lines) {
        // Lines with ingredient -1 are skipped whatever count they hold. Used lines with counts 2
        // and 3 give 5.
        if (line.ingredient != -1) total += line.count;
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(total, INT_MIN, INT_MAX));
}

const char* itemCategoryNameChecked(std::int32_t category) { return itemCategoryName(category); }

std::int32_t itemKindLibraryGroup(std::int32_t kind) {
    // Guards the array access. The result -1 is also what a valid kind without a group gives, so
    // callers cannot tell the two apart.
    if (kind < 0 || kind >= kItemKindCount) return -1;
    return kItemQueryLibraryGroups[kind];
}

std::int32_t traitFlagItemKind(std::int32_t column) {
    if (column < 0 || column >= 10) return -1;
    return kItemQueryFlagKinds[column];
}

std::int32_t stubMinusOne(std::int32_t /*value*/) { return -1; }

bool stubFalse(std::int32_t /*first*/, std::int32_t /*second*/) { return false; }

}  // namespace vantor
