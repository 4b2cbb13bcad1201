// The money game mode.
#include "widgets/modes/money_gp_mode.h"

#include "app/modes/core/object_heap.h"
#include "widgets/balloon/money_window.h"

// Keeps one money window, hidden at first, and leaves its timing and drawing to postUpdate and
// draw. Commands change nothing but its visibility. Without a window the callbacks still return
// true.
MoneyGpGameMode::MoneyGpGameMode(GameModeManager* manager)
    : EventExecGameModeBase(manager, GAME_MODE_TYPE_INFO_MONEY_GP),
      m_window(vantor::newObject<MoneyWindow>()) {
    if (m_window != nullptr) m_window->setVisible(false);
}

MoneyGpGameMode::~MoneyGpGameMode() {
    vantor::deleteObject(m_window);
    m_window = nullptr;
}

bool MoneyGpGameMode::preUpdate(float) { return true; }

bool MoneyGpGameMode::update(float) { return true; }

bool MoneyGpGameMode::postUpdate(float dt) {
    if (m_window != nullptr) m_window->update(dt);
    return true;
}

bool MoneyGpGameMode::draw() {
    if (m_window != nullptr) m_window->draw();
    return true;
}

bool MoneyGpGameMode::acceptsEventCommand(const EventCommand& cmd) {
    return !cmd.empty() && cmd[0] == kCmdShowMoney;
}

bool MoneyGpGameMode::execute(const EventCommand& cmd) {
    // The size check comes first, so a command of one word hides the window; {id, 7} shows it and
    // {id, 0} hides it.
    if (m_window != nullptr) m_window->setVisible(cmd.size() > 1 && cmd[1] != 0);
    return true;
}
