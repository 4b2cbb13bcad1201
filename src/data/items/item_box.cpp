// The base box operations, the global boxes and their set-up.
#include "data/items/item_box.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "app/memory/random.h"
#include "data/items/item_data.h"
#include "data/items/item_numbers.h"
#include "data/items/item_services.h"

namespace vantor {
namespace {

// Manages item boxes as packed arrays: used slots run from slot 0 up to the first negative item
// id, and that boundary is recomputed by scanning instead of being stored. Adding writes into free
// slots at the end, while removing shifts or repacks the later stacks so that the boundary stays
// correct. The collect functions append references made of box kind, slot index and slot pointer,
// which describe positions and go stale once stacks move. Many calls are written with the
// ItemBox:: prefix to stay on a box's own slots, past the overrides of composite boxes. The global
// boxes have no slots until initItemBoxes binds their arrays.
bool itemBoxValidItemId(std::int32_t itemId) { return itemId >= 0 && itemId < ItemData::kItems; }

}  // namespace

// ---- lifecycle and capacity ----

std::int32_t ItemBox::clear() {
    // Covers the whole array and not just the used part, so it also resets stale slots behind a
    // gap.
    for (std::int32_t i = 0; i < m_slotCount; ++i) m_slots[i].clear();
    // Undoes an earlier setCapacity; clearKeepCapacity is the variant that preserves it.
    m_capacity = m_slotCount;
    return m_slotCount;
}

void ItemBox::init(std::int32_t kind, std::int32_t capacity, ItemInstance* array) {
    m_kind = kind;
    // Without an array there are no slots to bind.
    m_slotCount = array != nullptr ? std::max(capacity, 0) : 0;
    m_capacity = m_slotCount;
    m_slots = array;
    // A virtual call, so a composite box runs its own override here, possibly before its sub-boxes
    // are bound. An unbound box has a slot count of 0, so the base clear touches nothing in it.
    clear();
}

std::int32_t ItemBox::setCapacity(std::int32_t n) {
    // A box without slots takes n as it is. The capacity can therefore exceed the slot count,
    // which is why addOwn checks both.
    m_capacity = m_slotCount == 0 ? n : std::min(n, m_slotCount);
    return m_capacity;
}

// Can be negative: with 15 used slots and a capacity lowered to 10 the result is -5.
std::int32_t ItemBox::freeSlots() const { return m_capacity - ItemBox::usedCount(); }

// ---- counts and searches ----

std::int32_t ItemBox::usedCount() const {
    // Stops at the first empty slot. With item ids 5, 9, -1, 7 the result is 2, and the stack in
    // slot 3 is invisible to every search that uses this count.
    std::int32_t n = 0;
    while (n < m_slotCount && m_slots[n].itemId >= 0) ++n;
    return n;
}

std::int32_t ItemBox::countMarked() const {
    // Counts an unbroken run from slot 0. With marks 1, 1, 0, 1 the result is 2, whereas
    // collectMarked would list three stacks.
    std::int32_t n = 0;
    while (n < m_slotCount && m_slots[n].itemId >= 0 && m_slots[n].mark != 0) ++n;
    return n;
}

std::int32_t ItemBox::find(const ItemInstance& item) const {
    const std::int32_t used = ItemBox::usedCount();
    for (std::int32_t i = 0; i < used; ++i) {
        if (m_slots[i].equals(item)) return i;
    }
    return -1;
}

std::int32_t ItemBox::countItemId(std::int32_t itemId) const {
    const std::int32_t used = ItemBox::usedCount();
    std::int32_t sum = 0;
    for (std::int32_t i = 0; i < used; ++i) {
        // Adds up the stack counts, not the slots: add stores single items, but changeCount can
        // raise a stack above 1.
        if (m_slots[i].itemId == itemId) sum += m_slots[i].count;
    }
    return sum;
}

bool ItemBox::hasCategory(std::int32_t category) const {
    const std::int32_t used = ItemBox::usedCount();
    for (std::int32_t i = 0; i < used; ++i) {
        if (m_slots[i].isInCategory(category)) return true;
    }
    return false;
}

bool ItemBox::hasItemId(std::int32_t itemId) const {
    const std::int32_t used = ItemBox::usedCount();
    for (std::int32_t i = 0; i < used; ++i) {
        if (m_slots[i].itemId == itemId) return true;
    }
    return false;
}

std::int32_t ItemBox::countNew() const {
    // Read once before the loop so that all slots are compared with the same threshold.
    const std::int32_t threshold = itemSaveServices().newItemThreshold();
    const std::int32_t used = ItemBox::usedCount();
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < used; ++i) {
        if (m_slots[i].serial >= threshold) ++n;
    }
    return n;
}

// ---- adding and removing ----

std::int32_t ItemBox::add(const ItemInstance& item, std::int32_t count, bool report,
                          std::int32_t* stored) {
    // The work sits in the non-virtual addOwn so that a composite box can override add and still
    // store into its own slots.
    return addOwn(item, count, report, stored);
}

std::int32_t ItemBox::addOwn(const ItemInstance& item, std::int32_t count, bool report,
                             std::int32_t* stored) {
    // Set before the early returns, so a caller that ignores the -1 still reads 0 copies.
    if (stored != nullptr) *stored = 0;
    // Static lookups (categories, knowledge, books) have no row for other ids.
    if (!itemBoxValidItemId(item.itemId)) return -1;
    // The capacity alone is not enough as a bound, because setCapacity on an unbound box accepts a
    // number with no slots behind it.
    const std::int32_t limit = std::min(m_capacity, m_slotCount);
    std::int32_t first = 0;
    while (first < limit && m_slots[first].itemId >= 0) ++first;
    if (first >= limit) return -1;

    ItemInstance& slot = m_slots[first];
    slot = item;
    ItemSaveServices& save = itemSaveServices();
    // The box kind decides the bookkeeping for the stored item. Kinds 1 to 4 (the container, its
    // sub-boxes and the basket's Important box) also learn the item's book. Kinds that reach the
    // default case, such as the basket (0), keep the incoming serial even when it is negative.
    switch (m_kind) {
        case 1:
        case 2:
        case 3:
        case 4:
            // An item that already has a serial keeps it when it enters this box; only a negative
            // serial is replaced.
            if (slot.serial < 0) slot.assignSerial();
            save.recordItemKnowledge(slot, 10);
            save.learnBookOfItem(slot.itemId);
            break;
        case 7:
        case 9:
        case 10:
            if (slot.serial < 0) slot.assignSerial();
            save.recordItemKnowledge(slot, 3);
            break;
        default:
            if (itemWorldServices().isCurrentFieldMapKind19to21())
                save.recordItemKnowledge(slot, 3);
            break;
    }
    // The incoming stack's own count is dropped, because the number of copies comes from the
    // `count` argument. It is set before the copy loop, which uses this slot as its template.
    slot.count = 1;

    // Further copies go into the following free slots while they fit; the rest is not stored.
    std::int32_t copies = 1;
    // With a limit of 120, a first free slot of 118 and a count of 5, slots 118 and 119 are
    // filled, `stored` becomes 2 and the result is 118.
    for (std::int32_t next = first + 1; copies < count && next < limit && m_slots[next].itemId < 0;
         ++next, ++copies) {
        m_slots[next] = slot;
        // Replaces the serial copied from the first slot, so the copies do not share it.
        m_slots[next].assignSerial();
        m_slots[next].count = 1;
    }
    if (stored != nullptr) *stored = copies;
    // Reports the copies actually stored, which can be fewer than were asked for.
    if (report) save.itemAdded(slot.itemId, copies);
    itemWorldServices().refreshQuestCompletionMarks(slot.itemId);
    return first;
}

bool ItemBox::remove(const ItemInstance& item) {
    // The match decides the slot and the whole stack goes, whatever its count or the count of
    // `item`.
    const std::int32_t index = find(item);
    if (index < 0) return false;
    removeAt(index);
    return true;
}

std::int32_t ItemBox::removeAt(std::int32_t index) {
    const std::int32_t used = ItemBox::usedCount();
    if (index < 0 || index >= used) return used;
    // Saved first, because the shift below overwrites this slot with the next stack.
    const std::int32_t itemId = m_slots[index].itemId;
    // Shifting by one keeps the insertion order. With 4 used slots and index 1, slots 2 and 3 move
    // to 1 and 2, and slot 3 is then cleared. The ranges overlap, which std::copy allows here
    // since the destination starts before the source.
    std::copy(m_slots + index + 1, m_slots + used, m_slots + index);
    m_slots[used - 1].clear();
    itemWorldServices().refreshQuestCompletionMarks(itemId);
    return 0;
}

bool ItemBox::changeCount(std::int32_t index, std::int32_t delta, bool remove) {
    if (index < 0 || index >= ItemBox::usedCount()) return false;
    ItemInstance& slot = m_slots[index];
    // The count is stored in 16 bits, so the sum is clamped before narrowing: 32760 + 10 gives
    // 32767, and 2 - 5 gives 0.
    const std::int32_t updated = std::clamp(
        slot.count + delta, 0, static_cast<std::int32_t>(std::numeric_limits<std::int16_t>::max()));
    slot.count = static_cast<std::int16_t>(updated);
    // Without `remove`, a stack that reaches 0 keeps its item id and still counts as used until
    // compact runs.
    if (remove && updated < 1) {
        removeAt(index);
        // Returns at once because `slot` now refers to the stack that moved up, and removeAt has
        // already refreshed the quest marks for the removed item.
        return true;
    }
    itemWorldServices().refreshQuestCompletionMarks(slot.itemId);
    if (delta > 0) itemSaveServices().itemAdded(slot.itemId, delta);
    return false;
}

void ItemBox::applyCountChanges(const std::vector<std::pair<std::int32_t, std::int32_t>>& changes) {
    // Removal is held back so that the slot numbers of later pairs stay valid. For the pairs (0,
    // -1) and (1, -1), removing an emptied slot 0 at once would make the second pair hit the stack
    // that was in slot 2.
    for (const auto& [index, delta] : changes) changeCount(index, delta, false);
    compact();
}

void ItemBox::removeRefs(const std::vector<ItemRef>& refs) {
    // Taken before anything is cleared; a count taken afterwards would stop at the first new gap.
    // Naming the same slot twice is harmless, as it is just cleared again.
    const std::int32_t used = ItemBox::usedCount();
    for (const ItemRef& ref : refs) {
        if (ref.boxKind == m_kind && ref.slot >= 0 && ref.slot < used) m_slots[ref.slot].clear();
    }
    // `kept` is the next slot to write and never runs ahead of `i`, so no stack is overwritten
    // before it has been copied and the order is preserved.
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < used; ++i) {
        if (m_slots[i].itemId < 0) continue;
        if (kept != i) m_slots[kept] = m_slots[i];
        ++kept;
    }
    // The slots past the packed part still hold old copies of stacks that moved forward.
    for (std::int32_t i = kept; i < used; ++i) m_slots[i].clear();
    itemWorldServices().refreshQuestCompletionMarks(-1);
}

void ItemBox::compact() {
    // Stacks with a count of 0 are included here, because usedCount looks at the item id and not
    // the count.
    const std::int32_t used = ItemBox::usedCount();
    // Moves are searched below the usable capacity, and never short of the used part, so that
    // a lowered capacity cannot strand stacks behind a gap.
    const std::int32_t limit = std::min(m_slotCount, std::max(m_capacity, used));
    // Every slot between a gap and the stack moved into it is empty once moved, so the search
    // resumes where the last one stopped.
    std::int32_t next = 0;
    // Fills each gap with the next stack that has a count. Counts 2, 0, 3, 0, 1 become 2, 3, 1:
    // slot 2 moves to 1, then slot 4 moves to 2.
    for (std::int32_t i = 0; i < used; ++i) {
        if (m_slots[i].count >= 1) continue;
        // The search must start behind the gap; otherwise it could pick a slot that has already
        // been settled.
        next = std::max(next, i + 1);
        while (next < limit && m_slots[next].count == 0) {
            if (m_slots[next].itemId >= 0) m_slots[next].clear();
            ++next;
        }
        if (next >= limit) {
            // No stack is left to move. The scan has already cleared the zero-count stacks it
            // passed, so this slot is the last one to empty.
            m_slots[i].clear();
            break;
        }
        m_slots[i] = m_slots[next];
        m_slots[next].clear();
        ++next;
    }
    // Empties whatever remains from the original used count onward, so nothing is left behind the
    // packed part.
    for (std::int32_t i = used; i < m_slotCount; ++i) {
        if (m_slots[i].itemId >= 0 || m_slots[i].count > 0) m_slots[i].clear();
    }
}

std::int32_t ItemBox::refillUses() {
    const std::int32_t used = ItemBox::usedCount();
    std::int32_t total = 0;
    for (std::int32_t i = 0; i < used; ++i) {
        ItemInstance& slot = m_slots[i];
        const std::int32_t full = slot.baseUses + slot.bonusUses;
        // Only increases enter the total. With 3 base and 2 bonus uses and 1 use left, this adds
        // 4; a stack above its full value is lowered without changing the total.
        if (full > slot.uses) total += full - slot.uses;
        slot.uses = static_cast<std::int16_t>(full);
    }
    return total;
}

void ItemBox::clearKeepCapacity() {
    const std::int32_t capacity = m_capacity;
    // The prefix avoids the override of a composite box, so sub-boxes keep their contents.
    ItemBox::clear();
    m_capacity = capacity;
}

void ItemBox::loseFraction(float fraction, std::int32_t preserved) {
    // Written as a negated comparison so that a NaN fraction is rejected as well.
    if (!(fraction <= 1.0f)) return;
    std::vector<std::int32_t> candidates;
    const std::int32_t used = ItemBox::usedCount();
    for (std::int32_t i = 0; i < used; ++i) {
        if (ItemData::getItemCategory(m_slots[i].itemId, 0) != item_numbers::kCategoryImportant) {
            candidates.push_back(i);
        }
    }
    if (candidates.empty()) return;
    const float product = static_cast<float>(candidates.size()) * fraction;
    std::int32_t n = static_cast<std::int32_t>(std::ceil(product));
    // A negative preserved count never adds losses.
    preserved = std::max(preserved, 0);
    if (n < preserved) return;
    n -= preserved;
    const auto pool = static_cast<std::int32_t>(candidates.size());
    for (std::int32_t k = 0; k < n; ++k) removeAt(candidates[randomInt(pool)]);
}

std::int32_t ItemBox::loseRandomItems(float ratio, std::int32_t protection) {
    if (!(ratio <= 1.0f)) return 0;
    std::vector<std::int32_t> candidates;
    const std::int32_t used = ItemBox::usedCount();
    for (std::int32_t i = 0; i < used; ++i) {
        if (ItemData::getItemCategory(m_slots[i].itemId, 0) != item_numbers::kCategoryImportant)
            candidates.push_back(i);
    }
    const float product = static_cast<float>(candidates.size()) * ratio;
    // Rounding up comes before the protection is subtracted. With 10 candidates, a ratio of 0.25
    // and a protection of 1, ceil(2.5) is 3 and two stacks are removed.
    std::int32_t n = static_cast<std::int32_t>(std::ceil(product));
    protection = std::max(protection, 0);
    if (n < protection) return 0;
    // `n` cannot exceed the number of candidates, so the draw below never works on an empty list.
    n = std::min(n - protection, static_cast<std::int32_t>(candidates.size()));
    // Draw the slots first, then remove from the back so no index shifts under a later one.
    std::vector<std::int32_t> drawn;
    for (std::int32_t k = 0; k < n; ++k) {
        const auto left = static_cast<std::int32_t>(candidates.size());
        const std::int32_t pick = randomIntRange(0, left - 1);
        drawn.push_back(candidates[static_cast<std::size_t>(pick)]);
        // Dropping the drawn entry keeps the same slot from being picked twice.
        candidates.erase(candidates.begin() + pick);
    }
    std::sort(drawn.begin(), drawn.end());
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) removeAt(*it);
    return n;
}

// ---- lists ----

std::int32_t ItemBox::collectFiltered(std::vector<ItemRef>& list, std::int32_t itemId,
                                      std::int32_t effect, std::int32_t trait, float minQuality,
                                      float maxQuality) {
    const std::int32_t used = ItemBox::usedCount();
    for (std::int32_t i = 0; i < used; ++i) {
        ItemInstance& slot = m_slots[i];
        // A negative itemId, effect or trait switches off its own test; the quality range applies
        // in every case, with both ends included.
        if (itemId >= 0 && slot.itemId != itemId) continue;
        if (effect >= 0 && !slot.hasEffect(effect)) continue;
        if (trait >= 0 && !slot.hasTrait(trait)) continue;
        if (slot.quality < minQuality || slot.quality > maxQuality) continue;
        list.emplace_back(m_kind, i, &slot, false);
    }
    // The size includes entries that were in the list before the call, so it equals the number of
    // matches only for a list that was empty.
    return static_cast<std::int32_t>(list.size());
}

std::int32_t ItemBox::collectSerialAtLeast(std::int32_t serial, std::vector<ItemRef>& list) {
    const std::int32_t used = ItemBox::usedCount();
    for (std::int32_t i = 0; i < used; ++i) {
        if (m_slots[i].serial >= serial) list.emplace_back(m_kind, i, &m_slots[i], false);
    }
    return static_cast<std::int32_t>(list.size());
}

std::int32_t ItemBox::collectWithEffect(std::int32_t effect, std::vector<ItemRef>& list) {
    // A negative effect means no match here, unlike in collectFiltered, where it means any.
    if (effect >= 0) {
        const std::int32_t used = ItemBox::usedCount();
        for (std::int32_t i = 0; i < used; ++i) {
            if (m_slots[i].hasEffect(effect)) list.emplace_back(m_kind, i, &m_slots[i], false);
        }
    }
    return static_cast<std::int32_t>(list.size());
}

std::int32_t ItemBox::sumByCategory(std::int32_t category,
                                    std::vector<std::pair<std::int32_t, std::int32_t>>& list) {
    const std::int32_t used = ItemBox::usedCount();
    for (std::int32_t i = 0; i < used; ++i) {
        const ItemInstance& slot = m_slots[i];
        if (!slot.isInCategory(category)) continue;
        // Searches the whole list, including pairs from an earlier call, so summing several boxes
        // into one list merges their counts. Stacks of item 12 with counts 1, 1 and 2 give the
        // single pair (12, 4).
        const auto pair = std::find_if(list.begin(), list.end(), [&slot](const auto& entry) {
            return entry.first == slot.itemId;
        });
        if (pair != list.end()) {
            pair->second += slot.count;
        } else {
            list.emplace_back(slot.itemId, slot.count);
        }
    }
    return static_cast<std::int32_t>(list.size());
}

std::int32_t ItemBox::collectAnyCategory(const std::int32_t* categories,
                                         std::vector<ItemRef>& list) {
    if (categories != nullptr) {
        const std::int32_t used = ItemBox::usedCount();
        for (std::int32_t i = 0; i < used; ++i) {
            // The array must end with -1, as nothing else stops this loop. A null pointer adds
            // nothing.
            for (const std::int32_t* c = categories; *c != -1; ++c) {
                if (m_slots[i].isInCategory(*c)) {
                    list.emplace_back(m_kind, i, &m_slots[i], false);
                    // Stops at the first matching category so that a stack belonging to two of
                    // them is listed once.
                    break;
                }
            }
        }
    }
    return static_cast<std::int32_t>(list.size());
}

std::int32_t ItemBox::collectCategory(std::int32_t category, std::vector<ItemRef>& list) {
    const std::int32_t used = ItemBox::usedCount();
    for (std::int32_t i = 0; i < used; ++i) {
        if (m_slots[i].isInCategory(category)) list.emplace_back(m_kind, i, &m_slots[i], false);
    }
    return static_cast<std::int32_t>(list.size());
}

std::int32_t ItemBox::collectItemId(std::int32_t itemId, std::vector<ItemRef>& list) {
    const std::int32_t used = ItemBox::usedCount();
    for (std::int32_t i = 0; i < used; ++i) {
        if (m_slots[i].itemId == itemId) list.emplace_back(m_kind, i, &m_slots[i], false);
    }
    return static_cast<std::int32_t>(list.size());
}

std::int32_t ItemBox::collectKind(std::int32_t baseKind, std::vector<ItemRef>& list) {
    const std::int32_t used = ItemBox::usedCount();
    for (std::int32_t i = 0; i < used; ++i) {
        // Compares the item's static base value; `m_kind`, the kind of the box, only goes into the
        // reference.
        if (ItemData::getItemBase(m_slots[i].itemId) == baseKind) {
            list.emplace_back(m_kind, i, &m_slots[i], false);
        }
    }
    return static_cast<std::int32_t>(list.size());
}

std::int32_t ItemBox::collectExcluding(std::vector<ItemRef>& list, std::int32_t itemId,
                                       std::int32_t effect, std::int32_t trait) {
    const std::int32_t used = ItemBox::usedCount();
    for (std::int32_t i = 0; i < used; ++i) {
        const ItemInstance& slot = m_slots[i];
        if (itemId >= 0 && slot.itemId != itemId) continue;
        // The reverse of collectFiltered: having the effect or the trait rules a stack out, and
        // either one is enough.
        if (effect >= 0 && slot.hasEffect(effect)) continue;
        if (trait >= 0 && slot.hasTrait(trait)) continue;
        list.emplace_back(m_kind, i, &m_slots[i], false);
    }
    return static_cast<std::int32_t>(list.size());
}

std::int32_t ItemBox::collectAll(std::vector<ItemRef>& list) {
    const std::int32_t used = ItemBox::usedCount();
    for (std::int32_t i = 0; i < used; ++i) list.emplace_back(m_kind, i, &m_slots[i], false);
    return static_cast<std::int32_t>(list.size());
}

std::int32_t ItemBox::collectMarked(std::vector<ItemRef>& list) {
    const std::int32_t used = ItemBox::usedCount();
    for (std::int32_t i = 0; i < used; ++i) {
        if (m_slots[i].mark != 0) list.emplace_back(m_kind, i, &m_slots[i], false);
    }
    return static_cast<std::int32_t>(list.size());
}

std::int32_t ItemBox::collectNew(std::vector<ItemRef>& list) {
    const std::int32_t threshold = itemSaveServices().newItemThreshold();
    const std::int32_t used = ItemBox::usedCount();
    for (std::int32_t i = 0; i < used; ++i) {
        if (m_slots[i].serial >= threshold) list.emplace_back(m_kind, i, &m_slots[i], false);
    }
    return static_cast<std::int32_t>(list.size());
}

std::int32_t ItemBox::collectAllCount(std::vector<ItemRef>& list) {
    // The prefix bypasses the overrides of collectAll, so a composite box lists just its own slots
    // here.
    return ItemBox::collectAll(list);
}

// ---- the global boxes ----

ItemBasket& itemBasket() {
    // Created on the first call and shared by all callers afterwards. It starts without slots, so
    // until initItemBoxes has run an add returns -1.
    static ItemBasket box;
    return box;
}

ItemContainer& itemContainer() {
    static ItemContainer box;
    return box;
}

ItemTempContainer& itemTempContainer() {
    static ItemTempContainer box;
    return box;
}

ItemBoxGhost& itemBoxGhost() {
    static ItemBoxGhost box;
    return box;
}

// Each array must hold at least as many records as the slot constant passed with it, since init
// clears that many. Running it again empties the boxes.
void initItemBoxes(const ItemBoxArrays& arrays) {
    ItemBasket& basket = itemBasket();
    basket.init(0, kBasketSlots, arrays.basket);
    // A sub-box has its own kind and array and needs its own init; binding the basket does not
    // bind it.
    basket.important.init(2, kBasketImportantSlots, arrays.basketImportant);
    ItemContainer& container = itemContainer();
    container.init(1, kContainerSlots, arrays.container);
    container.important.init(3, kContainerImportantSlots, arrays.containerImportant);
    container.material.init(4, kMaterialSlots, arrays.material);
    itemTempContainer().init(10, kTempContainerSlots, arrays.tempContainer);
    ItemBoxGhost& ghost = itemBoxGhost();
    // The ghost box is bound to its own member array, so it needs no entry in `arrays`.
    ghost.init(7, ItemBoxGhost::kSlots, ghost.records);
}

bool removeFromBasketOrContainer(const ItemInstance& item) {
    // The container is tried only when the basket had no match, so one call removes from one of
    // them at most.
    return itemBasket().remove(item) || itemContainer().remove(item);
}

}  // namespace vantor
