// The item selection window: the stacks of a box (or a list its user gives) in a grid of five
// columns and five visible rows, with tabs, nine sort keys and a filter panel, marking of stacks
// within a maximum count and a capacity (with per-stack counts and drag marking), confirm mode,
// and its own sub-steps that discard stacks, move them between basket and container, settle an
// overflowing basket and open the bookmark window.
//
// The user owns the window: configures it, shows it, and every frame calls updateInput, update
// and draw (or drawList and drawOverlays), then reads getResult (-1 nothing, 0 decided,
// 1 cancelled, 2 handled by the window) and the marked entries or the stack under the cursor.
// Entries name box slots: they hold until a box changes behind the window's back. Cursor
// positions are grid positions (row x 5 + column) into the shown list, which maps them to
// entries. Game thread only.
//
// Files: item_select.cpp (life cycle, configuration, browse and detail steps, frame),
// item_select_tabs.cpp (tab bar, shown list, grid size, sorting, filter panel),
// item_select_rules.cpp (marking, confirm mode, counts, bulk and box operations),
// item_select_steps.cpp (submenu, discard, move, basket full, messages, bookmark window),
// item_select_draw.cpp (cells, side windows, scroll bar, drawing).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/input/pad_controller.h"
#include "data/items/item_instance.h"
#include "widgets/items/item_select_tab_bar.h"

namespace mgfx {
class IMemoryAllocator;
}
namespace vantor {
class ItemBox;
class UIDataBase;
class UINode;
}  // namespace vantor

class Balloon;
class BalloonSelect;
class ItemInfo;
class WidgetClipWindow;
template <class T>
class UtilMode;

// The filter panel's values (-1: the field does not restrict) and the panel's choice state.
struct ItemFilterState {
    std::int32_t category = -1;
    std::int32_t baseKind = -1;
    std::int32_t unusedA = -1;  // honoured by the test, never set
    std::int32_t unusedB = -1;  // honoured by the test, never set
    std::int32_t trait = -1;
    std::int32_t item = -1;
    // Remembered choice-list lines: category, base kind, an unread slot, trait, item.
    std::int32_t lines[5] = {0, 0, 0, 0, 0};
    // The field being edited: 0 category, 1 base kind, 2 trait, 3 item.
    std::int32_t field = 0;
    // The open choice list's values, the first one -1 ("None").
    std::vector<std::int32_t> candidates;
};

class ItemSelect {
public:
    static constexpr const char* kLayoutPath = "Saves/ui/z64_cabinet/uil_z64_cabinet.xml";
    static constexpr const char* kFilterLayoutPath = "Saves/ui/z64_cabinet/uil_z64_item_filter.xml";

    static constexpr std::int32_t RESULT_NONE = -1;
    static constexpr std::int32_t RESULT_DECIDED = 0;
    static constexpr std::int32_t RESULT_CANCELLED = 1;
    static constexpr std::int32_t RESULT_HANDLED = 2;

    enum Step : std::int32_t {
        STEP_BROWSE = 0,
        STEP_SUBMENU = 1,
        STEP_SORT = 2,
        STEP_DISCARD = 3,
        STEP_MOVE = 4,
        STEP_BASKET_FULL = 5,
        STEP_NO_SPACE = 6,
        STEP_DETAIL = 7,
        STEP_FILTER = 8,
        STEP_FILTER_CHOICE = 9,
        STEP_BOOKMARK = 10,
    };

    static constexpr std::int32_t kColumns = 5;
    static constexpr std::int32_t kVisibleRows = 5;
    static constexpr std::int32_t kCells = kColumns * kVisibleRows;
    static constexpr std::size_t kReserve = 512;
    static constexpr std::int32_t kStartX = 75;
    static constexpr std::int32_t kStartY = 216;
    // Half the layout's width: the sort list opens right of a window left of it.
    static constexpr std::int32_t kHalfWidth = 640;

    // Pad buttons read by the steps.
    static constexpr std::uint32_t kSortButton = 3;
    static constexpr std::uint32_t kBookmarkButton = 10;
    static constexpr std::uint32_t kConfirmModeButton = 11;
    // The event after which "Encyclopedia Entry" is offered.
    static constexpr std::int32_t kEncyclopediaEvent = 184;

    // Sound effects.
    static constexpr std::int32_t kSeDecide = 256;
    static constexpr std::int32_t kSeRefused = 258;
    static constexpr std::int32_t kSeOpen = 260;
    static constexpr std::int32_t kSeConfirmMode = 261;
    static constexpr std::int32_t kSeToggle = 268;

    // Seconds the decide button must be held before a move drags the marking along.
    static constexpr float kDragHoldSeconds = 0.25f;
    // The count controller's first-repeat delay, restarted by a drag.
    static constexpr float kRepeatDelay = 0.5f;

    static constexpr const char* kDiscardQuestion = "Really discard items?";
    static constexpr const char* kMoveQuestion = "Really move items?";
    static constexpr const char* kNoSpaceText = "No space in destination.";
    static constexpr const char* kBasketFullText =
        "Basket is full. Please discard items to make space.";

    // fadeInNow: plays the fade-in at once.
    explicit ItemSelect(bool fadeInNow);
    virtual ~ItemSelect();
    ItemSelect(const ItemSelect&) = delete;
    ItemSelect& operator=(const ItemSelect&) = delete;

    // Whether the entry at the grid position may take the toggle value; true.
    virtual bool canToggle(std::int32_t position, bool willSelect);
    // Runs when a grid-step frame ends with a changed marking and confirm mode off; nothing.
    virtual void onSelectionChanged() {}

    // --- Configuration (item_select.cpp) ---
    // result := -1; unless forced, nothing more when unchanged; active := shown; dirty; grid and
    // tab-bar button 0 enabled; "feed" follows.
    void setShown(bool shown, bool force = false);
    void setShownAndDrawn(bool value);
    // Places "top"; refreshes the submenu's visibility; flushes a pending redraw.
    void setPosition(std::int32_t x, std::int32_t y);
    // Not owned; null detaches. The detail window follows the cursor item.
    void attachItemInfo(ItemInfo* info);
    void setSource(std::int32_t kind);
    // Entries from the source's boxes (item_select_tabs.cpp holds the source table).
    void reloadItems();
    // List kind 4; tabs reset, tab mode off; entries := a copy of the list.
    void setItems(const std::vector<vantor::ItemRef>& items);
    // The basket's and then the container's stacks of each id, in id order; the count listed.
    std::int32_t fillFromBoxes(const std::vector<std::int32_t>& itemIds, bool fromBasket,
                               bool fromContainer);
    void setSelectMode(std::int32_t mode, std::int32_t maximum);
    // Maximum := the used slots of the new-item box.
    void setSelectModeForNewItems(std::int32_t mode);
    // A negative limit becomes the entries' total (important items and books count 0 when
    // excluded).
    void setCapacityTotal(std::int32_t limit, bool excludeImportant);
    // Filter off; shown list rebuilt; dirty.
    void refresh();
    void fadeIn();
    void fadeOut();
    bool isHidden();
    bool isFading();

    // --- Frame (item_select.cpp) ---
    bool updateInput(float frameTime);
    bool update(float frameTime);

    // --- Results and reads (item_select.cpp) ---
    std::int32_t getResult() const { return m_result; }
    bool isCancelled() const;
    // The entry under the cursor; null beyond the shown list.
    vantor::ItemRef* cursorItem();
    vantor::ItemInstance* cursorItem2();
    // The entry index under the cursor; -1 when none.
    std::int32_t cursorListIndex() const;
    // The entry index shown at a grid position (row x 5 + column); -1 when none.
    std::int32_t entryAtPosition(std::int32_t position) const;
    // The grid position showing an entry; -1 when it is not shown.
    std::int32_t positionOfEntry(std::int32_t entryIndex) const;
    std::int32_t cursorPosition() const;
    // Clears the list and appends every selected entry in entry order; the count.
    std::int32_t collectSelected(std::vector<vantor::ItemRef>& out) const;
    // Copies of the selected items with their selected counts as stack counts; the count.
    std::int32_t collectSelectedItems(std::vector<vantor::ItemInstance>& out) const;
    // Selected entries (every flag set).
    std::int32_t selectedEntryCount() const;
    // Selected entries, container important items and books left out.
    std::int32_t selectedCount() const;
    // Sum of selected counts (container important items and books left out while excluded).
    std::int32_t selectedTotal() const;
    // The window's balloon message (one page, replacing any before).
    void showMessage(const char* text);

    // --- Tabs, shown list, sorting, filter (item_select_tabs.cpp) ---
    void setListKind(std::int32_t kind);
    void setTabMode(bool on);
    void rebuildIndex();
    void rebuildGrid();
    void sortBy(std::int32_t key);
    void applySort();
    void useCategoryValueSort();
    void useShortSortList();
    bool matchesFilter(const vantor::ItemInstance& item) const;
    bool matchesTabAndFilter(const vantor::ItemRef& entry) const;
    // Sort by the stored key, filter active, rebuilt, cursor (0, 0), confirm mode off.
    void applyFilter();
    // Filter inactive; dirty (the values stay).
    void switchFilterOff();
    // Every filter value -1 and the trait and item lines 0.
    void resetFilter();
    // The tab kind the shown list uses: the current one in tab mode, else 0.
    std::int32_t activeTabKind() const;

    // --- Marking and confirm mode (item_select_rules.cpp) ---
    bool toggleAt(std::int32_t position);
    // limit -1: none.
    bool dragSelect(std::int32_t fromPosition, std::int32_t limit);
    bool canSetConfirmMode(bool on) const;
    bool setConfirmMode(bool on);
    void autoConfirm();
    // The bulk operations' switch into confirm mode.
    void applyBulkConfirm();
    void updateCountInput();
    void editCount(float frameTime);
    void setAllSelected(bool value);
    void clearSelection();
    void unselectCursor();
    void selectBySerial(const std::vector<vantor::ItemRef>& refs);
    void preselectItems(const std::vector<vantor::ItemInstance>& items);
    void disableBySerial(const std::vector<vantor::ItemRef>& refs);
    void selectNew();
    void enforceLimits();
    void resetEntryCount(std::int32_t entryIndex);
    void setPageButtonsDisabled(bool value);
    void setConfirmButtonDisabled(bool value);
    // Room left: capacity minus total with a capacity above 0, else maximum minus count.
    std::int32_t roomLeft() const;
    // Whether the selection has reached its limit (capacity or maximum).
    bool isSelectionFull() const;

    // --- Box operations (item_select_rules.cpp) ---
    void removeEntry(std::int32_t entryIndex);
    void consumeSelected();
    void consumeSelectedInBasket(bool updateCounts);
    void removeSelectedEntries();
    void removeUsedUp();
    void removeBasketEntries();
    // Box kind 0, 1 or 10: 0; another kind: -2 and nothing added.
    std::int32_t addSelectedToBox(std::int32_t boxKind, bool useSelectedCounts);
    void swapIntoBasket(const std::vector<vantor::ItemRef>& items);
    std::int32_t collectUnselectedNew(std::vector<vantor::ItemRef>& out) const;
    void registerKnowledge();
    // Source kind 9 only: stores the marked new items, or sets up the basket-full step.
    void takeNewItems();

    // --- Drawing (item_select_draw.cpp) ---
    void draw();
    void drawList();
    void drawOverlays();
    // Clears the dirty flag and refreshes the cells, side windows and scroll bar.
    void redraw();
    void updateCells();
    void updateWindows();
    void updateScrollBar();

    // --- State reads ---
    std::vector<vantor::ItemRef>& entries() { return m_entries; }
    const std::vector<vantor::ItemRef>& entries() const { return m_entries; }
    const std::vector<std::int32_t>& shownList() const { return m_shown; }
    vantor::VNPadController& grid() { return m_grid; }
    const vantor::VNPadController& grid() const { return m_grid; }
    vantor::VNPadControllerNo& countPad() { return m_countPad; }
    ItemSelectTabBar& tabBar() { return m_tabBar; }
    const ItemSelectTabBar& tabBar() const { return m_tabBar; }
    ItemFilterState& filter() { return m_filter; }
    const ItemFilterState& filter() const { return m_filter; }
    bool filterActive() const { return m_filterActive; }
    // The current step's id; -1 when none.
    std::int32_t currentStep() const;
    // Entries on the step stack.
    std::size_t stepDepth() const;
    std::int32_t listKind() const { return m_listKind; }
    std::int32_t sourceKind() const { return m_sourceKind; }
    std::int32_t tabContext() const { return m_tabContext; }
    std::int32_t selectMode() const { return m_selectMode; }
    std::int32_t maximum() const { return m_maximum; }
    std::int32_t capacity() const { return m_capacity; }
    bool excludeImportant() const { return m_excludeImportant; }
    bool isActive() const { return m_active; }
    bool isConfirmMode() const { return m_confirmMode; }
    bool isDirty() const { return m_dirty; }
    bool tabMode() const { return m_tabMode; }
    bool categoryValueVariant() const { return m_categoryValueVariant; }
    bool pageButtonsLocked() const { return m_pageButtonsLocked; }
    bool decideLocked() const { return m_decideLocked; }
    bool isDialogOpen() const { return m_dialogOpen; }
    bool isFadedIn() const { return m_fadeState; }
    std::int32_t x() const { return m_x; }
    std::int32_t y() const { return m_y; }
    ItemInfo* itemInfo() const { return m_info; }
    vantor::UIDataBase* layout() const { return m_layout; }
    vantor::UIDataBase* filterLayout() const { return m_filterLayout; }
    Balloon* balloon() const { return m_balloon.get(); }
    BalloonSelect* sortList() const { return m_sortList.get(); }
    BalloonSelect* confirmList() const { return m_confirmList.get(); }
    BalloonSelect* submenuList() const { return m_submenuList.get(); }
    WidgetClipWindow* clipWindow() const { return m_clipWindow.get(); }
    const std::vector<std::pair<std::string, std::int32_t>>& submenuOptions() const {
        return m_submenuOptions;
    }

    // --- Flags the users set ---
    bool drawn = false;
    bool sortEnabled = false;
    bool submenuEnabled = false;
    bool noTransfers = false;
    bool decideSound = true;
    bool equipmentIcons = false;
    bool battleItemIcons = false;
    bool likeMarks = false;
    bool newMarks = false;
    bool cursorHighlight = true;
    std::int32_t likedBy = -1;
    // The category shown as category points; -1 none.
    std::int32_t categoryPoints = -1;
    // The sort key applySort uses; -1 none.
    std::int32_t sortKey = -1;

    // The category sort key 8 compares, shared by every window; -1 at each construction.
    static std::int32_t sortCategory;

protected:
    // --- Steps (enter and update of each; item_select.cpp, _tabs.cpp, _steps.cpp) ---
    void enterBrowse();
    std::int32_t updateBrowse(float frameTime);
    void enterSubmenu();
    std::int32_t updateSubmenu(float frameTime);
    void enterSort();
    std::int32_t updateSort(float frameTime);
    void enterDiscard();
    std::int32_t updateDiscard(float frameTime);
    void enterMove();
    std::int32_t updateMove(float frameTime);
    void enterBasketFull();
    std::int32_t updateBasketFull(float frameTime);
    void enterNoSpace();
    std::int32_t updateNoSpace(float frameTime);
    void enterDetail();
    std::int32_t updateDetail(float frameTime);
    void enterFilter();
    std::int32_t updateFilter(float frameTime);
    void enterFilterChoice();
    std::int32_t updateFilterChoice(float frameTime);
    void enterBookmark();
    std::int32_t updateBookmark(float frameTime);

    // Step-machine helpers (item_select.cpp).
    void pushStep(std::int32_t step);
    void replaceStep(std::int32_t step);
    // The step current before step 7 took the input, restored when it ends.
    void enterDetailFrom(std::int32_t step);
    // Whether the attached detail window wants the input (state other than 0).
    bool detailBusy();
    // Cursor to (0, 0), confirm mode off, decide latch and hold time cleared.
    void resetCursorState();
    // The filter panel's four value texts (item_select_tabs.cpp).
    void refreshFilterTexts();
    // Empties the confirm list and gives it "Yes" and "No" (item_select_steps.cpp).
    void prepareConfirmList(const char* title, std::int32_t placement, bool placeAt, float listX,
                            float listY);
    // Origin step, decide hold and latch cleared, count input refreshed (grid steps' enter).
    void beginGridStep(std::int32_t step);
    // Closes the dialog: balloon reset, confirm list hidden and inactive.
    void closeDialog();
    // The free slots of the move step's destination.
    std::int32_t destinationFreeSlots() const;
    // The box of a box kind (null for kinds without one).
    static vantor::ItemBox* boxOfKind(std::int32_t boxKind);

    std::int32_t m_gridRows = 1;
    std::vector<vantor::ItemRef> m_entries;
    std::vector<std::int32_t> m_shown;
    vantor::VNPadController m_grid;
    vantor::VNPadControllerNo m_countPad;
    vantor::UIDataBase* m_layout = nullptr;  // owned
    mgfx::IMemoryAllocator* m_layoutHeap = nullptr;
    std::unique_ptr<Balloon> m_balloon;
    std::int32_t m_listKind = 0;
    std::int32_t m_sourceKind = 0;
    std::int32_t m_selectMode = 0;
    bool m_active = false;
    bool m_confirmMode = false;
    bool m_dirty = false;
    bool m_layoutMoved = false;
    std::int32_t m_maximum = 1;
    std::int32_t m_capacity = 0;
    bool m_excludeImportant = false;
    bool m_pageButtonsLocked = false;
    bool m_categoryValueVariant = false;
    std::int32_t m_x = kStartX;
    std::int32_t m_y = kStartY;
    bool m_fadeState = false;
    std::int32_t m_savedSelectMode = 0;
    std::int32_t m_savedMaximum = 1;
    std::unique_ptr<UtilMode<ItemSelect>> m_steps;
    std::unique_ptr<BalloonSelect> m_confirmList;
    std::unique_ptr<BalloonSelect> m_submenuList;
    std::unique_ptr<BalloonSelect> m_sortList;
    vantor::UIDataBase* m_filterLayout = nullptr;  // owned while the panel is open
    std::unique_ptr<WidgetClipWindow> m_clipWindow;
    std::vector<std::pair<std::string, std::int32_t>> m_submenuOptions;
    bool m_dialogOpen = false;
    std::int32_t m_originStep = 0;
    ItemSelectTabBar m_tabBar;
    vantor::UINode* m_tabTop = nullptr;
    bool m_tabInput = true;
    bool m_tabMode = false;
    std::int32_t m_tabContext = 2;
    ItemInfo* m_info = nullptr;
    float m_holdTime = 0.0f;
    bool m_decideLatch = false;
    bool m_toggleValue = true;
    bool m_submenuHidden = false;
    bool m_decideLocked = false;
    ItemFilterState m_filter;
    bool m_filterActive = false;
    std::int32_t m_detailReturn = 0;
    std::int32_t m_result = RESULT_NONE;
    // Step 4 came back from step 6 (the full destination's message).
    bool m_fromNoSpace = false;
};
