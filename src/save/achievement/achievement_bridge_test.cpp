// Store achievements through the bridge and the platform stand-in: unlocks once per loaded game,
// the completion rule, suspension, a missing platform and a logged-off user.
#include "save/achievement/achievement_bridge.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/steam/steam.h"
#include "save/achievement/store_bridge.h"
#include "save/state/event_bridge_services.h"

namespace {

// Counts the platform's completed stats stores: one for every SetAchievement the bridge sends.
class StoreCounter : public steam::CallbackBase {
public:
    void run(void*) override { ++stores; }
    int stores = 0;
};

std::string storeName(int i) {
    return i < 10 ? "ACH_0" + std::to_string(i) : "ACH_" + std::to_string(i);
}

int g_bridgeHookRuns = 0;
void countBridgeHook() {
    ++g_bridgeHookRuns;
    AchievementBridge::checkAllButOne();
}

class ExitingServices : public EventBridgeServices {
public:
    bool exitRequested() override { return true; }
};

class StoreAchievementBridge : public ::testing::Test {
protected:
    void SetUp() override {
        steam::resetSteam();
        AchievementBridge::resetForTests();
        setStoreBridgeHook(nullptr);
        g_bridgeHookRuns = 0;
    }
    void TearDown() override {
        steam::SteamAPI_UnregisterCallback(&counter);
        counter.stores = 0;
        AchievementBridge::resetForTests();
        setStoreBridgeHook(nullptr);
        setEventBridgeServices(nullptr);
        shutdownStoreApi();
        steam::resetSteam();
    }

    // Starts the platform with achievements [first, last] held, creates the object and the
    // bridge, and counts stores from then on.
    void start(int first, int last) {
        ASSERT_TRUE(initStoreApi());
        steam::UserStats* stats = steam::SteamUserStats();
        ASSERT_NE(stats, nullptr);
        for (int i = first; i <= last; ++i)
            ASSERT_TRUE(stats->SetAchievement(storeName(i).c_str()));
        ASSERT_TRUE(stats->StoreStats());
        steam::SteamAPI_RunCallbacks();  // nobody listens yet
        ASSERT_NE(CSteamAchievements::create(), nullptr);
        steam::SteamAPI_RegisterCallback(&counter, steam::UserStatsStored_t::kCallbackId);
        AchievementBridge::init();
    }
    static bool held(int i) {
        bool achieved = false;
        steam::SteamUserStats()->GetAchievement(storeName(i).c_str(), &achieved);
        return achieved;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) runStoreCallbacks();
    }

    StoreCounter counter;
};

TEST_F(StoreAchievementBridge, CompletionRuleByHeldCount) {
    struct Case {
        int first, last;
        int storesAfterInit;
        bool done;
    };
    const Case cases[] = {
        {1, 44, 1, true},   // 44 of 45: number 0 is sent at once
        {0, 44, 0, true},   // all held: nothing sent
        {1, 43, 0, false},  // 43: nothing yet
        {0, 42, 0, false},
        {0, 43, 1, true},  // 44 held, number 44 missing: number 0 is sent again all the same
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
        TearDown();
        SetUp();
        start(c.first, c.last);
        frames(3);
        EXPECT_EQ(counter.stores, c.storesAfterInit);
        EXPECT_EQ(AchievementBridge::completionDone(), c.done);
        EXPECT_EQ(held(0), c.first == 0 || c.done);
        // No number was requested by the rule itself.
        EXPECT_TRUE(AchievementBridge::unlocked().empty());
    }
}

TEST_F(StoreAchievementBridge, FortyFourHeldUnlocksZeroOnceForTheProcess) {
    start(1, 44);
    frames(2);
    EXPECT_EQ(counter.stores, 1);
    EXPECT_TRUE(held(0));
    // The platform loses two achievements: the rule does not run again, not even after another
    // start of the bridge or a later store.
    ASSERT_TRUE(steam::SteamUserStats()->ClearAchievement("ACH_00"));
    ASSERT_TRUE(steam::SteamUserStats()->ClearAchievement("ACH_05"));
    ASSERT_TRUE(steam::SteamUserStats()->SetAchievement("ACH_05"));
    AchievementBridge::init();
    AchievementBridge::unlock(7);  // already held: stored again, no change
    frames(3);
    EXPECT_EQ(counter.stores, 2);
    EXPECT_FALSE(held(0));
}

TEST_F(StoreAchievementBridge, FortyThreeHeldRunsTheRuleAgainAfterTheNextStore) {
    start(2, 44);  // 0 and 1 missing
    setStoreBridgeHook(&countBridgeHook);
    frames(3);  // the rule ran once when stats were requested
    EXPECT_EQ(g_bridgeHookRuns, 1);
    EXPECT_EQ(counter.stores, 0);
    EXPECT_FALSE(AchievementBridge::completionDone());

    AchievementBridge::unlock(1);
    frames(1);  // the unlock's store completes; the rule finds 44 and sends number 0
    EXPECT_EQ(g_bridgeHookRuns, 2);
    EXPECT_TRUE(AchievementBridge::completionDone());
    EXPECT_TRUE(held(0));
    frames(3);
    const int runs = g_bridgeHookRuns;
    frames(3);
    EXPECT_EQ(g_bridgeHookRuns, runs);  // quiet once the stores have been reported
    EXPECT_EQ(counter.stores, 2);
}

TEST_F(StoreAchievementBridge, UnlocksSendOncePerLoadedGame) {
    start(20, 21);
    frames(2);
    AchievementBridge::unlock(9);
    AchievementBridge::unlock(9);
    frames(2);
    EXPECT_EQ(counter.stores, 1);
    EXPECT_TRUE(held(9));
    EXPECT_TRUE(AchievementBridge::isUnlocked(9));

    const int clears = AchievementBridge::clearUnlockRequestsCalls();
    AchievementBridge::clearUnlockRequests();  // a load or the title
    EXPECT_EQ(AchievementBridge::clearUnlockRequestsCalls(), clears + 1);
    EXPECT_FALSE(AchievementBridge::isUnlocked(9));
    EXPECT_TRUE(AchievementBridge::unlocked().empty());
    AchievementBridge::unlock(9);
    frames(2);
    EXPECT_EQ(counter.stores, 2);
    EXPECT_EQ(AchievementBridge::unlocked(), (std::vector<std::int32_t>{9}));
}

TEST_F(StoreAchievementBridge, ANewGameForgetsWhatWasReportedAndSendsAgain) {
    start(20, 21);
    frames(2);
    AchievementBridge::unlock(3);
    AchievementBridge::unlock(7);
    frames(2);
    EXPECT_EQ(counter.stores, 2);

    const int resets = AchievementBridge::resetReportedCalls();
    const int clears = AchievementBridge::clearUnlockRequestsCalls();
    AchievementBridge::resetReported();
    EXPECT_EQ(AchievementBridge::resetReportedCalls(), resets + 1);
    EXPECT_EQ(AchievementBridge::clearUnlockRequestsCalls(), clears);
    for (int n = 0; n < AchievementBridge::kCount; ++n) {
        EXPECT_FALSE(AchievementBridge::isUnlocked(n)) << n;
    }
    EXPECT_TRUE(AchievementBridge::unlocked().empty());
    // Reported again in the new game, once.
    AchievementBridge::unlock(7);
    AchievementBridge::unlock(7);
    frames(2);
    EXPECT_EQ(counter.stores, 3);
    EXPECT_EQ(AchievementBridge::unlocked(), (std::vector<std::int32_t>{7}));
}

TEST_F(StoreAchievementBridge, NumbersOutsideTheSetAreIgnored) {
    start(20, 21);
    frames(2);
    for (std::int32_t n : {-1, 45, 46, 1000, -2147483647 - 1}) AchievementBridge::unlock(n);
    frames(2);
    EXPECT_EQ(counter.stores, 0);
    EXPECT_TRUE(AchievementBridge::unlocked().empty());
    EXPECT_FALSE(AchievementBridge::isUnlocked(45));
    AchievementBridge::unlock(44);
    AchievementBridge::unlock(0);
    frames(2);
    EXPECT_EQ(counter.stores, 2);
    EXPECT_TRUE(held(44));
}

TEST_F(StoreAchievementBridge, SuspendedUnlocksAreNeitherSentNorRequested) {
    start(20, 21);
    frames(2);
    AchievementBridge::setUnlocksSuspended(true);
    AchievementBridge::unlock(12);
    frames(2);
    EXPECT_EQ(counter.stores, 0);
    EXPECT_FALSE(AchievementBridge::isUnlocked(12));
    EXPECT_FALSE(held(12));

    AchievementBridge::setUnlocksSuspended(false);
    AchievementBridge::unlock(12);
    frames(2);
    EXPECT_EQ(counter.stores, 1);
    EXPECT_TRUE(held(12));

    // A new start clears the suspension.
    AchievementBridge::setUnlocksSuspended(true);
    AchievementBridge::init();
    EXPECT_FALSE(AchievementBridge::unlocksSuspended());
}

TEST_F(StoreAchievementBridge, AMissingPlatformRemembersRequestsAndSendsNothing) {
    // No object at all, and then an object without the platform.
    AchievementBridge::init();
    AchievementBridge::unlock(3);
    EXPECT_TRUE(AchievementBridge::isUnlocked(3));
    EXPECT_FALSE(AchievementBridge::completionDone());

    steam::setAbsent(true);
    EXPECT_FALSE(initStoreApi());
    CSteamAchievements* object = CSteamAchievements::create();
    ASSERT_NE(object, nullptr);
    AchievementBridge::init();
    EXPECT_EQ(storeBridgeHook(), &AchievementBridge::checkAllButOne);
    AchievementBridge::unlock(4);
    frames(3);
    EXPECT_EQ(AchievementBridge::unlocked(), (std::vector<std::int32_t>{3, 4}));
    EXPECT_FALSE(AchievementBridge::completionDone());
    EXPECT_FALSE(object->statsRequested());

    // The platform comes back later in the process: nothing was kept to send.
    steam::setAbsent(false);
    ASSERT_TRUE(initStoreApi());
    EXPECT_FALSE(held(3));
    EXPECT_FALSE(held(4));
}

TEST_F(StoreAchievementBridge, ALoggedOffUserRunsTheRuleEveryFrameUntilARequestSucceeds) {
    steam::setLoggedOn(false);
    start(1, 43);
    setStoreBridgeHook(&countBridgeHook);
    frames(4);
    EXPECT_EQ(g_bridgeHookRuns, 4);
    EXPECT_FALSE(CSteamAchievements::instance()->statsRequested());

    // Meanwhile the platform gains achievement 44: the next frame's rule sends number 0.
    ASSERT_TRUE(steam::SteamUserStats()->SetAchievement("ACH_44"));
    steam::setLoggedOn(true);
    frames(1);
    EXPECT_EQ(g_bridgeHookRuns, 5);
    EXPECT_TRUE(AchievementBridge::completionDone());
    frames(3);
    EXPECT_EQ(counter.stores, 1);
    EXPECT_TRUE(held(0));
}

TEST_F(StoreAchievementBridge, StartAndStop) {
    ExitingServices exiting;
    setEventBridgeServices(&exiting);
    start(1, 44);  // the application is ending: the bridge does not start
    EXPECT_EQ(storeBridgeHook(), nullptr);
    EXPECT_FALSE(AchievementBridge::completionDone());
    AchievementBridge::unlock(6);
    frames(2);
    EXPECT_EQ(counter.stores, 0);

    setEventBridgeServices(nullptr);
    AchievementBridge::init();
    EXPECT_TRUE(AchievementBridge::completionDone());
    AchievementBridge::shutdown();
    EXPECT_EQ(storeBridgeHook(), nullptr);
    AchievementBridge::unlock(7);  // remembered, not sent
    frames(2);
    EXPECT_EQ(counter.stores, 1);
    EXPECT_TRUE(AchievementBridge::isUnlocked(7));

    // The platform's shut-down deletes the object under a bound bridge: nothing is sent to it.
    AchievementBridge::init();
    shutdownStoreApi();
    AchievementBridge::unlock(8);
    AchievementBridge::checkAllButOne();
    EXPECT_TRUE(AchievementBridge::isUnlocked(8));
}

TEST_F(StoreAchievementBridge, TheLoadingThreadMayStartTheBridgeWhileFramesRun) {
    start(20, 20);
    AchievementBridge::resetForTests();
    std::thread loading([] {
        AchievementBridge::init();
        for (std::int32_t n = 0; n < AchievementBridge::kCount; ++n) AchievementBridge::unlock(n);
    });
    for (int i = 0; i < 200; ++i) runStoreCallbacks();
    loading.join();
    frames(3);
    for (int i = 0; i < AchievementBridge::kCount; ++i) EXPECT_TRUE(held(i)) << i;
    EXPECT_EQ(AchievementBridge::unlocked().size(), 45u);
}

}  // namespace
