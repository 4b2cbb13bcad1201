// The container screen: its menu of item types, the sort list and the item lists.
#include "widgets/items/container_select.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/input/input.h"
#include "app/memory/memory_allocator.h"
#include "app/memory/text.h"
#include "app/modes/core/util_mode.h"
#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "sound/calls/sound_calls.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/menu/ui_menu.h"
#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/items/container_item_info.h"
#include "widgets/items/item_info.h"
#include "widgets/items/item_select.h"
#include "widgets/items/item_tabs.h"

// Runs the screen as a sequence of four steps whose enter and update functions are handed to a
// UtilMode object. The menu path goes from box totals to m_entries, from there to cloned layout
// rows, and the menu cursor is then used as an index back into m_entries. Choosing a row or "All"
// collects stacks into a list that showList passes to the selection window, and updateList leads
// back to the menu. updateInput feeds the widgets first, and update then runs the current step and
// acts on their results. m_shown records the direction of the last layout fade, so the menu layout
// fades once per change of state.
std::int32_t ContainerSelect::processSortMode = 0;

namespace container_sel {
namespace {

// Tab positions and their kinds: usable items, equipment, materials, synthesised items, and
// important items with books and machines.
constexpr std::int32_t kTabKinds[ItemSelectTabBar::kTabs] = {1, 4, 5, 6, 7};
// The box kind and tab context the menu tests the item ids with.
constexpr std::int32_t kTabContext = 2;
constexpr std::int32_t kContainerBoxKind = 1;

// The null entry ends the list, since setOptionList gets no count.
const char* const kSortOptions[] = {"Encyclopedia", "Count", nullptr};
// Parallel to kSortOptions. The values must also equal the row positions (0 for the first row, 1
// for the second), because enterSort passes the sort mode straight to setCursor.
constexpr std::int32_t kSortValues[] = {ContainerSelect::SORT_BY_ID,
                                        ContainerSelect::SORT_BY_COUNT};
constexpr const char* kSelectLabel = "Select";

// Layouts hold code page 932 text; the item tables hold UTF-8.
void setNodeText(vantor::UINode* start, const char* path, const std::string& utf8) {
    // A missing start node or text leaves the layout as it was, so a layout without one of the
    // named texts still works.
    if (start == nullptr) return;
    if (vantor::UIText* text = vantor::UINode::findText(start, path))
        text->setText(vantor::utf8ToShiftJis(utf8.c_str()).c_str());
}

// A 32-bit value needs at most 11 characters ("-2147483648") and the terminator, so 16 bytes never
// cut the number short.
std::string numberText(std::int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

// Adds the stacks of one box to the totals of the ids listed.
void addBoxTotals(const vantor::ItemBox& box, std::vector<std::int32_t>& totals) {
    // Works on the raw slot array and adds onto what is already in totals, so several boxes can be
    // summed by calling it once per box.
    const vantor::ItemInstance* slots = box.slots();
    if (slots == nullptr) return;
    const std::int32_t used = box.usedCount();
    // Reads the first usedCount slots, which relies on the stacks being packed at the front of the
    // box.
    for (std::int32_t i = 0; i < used; ++i) {
        const std::int32_t id = slots[i].itemId;
        // Ids index the vector directly, so anything outside it is skipped before the lookup.
        if (id < 0 || id >= static_cast<std::int32_t>(totals.size())) continue;
        // -1 marks an id the tab does not hold.
        if (totals[static_cast<std::size_t>(id)] >= 0)
            totals[static_cast<std::size_t>(id)] += slots[i].count;
    }
}

}  // namespace
}  // namespace container_sel

// Builds the parts but lists nothing yet: the entries are collected in enterMenu, once step 0 is
// entered. Allocations and layout nodes are checked for null, here and in the other methods, so a
// part that failed to load is skipped.
ContainerSelect::ContainerSelect() {
    // 1. The sequencer and the sort list (its options, inactive, hidden).
    m_steps = std::make_unique<UtilMode<ContainerSelect>>(this);
    m_sortList = std::make_unique<BalloonSelect>(BalloonSelect::PLACE_KEEP);
    m_sortList->setOptionList(container_sel::kSortOptions, container_sel::kSelectLabel, true);
    m_sortList->setValues(container_sel::kSortValues, 2);
    m_sortList->setActive(false);
    // The shared mode is copied here and written back in the destructor. Changes made on this
    // screen stay in m_sortMode until then.
    m_sortMode = processSortMode;
    m_sortList->setShown(false);

    // 2. The steps, in id order; step 0 requested.
    m_steps->addStep(&ContainerSelect::enterMenu, &ContainerSelect::updateMenu, nullptr);
    m_steps->addStep(&ContainerSelect::enterSort, &ContainerSelect::updateSort, nullptr);
    // Both list steps share updateList, which tells them apart by the current step id. The order
    // of the addStep calls must match the Step enum.
    m_steps->addStep(&ContainerSelect::enterOneItem, &ContainerSelect::updateList, nullptr);
    m_steps->addStep(&ContainerSelect::enterAll, &ContainerSelect::updateList, nullptr);
    m_steps->changeStep(STEP_MENU);

    // 3. The layout.
    m_layout = vantor::defaultHeapNew<vantor::UIDataBase>(m_layoutHeap);
    if (m_layout != nullptr) m_layout->load(kLayoutPath);
    vantor::UINode* root = m_layout != nullptr ? m_layout->getRoot() : nullptr;
    if (root != nullptr) {
        // m_menu and m_rowTemplate point into the layout's node tree. They are not owned and are
        // valid only as long as m_layout.
        vantor::UINode* menuNode = root->findNode("item_container_menu");
        m_menu = menuNode != nullptr ? menuNode->asMenu() : nullptr;
        m_rowTemplate = root->findNode("lf_item_container");
    }

    // 4. The selection window over the container, hidden until a list is shown.
    m_itemSelect = vantor::defaultHeapNew<ItemSelect>(m_itemSelectHeap, true);
    if (m_itemSelect != nullptr) {
        m_itemSelect->setSource(container_sel::kContainerBoxKind);
        m_itemSelect->setListKind(4);
        m_itemSelect->submenuEnabled = true;
        m_itemSelect->setShown(false);
        m_itemSelect->drawn = false;
        m_itemSelect->setTabMode(false);
        m_itemSelect->refresh();
    }

    // 5.-7. The detail window, the panel, and the window following the selection's cursor.
    m_itemInfo =
        vantor::defaultHeapNew<ItemInfo>(m_itemInfoHeap, nullptr, 0, true, ItemInfo::kLayoutPath);
    if (m_itemInfo != nullptr) m_itemInfo->enabled = true;
    m_panel = vantor::defaultHeapNew<ContainerItemInfo>(m_panelHeap, nullptr);
    if (m_panel != nullptr) m_panel->setVisible(true);
    if (m_itemSelect != nullptr) m_itemSelect->attachItemInfo(m_itemInfo);

    // 8. The tabs.
    m_tabTop = root != nullptr ? root->findNode("tab_top") : nullptr;
    m_tabBar.attach(m_tabTop);
    for (std::int32_t position = 0; position < ItemSelectTabBar::kTabs; ++position)
        m_tabBar.setTab(position, container_sel::kTabKinds[position]);

    // 9. Everything waits for step 0.
    if (m_menu != nullptr) m_menu->setActive(false);
    m_tabBar.setButtonEnabled(vantor::PAD_ACTIVE, false, nullptr);
    m_shown = false;
}

// The selection window goes before the detail window it was given through attachItemInfo. Each
// object is released with the same heap member it was created with. If several screens exist, the
// last one destroyed decides the sort mode for the next.
ContainerSelect::~ContainerSelect() {
    vantor::defaultHeapDestroy(m_itemSelect, m_itemSelectHeap);
    vantor::defaultHeapDestroy(m_itemInfo, m_itemInfoHeap);
    vantor::defaultHeapDestroy(m_panel, m_panelHeap);
    vantor::defaultHeapDestroy(m_layout, m_layoutHeap);
    processSortMode = m_sortMode;
}

// Override point for a narrower menu. A refused id keeps the -1 mark in collectEntries, so its
// stacks are not summed and it gets no row. The "All" list does not ask this method.
bool ContainerSelect::acceptsItem(std::int32_t) { return true; }

bool ContainerSelect::allowsAll() { return true; }

// Answers -1 when the sequencer has no current state, which matches none of the Step values.
std::int32_t ContainerSelect::currentStep() const {
    const auto* step = m_steps->findCurrentState();
    return step != nullptr ? step->id : -1;
}

// --- Frame ---

void ContainerSelect::update(float dt) {
    // The sequencer runs first, so the branches below act on the step that is current after any
    // change it made.
    m_steps->run(dt);
    const std::int32_t step = currentStep();
    if (step == STEP_MENU || step == STEP_SORT) {
        for (std::int32_t position = 0; position < ItemSelectTabBar::kTabs; ++position) {
            if (m_tabBar.states[position] != ItemSelectTabBar::TAB_HIDDEN)
                m_tabBar.refreshTab(position);
        }
        // Hidden first, then shown again by showCursorItem if there is an entry under the cursor.
        // On an empty tab it therefore stays hidden.
        if (m_panel != nullptr) m_panel->setVisible(false);
        // The rebuild must come before the cursor is saved below. The tab bar already names the
        // new tab while the menu still holds the old tab's position. Moving from tab 0 at row 6 to
        // tab 1 without rebuilding would store 6 as tab 1's cursor.
        if (m_tabBar.lastResult == vantor::PAD_RESULT_MOVED) {
            // Taken: the tab bar only reads input in step 0.
            m_tabBar.lastResult = vantor::PAD_RESULT_NONE;
            rebuildMenu();
        }
        showCursorItem();
        // Stored every frame in the current tab's slot, cursor index first and top line second.
        // rebuildMenu reads the pair back in that order.
        std::int32_t* saved = m_tabBar.savedCursor(m_tabBar.current);
        if (m_menu != nullptr && saved != nullptr) {
            saved[0] = m_menu->getCursorIndex();
            saved[1] = m_menu->getTopLine();
        }
        if (m_panel != nullptr) m_panel->update(dt);
        if (m_itemInfo != nullptr) m_itemInfo->update(dt);
    } else if (step == STEP_ONE_ITEM || step == STEP_ALL) {
        if (m_panel != nullptr) m_panel->update(dt);
        if (m_itemSelect != nullptr) m_itemSelect->update(dt);
    }
    // Runs in every step, so the fade-out that showList starts goes on after the menu step has
    // been left.
    if (m_layout != nullptr) m_layout->animate(dt);
    m_sortList->update(dt);
}

void ContainerSelect::updateInput(float frameTime) {
    if (currentStep() == STEP_MENU) {
        m_tabBar.updateInput(frameTime);
        if (m_menu != nullptr) m_menu->handleInput(frameTime, frameTime);
    } else if (m_itemSelect != nullptr) {
        m_itemSelect->updateInput(frameTime);
    }
    m_sortList->updateInput(frameTime);
    // The choice is stored here, but the result stays set so that updateSort can see it, rebuild
    // the rows and clear it. Activating the list again keeps it open for another choice.
    if (m_sortList->result == BalloonSelect::RESULT_DECIDED) {
        m_sortMode = m_sortList->getSelectedValue();
        m_sortList->setActive(true);
    }
}

// The detail window is drawn between the selection window's list and its overlays, so the overlays
// end up on top of it.
void ContainerSelect::draw() {
    if (m_layout != nullptr) m_layout->render(false);
    if (m_panel != nullptr) m_panel->draw();
    m_sortList->draw();
    if (m_itemSelect != nullptr) m_itemSelect->drawList();
    if (m_itemInfo != nullptr) m_itemInfo->draw();
    if (m_itemSelect != nullptr) m_itemSelect->drawOverlays();
}

// The position is kept even when there is no layout or window, because enterMenu and showList
// apply m_x and m_y again on entry.
void ContainerSelect::setPosition(std::int32_t x, std::int32_t y) {
    vantor::UINode* root = m_layout != nullptr ? m_layout->getRoot() : nullptr;
    vantor::UINode* top = root != nullptr ? root->findNode("top") : nullptr;
    if (top != nullptr)
        top->position = Vector4{static_cast<float>(x), static_cast<float>(y), 0.0f, 0.0f};
    if (m_itemSelect != nullptr) m_itemSelect->setPosition(x, y);
    m_x = x;
    m_y = y;
}

// One animation serves both directions. m_shown is updated before the lookup, so it stays right in
// a layout that has no "fade_in".
void ContainerSelect::playLayoutFade(bool backwards) {
    m_shown = !backwards;
    vantor::UIAnimCtrl* fade = m_layout != nullptr ? m_layout->findAnimCtrl("fade_in") : nullptr;
    if (fade == nullptr) return;
    fade->reverse = backwards;
    fade->rewind();
    fade->play(true);
}

// The layout fade is skipped if it already went in this direction, so a repeated call does not
// restart it. The windows have no such check here.
void ContainerSelect::fadeIn(bool withWindows) {
    if (!m_shown) playLayoutFade(false);
    if (!withWindows) return;
    if (m_itemSelect != nullptr) m_itemSelect->fadeIn();
    if (m_itemInfo != nullptr) m_itemInfo->fadeIn();
}

void ContainerSelect::fadeOut(bool withWindows) {
    if (m_shown) playLayoutFade(true);
    if (!withWindows) return;
    if (m_itemSelect != nullptr) m_itemSelect->fadeOut();
    if (m_itemInfo != nullptr) m_itemInfo->fadeOut();
}

bool ContainerSelect::isMenuCancelled() const {
    return currentStep() == STEP_MENU && m_menu != nullptr &&
           m_menu->getInputResult() == vantor::UI_MENU_RESULT_CANCELLED;
}

// Calls the step's enter function directly instead of changing step, so the sequencer's state is
// untouched. m_relisting is set only around that call and tells showList to put the grid cursor
// back.
void ContainerSelect::relist() {
    const std::int32_t step = currentStep();
    if (step != STEP_ONE_ITEM && step != STEP_ALL) return;
    m_relisting = true;
    if (step == STEP_ONE_ITEM)
        enterOneItem();
    else
        enterAll();
    m_relisting = false;
}

// --- Menu ---

void ContainerSelect::collectEntries(std::int32_t tabKind) {
    // Marks the ids of the tab, sums the boxes over them, then collects. Two stacks of 4 and 3 of
    // one id give one entry with total 7. A listed id without stacks stays at 0 and gets no entry.
    // The result is in ascending id order.
    m_entries.clear();
    // -1: the id is not listed; else its total so far.
    std::vector<std::int32_t> totals(static_cast<std::size_t>(kLastItemId) + 1, -1);
    for (std::int32_t id = 0; id <= kLastItemId; ++id) {
        const bool inTab = itemMatchesTab(tabKind, container_sel::kTabContext,
                                          container_sel::kContainerBoxKind, id);
        if (inTab && acceptsItem(id)) totals[static_cast<std::size_t>(id)] = 0;
    }
    vantor::ItemContainer& container = vantor::itemContainer();
    // The container is itself the main box. Materials and important items sit in sub-boxes and
    // have to be added separately.
    container_sel::addBoxTotals(container, totals);
    container_sel::addBoxTotals(container.material, totals);
    container_sel::addBoxTotals(container.important, totals);
    for (std::int32_t id = 0; id <= kLastItemId; ++id) {
        const std::int32_t total = totals[static_cast<std::size_t>(id)];
        if (total > 0) m_entries.push_back(Entry{id, total});
    }
}

void ContainerSelect::rebuildMenu() {
    collectEntries(m_tabBar.currentKind);
    if (m_sortMode == SORT_BY_ID) {
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const Entry& a, const Entry& b) { return a.itemId < b.itemId; });
    } else if (m_sortMode == SORT_BY_COUNT) {
        // The sort must be stable: entries arrive by ascending id, and ties keep that order. With
        // totals 4, 9 and 4 for ids 20, 21 and 22, the rows become 21, 20, 22.
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const Entry& a, const Entry& b) { return a.total > b.total; });
    }

    if (m_menu != nullptr) {
        m_menu->clearItems();
        for (const Entry& entry : m_entries) {
            // Failures end the loop instead of skipping one entry. cursorEntry uses the menu index
            // as an index into m_entries, so the rows have to match the entries from the front
            // without gaps.
            if (m_rowTemplate == nullptr || m_layout == nullptr) break;
            vantor::UINode* row = m_layout->cloneTree(m_rowTemplate, nullptr);
            if (row == nullptr) break;
            const char* name = vantor::ItemData::getItemName(entry.itemId);
            container_sel::setNodeText(row, "item_name", name != nullptr ? name : "");
            container_sel::setNodeText(row, "item_count", container_sel::numberText(entry.total));
            // A row that did not become an item would stay detached for the layout's life.
            if (m_menu->addItem(row) == nullptr) {
                m_layout->deleteNode(row);
                break;
            }
        }
        m_menu->syncItemCount(container_sel::kSelectLabel);
        // The cursor first: placing it scrolls the top line to it.
        if (const std::int32_t* saved = m_tabBar.savedCursor(m_tabBar.current)) {
            m_menu->setCursorIndex(saved[0]);
            m_menu->setTopLine(saved[1]);
        }
    }

    // Marks the tab from the entries just collected, so a tab whose last stack was taken changes
    // to empty at the next rebuild.
    m_tabBar.setTabState(m_tabBar.current, m_entries.empty() ? ItemSelectTabBar::TAB_EMPTY
                                                             : ItemSelectTabBar::TAB_SHOWN);
    vantor::UINode* root = m_layout != nullptr ? m_layout->getRoot() : nullptr;
    vantor::ItemContainer& container = vantor::itemContainer();
    // These two numbers are slots of the main box, not item totals, and leave out the sub-boxes.
    // Six stacks in a box of 120 show as 6 and 120, however many items they hold.
    container_sel::setNodeText(root, "now_total_number",
                               container_sel::numberText(container.usedCount()));
    container_sel::setNodeText(root, "max_total_number",
                               container_sel::numberText(container.capacity()));
    refreshLayout();
}

void ContainerSelect::refreshLayout() {
    if (m_layout == nullptr) return;
    // A step of zero advances no animation time. The transforms are updated after it.
    m_layout->animate(0.0f);
    m_layout->updateTransforms();
}

const ContainerSelect::Entry* ContainerSelect::cursorEntry() const {
    if (m_menu == nullptr) return nullptr;
    const std::int32_t cursor = m_menu->getCursorIndex();
    // The range check covers an empty tab as well. The returned pointer goes into m_entries and is
    // invalid once collectEntries runs again.
    if (cursor < 0 || cursor >= static_cast<std::int32_t>(m_entries.size())) return nullptr;
    return &m_entries[static_cast<std::size_t>(cursor)];
}

void ContainerSelect::showCursorItem() {
    const Entry* entry = cursorEntry();
    if (entry == nullptr || m_panel == nullptr) return;
    // The panel gets a pointer to the probe, which is a member and so outlives this call. It is
    // cleared first so that nothing of the previous type remains, and its quality is the fixed
    // kProbeQuality, not that of a stored stack.
    m_probe.clear();
    m_probe.setItem(entry->itemId);
    m_probe.quality = kProbeQuality;
    m_panel->setItem(&m_probe);
    m_panel->setVisible(true);
}

// --- Step 0: the container menu ---

void ContainerSelect::enterMenu() {
    if (m_menu != nullptr) m_menu->setActive(true);
    m_tabBar.setButtonEnabled(vantor::PAD_ACTIVE, true, nullptr);
    // Rebuilt on every entry, because the owner may have changed the container while an item list
    // was open.
    rebuildMenu();
    setPosition(m_x, m_y);
    if (m_steps->currentId != STEP_SORT && m_panel != nullptr) m_panel->fadeIn();
    if (!m_shown) playLayoutFade(false);
    if (m_itemSelect != nullptr) m_itemSelect->drawn = false;
}

std::int32_t ContainerSelect::updateMenu(float) {
    const std::int32_t result =
        m_menu != nullptr ? m_menu->getInputResult() : vantor::UI_MENU_RESULT_NONE;
    switch (result) {
        case vantor::UI_MENU_RESULT_DECIDED:
            m_steps->changeStep(STEP_ONE_ITEM);
            break;
        // Nothing changes step here. The screen stays in step 0 with the result readable, and
        // isMenuCancelled reports it to the owner.
        case vantor::UI_MENU_RESULT_CANCELLED:
            break;
        case vantor::UI_MENU_RESULT_MOVED:
            refreshLayout();
            break;
        default:
            // When allowsAll answers false the press is ignored and the test falls through to the
            // sort button. Both buttons count only when no other button is held.
            if (allowsAll() && vantor::isPadButton(kAllButton, vantor::PAD_QUERY_PRESSED, "All") &&
                vantor::isNoPadButtonHeldExcept(kAllButton)) {
                playSe(kSeOpen);
                m_steps->changeStep(STEP_ALL);
            } else if (vantor::isPadButton(kSortButton, vantor::PAD_QUERY_PRESSED, "Sort") &&
                       vantor::isNoPadButtonHeldExcept(kSortButton)) {
                playSe(kSeDecide);
                // Pushed over step 0, which goes on without entering again when it pops.
                m_steps->pushStep({STEP_SORT, true});
                m_steps->entering = true;
            }
            break;
    }
    return 0;
}

// --- Step 1: the sort list ---

void ContainerSelect::enterSort() {
    if (m_menu != nullptr) {
        // Placed relative to the menu node: a menu at (10, 40) puts the list at (70, 180).
        m_sortList->setMenuPosition(m_menu->position.x + kSortListDx,
                                    m_menu->position.y + kSortListDy);
    }
    m_sortList->setShown(true);
    m_sortList->setActive(true);
    // Opens with the cursor on the mode in use. A negative mode leaves the cursor where it was.
    if (m_sortMode >= 0) m_sortList->setCursor(m_sortMode);
    if (m_menu != nullptr) m_menu->setActive(false);
}

std::int32_t ContainerSelect::updateSort(float) {
    // The list stays open after a choice so the new order can be seen and changed again. Without
    // clearing the result, the menu would be rebuilt on every following frame.
    if (m_sortList->result == BalloonSelect::RESULT_DECIDED) {
        rebuildMenu();
        m_sortList->clearResult();
        return 0;
    }
    if (m_sortList->result == BalloonSelect::RESULT_CANCELLED) {
        m_sortList->setShown(false);
        m_sortList->setActive(false);
        if (m_menu != nullptr) m_menu->setActive(true);
        // Ends the pushed sort step, which makes step 0 current again. The menu is reactivated
        // above because enterMenu does not run on this way back.
        return 2;
    }
    return 0;
}

// --- Steps 2 and 3: the item lists ---

void ContainerSelect::enterOneItem() {
    std::vector<vantor::ItemRef> list;
    // With no entry under the cursor the list stays empty, and updateList then returns to the
    // menu. During a relist the entry is still the chosen one, since the steps do not rebuild
    // m_entries until step 0 is entered.
    if (const Entry* entry = cursorEntry())
        vantor::itemContainer().collectItemId(entry->itemId, list);
    showList(list, false);
}

void ContainerSelect::enterAll() {
    std::vector<vantor::ItemRef> list;
    // Takes the stacks regardless of tab and acceptsItem, so types that have no tab appear here
    // too.
    vantor::itemContainer().collectAll(list);
    showList(list, true);
}

void ContainerSelect::showList(std::vector<vantor::ItemRef>& list, bool always) {
    if (m_itemSelect != nullptr) {
        vantor::VNPadController& grid = m_itemSelect->grid();
        // Copied before setItems fills the window with the new list, because grid is a reference
        // to the live controller.
        const std::int32_t column = grid.m_cursorColumn;
        const std::int32_t row = grid.m_cursorRow;
        const std::int32_t top = grid.m_scrollTop;

        m_itemSelect->setPosition(m_x, m_y);
        // "All" opens even on an empty container, while a single type without stacks keeps the
        // window hidden.
        const bool show = always || !list.empty();
        m_itemSelect->setShown(show);
        m_itemSelect->drawn = show;
        if (show) m_itemSelect->fadeIn();
        m_itemSelect->resetFilter();
        m_itemSelect->setItems(list);

        // The list may have become shorter, so the restored cursor is clamped before the grid is
        // rebuilt. With four stacks, the cursor in column 2 and the first stack taken, the cursor
        // stays in column 2 and now points at what was the fourth stack.
        if (m_relisting && (column > 0 || row > 0)) {
            grid.m_cursorColumn = column;
            grid.m_cursorRow = row;
            grid.m_scrollTop = top;
            grid.clampCursor();
            m_itemSelect->rebuildGrid();
        }
        // Read after the cursor is restored, so the details match the stack it now points at.
        // Without a stack there, the detail window is left as it was.
        if (m_itemInfo != nullptr) {
            const vantor::ItemInstance* item = m_itemSelect->cursorItem2();
            if (item != nullptr) {
                m_itemInfo->setItem(item);
                m_itemInfo->applyPosition();
                m_itemInfo->fadeIn();
            }
        }
    }
    // Fades the menu layout out on entering a list. On a relist m_shown is already false, so the
    // fade does not start over.
    if (m_shown) playLayoutFade(true);
}

std::int32_t ContainerSelect::updateList(float) {
    const bool all = currentStep() == STEP_ALL;
    // Stays in the list unless it was cancelled or there is no window. An empty list also ends the
    // single-type step, which happens when the owner took the last stack and called relist. "All"
    // stays open while empty until it is cancelled.
    if (m_itemSelect != nullptr && m_itemSelect->getResult() != ItemSelect::RESULT_CANCELLED &&
        (all || !m_itemSelect->entries().empty())) {
        // The details are set again only when the window handled input or its own tab changed, not
        // every frame.
        if (m_itemSelect->getResult() == ItemSelect::RESULT_HANDLED ||
            m_itemSelect->tabBar().lastResult == vantor::PAD_RESULT_MOVED) {
            const vantor::ItemInstance* item = m_itemSelect->cursorItem2();
            if (item != nullptr && m_itemInfo != nullptr) m_itemInfo->setItem(item);
        }
        return 0;
    }
    if (m_itemSelect != nullptr) m_itemSelect->fadeOut();
    m_steps->changeStep(STEP_MENU);
    return 0;
}
