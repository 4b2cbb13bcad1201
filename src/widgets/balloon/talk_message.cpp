// The talk message: one page in a balloon with the portrait manager, and its closing steps.
#include "widgets/balloon/talk_message.h"

#include "app/modes/core/object_heap.h"
#include "widgets/balloon/buc_manager.h"

// Runs one balloon page through two linked values, the owner-facing state and the closing steps.
// Every show fills the balloon and sets the state to showing; show also picks the portrait pass
// and rewinds the closing steps. Each update then moves balloon and portraits and takes the
// closing steps at most one step further. The shows, input, update and draw test the balloon
// first, because release leaves it null for good.
TalkMessage::TalkMessage()
    : m_balloon(std::make_unique<Balloon>()), m_portraits(vantor::newObject<BucManager>()) {}

TalkMessage::~TalkMessage() { release(); }

void TalkMessage::release() {
    // The destructor runs this again after an explicit release, so both pointers must end up null;
    // update and draw test them.
    m_balloon.reset();
    vantor::deleteObject(m_portraits);
    m_portraits = nullptr;
}

void TalkMessage::showOnly(const BalloonMessage& page) {
    // The decide reaction the owner set holds across shows; the balloon's reset would enable it.
    const bool inputEnabled = m_balloon->inputEnabled();
    m_balloon->reset();
    m_balloon->setInputEnabled(inputEnabled);
    m_balloon->setVoiceBase(0);
    m_balloon->setMessages(page, true);
    m_balloon->showPage(0, true);
    m_state = STATE_SHOWING;
}

void TalkMessage::show(const BalloonMessage& page) {
    if (!m_balloon) return;
    showOnly(page);
    m_drawPortraits = page.kind == kPortraitPageKind ? 1 : 0;
    m_closeStep = CLOSE_WAIT_BALLOON;
}

void TalkMessage::showSystemMessage(std::int32_t number) {
    if (!m_balloon) return;
    // Stored only past the balloon check, so a released message keeps the number it last showed.
    m_number = number;
    BalloonMessage page;
    BalloonMessage::fromSystemMessage(page, number);
    show(page);
}

void TalkMessage::showSystemMessage2(std::int32_t number) {
    if (!m_balloon) return;
    m_number = number;
    BalloonMessage page;
    BalloonMessage::fromSystemMessage2(page, number);
    show(page);
}

void TalkMessage::showMessage(const BalloonMessage& page) {
    if (!m_balloon) return;
    showOnly(page);
    m_drawPortraits = 0;
}

void TalkMessage::appendAndShow(const BalloonMessage& page) {
    if (!m_balloon) return;
    m_balloon->setVoiceBase(0);
    m_balloon->setMessages(page, false);
    m_balloon->setPageRange(0, 1);
    m_balloon->showPage(0, true);
    m_state = STATE_SHOWING;
}

bool TalkMessage::updateInput(float) {
    if (m_balloon) m_balloon->updateInput();
    return true;
}

bool TalkMessage::update(float dt) {
    if (!m_balloon) return false;
    m_balloon->update(dt);
    if (m_portraits != nullptr) {
        m_portraits->runQueue(dt);
        m_portraits->update(dt);
    }
    const bool closing = m_balloon->getState() == Balloon::STATE_CLOSING;
    // Only a showing state turns to finished, so another value the owner put in with setState
    // stays.
    if (m_state == STATE_SHOWING && closing) m_state = STATE_FINISHED;
    // Even the update that reaches CLOSE_DONE returns false. With a still portrait, the first
    // update that sees the closing goes 0 to 1, the next two go to 2 and 3, and the fourth returns
    // true.
    switch (m_closeStep) {
        case CLOSE_WAIT_BALLOON:
            if (closing) m_closeStep = CLOSE_PORTRAIT_LEAVE;
            return false;
        case CLOSE_PORTRAIT_LEAVE:
            // The portraits show nothing, so asking the slot to leave has no effect.
            m_closeStep = CLOSE_WAIT_PORTRAIT;
            return false;
        case CLOSE_WAIT_PORTRAIT: {
            const Buc* slot =
                m_portraits != nullptr ? m_portraits->getSlot(m_portraitSlot) : nullptr;
            // A missing slot counts as still, so the wait also ends without portraits; a moving
            // one holds the step at 2.
            if (slot == nullptr || !slot->isMoving()) m_closeStep = CLOSE_DONE;
            return false;
        }
        default:
            return true;
    }
}

bool TalkMessage::draw() {
    if (!m_balloon) return true;
    if (m_drawPortraits != 0 && m_portraits != nullptr) m_portraits->draw();
    m_balloon->draw();
    return true;
}
