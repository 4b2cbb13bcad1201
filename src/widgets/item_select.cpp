// The provisional item selection window: the list model and its box operations.
#include "widgets/item_select.h"

#include <algorithm>
#include <map>
#include <utility>

#include "data/items/item_box.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/user_data_knowledge.h"

namespace {

using vantor::ItemBox;
using vantor::ItemRef;

// The box whose slots a reference of that kind names; null for unknown kinds.
ItemBox* itemSelectSlotBox(std::int32_t kind) {
    // Kinds without a case, such as 5 or 9, give null, and consumeSelected then leaves their
    // entries' stacks alone. This table is wider than the kinds addSelectedToBox accepts as a
    // target, which are only 0, 1 and 10.
    switch (kind) {
        case 0:
            return &vantor::itemBasket();
        case 1:
            return &vantor::itemContainer();
        case 2:
            return &vantor::itemBasket().important;
        case 3:
            return &vantor::itemContainer().important;
        case 4:
            return &vantor::itemContainer().material;
        case 7:
            return &vantor::itemBoxGhost();
        case 10:
            return &vantor::itemTempContainer();
        default:
            return nullptr;
    }
}

// Whether the reference still names a used slot of its box.
bool itemSelectRefHolds(const ItemRef& ref, const ItemBox& box) {
    // The null and range tests come first, so a slot address is formed only for a slot in use.
    // With usedCount() at 2, slots 0 and 1 pass and slot 2 is refused.
    return ref.item != nullptr && ref.slot >= 0 && ref.slot < box.usedCount() &&
           ref.item == box.slots() + ref.slot;
}

}  // namespace

ItemSelect::ItemSelect(std::int32_t mode) : m_mode(mode) {}

void ItemSelect::update(float dt) {
    // The queued result moves up and the queue is emptied in the same step, so a result is
    // readable from one update to the next. Of two results queued between updates, only the later
    // one arrives.
    m_result = m_pendingResult;
    m_pendingResult = RESULT_NONE;
    if (m_fadeLeft > 0.0f) {
        m_fadeLeft -= dt;
        // With 0.2 s left, a dt of 0.1 keeps the window shown. A further dt of 0.2 overshoots, so
        // the remainder is set to exactly zero, which fadeOut reads as no fade running.
        if (m_fadeLeft <= 0.0f) {
            m_fadeLeft = 0.0f;
            m_hidden = true;
        }
    }
}

void ItemSelect::setShown(bool shown, bool immediate) {
    if (shown) {
        fadeIn();
    } else if (immediate) {
        m_fadeLeft = 0.0f;
        m_hidden = true;
    } else {
        fadeOut();
    }
}

void ItemSelect::fadeIn() {
    // A running fade-out has to be cancelled here, or a later update would finish it and hide the
    // window again.
    m_fadeLeft = 0.0f;
    m_hidden = false;
}

void ItemSelect::fadeOut() {
    // A window already hidden has nothing to fade, and a repeated call during a fade does not
    // restart its time.
    if (!m_hidden && m_fadeLeft <= 0.0f) m_fadeLeft = kFadeSeconds;
}

// Nothing is reselected here: entries already selected stay so under a lower maximum, which is
// consulted when selectEntry picks a new entry.
void ItemSelect::setSelectMode(std::int32_t mode, std::int32_t maximum) {
    m_selectMode = mode;
    m_selectMaximum = maximum;
}

void ItemSelect::setItems(const std::vector<ItemRef>& items) {
    m_entries = items;
    for (ItemRef& entry : m_entries) entry.setSelected(false);
    // Kept the same length as the entries, because storedCount and selectStored pair the two lists
    // by index.
    m_stored.assign(m_entries.size(), 0);
    m_cursor = 0;
    m_scroll = 0;
}

void ItemSelect::setPosition(float x, float y) {
    m_x = x;
    m_y = y;
}

void ItemSelect::resetPadCursor() {
    m_cursor = 0;
    m_scroll = 0;
}

void ItemSelect::clearSelection() {
    for (ItemRef& entry : m_entries) entry.setSelected(false);
}

void ItemSelect::setAllSelected(bool flag) {
    for (ItemRef& entry : m_entries) entry.setSelected(flag);
}

void ItemSelect::selectCurrent(bool flag) {
    // The bound also covers an empty list, where the cursor stands at 0 with no entry under it.
    if (m_cursor < m_entries.size()) m_entries[m_cursor].setSelected(flag);
}

bool ItemSelect::selectEntry(std::size_t i, std::int32_t count) {
    if (i >= m_entries.size() || m_entries[i].item == nullptr) return false;
    ItemRef& entry = m_entries[i];
    // An entry already selected passes even at the maximum, so its count can still be changed. A
    // negative maximum means no limit, while 0 refuses every new entry.
    if (!entry.selected && m_selectMaximum >= 0 && selectedEntries() >= m_selectMaximum) {
        return false;
    }
    entry.selected = 1;
    // For a stack of 4, a count of 9 becomes 4 and a count of 0 becomes 1. The inner max keeps the
    // upper bound at 1 or more, since std::clamp needs its bounds in order.
    entry.selectedCount =
        std::clamp<std::int32_t>(count, 1, std::max<std::int32_t>(1, entry.item->count));
    return true;
}

std::int32_t ItemSelect::collectSelected(std::vector<ItemRef>& list) const {
    for (const ItemRef& entry : m_entries) {
        if (entry.selected) list.push_back(entry);
    }
    // Entries the caller already had in the list are counted too: 2 present and 3 selected give 5.
    return static_cast<std::int32_t>(list.size());
}

std::int32_t ItemSelect::selectedEntries() const {
    return static_cast<std::int32_t>(std::count_if(
        m_entries.begin(), m_entries.end(), [](const ItemRef& e) { return e.selected != 0; }));
}

void ItemSelect::consumeSelected() {
    // Counts are lowered box by box and each box packed once, so that the slot numbers of the
    // references hold until their box is done.
    std::map<ItemBox*, std::vector<std::pair<std::int32_t, std::int32_t>>> changes;
    for (const ItemRef& entry : m_entries) {
        if (!entry.selected) continue;
        ItemBox* box = itemSelectSlotBox(entry.boxKind);
        if (box == nullptr || !itemSelectRefHolds(entry, *box)) continue;
        // Limited to the stack as it is now, which may have shrunk since the entry was selected.
        // The count goes on negated, as a change: 2 taken from 3 is recorded as -2.
        const std::int32_t taken =
            std::clamp<std::int32_t>(entry.selectedCount, 0, entry.item->count);
        if (taken > 0) changes[box].emplace_back(entry.slot, -taken);
    }
    // The changes now hold all that is needed as slot numbers, so the references are dropped
    // before any box is packed.
    m_entries.clear();
    m_stored.clear();
    m_cursor = 0;
    m_scroll = 0;
    for (auto& [box, list] : changes) box->applyCountChanges(list);
}

std::int32_t ItemSelect::addSelectedToBox(std::int32_t boxKind, bool useSelectedCounts) {
    ItemBox* target = nullptr;
    if (boxKind == 0) target = &vantor::itemBasket();
    if (boxKind == 1) target = &vantor::itemContainer();
    if (boxKind == 10) target = &vantor::itemTempContainer();
    // Returns before the stored counts are reset, so a refused kind leaves those of the previous
    // call in place.
    if (target == nullptr) return -2;
    m_stored.assign(m_entries.size(), 0);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        ItemRef& entry = m_entries[i];
        if (!entry.selected || entry.item == nullptr) continue;
        const std::int32_t count = useSelectedCounts ? entry.selectedCount : entry.item->count;
        std::int32_t stored = 0;
        // A stack may go in partly: 3 pieces offered with room for 2 count as success with 2
        // stored. Only a negative answer unselects the entry, and its stored count is then forced
        // to 0.
        if (target->add(*entry.item, count, false, &stored) < 0) {
            entry.setSelected(false);
            stored = 0;
        }
        m_stored[i] = stored;
    }
    return 0;
}

// Meant to run between addSelectedToBox and consumeSelected, so that a move takes from the source
// just what the target accepted. After setItems every stored count is 0, so calling it then
// unselects the whole list.
void ItemSelect::selectStored() {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        ItemRef& entry = m_entries[i];
        const std::int32_t stored = storedCount(i);
        entry.selected = stored > 0 ? 1 : 0;
        if (stored > 0) entry.selectedCount = stored;
    }
}

std::int32_t ItemSelect::storedCount(std::size_t i) const {
    return i < m_stored.size() ? m_stored[i] : 0;
}

void ItemSelect::registerObtained() {
    // Selection plays no part here. The items are changed through the references' pointers, so
    // this has to run while those still hold, before consumeSelected empties the list.
    for (ItemRef& entry : m_entries) {
        if (entry.item == nullptr || entry.item->itemId < 0) continue;
        vantor::ItemInstance& item = *entry.item;
        AchievementEvent event;
        event.setItemObtained(&item);
        AchievementManager::instance().dispatchEvent(event);
        // Knowledge is only raised: a level of 3 becomes 5, while 7 stays as it is.
        if (getItemKnowledge(item.itemId) < 5) setItemKnowledge(item.itemId, 5, false);
        recordItemKnowledge(item, 10);
        learnBookOfItem(item.itemId);
        item.setMark(0, true);
    }
}
