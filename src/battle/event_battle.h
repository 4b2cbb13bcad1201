// Scripted battles as event scripts set them up: up to three party entries, the monster
// placements and the encounter row (the layout value), and the start that files the battle's
// request with the game-mode manager above the battle (battle_request_services.h). Game thread
// only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "event/services/event_area_services.h"

struct BtlReturn;

constexpr std::size_t kEventBattleEntryLimit = 3;

struct EventBattlePlacement {
    std::int32_t id = -1;
    float x = 0.0f;
    float y = 0.0f;
    bool flag = false;
};

// The scripted battle's party list and monster placement list.
struct EventBattleSetup {
    std::vector<std::int32_t> entries;  // at most three
    std::vector<EventBattlePlacement> placements;
};

// Each ignores -1; entries past the third are dropped. The layout value is the encounter row
// (scriptedBattleEncounterId).
void addEventBattleEntry(std::int32_t id);
void addEventBattlePlacement(std::int32_t id, float x, float y, bool flag);
void setEventBattleLayout(std::int32_t value);
const EventBattleSetup& eventBattleSetup();
// No entries, no placements and encounter row -1.
void clearEventBattleSetup();

// The result record of every battle an event script starts.
BtlReturn& scriptedBattleReturn();

// Starts a scripted battle (intro and show-results flags): flags the current top mode group and
// queues a battle on layer 0 with a new encounter, its party from the entries with
// scriptedBattleUseParty set (entry i at formation slot i), else the active formation; its
// monsters from the placements with scriptedBattleUseMonsters set (id and flag; none for an
// empty list), else the row scriptedBattleEncounterId; its battle field scriptedBattleStage,
// else the current field map's battle stage, else the encounter's own. Then the scripted
// globals: result -1, the handshake reset, active set, the last battle outcome -1. When no
// request could be queued (no manager) the encounter is freed and those five stay as they were.
void startEventBattle(bool intro, bool showResults);

class BattleEventServices : public EventBattleServices {
public:
    void addEventBattleEntry(std::int32_t id) override;
    void addEventBattlePlacement(std::int32_t id, float x, float y, bool flag) override;
    void setEventBattleLayout(std::int32_t value) override;
    void startEventBattle(bool a, bool b) override;
    // Encounter::findByKey.
    std::int32_t findEncounterByKey(std::int32_t key) override;
    // Encounter::create (null for a row outside the table) and release; the words are the
    // encounter's start kind, gathering level, preset index, battle field number and key.
    void* createEncounter(std::int32_t row) override;
    void releaseEncounter(void* encounter) override;
    EncounterWords encounterWords(const void* encounter) override;
    void setEncounterWords(void* encounter, const EncounterWords& words) override;
    bool encounterMonsters(std::int32_t row, EncounterMonsters& out) override;
};

// Lives for the whole run.
EventBattleServices& battleEventServices();
