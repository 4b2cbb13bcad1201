// A message balloon with bust-up portraits, as the save screens use it: it shows one system
// message and reports when the player has closed it.
//
// Provisional: the portraits are not drawn. State 0 is showing, 3 finished (once the balloon
// closes). With the balloon's own decide reaction enabled, a press of the confirm or cancel
// button on the shown page closes it; disabled, only its owner closes it (balloon().startClose).
// release deletes the balloon (and with it what it shows): afterwards shows, updates, input and
// draws do nothing and the balloon is no longer there. Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "widgets/balloon/balloon.h"

class TalkMessage {
public:
    static constexpr std::int32_t STATE_SHOWING = 0;
    static constexpr std::int32_t STATE_FINISHED = 3;

    TalkMessage();
    virtual ~TalkMessage();
    TalkMessage(const TalkMessage&) = delete;
    TalkMessage& operator=(const TalkMessage&) = delete;

    // Shows the system message of the number (getSystemMessage) in the balloon; state 0. A
    // number without a message shows an empty page.
    void showSystemMessage(std::int32_t number);
    // The balloon's update; state 0 becomes 3 once the balloon is closing (state 6).
    void update(float dt);
    // The balloon's input, while showing (it ignores presses while its reaction is disabled).
    void updateInput(float dt);
    // The balloon, while showing.
    void draw();
    // Deletes the balloon; a second call does nothing.
    void release();
    bool isReleased() const { return m_balloon == nullptr; }

    std::int32_t getState() const { return m_state; }
    void setState(std::int32_t state) { m_state = state; }
    // The balloon's own reaction to the decide button, kept for later shows (nothing once
    // released).
    void setInputEnabled(bool enabled) {
        if (m_balloon) m_balloon->setInputEnabled(enabled);
    }
    // The balloon; only until release.
    Balloon& balloon() { return *m_balloon; }
    // The balloon, null once released.
    Balloon* getBalloon() { return m_balloon.get(); }
    // The number last shown, -1 before any.
    std::int32_t messageNumber() const { return m_number; }

private:
    std::unique_ptr<Balloon> m_balloon;
    std::int32_t m_state = STATE_SHOWING;
    std::int32_t m_number = -1;
};
