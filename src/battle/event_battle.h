// Scripted battles as event scripts set them up: up to three party entries, the monster
// placements, the layout, and the start that takes them with the event's encounter value.
// Provisional: a start is recorded (the last one and how many) for tests to read; the battle it
// opens comes with the battle. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "event/services/event_area_services.h"

constexpr std::size_t kEventBattleEntryLimit = 3;

struct EventBattlePlacement {
    std::int32_t id = -1;
    float x = 0.0f;
    float y = 0.0f;
    bool flag = false;
};

struct EventBattleSetup {
    std::vector<std::int32_t> entries;  // at most three
    std::vector<EventBattlePlacement> placements;
    std::int32_t layout = -1;
};

struct EventBattleStart {
    bool intro = false;
    bool showResults = false;
    EventBattleSetup setup;
    std::int32_t encounterValue = -1;
};

// Each ignores -1; entries past the third are dropped.
void addEventBattleEntry(std::int32_t id);
void addEventBattlePlacement(std::int32_t id, float x, float y, bool flag);
void setEventBattleLayout(std::int32_t value);
const EventBattleSetup& eventBattleSetup();
// No entries, placements or layout.
void clearEventBattleSetup();

// Starts a scripted battle with the set-up and the encounter value: the start is recorded, the
// encounter value goes back to -1 and the last battle outcome is -1 until the battle ends.
void startEventBattle(bool intro, bool showResults);
// The starts recorded so far, and the last one (tests).
std::int32_t eventBattleStartCount();
const EventBattleStart& lastEventBattleStart();
void clearEventBattleStarts();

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
