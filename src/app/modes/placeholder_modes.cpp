// The stand-ins' out-of-line parts: the extras registration and the end-game flag.
#include "app/modes/placeholder_modes.h"

namespace {
ExtraCore* g_extraCore = nullptr;
bool g_endGameOpen = false;
}  // namespace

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
