// The item record's values that follow from the static item tables: setting an item, size,
// shape, uses, names, colour, trait sums and actions, the mark, and the save byte order.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/memory/random.h"
#include "data/items/item_builtin_tables.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_names.h"
#include "data/items/item_numbers.h"
#include "data/items/item_queries.h"
#include "data/items/item_records.h"
#include "data/items/item_services.h"
#include "data/items/recipe_table.h"
#include "data/kinds/effect_kind_table.h"

namespace vantor {

namespace {

// Computes what an item record gains from the static item, trait, effect and recipe tables, and
// converts records between save byte orders. setItem is the entry point: it puts the traits in
// place first, because size, shape and uses all add trait bonuses. Those bonuses are rolled on
// each call, so getSize may differ between calls, while shapeMask, baseUses and uses store one
// outcome. Sums run in 64 bits and are clamped before they are narrowed.
std::int16_t instanceClampToInt16(std::int64_t value) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, INT16_MIN, INT16_MAX));
}

std::int32_t instanceClampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// Sub-entry 0 or 1 of a trait as (kind, min, max).
void instanceTraitEntry(const ItemTraitRecord& trait, std::int32_t entry, std::int32_t& kind,
                        std::int32_t& min, std::int32_t& max) {
    // Any entry other than 0 reads the second sub-entry, so callers pass only 0 or 1.
    if (entry == 0) {
        kind = trait.PotBase;
        min = trait.min;
        max = trait.max;
    } else {
        kind = trait.PotBase2;
        min = trait.min2;
        max = trait.max2;
    }
}

// For every trait and each of its sub-entries of the kind, the trait's rolled sum of that kind.
std::int64_t instanceTraitBonus(const std::int16_t (&traits)[3], std::int32_t kind) {
    std::int64_t sum = 0;
    for (const std::int16_t trait : traits) {
        for (std::int32_t entry = 0; entry < 2; ++entry) {
            if (ItemData::traitHasParam(trait, kind, entry)) {
                // sumTraitParam is given the kind but not the entry, so a trait whose two
                // sub-entries are both of this kind adds the results of two calls.
                sum += ItemData::sumTraitParam(trait, kind);
            }
        }
    }
    return sum;
}

// Both lines of the effect are tried; an id without a record, such as an empty slot's -1, has no
// action.
bool instanceEffectHasAction(std::int32_t effect, std::int32_t action) {
    const ItemEffectRecord* record = ItemData::getEffect(effect);
    if (record == nullptr) return false;
    for (std::int32_t n = 0; n < 2; ++n) {
        if (record->line(n).kind == action) return true;
    }
    return false;
}

void instanceSwapBytes(unsigned char* bytes, std::size_t width) {
    std::reverse(bytes, bytes + width);
}

}  // namespace

using namespace item_numbers;

void ItemInstance::setItem(std::int32_t id) {
    itemId = static_cast<std::int16_t>(id);
    count = 1;
    // Done before size and uses, which read the traits. An item without a default row keeps the
    // traits the record already had.
    if (const ItemDefaultTraits* defaults = ItemData::getDefaultTraits(id)) {
        for (std::int32_t slot = 0; slot < 3; ++slot) {
            traits[slot] = static_cast<std::int16_t>(defaults->trait(slot));
        }
    }
    std::fill(std::begin(effects), std::end(effects), std::int16_t{-1});
    quality = 50.0f;
    if (const ItemRecord* record = ItemData::getItem(id)) {
        size = instanceClampToInt16(record->baseSize);
        // Needs the new itemId, traits and size. Without a static record this block is skipped,
        // and the old size and shape remain.
        updateShape();
    }
    baseUses = instanceClampToInt16(baseUsesValue());
    // Added in 64 bits and then clamped: 30000 + 10000 gives 32767 and not a wrapped negative
    // number.
    uses = instanceClampToInt16(std::int64_t{bonusUses} + baseUses);
}

// The base uses are rolled before the shape, the reverse of setItem; swapping them would change
// which random draw each one gets.
void ItemInstance::recalcUses() {
    baseUses = instanceClampToInt16(baseUsesValue());
    updateShape();
    uses = instanceClampToInt16(std::int64_t{bonusUses} + baseUses);
}

std::int32_t ItemInstance::getSize() const {
    const std::int64_t total = std::int64_t{size} + instanceTraitBonus(traits, kSubItemAddSize);
    // A size of 7 with a bonus of 3 gives 8, and a bonus that takes the sum below zero gives 0.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(total, 0, 8));
}

void ItemInstance::updateShape() {
    // Taken once so that all nine cells are tested against the same roll.
    const std::int32_t s = getSize();
    // Cleared before the early returns, so an item without a usable shape ends up with no cells
    // and not its previous shape.
    shapeMask = 0;
    if (itemId < 0) return;
    const ItemRecord* record = ItemData::getItem(itemId);
    if (record == nullptr || record->shapeType == -1) return;
    const std::int32_t* thresholds = shapeThresholds(record->shapeType);
    if (thresholds == nullptr) return;

    bool cells[3][3];
    bool rowUsed[3] = {false, false, false};
    bool columnUsed[3] = {false, false, false};
    for (std::int32_t r = 0; r < 3; ++r) {
        for (std::int32_t c = 0; c < 3; ++c) {
            // Thresholds lie row by row: row 1, column 2 is index 5. A cell is filled once the
            // size reaches its threshold.
            cells[r][c] = s >= thresholds[3 * r + c];
            rowUsed[r] = rowUsed[r] || cells[r][c];
            columnUsed[c] = columnUsed[c] || cells[r][c];
        }
    }
    // Counts the empty rows above the shape. If no cell is filled it reaches 3, the loops below do
    // not run and the mask stays 0.
    std::int32_t rowShift = 0;
    while (rowShift < 3 && !rowUsed[rowShift]) ++rowShift;
    std::int32_t columnShift = 0;
    while (columnShift < 3 && !columnUsed[columnShift]) ++columnShift;

    std::uint16_t mask = 0;
    for (std::int32_t r = rowShift; r < 3; ++r) {
        for (std::int32_t c = columnShift; c < 3; ++c) {
            if (!cells[r][c]) continue;
            // Subtracting the shifts moves the shape to the top-left corner. If only row 1,
            // columns 1 and 2 are filled, both shifts are 1, the cells become 0 and 1, and the
            // mask is 0xC000.
            const std::int32_t cell = 3 * (r - rowShift) + (c - columnShift);
            mask = static_cast<std::uint16_t>(mask | (1u << (15 - cell)));
        }
    }
    shapeMask = mask;
}

std::int32_t ItemInstance::baseUsesValue() const {
    if (itemId < 0) return 1;
    const std::int64_t total =
        std::int64_t{recipeUsesOfItem(itemId)} + instanceTraitBonus(traits, kSubItmAddUseCount);
    // An item always has at least one base use: 3 recipe uses with a bonus of -5 make -2, which
    // becomes 1.
    return total <= 0 ? 1 : instanceClampToInt32(total);
}

const char* ItemInstance::getQualityName() const { return itemQualityName(itemId, quality); }

// Rolls the size afresh, so with a ranged size bonus the name need not agree with the stored
// shape.
const char* ItemInstance::getSizeName() const { return itemSizeName(itemId, getSize()); }

const char* ItemInstance::getNamePrefix() const { return nameConventionPrefix(namePrefix); }

const char* ItemInstance::getNameSuffix() const { return nameConventionSuffix(nameSuffix); }

std::int32_t ItemInstance::getColor() const {
    const ItemRecord* record = ItemData::getItem(itemId);
    // Checked before the effects, so a colour-changing effect has no say when the item has no
    // static record.
    if (record == nullptr) return -1;
    for (const std::int16_t e : effects) {
        const ItemEffectRecord* effect = ItemData::getEffect(e);
        if (effect == nullptr) continue;
        for (std::int32_t n = 0; n < 2; ++n) {
            const ItemEffectEntry entry = effect->line(n);
            if (entry.kind == kActMixChangeColor) return entry.max;
        }
    }
    return record->color;
}

std::int32_t ItemInstance::equipCost() const {
    const ItemRecord* record = ItemData::getItem(itemId);
    return record != nullptr ? record->equipCost : 0;
}

std::int32_t ItemInstance::sumTraitLevels() const {
    std::int64_t sum = 0;
    for (const std::int16_t trait : traits) {
        if (const ItemTraitRecord* record = ItemData::getTrait(trait)) sum += record->potLv;
    }
    return instanceClampToInt32(sum);
}

// Unlike instanceTraitBonus, this adds the range of each matching sub-entry by itself, so a trait
// with two matches contributes each range once.
std::int32_t ItemInstance::sumTraitRange(std::int32_t kind, bool midpoint) const {
    if (kind < 0) return 0;
    std::int64_t sum = 0;
    for (const std::int16_t trait : traits) {
        const ItemTraitRecord* record = ItemData::getTrait(trait);
        if (record == nullptr) continue;
        for (std::int32_t entry = 0; entry < 2; ++entry) {
            std::int32_t entryKind = -1, min = 0, max = 0;
            instanceTraitEntry(*record, entry, entryKind, min, max);
            if (entryKind != kind) continue;
            // The midpoint is added up in 64 bits, then halved toward zero: 3..8 gives 5, and
            // -3..0 gives -1.
            sum += midpoint ? (std::int64_t{min} + max) / 2 : randomIntRange(min, max);
        }
    }
    return instanceClampToInt32(sum);
}

void ItemInstance::setMark(std::uint8_t value, bool force) {
    if (value != 0 && !force) {
        std::int32_t best = INT32_MIN;
        for (const std::int16_t trait : traits) {
            const ItemTraitRecord* record = ItemData::getTrait(trait);
            // An empty slot counts as level 0, so best is negative only when all three slots hold
            // traits of negative level.
            best = std::max(best, record != nullptr ? record->potLv : 0);
        }
        // The level must be strictly higher: traits of 12 and 30 against alchemy level 30 leave
        // the mark as it was, while 31 sets it. Clearing the mark never gets here.
        if (best <= itemSaveServices().alchemyLevel()) return;
    }
    mark = value;
}

void ItemInstance::registerEffectsKnown() const {
    const std::int32_t recipe = recipeIndexOfItem(itemId);
    if (recipe < 0) return;
    for (const std::int16_t e : effects) {
        if (e < 0) continue;
        // Effects the recipe does not list give a negative position and are skipped; positions
        // beyond 9 are all recorded as 9.
        const std::int32_t position = recipeEffectIndex(recipe, e);
        if (position >= 0)
            itemSaveServices().markMixRecipeEffectFound(recipe, std::min(position, 9));
    }
}

bool ItemInstance::hasTraitAction(std::int32_t kind) const {
    for (const std::int16_t trait : traits) {
        for (std::int32_t entry = 0; entry < 2; ++entry) {
            if (ItemData::traitHasParam(trait, kind, entry)) return true;
        }
    }
    return false;
}

bool ItemInstance::hasEffectAction(std::int32_t action) const {
    // An empty line has action -1; asking for it matches nothing.
    if (action < 0) return false;
    for (const std::int16_t e : effects) {
        if (instanceEffectHasAction(e, action)) return true;
    }
    for (const std::int16_t trait : traits) {
        for (std::int32_t entry = 0; entry < 2; ++entry) {
            // Only this kind of sub-entry grants an effect, so the check must come before
            // traitGrantedEffect.
            if (!ItemData::traitHasParam(trait, kSubBtlAddUseEffect, entry)) continue;
            if (instanceEffectHasAction(traitGrantedEffect(trait, entry), action)) return true;
        }
    }
    return false;
}

// Empty and placeholder slots are skipped, so an item without traits counts as fully known.
bool ItemInstance::allTraitsKnown() const {
    for (const std::int16_t trait : traits) {
        if (trait == -1 || trait == -2) continue;
        if (itemSaveServices().traitKnowledge(trait) < 1) return false;
    }
    return true;
}

void ItemInstance::consumeUse() {
    if (hasTraitAction(kSubBtlForcedLastUse)) {
        uses = 0;
    } else if (uses > INT16_MIN) {
        --uses;
    }
}

std::int32_t ItemInstance::hitSound() const {
    for (const std::int16_t e : effects) {
        const ItemEffectRecord* effect = ItemData::getEffect(e);
        if (effect != nullptr && effect->HitSE != -1) return effect->HitSE;
    }
    return -1;
}

// Appends without clearing the list or removing duplicates, so a category that is both static and
// added by an effect appears twice.
void ItemInstance::collectCategories(std::vector<std::int32_t>& list) const {
    if (const ItemRecord* record = ItemData::getItem(itemId)) {
        for (std::int32_t slot = 0; slot < 4; ++slot) {
            const std::int32_t category = record->category(slot);
            if (category != -1) list.push_back(category);
        }
    }
    for (const std::int16_t e : effects) {
        const ItemEffectRecord* effect = ItemData::getEffect(e);
        if (effect == nullptr) continue;
        for (std::int32_t n = 0; n < 2; ++n) {
            const ItemEffectEntry entry = effect->line(n);
            if (entry.kind == kActMixAddCategory) list.push_back(entry.max);
        }
    }
}

void ItemInstance::collectChangeGraphics(std::vector<std::int32_t>& list) const {
    for (const std::int16_t trait : traits) {
        const ItemTraitRecord* record = ItemData::getTrait(trait);
        if (record != nullptr && record->changeGraphicsTag != -1) {
            list.push_back(record->changeGraphicsTag);
        }
    }
}

void ItemInstance::setRecipeEffects() {
    // Every line's step 0 is copied, also from lines without an ingredient.
    const RecipeRecord* recipe = recipeByIndex(recipeIndexOfItem(itemId));
    if (recipe == nullptr) return;
    // Overwrites all four effect slots; an item without a recipe has returned above and keeps its
    // effects.
    for (std::int32_t line = 0; line < 4; ++line) {
        effects[line] = instanceClampToInt16(recipe->lines[line].steps[0].effect);
    }
}

void ItemInstance::fixSavedByteOrder(std::int32_t width) {
    // The bytes are rearranged in a copy and written back at the end, so an unsupported width
    // leaves the record untouched.
    unsigned char bytes[kSavedSize];
    std::memcpy(bytes, this, kSavedSize);
    if (width == 1) {
        instanceSwapBytes(bytes + 0, 2);  // serial
        instanceSwapBytes(bytes + 2, 2);  // itemId
        instanceSwapBytes(bytes + 4, 4);  // quality as one 32-bit value
        // Offsets 8 to 40 cover 17 words: three traits, four effects and ten words. From 42 on the
        // fields are single bytes and have no order to reverse.
        for (std::size_t offset = 8; offset < 42; offset += 2) {
            instanceSwapBytes(bytes + offset, 2);  // traits, effects, words +22..+40
        }
    } else if (width == 2) {
        // Bytes A B C D of the quality become C D A B; a second pass restores them.
        unsigned char low[2];
        std::memcpy(low, bytes + 4, 2);
        std::memmove(bytes + 4, bytes + 6, 2);
        std::memcpy(bytes + 6, low, 2);
    } else {
        return;
    }
    // The cast marks the raw byte copy over an object with constructors as intended; the record
    // holds only plain numbers, so this is a valid way to fill it.
    std::memcpy(static_cast<void*>(this), bytes, kSavedSize);
}

}  // namespace vantor
