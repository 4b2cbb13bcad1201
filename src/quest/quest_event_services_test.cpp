// The quest area's event services: each day-change call reaches its own update only, and the
// neutral services reach neither.
#include "quest/quest_event_services.h"

#include <gtest/gtest.h>

#include "quest/quest_board.h"
#include "quest/rumor_manager.h"

namespace quest_event_services_test {

TEST(QuestEventServices, EachDayChangeCallReachesItsOwnUpdate) {
    RumorManager::clearUpdates();
    QuestBoard::clearRefreshes();
    {
        const ScopedEventQuestServices installed(&questEventServices());
        eventQuestServices().updateRumorsForNewDay();
        eventQuestServices().updateRumorsForNewDay();
        EXPECT_EQ(RumorManager::newDayUpdateCount(), 2);
        EXPECT_EQ(QuestBoard::newDayRefreshCount(), 0);
        eventQuestServices().refreshQuestBoardForNewDay();
        EXPECT_EQ(RumorManager::newDayUpdateCount(), 2);
        EXPECT_EQ(QuestBoard::newDayRefreshCount(), 1);
    }
    EXPECT_NE(&eventQuestServices(), &questEventServices());
    eventQuestServices().updateRumorsForNewDay();
    eventQuestServices().refreshQuestBoardForNewDay();
    EXPECT_EQ(RumorManager::newDayUpdateCount(), 2);
    EXPECT_EQ(QuestBoard::newDayRefreshCount(), 1);
    RumorManager::clearUpdates();
    QuestBoard::clearRefreshes();
}

}  // namespace quest_event_services_test
