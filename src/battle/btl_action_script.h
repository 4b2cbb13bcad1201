// Battle action scripts: the path of an action's script from the character and an action
// number, the placing of scripts and command lists on the battle's event runner (0 at the back,
// 1 at the front, 2 before the bottom event in a scripted battle), running it at once until it
// settles, and the analyzer that counts an action script's hit markers.
//
// Every starter works on the battle context; a null context (no game-mode manager) or one
// without a runner starts nothing and answers false. A path is formatted into a bounded buffer
// (kBtlScriptPathCapacity bytes with its terminator); one that does not fit starts nothing. A
// script that cannot be read starts nothing either: the runner names it on standard error.
// Game thread only.
#pragma once

#include <cstddef>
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
inline constexpr std::size_t kBtlScriptPathCapacity = 512;

// The command words the battle's built lists use.
inline constexpr std::int32_t ECT_MACRO_TIME_WAIT = 0x70000001;
inline constexpr std::int32_t ECT_MACRO_CHARA_WAIT = 0x70000003;
inline constexpr std::int32_t ECT_CHARA_SET_MARKER = 0x73000001;
inline constexpr std::int32_t ECT_CHARA_POS_SET = 0x73000004;
inline constexpr std::int32_t ECT_CHARA_MOTION_SET = 0x73000005;
inline constexpr std::int32_t ECT_CHARA_MOTION_WAIT = 0x73000006;
inline constexpr std::int32_t ECT_CHARA_SCALE_SET = 0x73000023;
inline constexpr std::int32_t ECT_CAMERA_C_TYPE_SET = 0x74000001;
inline constexpr std::int32_t ECT_CAMERA_EYE_POS_SET = 0x74000003;
inline constexpr std::int32_t ECT_CAMERA_AT_POS_SET = 0x74000006;
inline constexpr std::int32_t ECT_CAMERA_ROT_MOVE_SET = 0x7400000a;
inline constexpr std::int32_t ECT_SET_DEFCHARA_BCID = 0x78000004;
inline constexpr std::int32_t ECT_END = 0x7f000000;
// The battle's own commands: a numbered slot's binding (slot, battle id or -1), and the removal
// of finished effect characters with the slots cleared.
inline constexpr std::int32_t kBtlBindSlot = 0x78000006;
inline constexpr std::int32_t kBtlRemoveFinishedEffects = 0x7200000a;

// The path an action script of the character kind (0 a party member, else a monster), row,
// number and monster form would load; an explicit path (not null, not empty) wins. Empty when
// the path does not fit.
std::string actionScriptPath(std::int32_t notParty, std::int32_t row, std::int32_t number,
                             std::int32_t form, const char* explicitPath);
// "skill/" + the common script's name + ".ebd"; empty outside 0..387.
std::string commonScriptPath(std::int32_t index);
// The runner position for a script that does not ask for the front: 2 in a scripted battle,
// else 0.
std::int32_t battleScriptPosition();

// Places the script and runs the runner until it settles; true when the script started.
bool startActionScript(BtlContext* battle, std::int32_t notParty, std::int32_t row,
                       std::int32_t number, std::int32_t form, const char* path);
// The binding of placeholder 10002 to the character (when given) runs before the script; not
// run until settled. A script that cannot be read places no binding either.
void startCommonScript(BtlContext* battle, std::int32_t index, BtlChara* chara, bool front);
bool startScriptByPath(BtlContext* battle, const char* path);
// Monsters only: their own sequence.
bool startMonsterScript(BtlContext* battle, BtlChara& chara);
// Words ending with ECT_END; the runner's pushEvent result.
bool startCommandList(BtlContext* battle, const std::vector<std::int32_t>& words, bool front);
// Each command at once to the manager's receivers (BtlContext::runCommandListNow).
void runCommandListNow(BtlContext* battle, const std::vector<std::int32_t>& words, float dt,
                       bool immediate);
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
    // The scene character of the actor (10000) or the target (10001); null for every other id.
    void* resolveActor(std::int32_t actorId) override;
    std::int32_t hitCount() const { return m_hits; }

private:
    BtlContext* m_battle;  // not owned
    std::int32_t m_hits = 0;
};
