// The selector node: a grid of option nodes of the same layout, with a pad cursor over it.
//
// Option list i is grid column i and its option j is row j; an option is a node found by path
// from the selector's parent (null when missing, which leaves its cell disabled). The selector
// draws nothing: on pad events it plays the animation controllers named "on_ok", "on_cancel",
// "on_unselect", "on_select" and "on_disable_input" inside the option nodes. The option nodes
// belong to the layout tree; the selector holds plain pointers and never deletes them. Game
// thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/input/pad_controller.h"
#include "ui/node/ui_node.h"

namespace tinyxml2 {
class XMLElement;
}  // namespace tinyxml2

namespace vantor {

class UISelector : public UINode {
public:
    // Input result when nothing was decided: after clearSelection or while input is disabled.
    static constexpr std::int32_t kNoResult = -1;

    // A new node for the database (engine heap, tag 45), registered and not linked; null when
    // memory fails.
    static UISelector* create(UIDataBase* database);

    explicit UISelector(UIDataBase* database);
    ~UISelector() override = default;

    // ---- Node operations -----------------------------------------------------------------------
    // Updates the pad cursor (seconds: the frame time) and plays the option events.
    void handleInput(float dt, float seconds) override;
    std::int32_t getKind() const override { return UI_KIND_SELECTOR; }
    UISelector* asSelector() override { return this; }
    // copyFrom, then the source's option table (the same node pointers); the pad is not copied.
    void applyTemplate(const UINode* source) override;
    // The node attributes and children, then the "option_list" / "option" table and the grid.
    bool readXml(UIDataBase* database, const tinyxml2::XMLElement* element) override;

    // ---- Input ---------------------------------------------------------------------------------
    // Turns the pad on or off (its active button). On: plays "on_select" on the current option.
    // Off: the input result becomes kNoResult and "on_disable_input" plays on it. These drive
    // the pad only; the node's own input flag is UINode::setInputEnabled.
    void setInputEnabled(bool on);
    // The pad's active button.
    bool isInputEnabled() const;
    void clearSelection() { inputResult = kNoResult; }
    std::int32_t getInputResult() const { return inputResult; }

    // ---- Options -------------------------------------------------------------------------------
    // The option node, or null when either index is out of range or the option has none.
    UINode* getOptionNode(std::int32_t list, std::int32_t option) const;
    // The option under the cursor, or null.
    UINode* getCurrentOption() const;
    std::int32_t getOptionListCount() const { return static_cast<std::int32_t>(options.size()); }
    // Sets the grid to the option table: columns = lists, rows = the longest list; cells with
    // a node are enabled, all others disabled.
    void rebuildGrid();
    // Drops every option that is in removed (sorted by address) and disables its cell: the
    // database calls it for the selectors it keeps when it deletes nodes.
    void forgetNodes(const std::vector<UINode*>& removed) override;

    // Plays every animation controller named event in node's subtree (node included); null
    // does nothing.
    static void playEvent(UINode* node, const char* event);

    // ---- Public state --------------------------------------------------------------------------
    std::vector<std::vector<UINode*>> options;
    // The cursor: column = option list, row = option.
    VNPadController padController;
    // 0 decided, 1 cancelled, otherwise what the pad reported; kNoResult when cleared.
    std::int32_t inputResult = kNoResult;

private:
    void readOptions(const tinyxml2::XMLElement* element);

    // The cell whose "on_select" played last.
    std::int32_t m_previousX = 0;
    std::int32_t m_previousY = 0;
    // Forces the first "on_unselect" / "on_select" pair.
    bool m_selectionDirty = true;
};

}  // namespace vantor
