// The menu's row layout: window and scroll-bar sizing, per-row backgrounds, row states and the
// cursor placement of each update.
#include <vector>

#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/kinds/ui_scroll_bar.h"
#include "ui/menu/ui_menu.h"
#include "ui/menu/ui_menu_parts.h"
#include "ui/render/ui_traversers.h"
#include "ui/style/ui_style.h"

namespace vantor {

using menu_parts::menuChildrenOf;
using menu_parts::menuFindBelow;

namespace {
// Label of the page button while the menu has no help label of its own.
constexpr const char kMenuPageLabel[] = "Change Page";
}  // namespace

// Relayout comes first and only when dirty, so several changes cost one layout. The cursor node is
// placed on every call, because it depends on the pad and not on the dirty flag.
void UIMenu::update(float /*dt*/) {
    if (m_dirty) relayout();
    syncItemCount(m_helpLabel);
    if (m_cursor == nullptr) return;
    // Rows count from the top of the window: cursor row 12 with top 3 and height 30 gives y 270.
    m_cursor->position.y =
        getItemHeight() * static_cast<float>(m_pad.m_cursorRow - m_pad.m_scrollTop);
    if (m_pad.isButtonEnabled(UI_MENU_BUTTON_CURSOR_HIDDEN)) {
        m_cursor->setVisible(false);
        return;
    }
    m_cursor->setVisible(true);
    const bool active = isActive();
    if (m_cursorActive != nullptr) m_cursorActive->setVisible(active);
    if (m_cursorInactive != nullptr) m_cursorInactive->setVisible(!active);
    // relayout walks only the item rows, so controllers inside the cursor node get their state
    // here.
    ItemActiveTraverser walker(active);
    m_cursor->traverse(&walker);
}

// Fits window, scroll bar and base rows to the line count, unless a template node supplied the
// parts. Example: item height 30, 4 template lines and a template height of 200 leave 200 - 90 =
// 110 for one row and the borders, so 10 lines need 270 + 110 = 380.
void UIMenu::rebuildBaseItems() {
    if (m_templateNode == nullptr) {
        // In float: line counts come from files and may sit at the ends of their range.
        const float t = (static_cast<float>(styleOrDefaults().templateDispLines) - 1.0f) *
                        m_settings.itemHeight;
        const float h = getItemHeight();
        const float rows = static_cast<float>(m_settings.dispLines) - 1.0f;
        if (m_window != nullptr) {
            UIImageParams params = m_window->getImageParams();
            params.height = h * rows + (m_templateWindowHeight - t);
            // A width of 0 or less keeps the width the window already has.
            if (m_settings.width > 0.0f) params.width = m_settings.width;
            m_window->setImageParams(params);
        }
        if (m_scrollBar != nullptr) {
            UIScrollBarSettings bar = m_scrollBar->getSettings();
            bar.height = h * rows + (m_templateScrollBarHeight - t);
            m_scrollBar->setSettings(bar);
        }
        UIDataBase* database = getDatabase();
        UINode* baseList = menuFindBelow(this, "__uimenu_item_base_list");
        if (baseList != nullptr && database != nullptr) {
            // menuChildrenOf returns a copy of the child list, so deleting does not break the
            // loop.
            for (UINode* child : menuChildrenOf(baseList)) database->deleteNode(child);
            // Looked up after the deletes, so it cannot be a row that was just deleted. Without it
            // the list stays empty.
            UINode* baseItem = menuFindBelow(this, "__uimenu_def_add_base_item");
            for (std::int32_t i = 0; baseItem != nullptr && i < m_settings.dispLines; ++i) {
                UINode* clone = database->cloneTree(baseItem, nullptr);
                // A failed clone ends the loop and keeps the rows built so far.
                if (clone == nullptr) break;
                clone->attachTo(baseList, true);
                clone->position =
                    Vector4{0.0f, static_cast<float>(i) * m_settings.itemHeight, 0.0f, 0.0f};
            }
        }
    }
    relayout();
}

// A positive setting wins. Otherwise the height is that of the window style's image less its top
// and bottom margins, such as 100 - 10 - 15 = 75, or 0 without a style.
float UIMenu::getItemHeight() const {
    if (m_settings.itemHeight > 0.0f) return m_settings.itemHeight;
    if (m_window == nullptr || m_window->getStyle() == nullptr) return 0.0f;
    const UIStyleImageInterface* style = m_window->getStyle();
    const UIStyleRect margin = style->getEdgeMargin(0);
    return style->getUvwh(0).w - margin.y - margin.w;
}

float UIMenu::getWindowWidth() const {
    return m_window != nullptr ? m_window->getImageParams().width : 0.0f;
}

float UIMenu::getWindowHeight() const {
    return m_window != nullptr ? m_window->getImageParams().height : 0.0f;
}

void UIMenu::playAnimation(UINode* node, const char* name) {
    if (node == nullptr || name == nullptr) return;
    UIPlayTraverser walker(name);
    node->traverse(&walker);
}

void UIMenu::relayout() {
    // Cleared before the list check, so a menu without a list is not retried on every update.
    m_dirty = false;
    if (m_itemList == nullptr) return;
    const std::int32_t top = m_pad.m_scrollTop;
    const std::int32_t lines = m_settings.dispLines;
    const std::int32_t cursorRow = m_pad.m_cursorRow;
    const float h = getItemHeight();
    const bool cursorHidden = m_pad.isButtonEnabled(UI_MENU_BUTTON_CURSOR_HIDDEN);
    const bool active = isActive();
    std::int32_t i = 0;
    for (UINode* node : menuChildrenOf(m_itemList)) {
        const std::int32_t row = i++;
        // Subtracting top instead of adding lines to it avoids overflow when the line count is
        // 2147483647.
        if (row < top || row - top >= lines) {
            // A cursor row that scrolled out must still be switched to inactive, or its
            // "on_active" would go on playing while hidden.
            if (row == m_previousCursorRow) {
                ItemActiveTraverser inactiveWalker(false);
                node->traverse(&inactiveWalker);
            }
            node->setVisible(false);
            UIFreeRenderMemTraverser freeWalker;
            node->traverse(&freeWalker);
            continue;
        }
        UIMenuItem* item = node->asMenuItem();
        UIMenuColorSet normal, selected, decided;
        if (item != nullptr) {
            normal = item->normal;
            selected = item->selected;
            decided = item->decided;
            const std::uint8_t cell = m_pad.getCell(0, row);
            // Both low bits of the cell must be set. If either is clear, all three sets become the
            // inactive one, so even the cursor row shows no highlight.
            if ((cell & 1u) == 0 || (cell & 2u) == 0) normal = selected = decided = item->inactive;
        }
        node->setVisible(true);
        node->position.y = h * static_cast<float>(row - top);

        bool show = false;
        bool inactive = false;
        // With a hidden cursor, its row is drawn like any other.
        if (row != cursorRow || cursorHidden) {
            ChangeTextFontInfoTraverser colours(normal);
            node->traverse(&colours);
            if (row == m_previousCursorRow) {
                ItemActiveTraverser inactiveWalker(false);
                node->traverse(&inactiveWalker);
            }
        } else {
            show = true;
            inactive = !active;
            ChangeTextFontInfoTraverser colours(active ? selected : decided);
            node->traverse(&colours);
            ItemActiveTraverser activity(active);
            node->traverse(&activity);
        }
        // Needed on every shown row, since the row the cursor left must hide its parts.
        VisibleEmbedCursorTraverser cursorParts(show, inactive);
        node->traverse(&cursorParts);
    }

    const std::int32_t count = getItemCount();
    if (lines < count)
        m_pad.setButtonEnabled(UI_MENU_BUTTON_PAGE, true,
                               m_helpLabel != nullptr ? m_helpLabel : kMenuPageLabel);
    else
        m_pad.setButtonEnabled(UI_MENU_BUTTON_PAGE, false, nullptr);

    if (m_scrollBar != nullptr) {
        // Read, changed and written back, so the bar's other settings, such as its height,
        // survive.
        UIScrollBarSettings bar = m_scrollBar->getSettings();
        bar.displayedLines = lines;
        bar.totalLines = count;
        bar.selectedLine = cursorRow;
        bar.pageHead = top;
        m_scrollBar->setSettings(bar);
    }
}

}  // namespace vantor
