// The screen pointer: one small shared layout that glides to the feed node drawn last in a
// frame. Renderers report every node they draw (as its feed cast); screens that want the
// pointer over their UI call drawOnce after their own drawing; the application calls
// beginFrame before a frame's drawing and update once a frame. Created and deleted by the
// application; null before and after.
//
// load runs on the loading thread; everything else on the game thread. The pointer node is
// published only once its layout is fully read, so until then every operation does nothing.
#pragma once

#include <atomic>

#include "app/memory/singleton.h"
#include "gfx/model/gfx_math.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_node.h"

namespace vantor {

class UIFeed;

class UIScreenPointer : public VNSingleton<UIScreenPointer> {
public:
    static constexpr const char* kLayoutPath = "Saves/ui/screen_pointer/uil_screen_pointer.xml";
    static constexpr const char* kNodeName = "screen_pointer";
    // A new target takes over once it has lasted longer than this (seconds).
    static constexpr float kRetargetDelay = 0.05f;
    // Within this distance the pointer snaps onto its target; it never steps less.
    static constexpr float kSnapDistance = 5.0f;
    // The share of the remaining distance covered per second.
    static constexpr float kFollowRate = 10.0f;

    UIScreenPointer() : VNSingleton<UIScreenPointer>(this) {}
    ~UIScreenPointer() override = default;

    // Reads the pointer's layout; unless pointerDisabled, binds its "screen_pointer" node.
    // False when the layout could not be read (hasPointer then stays false). A layout without
    // the node answers true and leaves no pointer.
    bool load(bool pointerDisabled);
    // Starts a frame: no target seen yet, and the pointer may be drawn once.
    void beginFrame();
    // A node drawn this frame (null for nodes that are no feed). The last one drawn that is
    // itself drawn and has a visible world colour becomes the frame's target.
    void pointAt(UIFeed* node);
    // Animates the layout and moves the pointer toward its target.
    void update(float dt);
    // Draws the pointer's layout the first time it is called in a frame.
    void drawOnce();

    void setVisible(bool on);
    bool isVisible() const;
    // Hides the pointer layout when it is shown.
    void hide();
    // The pointer node's world position (zero without a pointer).
    Vector4 getPosition() const;
    bool hasPointer() const { return pointerNode() != nullptr; }
    UINode* pointerNode() const { return m_pointerNode.load(std::memory_order_acquire); }

private:
    struct Target {
        UINode* node = nullptr;
        Vector4 position{0, 0, 0, 0};
        UIColor color;
    };

    UIDataBase m_database;
    std::atomic<UINode*> m_pointerNode{nullptr};
    bool m_drawPending = true;
    Target m_current{nullptr, {0, 0, 0, 0}, UIColor{0, 0, 0, 0}};
    Target m_frame;
    float m_retargetTime = 0.0f;
};

}  // namespace vantor
