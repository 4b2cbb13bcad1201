// The selector node: its option table, the pad grid over it and the option events.
#include "ui/kinds/ui_selector.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>

#include "ui/render/ui_traversers.h"

namespace vantor {

namespace {

// Bounds on the table a layout can ask for, so that a hostile file cannot make the pad grid
// (lists x longest list cells) huge; entries past them are ignored.
constexpr std::size_t kSelectorMaxLists = 1024;
// With the bound above, a layout can ask for at most 1024 x 1024 = 1,048,576 cells.
constexpr std::size_t kSelectorMaxOptions = 1024;

}  // namespace

UISelector* UISelector::create(UIDataBase* database) { return createNode<UISelector>(database); }

UISelector::UISelector(UIDataBase* database) : UINode(database) {}

// ---- Layout -------------------------------------------------------------------------------------

bool UISelector::readXml(UIDataBase* database, const tinyxml2::XMLElement* element) {
    const bool ok = UINode::readXml(database, element);
    // The result of the base read is returned as is, so an option whose path finds no node does
    // not make the read fail.
    if (element != nullptr) readOptions(element);
    return ok;
}

void UISelector::readOptions(const tinyxml2::XMLElement* element) {
    // A second read replaces the table instead of adding columns to it.
    options.clear();
    for (const tinyxml2::XMLElement* list = element->FirstChildElement("option_list");
         list != nullptr && options.size() < kSelectorMaxLists;
         list = list->NextSiblingElement("option_list")) {
        // A list without options still takes its place here, so the lists after it keep their
        // column numbers.
        std::vector<UINode*>& entries = options.emplace_back();
        for (const tinyxml2::XMLElement* option = list->FirstChildElement("option");
             option != nullptr && entries.size() < kSelectorMaxOptions;
             option = option->NextSiblingElement("option")) {
            const char* path = option->Attribute("node");
            UINode* node = nullptr;
            if (path != nullptr && path[0] != '\0' && m_parent != nullptr)
                node = m_parent->findNode(path);
            // A null is stored too, because the position is the row: after an option that finds
            // nothing, the next one must still be row 1.
            entries.push_back(node);
        }
    }
    rebuildGrid();
}

// Lists may differ in length but the grid is a rectangle. Lists of 3 and 1 options give 2 columns
// by 3 rows; getOptionNode returns null for (1, 1) and (1, 2), past the end of the short list, so
// those cells are disabled.
void UISelector::rebuildGrid() {
    std::size_t rows = 0;
    for (const auto& list : options) rows = std::max(rows, list.size());
    const auto columns = static_cast<std::int32_t>(options.size());
    padController.setGridSize(columns, static_cast<std::int32_t>(rows), nullptr);
    for (std::int32_t x = 0; x < columns; ++x) {
        for (std::int32_t y = 0; y < static_cast<std::int32_t>(rows); ++y) {
            if (getOptionNode(x, y) != nullptr)
                padController.enableCell(x, y);
            else
                padController.disableCell(x, y);
        }
    }
}

void UISelector::applyTemplate(const UINode* source) {
    copyFrom(source);
    const auto* from = dynamic_cast<const UISelector*>(source);
    // A source of another kind leaves the present options as they are. The pad keeps its size
    // either way; rebuildGrid is what fits it to a new table.
    if (from == nullptr || from == this) return;
    options = from->options;
}

void UISelector::forgetNodes(const std::vector<UINode*>& removed) {
    for (std::size_t x = 0; x < options.size(); ++x) {
        std::vector<UINode*>& list = options[x];
        for (std::size_t y = 0; y < list.size(); ++y) {
            // The binary search is why removed must be sorted. A match is set to null rather than
            // erased, so the options below it keep their rows.
            if (list[y] == nullptr || !std::binary_search(removed.begin(), removed.end(), list[y]))
                continue;
            list[y] = nullptr;
            padController.disableCell(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
        }
    }
}

// ---- Options ------------------------------------------------------------------------------------

UINode* UISelector::getOptionNode(std::int32_t list, std::int32_t option) const {
    if (list < 0 || option < 0 || static_cast<std::size_t>(list) >= options.size()) return nullptr;
    const std::vector<UINode*>& entries = options[static_cast<std::size_t>(list)];
    // The bound is this list's own length, not the grid's row count.
    if (static_cast<std::size_t>(option) >= entries.size()) return nullptr;
    return entries[static_cast<std::size_t>(option)];
}

UINode* UISelector::getCurrentOption() const {
    return getOptionNode(padController.m_cursorColumn, padController.m_cursorRow);
}

void UISelector::playEvent(UINode* node, const char* event) {
    if (node == nullptr || event == nullptr) return;
    UIPlayTraverser play(event);
    node->traverse(&play);
}

// ---- Input --------------------------------------------------------------------------------------

void UISelector::handleInput(float /*dt*/, float seconds) {
    // The pad moves first, so a decision plays on the cell the cursor is in after this update.
    inputResult = padController.update(seconds);
    UINode* current = getCurrentOption();
    if (inputResult == PAD_RESULT_CONFIRMED)
        playEvent(current, "on_ok");
    else if (inputResult == PAD_RESULT_CANCELLED)
        playEvent(current, "on_cancel");

    const std::int32_t x = padController.m_cursorColumn;
    const std::int32_t y = padController.m_cursorRow;
    // The comparison is with the cell that last got the pair, not with the cursor before the
    // update, so a cursor moved by other code between frames is noticed as well.
    if (!m_selectionDirty && x == m_previousX && y == m_previousY) return;
    // Unselect goes before select: when both reach the same node, as on a first call with the
    // cursor still at (0, 0), the select animation is applied last.
    playEvent(getOptionNode(m_previousX, m_previousY), "on_unselect");
    playEvent(current, "on_select");
    m_previousX = x;
    m_previousY = y;
    m_selectionDirty = false;
}

// The cell remembered for the pair and m_selectionDirty stay untouched, so the event played here
// neither replaces nor triggers the pair in handleInput.
void UISelector::setInputEnabled(bool on) {
    padController.setButtonEnabled(PAD_ACTIVE, on, nullptr);
    if (on) {
        padController.setButtonEnabled(PAD_ACTIVE, true, "##dummy");
        playEvent(getCurrentOption(), "on_select");
    } else {
        // An earlier decision must not be read after the pad is off. The next handleInput
        // overwrites this value with what the pad reports.
        inputResult = kNoResult;
        playEvent(getCurrentOption(), "on_disable_input");
    }
}

bool UISelector::isInputEnabled() const { return padController.isButtonEnabled(PAD_ACTIVE); }

}  // namespace vantor
