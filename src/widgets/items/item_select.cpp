// The item selection window: life cycle, configuration, the browse and detail steps and the frame.
#include "widgets/items/item_select.h"

#include <string>

#include "app/input/input.h"
#include "app/memory/memory_allocator.h"
#include "app/modes/core/util_mode.h"
#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "save/state/event_state.h"
#include "sound/calls/sound_calls.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_node.h"
#include "widgets/balloon/balloon.h"
#include "widgets/balloon/balloon_message.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/items/item_info.h"
#include "widgets/widget_event_services.h"

namespace item_select_core {

// The decide command of the pad (isPadCommand).
constexpr std::uint32_t kDecideCommand = 4;
constexpr std::uint32_t kGridConfirmButton = 1;
constexpr std::uint32_t kGridReturnButton = 2;
constexpr std::uint32_t kGridNearestInRow = 7;
constexpr std::uint32_t kGridConfirmSound = 20;
constexpr std::uint32_t kGridReadingOrder = 26;
constexpr std::int32_t kKindImportant = 7;
constexpr std::int32_t kKindBook = 8;
constexpr std::int32_t kMessageKind = 3;
constexpr std::int32_t kMessageWindowKind = 3;

// The position in this list is the option's value, since the constructor pairs the names with 0 to
// 5: "Quality" is 3. Reordering the names changes what a choice means, and a new name needs
// kSortOptionCount raised with it.
const char* const kSortOptions[] = {"Obtained", "Encyclopedia", "Value",
                                    "Quality",  "Count",        "Size"};
constexpr std::int32_t kSortOptionCount = 6;

// Important items and books of the container, which the totals may leave out.
bool isContainerImportantOrBook(const vantor::ItemRef& entry) {
    // Box and item are checked before the kind is looked up, so an entry without an item counts as
    // ordinary.
    if (entry.boxKind != 1 || entry.item == nullptr) return false;
    const std::int32_t kind = vantor::ItemData::getItemBase(entry.item->itemId);
    return kind == kKindImportant || kind == kKindBook;
}

// Looks at the kind alone, whichever box the item lies in; setCapacityTotal uses it for its sum.
bool isImportantOrBook(const vantor::ItemInstance& item) {
    const std::int32_t kind = vantor::ItemData::getItemBase(item.itemId);
    return kind == kKindImportant || kind == kKindBook;
}

}  // namespace item_select_core

// ---- life cycle ----

ItemSelect::ItemSelect(bool fadeInNow) {
    // Room is taken once for both lists, so filling them up to kReserve entries does not
    // reallocate; longer lists still grow.
    m_entries.reserve(kReserve);
    m_shown.reserve(kReserve);

    m_grid.setGridSize(kColumns, m_gridRows, nullptr);
    m_grid.m_pageSize = kVisibleRows;
    m_grid.setButtonEnabled(item_select_core::kGridConfirmButton, true, "Confirm");
    m_grid.setButtonEnabled(item_select_core::kGridReturnButton, true, "Return");
    m_grid.setButtonEnabled(item_select_core::kGridNearestInRow, true, nullptr);
    m_grid.setButtonEnabled(item_select_core::kGridReadingOrder, true, nullptr);
    // The grid's own confirm sound stays off because updateBrowse picks between the toggle and
    // decide sounds itself.
    m_grid.setButtonEnabled(item_select_core::kGridConfirmSound, false, nullptr);
    m_result = RESULT_NONE;

    m_listKind = 0;
    m_sourceKind = 0;
    likedBy = -1;
    m_selectMode = 0;
    m_maximum = 1;
    m_capacity = 0;
    m_x = kStartX;
    m_y = kStartY;

    m_steps = std::make_unique<UtilMode<ItemSelect>>(this);
    // addStep takes no number, so the order of these calls has to match the STEP_ constants. The
    // submenu, sort, discard and move steps must also stay neighbours, because the submenu list is
    // shown for the range STEP_SUBMENU to STEP_MOVE.
    m_steps->addStep(&ItemSelect::enterBrowse, &ItemSelect::updateBrowse, nullptr);
    m_steps->addStep(&ItemSelect::enterSubmenu, &ItemSelect::updateSubmenu, nullptr);
    m_steps->addStep(&ItemSelect::enterSort, &ItemSelect::updateSort, nullptr);
    m_steps->addStep(&ItemSelect::enterDiscard, &ItemSelect::updateDiscard, nullptr);
    m_steps->addStep(&ItemSelect::enterMove, &ItemSelect::updateMove, nullptr);
    m_steps->addStep(&ItemSelect::enterBasketFull, &ItemSelect::updateBasketFull, nullptr);
    m_steps->addStep(&ItemSelect::enterNoSpace, &ItemSelect::updateNoSpace, nullptr);
    m_steps->addStep(&ItemSelect::enterDetail, &ItemSelect::updateDetail, nullptr);
    m_steps->addStep(&ItemSelect::enterFilter, &ItemSelect::updateFilter, nullptr);
    m_steps->addStep(&ItemSelect::enterFilterChoice, &ItemSelect::updateFilterChoice, nullptr);
    m_steps->addStep(&ItemSelect::enterBookmark, &ItemSelect::updateBookmark, nullptr);

    // The layout comes before the tab bar and the fade, since both look up parts of it. If it
    // cannot be created or lacks a node, the pointers stay null and the later code skips that
    // part.
    m_layout = vantor::defaultHeapNew<vantor::UIDataBase>(m_layoutHeap);
    if (m_layout != nullptr) m_layout->load(kLayoutPath);
    vantor::UINode* root = m_layout != nullptr ? m_layout->getRoot() : nullptr;
    m_tabTop = root != nullptr ? root->findNode("tab_top") : nullptr;
    m_tabBar.attach(m_tabTop);

    if (fadeInNow) fadeIn();

    m_balloon = std::make_unique<Balloon>();
    m_balloon->reset();

    m_steps->changeStep(STEP_BROWSE);

    m_sortList = std::make_unique<BalloonSelect>(BalloonSelect::PLACE_KEEP);
    m_sortList->setOptions(std::vector<std::string>(
                               item_select_core::kSortOptions,
                               item_select_core::kSortOptions + item_select_core::kSortOptionCount),
                           "Select", true);
    std::vector<std::int32_t> values;
    // Each option's value is its own index, so the chosen value can be used as the sort number
    // directly.
    for (std::int32_t i = 0; i < item_select_core::kSortOptionCount; ++i) values.push_back(i);
    m_sortList->setValues(values);
    m_sortList->setVisibleRows(item_select_core::kSortOptionCount);
    // The list is opened once here and then made inactive and hidden, so it exists for the whole
    // life of the window without taking input or showing.
    m_sortList->open("Select");
    m_sortList->setActive(false);
    m_sortList->setShown(false);

    m_confirmList = std::make_unique<BalloonSelect>(BalloonSelect::PLACE_BALLOON);

    setPosition(kStartX, kStartY);
    sortCategory = -1;
    // Grid and tab bar start switched off. setShown, setItems and setSelectMode switch both on
    // again, so the window takes no grid input until one of them has been called.
    m_grid.setButtonEnabled(vantor::PAD_ACTIVE, false, "");
    m_tabBar.setButtonEnabled(vantor::PAD_ACTIVE, false, "");
    cursorHighlight = true;
}

// Whatever may use the layout goes first. The tab bar in particular is detached from its node
// before the layout that holds the node is destroyed. The attached ItemInfo is not deleted here;
// it belongs to the caller.
ItemSelect::~ItemSelect() {
    m_clipWindow.reset();
    vantor::defaultHeapDestroy(m_filterLayout, m_layoutHeap);
    m_filterLayout = nullptr;
    m_submenuList.reset();
    m_confirmList.reset();
    m_sortList.reset();
    m_balloon.reset();
    m_tabBar.attach(nullptr);
    m_tabTop = nullptr;
    vantor::defaultHeapDestroy(m_layout, m_layoutHeap);
    m_layout = nullptr;
}

bool ItemSelect::canToggle(std::int32_t, bool) { return true; }

// ---- configuration ----

void ItemSelect::setShown(bool shown, bool force) {
    // The result is cleared even when the call changes nothing, so an old confirm or cancel cannot
    // be read after it.
    m_result = RESULT_NONE;
    // force repeats the rest for a state that is already set, for instance to switch the buttons
    // on again.
    if (!force && m_active == shown) return;
    m_active = shown;
    m_dirty = true;
    m_grid.setButtonEnabled(vantor::PAD_ACTIVE, true, nullptr);
    m_tabBar.setButtonEnabled(vantor::PAD_ACTIVE, true, nullptr);
    vantor::UINode* root = m_layout != nullptr ? m_layout->getRoot() : nullptr;
    if (vantor::UINode* feed = root != nullptr ? root->findNode("top/feed") : nullptr)
        feed->setVisible(shown);
}

// Sets the flags alone: unlike setShown, it leaves the last result, the grid and tab buttons and
// the feed node as they are.
void ItemSelect::setShownAndDrawn(bool value) {
    m_active = value;
    drawn = value;
    m_dirty = true;
}

void ItemSelect::setPosition(std::int32_t x, std::int32_t y) {
    m_x = x;
    m_y = y;
    vantor::UINode* root = m_layout != nullptr ? m_layout->getRoot() : nullptr;
    if (vantor::UINode* top = root != nullptr ? root->findNode("top") : nullptr)
        top->position = Vector4{static_cast<float>(x), static_cast<float>(y), 0.0f, 0.0f};
    // Same condition as in update, repeated so that a move between two frames leaves the list in
    // the right state.
    if (m_submenuList != nullptr) {
        const std::int32_t step = currentStep();
        m_submenuList->setShown(submenuEnabled && step >= STEP_SUBMENU && step <= STEP_MOVE &&
                                !m_submenuHidden);
    }
    // redraw clears the flag and marks the layout moved.
    if (m_dirty) redraw();
}

// The window keeps this pointer and passes fades, input and updates on to it, so the ItemInfo has
// to outlive the window or be detached with null first.
void ItemSelect::attachItemInfo(ItemInfo* info) {
    m_info = info;
    m_dirty = true;
}

void ItemSelect::setSource(std::int32_t kind) {
    m_sourceKind = kind;
    m_dirty = true;
    if (kind == 1) m_tabContext = 2;
}

void ItemSelect::setItems(const std::vector<vantor::ItemRef>& items) {
    m_listKind = 4;
    m_tabBar.reset();
    m_tabMode = false;
    m_grid.setButtonEnabled(vantor::PAD_ACTIVE, true, nullptr);
    m_tabBar.setButtonEnabled(vantor::PAD_ACTIVE, true, nullptr);
    m_entries = items;
    // The order matters: m_shown holds indexes into m_entries, so the index is rebuilt after the
    // sort has moved the entries, and the confirm button is set last because it depends on whether
    // anything is shown.
    applySort();
    rebuildIndex();
    m_dirty = true;
    resetCursorState();
    m_grid.setButtonEnabled(item_select_core::kGridConfirmButton, !m_shown.empty(), "Confirm");
}

std::int32_t ItemSelect::fillFromBoxes(const std::vector<std::int32_t>& itemIds, bool fromBasket,
                                       bool fromContainer) {
    std::vector<vantor::ItemRef> list;
    for (const std::int32_t id : itemIds) {
        if (fromBasket) vantor::itemBasket().collectItemId(id, list);
        if (fromContainer) vantor::itemContainer().collectItemId(id, list);
    }
    setItems(list);
    resetCursorState();
    // The number returned is what the boxes gave, which can be more than the grid shows once a
    // filter applies.
    return static_cast<std::int32_t>(list.size());
}

void ItemSelect::setSelectMode(std::int32_t mode, std::int32_t maximum) {
    m_selectMode = mode;
    m_maximum = maximum;
    m_grid.setButtonEnabled(vantor::PAD_ACTIVE, true, nullptr);
    m_tabBar.setButtonEnabled(vantor::PAD_ACTIVE, true, nullptr);
}

void ItemSelect::setSelectModeForNewItems(std::int32_t mode) {
    // The limit is the number of used places at this moment; it does not follow later changes of
    // the box.
    setSelectMode(mode, vantor::itemBoxGhost().usedCount());
}

void ItemSelect::setCapacityTotal(std::int32_t limit, bool excludeImportant) {
    m_capacity = limit;
    m_excludeImportant = excludeImportant;
    // A limit of zero or more is taken as it is. A negative one is replaced by the sum of the
    // stacks: counts 5 and 3 plus a book of 1 give 9, or 8 with excludeImportant.
    if (limit >= 0) return;
    std::int32_t total = 0;
    for (const vantor::ItemRef& entry : m_entries) {
        if (entry.item == nullptr) continue;
        if (excludeImportant && item_select_core::isImportantOrBook(*entry.item)) continue;
        total += entry.item->count;
    }
    m_capacity = total;
}

void ItemSelect::refresh() {
    switchFilterOff();
    rebuildIndex();
    m_dirty = true;
}

// ---- fades ----

namespace item_select_core {

vantor::UIAnimCtrl* fadeCtrlOf(vantor::UIDataBase* layout) {
    return layout != nullptr ? layout->findAnimCtrl("fade_in") : nullptr;
}

void startFade(vantor::UIDataBase* layout, bool backwards) {
    vantor::UIAnimCtrl* ctrl = fadeCtrlOf(layout);
    // A layout without "fade_in" just skips the fade, and isFading then says no. The same
    // animation serves both directions, played backwards for fading out.
    if (ctrl == nullptr) return;
    ctrl->reverse = backwards;
    ctrl->rewind();
    ctrl->play(true);
}

}  // namespace item_select_core

void ItemSelect::fadeIn() {
    item_select_core::startFade(m_layout, false);
    if (m_info != nullptr) m_info->fadeIn();
    // Records where the fade is heading, not where it is: it is already true while the window is
    // still appearing.
    m_fadeState = true;
}

void ItemSelect::fadeOut() {
    item_select_core::startFade(m_layout, true);
    if (m_info != nullptr) m_info->fadeOut();
    m_fadeState = false;
}

// After fadeOut this stays false until the animation has ended, so a caller can wait for it before
// removing the window.
bool ItemSelect::isHidden() { return !m_fadeState && !isFading(); }

bool ItemSelect::isFading() {
    const vantor::UIAnimCtrl* ctrl = item_select_core::fadeCtrlOf(m_layout);
    return ctrl != nullptr && ctrl->isPlaying();
}

// ---- frame ----

bool ItemSelect::updateInput(float frameTime) {
    // Without tabs an old "moved" would otherwise stay here and make updateBrowse redraw in every
    // frame.
    if (!m_tabMode) m_tabBar.lastResult = -1;
    if (!m_active) return true;
    // While the detail window is in state 1 it takes all input; nothing else in this window may
    // react to the same press.
    if (m_info != nullptr && m_info->getState() == 1) {
        m_info->updateInput();
        return true;
    }
    // Tabs can change only while browsing with nothing marked and outside confirm mode, since
    // another tab rebuilds the shown list under the marks. m_tabInput holds them back after a
    // frame that confirmed or cancelled.
    if (currentStep() == STEP_BROWSE && !m_confirmMode && selectedEntryCount() == 0 && m_tabInput) {
        if (m_tabBar.updateInput(frameTime) == vantor::PAD_RESULT_MOVED) {
            switchFilterOff();
            rebuildIndex();
            m_dirty = true;
        } else if (m_tabBar.current >= 0 && m_tabBar.current < ItemSelectTabBar::kTabs) {
            // As long as the tab stays, its cursor column, row and scroll are saved, so each tab
            // has its own position to go back to.
            std::int32_t* saved = m_tabBar.savedCursor(m_tabBar.current);
            saved[0] = m_grid.m_cursorColumn;
            saved[1] = m_grid.m_cursorRow;
            saved[2] = m_grid.m_scrollTop;
        }
    }
    // Without a detail window the dialogs still need their answer.
    if (m_confirmList != nullptr && (m_info == nullptr || m_info->getState() == 0))
        m_confirmList->updateInput(frameTime);
    if (m_submenuList != nullptr) m_submenuList->updateInput(frameTime);
    if (m_filterLayout != nullptr) m_filterLayout->handleInputs(frameTime);
    if (m_sortList != nullptr) m_sortList->updateInput(frameTime);
    if (m_info != nullptr) m_info->updateInput();
    return true;
}

bool ItemSelect::update(float frameTime) {
    const bool decideHeld =
        vantor::isPadCommand(item_select_core::kDecideCommand, vantor::PAD_QUERY_HELD, nullptr);
    // After a press, the first frame without the button clears the latch and the next one sets
    // m_toggleValue back to true. The value chosen at the press thus lasts through the hold and
    // one frame beyond it.
    if (!decideHeld) {
        m_holdTime = 0.0f;
        if (m_decideLatch)
            m_decideLatch = false;
        else
            m_toggleValue = true;
    }
    m_steps->run(frameTime);
    // Added after the step has run, so the step sees the time held before this frame: 0 in the
    // frame of the press.
    if (decideHeld) m_holdTime += frameTime;

    if (m_submenuList != nullptr) m_submenuList->update(frameTime);
    if (m_filterLayout != nullptr) m_filterLayout->animate(frameTime);
    if (m_sortList != nullptr) m_sortList->update(frameTime);
    if (m_confirmList != nullptr) m_confirmList->update(frameTime);
    m_balloon->updateInput();
    m_balloon->update(frameTime);

    // Read after the step machine has run, because a step may have opened or closed another one in
    // this frame.
    const std::int32_t step = currentStep();
    if (m_submenuList != nullptr) {
        m_submenuList->setShown(submenuEnabled && step >= STEP_SUBMENU && step <= STEP_MOVE &&
                                !m_submenuHidden);
    }
    // The hiding lasts for one update. When browsing opens the submenu, the list stays hidden in
    // that frame and can be shown in the next.
    m_submenuHidden = false;

    // redraw clears the flag and marks the layout moved.
    if (m_dirty) redraw();
    if (m_layout != nullptr) m_layout->animate(frameTime);

    if (m_info != nullptr) {
        vantor::ItemRef* entry = cursorItem();
        // The detail window follows the cursor every frame and gets null when no entry lies under
        // it, as with an empty list.
        m_info->setItem(entry != nullptr ? entry->item : nullptr);
        bool pageTurn = false;
        if (step == STEP_DETAIL) {
            pageTurn = true;
        } else if ((step == STEP_BROWSE || step == STEP_DISCARD || step == STEP_MOVE ||
                    step == STEP_BASKET_FULL) &&
                   !m_confirmMode) {
            // A partly markable stack keeps the page button for its count.
            pageTurn = !(entry != nullptr && entry->selected && m_capacity > 0 &&
                         entry->item != nullptr && entry->item->count >= 2);
        }
        // Even in a step that allows turning pages, the window has to be active, something has to
        // be shown and the cursor highlight has to be on.
        pageTurn = pageTurn && m_active && !m_shown.empty() && cursorHighlight;
        m_info->setMode(pageTurn ? 1 : 0);
        m_info->update(frameTime);
    }
    return true;
}

// ---- results and reads ----

bool ItemSelect::isCancelled() const {
    // Meaningful in the browse step alone; while another step lies on top, the old result says
    // nothing about leaving the window.
    return currentStep() == STEP_BROWSE && m_result == RESULT_CANCELLED;
}

// The pointer leads into m_entries, so it must not be kept across setItems or a sort. It is null
// when the cursor stands on an empty cell.
vantor::ItemRef* ItemSelect::cursorItem() {
    const std::int32_t index = cursorListIndex();
    return index >= 0 ? &m_entries[static_cast<std::size_t>(index)] : nullptr;
}

vantor::ItemInstance* ItemSelect::cursorItem2() {
    vantor::ItemRef* entry = cursorItem();
    return entry != nullptr ? entry->item : nullptr;
}

std::int32_t ItemSelect::cursorListIndex() const { return entryAtPosition(cursorPosition()); }

// Turns a grid position into an index of m_entries by way of m_shown. With m_shown = {4, 0, 2},
// position 1 gives entry 0 and position 3 gives -1. The second check guards against an index left
// over from a longer list.
std::int32_t ItemSelect::entryAtPosition(std::int32_t position) const {
    if (position < 0 || static_cast<std::size_t>(position) >= m_shown.size()) return -1;
    const std::int32_t index = m_shown[static_cast<std::size_t>(position)];
    if (index < 0 || static_cast<std::size_t>(index) >= m_entries.size()) return -1;
    return index;
}

// The way back from entryAtPosition: with m_shown = {4, 0, 2}, entry 2 is at position 2, and entry
// 3, which is not shown, gives -1.
std::int32_t ItemSelect::positionOfEntry(std::int32_t entryIndex) const {
    if (entryIndex < 0) return -1;
    for (std::size_t i = 0; i < m_shown.size(); ++i) {
        if (m_shown[i] == entryIndex) return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::int32_t ItemSelect::cursorPosition() const {
    // Cells are counted row by row from 0, so the first cell of row 2 is 2 * kColumns.
    return m_grid.m_cursorRow * kColumns + m_grid.m_cursorColumn;
}

// Replaces the content of out. The copied entries still point to the items in the boxes, so
// changing an item through them changes the box.
std::int32_t ItemSelect::collectSelected(std::vector<vantor::ItemRef>& out) const {
    out.clear();
    for (const vantor::ItemRef& entry : m_entries) {
        if (entry.selected) out.push_back(entry);
    }
    return static_cast<std::int32_t>(out.size());
}

std::int32_t ItemSelect::collectSelectedItems(std::vector<vantor::ItemInstance>& out) const {
    out.clear();
    for (const vantor::ItemRef& entry : m_entries) {
        if (!entry.selected || entry.item == nullptr) continue;
        vantor::ItemInstance copy = *entry.item;
        // The copy takes the marked count: 3 marked out of a stack of 10 gives a copy with count
        // 3, and the stack in the box keeps its 10.
        copy.count = static_cast<std::int16_t>(entry.selectedCount);
        out.push_back(copy);
    }
    return static_cast<std::int32_t>(out.size());
}

std::int32_t ItemSelect::selectedEntryCount() const {
    std::int32_t count = 0;
    for (const vantor::ItemRef& entry : m_entries) {
        if (entry.selected) ++count;
    }
    return count;
}

std::int32_t ItemSelect::selectedCount() const {
    std::int32_t count = 0;
    for (const vantor::ItemRef& entry : m_entries) {
        // Counts stacks, not pieces, and leaves out the container's important items and books
        // whatever m_excludeImportant says. With one such book and 4 of 10 herbs marked,
        // selectedEntryCount gives 2 and this gives 1.
        if (entry.selected && !item_select_core::isContainerImportantOrBook(entry)) ++count;
    }
    return count;
}

std::int32_t ItemSelect::selectedTotal() const {
    std::int32_t total = 0;
    for (const vantor::ItemRef& entry : m_entries) {
        if (!entry.selected) continue;
        // Adds up pieces, and here the exclusion depends on m_excludeImportant: the book and 4
        // herbs give 5, or 4 when it is set.
        if (m_excludeImportant && item_select_core::isContainerImportantOrBook(entry)) continue;
        total += entry.selectedCount;
    }
    return total;
}

void ItemSelect::showMessage(const char* text) {
    BalloonMessage page;
    page.kind = item_select_core::kMessageKind;
    page.characterId = -1;
    page.speakerNameId = -1;
    page.voice = -1;
    page.windowKind = item_select_core::kMessageWindowKind;
    page.text = text != nullptr ? text : "";
    m_balloon->setMessages(page, true);
    m_balloon->showPage(0, true);
}

// ---- steps ----

std::int32_t ItemSelect::currentStep() const {
    // -1 matches no step, so the range checks on the result also hold before the first step is
    // set.
    if (m_steps == nullptr || m_steps->pending.empty()) return -1;
    return m_steps->pending.back().id;
}

void ItemSelect::pushStep(std::int32_t step) {
    // Pushed entries stop the unwinding, so a finished step returns to the one below.
    m_steps->pushStep(UtilMode<ItemSelect>::Entry{step, true});
    // Marks the new step as just entered, as the step machine has to call its enter method before
    // its first update.
    m_steps->entering = true;
}

void ItemSelect::replaceStep(std::int32_t step) {
    // Browsing is the bottom of the stack and never ends: going back to it drops what is left
    // below (the submenu under the step it opened), so repeated use does not deepen the stack.
    if (step == STEP_BROWSE) {
        while (m_steps->pending.size() > 1) m_steps->pending.pop_back();
    }
    m_steps->changeStep(step);
}

std::size_t ItemSelect::stepDepth() const { return m_steps->pending.size(); }

// Remembers the step to go back to and puts the detail step in its place; updateDetail returns
// there once the detail window is idle. A single value is kept, so details do not nest.
void ItemSelect::enterDetailFrom(std::int32_t step) {
    m_detailReturn = step;
    replaceStep(STEP_DETAIL);
}

bool ItemSelect::detailBusy() { return m_info != nullptr && m_info->getState() != 0; }

void ItemSelect::resetCursorState() {
    m_grid.m_cursorColumn = 0;
    m_grid.m_cursorRow = 0;
    m_grid.m_scrollTop = 0;
    // Plainly off: leaving by the cancel rule would unmark the stack now under the cursor.
    if (m_confirmMode) {
        m_confirmMode = false;
        setPageButtonsDisabled(m_pageButtonsLocked);
        m_dirty = true;
    }
    m_decideLatch = false;
    m_holdTime = 0.0f;
}

vantor::ItemBox* ItemSelect::boxOfKind(std::int32_t boxKind) {
    // Kinds 7 and 9 share one box. Numbers without a case, such as 5, 6 and 8, give null, so
    // callers have to check the result.
    switch (boxKind) {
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
        case 9:
            return &vantor::itemBoxGhost();
        case 10:
            return &vantor::itemTempContainer();
        default:
            return nullptr;
    }
}

void ItemSelect::enterBrowse() {
    m_dirty = true;
    beginGridStep(STEP_BROWSE);
}

std::int32_t ItemSelect::updateBrowse(float frameTime) {
    // An opened detail window is noticed here first, before the grid can use the same input for
    // itself.
    if (detailBusy()) {
        enterDetailFrom(STEP_BROWSE);
        return 0;
    }
    // An inactive window reports no result, so a confirm from before it was switched off is not
    // read again.
    if (!m_active) {
        m_result = RESULT_NONE;
        return 0;
    }
    if (isEventExecuted(kEncyclopediaEvent)) {
        const vantor::ItemInstance* item = cursorItem2();
        // The entry button needs an unmarked item whose traits are all known, and works only once
        // the event has run. The return below keeps the grid from handling the same press.
        if (item != nullptr && item->mark == 0 && item->allTraitsKnown() &&
            vantor::isPadButton(kBookmarkButton, vantor::PAD_QUERY_PRESSED, "Encyclopedia Entry")) {
            pushStep(STEP_BOOKMARK);
            m_result = RESULT_NONE;
            return 0;
        }
    }
    if (m_tabBar.lastResult == vantor::PAD_RESULT_MOVED) m_dirty = true;
    if (!m_decideLocked)
        m_grid.setButtonEnabled(item_select_core::kGridConfirmButton, !m_shown.empty(), "Confirm");

    // Taken before the grid moves the cursor, because dragSelect needs to know where the move
    // began.
    const std::int32_t oldPosition = cursorPosition();
    m_result = m_grid.update(frameTime);
    m_tabInput = true;

    switch (m_result) {
        case vantor::PAD_RESULT_MOVED:
            dragSelect(oldPosition, -1);
            updateCountInput();
            m_dirty = true;
            break;
        case vantor::PAD_RESULT_CONFIRMED: {
            const vantor::ItemRef* entry = cursorItem();
            // Decided before toggleAt changes the mark: a press on an unmarked stack stores true,
            // one on a marked stack false, and the stored value stays for the rest of the hold.
            m_toggleValue = !(entry != nullptr && entry->selected);
            const bool marking = m_selectMode == 1 || m_selectMode == 2;
            // Outside confirm mode, modes 1 and 2 turn the press into a mark and usually report
            // RESULT_HANDLED, so callers do not take it for a final choice. In confirm mode, or in
            // other modes, the confirmed result stands.
            if (!m_confirmMode && marking) {
                if (!m_categoryValueVariant) playSe(kSeToggle);
                toggleAt(cursorPosition());
                m_dirty = true;
                if (!m_categoryValueVariant) m_result = RESULT_HANDLED;
            } else {
                if (decideSound) playSe(kSeDecide);
                if (marking) takeNewItems();
            }
            m_holdTime = 0.0f;
            m_decideLatch = true;
            m_tabInput = false;
            break;
        }
        case vantor::PAD_RESULT_CANCELLED:
            // Cancelling goes back one level at a time: the first press leaves confirm mode and
            // counts as handled, and the next one stays as cancelled for isCancelled to see.
            if (m_confirmMode) {
                setConfirmMode(false);
                m_result = RESULT_HANDLED;
            } else {
                switchFilterOff();
                m_dirty = true;
            }
            m_holdTime = 0.0f;
            m_tabInput = false;
            // Returns before autoConfirm, so a cancel cannot turn into a confirm in the same
            // frame.
            return 0;
        default:
            // One action per frame at most: confirm mode comes first, then the submenu or sort
            // list, and the count of the stack is edited only when neither applies.
            if (canSetConfirmMode(!m_confirmMode) &&
                vantor::isPadButton(kConfirmModeButton, vantor::PAD_QUERY_PRESSED,
                                    m_confirmMode ? "Return" : "OK")) {
                if (setConfirmMode(!m_confirmMode)) playSe(kSeConfirmMode);
            } else if ((submenuEnabled || sortEnabled) && !m_confirmMode && m_active &&
                       (!m_shown.empty() || m_filterActive) &&
                       vantor::isPadButton(kSortButton, vantor::PAD_QUERY_PRESSED,
                                           submenuEnabled ? "Submenu" : "Sort") &&
                       vantor::isNoPadButtonHeldExcept(kSortButton)) {
                playSe(kSeOpen);
                // The submenu wins over the plain sort list when both are enabled, matching the
                // caption chosen above. The step is pushed, so browsing stays below it and is
                // returned to.
                pushStep(submenuEnabled ? STEP_SUBMENU : STEP_SORT);
                m_submenuHidden = true;
            } else if (!m_confirmMode) {
                editCount(frameTime);
            }
            break;
    }
    autoConfirm();
    return 0;
}

void ItemSelect::enterDetail() { m_dirty = true; }

std::int32_t ItemSelect::updateDetail(float) {
    // Waits as long as the detail window is in any state but 0, then puts the step that opened it
    // back in place, which also runs that step's enter method again.
    if (detailBusy()) return 0;
    replaceStep(m_detailReturn);
    return 0;
}
