// The end-game confirmation: its one choice step and the open flag the factory reads.
#include "app/screens/end_game.h"

#include <string>
#include <vector>

#include "app/framework/framework.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/core/util_mode.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/choice/balloon_select_data.h"
#include "widgets/balloon/talk_message.h"

namespace {
// Follows the object's lifetime, not the player's answer, so it stays true until the closed
// confirmation is really deleted.
bool g_endGameOpen = false;
}  // namespace

bool isEndGameOpen() { return g_endGameOpen; }

EndGame::EndGame(GameModeManager* manager)
    : GameModeBase(manager, GAME_MODE_TYPE_INFO_EVENT_INFOMATION) {
    g_endGameOpen = true;
}

EndGame::~EndGame() {
    g_endGameOpen = false;
    vantor::deleteObject(m_choice);
    vantor::deleteObject(m_steps);
    if (m_message != nullptr) m_message->release();
    vantor::deleteObject(m_message);
}

bool EndGame::preUpdate(float) { return true; }

bool EndGame::postUpdate(float dt) {
    if (m_steps != nullptr) {
        m_steps->run(dt);
        // A step that returned nonzero has ended and leaves no current state. The pop is only a
        // request, so the message below still gets this frame's update.
        if (m_steps->findCurrentState() == nullptr) requestPopGroup(getLayer());
    }
    if (m_message != nullptr) m_message->update(dt);
    return true;
}

bool EndGame::draw() {
    if (m_choice != nullptr) m_choice->draw();
    if (m_message != nullptr) m_message->draw();
    return true;
}

void EndGame::onPushed() {
    m_steps = vantor::newObject<UtilMode<EndGame>>(this);
    if (m_steps != nullptr) {
        m_steps->addStep(&EndGame::enterChoice, &EndGame::updateChoice, nullptr);
        // enterChoice runs with the first postUpdate, not here, so m_choice is null until then and
        // draw() has to check it.
        m_steps->changeStep(0);
    }
    m_message = vantor::newObject<TalkMessage>();
    if (m_message != nullptr) {
        m_message->showSystemMessage(kMessage);
        // Only the choice list takes the decide button.
        m_message->setInputEnabled(false);
    }
}

bool EndGame::isClosing() const { return m_steps != nullptr && m_steps->pending.empty(); }

void EndGame::enterChoice() {
    // The order must match kChoiceYes (0) and kChoiceNo (1), which are compared with the cursor.
    const std::vector<std::string> options = {"Yes", "No"};
    vantor::deleteObject(m_choice);
    m_choice = vantor::newObject<BalloonSelect>(kPlacement);
    if (m_choice == nullptr) return;
    m_choice->setOptions(options, "select", true);
    m_choice->setCursor(kChoiceNo);
}

// Returns 0 to stay open; 1 and 2 both end the step, and postUpdate treats them alike.
std::int32_t EndGame::updateChoice(float dt) {
    // Without its list the confirmation closes as after "No".
    if (m_choice == nullptr) return 2;
    m_choice->updateInput(dt);
    m_choice->update(dt);
    // Read after the list's update, so that a press takes effect in the same frame.
    const std::int32_t cursor = m_choice->getCursor();
    const std::int32_t result = m_choice->result;
    // Both tests are needed: cancelling on "Yes" leaves the cursor at 0 with RESULT_CANCELLED,
    // which must close the confirmation without an exit.
    if (result == BalloonSelect::RESULT_DECIDED && cursor == kChoiceYes) {
        vantor::requestExit();
        return 1;
    }
    if (result == BalloonSelect::RESULT_DECIDED || result == BalloonSelect::RESULT_CANCELLED)
        return 2;
    return 0;
}
