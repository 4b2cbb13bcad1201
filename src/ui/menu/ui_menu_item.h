// The menu item node, its state colour sets, and the four walkers a menu pushes row state with:
// text colours, "on_active"/"on_inactive" controllers, "on_move" controllers and the cursor
// parts embedded in a row. Every walker visits the whole subtree. Game thread only.
#pragma once

#include <cstdint>

#include "ui/node/ui_node.h"
#include "ui/render/ui_traversers.h"

namespace vantor {

// One state's text look: font colour, bold colour, bold size.
struct UIMenuColorSet {
    UIColor fontColor{};
    UIColor boldColor{};
    float boldSize = 0.0f;

    UIMenuColorSet() = default;
    // One colour serves as font and bold colour, bold size 0.
    explicit UIMenuColorSet(const UIColor& color) : fontColor(color), boldColor(color) {}
    UIMenuColorSet(const UIColor& font, const UIColor& bold, float size)
        : fontColor(font), boldColor(bold), boldSize(size) {}
};

class UIMenuItem : public UINode {
public:
    // A new node for the database (engine heap, tag 45), registered and not linked; null when
    // memory fails.
    static UIMenuItem* create(UIDataBase* database);

    explicit UIMenuItem(UIDataBase* database) : UINode(database) {}
    ~UIMenuItem() override = default;

    std::int32_t getKind() const override { return UI_KIND_MENU_ITEM; }
    UIMenuItem* asMenuItem() override { return this; }

    UIMenuColorSet normal{};
    UIMenuColorSet selected{};
    UIMenuColorSet decided{UIColor{192, 192, 192, 255}};
    UIMenuColorSet inactive{UIColor{128, 128, 128, 255}};
};

// Recolours every text below that does not cancel menu-item colours.
class ChangeTextFontInfoTraverser : public UITraverser {
public:
    ChangeTextFontInfoTraverser() = default;
    explicit ChangeTextFontInfoTraverser(const UIMenuColorSet& set)
        : fontColor(set.fontColor), boldColor(set.boldColor), boldSize(set.boldSize) {}
    std::int32_t preVisit(UINode* node) override;
    UIColor fontColor{};
    UIColor boldColor{};
    float boldSize = 0.0f;
};

// Active: plays "on_active" and stops "on_inactive"; inactive: the reverse. A stopped
// controller is rewound, and a looping one re-applies its rewound time.
class ItemActiveTraverser : public UITraverser {
public:
    explicit ItemActiveTraverser(bool active) : active(active) {}
    std::int32_t preVisit(UINode* node) override;
    bool active;
};

// Plays every "on_move" controller.
class OnMoveTraverser : public UITraverser {
public:
    std::int32_t preVisit(UINode* node) override;
};

// Shows the embedded cursor part of the state ("__uimenu_cursor_active" or
// "__uimenu_cursor_inactive") and hides the other; with show clear hides both.
class VisibleEmbedCursorTraverser : public UITraverser {
public:
    VisibleEmbedCursorTraverser() = default;
    VisibleEmbedCursorTraverser(bool show, bool inactive) : show(show), inactive(inactive) {}
    std::int32_t preVisit(UINode* node) override;
    bool show = false;
    bool inactive = false;
};

}  // namespace vantor
