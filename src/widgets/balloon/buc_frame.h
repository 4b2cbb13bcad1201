// The cinema letterbox of event scenes: a layout with its own open ("anim_enter") and close
// ("anim_leave") animations, driven by its owner and by the event commands 0x74200011..13.
// While it is shown, balloon frame windows use their cinema layouts and stay where they are.
//
// The newest letterbox is the current one (currentBucFrame) until it is destroyed. A layout
// that cannot be read leaves the letterbox empty: never shown, never animating.
// Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/core/event_exec.h"

namespace mgfx {
class IMemoryAllocator;
}

namespace vantor {
class UIAnimCtrl;
class UIDataBase;
}  // namespace vantor

class BucFrameGp : public EventExec {
public:
    static constexpr const char* kLayoutPath = "Saves/ui/buc_frame/uil_buc_frame.xml";
    static constexpr std::int32_t kCmdOpen = 0x74200011;      // time [0] in hundredths of a second
    static constexpr std::int32_t kCmdClose = 0x74200012;     // time [0]
    static constexpr std::int32_t kCmdWaitAnim = 0x74200013;  // finished once both have stopped
    static constexpr std::int32_t kCmdWait = 0x7500002a;      // a wait on this receiver's queue

    // Loads the layout and becomes the current letterbox.
    BucFrameGp();
    // Stops being the current letterbox.
    ~BucFrameGp() override;

    // False while the close animation plays; else the root and "cinema_frame" are drawn.
    bool isShown() const;
    void setVisible(bool visible);
    // Plays the animation at 1 / duration, or at 1000 (at once) for 0.01 s and below.
    void playEnter(float duration);
    void playLeave(float duration);
    bool isAnimating() const;
    void update(float dt);
    void draw();

    bool acceptsCommand(const EventCommand& cmd) override;
    bool waitsOnCommand(const EventCommand& cmd) override;
    // Starts the animations; answers false (nothing more is needed from this receiver).
    bool execute(const EventCommand& cmd) override;
    // 0x74200013 is not finished while either animation plays; everything else is.
    bool isFinished(float dt, const EventCommand& cmd) override;

    vantor::UIDataBase* layout() const { return m_layout; }
    vantor::UIAnimCtrl* enterAnim() const { return m_enterAnim; }
    vantor::UIAnimCtrl* leaveAnim() const { return m_leaveAnim; }

private:
    vantor::UIDataBase* m_layout = nullptr;  // owned
    vantor::UIAnimCtrl* m_enterAnim = nullptr;
    vantor::UIAnimCtrl* m_leaveAnim = nullptr;
    mgfx::IMemoryAllocator* m_layoutHeap = nullptr;
};

// The current letterbox, or null.
BucFrameGp* currentBucFrame();
// The current letterbox exists and is shown.
bool isBucFrameShown();
