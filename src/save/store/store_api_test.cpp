// The store platform's start and end, its callbacks and the store bridge.
#include "save/store/store_api.h"

#include <gtest/gtest.h>

#include "platform/steam/steam.h"

namespace {

int g_hookCalls = 0;
void countHook() { ++g_hookCalls; }

class StoreApi : public ::testing::Test {
protected:
    void SetUp() override {
        steam::resetSteam();
        g_hookCalls = 0;
        setStoreBridgeHook(&countHook);
    }
    void TearDown() override {
        shutdownStoreApi();
        setStoreBridgeHook(nullptr);
        steam::resetSteam();
    }
};

TEST_F(StoreApi, TheBridgeReportsReadinessAndStoredStatisticsOnce) {
    ASSERT_TRUE(initStoreApi());
    CSteamAchievements* bridge = CSteamAchievements::create();
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(CSteamAchievements::instance(), bridge);
    EXPECT_EQ(bridge->registeredCallbacks(), 3);
    EXPECT_FALSE(bridge->isReady());

    runStoreCallbacks();  // the statistics asked for at creation arrive
    EXPECT_TRUE(bridge->isReady());
    EXPECT_EQ(g_hookCalls, 1);
    runStoreCallbacks();
    EXPECT_EQ(g_hookCalls, 1);  // the report was cleared

    ASSERT_TRUE(steam::SteamUserStats()->StoreStats());
    runStoreCallbacks();
    EXPECT_EQ(g_hookCalls, 2);

    shutdownStoreApi();
    EXPECT_EQ(CSteamAchievements::instance(), nullptr);
    EXPECT_EQ(steam::SteamUserStats(), nullptr);
    shutdownStoreApi();  // only the platform's shut-down again
    runStoreCallbacks();
    EXPECT_EQ(g_hookCalls, 2);
}

TEST_F(StoreApi, AbsentPlatformAndABridgeWithoutIt) {
    steam::setAbsent(true);
    EXPECT_FALSE(initStoreApi());
    // The bridge still exists without the platform; it never becomes ready.
    CSteamAchievements* bridge = CSteamAchievements::create();
    ASSERT_NE(bridge, nullptr);
    runStoreCallbacks();
    EXPECT_FALSE(bridge->isReady());
    EXPECT_EQ(g_hookCalls, 0);
    bridge->unregisterCallbacks();
    EXPECT_EQ(bridge->registeredCallbacks(), 0);
    shutdownStoreApi();
    EXPECT_EQ(CSteamAchievements::instance(), nullptr);
}

}  // namespace
