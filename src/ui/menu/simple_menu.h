// A plain vertical list of text lines built in code: a layout database of its own holding one
// menu node whose look comes from a named menu style, a line format whose clones carry the
// lines, and two shared fade controllers. For screens without a layout file of their own.
//
// Tree under the database root, in order: "template" (the shared template layout), the menu,
// "animation" (the fade controllers "__uimenu_fade_in" and "__uimenu_fade_out") and "lf" (the
// line format). Missing shared files leave their nodes empty: the fades then do nothing and
// addItem gives null. Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/model/gfx_math.h"
#include "ui/database/ui_database.h"

namespace vantor {

class UIAnimCtrl;
class UIAnimLibrary;
class UIMenu;
class UIMenuItem;
class UINode;
class UIStyleLibrary;
class VNPadController;

class SimpleMenu {
public:
    // The name the line format of a style's template file carries: "lf_" + X for a template
    // "Saves/ui/_menu_templates/uil_mt_" + X + ".xml", else "lf_default_simple_menu".
    static std::string lineFormatNameOf(const std::string& templateFile);

    SimpleMenu() = default;
    SimpleMenu(const SimpleMenu&) = delete;
    SimpleMenu& operator=(const SimpleMenu&) = delete;

    // Rebuilds the whole database: common animations and styles, the shared layouts, and the
    // menu with the given displayed lines, width and scroll-bar flag in the named menu style.
    void load(std::int32_t displayedLines, float width, bool alwaysShowScrollBar,
              const char* styleName);
    // The line format's node name, from the menu style's template file.
    std::string lineFormatName() const;
    // A clone of the line format with text (code page 932) in its first text node, appended
    // as the last item; null without a line format, a text node in it or an item list.
    UIMenuItem* addItem(const char* text);

    void playFadeIn();
    void playFadeOut();
    // Either fade controller is playing.
    bool isFading() const;
    // A decision or a cancel deactivates the menu's controller.
    void setAutoOff(bool on);
    bool isAutoOff() const;
    bool isActive() const;

    void animate(float dt);
    void handleInputs(float dt);
    void render();
    void clearItems();
    void removeItem(UINode* item);
    void setActive(bool on);
    UIMenuItem* getItemAt(std::int32_t n) const;
    std::int32_t getItemCount() const;
    std::int32_t getCursorIndex() const;
    void setCursorIndex(std::int32_t row);
    std::int32_t getTopLine() const;
    void setTopLine(std::int32_t row);
    void syncItemCount();
    // Null before load.
    VNPadController* getPadController() const;
    // 0 decided, 1 cancelled, 2 moved, -1 nothing.
    std::int32_t getInputResult() const;
    void setVisible(bool on);
    bool isVisible() const;
    void setPosition(float x, float y, float z, float w);
    Vector4 getPosition() const;
    UIAnimLibrary* getAnimLibrary() const;
    UIStyleLibrary* getStyleLibrary() const;

    // The menu node (null before load) and the database that owns every node.
    UIMenu* getMenu() const { return m_menu; }
    UIDataBase& getDatabase() { return m_database; }

private:
    UIAnimCtrl* findFade(const char* name) const;

    UIDataBase m_database;
    UIMenu* m_menu = nullptr;
    // The "lf" node: line formats are looked up below it, never among the menu's clones.
    UINode* m_lineFormats = nullptr;
};

}  // namespace vantor
