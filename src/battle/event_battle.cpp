// The scripted battle's set-up and its recorded starts.
#include "battle/event_battle.h"

#include "battle/damage/encounter.h"
#include "event/script/event_world_state.h"
#include "save/state/battle_outcome.h"

namespace {
EventBattleSetup g_eventBattleSetup;
EventBattleStart g_lastEventBattleStart;
std::int32_t g_eventBattleStarts = 0;
BattleEventServices g_battleEventServices;
}  // namespace

void addEventBattleEntry(std::int32_t id) {
    if (id == -1 || g_eventBattleSetup.entries.size() >= kEventBattleEntryLimit) return;
    g_eventBattleSetup.entries.push_back(id);
}

void addEventBattlePlacement(std::int32_t id, float x, float y, bool flag) {
    if (id == -1) return;
    g_eventBattleSetup.placements.push_back(EventBattlePlacement{id, x, y, flag});
}

void setEventBattleLayout(std::int32_t value) {
    if (value != -1) g_eventBattleSetup.layout = value;
}

const EventBattleSetup& eventBattleSetup() { return g_eventBattleSetup; }

void clearEventBattleSetup() { g_eventBattleSetup = EventBattleSetup{}; }

void startEventBattle(bool intro, bool showResults) {
    g_lastEventBattleStart =
        EventBattleStart{intro, showResults, g_eventBattleSetup, getEncounterValue()};
    ++g_eventBattleStarts;
    setEncounterValue(-1);
    setLastBattleOutcome(-1);
}

std::int32_t eventBattleStartCount() { return g_eventBattleStarts; }

const EventBattleStart& lastEventBattleStart() { return g_lastEventBattleStart; }

void clearEventBattleStarts() {
    g_lastEventBattleStart = EventBattleStart{};
    g_eventBattleStarts = 0;
}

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

void BattleEventServices::setEncounterWords(void* encounter, const EncounterWords& words) {
    if (auto* e = static_cast<Encounter*>(encounter)) {
        e->startKind = words.firstStrike;
        e->gatheringLevel = words.gatherLevel;
        e->presetIndex = words.stage;
        e->battleFieldNumber = words.battleField;
    }
}

bool BattleEventServices::encounterMonsters(std::int32_t row, EncounterMonsters& out) {
    const EncounterRow* entry = Encounter::getEntry(row);
    if (entry == nullptr) return false;
    for (std::int32_t i = 0; i < kEncPairs; ++i) {
        out.ids[i] = (*entry)[static_cast<std::size_t>(kEncFirstPair + 2 * i)];
        out.counts[i] = (*entry)[static_cast<std::size_t>(kEncFirstPair + 2 * i + 1)];
    }
    out.countMin = (*entry)[kEncFewest];
    out.countMax = (*entry)[kEncMost];
    return true;
}

EventBattleServices& battleEventServices() { return g_battleEventServices; }
