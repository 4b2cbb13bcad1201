// The install hand-off flags, the utility's creation, and the two progress operations.
#include "app/framework/install_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace {

// Drives the flags on a local object, first from one thread and then with a loader thread, before
// it turns to create and destroy and to the static progress operations. A local InstallUtil
// registers itself as the singleton, so each one must be gone before the next test starts; the
// creation test asserts this by expecting a null instance first.
TEST(InstallUtil, FlagsOfTheHandOff) {
    InstallUtil util;
    EXPECT_EQ(InstallUtil::instance(), &util);
    EXPECT_FALSE(util.isBusy());
    EXPECT_FALSE(util.isLoadingStarted());
    EXPECT_FALSE(util.isInstallWaitOver());

    EXPECT_EQ(util.beginLoading(), 0);
    EXPECT_TRUE(util.isLoadingStarted());
    EXPECT_FALSE(util.isInstallWaitOver());
    EXPECT_EQ(util.endInstallWait(), 0);
    EXPECT_TRUE(util.isInstallWaitOver());
    EXPECT_FALSE(util.isBusy());

    // Comes last in this test because the earlier checks need an idle utility.
    util.beginInstall();
    EXPECT_TRUE(util.isBusy());
}

TEST(InstallUtil, MarksOfTheLoadingThreadReachTheGameThread) {
    InstallUtil util;
    std::thread loader([&util] {
        util.beginLoading();
        // No install has begun, so the loop ends on its first check and the wait mark follows at
        // once.
        while (util.isBusy()) {
        }
        util.endInstallWait();
    });
    // The join orders both writes before the checks below.
    loader.join();
    EXPECT_TRUE(util.isLoadingStarted());
    EXPECT_TRUE(util.isInstallWaitOver());
}

TEST(InstallUtil, CreatedOnceAndDestroyedByItsOwner) {
    ASSERT_EQ(InstallUtil::instance(), nullptr);
    InstallUtil* util = InstallUtil::create();
    ASSERT_NE(util, nullptr);
    EXPECT_EQ(InstallUtil::instance(), util);
    // A second create answers null and leaves the first object registered.
    EXPECT_EQ(InstallUtil::create(), nullptr);
    EXPECT_EQ(InstallUtil::instance(), util);
    InstallUtil::destroy();
    EXPECT_EQ(InstallUtil::instance(), nullptr);
    InstallUtil::destroy();
    EXPECT_EQ(InstallUtil::instance(), nullptr);
}

TEST(InstallUtil, ProgressIsStoredOnlyWhenThePercentChanges) {
    struct Case {
        const char* name;
        InstallProgress before;
        std::int32_t amount;
        bool hundred;  // the x 100 operation, else x 99
        bool changed;
        std::int32_t done, percent;
    };
    // 100 of 200 gives 9900 / 200 = 49 by 99 and 50 by 100, fractions dropped. One more gives 9999
    // / 200, still 49, so nothing is stored. The large case needs a product of 200000000000,
    // beyond 32 bits, to reach 95.
    const Case cases[] = {
        {"half by 99", {100, 0, 200}, 0, false, true, 100, 49},
        {"half by 100", {100, 0, 200}, 0, true, true, 100, 50},
        {"all by 99", {0, 0, 200}, 200, false, true, 200, 99},
        {"all by 100", {0, 0, 200}, 200, true, true, 200, 100},
        {"same percent by 99", {100, 49, 200}, 1, false, false, 101, 49},
        {"same percent by 100", {100, 50, 200}, 1, true, false, 101, 50},
        {"no total", {5, 7, 0}, 3, true, false, 8, 7},
        {"negative total", {5, 7, -4}, 3, false, false, 8, 7},
        {"large counts", {2000000000, 0, 2100000000}, 0, true, true, 2000000000, 95},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallProgress progress = c.before;
        const bool changed = c.hundred ? InstallUtil::addProgress100(progress, c.amount)
                                       : InstallUtil::addProgress99(progress, c.amount);
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(progress.done, c.done);
        EXPECT_EQ(progress.percent, c.percent);
        EXPECT_EQ(progress.total, c.before.total);
    }
}

}  // namespace
