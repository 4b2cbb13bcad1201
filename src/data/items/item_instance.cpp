// The item record's lifecycle, slot operations, comparisons and ItemRef.
#include "data/items/item_instance.h"

#include <algorithm>

#include "data/items/item_data.h"
#include "data/items/item_numbers.h"
#include "data/items/item_services.h"

namespace vantor {

using namespace item_numbers;

// Resets, fills, searches and compares the item record, and keeps the selection state of list
// elements. Both constructors go through clear(), which sets the trait and effect slots to -1; the
// add methods depend on that value to find a free slot. Static facts come from ItemData, while
// serials and trait knowledge go through itemSaveServices(). An ItemRef only points at a record
// that lives elsewhere, so it changes its own slot and selection, not the item.
ItemInstance::ItemInstance() { clear(); }

// The defaults must come first, because setItem reads bonusUses and leaves the traits alone when
// the item has no default traits.
ItemInstance::ItemInstance(std::int32_t id) : ItemInstance() { setItem(id); }

std::int32_t ItemInstance::clear() {
    serial = -1;
    itemId = -1;
    quality = 0.0f;
    std::fill(std::begin(traits), std::end(traits), std::int16_t{-1});
    std::fill(std::begin(effects), std::end(effects), std::int16_t{-1});
    size = 0;
    shapeMask = 0;
    uses = 0;
    baseUses = 0;
    bonusUses = 0;
    strengthenCount = 0;
    count = 0;
    word36 = -1;
    namePrefix = -1;
    nameSuffix = -1;
    std::fill(std::begin(strengthenBonus), std::end(strengthenBonus), std::int8_t{0});
    mark = 0;
    newSign = 0;
    return 0;
}

// setItem does not draw a serial, so a new record stays at -1 until this is called.
void ItemInstance::assignSerial() { serial = itemSaveServices().nextItemSerial(); }

// The scan ends at the first match or the first -1, whichever comes first. With slots 12, -1, -1,
// -1, adding 12 returns 0 and changes nothing, while adding 30 writes slot 1 and returns 1.
std::int32_t ItemInstance::addEffect(std::int32_t id) {
    for (std::int32_t i = 0; i < 4; ++i) {
        if (effects[i] == id) return i;
        if (effects[i] == -1) {
            effects[i] = static_cast<std::int16_t>(id);
            return i;
        }
    }
    // One past the last slot: the list is full and nothing was written, so the result must not be
    // used as an index unchecked.
    return 4;
}

// A -2 placeholder does not count as free, so its slot is passed over and kept.
std::int32_t ItemInstance::addTrait(std::int32_t id) {
    for (std::int32_t i = 0; i < 3; ++i) {
        if (traits[i] == id) return i;
        if (traits[i] == -1) {
            traits[i] = static_cast<std::int16_t>(id);
            return i;
        }
    }
    return 3;
}

// Knowledge is touched only when a slot is written; a trait already present, or a full list,
// leaves it unchanged.
void ItemInstance::addTraitKnown(std::int32_t id) {
    for (std::int16_t& slot : traits) {
        if (slot == id) return;
        if (slot == -1) {
            slot = static_cast<std::int16_t>(id);
            if (id >= 0) itemSaveServices().setPotentialKnowledge(id, 10, false);
            return;
        }
    }
}

// Replaces whatever the slot holds without looking for duplicates; an id of -1 empties it and
// skips the knowledge call.
void ItemInstance::setTraitSlot(std::int32_t slot, std::int32_t id) {
    if (slot < 0 || slot > 2) return;
    traits[slot] = static_cast<std::int16_t>(id);
    if (id >= 0) itemSaveServices().setPotentialKnowledge(id, 10, false);
}

void ItemInstance::setEffectSlot(std::int32_t slot, std::int32_t id, bool /*force*/) {
    // Force lets any slot be written, but the record has only slots 0..3.
    if (slot >= 0 && slot < 4) effects[slot] = static_cast<std::int16_t>(id);
}

std::int32_t ItemInstance::getTrait(std::int32_t slot) const {
    return slot >= 0 && slot < 3 ? traits[slot] : -1;
}

std::int32_t ItemInstance::strengthenBonusOf(std::int32_t parameter) const {
    if (parameter < 0 || parameter > 7) return 0;
    // Eight parameters share seven bytes, so parameter 7 reads index 6, the same byte as parameter
    // 6.
    return strengthenBonus[std::min(parameter, 6)];
}

// Empty slots are not counted: with slots -1, 5, -1, 9, n = 0 gives 5 and n = 1 gives 9.
std::int32_t ItemInstance::nthEffect(std::int32_t n) const {
    for (const std::int16_t e : effects) {
        if (e < 0) continue;
        if (n-- == 0) return e;
    }
    return -1;
}

bool ItemInstance::hasEffect(std::int32_t id) const {
    return std::find(std::begin(effects), std::end(effects), id) != std::end(effects);
}

bool ItemInstance::hasTrait(std::int32_t id) const {
    return std::find(std::begin(traits), std::end(traits), id) != std::end(traits);
}

bool ItemInstance::isInCategory(std::int32_t category) const {
    // A negative category would match empty category slots and absent ranges.
    if (itemId < 0 || category < 0) return false;
    const ItemRecord* record = ItemData::getItem(itemId);
    if (record != nullptr) {
        for (std::int32_t slot = 0; slot < 4; ++slot) {
            if (record->category(slot) == category) return true;
        }
    }
    for (const std::int16_t e : effects) {
        const ItemEffectRecord* effect = ItemData::getEffect(e);
        if (effect == nullptr) continue;
        for (std::int32_t n = 0; n < 2; ++n) {
            const ItemEffectEntry entry = effect->line(n);
            if (entry.kind == kActMixAddCategory && entry.max == category) return true;
        }
    }
    return false;
}

std::int32_t ItemInstance::countForCapacity() const {
    const std::int32_t kind = ItemData::getItemBase(itemId);
    return kind == kKindImportant || kind == kKindBook ? 0 : count;
}

// Compared field by field and not as raw bytes, because serial, count and the unused tail must not
// affect the result.
bool ItemInstance::equals(const ItemInstance& other) const {
    // quality compares as a float: a NaN is unequal to everything.
    return itemId == other.itemId && quality == other.quality &&
           std::equal(std::begin(traits), std::end(traits), std::begin(other.traits)) &&
           std::equal(std::begin(effects), std::end(effects), std::begin(other.effects)) &&
           size == other.size && shapeMask == other.shapeMask && uses == other.uses &&
           baseUses == other.baseUses && bonusUses == other.bonusUses &&
           strengthenCount == other.strengthenCount && word36 == other.word36 &&
           namePrefix == other.namePrefix && nameSuffix == other.nameSuffix &&
           std::equal(std::begin(strengthenBonus), std::end(strengthenBonus),
                      std::begin(other.strengthenBonus)) &&
           mark == other.mark && newSign == other.newSign && kept51[0] == other.kept51[0] &&
           kept51[1] == other.kept51[1];
}

ItemRef::ItemRef(std::int32_t kind, std::int32_t slotIndex, ItemInstance* record, bool isSelected)
    : boxKind(kind),
      slot(slotIndex),
      item(record),
      selected(isSelected ? 1 : 0),
      valid(1),
      selectedCount(record != nullptr ? record->count : 0) {}

void ItemRef::setSelected(bool flag) {
    const std::uint8_t value = flag ? 1 : 0;
    if (selected == value || valid == 0) return;
    selected = value;
    // Deselecting restores the full stack; selecting keeps the current amount unless it is 0.
    if (!flag) {
        selectedCount = item != nullptr ? item->count : 0;
    } else if (selectedCount == 0) {
        selectedCount = 1;
    }
}

// Slot and pointer move together so that they keep naming the same record; a non-null item must
// have a record before it.
void ItemRef::stepBack() {
    --slot;
    if (item != nullptr) --item;
}

}  // namespace vantor
