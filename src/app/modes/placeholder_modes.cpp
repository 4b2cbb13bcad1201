// The stand-ins' out-of-line parts: the requester link, the extras registration and the
// end-game flag.
#include "app/modes/placeholder_modes.h"

#include "app/modes/game_mode_manager.h"

namespace {
ExtraCore* g_extraCore = nullptr;
bool g_endGameOpen = false;
}  // namespace

// The serial is taken while the request runs: a requester already popped by then has none.
RequesterLink::RequesterLink(const GameModeManager* manager, GameModeBase* requester)
    : m_manager(manager),
      m_requester(requester),
      m_serial(manager != nullptr ? manager->serialOf(requester) : 0) {}

GameModeBase* RequesterLink::get() const {
    return m_manager != nullptr && m_manager->isLive(m_requester, m_serial) ? m_requester : nullptr;
}

ExtraCoreRegistration::ExtraCoreRegistration(ExtraCore* self) : m_self(self) { g_extraCore = self; }

ExtraCoreRegistration::~ExtraCoreRegistration() {
    if (g_extraCore == m_self) g_extraCore = nullptr;
}

ExtraCore* ExtraCoreRegistration::instance() { return g_extraCore; }

EndGame::EndGame(GameModeManager* manager)
    : PlainPlaceholder(manager, GAME_MODE_TYPE_INFO_EVENT_INFOMATION, 0) {
    g_endGameOpen = true;
}

EndGame::~EndGame() { g_endGameOpen = false; }

bool isEndGameOpen() { return g_endGameOpen; }
