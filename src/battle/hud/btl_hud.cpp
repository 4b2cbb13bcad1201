// The HUD part base and the node helpers every part uses.
#include "battle/hud/btl_hud.h"

#include "ui/anim/ui_anim_ctrl.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"

// Dropping the pointer is enough: the node belongs to a layout and must not be freed here.
BtlHud::~BtlHud() {
    root = nullptr;
    releaseRequested = false;
}

bool BtlHud::update(float /*dt*/) { return root != nullptr; }

// From here on the base update returns false, and look-ups that start at root give null.
void BtlHud::release() {
    root = nullptr;
    releaseRequested = false;
}

namespace btl_hud {

// Null is handled here once for the typed look-ups below, so a part built without a root gets null
// for each of its nodes and can still be constructed.
vantor::UINode* findNode(vantor::UINode* start, const char* path) {
    return start != nullptr && path != nullptr ? start->findNode(path) : nullptr;
}

vantor::UIText* findText(vantor::UINode* start, const char* path) {
    vantor::UINode* node = findNode(start, path);
    return node != nullptr ? node->asText() : nullptr;
}

vantor::UIImage* findImage(vantor::UINode* start, const char* path) {
    vantor::UINode* node = findNode(start, path);
    return node != nullptr ? node->asImage() : nullptr;
}

vantor::UIAnimCtrl* findAnim(vantor::UINode* start, const char* path) {
    vantor::UINode* node = findNode(start, path);
    return node != nullptr ? node->asAnimCtrl() : nullptr;
}

void setVisible(vantor::UINode* node, bool on) {
    if (node != nullptr) node->setVisible(on);
}

// The order matters when both arguments are the same controller: it is stopped and rewound first
// and ends up playing.
void swapAnim(vantor::UIAnimCtrl* stop, vantor::UIAnimCtrl* play) {
    if (stop != nullptr) {
        stop->playing = false;
        stop->rewind();
    }
    if (play != nullptr) play->play(true);
}

void play(vantor::UIAnimCtrl* anim) {
    if (anim != nullptr) anim->play(true);
}

void setAnimTime(vantor::UIAnimCtrl* anim, float time) {
    if (anim == nullptr) return;
    anim->time = time;
    anim->applyCurrentTime();
}

}  // namespace btl_hud
