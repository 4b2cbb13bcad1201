// The installed battle request services, neutral until the entry installs the manager's.
#include "battle/battle_request_services.h"

namespace {
BattleRequestServices g_neutral;
BattleRequestServices* g_current = &g_neutral;
}  // namespace

BattleRequestServices& battleRequestServices() { return *g_current; }

void setBattleRequestServices(BattleRequestServices* services) {
    g_current = services != nullptr ? services : &g_neutral;
}
