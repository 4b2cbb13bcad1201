// The item selection window: the tab bar, the shown list and grid size, sorting and the filter
// panel.
#include <algorithm>
#include <string>
#include <vector>

#include "app/memory/memory_allocator.h"
#include "app/memory/text.h"
#include "app/modes/core/util_mode.h"
#include "data/items/item_box.h"
#include "data/items/item_builtin_tables.h"
#include "data/items/item_data.h"
#include "data/party/party_member.h"
#include "save/state/event_bridges.h"
#include "save/state/user_data_knowledge.h"
#include "save/state/user_data_party.h"
#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/kinds/ui_selector.h"
#include "ui/menu/ui_menu.h"
#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/items/item_info.h"
#include "widgets/items/item_select.h"
#include "widgets/items/item_sort.h"
#include "widgets/items/item_tabs.h"

// Turns the window's item source into a flat entry list, narrows it by tab and filter to the list
// of shown indices, and sizes the cursor grid to match. Sorting reorders the entries themselves,
// so the indices are rebuilt after each sort. The tab bar supplies the current kind and a
// remembered cursor for each position, and the rebuild reports back to it whether the tab came out
// empty. The sort list and the filter panel run as window steps: an enter method prepares the
// widgets and an update method polls their result. Filter values outlive the panel, while a
// separate flag decides whether they restrict the list.
std::int32_t ItemSelect::sortCategory = -1;

namespace {

// Tab bar buttons: the side keys and the shoulder buttons change the tab.
constexpr std::uint32_t kTabSideButton = 10;
constexpr std::uint32_t kTabShoulderButton = 11;
constexpr const char* kTabLabel = "Change Category";
constexpr const char* kTabsSelectLabel = "Select";

// Box kinds of the sources.
constexpr std::int32_t kTabsBasketBox = 0;
constexpr std::int32_t kTabsContainerBox = 1;
constexpr std::int32_t kTabsBattleItemBox = 5;
// The list kind whose battle items must still be usable in the menu.
constexpr std::int32_t kTabsBasketAndBattleList = 1;
constexpr std::int32_t kTabsBattleOnlyList = 2;
// Battle-item slots of a party member.
constexpr std::int32_t kTabsBattleSlotFirst = 4;
constexpr std::int32_t kTabsBattleSlotLast = 8;
// Use types a battle item needs to show in the basket-and-battle list: always, field, menu.
constexpr std::int32_t kTabsMenuUseTypes[] = {1, 3, 4};
// The world map's game-mode type; while it runs these items stay out of the battle items.
constexpr std::int32_t kTabsWorldMapModeType = 12;
constexpr std::int32_t kTabsWorldMapHiddenItems[] = {356, 359, 360};

// Candidate ranges of the filter fields.
constexpr std::int32_t kTabsFilterCategories = 30;
constexpr std::int32_t kTabsFilterBaseKinds = 14;
// Traits and items whose knowledge is below this value are left out of the filter's choice lists.
constexpr std::int32_t kTabsFullKnowledge = 10;
constexpr const char* kTabsNoneText = "None";
// Options of the filter panel's selector: 0..3 edit a field, 4 clears, 5 applies.
constexpr std::int32_t kTabsOptionClear = 4;
constexpr std::int32_t kTabsOptionApply = 5;
constexpr std::int32_t kTabsFieldCategory = 0;
constexpr std::int32_t kTabsFieldBaseKind = 1;
constexpr std::int32_t kTabsFieldTrait = 2;
constexpr std::int32_t kTabsFieldItem = 3;

// Sort list placement around the window.
constexpr std::int32_t kTabsSortRightX = 350;
constexpr std::int32_t kTabsSortLeftX = -100;
constexpr std::int32_t kTabsSortY = 100;
constexpr std::int32_t kTabsSortCategoryValueY = 30;

// Pairs the text of a sort row with the key given to the sort, so rows can be reordered or dropped
// without changing what a key means. In the short list "Size" is the third row, in the long one
// the sixth, with the same value.
struct TabsSortOption {
    const char* label;
    std::int32_t value;
};
constexpr TabsSortOption kTabsCategoryValueSortOptions[] = {
    {"Obtained", ITEM_SORT_OBTAINED},
    {"Encyclopedia", ITEM_SORT_ENCYCLOPEDIA},
    {"Value", ITEM_SORT_VALUE},
    {"Quality", ITEM_SORT_QUALITY},
    {"Count", ITEM_SORT_COUNT},
    {"Size", ITEM_SORT_SIZE},
    {"Category Value", ITEM_SORT_CATEGORY_VALUE},
};
constexpr TabsSortOption kTabsShortSortOptions[] = {
    {"Obtained", ITEM_SORT_OBTAINED}, {"Quality", ITEM_SORT_QUALITY}, {"Size", ITEM_SORT_SIZE}};

// Replaces the sort list's options, one visible row each; the list stays inactive and hidden.
template <std::size_t N>
void tabsFillSortList(BalloonSelect* list, const TabsSortOption (&options)[N]) {
    // The sort list is optional: enterSort and updateSort also handle a window without one.
    if (list == nullptr) return;
    // Filled in step with the rows, so value i belongs to row i. Adding an option without its
    // value would shift every later row to the wrong sort key.
    std::vector<std::int32_t> values;
    list->clearOptions();
    for (const TabsSortOption& option : options) {
        list->addOption(option.label);
        values.push_back(option.value);
    }
    list->setValues(values);
    list->resetState();
    list->setVisibleRows(static_cast<std::int32_t>(N));
    list->open(kTabsSelectLabel);
    list->setActive(false);
    list->setShown(false);
}

// Child `position` of the group ("tabon" / "taboff") under the tab top; null when missing.
vantor::UINode* tabsTabChild(vantor::UINode* tabTop, const char* group, std::int32_t position) {
    // A null tab top, a missing group and a missing child all end as null, which tabsShowNode
    // accepts. The tab bar can therefore keep its states without any layout attached.
    vantor::UINode* parent = tabTop != nullptr ? tabTop->findNode(group) : nullptr;
    return parent != nullptr ? parent->getChildAt(position) : nullptr;
}

void tabsShowNode(vantor::UINode* node, bool on) {
    if (node != nullptr) node->setVisible(on);
}

bool tabsValidTab(std::int32_t position) {
    return position >= 0 && position < ItemSelectTabBar::kTabs;
}

vantor::UINode* tabsRootOf(vantor::UIDataBase* database) {
    return database != nullptr ? database->getRoot() : nullptr;
}

// A null result covers a panel that is not loaded, a missing node and a node that is not a menu.
// Callers rely on a non-null menu to prove that the database and its root exist.
vantor::UIMenu* tabsFilterMenu(vantor::UIDataBase* database) {
    vantor::UINode* root = tabsRootOf(database);
    vantor::UINode* node = root != nullptr ? root->findNode("menu_sub") : nullptr;
    return node != nullptr ? node->asMenu() : nullptr;
}

vantor::UISelector* tabsFilterSelector(vantor::UIDataBase* database) {
    vantor::UINode* root = tabsRootOf(database);
    vantor::UINode* node = root != nullptr ? root->findNode("selector_menu") : nullptr;
    return node != nullptr ? node->asSelector() : nullptr;
}

// The decided option of the selector counted over its lists in order; -1 when none.
std::int32_t tabsSelectorOption(const vantor::UISelector& selector) {
    // The cursor is a list (column) and a line in it (row), while the panel's options are numbered
    // straight through. With lists of 4 and 2 lines, column 1, row 1 gives 4 + 1 = 5, the apply
    // option. The numbering therefore depends on the order and length of the layout's lists.
    const std::int32_t column = selector.padController.m_cursorColumn;
    const std::int32_t row = selector.padController.m_cursorRow;
    if (column < 0 || column >= selector.getOptionListCount() || row < 0) return -1;
    std::int32_t index = 0;
    for (std::int32_t c = 0; c < column; ++c)
        index += static_cast<std::int32_t>(selector.options[static_cast<std::size_t>(c)].size());
    return index + row;
}

// Code page 932 text of a UTF-8 name; "None" for a field without a value.
std::string tabsFilterText(std::int32_t value, const char* utf8Name) {
    // The value alone decides for "None". Callers look the name up before this test, so the lookup
    // also runs for -1 and its result is then ignored.
    if (value < 0) return kTabsNoneText;
    return vantor::utf8ToShiftJis(utf8Name != nullptr ? utf8Name : "");
}

void tabsSetNodeText(vantor::UINode* root, const char* path, const std::string& text) {
    if (vantor::UIText* node = vantor::UINode::findText(root, path)) node->setText(text.c_str());
}

// The filter field a field number edits, and the choice-list line remembered for it.
std::int32_t* tabsFilterField(ItemFilterState& filter, std::int32_t field) {
    // Returns a pointer into the filter state, so the choice step can clear, restore and set any
    // field through the same code. An unknown number gives null, which both choice methods check
    // before use.
    switch (field) {
        case kTabsFieldCategory:
            return &filter.category;
        case kTabsFieldBaseKind:
            return &filter.baseKind;
        case kTabsFieldTrait:
            return &filter.trait;
        case kTabsFieldItem:
            return &filter.item;
        default:
            return nullptr;
    }
}

std::int32_t* tabsFilterLine(ItemFilterState& filter, std::int32_t field) {
    switch (field) {
        case kTabsFieldCategory:
            return &filter.lines[0];
        case kTabsFieldBaseKind:
            return &filter.lines[1];
        case kTabsFieldTrait:
            return &filter.lines[3];
        case kTabsFieldItem:
            return &filter.lines[4];
        default:
            return nullptr;
    }
}

// A copy of the line format with the text, appended to the menu; false when it did not become
// an item.
bool tabsAddFilterLine(vantor::UIDataBase& database, vantor::UIMenu& menu, vantor::UINode* format,
                       const std::string& text) {
    if (format == nullptr) return false;
    // The format node is cloned for each line, so it stays unchanged as the pattern for the next
    // one. The text is set before the clone is handed to the menu.
    vantor::UINode* line = database.cloneTree(format, nullptr);
    if (line == nullptr) return false;
    tabsSetNodeText(line, "text", text);
    if (menu.addItem(line) != nullptr) return true;
    // A line that did not become an item would stay detached for the database's life.
    database.deleteNode(line);
    return false;
}

}  // namespace

// ---- Tab bar ----------------------------------------------------------------------------------

ItemSelectTabBar::ItemSelectTabBar() : vantor::VNPadController(kTabs, 1, kTabLabel) {
    setButtonEnabled(kTabSideButton, true, kTabLabel);
    setButtonEnabled(kTabShoulderButton, true, nullptr);
}

void ItemSelectTabBar::attach(vantor::UINode* node) { tabTop = node; }

// Clears states, kinds, pad cells and nodes, but leaves the current position and the saved cursors
// alone. The current kind stays 0 until setTab is called for the current position, so callers that
// rebuild the tabs must set that position again.
void ItemSelectTabBar::reset() {
    for (std::int32_t p = 0; p < kTabs; ++p) {
        states[p] = TAB_HIDDEN;
        kinds[p] = 0;
        const std::size_t cell = cellIndex(p, 0);
        // cellIndex can answer -1 cast to size_t for a position outside the grid; without the test
        // the write would land far outside m_cells.
        if (cell != static_cast<std::size_t>(-1)) m_cells[cell] = 0;
        tabsShowNode(tabsTabChild(tabTop, "tabon", p), false);
        tabsShowNode(tabsTabChild(tabTop, "taboff", p), false);
    }
    currentKind = 0;
}

// Also makes the position shown, whatever its state was. If the list turns out empty, the next
// grid rebuild in tab mode lowers the current tab to the empty state.
void ItemSelectTabBar::setTab(std::int32_t position, std::int32_t kind) {
    if (!tabsValidTab(position)) return;
    kinds[position] = kind;
    setTabState(position, TAB_SHOWN);
    // The current kind is a copy of kinds[current], so it has to be updated here as well; the
    // other place that follows the cursor is updateInput, and that runs only on a move.
    if (position == current) currentKind = kind;
    const std::int32_t label = itemTabLabelImage(kind);
    for (const char* group : {"tabon", "taboff"}) {
        vantor::UINode* child = tabsTabChild(tabTop, group, position);
        vantor::UINode* text = child != nullptr ? child->findNode("text") : nullptr;
        if (vantor::UIImage* image = text != nullptr ? text->asImage() : nullptr)
            image->setImageNo(label, false);
    }
}

// Keeps three things in step: the stored state, the pad cell's flags and the visible nodes. An
// empty tab can still be reached by the cursor but not confirmed; a hidden one gets no flags at
// all. Any state other than shown or empty is treated as hidden.
void ItemSelectTabBar::setTabState(std::int32_t position, std::int32_t state) {
    if (!tabsValidTab(position)) return;
    states[position] = state;
    const std::size_t cell = cellIndex(position, 0);
    std::uint8_t flags = 0;
    if (state == TAB_SHOWN)
        flags = vantor::PAD_CELL_SELECTABLE | vantor::PAD_CELL_CONFIRMABLE;
    else if (state == TAB_EMPTY)
        flags = vantor::PAD_CELL_SELECTABLE;
    if (cell != static_cast<std::size_t>(-1)) m_cells[cell] = flags;
    if (state == TAB_SHOWN || state == TAB_EMPTY) {
        refreshTab(position);
    } else {
        tabsShowNode(tabsTabChild(tabTop, "tabon", position), false);
        tabsShowNode(tabsTabChild(tabTop, "taboff", position), false);
    }
}

// Shows the "taboff" node whatever the stored state is, so it would make a hidden position
// visible. setTabState calls it only for shown and empty tabs.
void ItemSelectTabBar::refreshTab(std::int32_t position) {
    if (!tabsValidTab(position)) return;
    tabsShowNode(tabsTabChild(tabTop, "taboff", position), true);
    tabsShowNode(tabsTabChild(tabTop, "tabon", position), position == current);
}

std::int32_t ItemSelectTabBar::updateInput(float frameTime) {
    lastResult = update(frameTime);
    if (lastResult == vantor::PAD_RESULT_MOVED) {
        // The old position is kept because both tabs need a redraw: the old one loses its "tabon"
        // node and the new one gains it. Refreshing only after current has changed makes both
        // comparisons come out right.
        const std::int32_t old = current;
        // The clamp keeps the index inside kinds and states, which have kTabs entries each.
        current = std::clamp(m_cursorColumn, 0, kTabs - 1);
        currentKind = kinds[current];
        refreshTab(old);
        refreshTab(current);
    }
    return lastResult;
}

std::int32_t* ItemSelectTabBar::savedCursor(std::int32_t position) {
    // The bound is the row count of cursors, 15, and not the five tab positions, so positions 5 to
    // 14 also have a cursor. Anything outside gives null, which callers must check.
    if (position < 0 || position >= static_cast<std::int32_t>(std::size(cursors))) return nullptr;
    return cursors[position];
}

// ---- Entries and the shown list ---------------------------------------------------------------

void ItemSelect::reloadItems() {
    // m_shown holds indices into this vector, so it is out of date from here until the rebuild
    // below.
    m_entries.clear();
    const auto appendBasket = [this] {
        vantor::ItemBasket& basket = vantor::itemBasket();
        basket.collectAllCount(m_entries);
        basket.important.collectAllCount(m_entries);
    };
    // The source kind picks the boxes to collect from. An unlisted kind leaves the list empty but
    // still runs the steps after the switch, so the grid, cursor and info panel drop the previous
    // source's items.
    switch (m_sourceKind) {
        case 0:
            appendBasket();
            break;
        case 1: {
            vantor::ItemContainer& container = vantor::itemContainer();
            container.collectAllCount(m_entries);
            container.material.collectAllCount(m_entries);
            container.important.collectAllCount(m_entries);
            break;
        }
        case 7:
        case 9:
            vantor::itemBoxGhost().collectAllCount(m_entries);
            break;
        case 8: {
            // Asked once before the party loop, since the answer holds for every slot.
            const bool worldMap = findGameModeViaManager(kTabsWorldMapModeType) != nullptr;
            std::int32_t number = 0;
            for (std::int32_t m = 0; m < vantor::kPartyMembers; ++m) {
                vantor::PartyMember* member = getPartyData(m);
                if (member == nullptr) continue;
                for (std::int32_t s = kTabsBattleSlotFirst; s <= kTabsBattleSlotLast; ++s) {
                    vantor::ItemInstance& unit = member->items[s];
                    if (unit.itemId < 0) continue;
                    if (worldMap && std::find(std::begin(kTabsWorldMapHiddenItems),
                                              std::end(kTabsWorldMapHiddenItems),
                                              unit.itemId) != std::end(kTabsWorldMapHiddenItems))
                        continue;
                    // The number counts listed units over the whole party and is not the slot. If
                    // a member has items only in slots 4 and 6, they get 0 and 1; empty or skipped
                    // slots use up no number. The entry is given the address of the member's own
                    // slot.
                    m_entries.emplace_back(kTabsBattleItemBox, number++, &unit, false);
                }
            }
            if (m_listKind != kTabsBattleOnlyList) appendBasket();
            break;
        }
        default:
            break;
    }
    // applySort rebuilds the shown list only when a sort key is set, and at that point an active
    // filter still counts. The filter is then switched off and the index rebuilt, so a reload ends
    // unfiltered with or without a sort key. The filter's values are kept.
    applySort();
    switchFilterOff();
    rebuildIndex();
    m_dirty = true;
    resetCursorState();
    if (m_info != nullptr) m_info->setItem(cursorItem2());
}

// An unknown kind changes nothing, because the table is checked before the tab bar is reset.
// Negative table values mean "keep the present setting" for source, context and tab mode.
void ItemSelect::setListKind(std::int32_t kind) {
    const ItemListKindTabs* tabs = itemListKindTabs(kind);
    if (tabs == nullptr) return;
    // Must come before the setTab calls: positions past the new tab count stay hidden instead of
    // keeping tabs of the previous kind.
    m_tabBar.reset();
    m_listKind = kind;
    for (std::int32_t p = 0; p < tabs->tabCount; ++p) m_tabBar.setTab(p, tabs->tabKinds[p]);
    if (tabs->sourceKind >= 0) m_sourceKind = tabs->sourceKind;
    if (tabs->tabContext >= 0) m_tabContext = tabs->tabContext;
    // Tab mode first: the reload's shown list follows it.
    if (tabs->tabMode >= 0) m_tabMode = tabs->tabMode != 0;
    // The reload reads the source kind, list kind, context and tab mode, so it has to follow all
    // the assignments above.
    if (tabs->reload) reloadItems();
    m_grid.setButtonEnabled(vantor::PAD_ACTIVE, true, "");
    m_tabBar.setButtonEnabled(vantor::PAD_ACTIVE, true, "");
}

void ItemSelect::setTabMode(bool on) {
    m_tabMode = on;
    refresh();
}

// Without tab mode the kind is 0, whatever the tab bar holds. rebuildIndex passes that 0 to
// itemMatchesTab, while matchesTabAndFilter leaves the tab test out.
std::int32_t ItemSelect::activeTabKind() const { return m_tabMode ? m_tabBar.currentKind : 0; }

// Has to run after any change to the entries, their order, the tab or the filter, since m_shown
// stores positions in m_entries and not items. It keeps the entries' order, so sorting happens on
// m_entries beforehand.
void ItemSelect::rebuildIndex() {
    m_shown.clear();
    const std::int32_t tabKind = activeTabKind();
    const bool discarding = currentStep() == STEP_DISCARD;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const vantor::ItemRef& entry = m_entries[i];
        if (entry.item == nullptr) continue;
        // While discarding, only basket and container entries are listed; battle items and entries
        // of other boxes drop out.
        if (discarding && entry.boxKind != kTabsBasketBox && entry.boxKind != kTabsContainerBox)
            continue;
        // In the basket-and-battle list a battle item needs at least one use left and a use type
        // from the menu table. The battle-only list does not apply this test.
        if (m_listKind == kTabsBasketAndBattleList && entry.boxKind == kTabsBattleItemBox) {
            const std::int32_t useType = vantor::ItemData::getItemUseType(entry.item->itemId);
            if (entry.item->uses < 1 ||
                std::find(std::begin(kTabsMenuUseTypes), std::end(kTabsMenuUseTypes), useType) ==
                    std::end(kTabsMenuUseTypes))
                continue;
        }
        if (!itemMatchesTab(tabKind, m_tabContext, entry.boxKind, entry.item->itemId)) continue;
        if (m_filterActive && !matchesFilter(*entry.item)) continue;
        m_shown.push_back(static_cast<std::int32_t>(i));
    }
    rebuildGrid();
}

void ItemSelect::rebuildGrid() {
    const auto n = static_cast<std::int32_t>(m_shown.size());
    // Rounds up to whole rows, with at least one. If kColumns were 4, 10 items would give (10 + 3)
    // / 4 = 3 rows and 0 items would give 1. Fewer items than a full row also narrow the grid, so
    // 2 items make a 2 by 1 grid.
    const std::int32_t rows = std::max(1, (n + kColumns - 1) / kColumns);
    m_gridRows = rows;
    const std::int32_t columns = n >= kColumns ? kColumns : std::max(n, 1);
    m_grid.setGridSize(columns, rows, kTabsSelectLabel);
    if (m_tabMode) {
        // The saved cursor may come from a longer list, for example before items were used up, so
        // it is clamped to the new grid after it is copied.
        if (const std::int32_t* saved = m_tabBar.savedCursor(m_tabBar.current)) {
            m_grid.m_cursorColumn = saved[0];
            m_grid.m_cursorRow = saved[1];
            m_grid.m_scrollTop = saved[2];
            m_grid.clampCursor();
        }
        m_tabBar.setTabState(m_tabBar.current,
                             n == 0 ? ItemSelectTabBar::TAB_EMPTY : ItemSelectTabBar::TAB_SHOWN);
    }
    // Only a grid of several rows can have a partly filled last row. Cells from index n on get no
    // flags, which keeps the cursor off places without an item. With several rows columns equals
    // kColumns, so both index formulas agree.
    if (rows > 1) {
        for (std::int32_t row = 0; row < rows; ++row) {
            for (std::int32_t column = 0; column < columns; ++column) {
                if (row * kColumns + column < n)
                    m_grid.enableCell(column, row);
                else
                    m_grid.m_cells[static_cast<std::size_t>(row * columns + column)] = 0;
            }
        }
    }
    // Clamping alone can leave the cursor on one of the cleared cells of the last row, so such a
    // cursor goes back to the first cell.
    if (!m_grid.isSelectable(m_grid.m_cursorColumn, m_grid.m_cursorRow)) {
        m_grid.m_cursorColumn = 0;
        m_grid.m_cursorRow = 0;
        m_grid.clampCursor();
    }
}

// ---- Sorting ----------------------------------------------------------------------------------

void ItemSelect::sortBy(std::int32_t key) {
    sortItemEntries(m_entries, key, sortCategory);
    rebuildIndex();
}

// A key of -1 means no sort was chosen. The index is then not rebuilt, so callers that need a
// fresh list call rebuildIndex themselves.
void ItemSelect::applySort() {
    if (sortKey != -1) sortBy(sortKey);
}

void ItemSelect::useCategoryValueSort() {
    tabsFillSortList(m_sortList.get(), kTabsCategoryValueSortOptions);
    // Read by enterSort, which then places the list at the smaller y offset. It is set before the
    // layout check, so it holds even without a layout.
    m_categoryValueVariant = true;
    vantor::UINode* root = tabsRootOf(m_layout);
    if (root == nullptr) return;
    tabsShowNode(root->findNode("under_count_window"), false);
    tabsShowNode(root->findNode("under_confirm_window"), false);
}

void ItemSelect::useShortSortList() { tabsFillSortList(m_sortList.get(), kTabsShortSortOptions); }

void ItemSelect::enterSort() {
    if (m_sortList == nullptr) return;
    // The list opens on the side with room: a window in the left half at x 40 gets it at 390, one
    // in the right half at x 700 gets it at 600.
    const std::int32_t x = m_x < kHalfWidth ? m_x + kTabsSortRightX : m_x + kTabsSortLeftX;
    const std::int32_t y = m_y + (m_categoryValueVariant ? kTabsSortCategoryValueY : kTabsSortY);
    m_sortList->setMenuPosition(static_cast<float>(x), static_cast<float>(y));
    m_sortList->setShown(true);
    m_sortList->setActive(true);
    // A result left from the last visit would otherwise be taken by updateSort as a new answer.
    m_sortList->clearResult();
    if (sortKey != -1) m_sortList->setCursorByValue(sortKey);
    m_dirty = true;
    cursorHighlight = false;
}

std::int32_t ItemSelect::updateSort(float) {
    // A window without a sort list counts as cancelled, so the step ends at once. It also means
    // the decided branch can use the list without a null check.
    const std::int32_t answer =
        m_sortList != nullptr ? m_sortList->result : BalloonSelect::RESULT_CANCELLED;
    if (answer == BalloonSelect::RESULT_DECIDED) {
        sortKey = m_sortList->getSelectedValue();
        // The list stays open: the player may sort again at once.
        m_sortList->setActive(true);
        // The result must be cleared, or the same decision would sort again on the next update.
        m_sortList->clearResult();
        sortBy(sortKey);
        m_dirty = true;
        m_result = RESULT_HANDLED;
        return 0;
    }
    if (answer != BalloonSelect::RESULT_CANCELLED) return 0;
    if (m_sortList != nullptr) {
        m_sortList->setActive(false);
        m_sortList->setShown(false);
    }
    cursorHighlight = true;
    m_dirty = true;
    // When sorting was opened from discarding, moving or the full-basket step, 2 is returned and
    // the step is not replaced here; otherwise browsing takes over and 0 is returned.
    if (m_originStep == STEP_DISCARD || m_originStep == STEP_MOVE ||
        m_originStep == STEP_BASKET_FULL)
        return 2;
    replaceStep(STEP_BROWSE);
    return 0;
}

// ---- Filter -----------------------------------------------------------------------------------

bool ItemSelect::matchesFilter(const vantor::ItemInstance& item) const {
    if (m_filter.category >= 0) {
        std::int32_t slot = 0;
        if (!vantor::ItemData::findItemCategory(item.itemId, m_filter.category, slot)) return false;
    }
    if (m_filter.baseKind >= 0 && vantor::ItemData::getItemBase(item.itemId) != m_filter.baseKind)
        return false;
    if (m_filter.trait >= 0 && std::find(std::begin(item.traits), std::end(item.traits),
                                         m_filter.trait) == std::end(item.traits))
        return false;
    if (m_filter.item >= 0 && item.itemId != m_filter.item) return false;
    return true;
}

// Used to gather filter candidates. It tests the filter values whether or not the filter is
// active, so the choices follow values still being edited in the panel.
bool ItemSelect::matchesTabAndFilter(const vantor::ItemRef& entry) const {
    if (entry.item == nullptr) return false;
    if (m_tabMode &&
        !itemMatchesTab(m_tabBar.currentKind, m_tabContext, entry.boxKind, entry.item->itemId))
        return false;
    return matchesFilter(*entry.item);
}

void ItemSelect::applyFilter() {
    // Sorting rebuilds the index with the old flag, so the second rebuild after setting the flag
    // is what brings the filter into the list, and the only one when no sort key is set.
    applySort();
    m_filterActive = true;
    rebuildIndex();
    m_dirty = true;
    resetCursorState();
    if (m_info != nullptr) m_info->setItem(cursorItem2());
}

void ItemSelect::switchFilterOff() {
    m_filterActive = false;
    m_dirty = true;
}

// Changes only the values. The active flag and the shown list stay as they are until the filter is
// applied or the list is rebuilt.
void ItemSelect::resetFilter() {
    m_filter.category = -1;
    m_filter.baseKind = -1;
    m_filter.unusedA = -1;
    m_filter.unusedB = -1;
    m_filter.trait = -1;
    m_filter.item = -1;
    // The category and kind lists keep their lines.
    m_filter.lines[2] = 0;
    m_filter.lines[3] = 0;
    m_filter.lines[4] = 0;
}

void ItemSelect::refreshFilterTexts() {
    vantor::UINode* root = tabsRootOf(m_filterLayout);
    if (root == nullptr) return;
    tabsSetNodeText(root, "category/value",
                    tabsFilterText(m_filter.category, vantor::itemCategoryName(m_filter.category)));
    tabsSetNodeText(root, "kind/value",
                    tabsFilterText(m_filter.baseKind, vantor::itemKindName(m_filter.baseKind)));
    tabsSetNodeText(root, "potential/value",
                    tabsFilterText(m_filter.trait, vantor::ItemData::getTraitName(m_filter.trait)));
    tabsSetNodeText(root, "item/value",
                    tabsFilterText(m_filter.item, vantor::ItemData::getItemName(m_filter.item)));
}

void ItemSelect::enterFilter() {
    // A panel from an earlier visit is released before the pointer is replaced, so only one filter
    // layout exists at a time.
    vantor::defaultHeapDestroy(m_filterLayout, m_layoutHeap);
    m_filterLayout = vantor::defaultHeapNew<vantor::UIDataBase>(m_layoutHeap);
    if (m_filterLayout != nullptr) m_filterLayout->load(kFilterLayoutPath);
    if (vantor::UIMenu* menu = tabsFilterMenu(m_filterLayout)) {
        menu->setActive(false);
        menu->setVisible(false);
    }
    if (vantor::UISelector* selector = tabsFilterSelector(m_filterLayout)) {
        selector->setInputEnabled(true);
        selector->padController.setButtonEnabled(vantor::PAD_CONFIRM, true, "Confirm");
        selector->padController.setButtonEnabled(vantor::PAD_CANCEL, true, "Return");
        selector->clearSelection();
    }
    // The filter values survive closing the panel, so the freshly loaded layout has to be filled
    // with them.
    refreshFilterTexts();
}

std::int32_t ItemSelect::updateFilter(float) {
    vantor::UISelector* selector = tabsFilterSelector(m_filterLayout);
    // If the selector is missing the step is treated as cancelled, so the player is not left in a
    // panel that cannot answer. Past the confirmed test below, the selector is therefore never
    // null.
    const std::int32_t answer =
        selector != nullptr ? selector->getInputResult() : vantor::PAD_RESULT_CANCELLED;
    if (answer == vantor::PAD_RESULT_CANCELLED) {
        // The values stay for the next time; the filter-active flag is left as it is.
        vantor::defaultHeapDestroy(m_filterLayout, m_layoutHeap);
        // The filter helpers take a null pointer to mean no panel, so it must not keep the
        // released address.
        m_filterLayout = nullptr;
        cursorHighlight = true;
        m_dirty = true;
        replaceStep(STEP_BROWSE);
        return 0;
    }
    if (answer != vantor::PAD_RESULT_CONFIRMED) return 0;
    const std::int32_t option = tabsSelectorOption(*selector);
    selector->clearSelection();
    if (option == kTabsOptionClear) {
        resetFilter();
        refreshFilterTexts();
    } else if (option == kTabsOptionApply) {
        vantor::defaultHeapDestroy(m_filterLayout, m_layoutHeap);
        m_filterLayout = nullptr;
        applyFilter();
        m_result = RESULT_HANDLED;
        cursorHighlight = true;
        replaceStep(STEP_BROWSE);
    } else if (option >= kTabsFieldCategory && option <= kTabsFieldItem) {
        // Options 0 to 3 have the same numbers as the fields, so the option is stored directly and
        // picks the field in the choice step.
        m_filter.field = option;
        pushStep(STEP_FILTER_CHOICE);
    }
    return 0;
}

void ItemSelect::enterFilterChoice() {
    // Cleared before the early return, so a failed entry leaves no candidates from the field
    // edited before.
    m_filter.candidates.clear();
    vantor::UIMenu* menu = tabsFilterMenu(m_filterLayout);
    std::int32_t* field = tabsFilterField(m_filter, m_filter.field);
    if (menu == nullptr || field == nullptr) return;
    // The panel's selector waits while the field's list has the input.
    if (vantor::UISelector* selector = tabsFilterSelector(m_filterLayout))
        selector->setInputEnabled(false);
    menu->setVisible(true);
    menu->setActive(true);
    menu->clearItems();
    menu->clearInputResult();
    // The root needs no check here: a non-null menu was found through it.
    vantor::UINode* format = tabsRootOf(m_filterLayout)->findNode("lf_default");
    // "None" comes first and stands for -1. A candidate is added only when its line became a menu
    // item, which keeps line i and candidates[i] together; updateFilterChoice depends on that.
    if (tabsAddFilterLine(*m_filterLayout, *menu, format, kTabsNoneText))
        m_filter.candidates.push_back(-1);

    // The edited field does not restrict its own candidates.
    const std::int32_t kept = *field;
    *field = -1;
    std::vector<bool> present;
    std::int32_t range = 0;
    switch (m_filter.field) {
        case kTabsFieldCategory:
            range = kTabsFilterCategories;
            break;
        case kTabsFieldBaseKind:
            range = kTabsFilterBaseKinds;
            break;
        case kTabsFieldTrait:
            range = vantor::ItemData::kTraits;
            break;
        default:
            range = vantor::ItemData::kItems;
            break;
    }
    present.assign(static_cast<std::size_t>(range), false);
    const auto mark = [&present, range](std::int32_t value) {
        // Drops negative values, such as those of unused slots, and values past the field's range,
        // which would index outside the vector.
        if (value >= 0 && value < range) present[static_cast<std::size_t>(value)] = true;
    };
    // Goes through all entries and not the shown list, since an active filter could already hide
    // values the player may want to change to.
    for (const vantor::ItemRef& entry : m_entries) {
        if (!matchesTabAndFilter(entry)) continue;
        const std::int32_t id = entry.item->itemId;
        switch (m_filter.field) {
            case kTabsFieldCategory:
                for (std::int32_t slot = 0; slot < 4; ++slot)
                    mark(vantor::ItemData::getItemCategory(id, slot));
                break;
            case kTabsFieldBaseKind:
                mark(vantor::ItemData::getItemBase(id));
                break;
            case kTabsFieldTrait:
                for (const std::int16_t trait : entry.item->traits) mark(trait);
                break;
            default:
                mark(id);
                break;
        }
    }
    *field = kept;

    for (std::int32_t value = 0; value < range; ++value) {
        if (!present[static_cast<std::size_t>(value)]) continue;
        std::string name;
        switch (m_filter.field) {
            case kTabsFieldCategory:
                name = tabsFilterText(value, vantor::itemCategoryName(value));
                break;
            case kTabsFieldBaseKind:
                name = tabsFilterText(value, vantor::itemKindName(value));
                break;
            case kTabsFieldTrait:
                // The continue belongs to the value loop: an item's trait or name that is not
                // fully known gets neither a line nor a candidate, even when a carried item has
                // it.
                if (getPotentialKnowledge(value) < kTabsFullKnowledge) continue;
                name = tabsFilterText(value, vantor::ItemData::getTraitName(value));
                break;
            default:
                if (getItemKnowledge(value) < kTabsFullKnowledge) continue;
                name = tabsFilterText(value, vantor::ItemData::getItemName(value));
                break;
        }
        if (tabsAddFilterLine(*m_filterLayout, *menu, format, name))
            m_filter.candidates.push_back(value);
    }
    // Comes after the last line is added and before the remembered cursor is set, so the cursor is
    // placed on the finished list.
    menu->syncItemCount(kTabsSelectLabel);
    if (const std::int32_t* line = tabsFilterLine(m_filter, m_filter.field))
        menu->setCursorIndex(*line);
}

std::int32_t ItemSelect::updateFilterChoice(float) {
    vantor::UIMenu* menu = tabsFilterMenu(m_filterLayout);
    std::int32_t* field = tabsFilterField(m_filter, m_filter.field);
    // If the menu or the field is missing, the step counts as cancelled and still reaches the code
    // that gives the selector its input back.
    const std::int32_t answer = menu != nullptr && field != nullptr
                                    ? menu->getInputResult()
                                    : vantor::UI_MENU_RESULT_CANCELLED;
    if (answer != vantor::UI_MENU_RESULT_DECIDED && answer != vantor::UI_MENU_RESULT_CANCELLED)
        return 0;
    // The step ends with 2 when cancelled and 1 when decided. A decided line without a candidate
    // also ends with 1, but leaves the field as it was.
    std::int32_t finished = 2;
    if (answer == vantor::UI_MENU_RESULT_DECIDED) {
        const std::int32_t line = menu->getCursorIndex();
        if (line >= 0 && static_cast<std::size_t>(line) < m_filter.candidates.size()) {
            *tabsFilterLine(m_filter, m_filter.field) = line;
            *field = m_filter.candidates[static_cast<std::size_t>(line)];
            // Only the panel's texts change here; the item list follows when the apply option is
            // chosen.
            refreshFilterTexts();
        }
        finished = 1;
    }
    if (menu != nullptr) {
        menu->setActive(false);
        menu->setVisible(false);
        menu->clearInputResult();
    }
    // Undoes the block set in enterFilterChoice, for a decision and a cancel alike. Without it the
    // panel would stop reacting once a choice list closes.
    if (vantor::UISelector* selector = tabsFilterSelector(m_filterLayout)) {
        selector->setInputEnabled(true);
        selector->clearSelection();
    }
    return finished;
}
