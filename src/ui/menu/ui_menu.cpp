// The menu node: settings, template parts, items, cursor and state.
#include "ui/menu/ui_menu.h"

#include <strings.h>
#include <tinyxml2.h>

#include <algorithm>
#include <vector>

#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/kinds/ui_scroll_bar.h"
#include "ui/menu/ui_menu_parts.h"
#include "ui/node/ui_xml_values.h"
#include "ui/render/ui_traversers.h"
#include "ui/style/ui_style.h"

namespace vantor {

using menu_parts::menuChildrenOf;
using menu_parts::menuDefaultStyle;
using menu_parts::menuFindBelow;

namespace {

constexpr std::int32_t kMenuInsertAtEnd = 0x7FFFFFFF;
constexpr const char kMenuDefaultStyle[] = "default_menu";

UIColor menuColorOf(const UIStyleColor& c) { return UIColor{c.r, c.g, c.b, c.a}; }

// A set read over its current values: font colour, bold colour, bold size.
void menuReadColorSet(const tinyxml2::XMLElement* element, const char* state, UIMenuColorSet& set) {
    const std::string prefix(state);
    uiReadColor(element, (prefix + "_font_color").c_str(), set.fontColor);
    uiReadColor(element, (prefix + "_bold_font_color").c_str(), set.boldColor);
    uiReadFloat(element, (prefix + "_bold_font_size").c_str(), set.boldSize);
}

}  // namespace

// ---- UIMenuSettings ------------------------------------------------------------------------

void UIMenuSettings::readXml(UIDataBase* database, const tinyxml2::XMLElement* element,
                             bool copied) {
    if (element == nullptr) return;
    if (database != nullptr) {
        if (const char* name = element->Attribute("style")) {
            if (const UIStyleMenu* found = database->findMenuStyle(name)) style = found;
        }
        if (style == nullptr) style = database->findMenuStyle(kMenuDefaultStyle);
    }
    uiReadBool(element, "disp_scroll_bar", dispScrollBar);

    if (!copied) {
        const UIStyleMenu& s = style != nullptr ? *style : menuDefaultStyle();
        itemHeight = s.itemHeight;
        width = s.sizeW;
        dispLines = s.dispLines;
        normal = UIMenuColorSet(menuColorOf(s.normalFontColor), menuColorOf(s.normalBoldColor),
                                s.normalBoldSize);
        selected = UIMenuColorSet(menuColorOf(s.selectedFontColor),
                                  menuColorOf(s.selectedBoldColor), s.selectedBoldSize);
        decided = UIMenuColorSet(menuColorOf(s.decidedFontColor), menuColorOf(s.decidedBoldColor),
                                 s.decidedBoldSize);
        inactive = UIMenuColorSet(menuColorOf(s.inactiveFontColor),
                                  menuColorOf(s.inactiveBoldColor), s.inactiveBoldSize);
    }
    uiReadFloat(element, "item_height", itemHeight);
    uiReadFloat(element, "size_w", width);
    uiReadInt(element, "disp_lines", dispLines);
    menuReadColorSet(element, "normal", normal);
    menuReadColorSet(element, "selected", selected);
    menuReadColorSet(element, "decided", decided);
    menuReadColorSet(element, "inactive", inactive);
    if (const char* name = element->Attribute("template_node")) templateNode = name;
}

void UIMenuSettings::setFromStyle(const UIStyleMenu* menuStyle) {
    style = menuStyle;
    if (menuStyle == nullptr) return;
    itemHeight = menuStyle->itemHeight;
    normal = UIMenuColorSet(menuColorOf(menuStyle->normalFontColor),
                            menuColorOf(menuStyle->normalBoldColor), menuStyle->normalBoldSize);
    selected =
        UIMenuColorSet(menuColorOf(menuStyle->selectedFontColor),
                       menuColorOf(menuStyle->selectedBoldColor), menuStyle->selectedBoldSize);
    decided = UIMenuColorSet(menuColorOf(menuStyle->decidedFontColor),
                             menuColorOf(menuStyle->decidedBoldColor), menuStyle->decidedBoldSize);
    inactive =
        UIMenuColorSet(menuColorOf(menuStyle->inactiveFontColor),
                       menuColorOf(menuStyle->inactiveBoldColor), menuStyle->inactiveBoldSize);
}

// ---- construction and node operations ------------------------------------------------------

UIMenu* UIMenu::create(UIDataBase* database) { return createNode<UIMenu>(database); }

UIMenu::UIMenu(UIDataBase* database) : UINode(database), m_pad(1, 0, nullptr) {
    m_pad.m_pageSize = m_settings.dispLines;
    m_pad.setButtonEnabled(UI_MENU_BUTTON_ACTIVE, true, nullptr);
}

UIMenu::~UIMenu() = default;

void UIMenu::copyFrom(const UINode* source) {
    UINode::copyFrom(source);
    if (source == nullptr || source == this || source->getKind() != UI_KIND_MENU) return;
    m_settings = static_cast<const UIMenu*>(source)->m_settings;
}

void UIMenu::setButtons() {
    m_pad.setButtonEnabled(UI_MENU_BUTTON_CONFIRM, true, "Confirm");
    m_pad.setButtonEnabled(UI_MENU_BUTTON_RETURN, true, "Return");
    m_pad.setButtonEnabled(UI_MENU_BUTTON_PAGE_MODIFIER, false, nullptr);
}

void UIMenu::applyTemplate(const UINode* source) {
    UINode::applyTemplate(source);
    bindParts();
    setButtons();
    applyStyle(m_settings);
}

bool UIMenu::readXml(UIDataBase* database, const tinyxml2::XMLElement* element) {
    const bool ok = UINode::readXml(database, element);
    if (element == nullptr) return ok;
    if (database == nullptr) database = getDatabase();
    m_settings.readXml(database, element, (m_flags & UI_FLAG_COPIED) != 0);
    m_templateNode = nullptr;
    if (!m_settings.templateNode.empty() && database != nullptr && database->getRoot() != nullptr)
        m_templateNode = database->getRoot()->findNode(m_settings.templateNode.c_str());
    const char* file = m_settings.style != nullptr ? m_settings.style->templateXml.c_str() : "";
    buildFromTemplate(m_templateNode, file);
    setButtons();
    applyStyle(m_settings);
    return ok;
}

std::int32_t UIMenu::pollController(float dt) { return m_pad.update(dt); }

void UIMenu::handleInput(float dt, float /*seconds*/) {
    syncItemCount(m_helpLabel);
    m_previousCursorRow = m_pad.m_cursorRow;
    m_inputResult = pollController(dt);
    if (m_autoOff &&
        (m_inputResult == UI_MENU_RESULT_DECIDED || m_inputResult == UI_MENU_RESULT_CANCELLED)) {
        m_pad.setButtonEnabled(UI_MENU_BUTTON_ACTIVE, false, nullptr);
        m_dirty = true;
    } else if (m_inputResult == UI_MENU_RESULT_MOVED) {
        m_dirty = true;
        OnMoveTraverser walker;
        traverse(&walker);
    }
}

// ---- items ---------------------------------------------------------------------------------

UIMenuItem* UIMenu::addItem(UINode* content) { return insertItem(kMenuInsertAtEnd, content); }

UIMenuItem* UIMenu::insertItem(std::int32_t position, UINode* content) {
    if (m_itemList == nullptr) return nullptr;
    // Content that holds the item list would hang the tree below itself.
    for (const UINode* n = m_itemList; content != nullptr && n != nullptr; n = n->getParent())
        if (n == content) return nullptr;
    UIMenuItem* item = UIMenuItem::create(getDatabase());
    if (item == nullptr) return nullptr;
    item->normal = m_settings.normal;
    item->selected = m_settings.selected;
    item->decided = m_settings.decided;
    item->inactive = m_settings.inactive;
    if (content != nullptr) content->attachTo(item, true);
    const std::int32_t count = getItemCount();
    if (position <= 0) {
        item->attachTo(m_itemList, false);
    } else {
        item->attachTo(m_itemList, true);
        if (position < count) item->insertAfter(m_itemList->getChildAt(position - 1));
    }
    m_dirty = true;
    syncItemCount(m_helpLabel);
    return item;
}

void UIMenu::removeItem(UINode* node) {
    if (node == nullptr || getDatabase() == nullptr) return;
    getDatabase()->deleteNode(node);
    m_dirty = true;
}

void UIMenu::clearItems() {
    if (m_itemList != nullptr && getDatabase() != nullptr) {
        for (UINode* child : menuChildrenOf(m_itemList)) getDatabase()->deleteNode(child);
    }
    m_pad.m_cursorRow = 0;
    m_pad.m_scrollTop = 0;
    m_pad.clampCursor();
    m_dirty = true;
}

std::int32_t UIMenu::getItemCount() const {
    return m_itemList != nullptr ? m_itemList->getChildCount() : 0;
}

UIMenuItem* UIMenu::getItemAt(std::int32_t n) const {
    UINode* node = getItemNodeAt(n);
    return node != nullptr ? node->asMenuItem() : nullptr;
}

UINode* UIMenu::getItemNodeAt(std::int32_t n) const {
    return m_itemList != nullptr ? m_itemList->getChildAt(n) : nullptr;
}

UINode* UIMenu::getSelectedItem() const { return getItemNodeAt(m_pad.m_cursorRow); }

std::int32_t UIMenu::getItemIndex(const UINode* node) const {
    if (m_itemList == nullptr || node == nullptr) return -1;
    std::int32_t i = 0;
    for (UINode* child = m_itemList->getFirstChild(); child != nullptr;
         child = child->getNextSibling(), ++i)
        if (child == node) return i;
    return -1;
}

// ---- cursor and state ----------------------------------------------------------------------

void UIMenu::setCursorIndex(std::int32_t row) {
    const std::int32_t before = m_pad.m_cursorRow;
    m_pad.m_cursorRow = row;
    m_pad.clampCursor();
    if (m_pad.m_cursorRow != before) m_dirty = true;
}

void UIMenu::setTopLine(std::int32_t row) {
    const std::int32_t before = m_pad.m_scrollTop;
    m_pad.m_scrollTop = row;
    m_pad.clampCursor();
    if (m_pad.m_scrollTop != before) m_dirty = true;
}

void UIMenu::setActive(bool on) {
    m_pad.setButtonEnabled(UI_MENU_BUTTON_ACTIVE, on, nullptr);
    m_dirty = true;
    if (!on) m_inputResult = UI_MENU_RESULT_NONE;
}

void UIMenu::syncItemCount(const char* helpLabel) {
    m_helpLabel = helpLabel;
    const std::int32_t count = getItemCount();
    if (count != m_pad.m_rows) m_pad.setGridSize(1, count, helpLabel);
    if (m_scrollBar != nullptr)
        m_scrollBar->setVisible(m_settings.dispScrollBar || count > m_settings.dispLines);
}

// ---- settings, style and template ----------------------------------------------------------

const UIStyleMenu& UIMenu::styleOrDefaults() const {
    return m_settings.style != nullptr ? *m_settings.style : menuDefaultStyle();
}

void UIMenu::applyStyle(const UIMenuSettings& settings) {
    m_settings = settings;
    const UIStyleMenu& style = styleOrDefaults();
    if (m_settings.itemHeight == 0.0f) m_settings.itemHeight = style.itemHeight;
    if (m_settings.width <= 0.0f) m_settings.width = style.sizeW;
    if (style.minSizeW > m_settings.width) m_settings.width = style.minSizeW;
    m_pad.m_pageSize = m_settings.dispLines;
    rebuildBaseItems();
}

void UIMenu::applySettings(const UIMenuSettings& settings) {
    setButtons();
    applyStyle(settings);
}

void UIMenu::buildFromTemplate(UINode* templateNode, const char* templateFile) {
    UIDataBase* database = getDatabase();
    // The current children survive the template beside the menu and come back as items.
    const std::vector<UINode*> moved = menuChildrenOf(this);
    for (UINode* child : moved) {
        if (m_parent != nullptr)
            child->attachTo(m_parent, true);
        else
            child->detach();
    }

    if (templateNode != nullptr && database != nullptr) {
        database->cloneChildren(templateNode, this);
        if (UINode* list = menuFindBelow(this, "__uimenu_item_list")) {
            const std::vector<UINode*> samples = menuChildrenOf(list);
            const std::int32_t count = static_cast<std::int32_t>(samples.size());
            if (count > 0) m_settings.dispLines = count;
            if (count > 1)
                m_settings.itemHeight = (samples.back()->position.y - samples.front()->position.y) /
                                        static_cast<float>(count - 1);
            if (count > 0) {
                const Vector4& p = samples.front()->position;
                list->position = Vector4{list->position.x + p.x, list->position.y + p.y,
                                         list->position.z + p.z, list->position.w + p.w};
            }
            for (UINode* sample : samples) database->deleteNode(sample);
        }
    } else if (templateFile != nullptr && templateFile[0] != '\0' && database != nullptr) {
        database->loadInto(templateFile, this);
    }
    UIFlagSetTraverser marker(UI_FLAG_TEMPLATE_PART, true, this);
    traverse(&marker);
    bindParts();
    for (UINode* child : moved) addItem(child);
}

void UIMenu::bindParts() {
    UINode* window = menuFindBelow(this, "__uimenu_window", UI_KIND_IMAGE);
    m_window = window != nullptr ? window->asImage() : nullptr;
    UINode* bar = menuFindBelow(this, "__uimenu_scroll_bar", UI_KIND_SCROLL_BAR);
    m_scrollBar = bar != nullptr ? bar->asScrollBar() : nullptr;
    m_itemList = menuFindBelow(this, "__uimenu_item_list");
    m_cursor = menuFindBelow(this, "__uimenu_cursor");
    m_cursorActive = menuFindBelow(m_cursor, "__uimenu_cursor_active");
    m_cursorInactive = menuFindBelow(m_cursor, "__uimenu_cursor_inactive");
    m_templateWindowHeight = m_window != nullptr ? m_window->getImageParams().height : 0.0f;
    m_templateScrollBarHeight = m_scrollBar != nullptr ? m_scrollBar->getSettings().height : 0.0f;
}

void UIMenu::forgetNodes(const std::vector<UINode*>& removed) {
    const auto gone = [&removed](const UINode* node) {
        return node != nullptr && std::binary_search(removed.begin(), removed.end(), node);
    };
    if (gone(m_templateNode)) m_templateNode = nullptr;
    if (gone(m_window)) m_window = nullptr;
    if (gone(m_scrollBar)) m_scrollBar = nullptr;
    if (gone(m_itemList)) m_itemList = nullptr;
    if (gone(m_cursor)) m_cursor = nullptr;
    if (gone(m_cursorActive)) m_cursorActive = nullptr;
    if (gone(m_cursorInactive)) m_cursorInactive = nullptr;
}

}  // namespace vantor
