// The base of every part of the battle HUD: a root node inside one of the manager's layouts (null
// when the layout lacks it or once released) and a release request the manager honours at the
// start of its next update. A part refers to nodes of a layout and never owns them.
// Game thread only.
#pragma once

#include <string>
#include <vector>

namespace vantor {
class UIAnimCtrl;
class UIImage;
class UINode;
class UIText;
}  // namespace vantor

// Where the HUD notes the manager's steps (loads, creations, releases); none by default.
inline std::vector<std::string>* btlHudCallLog = nullptr;
inline void noteHudCall(const std::string& call) {
    if (btlHudCallLog != nullptr) btlHudCallLog->push_back(call);
}

class BtlHud {
public:
    explicit BtlHud(vantor::UINode* root) : root(root) {}
    virtual ~BtlHud();
    BtlHud(const BtlHud&) = delete;
    BtlHud& operator=(const BtlHud&) = delete;

    // Whether the part has a root.
    virtual bool update(float dt);
    virtual void open() = 0;
    virtual void close() = 0;
    // Durations are accepted and unused: the kinds that react switch at once.
    virtual void show(float /*seconds*/) {}
    virtual void hide(float /*seconds*/) {}
    // The same in every kind: no root, no request.
    void release();

    vantor::UINode* root = nullptr;
    bool releaseRequested = false;
};

namespace btl_hud {

// Look-ups under a node by path; null when the start or the node is missing or of another kind.
vantor::UINode* findNode(vantor::UINode* start, const char* path);
vantor::UIText* findText(vantor::UINode* start, const char* path);
vantor::UIImage* findImage(vantor::UINode* start, const char* path);
vantor::UIAnimCtrl* findAnim(vantor::UINode* start, const char* path);
// Visibility of a node; nothing for null.
void setVisible(vantor::UINode* node, bool on);
// Stop and rewind `stop`, then play `play`; either may be null.
void swapAnim(vantor::UIAnimCtrl* stop, vantor::UIAnimCtrl* play);
void play(vantor::UIAnimCtrl* anim);
// The controller's current time, applied at once.
void setAnimTime(vantor::UIAnimCtrl* anim, float time);

}  // namespace btl_hud
