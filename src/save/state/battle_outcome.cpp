// The last battle outcome.
#include "save/state/battle_outcome.h"

namespace {
// One program-wide value, -1 until the first set; each set replaces it.
std::int32_t g_lastBattleOutcome = -1;
}  // namespace

std::int32_t getLastBattleOutcome() { return g_lastBattleOutcome; }

void setLastBattleOutcome(std::int32_t outcome) { g_lastBattleOutcome = outcome; }
