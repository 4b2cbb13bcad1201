// The item selection window: a list of item references with selection and selected counts, and
// the box operations screens run on what the player selected.
//
// Provisional: the list model only. Nothing is drawn and no pad input is read; the player's
// answer is queued with queueResult and entries are selected with selectEntry (tests, and the
// real window later). A result is delivered by the next update, once. The references name box
// slots and are valid until a box changes; consumeSelected changes the boxes and so drops them.
// Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/items/item_instance.h"

class ItemInfo;

class ItemSelect {
public:
    static constexpr std::int32_t RESULT_NONE = -1;
    static constexpr std::int32_t RESULT_DECIDED = 0;
    static constexpr std::int32_t RESULT_BACK = 1;
    static constexpr std::int32_t kNoMaximum = -1;
    static constexpr float kFadeSeconds = 0.2f;

    // mode: 0 or 1, the window's layout variant.
    explicit ItemSelect(std::int32_t mode);
    ItemSelect(const ItemSelect&) = delete;
    ItemSelect& operator=(const ItemSelect&) = delete;

    // Delivers the queued result and runs a fade.
    void update(float dt);
    void updateInput() {}
    void drawList() {}
    void drawOverlays() {}

    // Shown at once; hiding fades out unless immediate.
    void setShown(bool shown, bool immediate);
    void fadeIn();
    void fadeOut();
    // Hidden, a fade-out included once it has run its course.
    bool isHidden() const { return m_hidden; }
    void setDrawn(bool drawn) { m_drawn = drawn; }
    bool isDrawn() const { return m_drawn; }

    // mode 0 browse, 1 select; maximum: selected entries allowed (kNoMaximum: any).
    void setSelectMode(std::int32_t mode, std::int32_t maximum);
    // Copies the references, unselected; the cursor goes to the first entry.
    void setItems(const std::vector<vantor::ItemRef>& items);
    void setListKind(std::int32_t kind) { m_listKind = kind; }
    void setPosition(float x, float y);
    // Not owned; null detaches.
    void attachItemInfo(ItemInfo* info) { m_info = info; }
    // The pad cursor back to the first entry and the top of the list.
    void resetPadCursor();
    // Stores the flag; pad button 1 is enabled only while it is false.
    void setButtonLock(bool locked) { m_buttonLock = locked; }

    // -1 none, 0 decided, 1 back.
    std::int32_t getResult() const { return m_result; }
    void queueResult(std::int32_t result) { m_pendingResult = result; }

    // Selection.
    void clearSelection();
    void setAllSelected(bool flag);
    // Sets the selection of the entry under the cursor.
    void selectCurrent(bool flag);
    // Selects entry i with count pieces (clamped to 1..its stack); false when out of range or
    // the maximum is reached.
    bool selectEntry(std::size_t i, std::int32_t count);
    // Appends the selected entries; the list size.
    std::int32_t collectSelected(std::vector<vantor::ItemRef>& list) const;

    // Box operations.
    // Takes every selected count out of its stack; a stack taken whole leaves its box. The
    // list is emptied (its references no longer hold).
    void consumeSelected();
    // For box kind 0 (basket), 1 (container) or 10 (temporary container): adds every selected
    // entry's item with ItemBox::add, no report, the selected count when useSelectedCounts else
    // the stack count; an entry whose add fails is unselected. Each entry's stored pieces are
    // kept (storedCount). 0, or -2 for another kind.
    std::int32_t addSelectedToBox(std::int32_t boxKind, bool useSelectedCounts);
    // Selects exactly the pieces the last addSelectedToBox stored: entry i with storedCount(i),
    // entries that stored nothing unselected.
    void selectStored();
    // For every listed item: the obtained achievement event, item knowledge at least 5, the
    // item and its effects and traits known at 10, its recipe book learned, its mark cleared.
    void registerObtained();

    const std::vector<vantor::ItemRef>& entries() const { return m_entries; }
    std::int32_t storedCount(std::size_t i) const;
    std::int32_t mode() const { return m_mode; }
    std::int32_t selectMode() const { return m_selectMode; }
    std::int32_t selectMaximum() const { return m_selectMaximum; }
    std::int32_t listKind() const { return m_listKind; }
    float x() const { return m_x; }
    float y() const { return m_y; }
    ItemInfo* itemInfo() const { return m_info; }
    bool buttonLock() const { return m_buttonLock; }
    std::size_t cursor() const { return m_cursor; }

private:
    std::int32_t selectedEntries() const;

    std::vector<vantor::ItemRef> m_entries;
    std::vector<std::int32_t> m_stored;
    ItemInfo* m_info = nullptr;
    std::int32_t m_mode;
    std::int32_t m_selectMode = 0;
    std::int32_t m_selectMaximum = kNoMaximum;
    std::int32_t m_listKind = 0;
    std::int32_t m_result = RESULT_NONE;
    std::int32_t m_pendingResult = RESULT_NONE;
    std::size_t m_cursor = 0;
    std::size_t m_scroll = 0;
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_fadeLeft = 0.0f;
    bool m_hidden = true;
    bool m_drawn = false;
    bool m_buttonLock = false;
};
