// Battle action scripts: their paths, their places on the event runner and the hit analyzer.
#include "battle/btl_action_script.h"

#include <cstdio>
#include <cstring>

#include "app/modes/core/object_heap.h"
#include "battle/btl_context.h"
#include "battle/btl_globals.h"
#include "battle/chara/btl_chara.h"
#include "field/world/field_trace.h"
#include "battle/chara/btl_chara_mgr.h"
#include "data/party/monster_data.h"
#include "data/party/party_data.h"
#include "data/tables/skill_data.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "system/files/file_faults.h"

namespace {

// With tag "abc" and number 50 this gives "skill/Skill_abc_50.ebd".
constexpr const char* kActionScriptFormat = "skill/Skill_%s_%d.ebd";
constexpr std::int32_t kPositionFront = 1;

// One null result covers both a missing battle and a battle without a runner. A runner that is not
// null therefore also proves the battle is not null, and the starters rely on that when they use
// the battle afterwards.
EventRunner* runnerOf(BtlContext* battle) {
    return battle != nullptr ? battle->eventRunner() : nullptr;
}

// A path too long for the buffer is refused and named once (its first bytes).
std::string fitted(const char* text, std::size_t length) {
    // The strict comparison leaves room for the terminator: 511 characters pass, 512 are refused.
    if (length < kBtlScriptPathCapacity) return std::string(text, length);
    const std::string shown(text, kBtlScriptPathCapacity - 1);
    vantor::reportFileFault("battle script", shown.c_str(), vantor::FileFault::refused);
    return {};
}

std::string formatted(const char* name, std::int32_t number) {
    char buffer[kBtlScriptPathCapacity];
    // snprintf returns the length the whole text needs, even when it had to cut it. A result of
    // 512 or more therefore means the buffer holds only the start of the path, still terminated,
    // so it can be reported but not loaded.
    const int length = std::snprintf(buffer, sizeof buffer, kActionScriptFormat, name, number);
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) < sizeof buffer) return buffer;
    vantor::reportFileFault("battle script", buffer, vantor::FileFault::refused);
    return {};
}

// The script read into an event of index -1 with sequence 0 current; null (reported by the
// reader) when it cannot be read.
Event* loadScript(EventRunner& runner, const std::string& path) {
    // The event is deleted here when its file cannot be loaded; otherwise the caller receives it
    // and has to push it.
    Event* event = vantor::newObject<Event>(EventStartParam{}, &runner);
    if (event == nullptr) return nullptr;
    event->prepare();
    if (!event->load(path.c_str())) {
        vantor::deleteObject(event);
        return nullptr;
    }
    event->findSequence(0);
    return event;
}

// A refused path arrives here as an empty string and ends as false. True tells only that the
// script was started, whatever happens while the runner settles.
bool startAndSettle(BtlContext* battle, const std::string& path) {
    EventRunner* runner = runnerOf(battle);
    if (runner == nullptr || path.empty()) return false;
    const std::int32_t position = battleScriptPosition();
    if (!runner->startScriptFile(-1, path.c_str(), position)) return false;
    fieldTrace("battle script " + path + " at " + std::to_string(position));
    battle->runEventsUntilSettled(0.0f);
    return true;
}

// For battle id 3 the words are ECT_SET_DEFCHARA_BCID, 3, ECT_END.
std::vector<std::int32_t> defenderBinding(const BtlChara& chara) {
    return {ECT_SET_DEFCHARA_BCID, chara.id, ECT_END};
}

}  // namespace

// The first source that applies wins: the explicit path, then for kind 0 the party pattern, else
// the monster's own path, and last the monster pattern. Explicit and own paths are taken whole,
// with only their length checked.
std::string actionScriptPath(std::int32_t notParty, std::int32_t row, std::int32_t number,
                             std::int32_t form, const char* explicitPath) {
    if (explicitPath != nullptr && *explicitPath != '\0')
        return fitted(explicitPath, std::strlen(explicitPath));
    if (notParty == 0) {
        // The file is numbered by the skill row's slot, not by the action number: if action 3 has
        // slot 7, the name ends in "_7.ebd". Without a row the number is used as it came.
        if (const vantor::PartySkillRow* entry = vantor::PartyDataManager::skillRow(row, number))
            number = entry->slot;
        return formatted(vantor::PartyDataManager::partyTag(row), number);
    }
    const char* own = vantor::MonsterDataManager::monsterSkillScriptAt(row, form, number);
    if (own != nullptr && *own != '\0') return fitted(own, std::strlen(own));
    return formatted(vantor::MonsterDataManager::monsterTag(row), number);
}

std::string commonScriptPath(std::int32_t index) {
    const char* name = vantor::skillScriptName(index);
    if (name == nullptr || *name == '\0') return {};
    const std::string path = std::string("skill/") + name + ".ebd";
    return fitted(path.c_str(), path.size());
}

// The word is read anew at each call, so two pushes land at the same place only while it stays
// unchanged between them.
std::int32_t battleScriptPosition() {
    return battleScriptVars[kBattleWordScripted] != 0 ? 2 : 0;
}

bool startActionScript(BtlContext* battle, std::int32_t notParty, std::int32_t row,
                       std::int32_t number, std::int32_t form, const char* path) {
    // Tested before the path is built, so that without a runner no overlong path is reported.
    if (runnerOf(battle) == nullptr) return false;
    return startAndSettle(battle, actionScriptPath(notParty, row, number, form, path));
}

void startCommonScript(BtlContext* battle, std::int32_t index, BtlChara* chara, bool front) {
    EventRunner* runner = runnerOf(battle);
    if (runner == nullptr) return;
    const std::string path = commonScriptPath(index);
    if (path.empty()) return;
    // Loading comes before either binding is pushed; the other order would leave a binding queued
    // for a script that failed to load.
    Event* script = loadScript(*runner, path);
    if (script == nullptr) return;
    // With events [A] queued and position 0, the result is [A, binding, script]. This branch binds
    // whether or not battle mode is active, unlike the front one.
    if (!front) {
        // The binding goes first at the same place, so it runs first.
        if (chara != nullptr) startCommandList(battle, defenderBinding(*chara), false);
        runner->pushEvent(script, battleScriptPosition());
        return;
    }
    // From [A] the two pushes give [script, A] and then [binding, script, A].
    runner->pushEvent(script, kPositionFront);
    // Pushed to the front after the script, the binding lands ahead of it.
    if (chara != nullptr && battle->battleModeActive())
        startCommandList(battle, defenderBinding(*chara), true);
}

bool startScriptByPath(BtlContext* battle, const char* path) {
    // The null test must come before strlen, which cannot take a null path.
    if (path == nullptr || *path == '\0' || runnerOf(battle) == nullptr) return false;
    return startAndSettle(battle, fitted(path, std::strlen(path)));
}

bool startMonsterScript(BtlContext* battle, BtlChara& chara) {
    // The kind is checked first because kindId is used below as a monster row. A monster with no
    // script path is turned away by startScriptByPath.
    if (chara.getKind() != kBtlCharaMonster) return false;
    return startScriptByPath(battle, vantor::MonsterDataManager::monsterSkillScript(chara.kindId));
}

// The words become sequence 0 of an event built in memory. It is only queued here; unlike
// startAndSettle, nothing runs the runner afterwards.
bool startCommandList(BtlContext* battle, const std::vector<std::int32_t>& words, bool front) {
    EventRunner* runner = runnerOf(battle);
    if (runner == nullptr) return false;
    Event* event = vantor::newObject<Event>(EventStartParam{}, runner);
    if (event == nullptr) return false;
    event->prepare();
    event->addSequence(0, std::span<const std::int32_t>(words.data(), words.size()));
    event->findSequence(0);
    return runner->pushEvent(event, front ? kPositionFront : battleScriptPosition());
}

void runCommandListNow(BtlContext* battle, const std::vector<std::int32_t>& words, float dt,
                       bool immediate) {
    if (battle != nullptr) battle->runCommandListNow(words, dt, immediate);
}

namespace {

// The character's kind serves as the notParty argument, so 0 selects the party pattern. The level
// row is passed as the monster form, which the party branch ignores.
bool startNumbered(BtlContext* battle, BtlChara& chara, std::int32_t number) {
    return startActionScript(battle, chara.getKind(), chara.kindId, number, chara.getLevelRow(),
                             nullptr);
}

}  // namespace

bool startVictoryScript(BtlContext* battle, BtlChara& chara) {
    return startNumbered(battle, chara, kBtlScriptVictory);
}
bool startLevelUpScript(BtlContext* battle, BtlChara& chara) {
    return startNumbered(battle, chara, kBtlScriptLevelUp);
}
bool startEscapeScript(BtlContext* battle, BtlChara& chara) {
    return startNumbered(battle, chara, kBtlScriptEscape);
}

bool startEscapeWait(BtlContext* battle) {
    // The result reports the push, not that the wait has passed.
    return startCommandList(battle, {ECT_MACRO_TIME_WAIT, 100, ECT_END}, true);
}

void BtlEventAnalyzer::onCommand(std::span<const std::int32_t> words) {
    // Word 1 is the actor, word 2 the marker kind.
    if (words.size() < 3 || words[0] != ECT_CHARA_SET_MARKER) return;
    // The words ECT_CHARA_SET_MARKER, 10000, 4 add one hit; with kind 1 they add none. The count
    // is never reset, so it covers the analyzer's whole life.
    if (words[2] == 0 || words[2] == 4) ++m_hits;
}

void* BtlEventAnalyzer::resolveActor(std::int32_t actorId) {
    // Ids from kThirdId up are turned away before the lookup. Below it, a missing manager or an
    // unresolved id also ends in null.
    if (actorId >= BtlCharaMgr::kThirdId || m_battle == nullptr) return nullptr;
    const BtlCharaMgr* charas = m_battle->parts().charas;
    const BtlChara* chara = charas != nullptr ? charas->resolveSpecialId(actorId) : nullptr;
    return chara != nullptr ? chara->sceneChara : nullptr;
}

// The column is the action number and the data row the monster form. A name that is not empty is
// used as the complete path and overrides both.
bool BtlContext::startSkillScript(std::int32_t kind, std::int32_t kindId, std::int32_t column,
                                  std::int32_t dataRow, const char* name) {
    return startActionScript(this, kind, kindId, column, dataRow, name);
}
