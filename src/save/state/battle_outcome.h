// The last battle outcome that event scripts branch on (0 victory, 2 defeat, 3 escape; -1 while
// a scripted battle starts). A least form: the battle sets it when it ends. Game thread only.
#pragma once

#include <cstdint>

std::int32_t getLastBattleOutcome();
void setLastBattleOutcome(std::int32_t outcome);
