// The quest area's answers to event commands (installed by the program's entry): the rumors'
// and the quest board's day-change updates, whether a rumor points at a field map, the names of
// the quests, and the gathered items and defeated monsters the quests and rumours count.
#pragma once

#include "event/services/event_area_services.h"

class QuestEventServices : public EventQuestServices {
public:
    void updateRumorsForNewDay() override;
    void refreshQuestBoardForNewDay() override;
    bool rumorPointsAtMap(std::int32_t map) override;
    // The quest record's name (QuestDataStore::getQuest); empty without a store or record.
    std::string questName(std::int32_t quest) override;
    // RumorManager::countGatheredItem.
    void countGatheredItem(std::int32_t map, std::int32_t item, std::int32_t delta) override;
    // QuestBoard::countDefeatedMonster and RumorManager::countDefeatedMonster.
    void countDefeatedMonster(std::int32_t map, std::int32_t monsterRow) override;
};

// Lives for the whole run.
EventQuestServices& questEventServices();
