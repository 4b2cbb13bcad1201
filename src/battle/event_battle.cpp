// The scripted battle's set-up and its start.
#include "battle/event_battle.h"

#include "app/framework/battle_return.h"
#include "battle/battle_request_services.h"
#include "battle/btl_globals.h"
#include "battle/damage/encounter.h"
#include "field/data/fm_data_infomation.h"
#include "field/world/current_field_map.h"
#include "save/state/battle_outcome.h"

namespace {
// Collects the party entries, monster placements and encounter id of a scripted battle, then
// builds an encounter from them and requests the battle. The add and set functions come first and
// startEventBattle last, since it reads what they stored together with the scriptedBattle globals.
// The set-up stays in place after a start until clearEventBattleSetup empties it.
// BattleEventServices offers the same steps to its callers and hands out encounters as untyped
// pointers.
EventBattleSetup g_eventBattleSetup;
// The battle request is given this object's address, so it has to outlive startEventBattle.
BtlReturn g_scriptedBattleReturn;
BattleEventServices g_battleEventServices;

// The stage override, else the current map's battle stage, else the encounter's own.
std::int32_t scriptedBattleField(std::int32_t own) {
    // -1 means "no stage" at each step: override -1 with map stage 12 gives 12, and both at -1
    // give own. A missing table or map row counts as no stage too.
    if (scriptedBattleStage != -1) return scriptedBattleStage;
    const FMDataInfomation* table = FMDataInfomation::instance();
    const FMMapInfoRow* row =
        table != nullptr ? table->getMapInfo(getCurrentFieldMapId()) : nullptr;
    return row != nullptr && row->battleStage != -1 ? row->battleStage : own;
}

// The encounter of a scripted battle; null when out of memory.
Encounter* createScriptedEncounter() {
    // Row -1: the active formation and no monsters.
    Encounter* encounter = Encounter::create(-1);
    if (encounter == nullptr) return nullptr;
    // When the flag is 0 the party list stays as create left it. Otherwise entries {4, 9} replace
    // it with (4, 0) and (9, 1), the second number being the order of adding.
    if (scriptedBattleUseParty != 0) {
        encounter->partyList.clear();
        const std::vector<std::int32_t>& entries = g_eventBattleSetup.entries;
        for (std::size_t i = 0; i < entries.size(); ++i)
            encounter->partyList.emplace_back(entries[i], static_cast<std::int32_t>(i));
    }
    // Placements and the encounter id exclude each other: with the flag set the id is ignored,
    // even if no placement was added. An id without a row adds no monsters.
    if (scriptedBattleUseMonsters != 0) {
        // The places are not kept: the battle places every monster itself.
        for (const EventBattlePlacement& placement : g_eventBattleSetup.placements) {
            EncounterMonster monster;
            monster.monsterId = placement.id;
            monster.formation = placement.flag ? 1 : 0;
            encounter->monsterList.push_back(monster);
        }
    } else if (const EncounterRow* row = Encounter::getEntry(scriptedBattleEncounterId)) {
        encounter->fillFromRow(*row);
    }
    encounter->battleFieldNumber = scriptedBattleField(encounter->battleFieldNumber);
    return encounter;
}
}  // namespace

void addEventBattleEntry(std::int32_t id) {
    // Ids past the limit are dropped silently and the earlier ones kept; duplicates are accepted.
    if (id == -1 || g_eventBattleSetup.entries.size() >= kEventBattleEntryLimit) return;
    g_eventBattleSetup.entries.push_back(id);
}

void addEventBattlePlacement(std::int32_t id, float x, float y, bool flag) {
    if (id == -1) return;
    g_eventBattleSetup.placements.push_back(EventBattlePlacement{id, x, y, flag});
}

void setEventBattleLayout(std::int32_t value) {
    // -1 leaves an earlier id standing; clearEventBattleSetup is what resets it.
    if (value != -1) scriptedBattleEncounterId = value;
}

const EventBattleSetup& eventBattleSetup() { return g_eventBattleSetup; }

// Leaves the stage override and the party and monster flags as they are.
void clearEventBattleSetup() {
    g_eventBattleSetup = EventBattleSetup{};
    scriptedBattleEncounterId = -1;
}

BtlReturn& scriptedBattleReturn() { return g_scriptedBattleReturn; }

void startEventBattle(bool intro, bool showResults) {
    scriptedBattleIntro = intro;
    scriptedBattleShowResults = showResults;
    BattleRequestServices& requests = battleRequestServices();
    requests.flagTopGroup();
    Encounter* encounter = createScriptedEncounter();
    if (encounter == nullptr) return;
    // Once the request is accepted the encounter is no longer released here; after a refusal it is
    // still ours to release.
    if (!requests.requestBattle(encounter, &g_scriptedBattleReturn, true, true,
                                intro && !battleNoOpening)) {
        Encounter::release(encounter);
        return;
    }
    // Reached only after an accepted request, so a failed start leaves the previous result, phase
    // and active flag alone.
    scriptedBattleResult = -1;
    battleScriptPhase = -1;
    battleEndRequested = false;
    scriptedBattleActive = true;
    setLastBattleOutcome(-1);
}

// The leading :: picks the free function; without it the member would call itself without end.
void BattleEventServices::addEventBattleEntry(std::int32_t id) { ::addEventBattleEntry(id); }

void BattleEventServices::addEventBattlePlacement(std::int32_t id, float x, float y, bool flag) {
    ::addEventBattlePlacement(id, x, y, flag);
}

void BattleEventServices::setEventBattleLayout(std::int32_t value) {
    ::setEventBattleLayout(value);
}

void BattleEventServices::startEventBattle(bool a, bool b) { ::startEventBattle(a, b); }

std::int32_t BattleEventServices::findEncounterByKey(std::int32_t key) {
    return Encounter::findByKey(key);
}

void* BattleEventServices::createEncounter(std::int32_t row) {
    // A row outside the table gives no battle on the field (the encounter would hold only the
    // party).
    return Encounter::getEntry(row) != nullptr ? Encounter::create(row) : nullptr;
}

void BattleEventServices::releaseEncounter(void* encounter) {
    Encounter::release(static_cast<Encounter*>(encounter));
}

// A null encounter gives the default words.
EventBattleServices::EncounterWords BattleEventServices::encounterWords(const void* encounter) {
    EncounterWords words;
    if (const auto* e = static_cast<const Encounter*>(encounter)) {
        words.firstStrike = e->startKind;
        words.gatherLevel = e->gatheringLevel;
        words.stage = e->presetIndex;
        words.battleField = e->battleFieldNumber;
        words.entryFirst = e->key;
    }
    return words;
}

// entryFirst is not written back, so the encounter keeps its own key whatever the caller passes.
void BattleEventServices::setEncounterWords(void* encounter, const EncounterWords& words) {
    if (auto* e = static_cast<Encounter*>(encounter)) {
        e->startKind = words.firstStrike;
        e->gatheringLevel = words.gatherLevel;
        e->presetIndex = words.stage;
        e->battleFieldNumber = words.battleField;
    }
}

// On false, out is left untouched.
bool BattleEventServices::encounterMonsters(std::int32_t row, EncounterMonsters& out) {
    const EncounterRow* entry = Encounter::getEntry(row);
    if (entry == nullptr) return false;
    for (std::int32_t i = 0; i < kEncPairs; ++i) {
        // Ids and counts alternate in the row: slot 1 reads its id at kEncFirstPair + 2 and its
        // count at kEncFirstPair + 3.
        out.ids[i] = (*entry)[static_cast<std::size_t>(kEncFirstPair + 2 * i)];
        out.counts[i] = (*entry)[static_cast<std::size_t>(kEncFirstPair + 2 * i + 1)];
    }
    out.countMin = (*entry)[kEncFewest];
    out.countMax = (*entry)[kEncMost];
    return true;
}

EventBattleServices& battleEventServices() { return g_battleEventServices; }
