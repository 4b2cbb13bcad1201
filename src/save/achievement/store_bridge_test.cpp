// The store platform wrappers: the object's registrations, its stats poll, the per-frame pump
// and the platform's start and end.
#include "save/achievement/store_bridge.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "platform/steam/steam.h"

namespace {

// Views of string literals only, so no entry can dangle.
std::vector<std::string_view> g_storePumpLog;

// Logs whether the request was already marked when the hook ran, which shows that the poll came
// first. instance() takes the store lock again while the pump holds it, so this relies on the lock
// being recursive.
void storePumpHook() {
    CSteamAchievements* object = CSteamAchievements::instance();
    g_storePumpLog.push_back(object && object->statsRequested() ? "hook after request"
                                                                : "hook without request");
}

class StoreBridgeWrappers : public ::testing::Test {
protected:
    void SetUp() override {
        steam::resetSteam();
        g_storePumpLog.clear();
        setStoreBridgeHook(&storePumpHook);
    }
    void TearDown() override {
        // The hook and the object are process-wide, so both are removed here; the shut-down
        // deletes whatever object a test left, and the tests need no delete of their own.
        setStoreBridgeHook(nullptr);
        shutdownStoreApi();
        steam::resetSteam();
    }
};

TEST_F(StoreBridgeWrappers, PollRequestsStatsOnceAndReportsEachCompletedStore) {
    // Wider than 24 bits, so that the masking shows: 0x12345678 becomes 0x345678.
    steam::setAppId(0x12345678);
    ASSERT_TRUE(initStoreApi());
    CSteamAchievements* object = CSteamAchievements::create();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(CSteamAchievements::instance(), object);
    EXPECT_EQ(object->registeredCallbacks(), 3);
    EXPECT_EQ(object->gameId(), 0x345678u);
    EXPECT_EQ(object->getNumAchievements(), 45);
    EXPECT_STREQ(object->getAchievementName(3), "ACH_03");
    // With 45 achievements the last index is 44, so 45 is the first one past the list.
    EXPECT_STREQ(object->getAchievementName(45), "");
    EXPECT_STREQ(object->getAchievementName(-1), "");

    EXPECT_TRUE(object->pollStats());  // requests the stats
    EXPECT_TRUE(object->statsRequested());
    EXPECT_FALSE(object->pollStats());
    steam::SteamAPI_RunCallbacks();  // stats received changes nothing
    EXPECT_FALSE(object->pollStats());

    EXPECT_FALSE(object->isAchieved("ACH_03"));
    EXPECT_TRUE(object->setAchievement("ACH_03"));
    EXPECT_TRUE(object->isAchieved("ACH_03"));
    EXPECT_FALSE(object->statsRequested());
    // True because of the new request, not the store: its callbacks have not run yet, as the next
    // check shows.
    EXPECT_TRUE(object->pollStats());  // asks again
    EXPECT_FALSE(object->storeFinished());
    steam::SteamAPI_RunCallbacks();  // the achievement and the stats stored
    EXPECT_TRUE(object->storeFinished());
    EXPECT_TRUE(object->pollStats());
    EXPECT_FALSE(object->storeFinished());
    // Two callbacks came in but set a single flag, which the poll above has already used up.
    EXPECT_FALSE(object->pollStats());
}

TEST_F(StoreBridgeWrappers, ThePumpPollsFirstThenRunsTheHook) {
    runStoreCallbacks();  // no object: nothing
    EXPECT_TRUE(g_storePumpLog.empty());

    ASSERT_TRUE(initStoreApi());
    ASSERT_NE(CSteamAchievements::create(), nullptr);
    runStoreCallbacks();
    runStoreCallbacks();
    // Two pumps leave one entry: the first poll sends the request, the second has nothing to
    // report.
    EXPECT_EQ(g_storePumpLog, (std::vector<std::string_view>{"hook after request"}));

    // Goes straight to the platform instead of through setAchievement, so the stats stay requested
    // and the new entry can only come from the finished store.
    ASSERT_TRUE(steam::SteamUserStats()->StoreStats());
    runStoreCallbacks();  // the store completes within this frame's callbacks
    EXPECT_EQ(g_storePumpLog.size(), 2u);
    runStoreCallbacks();
    EXPECT_EQ(g_storePumpLog.size(), 2u);

    setStoreBridgeHook(nullptr);  // a true poll without a hook runs nothing
    ASSERT_TRUE(steam::SteamUserStats()->StoreStats());
    runStoreCallbacks();
    EXPECT_EQ(g_storePumpLog.size(), 2u);
    EXPECT_EQ(storeBridgeHook(), nullptr);
}

TEST_F(StoreBridgeWrappers, ALoggedOffUserLeavesStatsUnrequested) {
    ASSERT_TRUE(initStoreApi());
    CSteamAchievements* object = CSteamAchievements::create();
    ASSERT_NE(object, nullptr);
    steam::setLoggedOn(false);
    // A failed request leaves the flag false, so each of the three frames tries again, polls true
    // and runs the hook.
    for (int frame = 0; frame < 3; ++frame) runStoreCallbacks();
    EXPECT_FALSE(object->statsRequested());
    EXPECT_EQ(g_storePumpLog, std::vector<std::string_view>(3, "hook without request"));

    steam::setLoggedOn(true);
    runStoreCallbacks();
    EXPECT_TRUE(object->statsRequested());
    runStoreCallbacks();
    // Three failed requests and one successful one make four; the last pump adds nothing.
    EXPECT_EQ(g_storePumpLog.size(), 4u);
}

TEST_F(StoreBridgeWrappers, WithoutThePlatformEveryCallAnswersFalseOrZero) {
    steam::setAbsent(true);
    EXPECT_FALSE(initStoreApi());
    // Creation does not need the platform: the object exists with null interfaces.
    CSteamAchievements* object = CSteamAchievements::create();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getNumAchievements(), 0);
    EXPECT_STREQ(object->getAchievementName(0), "");
    EXPECT_FALSE(object->isAchieved("ACH_00"));
    EXPECT_FALSE(object->setAchievement("ACH_00"));
    EXPECT_FALSE(object->requestCurrentStats());
    EXPECT_EQ(object->gameId(), 0u);
    // The request fails on every frame, so every frame polls true.
    runStoreCallbacks();
    runStoreCallbacks();
    EXPECT_EQ(g_storePumpLog.size(), 2u);
    EXPECT_FALSE(object->statsRequested());
}

TEST_F(StoreBridgeWrappers, ShutdownUnregistersAndDeletesTheObjectOnce) {
    ASSERT_TRUE(initStoreApi());
    CSteamAchievements* object = CSteamAchievements::create();
    ASSERT_NE(object, nullptr);
    // The first object must not be used after this.
    CSteamAchievements* replacement = CSteamAchievements::create();  // deletes the first
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(CSteamAchievements::instance(), replacement);
    EXPECT_EQ(replacement->registeredCallbacks(), 3);
    // Unregistering early checks that the shut-down also copes with an object whose registrations
    // are already gone.
    replacement->unregisterCallbacks();
    EXPECT_EQ(replacement->registeredCallbacks(), 0);

    shutdownStoreApi();
    EXPECT_EQ(CSteamAchievements::instance(), nullptr);
    EXPECT_EQ(steam::SteamUserStats(), nullptr);
    shutdownStoreApi();  // only the platform's shut-down again
    // The hook is still installed, but without an object there is no poll and so no entry.
    runStoreCallbacks();
    EXPECT_TRUE(g_storePumpLog.empty());
}

}  // namespace
