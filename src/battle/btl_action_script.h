// Battle action scripts: the path of an action's script from the character and an action
// number, the placing of scripts and command lists on the battle's event runner (0 at the back,
// 1 at the front, 2 before the bottom event in a scripted battle), running it at once until it
// settles, and the analyzer that counts an action script's hit markers.
//
// Every starter works on the battle context; a null context (no game-mode manager) or one
// without a runner starts nothing and answers false. A script that cannot be read starts nothing
// either: the runner names it on standard error. Game thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "event/trigger/event_analyzer.h"

class BtlChara;
class BtlContext;

// The action numbers of the fixed sequences.
inline constexpr std::int32_t kBtlScriptVictory = 50;
inline constexpr std::int32_t kBtlScriptLevelUp = 51;
inline constexpr std::int32_t kBtlScriptEscape = 52;
inline constexpr std::int32_t kBtlCommonScriptCount = 388;

// The path an action script of the character kind (0 a party member, else a monster), row,
// number and monster form would load; explicit wins when not null. Empty when a path does not
// fit its bounded buffer.
std::string actionScriptPath(std::int32_t notParty, std::int32_t row, std::int32_t number,
                             std::int32_t form, const char* explicitPath);
// "skill/" + the common script's name + ".ebd"; empty beyond index 387.
std::string commonScriptPath(std::int32_t index);
// The runner position for a script that does not ask for the front: 2 in a scripted battle,
// else 0.
std::int32_t battleScriptPosition();

bool startActionScript(BtlContext* battle, std::int32_t notParty, std::int32_t row,
                       std::int32_t number, std::int32_t form, const char* path);
// The binding of placeholder 10002 to the character (when given) runs before the script; not
// run until settled.
void startCommonScript(BtlContext* battle, std::int32_t index, BtlChara* chara, bool front);
bool startScriptByPath(BtlContext* battle, const char* path);
bool startMonsterScript(BtlContext* battle, BtlChara& chara);
// Words ending with ECT_END (0x7f000000); the runner's pushEvent result.
bool startCommandList(BtlContext* battle, const std::vector<std::int32_t>& words, bool front);
bool startVictoryScript(BtlContext* battle, BtlChara& chara);
bool startLevelUpScript(BtlContext* battle, BtlChara& chara);
bool startEscapeScript(BtlContext* battle, BtlChara& chara);
// A one-second wait at the front.
bool startEscapeWait(BtlContext* battle);

// Counts the hit markers (ECT_CHARA_SET_MARKER of kinds 0 and 4) of the events it sees.
class BtlEventAnalyzer : public EventAnalyzer {
public:
    explicit BtlEventAnalyzer(BtlContext* battle) : m_battle(battle) {}
    void onCommand(std::span<const std::int32_t> words) override;
    // The character model bound to an id below 10002; null from 10002 on.
    void* resolveActor(std::int32_t actorId) override;
    std::int32_t hitCount() const { return m_hits; }

private:
    BtlContext* m_battle;  // not owned
    std::int32_t m_hits = 0;
};
