// The battle-wide words one battle shares with its states, its event commands and its characters:
// the state block (its first 16 words the script variables), the script handshake, fast-forward
// and the scripted battle's set-up and result. One set for the program. Game thread only.
#pragma once

#include <cstdint>

#include "event/script/event_world_state.h"

inline constexpr int kBattleStateBlockWords = 57;
inline constexpr int kBattleScriptVarCount = 16;

extern std::int32_t battleStateBlock[kBattleStateBlockWords];
// The first 16 words of the state block.
inline std::int32_t* const battleScriptVars = battleStateBlock;

// Words of the state block named by more than one part of the battle.
enum BattleStateWord : int {
    kBattleWordMusicKind = 5,     // the encounter's kind
    kBattleWordNextWave = 6,      // the next wave's key, negative for none
    kBattleWordScripted = 8,      // 1 in a scripted battle
    kBattleWordShowResults = 10,  // a scripted battle shows its results
    kBattleWordTurnCounter = 21,  // +1 whenever the player character starts a turn
    kBattleWordTension = 22,
    kBattleWordStartFlag = 27,
    kBattleWordEscape = 29,
    kBattleWordEncounterFlag = 42,
    kBattleWordChainBonus = 46,    // the chain damage bonus, in percent
    kBattleWordReservedTurn = 48,  // 1 while a reserved card's action runs
    kBattleWordEncounterKey = 55,
    kBattleWordLevelValue = 56,
};

// All 0, then words 0, 1, 2, 4, 9, 16, 17, 18, 20, 26, 28, 30 and 32 at -1 and word 37 at 100.
void resetBattleStateBlock();

// The script handshake: -1 when no battle runs.
extern std::int32_t battleScriptPhase;
extern bool battleEndRequested;
// Fast-forward: never reset, so it carries over from battle to battle.
extern bool battleFastForward;

// The scripted battle's set-up, reset when a battle is released. Its battle field number,
// scriptedBattleStage, is the event area's encounter value (event_world_state.h).
extern bool scriptedBattleActive;
extern bool scriptedBattleIntro;
extern bool scriptedBattleShowResults;
extern std::int32_t scriptedBattleUseParty;
extern std::int32_t scriptedBattleUseMonsters;
// The encounter row of a scripted battle without placements: the event's layout value.
extern std::int32_t scriptedBattleEncounterId;
// The last scripted battle's result word, which event scripts read; -1 before any.
extern std::int32_t scriptedBattleResult;
// Set nowhere in ordinary play: a battle without its opening.
extern bool battleNoOpening;

// Normal attacks whose scripts started, hits that reached a target and monsters felled, over the
// program's run (the monkey run reports them).
extern std::int32_t battleAttacksPlayed;
extern std::int32_t battleHitsResolved;
extern std::int32_t battleMonstersFelled;
// Numbers and tags the battle HUD popped up on screen, over the program's run.
extern std::int32_t battleHudPopups;

// The outcome a key-log run names for its battles (-1 none): select-turn's first frame requests
// the end for 0, knocks the party out for 2 and sets the escape flag for 3. Kept across battles.
extern std::int32_t battleRunOutcome;

// The release's reset of the scripted set-up and the handshake.
void resetScriptedBattleGlobals();
