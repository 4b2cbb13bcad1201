// The battle-wide words and their resets.
#include "battle/btl_globals.h"

#include <algorithm>
#include <iterator>

// Defines the words that battles share and the two resets that return part of them to their
// starting values. The state block starts as all 0 and gets its -1 entries only from
// resetBattleStateBlock().
std::int32_t battleStateBlock[kBattleStateBlockWords] = {};
std::int32_t battleScriptPhase = -1;
bool battleEndRequested = false;
bool battleFastForward = false;
bool scriptedBattleActive = false;
bool scriptedBattleIntro = true;
bool scriptedBattleShowResults = true;
std::int32_t scriptedBattleUseParty = 0;
std::int32_t scriptedBattleUseMonsters = 0;
std::int32_t scriptedBattleEncounterId = -1;
std::int32_t scriptedBattleResult = -1;
bool battleNoOpening = false;
std::int32_t battleAttacksPlayed = 0;
std::int32_t battleHitsResolved = 0;
std::int32_t battleMonstersFelled = 0;
std::int32_t battleHudPopups = 0;
std::int32_t battleRunOutcome = -1;

void resetBattleStateBlock() {
    // The fill comes first, as it would wipe the -1 and 100 entries set below.
    std::fill(std::begin(battleStateBlock), std::end(battleStateBlock), 0);
    for (const int word : {0, 1, 2, 4, 9, 16, 17, 18, 20, 26, 28, 30, 32}) {
        battleStateBlock[word] = -1;
    }
    battleStateBlock[37] = 100;
}

// Leaves scriptedBattleEncounterId and scriptedBattleResult alone, so the result can still be read
// after the release.
void resetScriptedBattleGlobals() {
    scriptedBattleActive = false;
    scriptedBattleIntro = true;
    scriptedBattleShowResults = true;
    scriptedBattleUseParty = 0;
    scriptedBattleUseMonsters = 0;
    scriptedBattleStage = -1;
    battleScriptPhase = -1;
    battleEndRequested = false;
}
