// The quest area's event services over the rumors and the quest board.
#include "quest/quest_event_services.h"

#include "quest/quest_board.h"
#include "quest/quest_data_store.h"
#include "quest/rumor_manager.h"

namespace {
// Holds no data of its own, so one object serves every caller. It is handed out through
// questEventServices as the EventQuestServices interface.
QuestEventServices g_questEventServices;
}  // namespace

void QuestEventServices::updateRumorsForNewDay() { RumorManager::updateForNewDay(); }

void QuestEventServices::refreshQuestBoardForNewDay() { QuestBoard::refreshForNewDay(); }

bool QuestEventServices::rumorPointsAtMap(std::int32_t map) {
    return RumorManager::pointsAtMap(map);
}

// Either lookup can come back null, and both cases end in an empty string. The name is returned by
// value, so the caller's string outlives a later QuestDataStore::destroy.
std::string QuestEventServices::questName(std::int32_t quest) {
    const QuestDataStore* store = QuestDataStore::existing();
    const QuestRecord* record = store != nullptr ? store->getQuest(quest) : nullptr;
    return record != nullptr ? record->name : std::string();
}

void QuestEventServices::countGatheredItem(std::int32_t map, std::int32_t item,
                                           std::int32_t delta) {
    RumorManager::countGatheredItem(map, item, delta);
}

void QuestEventServices::countDefeatedMonster(std::int32_t map, std::int32_t monsterRow) {
    // The board is given the monster row without the map; the rumors below get both.
    QuestBoard::countDefeatedMonster(monsterRow);
    RumorManager::countDefeatedMonster(map, monsterRow);
}

EventQuestServices& questEventServices() { return g_questEventServices; }
