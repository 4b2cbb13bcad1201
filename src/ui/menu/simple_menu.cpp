// The list menu built in code: its database, the shared layouts, the line format and the
// forwards to the menu node.
#include "ui/menu/simple_menu.h"

#include "app/input/pad_controller.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/anim/ui_anim_library.h"
#include "ui/menu/ui_menu.h"
#include "ui/node/ui_enums.h"
#include "ui/style/ui_style.h"
#include "ui/style/ui_style_library.h"
#include "ui/text/ui_text.h"

namespace vantor {
namespace {

constexpr const char kSimpleMenuAnims[] = "Saves/ui/uia_common.xml";
constexpr const char kSimpleMenuStyles[] = "Saves/ui/uis_common.xml";
constexpr const char kSimpleMenuTemplate[] = "Saves/ui/uil_template.xml";
constexpr const char kSimpleMenuAnimCtrl[] = "Saves/ui/simple_menu/uil_simple_menu_anim_ctrl.xml";
// lineFormatNameOf searches for this text anywhere in a template path, and what follows it up to
// the extension becomes the line format's name.
constexpr const char kSimpleMenuTemplatePrefix[] = "Saves/ui/_menu_templates/uil_mt_";
// Ends in "uil_" rather than a slash, so appending a format name gives the file's base name:
// "lf_test" becomes "Saves/ui/_line_format/uil_lf_test.xml".
constexpr const char kSimpleMenuLineFormatFolder[] = "Saves/ui/_line_format/uil_";
constexpr const char kSimpleMenuDefaultLineFormat[] = "lf_default_simple_menu";
// Both fade names must match controllers in the animation layout, since findFade looks them up by
// name.
constexpr const char kSimpleMenuFadeIn[] = "__uimenu_fade_in";
constexpr const char kSimpleMenuFadeOut[] = "__uimenu_fade_out";

// A plain node of that name attached as the root's last child; null when memory fails.
UINode* simpleMenuAddGroup(UIDataBase& database, const char* name) {
    UINode* root = database.getRoot();
    if (root == nullptr) return nullptr;
    UINode* node = UINode::create(&database);
    if (node == nullptr) return nullptr;
    node->setName(name);
    node->attachTo(root, true);
    return node;
}

}  // namespace

// The prefix may sit anywhere in the path and text after the extension is dropped:
// "ROOT:Saves/ui/_menu_templates/uil_mt_a.xml.bak" gives "lf_a". A path lacking the prefix, or
// lacking ".xml" after it, gives the default name.
std::string SimpleMenu::lineFormatNameOf(const std::string& templateFile) {
    const std::string prefix = kSimpleMenuTemplatePrefix;
    const std::size_t start = templateFile.find(prefix);
    if (start == std::string::npos) return kSimpleMenuDefaultLineFormat;
    const std::size_t nameStart = start + prefix.size();
    // The first ".xml" after the prefix ends the name.
    const std::size_t end = templateFile.find(".xml", nameStart);
    if (end == std::string::npos) return kSimpleMenuDefaultLineFormat;
    return "lf_" + templateFile.substr(nameStart, end - nameStart);
}

void SimpleMenu::load(std::int32_t displayedLines, float width, bool alwaysShowScrollBar,
                      const char* styleName) {
    // Both pointers refer to nodes the database owns, so they are reset before the clear. If no
    // root comes back, they stay null and the forwards give their empty values.
    m_menu = nullptr;
    m_lineFormats = nullptr;
    m_database.clear(true);
    if (m_database.getRoot() == nullptr) return;
    if (UIAnimLibrary* anims = m_database.animLibrary()) anims->loadFile(kSimpleMenuAnims);
    UIStyleLibrary* styles = m_database.styleLibrary();
    // Styles must be loaded before the menu is made, because findMenu below looks the style up by
    // name.
    if (styles != nullptr) styles->loadFile(kSimpleMenuStyles);

    if (UINode* templates = simpleMenuAddGroup(m_database, "template"))
        m_database.loadInto(kSimpleMenuTemplate, templates);

    UINode* node = createUINodeByKind(&m_database, UI_KIND_MENU);
    m_menu = node != nullptr ? node->asMenu() : nullptr;
    if (m_menu != nullptr) {
        m_menu->attachTo(m_database.getRoot(), true);
        UIMenuSettings settings;
        // The caller's values go in before setFromStyle, which fills in from the style: a width of
        // 250 stays 250, while 0 ends as the 300 of a style with size_w="300".
        settings.dispLines = displayedLines;
        settings.width = width;
        settings.dispScrollBar = alwaysShowScrollBar;
        // A null or unknown style name still yields a menu, but one built without a template, so
        // it has no item list and addItem gives null.
        const UIStyleMenu* style =
            styles != nullptr && styleName != nullptr ? styles->findMenu(styleName) : nullptr;
        settings.setFromStyle(style);
        m_menu->buildFromTemplate(nullptr, style != nullptr ? style->templateXml.c_str() : "");
        m_menu->applySettings(settings);
    }

    if (UINode* animation = simpleMenuAddGroup(m_database, "animation"))
        m_database.loadInto(kSimpleMenuAnimCtrl, animation);

    m_lineFormats = simpleMenuAddGroup(m_database, "lf");
    if (m_lineFormats != nullptr) {
        // Depends on the applied menu settings, since lineFormatName reads the style from them.
        // One string names both the file and the node that addItem later looks for in it.
        const std::string file = kSimpleMenuLineFormatFolder + lineFormatName() + ".xml";
        m_database.loadInto(file.c_str(), m_lineFormats);
    }
}

std::string SimpleMenu::lineFormatName() const {
    const UIStyleMenu* style = m_menu != nullptr ? m_menu->getSettings().style : nullptr;
    return lineFormatNameOf(style != nullptr ? style->templateXml : std::string());
}

UIMenuItem* SimpleMenu::addItem(const char* text) {
    if (m_menu == nullptr || m_lineFormats == nullptr) return nullptr;
    UINode* format = m_lineFormats->findNode(lineFormatName().c_str());
    if (format == nullptr) return nullptr;
    // The clone starts without a parent. Until the menu takes it as an item, this function has to
    // dispose of it.
    UINode* line = m_database.cloneTree(format, nullptr);
    if (line == nullptr) return nullptr;
    // "*" accepts any name, so the first text node depth-first gets the line, even when nested;
    // later text nodes keep what the format gave them.
    UINode* textNode = line->findNode("*", UI_KIND_TEXT);
    UIMenuItem* item = nullptr;
    if (textNode != nullptr && textNode->asText() != nullptr) {
        textNode->asText()->setText(text != nullptr ? text : "");
        // Gives null when the menu has no item list; the clone is then deleted below, as it is
        // when no text node was found.
        item = m_menu->addItem(line);
    }
    // A line that did not become an item would stay detached for the database's life.
    if (item == nullptr) m_database.deleteNode(line);
    return item;
}

// Searches the tree on each call instead of keeping a pointer, so nothing goes stale when load
// rebuilds the database.
UIAnimCtrl* SimpleMenu::findFade(const char* name) const {
    UINode* root = m_database.getRoot();
    UINode* node = root != nullptr ? root->findNode(name) : nullptr;
    return node != nullptr ? node->asAnimCtrl() : nullptr;
}

// Starting one fade does not stop the other here, so both can be playing together.
void SimpleMenu::playFadeIn() {
    if (UIAnimCtrl* fade = findFade(kSimpleMenuFadeIn)) fade->play(true);
}

void SimpleMenu::playFadeOut() {
    if (UIAnimCtrl* fade = findFade(kSimpleMenuFadeOut)) fade->play(true);
}

// Stays true until the later of two overlapping fades ends. Fades advance through animate: six
// frames at 30 per second last 0.2 s, about 12 calls at 1/60 s.
bool SimpleMenu::isFading() const {
    const UIAnimCtrl* in = findFade(kSimpleMenuFadeIn);
    if (in != nullptr && in->isPlaying()) return true;
    const UIAnimCtrl* out = findFade(kSimpleMenuFadeOut);
    return out != nullptr && out->isPlaying();
}

void SimpleMenu::setAutoOff(bool on) {
    if (m_menu != nullptr) m_menu->setAutoOff(on);
}

bool SimpleMenu::isAutoOff() const { return m_menu != nullptr && m_menu->getAutoOff(); }

bool SimpleMenu::isActive() const { return m_menu != nullptr && m_menu->isActive(); }

// Needs no menu check, as the database is a member and exists before load.
void SimpleMenu::animate(float dt) { m_database.animate(dt); }

void SimpleMenu::handleInputs(float dt) { m_database.handleInputs(dt); }

void SimpleMenu::render() { m_database.render(false); }

void SimpleMenu::clearItems() {
    if (m_menu != nullptr) m_menu->clearItems();
}

void SimpleMenu::removeItem(UINode* item) {
    if (m_menu != nullptr && item != nullptr) m_menu->removeItem(item);
}

void SimpleMenu::setActive(bool on) {
    if (m_menu != nullptr) m_menu->setActive(on);
}

UIMenuItem* SimpleMenu::getItemAt(std::int32_t n) const {
    return m_menu != nullptr ? m_menu->getItemAt(n) : nullptr;
}

std::int32_t SimpleMenu::getItemCount() const {
    return m_menu != nullptr ? m_menu->getItemCount() : 0;
}

// 0 means the first row as well as no menu; getMenu tells them apart.
std::int32_t SimpleMenu::getCursorIndex() const {
    return m_menu != nullptr ? m_menu->getCursorIndex() : 0;
}

void SimpleMenu::setCursorIndex(std::int32_t row) {
    if (m_menu != nullptr) m_menu->setCursorIndex(row);
}

// Read straight from the pad controller's scroll position, whereas setTopLine goes through the
// menu node.
std::int32_t SimpleMenu::getTopLine() const {
    return m_menu != nullptr ? m_menu->getPadController().m_scrollTop : 0;
}

void SimpleMenu::setTopLine(std::int32_t row) {
    if (m_menu != nullptr) m_menu->setTopLine(row);
}

// Run after a batch of addItem calls: with seven lines added, the pad controller's m_rows is then
// 7.
void SimpleMenu::syncItemCount() {
    if (m_menu != nullptr) m_menu->syncItemCount(m_menu->getHelpLabel());
}

// Points into the menu node, so it must not be kept across another load.
VNPadController* SimpleMenu::getPadController() const {
    return m_menu != nullptr ? &m_menu->getPadController() : nullptr;
}

// -1 stands for no menu as well as for no input.
std::int32_t SimpleMenu::getInputResult() const {
    return m_menu != nullptr ? m_menu->getInputResult() : -1;
}

void SimpleMenu::setVisible(bool on) {
    if (m_menu != nullptr) m_menu->setVisible(on);
}

bool SimpleMenu::isVisible() const { return m_menu != nullptr && m_menu->isVisible(); }

void SimpleMenu::setPosition(float x, float y, float z, float w) {
    if (m_menu != nullptr) m_menu->position = Vector4{x, y, z, w};
}

Vector4 SimpleMenu::getPosition() const {
    return m_menu != nullptr ? m_menu->position : Vector4{0, 0, 0, 0};
}

UIAnimLibrary* SimpleMenu::getAnimLibrary() const { return m_database.animLibrary(); }

UIStyleLibrary* SimpleMenu::getStyleLibrary() const { return m_database.styleLibrary(); }

}  // namespace vantor
