// The item list's tab bar: a one-row pad controller over up to five tab positions, each with a
// tab kind (item_tabs.h), a state (shown, shown but empty, hidden) and a remembered list cursor,
// drawn through the "tabon" and "taboff" groups under the owner's "tab_top" node. Owned by the
// item selection window and the container screen. Game thread only.
#pragma once

#include <cstdint>

#include "app/input/pad_controller.h"

namespace vantor {
class UINode;
}

class ItemSelectTabBar : public vantor::VNPadController {
public:
    static constexpr std::int32_t kTabs = 5;
    static constexpr std::int32_t TAB_SHOWN = 0;
    static constexpr std::int32_t TAB_EMPTY = 1;
    static constexpr std::int32_t TAB_HIDDEN = 2;

    // Five columns, one row, button 10 "Change Category", button 11 enabled.
    ItemSelectTabBar();

    // The owner's "tab_top" node (null: the tabs draw nothing).
    void attach(vantor::UINode* tabTop);
    // Every position hidden with kind 0; current kind 0.
    void reset();
    // The position shows a tab of the kind (its label image on both children).
    void setTab(std::int32_t position, std::int32_t kind);
    void setTabState(std::int32_t position, std::int32_t state);
    // "taboff" shown; "tabon" only on the current position.
    void refreshTab(std::int32_t position);
    // The controller's update; on a move (2) the current position and kind follow the cursor.
    // Answers and keeps the result (lastResult).
    std::int32_t updateInput(float frameTime);

    // The remembered list cursor of a position: column, row, scroll top (or the menu's cursor
    // and top line on the container screen).
    std::int32_t* savedCursor(std::int32_t position);

    vantor::UINode* tabTop = nullptr;
    std::int32_t lastResult = -1;
    std::int32_t current = 0;
    std::int32_t currentKind = 0;
    std::int32_t cursors[15][3] = {};
    std::int32_t states[kTabs] = {TAB_HIDDEN, TAB_HIDDEN, TAB_HIDDEN, TAB_HIDDEN, TAB_HIDDEN};
    std::int32_t kinds[kTabs] = {};
};
