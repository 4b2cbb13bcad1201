// The quest area's answers to event commands (installed by the program's entry): the rumors'
// and the quest board's day-change updates, whether a rumor points at a field map, and the names
// of the quests.
#pragma once

#include "event/services/event_area_services.h"

class QuestEventServices : public EventQuestServices {
public:
    void updateRumorsForNewDay() override;
    void refreshQuestBoardForNewDay() override;
    bool rumorPointsAtMap(std::int32_t map) override;
    // The quest record's name (QuestDataStore::getQuest); empty without a store or record.
    std::string questName(std::int32_t quest) override;
};

// Lives for the whole run.
EventQuestServices& questEventServices();
