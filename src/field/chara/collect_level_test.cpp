// The gathering-level keeper's life and its level as the item rules read it.
#include "field/chara/collect_level.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CollectLevel, KeeperLifeAndLevels) {
    FMCollectLevelManager::destroy();
    EXPECT_FALSE(collectLevelExists());
    EXPECT_EQ(getCollectLevel(), 0);

    FMCollectLevelManager* keeper = FMCollectLevelManager::create();
    ASSERT_NE(keeper, nullptr);
    EXPECT_EQ(FMCollectLevelManager::create(), keeper);  // one keeper
    EXPECT_TRUE(collectLevelExists());
    EXPECT_EQ(getCollectLevel(), -1);  // before the first map
    EXPECT_EQ(keeper->shownLevel(), -1);
    EXPECT_EQ(keeper->points(), 0.0f);

    keeper->restartForArea();
    EXPECT_EQ(getCollectLevel(), 0);
    keeper->setLevel(3);
    EXPECT_EQ(getCollectLevel(), 3);
    keeper->setLevel(9);
    EXPECT_EQ(getCollectLevel(), 4);
    keeper->setLevel(-5);
    EXPECT_EQ(getCollectLevel(), -1);
    keeper->setLevel(2);
    keeper->reset();
    EXPECT_EQ(getCollectLevel(), -1);

    FMCollectLevelManager::destroy();
    EXPECT_FALSE(collectLevelExists());
    EXPECT_EQ(getCollectLevel(), 0);
    FMCollectLevelManager::destroy();  // nothing to delete
}

TEST(CollectLevel, PointsAddUpOnTheMeterAndAreRecordedWithoutMovingTheLevel) {
    FMCollectLevelManager::destroy();
    FMCollectLevelManager* keeper = FMCollectLevelManager::create();
    ASSERT_NE(keeper, nullptr);
    keeper->restartForArea();
    keeper->addPoints(1.0f);
    keeper->addPoints(0.5f);
    EXPECT_EQ(keeper->points(), 1.5f);
    EXPECT_EQ(keeper->calls.lines(), (std::vector<std::string>{"addPoints 1", "addPoints 0.5"}));
    EXPECT_EQ(getCollectLevel(), 0);
    keeper->restartForArea();
    EXPECT_EQ(keeper->points(), 1.5f) << "an area restart keeps the meter";
    keeper->reset();
    EXPECT_EQ(keeper->points(), 0.0f);
    FMCollectLevelManager::destroy();
}

}  // namespace
