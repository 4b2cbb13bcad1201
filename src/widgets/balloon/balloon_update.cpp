// The message balloon's per-frame steps (input, update, draw), its voice and the mouth.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "app/input/input.h"
#include "save/state/event_bridges.h"
#include "sound/calls/sound_calls.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "widgets/balloon/balloon.h"
#include "widgets/balloon/balloon_frame_window.h"
#include "widgets/widget_event_services.h"

namespace {

// Highest number playVoice() hands to the sound layer, inclusive.
constexpr std::int32_t kLastPlayableVoice = 15999;
constexpr std::int32_t kPageTurnSound = 259;
// The counter takes five calls to go from 5 to 0 and the sixth call presses, so auto-advance
// produces one press in every six calls of updateInput().
constexpr std::int32_t kAutoAdvanceFrames = 5;
constexpr std::int32_t kConfirmCommand = 4;
constexpr std::int32_t kCancelCommand = 5;
constexpr Vector4 kOrigin{0.0f, 0.0f, 0.0f, 0.0f};

Vector4 screenVector(const ScreenPoint& p) { return Vector4{p.v[0], p.v[1], p.v[2], p.v[3]}; }

}  // namespace

// ---- Per frame ---------------------------------------------------------------------------------

bool Balloon::update(float dt) {
    // Comes first so that a finished voice is cleared and the mouth stopped before the next line
    // decides whether to start it.
    checkVoiceEnd();
    // The mouth waits until the voice is really reported as playing, which can be later than the
    // playVoice() call. m_mouthOn then also records that the voice was heard, which
    // checkVoiceEnd() relies on.
    if (!m_mouthOn && m_voice >= 0 && isVoicePlaying(m_voice)) setEqAnimation(true);

    // Kind-7 pages are passed at once; as the range's last page they close the balloon, once.
    const BalloonMessage* page = getPage(m_current);
    if (m_current != -1 && page != nullptr && page->kind == 7) {
        if (m_current + 1 > m_last) {
            if (m_state != STATE_CLOSING && m_state != STATE_IDLE) startClose();
        } else {
            nextPage();
        }
    } else if (m_nextRequested) {
        // updateInput() only raises the request; the page turns here. A kind-7 page takes the
        // branch above instead, whether or not a request is pending.
        nextPage();
    }

    // Fetched again because nextPage() may have moved m_current, and the old pointer would then
    // describe the previous page.
    page = getPage(m_current);
    if (m_current >= 0 && m_state != STATE_IDLE && page != nullptr) {
        // Stays false while opening or closing, which keeps the prompt icon off in those states.
        bool shown = false;
        switch (m_state) {
            case STATE_OPENING:
                // With no window there is no enter animation to wait for, so the balloon opens at
                // once.
                if (m_window == nullptr || !m_window->isAnimating()) m_state = STATE_OPENED;
                break;
            case STATE_OPENED:
                if (!m_autoAdvance) playVoice();
                m_state = STATE_SHOWN;
                shown = true;
                break;
            case STATE_SHOWN:
            case STATE_WAIT_NEXT:
            case STATE_WAIT_CLOSE:
                shown = true;
                break;
            default:
                break;
        }
        if (m_window != nullptr) {
            if (page->kind == 0 || page->kind == 1) {
                std::vector<std::int32_t> speakers;
                widgetEventServices().expandSpeakerGroup(page->characterId, speakers);
                // Kind 0 is lifted by the height of its own panel, so a panel 60 high gives the
                // offset {0, 60, 0}; kind 1 uses a fixed -25.
                const float lift = page->kind == 0 ? m_window->getPanelSize().y : -25.0f;
                const float offset[3] = {0.0f, lift, 0.0f};
                Vector4 at =
                    screenVector(projectFirstActorToScreen(speakers, offset, kSpeakerPoint));
                at.z = 0.0f;
                m_window->place(at);
                if (page->kind == 1) shown = false;
            } else if (page->kind == 9) {
                m_window->place(kOrigin);
            }
            if (page->kind != 1) {
                // Worked out afresh on each update, so a hold, disabled input or a running window
                // animation takes the icon away without any other call.
                m_window->setPromptIcon(m_promptIconEnabled && shown && m_inputEnabled && !m_hold &&
                                        !m_window->isAnimating());
            }
            m_window->update(dt);
        }
    }
    // Outside the page test, so this layout keeps animating when the balloon is idle or has no
    // page.
    m_layout->animate(dt);
    return true;
}

bool Balloon::updateInput() {
    if (m_current < 0) return true;
    bool press = false;
    // A range test on the enumerators: it depends on their order, and a state inserted between
    // these two would accept presses as well.
    if (m_state >= STATE_OPENING && m_state <= STATE_WAIT_CLOSE) {
        // Both are asked so that both register their help label.
        const bool confirm =
            vantor::isPadCommand(kConfirmCommand, vantor::PAD_QUERY_PRESSED, "#hidden");
        const bool cancel =
            vantor::isPadCommand(kCancelCommand, vantor::PAD_QUERY_PRESSED, "#hidden");
        press = confirm || cancel;
    }
    // The automatic press joins the pad press and goes through the same state switch, so it also
    // turns pages and closes the balloon.
    if (m_autoAdvance) {
        if (m_autoCounter > 0) {
            --m_autoCounter;
        } else {
            press = true;
            m_autoCounter = kAutoAdvanceFrames;
        }
    }
    // Comes after the auto-advance count, so a hold swallows an automatic press that falls due;
    // the counter has already restarted at 5.
    if (m_hold) {
        if (m_skipIconEnabled && m_window && m_window->isSkipIconShown())
            m_window->setSkipIcon(false);
        press = false;
        vantor::clearConfirmCancelLabels();
    } else if (m_skipIconEnabled && m_window && !m_window->isSkipIconShown()) {
        m_window->setSkipIcon(true);
    }

    switch (m_state) {
        case STATE_OPENING:
            // Skips the rest of the enter animation. Unlike the waiting states, this does not ask
            // for m_inputEnabled.
            if (press) {
                if (m_window) m_window->finishEnter();
                m_state = STATE_OPENED;
            }
            break;
        case STATE_SHOWN:
            // With m_last 4, page 3 waits for the next page (4 <= 4) and page 4 waits to close (5
            // > 4). A press arriving in this call is not used.
            m_state = m_current + 1 <= m_last ? STATE_WAIT_NEXT : STATE_WAIT_CLOSE;
            break;
        case STATE_WAIT_NEXT:
            if (press && m_inputEnabled) {
                stopVoice();
                playSe(kPageTurnSound);
                m_nextRequested = true;
            }
            break;
        case STATE_WAIT_CLOSE:
            if (press && m_inputEnabled) {
                stopVoice();
                playSe(kPageTurnSound);
                startClose();
            }
            break;
        case STATE_CLOSING:
            if (m_window == nullptr || !m_window->isAnimating()) m_state = STATE_IDLE;
            break;
        default:
            break;
    }
    return true;
}

bool Balloon::draw() {
    if (m_hidden || m_state == STATE_IDLE || m_current < 0) return true;
    if (m_window) m_window->draw();
    m_layout->render(false);
    return true;
}

// ---- Voice and mouth ---------------------------------------------------------------------------

bool Balloon::playVoice() {
    const BalloonMessage* page = getPage(m_current);
    if (m_voiceBase == -1 || page == nullptr || page->voice == -1) return false;
    // Both numbers come from data: the sum is taken wide and kept within range.
    std::int64_t number = std::int64_t{m_voiceBase} + std::int64_t{page->voice};
    // Sums from 20000 up are folded down by 10000: base 19000 plus voice 1500 is 20500 and becomes
    // 10500, which is playable.
    if (number >= 20000) number -= 10000;
    number = std::clamp<std::int64_t>(number, std::numeric_limits<std::int32_t>::min(),
                                      std::numeric_limits<std::int32_t>::max());
    m_voice = static_cast<std::int32_t>(number);
    // A number the sound layer does not hold is recorded but not played.
    if (m_voice >= 0 && m_voice <= kLastPlayableVoice) ::playVoice(m_voice, kVoiceSlot);
    // True means that a number was recorded in m_voice, even when it was out of range and nothing
    // was played.
    return true;
}

bool Balloon::stopVoice() {
    if (m_voice < 0) return false;
    ::stopVoice(kVoiceSlot);
    m_voice = -1;
    setEqAnimation(false);
    return true;
}

bool Balloon::checkVoiceEnd() {
    // The m_mouthOn test keeps a voice that was requested but has not sounded yet from being taken
    // for one that has ended.
    if (m_voice < 0 || isVoicePlaying(m_voice) || !m_mouthOn) return false;
    // Voice and mouth are reset before onVoiceEnded(), so whatever it does starts from a balloon
    // without a voice.
    m_voice = -1;
    setEqAnimation(false);
    onVoiceEnded();
    return true;
}

void Balloon::setEqAnimation(bool on) {
    if (m_window != nullptr && m_window->layout().getRoot() != nullptr && on != m_mouthOn) {
        vantor::UIAnimCtrl* play = m_window->layout().findAnimCtrl("eq_play");
        vantor::UIAnimCtrl* stop = m_window->layout().findAnimCtrl("eq_stop");
        // Both controllers are needed; a layout with only one of them keeps it untouched.
        if (play != nullptr && stop != nullptr) {
            vantor::UIAnimCtrl* start = on ? play : stop;
            vantor::UIAnimCtrl* halt = on ? stop : play;
            // The opposite controller is halted and rewound before the other starts, since both
            // may drive the same node, as they do in the fixture layouts.
            halt->playing = false;
            halt->rewind();
            start->play(true);
        }
    }
    // Set even without a window or controllers, because checkVoiceEnd() needs the flag to notice
    // the end of the voice.
    m_mouthOn = on;
}
