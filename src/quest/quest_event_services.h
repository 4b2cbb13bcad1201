// The quest area's answers to event commands (installed by the program's entry): the rumors'
// and the quest board's day-change updates.
#pragma once

#include "event/services/event_area_services.h"

class QuestEventServices : public EventQuestServices {
public:
    void updateRumorsForNewDay() override;
    void refreshQuestBoardForNewDay() override;
};

// Lives for the whole run.
EventQuestServices& questEventServices();
