// The container screen: a menu of the item types stored in the workshop container (one row per
// item id with its total count), split by five tabs and sorted by id or by count, with a small
// panel showing the type under the cursor. Choosing a row, or "All", opens the item selection
// window on the matching stacks with the detail window following its cursor. The screen never
// moves items: its owner reads the current step and the stack under the window's cursor, and
// calls relist after it changed the container.
//
// Driven like a widget: updateInput, update and draw every frame; the owner closes the screen
// when isMenuCancelled answers true. The sort mode is one value for the whole run (not saved):
// each screen starts with it and writes its own back when destroyed. Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "data/items/item_instance.h"
#include "widgets/items/item_select_tab_bar.h"

namespace mgfx {
class IMemoryAllocator;
}
namespace vantor {
class UIDataBase;
class UIMenu;
class UINode;
}  // namespace vantor

class BalloonSelect;
class ContainerItemInfo;
class ItemInfo;
class ItemSelect;
template <class T>
class UtilMode;

class ContainerSelect {
public:
    static constexpr const char* kLayoutPath = "Saves/ui/z64_cabinet/uil_z64_container.xml";

    enum Step : std::int32_t {
        STEP_MENU = 0,
        STEP_SORT = 1,
        STEP_ONE_ITEM = 2,
        STEP_ALL = 3,
    };
    static constexpr std::int32_t SORT_BY_ID = 0;
    static constexpr std::int32_t SORT_BY_COUNT = 1;

    // Item ids the menu looks at.
    static constexpr std::int32_t kLastItemId = 946;
    // Pad buttons of step 0.
    static constexpr std::uint32_t kAllButton = 10;
    static constexpr std::uint32_t kSortButton = 3;
    static constexpr std::int32_t kSeDecide = 256;
    static constexpr std::int32_t kSeOpen = 260;
    // The sort list's place from the menu node's.
    static constexpr float kSortListDx = 60.0f;
    static constexpr float kSortListDy = 140.0f;
    // The quality of the item type the panel shows.
    static constexpr float kProbeQuality = 50.0f;

    struct Entry {
        std::int32_t itemId = 0;
        std::int32_t total = 0;
    };

    // The sort mode every new screen starts with (0 at start-up).
    static std::int32_t processSortMode;

    ContainerSelect();
    virtual ~ContainerSelect();
    ContainerSelect(const ContainerSelect&) = delete;
    ContainerSelect& operator=(const ContainerSelect&) = delete;

    // Whether an item id may appear in the menu; true.
    virtual bool acceptsItem(std::int32_t itemId);
    // Whether "All" opens the full list; true.
    virtual bool allowsAll();

    void update(float dt);
    void updateInput(float frameTime);
    // Layout, panel, sort list, the window's list, the detail window, the window's overlays.
    void draw();
    void setPosition(std::int32_t x, std::int32_t y);
    void fadeIn(bool withWindows);
    void fadeOut(bool withWindows);
    // Step 0 is current and the menu was cancelled: the owner closes the screen.
    bool isMenuCancelled() const;
    // The older name of isMenuCancelled (the menu was left).
    bool isMenuDecided() const { return isMenuCancelled(); }
    // Fills the selection window again while step 2 or 3 is current, keeping its cursor.
    void relist();

    // The entries of the current tab, then the sorted menu rows.
    void rebuildMenu();
    void collectEntries(std::int32_t tabKind);

    // --- State reads ---
    // The current step's id; -1 when none.
    std::int32_t currentStep() const;
    const std::vector<Entry>& entries() const { return m_entries; }
    std::int32_t sortMode() const { return m_sortMode; }
    std::int32_t x() const { return m_x; }
    std::int32_t y() const { return m_y; }
    bool isShown() const { return m_shown; }
    ItemSelectTabBar& tabBar() { return m_tabBar; }
    ItemSelect* itemSelect() const { return m_itemSelect; }
    ItemInfo* itemInfo() const { return m_itemInfo; }
    ContainerItemInfo* panel() const { return m_panel; }
    // The item type the panel shows.
    const vantor::ItemInstance& probe() const { return m_probe; }
    BalloonSelect* sortList() const { return m_sortList.get(); }
    vantor::UIDataBase* layout() const { return m_layout; }
    vantor::UIMenu* menu() const { return m_menu; }
    UtilMode<ContainerSelect>* sequencer() const { return m_steps.get(); }

protected:
    void enterMenu();
    std::int32_t updateMenu(float dt);
    void enterSort();
    std::int32_t updateSort(float dt);
    void enterOneItem();
    void enterAll();
    std::int32_t updateList(float dt);

private:
    // Fills the selection window with the list (steps 2 and 3).
    void showList(std::vector<vantor::ItemRef>& list, bool always);
    void playLayoutFade(bool backwards);
    void refreshLayout();
    // The menu entry under the cursor; null when none.
    const Entry* cursorEntry() const;
    void showCursorItem();

    std::vector<Entry> m_entries;
    ItemSelectTabBar m_tabBar;
    vantor::UINode* m_tabTop = nullptr;
    std::unique_ptr<UtilMode<ContainerSelect>> m_steps;
    ItemSelect* m_itemSelect = nullptr;    // owned
    ItemInfo* m_itemInfo = nullptr;        // owned
    ContainerItemInfo* m_panel = nullptr;  // owned
    vantor::ItemInstance m_probe;
    std::unique_ptr<BalloonSelect> m_sortList;
    std::int32_t m_sortMode = 0;
    std::int32_t m_x = 0;
    std::int32_t m_y = 0;
    vantor::UIDataBase* m_layout = nullptr;  // owned
    bool m_shown = false;

    vantor::UIMenu* m_menu = nullptr;
    vantor::UINode* m_rowTemplate = nullptr;
    mgfx::IMemoryAllocator* m_layoutHeap = nullptr;
    mgfx::IMemoryAllocator* m_itemSelectHeap = nullptr;
    mgfx::IMemoryAllocator* m_itemInfoHeap = nullptr;
    mgfx::IMemoryAllocator* m_panelHeap = nullptr;
    // The list step's enter runs again for a relist.
    bool m_relisting = false;
};
