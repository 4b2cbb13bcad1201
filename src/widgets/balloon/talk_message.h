// A one-page message for screens outside the event system: a message balloon paired with a
// conversation portrait manager. The owner shows a page, then each frame calls updateInput,
// update and draw until update reports the end (three updates after the first one that sees the
// balloon closing), and finally releases it.
//
// The owner-facing state is 0 while showing and 3 once the balloon is closing. With the
// balloon's own decide reaction enabled, a press of the confirm or cancel button on the shown
// page closes it; disabled, only its owner closes it (balloon().startClose). release deletes
// the balloon and the portraits: afterwards shows, updates, input and draws do nothing.
// Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "widgets/balloon/balloon.h"

class BucManager;

class TalkMessage {
public:
    static constexpr std::int32_t STATE_SHOWING = 0;
    static constexpr std::int32_t STATE_FINISHED = 3;
    // Page kind whose message shows the portraits.
    static constexpr std::int32_t kPortraitPageKind = 2;
    // The closing steps: waiting for the balloon to close, asking the portrait to leave,
    // waiting for it, done.
    enum CloseStep : std::int32_t {
        CLOSE_WAIT_BALLOON = 0,
        CLOSE_PORTRAIT_LEAVE = 1,
        CLOSE_WAIT_PORTRAIT = 2,
        CLOSE_DONE = 3,
    };

    TalkMessage();
    virtual ~TalkMessage();
    TalkMessage(const TalkMessage&) = delete;
    TalkMessage& operator=(const TalkMessage&) = delete;

    // Shows the page alone, its voice played as it is; the portrait pass runs only for a page of
    // kind 2. Restarts the closing steps.
    void show(const BalloonMessage& page);
    // show of the system message of the number (an empty kind-0 page when there is none).
    void showSystemMessage(std::int32_t number);
    void showSystemMessage2(std::int32_t number);
    // The page alone without the portrait pass; the closing steps are kept, so after a finished
    // message it ends at the next update.
    void showMessage(const BalloonMessage& page);
    // Appends the page and shows the first; the portrait pass and closing steps are kept.
    void appendAndShow(const BalloonMessage& page);

    // The balloon's input; always true.
    bool updateInput(float dt = 0.0f);
    // The balloon, then the portraits; true once the message is over.
    bool update(float dt);
    // The portraits (when their pass is on), then the balloon; always true.
    bool draw();
    // Deletes the balloon and the portraits; a second call does nothing.
    void release();
    bool isReleased() const { return m_balloon == nullptr; }

    std::int32_t getState() const { return m_state; }
    void setState(std::int32_t state) { m_state = state; }
    std::int32_t closeStep() const { return m_closeStep; }
    bool drawsPortraits() const { return m_drawPortraits != 0; }
    // The balloon's own reaction to the decide button, kept for later shows (nothing once
    // released).
    void setInputEnabled(bool enabled) {
        if (m_balloon) m_balloon->setInputEnabled(enabled);
    }
    // The balloon; only until release.
    Balloon& balloon() { return *m_balloon; }
    // The balloon, null once released.
    Balloon* getBalloon() { return m_balloon.get(); }
    // The portraits, null once released or when they could not be made.
    BucManager* portraits() const { return m_portraits; }
    // The system message number last shown, -1 before any.
    std::int32_t messageNumber() const { return m_number; }

private:
    // The page as the balloon's only page, shown from its start.
    void showOnly(const BalloonMessage& page);

    std::unique_ptr<Balloon> m_balloon;
    BucManager* m_portraits = nullptr;  // owned
    std::int32_t m_portraitSlot = 0;
    std::uint8_t m_drawPortraits = 1;
    std::int32_t m_closeStep = CLOSE_WAIT_BALLOON;
    std::int32_t m_state = STATE_SHOWING;
    std::int32_t m_number = -1;
};
