// The boxes with sub-boxes: Important items beside the own slots (the basket), and the
// container with its Important and Material sub-boxes.
#include <cstdint>
#include <utility>
#include <vector>

#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "data/items/item_numbers.h"

namespace vantor {
namespace {

// Added sub-box indices are told apart from own ones by this offset.
constexpr std::int32_t kItemBoxImportantIndex = 0x10000;

// Tells which box an add goes to. The match is not limited to the first category: an item whose
// third category is the Important one also counts. The slot argument only satisfies the lookup's
// signature, and its value is dropped.
bool itemBoxIsImportantItem(std::int32_t itemId) {
    std::int32_t slot = 0;
    return ItemData::findItemCategory(itemId, item_numbers::kCategoryImportant, slot);
}

// Shifts a sub-box index past the own range, so sub-box slot 1 becomes 0x10001 and cannot be
// mistaken for own slot 1. A negative index must stay -1: with the offset added, a failed add
// would come out as 0xFFFF and look like a success.
std::int32_t itemBoxSubIndex(std::int32_t index) {
    return index < 0 ? -1 : index + kItemBoxImportantIndex;
}

std::int32_t itemBoxListSize(const std::vector<ItemRef>& list) {
    return static_cast<std::int32_t>(list.size());
}

}  // namespace

// ---- ItemBoxWithImportant: own slots, then the Important sub-box ----

std::int32_t ItemBoxWithImportant::clear() {
    // The own result is stored first so that the own slots are cleared before the sub-box; inside
    // a single sum, C++ would leave the order of the two calls open.
    const std::int32_t own = ItemBox::clear();
    return own + important.clear();
}

std::int32_t ItemBoxWithImportant::add(const ItemInstance& item, std::int32_t count, bool report,
                                       std::int32_t* stored) {
    // The item alone decides the box, not the free space. When the sub-box is full the add fails
    // with -1, even if own slots are free, so an Important item never spills into the own slots
    // through this method.
    if (itemBoxIsImportantItem(item.itemId)) {
        return itemBoxSubIndex(important.add(item, count, report, stored));
    }
    return addOwn(item, count, report, stored);
}

// Short-circuits: the sub-box is searched only when the own slots held no match, so one call takes
// the item from one box at most.
bool ItemBoxWithImportant::remove(const ItemInstance& item) {
    return ItemBox::remove(item) || important.remove(item);
}

// The collecting methods here share one pattern. Both boxes append to the caller's list, own slots
// first, and nothing empties the list beforehand. The first result is dropped because the
// sub-box's result already covers the whole list, not just its own part; adding the two would
// count the own stacks twice.
std::int32_t ItemBoxWithImportant::collectFiltered(std::vector<ItemRef>& list, std::int32_t itemId,
                                                   std::int32_t effect, std::int32_t trait,
                                                   float minQuality, float maxQuality) {
    ItemBox::collectFiltered(list, itemId, effect, trait, minQuality, maxQuality);
    return important.collectFiltered(list, itemId, effect, trait, minQuality, maxQuality);
}

std::int32_t ItemBoxWithImportant::collectSerialAtLeast(std::int32_t serial,
                                                        std::vector<ItemRef>& list) {
    ItemBox::collectSerialAtLeast(serial, list);
    return important.collectSerialAtLeast(serial, list);
}

std::int32_t ItemBoxWithImportant::collectWithEffect(std::int32_t effect,
                                                     std::vector<ItemRef>& list) {
    ItemBox::collectWithEffect(effect, list);
    return important.collectWithEffect(effect, list);
}

// Both calls work on the same list of id and count pairs, so an item id present in both boxes ends
// up as one merged pair rather than two.
std::int32_t ItemBoxWithImportant::sumByCategory(
    std::int32_t category, std::vector<std::pair<std::int32_t, std::int32_t>>& list) {
    ItemBox::sumByCategory(category, list);
    return important.sumByCategory(category, list);
}

std::int32_t ItemBoxWithImportant::collectAnyCategory(const std::int32_t* categories,
                                                      std::vector<ItemRef>& list) {
    ItemBox::collectAnyCategory(categories, list);
    return important.collectAnyCategory(categories, list);
}

std::int32_t ItemBoxWithImportant::collectCategory(std::int32_t category,
                                                   std::vector<ItemRef>& list) {
    ItemBox::collectCategory(category, list);
    return important.collectCategory(category, list);
}

std::int32_t ItemBoxWithImportant::collectItemId(std::int32_t itemId, std::vector<ItemRef>& list) {
    ItemBox::collectItemId(itemId, list);
    return important.collectItemId(itemId, list);
}

std::int32_t ItemBoxWithImportant::collectKind(std::int32_t baseKind, std::vector<ItemRef>& list) {
    ItemBox::collectKind(baseKind, list);
    return important.collectKind(baseKind, list);
}

// Here the two results must be added, since no shared list carries the own count over to the
// second call.
std::int32_t ItemBoxWithImportant::countItemId(std::int32_t itemId) const {
    return ItemBox::countItemId(itemId) + important.countItemId(itemId);
}

std::int32_t ItemBoxWithImportant::collectAll(std::vector<ItemRef>& list) {
    ItemBox::collectAll(list);
    return important.collectAll(list);
}

std::int32_t ItemBoxWithImportant::collectNew(std::vector<ItemRef>& list) {
    ItemBox::collectNew(list);
    return important.collectNew(list);
}

// Each box closes its own gaps; no stack crosses from one box to the other.
void ItemBoxWithImportant::compact() {
    ItemBox::compact();
    important.compact();
}

// ---- ItemBasket ----

std::int32_t ItemBasket::add(const ItemInstance& item, std::int32_t count, bool report,
                             std::int32_t* stored) {
    // The basket treats the report flag differently per box: the sub-box receives the caller's
    // flag, while own slots always report. Adding an ordinary item with report false therefore
    // still raises an event, and an Important one does not.
    if (itemBoxIsImportantItem(item.itemId)) {
        return itemBoxSubIndex(important.add(item, count, report, stored));
    }
    return addOwn(item, count, true, stored);
}

// ---- ItemContainer: own slots, Material and Important, in each operation's order ----

std::int32_t ItemContainer::clear() {
    const std::int32_t own = ItemBox::clear();
    const std::int32_t sub = important.clear();
    // The first two results are already in locals, which fixes the order as own, Important,
    // Material.
    return own + sub + material.clear();
}

// The caller's report flag is ignored, and both paths pass true. Material is never a target here:
// an item that is not Important goes to the own slots, so the Material sub-box has to be filled by
// other means.
std::int32_t ItemContainer::add(const ItemInstance& item, std::int32_t count, bool /*report*/,
                                std::int32_t* stored) {
    if (itemBoxIsImportantItem(item.itemId)) {
        return itemBoxSubIndex(important.add(item, count, true, stored));
    }
    return addOwn(item, count, true, stored);
}

bool ItemContainer::remove(const ItemInstance& item) {
    // Important is tried before Material, unlike in the collecting methods. Since the first match
    // ends the search, this order decides which of several equal stacks disappears.
    return ItemBox::remove(item) || important.remove(item) || material.remove(item);
}

// Lists own slots, then Material, then Important. The order is visible to callers as the order of
// the refs, and the last call's result stands for the complete list.
std::int32_t ItemContainer::collectFiltered(std::vector<ItemRef>& list, std::int32_t itemId,
                                            std::int32_t effect, std::int32_t trait,
                                            float minQuality, float maxQuality) {
    ItemBox::collectFiltered(list, itemId, effect, trait, minQuality, maxQuality);
    material.collectFiltered(list, itemId, effect, trait, minQuality, maxQuality);
    return important.collectFiltered(list, itemId, effect, trait, minQuality, maxQuality);
}

std::int32_t ItemContainer::collectWithEffect(std::int32_t effect, std::vector<ItemRef>& list) {
    ItemBox::collectWithEffect(effect, list);
    material.collectWithEffect(effect, list);
    return important.collectWithEffect(effect, list);
}

// Counts of one item id add up across all three boxes: 2 in the own slots and 3 in Material give a
// single pair with 5.
std::int32_t ItemContainer::sumByCategory(
    std::int32_t category, std::vector<std::pair<std::int32_t, std::int32_t>>& list) {
    ItemBox::sumByCategory(category, list);
    material.sumByCategory(category, list);
    return important.sumByCategory(category, list);
}

std::int32_t ItemContainer::collectAnyCategory(const std::int32_t* categories,
                                               std::vector<ItemRef>& list) {
    ItemBox::collectAnyCategory(categories, list);
    material.collectAnyCategory(categories, list);
    return important.collectAnyCategory(categories, list);
}

std::int32_t ItemContainer::collectCategory(std::int32_t category, std::vector<ItemRef>& list) {
    ItemBox::collectCategory(category, list);
    material.collectCategory(category, list);
    return important.collectCategory(category, list);
}

std::int32_t ItemContainer::collectItemId(std::int32_t itemId, std::vector<ItemRef>& list) {
    ItemBox::collectItemId(itemId, list);
    material.collectItemId(itemId, list);
    return important.collectItemId(itemId, list);
}

std::int32_t ItemContainer::collectKind(std::int32_t baseKind, std::vector<ItemRef>& list) {
    ItemBox::collectKind(baseKind, list);
    material.collectKind(baseKind, list);
    return important.collectKind(baseKind, list);
}

// The container extends this to both sub-boxes, whereas ItemBoxWithImportant has no version of its
// own, so on a basket the same call covers only the own slots.
std::int32_t ItemContainer::collectExcluding(std::vector<ItemRef>& list, std::int32_t itemId,
                                             std::int32_t effect, std::int32_t trait) {
    ItemBox::collectExcluding(list, itemId, effect, trait);
    material.collectExcluding(list, itemId, effect, trait);
    return important.collectExcluding(list, itemId, effect, trait);
}

std::int32_t ItemContainer::countItemId(std::int32_t itemId) const {
    return important.countItemId(itemId) + ItemBox::countItemId(itemId) +
           material.countItemId(itemId);
}

// Stops at the first box that has a match; the order affects only the work done, not the answer.
bool ItemContainer::hasCategory(std::int32_t category) const {
    return ItemBox::hasCategory(category) || material.hasCategory(category) ||
           important.hasCategory(category);
}

bool ItemContainer::hasItemId(std::int32_t itemId) const {
    return ItemBox::hasItemId(itemId) || material.hasItemId(itemId) || important.hasItemId(itemId);
}

std::int32_t ItemContainer::collectAll(std::vector<ItemRef>& list) {
    ItemBox::collectAll(list);
    material.collectAll(list);
    return important.collectAll(list);
}

std::int32_t ItemContainer::collectNew(std::vector<ItemRef>& list) {
    ItemBox::collectNew(list);
    material.collectNew(list);
    return important.collectNew(list);
}

void ItemContainer::compact() {
    ItemBox::compact();
    important.compact();
    material.compact();
}

// Leaves Important items out. The result is the size of the list, so refs the caller had in it
// before the call are counted too.
std::int32_t ItemContainer::collectOwnAndMaterial(std::vector<ItemRef>& list) {
    ItemBox::collectAll(list);
    material.collectAll(list);
    return itemBoxListSize(list);
}

// Important items survive this, in contrast to clear, which empties all three boxes.
void ItemContainer::clearWithMaterial() {
    ItemBox::clear();
    material.clear();
}

}  // namespace vantor
