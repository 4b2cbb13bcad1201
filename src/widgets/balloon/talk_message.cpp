// The talk message: one system message in a balloon, finished once it closes.
#include "widgets/balloon/talk_message.h"

TalkMessage::TalkMessage() : m_balloon(std::make_unique<Balloon>()) {}

TalkMessage::~TalkMessage() = default;

void TalkMessage::release() { m_balloon.reset(); }

void TalkMessage::showSystemMessage(std::int32_t number) {
    if (!m_balloon) return;
    m_number = number;
    // A number without a message shows an empty page, which the player still closes.
    BalloonMessage page;
    BalloonMessage::fromSystemMessage(page, number);
    // The decide reaction the owner set holds across shows; the balloon's reset would enable it.
    const bool inputEnabled = m_balloon->inputEnabled();
    m_balloon->reset();
    m_balloon->setInputEnabled(inputEnabled);
    m_balloon->setMessages(page, true);
    m_balloon->showPage(0, true);
    m_state = STATE_SHOWING;
}

void TalkMessage::update(float dt) {
    if (!m_balloon) return;
    m_balloon->update(dt);
    if (m_state == STATE_SHOWING && m_balloon->getState() == Balloon::STATE_CLOSING) {
        m_state = STATE_FINISHED;
    }
}

void TalkMessage::updateInput(float) {
    if (m_balloon && m_state == STATE_SHOWING) m_balloon->updateInput();
}

void TalkMessage::draw() {
    if (m_balloon && m_state == STATE_SHOWING) m_balloon->draw();
}
