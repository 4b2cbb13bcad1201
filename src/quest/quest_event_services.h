// The quest area's answers to event commands (installed by the program's entry): the rumors'
// and the quest board's day-change updates, and whether a rumor points at a field map.
#pragma once

#include "event/services/event_area_services.h"

class QuestEventServices : public EventQuestServices {
public:
    void updateRumorsForNewDay() override;
    void refreshQuestBoardForNewDay() override;
    bool rumorPointsAtMap(std::int32_t map) override;
};

// Lives for the whole run.
EventQuestServices& questEventServices();
