// The remark log on the field HUD: the party's remarks as speech bubbles with the speaker's face,
// sized to the text, the remark's voice playing while a bubble opens.
//
// Ids come in by push (priority ones, remarks with replies and the replies, before the others).
// At most two bubbles show; the newest is at the front of entries. A new bubble starts only while
// the plain field state is on top, no bubble animates and no remark's voice plays. Each bubble
// shows 4 s (longer while its voice plays) and then closes, except an oldest priority bubble,
// which moves up and waits until a newer bubble closes. Bubbles are clones of the layout's
// "fm_tweet" template; without it nothing is shown and the queued ids are dropped as they come
// up. clear removes every bubble at once. Game thread only.
#pragma once

#include <cstdint>
#include <deque>

#include "app/memory/std_allocator.h"
#include "camera/camera/util_move.h"
#include "field/hud/fm_advertise.h"

namespace vantor {
class UIAnimCtrl;
class UINode;
}  // namespace vantor

class FMTweetLog : public FMAdvertise {
public:
    static constexpr std::int32_t kMaxBubbles = 2;
    static constexpr float kDisplaySeconds = 4.0f;
    // The back plate around the text.
    static constexpr float kBackPadWidth = 56.0f;
    static constexpr float kBackPadHeight = 27.0f;
    static constexpr std::int32_t kVoiceSlot = 1;
    // Character 0's face out of the default costume.
    static constexpr std::int32_t kCostumeFace = 12;

    enum Phase : std::int32_t { kOpening = 0, kShown = 1, kMovedUp = 2, kClosing = 3 };

    struct Entry {
        std::int32_t phase = kOpening;
        std::int32_t id = -1;
        std::int32_t voice = -1;
        std::int32_t speaker = -1;
        UtilMove<float> displayTimer{};
        vantor::UINode* bubble = nullptr;  // owned clone
        vantor::UIAnimCtrl* openAnim = nullptr;
        vantor::UIAnimCtrl* closeAnim = nullptr;
        vantor::UIAnimCtrl* upAnim = nullptr;
        bool priority = false;
    };
    using Entries = std::deque<Entry*, vantor::StdAllocator<Entry*>>;
    using Ids = std::deque<std::int32_t, vantor::StdAllocator<std::int32_t>>;

    explicit FMTweetLog(vantor::UIDataBase* borrowed) : FMAdvertise(borrowed) {}
    // clear.
    ~FMTweetLog() override;

    // Rule B: while on, or when forced, every bubble's visibility follows `on`; then the flag.
    void setEnabled(bool on, bool force) override;

    // A negative id is ignored.
    void push(std::int32_t id, bool priority);
    // Some bubble's 4 s are not over.
    bool isShowing() const;
    // The bubbles' phases, a new bubble, then their display timers; true.
    virtual bool update(float dt);
    // Both queues emptied and every bubble deleted at once.
    void clear();

    const Entries& entries() const { return m_entries; }
    const Ids& normalQueue() const { return m_normalQueue; }
    const Ids& priorityQueue() const { return m_priorityQueue; }

private:
    static bool isAnimating(const Entry& entry);
    static bool isBusy(const Entry& entry);
    void closeEntry(Entry& entry);
    void deleteEntry(Entry* entry);
    void entryPass();
    void startBubble();

    Entries m_entries;
    Ids m_normalQueue;
    Ids m_priorityQueue;
};
