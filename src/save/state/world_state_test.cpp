// The world-map group: routes and points with their reports, the map links of a point reached,
// the route gimmick draw with the explore equipment's reduction, the spawn refresh and the
// new-game reset.
#include "save/state/world_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_records.h"
#include "platform/win32/win32.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/user_data_item.h"
#include "save/state/user_data_knowledge.h"
#include "save/state/world_state_test_support.h"

namespace {

// Effect 4 carries the weight reduction action with 20.
constexpr std::int32_t kWorldReductionEffect = 4;

// Each test starts from a reset world map, bare explore equipment and freshly created item tables,
// and reaches the services' tables through the services member. State is prepared through the raw
// block where a setter would refuse it, and results are read through the accessors, the dispatched
// event count and the link query log. Draw tests seed the generator, note the number it yields,
// seed it again and compare the draw with that number.
class WorldStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        clear();
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        // Sized so that item 3 and effect 4, which wearReductionUnit uses, are valid indices.
        vantor::itemData().items.resize(10);
        vantor::itemData().effects.resize(5);
        vantor::ItemEffectRecord& effect = vantor::itemData().effects[kWorldReductionEffect];
        effect.actTag = kGimmickWeightReductionAction;
        // Equal bounds pin the effect's value at 20, so the reduction has no spread.
        effect.min_1 = effect.max_1 = 20;
    }
    void TearDown() override {
        clear();
        vantor::ItemData::destroy();
    }
    // Runs before and after each test, since the map, equipment, knowledge and events are global.
    // The events are cleared last because resetWorldMap itself reports point 0.
    static void clear() {
        resetWorldMap();
        resetExploreEquipment();
        for (std::int32_t& level : userDataKnowledge().fieldMap) level = 0;
        AchievementManager::instance().clearEvents();
    }
    static std::int32_t reports() { return AchievementManager::instance().dispatchedCount(); }

    // Puts the unit in slot 2, so spawnWeightReduction has to look past the empty slots before it.
    static void wearReductionUnit() {
        vantor::ItemInstance unit;
        unit.itemId = 3;
        unit.count = 1;
        unit.effects[0] = kWorldReductionEffect;
        *getExploreUnit(2) = unit;
    }

    // The draw x that rand() % span gives after seeding, taken straight from the generator.
    static std::int32_t drawAfterSeed(unsigned seed, std::int32_t span) {
        // Uses up the seeded number, so a test must seed again with the same value before drawing.
        // The comparison holds only while drawSpawnGimmick takes its x from the first number after
        // the seed.
        win32::srand(seed);
        return win32::rand() % span;
    }

    // Installs itself when the fixture is constructed, ahead of SetUp, and is removed after
    // TearDown.
    TableWorldServices services;
};

TEST_F(WorldStateTest, RoutesOpenOnlyFromAClosedState) {
    // Written through the block, as setRouteKnowledge could not take a route out of -1 again.
    worldMapBlock().knowledgeRoute[1] = 7;
    worldMapBlock().knowledgeRoute[2] = -1;
    worldMapBlock().knowledgeRoute[3] = 4;
    EXPECT_FALSE(openRoute(1));
    EXPECT_EQ(getRouteKnowledge(1), 7);
    // An unavailable route answers true although its state does not change.
    EXPECT_TRUE(openRoute(2));
    EXPECT_EQ(getRouteKnowledge(2), -1);
    EXPECT_TRUE(openRoute(3));
    EXPECT_EQ(getRouteKnowledge(3), 5);
    // 43 is one past the last route, 42.
    EXPECT_FALSE(openRoute(43));
    EXPECT_FALSE(openRoute(-1));

    setRouteKnowledge(2, 3);  // -1 stays
    EXPECT_EQ(getRouteKnowledge(2), -1);
    // An open route may be set back to a closed state; only -1 resists.
    setRouteKnowledge(3, 2);
    EXPECT_EQ(getRouteKnowledge(3), 2);
    setRouteKnowledge(43, 2);
    EXPECT_EQ(getRouteKnowledge(43), 0);
}

TEST_F(WorldStateTest, PointsChangeUnlessUnavailableAndReportFromTen) {
    worldMapBlock().knowledgePointer[6] = -1;
    setWorldPointerKnowledge(6, 12);
    EXPECT_EQ(getWorldPointerState(6), -1);
    setWorldPointerKnowledge(5, 9);
    EXPECT_EQ(getWorldPointerState(5), 9);
    // 9 is just below the reporting limit, so the count moves with the 10 that follows.
    EXPECT_EQ(reports(), 0);
    setWorldPointerKnowledge(5, 10);
    EXPECT_EQ(reports(), 1);
    EXPECT_EQ(AchievementManager::instance().lastEvent().kind,
              AchievementEvent::kWorldPointerChanged);
    setWorldPointerKnowledge(40, 12);
    EXPECT_EQ(getWorldPointerState(40), 0);
    EXPECT_EQ(reports(), 1);
}

TEST_F(WorldStateTest, ReachingAPointWithAKnownLinkedMapMakesIt15AndReportsTwice) {
    // Keys are point x 4 + link, so this is link 0 of point 7, key 28. Link 1 has no entry and
    // answers -1, and link 2 leads to the known map 31.
    services.pointLinks[7 * 4 + 0] = 30;  // a map not yet known
    services.pointLinks[7 * 4 + 2] = 31;
    userDataKnowledge().fieldMap[31] = 1;
    reachWorldPointer(7, 10);
    EXPECT_EQ(getWorldPointerState(7), 15);
    // One report for storing 10 and another for raising it to 15.
    EXPECT_EQ(reports(), 2);
    // Link 3 is missing from the log because the search stops at the first known map.
    EXPECT_EQ(services.linkQueries, (std::vector<std::int32_t>{0, 1, 2}));

    // No known map among the four links: reached only, reported once.
    services.linkQueries.clear();
    AchievementManager::instance().clearEvents();
    // Map 30 has knowledge 0, so even the last link does not help and all four are asked.
    services.pointLinks[8 * 4 + 3] = 30;
    reachWorldPointer(8, 10);
    EXPECT_EQ(getWorldPointerState(8), 10);
    EXPECT_EQ(reports(), 1);
    EXPECT_EQ(services.linkQueries, (std::vector<std::int32_t>{0, 1, 2, 3}));

    // Another value is stored as it is; the links are not asked.
    services.linkQueries.clear();
    AchievementManager::instance().clearEvents();
    // Point 7 stands at 15 here, so this also shows that a state can be lowered.
    reachWorldPointer(7, 4);
    EXPECT_EQ(getWorldPointerState(7), 4);
    EXPECT_EQ(reports(), 0);
    reachWorldPointer(7, 12);
    EXPECT_EQ(getWorldPointerState(7), 12);
    EXPECT_EQ(reports(), 1);
    EXPECT_TRUE(services.linkQueries.empty());

    // Unavailable points and point -1 are left alone.
    AchievementManager::instance().clearEvents();
    worldMapBlock().knowledgePointer[9] = -1;
    // Link 0 leads to a known map, so only the -1 state can keep the point from reaching 15.
    services.pointLinks[9 * 4] = 31;
    reachWorldPointer(9, 10);
    reachWorldPointer(-1, 10);
    EXPECT_EQ(getWorldPointerState(9), -1);
    EXPECT_EQ(reports(), 0);
}

// The total is raised from 30 to 100, so x runs from 0 to 99 and about seventy in a hundred draws
// give nothing.
TEST_F(WorldStateTest, OneCandidateOfWeight30DrawsOnlyBelow30) {
    bool sawDraw = false, sawNothing = false;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        const std::int32_t x = drawAfterSeed(seed, 100);
        std::vector<RouteGimmickCandidate> list{{30, 0, 12}};
        win32::srand(seed);
        const std::optional<RouteGimmickCandidate> drawn = drawSpawnGimmick(list);
        EXPECT_EQ(drawn.has_value(), x < 30) << "x " << x;
        if (drawn) {
            EXPECT_EQ(drawn->tableIndex, 12);
            EXPECT_TRUE(list.empty());  // taken out of the list
            sawDraw = true;
        } else {
            EXPECT_EQ(list.size(), 1u);
            sawNothing = true;
        }
    }
    // Guards against seeds that all fall on one side, which would leave a branch above untested.
    EXPECT_TRUE(sawDraw && sawNothing);

    std::vector<RouteGimmickCandidate> none;
    EXPECT_FALSE(drawSpawnGimmick(none).has_value());
}

// With a reduction of 20, a kind-2 weight of 30 wins only for x below 10, while the same weight of
// kind 1 still wins below 30.
TEST_F(WorldStateTest, TheExploreEquipmentLightensKindTwoOnly) {
    wearReductionUnit();
    EXPECT_EQ(spawnWeightReduction(), 20);
    for (unsigned seed = 1; seed <= 60; ++seed) {
        const std::int32_t x = drawAfterSeed(seed, 100);
        std::vector<RouteGimmickCandidate> reduced{{30, 2, 1}};
        win32::srand(seed);
        EXPECT_EQ(drawSpawnGimmick(reduced).has_value(), x < 10) << "x " << x;

        std::vector<RouteGimmickCandidate> plain{{30, 1, 1}};
        win32::srand(seed);
        EXPECT_EQ(drawSpawnGimmick(plain).has_value(), x < 30) << "x " << x;

        // Lowered below zero: weight 0, never drawn; the next candidate keeps its place.
        std::vector<RouteGimmickCandidate> pair{{15, 2, 1}, {50, 0, 2}};
        // The weights are now 0 and 50, so any draw has to be the second candidate.
        win32::srand(seed);
        const std::optional<RouteGimmickCandidate> drawn = drawSpawnGimmick(pair);
        EXPECT_EQ(drawn.has_value(), x < 50) << "x " << x;
        if (drawn) {
            EXPECT_EQ(drawn->tableIndex, 2);
        }
    }
}

// 80 + 70 is over the floor of 100, so the span is 150 and there is no empty share: every x from 0
// to 149 hits a candidate.
TEST_F(WorldStateTest, WeightsAbove100WidenTheDraw) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        const std::int32_t x = drawAfterSeed(seed, 150);
        std::vector<RouteGimmickCandidate> list{{80, 0, 1}, {70, 0, 2}};
        win32::srand(seed);
        const std::optional<RouteGimmickCandidate> drawn = drawSpawnGimmick(list);
        ASSERT_TRUE(drawn.has_value());
        EXPECT_EQ(drawn->tableIndex, x < 80 ? 1 : 2) << "x " << x;
        ASSERT_EQ(list.size(), 1u);
        // The list keeps the candidate that was not drawn.
        EXPECT_EQ(list[0].tableIndex, x < 80 ? 2 : 1);
    }
}

TEST_F(WorldStateTest, RefreshSpawnsOnOpenRoutesOnly) {
    worldMapBlock().knowledgeRoute[0] = 5;
    worldMapBlock().knowledgeRoute[1] = 0;
    worldMapBlock().knowledgeRoute[2] = -1;
    worldMapBlock().knowledgeRoute[3] = 2;  // above 0 but without candidates
    for (std::int32_t route = 0; route < 4; ++route) {
        // A weight of 100 fills the whole span, so the draw succeeds whatever the generator gives
        // and no seed is needed.
        services.routeCandidates[route] = {{100, 0, 40 + route}};
        // Starts as spawned, so the zeros expected below prove that the refresh cleared the word.
        worldMapBlock().routeSpawnGimmicks[route][0] = 1;
        worldMapBlock().routeSpawnGimmicks[route][3] = 77;
    }
    services.routeCandidates.erase(3);
    refreshRouteSpawnGimmicks();

    const std::int32_t* open = getRouteSpawnRecord(0);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open[0], 1);
    EXPECT_EQ(open[1], 40);
    EXPECT_EQ(open[2], 1);
    EXPECT_EQ(open[3], 77);  // the further words stay
    for (std::int32_t route = 1; route < 4; ++route)
        EXPECT_EQ(getRouteSpawnRecord(route)[0], 0) << route;
    EXPECT_EQ(getRouteSpawnRecord(43), nullptr);
}

// The seven distinct values show that each pair lands in its own two words, in order.
TEST_F(WorldStateTest, SpawnRecordsRespawnDatesAndTheMarker) {
    setRouteSpawnRecord(4, {1, 2}, {3, 4}, {5, 6}, 7);
    const std::int32_t* words = getRouteSpawnRecord(4);
    for (std::int32_t i = 0; i < kRouteSpawnWords; ++i) EXPECT_EQ(words[i], i + 1);

    // 1023 is the last valid index of the respawn table.
    services.gimmickKeys[5000] = 1023;
    setRespawnGimmickDateByKey(5000, 88);
    EXPECT_EQ(getRespawnGimmickDate(1023), 88);
    EXPECT_EQ(getRespawnGimmickDateByKey(5000), 88);
    // The services answer -1 for this key, which the setter drops and the getter turns into 0.
    setRespawnGimmickDateByKey(5001, 9);  // unknown key
    EXPECT_EQ(getRespawnGimmickDateByKey(5001), 0);
    setRespawnGimmickDate(1024, 9);
    EXPECT_EQ(getRespawnGimmickDate(1024), 0);

    setWorldMapCharaLocation({3, 11});
    EXPECT_EQ(getWorldMapCharaLocation().point, 3);
    EXPECT_EQ(getWorldMapCharaLocation().route, 11);
}

TEST_F(WorldStateTest, NewGameKnowsPointZeroAndTheWorldGimmick) {
    worldMapBlock().knowledgePointer[0] = -1;  // a reset does not keep an old -1
    worldMapBlock().knowledgeRoute[5] = 5;
    worldMapBlock().respawnGimmickDateTbl[9] = 4;
    setWorldGimmick(0);
    // Drops the events sent so far, so the single report counted below comes from the reset.
    AchievementManager::instance().clearEvents();
    resetWorldMap();
    EXPECT_EQ(getWorldPointerState(0), 15);
    // The reset stores 15 at once, so there is one report and not the two of a point reached with
    // a known map.
    EXPECT_EQ(reports(), 1);
    EXPECT_EQ(getWorldGimmick(), 1);
    EXPECT_EQ(getRouteKnowledge(5), 0);
    EXPECT_EQ(getRespawnGimmickDate(9), 0);
    EXPECT_EQ(getWorldPointerState(1), 0);
}

}  // namespace
