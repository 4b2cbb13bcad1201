// The menu node: a vertical list of items with a pad-driven cursor. A menu builds its parts
// (window image, scroll bar, item list, cursor) from a template node or a template layout file,
// lays out the visible window of rows once per frame when something changed, colours each row
// by state and feeds its scroll bar. Rows outside the window are hidden and their render memory
// freed. Screens fill the item list with their own content nodes and read the cursor and the
// input result after the input walk. Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "app/input/pad_controller.h"
#include "ui/menu/ui_menu_item.h"
#include "ui/node/ui_node.h"

namespace tinyxml2 {
class XMLElement;
}

namespace vantor {

class UIStyleMenu;
class UIImage;
class UIScrollBar;

// Pad-controller buttons the menu drives.
enum : std::uint32_t {
    UI_MENU_BUTTON_ACTIVE = 0,
    UI_MENU_BUTTON_CONFIRM = 1,
    UI_MENU_BUTTON_RETURN = 2,
    UI_MENU_BUTTON_PAGE_MODIFIER = 13,
    UI_MENU_BUTTON_PAGE = 15,
    UI_MENU_BUTTON_CURSOR_HIDDEN = 29,
};

// Input results of a menu (those of its pad controller).
enum : std::int32_t {
    UI_MENU_RESULT_NONE = -1,
    UI_MENU_RESULT_DECIDED = 0,
    UI_MENU_RESULT_CANCELLED = 1,
    UI_MENU_RESULT_MOVED = 2,
};

// The settings a menu reads and copies whole.
struct UIMenuSettings {
    std::int32_t dispLines = 10;
    float width = 0.0f;
    bool dispScrollBar = true;
    float itemHeight = 0.0f;
    UIMenuColorSet normal{};
    UIMenuColorSet selected{};
    UIMenuColorSet decided{UIColor{192, 192, 192, 255}};
    UIMenuColorSet inactive{UIColor{128, 128, 128, 255}};
    std::string templateNode;
    const UIStyleMenu* style = nullptr;  // not owned

    // Reads the menu attributes; values absent keep the style's (copied false) or the current
    // ones (copied true). Without a style found, "default_menu" is looked up.
    void readXml(UIDataBase* database, const tinyxml2::XMLElement* element, bool copied);
    // Sets the style and takes its item height and four colour sets.
    void setFromStyle(const UIStyleMenu* menuStyle);
};

class UIMenu : public UINode {
public:
    // A new node for the database (engine heap, tag 45), registered and not linked; null when
    // memory fails.
    static UIMenu* create(UIDataBase* database);

    explicit UIMenu(UIDataBase* database);
    ~UIMenu() override;

    // ---- Node operations -----------------------------------------------------------------------
    void copyFrom(const UINode* source) override;
    void update(float dt) override;
    void handleInput(float dt, float seconds) override;
    std::int32_t getKind() const override { return UI_KIND_MENU; }
    UIMenu* asMenu() override { return this; }
    void applyTemplate(const UINode* source) override;
    bool readXml(UIDataBase* database, const tinyxml2::XMLElement* element) override;

    // ---- Items ---------------------------------------------------------------------------------
    // insertItem at the end.
    UIMenuItem* addItem(UINode* content);
    // A new item holding content (moved under it; may be null) at index position (0 or below:
    // first; past the end: last). Null without an item list, when memory fails, or when content
    // is the item list or one of its ancestors.
    UIMenuItem* insertItem(std::int32_t position, UINode* content);
    // Deletes node (an item) through the database.
    void removeItem(UINode* node);
    // Deletes every item and puts the cursor and top row back to 0.
    void clearItems();
    std::int32_t getItemCount() const;
    UIMenuItem* getItemAt(std::int32_t n) const;
    UINode* getItemNodeAt(std::int32_t n) const;
    UINode* getSelectedItem() const;
    // Index of node among the items; -1 when it is none of them.
    std::int32_t getItemIndex(const UINode* node) const;

    // ---- Cursor and state ----------------------------------------------------------------------
    std::int32_t getCursorIndex() const { return m_pad.m_cursorRow; }
    void setCursorIndex(std::int32_t row);
    std::int32_t getTopLine() const { return m_pad.m_scrollTop; }
    void setTopLine(std::int32_t row);
    void setActive(bool on);
    bool isActive() const { return m_pad.isButtonEnabled(UI_MENU_BUTTON_ACTIVE); }
    std::int32_t getInputResult() const { return m_inputResult; }
    void clearInputResult() { m_inputResult = UI_MENU_RESULT_NONE; }
    bool isDirty() const { return m_dirty; }
    bool getAutoOff() const { return m_autoOff; }
    void setAutoOff(bool on) { m_autoOff = on; }
    const char* getHelpLabel() const { return m_helpLabel; }
    // Stores the help label and resizes the controller to the item count; shows or hides the
    // scroll bar.
    void syncItemCount(const char* helpLabel);

    // ---- Settings and style --------------------------------------------------------------------
    const UIMenuSettings& getSettings() const { return m_settings; }
    // Takes the settings, fills size gaps from the style and rebuilds the window.
    void applyStyle(const UIMenuSettings& settings);
    // The button settings, then applyStyle.
    void applySettings(const UIMenuSettings& settings);
    // Moves the current children aside, builds the parts from templateNode (or, without one,
    // from templateFile), and makes the moved children items.
    void buildFromTemplate(UINode* templateNode, const char* templateFile);
    // Rebuilds window size, scroll-bar height and per-row backgrounds (menus without template
    // node), then relays out.
    void rebuildBaseItems();
    // Looks the parts up by name and records the template heights.
    void bindParts();
    // Lays out the visible rows now.
    void relayout();

    float getItemHeight() const;
    float getWindowWidth() const;
    float getWindowHeight() const;
    // Plays every animation controller named name below node; null does nothing.
    static void playAnimation(UINode* node, const char* name);

    // ---- Parts ---------------------------------------------------------------------------------
    VNPadController& getPadController() { return m_pad; }
    const VNPadController& getPadController() const { return m_pad; }
    UINode* getTemplateNode() const { return m_templateNode; }
    UIImage* getWindowImage() const { return m_window; }
    UIScrollBar* getScrollBar() const { return m_scrollBar; }
    UINode* getItemList() const { return m_itemList; }
    UINode* getCursorNode() const { return m_cursor; }
    UINode* getCursorActive() const { return m_cursorActive; }
    UINode* getCursorInactive() const { return m_cursorInactive; }

    void forgetNodes(const std::vector<UINode*>& removed) override;

protected:
    // One step of the pad controller (the controller reads the pad itself).
    virtual std::int32_t pollController(float dt);

private:
    void setButtons();
    // The style to read sizes from: the settings' one, else the style defaults.
    const UIStyleMenu& styleOrDefaults() const;

    UIMenuSettings m_settings;
    bool m_dirty = true;
    VNPadController m_pad;
    std::int32_t m_inputResult = UI_MENU_RESULT_NONE;
    UINode* m_templateNode = nullptr;
    UIImage* m_window = nullptr;
    UIScrollBar* m_scrollBar = nullptr;
    UINode* m_itemList = nullptr;
    UINode* m_cursor = nullptr;
    UINode* m_cursorActive = nullptr;
    UINode* m_cursorInactive = nullptr;
    float m_templateWindowHeight = 0.0f;
    float m_templateScrollBarHeight = 0.0f;
    bool m_autoOff = true;
    std::int32_t m_previousCursorRow = 0;
    const char* m_helpLabel = "Select";
};

}  // namespace vantor
