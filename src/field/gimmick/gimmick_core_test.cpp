// The gimmick manager exists only between create and destroy, records its refreshes and keeps
// the treasure states of the maps present.
#include "field/gimmick/gimmick_core.h"

#include <gtest/gtest.h>

namespace {

TEST(GimmickCore, ExistsBetweenCreateAndDestroyAndRecordsRefreshes) {
    FMGimmickCore::destroy();
    EXPECT_EQ(FMGimmickCore::instance(), nullptr);
    FMGimmickCore::create();
    FMGimmickCore* core = FMGimmickCore::instance();
    ASSERT_NE(core, nullptr);
    core->refresh(3);
    core->refresh(-1);
    EXPECT_EQ(core->refreshCount(), 2);
    EXPECT_EQ(core->lastRefreshGroup(), -1);
    FMGimmickCore::create();  // keeps the existing one
    EXPECT_EQ(FMGimmickCore::instance(), core);
    FMGimmickCore::destroy();
    EXPECT_EQ(FMGimmickCore::instance(), nullptr);
}

TEST(GimmickCore, TreasureStatesAreKeptOnlyForMapsPresent) {
    FMGimmickCore::destroy();
    FMGimmickCore::create();
    FMGimmickCore* core = FMGimmickCore::instance();
    core->setTreasureState(20, 3, 1);  // map 20 not present: ignored
    EXPECT_EQ(core->getTreasureState(20, 3), -1);
    core->addTreasureMap(20);
    EXPECT_EQ(core->getTreasureState(20, 3), -1);
    core->setTreasureState(20, 3, 2);
    core->addTreasureMap(20);  // adding again keeps the states
    EXPECT_EQ(core->getTreasureState(20, 3), 2);
    EXPECT_EQ(core->getTreasureState(20, 4), -1);
    EXPECT_EQ(core->getTreasureState(21, 3), -1);
    FMGimmickCore::destroy();
}

TEST(GimmickCore, BuildingAMapsGimmicksGivesTheMapItsStates) {
    FMGimmickCore::destroy();
    FMGimmickCore::create();
    FMGimmickCore* core = FMGimmickCore::instance();
    core->setTreasureState(20, 1, 2);
    EXPECT_EQ(core->getTreasureState(20, 1), -1);
    core->createMapGimmicks(20);
    core->setTreasureState(20, 1, 2);
    EXPECT_EQ(core->getTreasureState(20, 1), 2);
    core->activateMap(20, -1);
    EXPECT_FALSE(core->checkTriggers()) << "no gimmick to execute";
    EXPECT_EQ(
        core->calls.lines(),
        (std::vector<std::string>{"createMapGimmicks 20", "activateMap 20 -1", "checkTriggers"}));
    FMGimmickCore::destroy();
}

}  // namespace
