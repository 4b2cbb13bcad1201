// The menu item node and the row walkers.
#include "ui/menu/ui_menu_item.h"

#include "ui/anim/ui_anim_ctrl.h"
#include "ui/text/jtext.h"
#include "ui/text/ui_text.h"

namespace vantor {

namespace {

// Stops a row controller: not playing, rewound, and a looping one shows its rewound time.
void menuItemStopCtrl(UIAnimCtrl* ctrl) {
    ctrl->playing = false;
    ctrl->rewind();
    if (ctrl->loop) ctrl->applyCurrentTime();
}

}  // namespace

UIMenuItem* UIMenuItem::create(UIDataBase* database) { return createNode<UIMenuItem>(database); }

std::int32_t ChangeTextFontInfoTraverser::preVisit(UINode* node) {
    UIText* text = node->asText();
    if (text == nullptr || text->menuItemColorCancel()) return 0;
    JText* jtext = text->getJText();
    if (jtext == nullptr) return 0;
    jtext->setColor(fontColor.word());
    jtext->setBoldColor(boldColor.word());
    jtext->setBoldSize(boldSize);
    return 0;
}

std::int32_t ItemActiveTraverser::preVisit(UINode* node) {
    UIAnimCtrl* ctrl = node->asAnimCtrl();
    if (ctrl == nullptr) return 0;
    const std::string& name = ctrl->name();
    const char* playName = active ? "on_active" : "on_inactive";
    const char* stopName = active ? "on_inactive" : "on_active";
    if (name == playName)
        ctrl->play(true);
    else if (name == stopName)
        menuItemStopCtrl(ctrl);
    return 0;
}

std::int32_t OnMoveTraverser::preVisit(UINode* node) {
    UIAnimCtrl* ctrl = node->asAnimCtrl();
    if (ctrl != nullptr && ctrl->name() == "on_move") ctrl->play(true);
    return 0;
}

std::int32_t VisibleEmbedCursorTraverser::preVisit(UINode* node) {
    const std::string& name = node->name();
    if (name == "__uimenu_cursor_active")
        node->setVisible(show && !inactive);
    else if (name == "__uimenu_cursor_inactive")
        node->setVisible(show && inactive);
    return 0;
}

}  // namespace vantor
