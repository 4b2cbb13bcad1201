// The item selection window: marking, confirm mode, counts, bulk and box operations.
#include <algorithm>
#include <cstddef>

#include "app/input/input.h"
#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "data/items/item_numbers.h"
#include "save/achievement/achievement_event.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/user_data_item.h"
#include "save/state/user_data_knowledge.h"
#include "widgets/items/item_info.h"
#include "widgets/items/item_select.h"
#include "widgets/items/item_sort.h"

namespace {

using vantor::ItemRef;

// The decide command (4) is held; no help label.
bool selectRulesDecideHeld() { return vantor::isPadCommand(4, vantor::PAD_QUERY_HELD, nullptr); }

// Important items and books: left out of the counts that occupy slots.
bool selectRulesImportantOrBook(const ItemRef& entry) {
    // An entry without an item answers false, so a caller that adds up counts treats it like an
    // ordinary stack.
    if (entry.item == nullptr) return false;
    const std::int32_t base = vantor::ItemData::getItemBase(entry.item->itemId);
    return base == vantor::item_numbers::kKindImportant || base == vantor::item_numbers::kKindBook;
}

// Puts the grid cursor on a grid position and keeps the scroll top around it.
void selectRulesPlaceCursor(vantor::VNPadController& grid, std::int32_t position) {
    // Entries hidden by a filter have a negative position; leaving here keeps the cursor where it
    // was.
    if (position < 0) return;
    grid.m_cursorColumn = position % ItemSelect::kColumns;
    grid.m_cursorRow = position / ItemSelect::kColumns;
    // Row and column are written directly, so the clamp has to follow before the grid is used
    // again.
    grid.clampCursor();
}

// The entry index holding the acquisition serial; -1 when none. A negative serial (none given
// yet) names no entry.
std::int32_t selectRulesFindSerial(const std::vector<ItemRef>& entries, std::int32_t serial) {
    if (serial < 0) return -1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The null test comes first because entries may have no item. The first match in list
        // order wins, whatever the filter shows.
        if (entries[i].item != nullptr && entries[i].item->serial == serial)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

}  // namespace

// --- Marking ---

bool ItemSelect::toggleAt(std::int32_t position) {
    // A grid position is not an entry index: it is mapped through the list of shown entries, and
    // an empty cell gives a negative index.
    const std::int32_t index = entryAtPosition(position);
    if (index < 0) return false;
    ItemRef& entry = m_entries[static_cast<std::size_t>(index)];

    // Without a maximum only sources 7 and 9 offer room. For other sources with m_maximum 0 room
    // stays false, so the value below is false and a toggle can only unmark.
    bool room = m_sourceKind == 7 || m_sourceKind == 9;
    // The limits refuse only a mark. With m_toggleValue false the call passes both tests, so a
    // full selection can still be reduced.
    if (m_capacity > 0 && m_capacity - selectedTotal() <= 0 && m_toggleValue) return false;
    if (m_maximum > 0) {
        if (m_maximum - selectedCount() > 0)
            room = true;
        else if (m_toggleValue)
            return false;
    }
    const std::int32_t step = currentStep();
    // In these two steps an entry of this category is refused in both directions, before its mark
    // is touched.
    if ((step == STEP_DISCARD || step == STEP_BASKET_FULL) && entry.item != nullptr &&
        entry.item->isInCategory(vantor::item_numbers::kCategoryImportant))
        return false;
    const bool value = m_toggleValue && room;
    if (!canToggle(position, value)) return false;
    entry.setSelected(value);
    // The count input is set from the stack under the cursor, not from the position given here, so
    // callers place the cursor first when both should agree.
    updateCountInput();
    return true;
}

// Called after the cursor has moved from fromPosition while decide is held. A negative limit means
// no limit. The result is false when nothing was dragged and also when the limit was reached and
// confirm mode was requested.
bool ItemSelect::dragSelect(std::int32_t fromPosition, std::int32_t limit) {
    m_layoutMoved = true;
    if (m_selectMode == 0 || !selectRulesDecideHeld() || m_categoryValueVariant) return false;
    const bool limited = limit >= 0;
    if (limited && selectedCount() >= limit) return false;

    const std::int32_t target = cursorPosition();
    m_countPad.m_repeatTimer = kRepeatDelay;
    // A cursor that did not move is never fresh. It takes the walking branch below, which then
    // yields no cells.
    const bool fresh = (!m_decideLatch || m_holdTime < kDragHoldSeconds) && target != fromPosition;
    if (fresh) m_decideLatch = false;

    // The cells to handle, in order: a fresh drag takes the start cell and then the target; a
    // held drag walks from the cell after the start up to the target.
    std::vector<std::int32_t> cells;
    if (fresh) {
        // A fresh drag handles just these two cells, also when the cursor jumped further; cells
        // between them are not touched.
        cells.push_back(fromPosition);
        cells.push_back(target);
    } else {
        const std::int32_t dir = target > fromPosition ? 1 : -1;
        // The start cell is left out because it was handled earlier. From 0 to 3 this gives 1, 2,
        // 3; from 3 to 1 it gives 2, 1.
        for (std::int32_t p = fromPosition; p != target;) {
            p += dir;
            cells.push_back(p);
        }
    }
    const std::int32_t step = currentStep();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::int32_t cell = cells[i];
        toggleAt(cell);
        // The result of toggleAt is not used. The mark is read back instead, so a cell that was
        // refused but already marked counts as marked.
        const std::int32_t index = entryAtPosition(cell);
        const bool selected = index >= 0 && m_entries[static_cast<std::size_t>(index)].selected;
        if (selected) {
            selectRulesPlaceCursor(m_grid, cell);
            // The limit is tested after each cell, so a walk ends on the cell that fills it. With
            // limit 2, one mark and a move from 0 to 3, cell 1 fills the selection, the cursor
            // goes back to 1, and cells 2 and 3 stay as they were.
            if (limited && selectedCount() >= limit) {
                setConfirmMode(true);
                return false;
            }
        } else if (step == STEP_DISCARD && !limited) {
            selectRulesPlaceCursor(m_grid, cell);
        }
    }
    m_dirty = true;
    return true;
}

// --- Confirm mode ---

bool ItemSelect::canSetConfirmMode(bool on) const {
    // Asking for the state the window already has is refused, so setConfirmMode returns true only
    // for a real change.
    if (on == m_confirmMode || m_selectMode == 0 || m_categoryValueVariant) return false;
    if (!on) return true;
    if (selectedEntryCount() < 1) return false;
    // Mode 1 needs a selection with no room left; the other non-zero modes need just one marked
    // entry.
    return m_selectMode != 1 || roomLeft() <= 0;
}

// Returns false and changes nothing when canSetConfirmMode refuses. Entering turns buttons 9 and
// 10 off; leaving turns them on again unless setPageButtonsDisabled has locked them.
bool ItemSelect::setConfirmMode(bool on) {
    if (!canSetConfirmMode(on)) return false;
    if (!on && (m_selectMode == 1 || m_selectMode == 2)) {
        // Leaving a full selection frees the cursor stack so that the player can change it.
        ItemRef* entry = cursorItem();
        // Without this a full selection would stay full and toggleAt would refuse every new mark.
        // A selection with room left keeps all its marks.
        if (entry != nullptr && entry->selected && isSelectionFull()) entry->setSelected(false);
    }
    const bool pageButtons = !on && !m_pageButtonsLocked;
    m_grid.setButtonEnabled(10, pageButtons, nullptr);
    m_grid.setButtonEnabled(9, pageButtons, nullptr);
    m_confirmMode = on;
    m_dirty = true;
    updateCountInput();
    return true;
}

// Meant to run after a mark was set, with the cursor still on that stack, since the cursor stack
// is the one that gets cut. A positive capacity is tested first, then the number of marks.
void ItemSelect::autoConfirm() {
    if (m_categoryValueVariant) return;
    if (selectedCount() < 1 || m_confirmMode) return;
    const std::int32_t total = selectedTotal();
    if (m_capacity > 0 && total >= m_capacity) {
        // The stack that went over the capacity keeps only what fits (at least one piece).
        ItemRef* entry = cursorItem();
        // Example: capacity 10 with stacks of 6 and 7 marked gives a total of 13, so the cursor
        // stack drops from 7 to 7 - 3 = 4.
        if (entry != nullptr && entry->selected)
            entry->selectedCount = std::max(1, entry->selectedCount - (total - m_capacity));
        setConfirmMode(true);
    } else {
        const std::int32_t full =
            submenuEnabled ? static_cast<std::int32_t>(m_shown.size()) : m_maximum;
        // In this branch a positive capacity is still unfilled, so reaching the number of marks
        // confirms only when no positive capacity is set.
        if (selectedCount() == full && (m_capacity <= 0 || total >= m_capacity))
            setConfirmMode(true);
    }
    // The flag is read again because setConfirmMode may have refused, for example in mode 1 with
    // room left.
    if (!m_confirmMode) onSelectionChanged();
}

// The bulk operations call this once after their loop, so the finished selection is judged and not
// each mark. Every mode but 2 needs roomLeft() to be 0 or less. It is silent when the conditions
// fail, and onSelectionChanged is not called.
void ItemSelect::applyBulkConfirm() {
    if (m_confirmMode || m_selectMode == 0 || m_categoryValueVariant) return;
    if (selectedEntryCount() < 1) return;
    if (m_selectMode != 2 && roomLeft() > 0) return;
    m_grid.setButtonEnabled(10, false, nullptr);
    m_grid.setButtonEnabled(9, false, nullptr);
    m_confirmMode = true;
    m_dirty = true;
    updateCountInput();
}

// --- Per-stack counts ---

void ItemSelect::updateCountInput() {
    // A capacity of 0 means that counts are not edited. A negative capacity sets no limit on the
    // total but still allows counts, so the test is for 0 and not for a positive value.
    if (m_capacity == 0) return;
    const ItemRef* entry = cursorItem();
    if (entry == nullptr || entry->item == nullptr || entry->item->count <= 1) return;
    const std::int32_t stack = entry->item->count;
    // The input ends at 99. A stack of 150 with 120 selected shows 99 of 99, with 50 selected it
    // shows 50 of 99, and a stack of 5 with 3 selected shows 3 of 5.
    const std::int32_t value =
        (stack >= 100 && entry->selectedCount >= 100) ? 99 : entry->selectedCount;
    const std::int32_t top = stack >= 100 ? 99 : stack;
    m_countPad.setRange(static_cast<float>(value), 0.0f, static_cast<float>(top), 1.0f, "");
    m_grid.setButtonEnabled(kConfirmModeButton, true, "");
    m_grid.setButtonEnabled(17, false, "");
}

// Steps the count controller for the cursor stack and turns the new value into a mark through
// toggleAt, so that the same limits and refusals hold as for a decide.
void ItemSelect::editCount(float frameTime) {
    if (m_capacity == 0) return;
    ItemRef* entry = cursorItem();
    if (entry == nullptr || entry->item == nullptr || entry->item->count <= 1) return;
    // The stack's count is written only when the controller moved; otherwise a selected count
    // above 99 would be cut to the controller's value on every frame.
    if (m_countPad.update(frameTime) != vantor::PAD_RESULT_MOVED) return;
    entry->selectedCount = static_cast<std::int32_t>(m_countPad.m_value);
    if (entry->selectedCount == 0) {
        entry->setSelected(false);
        // An unmarked stack counts whole, also when it was unmarked already.
        entry->selectedCount = entry->item->count;
        // The toggleAt call below takes its direction from this flag; left true, it would try to
        // mark the stack again right after it was unmarked.
        m_toggleValue = false;
    }
    toggleAt(cursorPosition());
    updateCells();
    updateWindows();
}

// --- Bulk selection and state ---

void ItemSelect::setAllSelected(bool value) {
    // Covers entries hidden by the filter too and checks no limit; enforceLimits can trim the
    // result afterwards.
    for (ItemRef& entry : m_entries) entry.setSelected(value);
    m_dirty = true;
}

void ItemSelect::clearSelection() {
    for (ItemRef& entry : m_entries) {
        // Makes entries switched off by disableBySerial markable again, so the disabling lasts
        // only until the selection is cleared.
        entry.valid = 1;
        entry.setSelected(false);
    }
}

void ItemSelect::unselectCursor() {
    const std::int32_t index = cursorListIndex();
    // The list index already accounts for the filter; it is negative when the cursor stands on no
    // entry.
    if (index >= 0) m_entries[static_cast<std::size_t>(index)].setSelected(false);
    m_dirty = true;
}

// Matches by serial and not by pointer or slot, so the references may come from another list.
// Unknown serials are skipped. The cursor ends on the last match that is shown.
void ItemSelect::selectBySerial(const std::vector<ItemRef>& refs) {
    for (const ItemRef& ref : refs) {
        if (ref.item == nullptr) continue;
        const std::int32_t index = selectRulesFindSerial(m_entries, ref.item->serial);
        if (index < 0) continue;
        ItemRef& entry = m_entries[static_cast<std::size_t>(index)];
        // Must come before the mark: an entry with valid 0 does not accept one.
        entry.valid = 1;
        entry.setSelected(true);
        selectRulesPlaceCursor(m_grid, positionOfEntry(index));
    }
    applyBulkConfirm();
}

// Works on item records instead of references. Unlike selectBySerial it leaves valid alone, so a
// disabled entry stays unmarked.
void ItemSelect::preselectItems(const std::vector<vantor::ItemInstance>& items) {
    for (const vantor::ItemInstance& item : items) {
        const std::int32_t index = selectRulesFindSerial(m_entries, item.serial);
        if (index < 0) continue;
        m_entries[static_cast<std::size_t>(index)].setSelected(true);
        selectRulesPlaceCursor(m_grid, positionOfEntry(index));
    }
    applyBulkConfirm();
}

// Unmarks the entries and blocks later marks through valid. For shown entries it also changes the
// grid cell, so that the cell cannot be confirmed.
void ItemSelect::disableBySerial(const std::vector<ItemRef>& refs) {
    for (const ItemRef& ref : refs) {
        if (ref.item == nullptr) continue;
        const std::int32_t index = selectRulesFindSerial(m_entries, ref.item->serial);
        if (index < 0) continue;
        ItemRef& entry = m_entries[static_cast<std::size_t>(index)];
        entry.setSelected(false);
        entry.valid = 0;
        const std::int32_t position = positionOfEntry(index);
        if (position < 0) continue;
        const std::int32_t column = position % kColumns;
        // The grid can have fewer columns than kColumns; such a column would otherwise land in a
        // cell of the next row.
        if (column >= m_grid.m_columns) continue;
        // The row comes from kColumns, but the cell array is laid out by the grid's own width, so
        // both numbers are needed.
        const std::size_t cell = static_cast<std::size_t>(position / kColumns) *
                                     static_cast<std::size_t>(m_grid.m_columns) +
                                 static_cast<std::size_t>(column);
        // Only the confirmable bit is cleared. The other bits stay, so a selectable cell can still
        // hold the cursor.
        if (cell < m_grid.m_cells.size())
            m_grid.m_cells[cell] &= static_cast<std::uint8_t>(~vantor::PAD_CELL_CONFIRMABLE);
    }
    applyBulkConfirm();
}

void ItemSelect::selectNew() {
    const std::int32_t threshold = newItemThreshold();
    for (ItemRef& entry : m_entries) {
        // The threshold itself counts as new: with serials 100 to 103 and threshold 102, the
        // entries 102 and 103 are marked.
        if (entry.item != nullptr && entry.item->serial >= threshold) entry.setSelected(true);
    }
    applyBulkConfirm();
}

// Trims marks from the end of the list: first down to the maximum number of entries, then by total
// pieces. Selected counts are not cut.
void ItemSelect::enforceLimits() {
    if (m_maximum > 0 && selectedEntryCount() > m_maximum) {
        std::int32_t kept = 0;
        for (ItemRef& entry : m_entries) {
            // The short circuit counts marked entries only, so the first m_maximum marks in list
            // order survive.
            if (entry.selected && ++kept > m_maximum) entry.setSelected(false);
        }
    }
    if (m_capacity > 0 && selectedTotal() > m_capacity) {
        std::int32_t sum = 0;
        for (ItemRef& entry : m_entries) {
            if (!entry.selected) continue;
            // Read before the entry is added, so the stack that crosses the capacity stays. With
            // four stacks of 4 and capacity 6 the sums before each are 0, 4, 8, 8: the first two
            // stay and total 8.
            const bool over = sum >= m_capacity;
            sum += entry.selectedCount;
            if (over) entry.setSelected(false);
        }
    }
}

// Sets the count back to the whole stack without changing the mark.
void ItemSelect::resetEntryCount(std::int32_t entryIndex) {
    if (entryIndex < 0 || entryIndex >= static_cast<std::int32_t>(m_entries.size())) return;
    ItemRef& entry = m_entries[static_cast<std::size_t>(entryIndex)];
    if (entry.item != nullptr) entry.selectedCount = entry.item->count;
}

void ItemSelect::setPageButtonsDisabled(bool value) {
    // The lock is remembered because setConfirmMode(false) and takeNewItems would otherwise turn
    // the buttons on again.
    m_pageButtonsLocked = value;
    m_grid.setButtonEnabled(10, !value, nullptr);
    m_grid.setButtonEnabled(9, !value, nullptr);
}

void ItemSelect::setConfirmButtonDisabled(bool value) {
    m_decideLocked = value;
    m_grid.setButtonEnabled(vantor::PAD_CONFIRM, !value, "Confirm");
}

// Measured in pieces with a positive capacity, otherwise against the maximum. It can be negative
// (capacity 10, total 13 gives -3), so callers test for 0 or less.
std::int32_t ItemSelect::roomLeft() const {
    return m_capacity > 0 ? m_capacity - selectedTotal() : m_maximum - selectedCount();
}

// Unlike roomLeft() <= 0, this is false when neither limit is positive.
bool ItemSelect::isSelectionFull() const {
    return (m_capacity > 0 && selectedTotal() >= m_capacity) ||
           (m_maximum > 0 && selectedCount() >= m_maximum);
}

// --- Box operations ---

void ItemSelect::removeEntry(std::int32_t entryIndex) {
    if (entryIndex < 0 || entryIndex >= static_cast<std::int32_t>(m_entries.size())) return;
    // A copy, because the erase below destroys the entry while its slot and kind are still needed.
    const ItemRef removed = m_entries[static_cast<std::size_t>(entryIndex)];
    switch (removed.boxKind) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 7:
        case 9:
        case 10:
            break;
        default:
            // Entries of the other kinds stay in the list. Loops that call this must therefore
            // check that the list shrank, or pass such an entry themselves.
            return;
    }
    vantor::ItemBox* box = boxOfKind(removed.boxKind);
    // Only a stack the entry still names leaves its box: an entry over a record of its own (a
    // product not yet stored) or a stale slot must not take another stack with it.
    const bool holds = box != nullptr && removed.item != nullptr && removed.slot >= 0 &&
                       removed.slot < box->ItemBox::usedCount() &&
                       removed.item == box->slots() + removed.slot;
    if (holds) box->removeAt(removed.slot);
    m_entries.erase(m_entries.begin() + entryIndex);
    // The stacks after the removed one moved down a slot (kinds 7 and 9 share one box).
    if (holds) {
        for (ItemRef& entry : m_entries) {
            // Both the slot and the item pointer of the later entries have to follow the moved
            // stacks. Removing slot 0 turns slots 1 and 2 into 0 and 1; entries of other boxes
            // keep theirs.
            if (boxOfKind(entry.boxKind) == box && entry.slot >= removed.slot) entry.stepBack();
        }
    }
    if (m_info != nullptr) m_info->setItem(cursorItem2());
    // The shown list holds indices into m_entries, which the erase has shifted.
    rebuildIndex();
}

void ItemSelect::consumeSelected() {
    for (std::size_t i = 0; i < m_entries.size();) {
        ItemRef& entry = m_entries[i];
        if (!entry.selected || entry.item == nullptr) {
            ++i;
            continue;
        }
        // A fully taken stack goes out with its entry, so no stack with count 0 is left behind.
        // The reference must not be used after removeEntry.
        if (entry.selectedCount >= entry.item->count) {
            const std::size_t before = m_entries.size();
            removeEntry(static_cast<std::int32_t>(i));
            // The next entry moved into this index; an entry that stays is passed.
            if (m_entries.size() == before) ++i;
            continue;
        }
        entry.item->count = static_cast<std::int16_t>(entry.item->count - entry.selectedCount);
        // The rest stays marked with its full count: taking 2 of 5 leaves 3 marked, and a second
        // call would take those 3.
        entry.selectedCount = entry.item->count;
        ++i;
    }
}

void ItemSelect::consumeSelectedInBasket(bool updateCounts) {
    for (std::size_t i = 0; i < m_entries.size();) {
        ItemRef& entry = m_entries[i];
        if (!entry.selected || entry.item == nullptr || entry.boxKind != 0) {
            ++i;
            continue;
        }
        if (entry.selectedCount >= entry.item->count) {
            // No size check is needed here: removeEntry always erases an entry of kind 0, so the
            // loop moves on.
            removeEntry(static_cast<std::int32_t>(i));
            continue;
        }
        entry.item->count = static_cast<std::int16_t>(entry.item->count - entry.selectedCount);
        // Without the update the old amount stays set. Taking 2 of 5 leaves 3, and the next call
        // takes 2 again.
        if (updateCounts) entry.selectedCount = entry.item->count;
        ++i;
    }
}

void ItemSelect::removeSelectedEntries() {
    for (std::size_t i = 0; i < m_entries.size();) {
        const std::size_t before = m_entries.size();
        if (m_entries[i].selected) removeEntry(static_cast<std::int32_t>(i));
        // Covers both an unmarked entry and a marked one whose kind removeEntry leaves in place.
        if (m_entries.size() == before) ++i;
    }
}

// Looks at the uses of basket items only and ignores marks.
void ItemSelect::removeUsedUp() {
    for (std::size_t i = 0; i < m_entries.size();) {
        const ItemRef& entry = m_entries[i];
        if (entry.boxKind == 0 && entry.item != nullptr && entry.item->uses <= 0) {
            removeEntry(static_cast<std::int32_t>(i));
            continue;
        }
        ++i;
    }
}

void ItemSelect::removeBasketEntries() {
    // Drops the entries from the list only; the basket keeps its stacks.
    std::erase_if(m_entries, [](const ItemRef& entry) { return entry.boxKind == 0; });
    rebuildIndex();
}

// Returns -2 for a kind that is not a target, before any entry is touched, and otherwise 0 even
// when stacks were refused. Callers find the refusals by their cleared marks. The source stacks
// are not removed here.
std::int32_t ItemSelect::addSelectedToBox(std::int32_t boxKind, bool useSelectedCounts) {
    vantor::ItemBox* target = nullptr;
    if (boxKind == 0) target = &vantor::itemBasket();
    if (boxKind == 1) target = &vantor::itemContainer();
    if (boxKind == 10) target = &vantor::itemTempContainer();
    if (target == nullptr) return -2;
    for (ItemRef& entry : m_entries) {
        if (!entry.selected || entry.item == nullptr) continue;
        const std::int32_t count = useSelectedCounts ? entry.selectedCount : entry.item->count;
        // A refused stack stays where it is, unmarked.
        if (target->add(*entry.item, count, false) < 0) entry.setSelected(false);
    }
    return 0;
}

void ItemSelect::swapIntoBasket(const std::vector<ItemRef>& items) {
    std::vector<ItemRef> freed;
    for (const ItemRef& entry : m_entries) {
        if (entry.selected && entry.boxKind == 0) freed.push_back(entry);
    }
    vantor::ItemBasket& basket = vantor::itemBasket();
    // Removing comes first so that the freed slots can take the new items. The references in items
    // should not point into the basket, whose stacks move here; the window's own entries are not
    // rebuilt.
    basket.removeRefs(freed);
    for (const ItemRef& ref : items) {
        if (ref.item != nullptr) basket.add(*ref.item, ref.item->count, true);
    }
}

std::int32_t ItemSelect::collectUnselectedNew(std::vector<ItemRef>& out) const {
    out.clear();
    std::vector<ItemRef> all;
    vantor::itemBoxGhost().collectAll(all);
    for (const ItemRef& ref : all) {
        const bool taken = std::any_of(m_entries.begin(), m_entries.end(), [&](const ItemRef& e) {
            // Kind and slot together name a stack; the slot alone would confuse basket slot 0 with
            // new-item slot 0. A new item without an entry in the list counts as not taken.
            return e.selected && e.boxKind == ref.boxKind && e.slot == ref.slot;
        });
        if (!taken) out.push_back(ref);
    }
    return static_cast<std::int32_t>(out.size());
}

// Runs over the shown entries only, so an active filter leaves the hidden ones unregistered.
void ItemSelect::registerKnowledge() {
    for (const std::int32_t index : m_shown) {
        if (index < 0 || index >= static_cast<std::int32_t>(m_entries.size())) continue;
        vantor::ItemInstance* item = m_entries[static_cast<std::size_t>(index)].item;
        if (item == nullptr || item->itemId < 0) continue;
        AchievementEvent event;
        event.setItemObtained(item);
        AchievementManager::instance().dispatchEvent(event);
        // Raises a lower level to 5 and never reduces a higher one.
        if (getItemKnowledge(item->itemId) < 5) setItemKnowledge(item->itemId, 5, false);
        recordItemKnowledge(*item, 10);
        learnBookOfItem(item->itemId);
        item->setMark(0, true);
    }
}

void ItemSelect::takeNewItems() {
    if (m_sourceKind != 9) return;
    std::int32_t needed = 0;
    for (const ItemRef& entry : m_entries) {
        // Each selected piece is held against one free slot; important items and books need none.
        if (entry.selected && !selectRulesImportantOrBook(entry)) needed += entry.selectedCount;
    }
    vantor::ItemBasket& basket = vantor::itemBasket();
    const std::int32_t room = basket.freeSlots();
    if (needed <= room) {
        addSelectedToBox(0, false);
        return;
    }

    // The marked pieces become the new-item box's contents (the entries point into that box, so
    // they are copied out first); the player then picks what to leave behind.
    std::vector<vantor::ItemInstance> taken;
    for (const ItemRef& entry : m_entries) {
        if (!entry.selected || entry.item == nullptr) continue;
        taken.push_back(*entry.item);
        taken.back().count = static_cast<std::int16_t>(entry.selectedCount);
    }
    vantor::ItemBoxGhost& ghost = vantor::itemBoxGhost();
    // Must follow the copy loop, since the entries' item pointers lead into this box. New items
    // that were not marked are dropped here.
    ghost.clear();
    for (const vantor::ItemInstance& item : taken) ghost.add(item, item.count, true);

    m_sourceKind = 0;
    // Mode 1 with this maximum makes the player mark exactly the surplus: three pieces needed and
    // one free slot give a maximum of 2.
    m_selectMode = 1;
    m_maximum = needed - room;
    // Not positive, so the total is not limited, but not 0 either, so counts can still be edited.
    m_capacity = -1;
    m_entries.clear();
    basket.collectAllCount(m_entries);
    ghost.collectAll(m_entries);
    sortItemEntries(m_entries, ITEM_SORT_NEWEST, sortCategory);
    // The shown list still refers to the old entries and has to be rebuilt after the fill and the
    // sort.
    rebuildIndex();
    replaceStep(STEP_BASKET_FULL);
    m_result = RESULT_NONE;
    // Set directly: setConfirmMode(false) would refuse if the mode were off already, and could
    // unmark a stack under the cursor.
    m_confirmMode = false;
    m_grid.setButtonEnabled(10, !m_pageButtonsLocked, nullptr);
    m_grid.setButtonEnabled(9, !m_pageButtonsLocked, nullptr);
    m_dirty = true;
}
