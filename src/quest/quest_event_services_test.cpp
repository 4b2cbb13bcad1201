// The quest area's event services: each day-change call reaches its own update only, the
// gathered items and defeated monsters reach the board and the rumours, and the neutral
// services reach none of them.
#include "quest/quest_event_services.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "quest/quest_board.h"
#include "quest/quest_data_store.h"
#include "quest/rumor_manager.h"

namespace quest_event_services_test {

// The counters are static and outlive a test, so they are cleared before the first call and again
// at the end. Two rumor updates against one board refresh make a mixed-up forwarding show in the
// numbers.
TEST(QuestEventServices, EachDayChangeCallReachesItsOwnUpdate) {
    RumorManager::clearUpdates();
    QuestBoard::clearRefreshes();
    {
        // The installation lasts until the end of this block; the calls after it reach whatever
        // services were there before.
        const ScopedEventQuestServices installed(&questEventServices());
        eventQuestServices().updateRumorsForNewDay();
        eventQuestServices().updateRumorsForNewDay();
        EXPECT_EQ(RumorManager::newDayUpdateCount(), 2);
        EXPECT_EQ(QuestBoard::newDayRefreshCount(), 0);
        eventQuestServices().refreshQuestBoardForNewDay();
        EXPECT_EQ(RumorManager::newDayUpdateCount(), 2);
        EXPECT_EQ(QuestBoard::newDayRefreshCount(), 1);
    }
    // Outside the block a different object answers, so one more call of each kind must leave the
    // counts at 2 and 1.
    EXPECT_NE(&eventQuestServices(), &questEventServices());
    eventQuestServices().updateRumorsForNewDay();
    eventQuestServices().refreshQuestBoardForNewDay();
    EXPECT_EQ(RumorManager::newDayUpdateCount(), 2);
    EXPECT_EQ(QuestBoard::newDayRefreshCount(), 1);
    RumorManager::clearUpdates();
    QuestBoard::clearRefreshes();
}

TEST(QuestEventServices, ARumorPointsAtTheMapsMarkedAndTheNeutralServicesAtNone) {
    RumorManager::clearPointsAtMaps();
    RumorManager::setPointsAtMap(20, true);
    RumorManager::setPointsAtMap(31, true);
    // Map 31 is marked and then unmarked, which checks that a mark can be taken back and that map
    // 20 keeps its own.
    RumorManager::setPointsAtMap(31, false);
    {
        const ScopedEventQuestServices installed(&questEventServices());
        EXPECT_TRUE(eventQuestServices().rumorPointsAtMap(20));
        EXPECT_FALSE(eventQuestServices().rumorPointsAtMap(31));
        EXPECT_FALSE(eventQuestServices().rumorPointsAtMap(0));
    }
    EXPECT_FALSE(eventQuestServices().rumorPointsAtMap(20));
    RumorManager::clearPointsAtMaps();
    // Asked directly, without installing. The answer is false here because the marks were cleared,
    // whereas the check before the clearing was false because the neutral services answered.
    EXPECT_FALSE(questEventServices().rumorPointsAtMap(20));
}

TEST(QuestEventServices, AGatheredItemCountsDownTheMapsTakenRumoursForItNeverBelowZero) {
    RumorManager::clearTakenItemRumors();
    // Three entries that differ from the first in item or in map, so a match on one of the two
    // alone would change a wrong count.
    RumorManager::setTakenItemRumor(20, 5, 3);
    RumorManager::setTakenItemRumor(20, 6, 3);
    RumorManager::setTakenItemRumor(21, 5, 3);
    eventQuestServices().countGatheredItem(20, 5, -2);
    EXPECT_EQ(RumorManager::gatheredItemCallCount(), 0) << "the neutral services count nothing";
    {
        const ScopedEventQuestServices installed(&questEventServices());
        eventQuestServices().countGatheredItem(20, 5, -2);
        // 3 - 2 = 1.
        EXPECT_EQ(RumorManager::takenItemRumorRemaining(20, 5), 1);
        EXPECT_EQ(RumorManager::takenItemRumorRemaining(20, 6), 3) << "another item";
        EXPECT_EQ(RumorManager::takenItemRumorRemaining(21, 5), 3) << "another map";
        // 1 - 2 would be -1, which is also the answer for a missing rumour, so stopping at 0 keeps
        // a finished rumour apart from an absent one.
        eventQuestServices().countGatheredItem(20, 5, -2);
        EXPECT_EQ(RumorManager::takenItemRumorRemaining(20, 5), 0) << "not below 0";
        eventQuestServices().countGatheredItem(20, 7, -1);
        EXPECT_EQ(RumorManager::takenItemRumorRemaining(20, 7), -1) << "no rumour for it";
        // The call for item 7 counts although no entry matched it; the call made before the
        // installation does not.
        EXPECT_EQ(RumorManager::gatheredItemCallCount(), 3);
    }
    RumorManager::clearTakenItemRumors();
}

// The clearing at the start matters because both records are static and other defeats would shift
// the expected order.
TEST(QuestEventServices, ADefeatedMonsterReachesTheBoardAndTheMapsRumoursInOrder) {
    using Pair = std::pair<std::int32_t, std::int32_t>;
    QuestBoard::clearDefeatedMonsters();
    RumorManager::clearDefeatedMonsters();
    eventQuestServices().countDefeatedMonster(20, 5);
    EXPECT_TRUE(QuestBoard::defeatedMonsters().empty()) << "the neutral services count nothing";
    EXPECT_TRUE(RumorManager::defeatedMonsters().empty());
    {
        const ScopedEventQuestServices installed(&questEventServices());
        eventQuestServices().countDefeatedMonster(20, 5);
        // A map of -1 is passed on unchanged and recorded like any other value.
        eventQuestServices().countDefeatedMonster(-1, 70);
        eventQuestServices().countDefeatedMonster(21, 5);
    }
    // The board's list holds rows without maps and keeps duplicates, so row 5 appears once for map
    // 20 and once for map 21.
    EXPECT_EQ(QuestBoard::defeatedMonsters(), (std::vector<std::int32_t>{5, 70, 5}));
    EXPECT_EQ(RumorManager::defeatedMonsters(), (std::vector<Pair>{{20, 5}, {-1, 70}, {21, 5}}));
    QuestBoard::clearDefeatedMonsters();
    RumorManager::clearDefeatedMonsters();
    EXPECT_TRUE(QuestBoard::defeatedMonsters().empty());
    EXPECT_TRUE(RumorManager::defeatedMonsters().empty());
    // A long battle keeps only the latest defeats.
    for (std::int32_t row = 0; row < 20; ++row) {
        // Goes to both classes directly, since the limit belongs to their records and not to the
        // services.
        QuestBoard::countDefeatedMonster(row);
        RumorManager::countDefeatedMonster(20, row);
    }
    const std::vector<std::int32_t> kept = QuestBoard::defeatedMonsters();
    // The size is asserted first because front and back need a non-empty vector. With 20 defeats
    // and 16 kept, rows 0 to 3 drop out and 4 to 19 remain.
    ASSERT_EQ(kept.size(), QuestBoard::kDefeatedKept);
    EXPECT_EQ(kept.front(), 4);
    EXPECT_EQ(kept.back(), 19);
    ASSERT_EQ(RumorManager::defeatedMonsters().size(), RumorManager::kDefeatedKept);
    EXPECT_EQ(RumorManager::defeatedMonsters().front(), (Pair{20, 4}));
    QuestBoard::clearDefeatedMonsters();
    RumorManager::clearDefeatedMonsters();
}

// Needs a run in which no quest data store exists yet, because the first check expects the empty
// name that comes without one.
TEST(QuestEventServices, AQuestIsNamedByItsRecordAndTheNeutralServicesNameNone) {
    {
        const ScopedEventQuestServices installed(&questEventServices());
        EXPECT_EQ(eventQuestServices().questName(3), "") << "no store";
        QuestDataStore* store = QuestDataStore::instance();
        // Stops the test here on null, before the store is used below.
        ASSERT_NE(store, nullptr);
        store->setQuest(3, {"Wolves at the Gate"});
        store->setQuest(4, {"Lost Letter"});
        EXPECT_EQ(eventQuestServices().questName(3), "Wolves at the Gate");
        EXPECT_EQ(eventQuestServices().questName(4), "Lost Letter");
        EXPECT_EQ(eventQuestServices().questName(5), "");
        EXPECT_EQ(eventQuestServices().questName(-1), "");
    }
    // The store still holds quest 3 at this point, so the empty name comes from the neutral
    // services. After the destroy, the real services give an empty name too, for lack of a store.
    EXPECT_EQ(eventQuestServices().questName(3), "");
    QuestDataStore::destroy();
    EXPECT_EQ(questEventServices().questName(3), "");
}

}  // namespace quest_event_services_test
