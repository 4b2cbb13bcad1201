// The field ticker on the HUD: a queue of waiting messages, highest "Num" first (the newest
// first among equals), and the one line on screen, which enters from the right at 1200 units a
// second, holds 3.5 s centred (sound 303 as it stops) and leaves to the left. A line starts only
// while nothing is on screen and the plain field state is on top. The back plate of the node
// "fm_marquee" fades in when a message meets an empty queue and out after the last line.
//
// Made by the HUD manager on its second layout (borrowed); owns its messages and its line. The
// manager steps it only while no event with an event id runs. Game thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "field/hud/fm_advertise.h"

struct FMMarqueeMessage;
namespace vantor {
class UIAnimCtrl;
class UIText;
}  // namespace vantor

// One scrolling line over the node "fm_marquee" and its text node "log".
class FMMarqueeLine {
public:
    enum Phase : std::int32_t { kEntering, kHolding, kLeaving, kDone };
    static constexpr float kScreenWidth = 1280.0f;
    static constexpr float kSpeed = 1200.0f;
    static constexpr float kHoldSeconds = 3.5f;
    static constexpr std::int32_t kStopSound = 303;

    // Shows the node and places the text at x 1280, keeping its y. A missing node or text
    // leaves the line running unseen.
    explicit FMMarqueeLine(vantor::UINode* node);

    // The text, its laid-out width (0 for an empty text) and the centred x.
    void setText(const std::string& text);
    void update(float dt);

    std::int32_t phase = kEntering;
    vantor::UINode* node = nullptr;
    vantor::UIText* text = nullptr;
    float width = 0.0f;
    float stopX = 0.0f;
    float holdTime = 0.0f;
    float x = kScreenWidth;

private:
    void place();
};

class FMMarquee : public FMAdvertise {
public:
    static constexpr const char* kNodePath = "fm_marquee";
    static constexpr const char* kFadePath = "fm_marquee/back/anim_fade";

    explicit FMMarquee(vantor::UIDataBase* layout) : FMAdvertise(layout) {}
    // clear.
    ~FMMarquee() override;

    // Finds the back plate's fade in the layout (none: the plate is left alone).
    void findFadeAnim();
    // Takes the message (made with vantor::newObject): a negative key is deleted; otherwise it
    // goes in front of the first queued message whose "Num" is not above its own.
    void enqueue(FMMarqueeMessage* message);
    // A done line goes; a new one starts when allowed; the line on screen moves. True.
    virtual bool update(float dt);
    // Deletes the line and every queued message.
    void clear();
    // Removes the first queued message equal in key, value and kind; true when one was.
    bool removeQueued(std::int32_t key, std::int32_t value, std::int32_t kind);

    const FMMarqueeLine* current() const { return m_current; }
    const std::deque<FMMarqueeMessage*>& queue() const { return m_queue; }
    vantor::UIAnimCtrl* fadeAnim() const { return m_fadeAnim; }

private:
    void showNext();
    void playFade(bool out);

    FMMarqueeLine* m_current = nullptr;        // owned
    std::deque<FMMarqueeMessage*> m_queue;     // owned
    vantor::UIAnimCtrl* m_fadeAnim = nullptr;  // in the layout
};
