// The message balloon: a list of pages, the range of them being shown, the frame window of the
// page on screen, the page's voice and the speaker's mouth, and the decide button that turns
// pages and closes the balloon. Event scripts drive it through the 0x75 balloon commands.
//
// A screen constructs it, gives it pages (setMessages, setMessageList or loadMessageSet), opens
// it (showPage (0, true) or showRange), then calls updateInput, update (dt) and draw every frame
// until getState is back to 0 after closing. States: 0 idle, 1 opening, 2 opened, 3 shown,
// 4 waiting to turn the page, 5 waiting to close (last page of the range), 6 closing.
// Derived balloons hook in through the virtual operations. Game thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "app/modes/core/event_exec.h"
#include "gfx/model/gfx_math.h"
#include "widgets/balloon/balloon_message.h"

namespace vantor {
class UIDataBase;
class UINode;
}  // namespace vantor

class BalloonFrameWindow;
struct BalloonWindowSettings;

class Balloon : public EventExec {
public:
    static constexpr std::int32_t STATE_IDLE = 0;
    static constexpr std::int32_t STATE_OPENING = 1;
    static constexpr std::int32_t STATE_OPENED = 2;
    static constexpr std::int32_t STATE_SHOWN = 3;
    static constexpr std::int32_t STATE_WAIT_NEXT = 4;
    static constexpr std::int32_t STATE_WAIT_CLOSE = 5;
    static constexpr std::int32_t STATE_CLOSING = 6;

    // The balloon command codes.
    static constexpr std::int32_t CMD_SHOW = 0x75000010;
    static constexpr std::int32_t CMD_WAIT = 0x75000011;
    static constexpr std::int32_t CMD_SHOW_WAIT = 0x75000012;
    static constexpr std::int32_t CMD_SET_KIND = 0x75000019;
    static constexpr std::int32_t CMD_SET_POSITION = 0x75000027;
    static constexpr std::int32_t CMD_HOLD = 0x75000043;
    static constexpr std::int32_t CMD_RESET = 0x75000044;
    static constexpr std::int32_t CMD_SHOW_SELECTED = 0x75000095;
    static constexpr std::int32_t CMD_ADD_CO_SPEAKER = 0x75000096;
    static constexpr std::int32_t CMD_LOAD_MESSAGES = 0x78000009;
    static constexpr std::int32_t CMD_RESET_QUERY = 0x75f00006;

    Balloon();
    // Stops voice slot 0 and deletes the frame window.
    ~Balloon() override;
    Balloon(const Balloon&) = delete;
    Balloon& operator=(const Balloon&) = delete;

    // ---- Event commands ----
    bool acceptsCommand(const EventCommand& cmd) override;
    // 0x75000011, 0x75000012 and 0x75000095; 0x75f00006 resets and answers false.
    bool waitsOnCommand(const EventCommand& cmd) override;
    // 0x78000009 at once.
    bool executeNow(const EventCommand& cmd) override;
    bool execute(const EventCommand& cmd) override;
    // The show commands end with isRangeDone; the others at once.
    bool isFinished(float dt, const EventCommand& cmd) override;

    // ---- Hooks for derived balloons ----
    virtual void nextPage();
    virtual void onPageShown(std::int32_t page);
    virtual void resetSpeakerMouth() {}
    virtual void onVoiceEnded() {}
    // Plays the current page's voice (base + page voice, numbers from 20000 lowered by 10000)
    // on voice slot 0; false without a base or a page voice.
    virtual bool playVoice();
    // Stops voice slot 0 and the mouth; false when no voice is recorded.
    virtual bool stopVoice();
    // Clears a voice that was heard and has stopped; one that never started stays.
    virtual bool checkVoiceEnd();
    virtual bool acceptsExtraCommand(const EventCommand& /*cmd*/) { return false; }
    virtual bool executeExtraCommand(const EventCommand& /*cmd*/) { return false; }

    // ---- Pages ----
    // Appends the page, emptying the pages and the history first when clearFirst.
    void setMessages(const BalloonMessage& page, bool clearFirst);
    // The pages become a copy of the list; the history is emptied.
    void setMessageList(const std::vector<BalloonMessage>& list);
    // The event's message file; the voice base becomes the event's (-1 none), which it answers.
    std::int32_t loadMessageSet(std::int32_t eventIndex);
    // loadMessageSet unless that event's set is already loaded and pages exist.
    void loadMessageSetOnce(std::int32_t eventIndex);
    // Pages first..last (within the list) take the kind and its window kind; kind-7 pages stay.
    void setMessageKind(std::int32_t first, std::int32_t last, std::int32_t kind);
    // Where a page of kinds 6, 7, 9 and above shows; pages outside the list are ignored.
    void setPagePosition(std::int32_t page, const Vector4& position);

    std::int32_t pageCount() const { return static_cast<std::int32_t>(m_pages.size()); }
    // Null outside the list.
    BalloonMessage* getPage(std::int32_t index);
    const BalloonMessage* getPage(std::int32_t index) const;
    BalloonMessage* getCurrentPage() { return getPage(m_current); }
    std::int32_t getCurrentPageIndex() const { return m_current; }
    std::int32_t getRangeFirst() const { return m_first; }
    std::int32_t getRangeLast() const { return m_last; }
    // A copy of each page shown, in order, with its index in pageIndex.
    void getPageHistory(std::vector<BalloonMessage>& out) const;
    const std::vector<BalloonMessage>& pages() const { return m_pages; }

    // ---- Showing ----
    // Clamped to the pages; all -1 without pages.
    void setPageRange(std::int32_t first, std::int32_t last);
    // Shows the page (clamped to the list, not below the range's first) in a new or the kept
    // frame window; nothing without pages.
    void showPage(std::int32_t index, bool animate);
    void showRange(std::int32_t first, std::int32_t last, bool startedFlag);
    // The window plays its leave animation; state 6.
    void startClose();
    // Idle with no current page; the range's first page, the voice and the window stay.
    void reset();

    // ---- Per frame (each answers true) ----
    bool updateInput();
    bool update(float dt);
    bool draw();

    // ---- Settings ----
    void setInputEnabled(bool enabled) { m_inputEnabled = enabled; }
    void setPromptIconEnabled(bool enabled) { m_promptIconEnabled = enabled; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    void setVoiceBase(std::int32_t base) { m_voiceBase = base; }
    void setSkipIconShown(bool shown);
    // Only while input is enabled and the balloon is not holding.
    void setAutoAdvance(bool on);

    // ---- State ----
    std::int32_t getState() const { return m_state; }
    // Owners write the state directly (a question's balloon goes idle once it is answered).
    void setState(std::int32_t state) { m_state = state; }
    bool isWaitingForButton() const {
        return m_state == STATE_WAIT_NEXT || m_state == STATE_WAIT_CLOSE;
    }
    bool isHolding() const { return m_hold; }
    bool isNextPageRequested() const { return m_nextRequested; }
    // Whether a show command opened a range since the last call; cleared by the call.
    bool takeResultFlag();
    // Whether the range shown has ended (or, under hold, waits on its last page).
    bool isRangeDone() const;

    // ---- Voice and mouth ----
    // The mouth animations of the frame window; on starts "eq_play", off "eq_stop".
    void setEqAnimation(bool on);
    std::int32_t voice() const { return m_voice; }
    std::int32_t voiceBase() const { return m_voiceBase; }
    bool isMouthOn() const { return m_mouthOn; }

    // ---- Read-back ----
    bool inputEnabled() const { return m_inputEnabled; }
    bool isAutoAdvance() const { return m_autoAdvance; }
    bool isHidden() const { return m_hidden; }
    std::int32_t messageSetId() const { return m_messageSetId; }
    // Null until the first page is shown.
    BalloonFrameWindow* frameWindow() const { return m_window; }
    const std::vector<std::int32_t>& history() const { return m_history; }
    // The position set for the page by command 0x75000027, if any.
    const Vector4* pagePosition(std::int32_t page) const;

protected:
    void buildWindow(std::int32_t previous, std::int32_t next, bool animate);
    static void fillWindowSettings(const BalloonMessage& page, BalloonWindowSettings& out);
    void fillText(const BalloonMessage& page);
    // The show commands: state 0, range, first page, started.
    void showForCommand(std::int32_t first, std::int32_t last);

    // Voices play on slot 0; the window sits at the speaker's reference point 4.
    static constexpr std::int32_t kVoiceSlot = 0;
    static constexpr std::int32_t kSpeakerPoint = 4;

private:
    std::unique_ptr<vantor::UIDataBase> m_layout;
    vantor::UINode* m_frameNode = nullptr;
    BalloonFrameWindow* m_window = nullptr;
    std::map<std::int32_t, Vector4> m_positions;
    std::vector<BalloonMessage> m_pages;
    std::vector<std::int32_t> m_history;
    std::int32_t m_state = STATE_IDLE;
    std::int32_t m_current = -1;
    std::int32_t m_first = -1;
    std::int32_t m_last = -1;
    std::int32_t m_voice = -1;
    std::int32_t m_voiceBase = -1;
    bool m_inputEnabled = true;
    bool m_nextRequested = false;
    bool m_started = false;
    bool m_hold = false;
    bool m_skipIconEnabled = false;
    bool m_promptIconEnabled = true;
    bool m_autoAdvance = false;
    std::int32_t m_autoCounter = 0;
    bool m_hidden = false;
    std::int32_t m_messageSetId = -1;
    bool m_mouthOn = false;
};
