// The friendship record: points within the kind caps and the friend's limit, the store
// achievement for friends 0..7, presented items and dates, the new-game reset, the daily gain of
// the roster and the party rules' save services that answer from it.
#include "save/state/user_data_friend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/party/friendship.h"
#include "data/party/party_services.h"
#include "save/achievement/achievement_bridge.h"
#include "save/state/day_change_seams.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "save/state/user_data_knowledge.h"
#include "save/state/user_data_party.h"

namespace {

// Runs the friendship functions against process-wide state. Each test begins with a cleared record
// and with every friend's table row at start 0 and limit 100. Tests then change single rows, or
// write points straight into the record, which bypasses caps, limits and the achievement check and
// so can place a friend exactly at an edge. The teardown removes the save services and repeats the
// reset, so the next user of that state does not inherit it.
class FriendStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset();
        // The rows are set after the reset, so a start value in them has no effect on points until
        // a test calls resetFriends again.
        for (std::int32_t f = 0; f < kFriends; ++f) setFriendRow(f, 0, 100);
    }
    void TearDown() override {
        uninstallPartySaveServices();
        reset();
    }
    static void reset() {
        // resetFriends takes starts and limits from this table, so rows left by an earlier test
        // have to be gone before it runs.
        vantor::FriendshipData::destroy();
        AchievementBridge::clearUnlocked();
        resetFriends();
        resetCalendar();
        resetKnowledge();
        resetEventProgress();
        clearDayChangeSeamLog();
        for (std::int32_t& slot : userDataParty().words.roster) slot = -1;
    }
    static void setFriendRow(std::int32_t f, std::int32_t start, std::int32_t limit) {
        vantor::FriendPointRow& row = *vantor::FriendshipData::instance().friendPointRow(f);
        row.defaultPoints = start;
        row.defaultLimit = limit;
        // With the pass events at -1, the limit the tests work with is the row's default limit.
        row.passEvents.fill(-1);
    }
    static float& points(std::int32_t f, std::int32_t kind) {
        return userDataFriend().points[f][kind];
    }
};

TEST_F(FriendStateTest, AdditionsStayWithinTheKindCapAndTheFriendsLimit) {
    // The expected values follow from the room, which is the limit minus the held sum. Limit 30
    // with 25 in kind 3 leaves 5, so adding 10 to kind 1 stores 5. Limit 200 with 95 leaves 105,
    // so only the kind's cap of 100 stops the gain. A sum of 40 under limit 30 reads as 30, so the
    // room is 0 and even -5 is refused.
    const struct {
        const char* name;
        float limit;
        float before[4];
        float amount;
        std::int32_t kind;
        float after[4];
    } cases[] = {
        {"at the limit nothing moves", 50, {10, 10, 10, 20}, 10, 0, {10, 10, 10, 20}},
        {"above the limit nothing moves", 30, {0, 0, 0, 40}, -5, 3, {0, 0, 0, 40}},
        {"kind 0 at 18 plus 5 stops at its cap", 100, {18, 0, 0, 0}, 5, 0, {20, 0, 0, 0}},
        {"the room below the limit", 30, {0, 0, 0, 25}, 10, 1, {0, 5, 0, 25}},
        {"kind 3 up to 100", 200, {0, 0, 0, 95}, 10, 3, {0, 0, 0, 100}},
        {"a negative amount lowers, not below 0", 100, {0, 0, 10, 0}, -15, 2, {0, 0, 0, 0}},
        {"kind 4 is ignored", 100, {1, 2, 3, 4}, 5, 4, {1, 2, 3, 4}},
        {"kind -1 is ignored", 100, {1, 2, 3, 4}, 5, -1, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        setFriendRow(5, 0, static_cast<std::int32_t>(c.limit));
        for (std::int32_t k = 0; k < 4; ++k) points(5, k) = c.before[k];
        addFriendshipPoint(5, c.amount, c.kind);
        for (std::int32_t k = 0; k < 4; ++k) EXPECT_EQ(points(5, k), c.after[k]) << c.name << k;
    }
    // The friendship is the sum held at the limit, and it is cached.
    for (std::int32_t k = 0; k < 4; ++k) points(5, k) = friendPointKindCap(k);
    setFriendRow(5, 0, 60);
    EXPECT_EQ(getFriendshipPoint(5), 60.0f);
    EXPECT_EQ(userDataFriend().friendship[5], 60.0f);
    // The earlier limit of 60 did not change the stored kinds, so a limit of 500 shows their full
    // 20 + 30 + 50 + 100.
    setFriendRow(5, 0, 500);
    EXPECT_EQ(getFriendshipPoint(5), 200.0f);
    EXPECT_EQ(getFriendshipPoint(14), 0.0f);
    EXPECT_EQ(getFriendshipPoint(-1), 0.0f);
    addFriendshipPoint(14, 5, 0);  // no friend, nothing happens
}

TEST_F(FriendStateTest, FriendsZeroToSevenAtHundredUnlockTheAchievementOnAPositiveAddition) {
    for (std::int32_t f = 0; f < kFriends; ++f) points(f, 3) = 100;
    points(7, 3) = 99;
    addFriendshipPoint(3, 5, 0);  // friend 3 is at its limit: nothing is added or checked
    // Friend 8 is at its limit of 100 as well, so this call also returns before the check.
    addFriendshipPoint(8, 5, 0);
    EXPECT_FALSE(AchievementBridge::isUnlocked(kFriendAllAchievement));

    // Friend 7 reaches 100; friends 8..13 do not count.
    points(13, 3) = 50;
    // Kind 3 holds 99 under a limit of 100, so the room is exactly 1; it goes into kind 0 and the
    // sum becomes 100.
    addFriendshipPoint(7, 1, 0);
    EXPECT_EQ(getFriendshipPoint(7), 100.0f);
    EXPECT_EQ(AchievementBridge::unlocked(), (std::vector<std::int32_t>{kFriendAllAchievement}));
    // Friend 13 has 50 of 100, so this gain goes through and the check passes a second time; the
    // list must still hold a single entry.
    addFriendshipPoint(13, 1, 0);
    EXPECT_EQ(AchievementBridge::unlocked(), (std::vector<std::int32_t>{kFriendAllAchievement}));

    // A lowering addition never unlocks, even with all eight at 100.
    AchievementBridge::clearUnlocked();
    // The higher limit gives room: 99 in kind 3 plus 5 in kind 0 make 104 of 120. At limit 100 the
    // lowering would be refused for lack of room, and the sign of the amount would not be tested.
    setFriendRow(7, 0, 120);
    points(7, 0) = 5;
    addFriendshipPoint(7, -1, 0);
    EXPECT_EQ(getFriendshipPoint(7), 103.0f);
    EXPECT_FALSE(AchievementBridge::isUnlocked(kFriendAllAchievement));
    // Seven of the eight are not enough.
    points(0, 3) = 50;
    // Friend 7 stands at 103 of 120, so the gain is made and the check runs, but it stops at
    // friend 0 with 50.
    addFriendshipPoint(7, 0.25f, 0);
    EXPECT_FALSE(AchievementBridge::isUnlocked(kFriendAllAchievement));
}

TEST_F(FriendStateTest, PresentedItemsFlagsAndDates) {
    setItemPresented(3, 0, true);
    setItemPresented(3, 946, true);
    setItemPresented(3, 947, true);
    setItemPresented(3, -1, true);
    setItemPresented(14, 5, true);
    EXPECT_TRUE(isItemPresented(3, 0));
    EXPECT_TRUE(isItemPresented(3, 946));
    EXPECT_FALSE(isItemPresented(3, 945));
    EXPECT_FALSE(isItemPresented(3, 947));
    EXPECT_FALSE(isItemPresented(4, 0));
    // 946 is 118 * 8 + 2, hence 1 << 2 = 0x04. The rejected 947 would be bit 3 of the same byte,
    // so the exact comparison also shows it was not written.
    EXPECT_EQ(userDataFriend().presentedItems[3][118], 0x04);
    setItemPresented(3, 946, false);
    EXPECT_FALSE(isItemPresented(3, 946));

    setFriendGiftPresented(2, 1);
    setFriendGiftPresented(14, 1);
    EXPECT_EQ(isFriendGiftPresented(2), 1);
    EXPECT_EQ(isFriendGiftPresented(14), 0);

    // A wrong weekday is planted first, so the 2 expected below can only come from the setter's
    // recomputation.
    userDataFriend().lastDate[2].weekday = 4;
    setFriendLastDate(2, 37, TimeOfDay{9, 30});
    GameDate date;
    TimeOfDay time;
    getFriendLastDate(2, date, time);
    EXPECT_EQ(date.day, 37);
    EXPECT_EQ(date.weekday, 2);
    EXPECT_EQ(time.hour, 9);
    EXPECT_EQ(time.minute, 30);
    setFriendOldestDate(2, 33);
    EXPECT_EQ(friendOldestDate(2).day, 33);
    EXPECT_EQ(friendOldestDate(2).weekday, 3);
    setFriendCurrentDate(44);
    EXPECT_EQ(friendCurrentDate().day, 44);
    EXPECT_EQ(friendCurrentDate().weekday, 4);
    // An index outside the range overwrites both outputs with defaults, so the 37 read earlier
    // must not survive.
    getFriendLastDate(14, date, time);
    EXPECT_EQ(date.day, 0);
}

TEST_F(FriendStateTest, ANewGamePutsEachInitialFriendshipIntoKindThreeWithinItsLimit) {
    setFriendRow(0, 30, 100);
    setFriendRow(1, 150, 120);  // held at 100
    setFriendRow(2, 10, 5);     // held at the limit
    setFriendRow(3, 10, 0);     // no room
    setItemPresented(0, 5, true);
    setFriendCurrentDate(9);
    resetFriends();
    EXPECT_EQ(points(0, 3), 30.0f);
    // The room of 120 cuts the start of 150 first, then the cap of kind 3 cuts 120 to 100.
    EXPECT_EQ(points(1, 3), 100.0f);
    EXPECT_EQ(points(2, 3), 5.0f);
    EXPECT_EQ(points(3, 3), 0.0f);
    EXPECT_EQ(points(0, 0), 0.0f);
    EXPECT_FALSE(isItemPresented(0, 5));
    EXPECT_EQ(friendCurrentDate().day, 0);
    EXPECT_FALSE(AchievementBridge::isUnlocked(kFriendAllAchievement));

    // Eight friends starting at 100 unlock the achievement.
    for (std::int32_t f = 0; f < 8; ++f) setFriendRow(f, 100, 100);
    resetFriends();
    EXPECT_TRUE(AchievementBridge::isUnlocked(kFriendAllAchievement));
}

TEST_F(FriendStateTest, EachDayRosterMembersOtherThanThePlayerGainHalfAPointOfKindZero) {
    std::int32_t* roster = userDataParty().words.roster;
    roster[0] = 0;
    roster[1] = 2;
    // Slots 2 and 3 stay at -1, so the walk has to continue past empty slots to reach characters 5
    // and 8.
    roster[4] = 5;
    roster[5] = 8;
    setEventFlagSilently(kEventFlagCharaMaster, 2);
    gainDailyFriendship();
    gainDailyFriendship();
    EXPECT_EQ(points(4, 0), 1.0f);  // character 5
    EXPECT_EQ(points(7, 0), 1.0f);  // character 8
    EXPECT_EQ(points(1, 0), 0.0f);  // character 2 is the player
    EXPECT_EQ(points(0, 0), 0.0f);
    // The log counts calls, not members: two calls with two gaining friends each give 2.
    EXPECT_EQ(dayChangeSeamLog().friendshipGains, 2);

    // A day change runs it once per day.
    advanceClock(3, 0, 0, kClockBattle);
    // Three days at 0.5 on top of the 1.0 from the direct calls.
    EXPECT_EQ(points(4, 0), 2.5f);
}

TEST_F(FriendStateTest, TheSaveServicesAnswerFromTheState) {
    installPartySaveServices();
    vantor::PartySaveServices& save = vantor::partySaveServices();
    // One above kind 1's cap of 30, which a direct write permits; reading applies only the
    // friend's limit of 100, so 31 comes back.
    points(2, 1) = 31.0f;
    setFriendGiftPresented(2, 1);
    // The oldest present (15), last present (18), return gift (12) and today (19) all differ, so a
    // service reading the wrong date fails.
    setFriendOldestDate(2, 15);
    setFriendLastDate(2, 18, TimeOfDay{1, 2});
    setFriendCurrentDate(12);
    setCalendarDay(19);
    setTimeZone(2);
    setMonsterKnowledge(176, 10, false);
    setEventExecuted(4, true);

    EXPECT_EQ(save.friendshipPoint(2), 31.0f);
    EXPECT_TRUE(save.isFriendGiftPresented(2));
    EXPECT_FALSE(save.isFriendGiftPresented(3));
    EXPECT_EQ(save.friendGiftDay(2), 15);
    EXPECT_EQ(save.returnGiftDay(), 12);
    EXPECT_EQ(save.calendarDay(), 19);
    EXPECT_EQ(save.timeZone(), 2);
    EXPECT_EQ(save.monsterKnowledge(176), 10);
    EXPECT_EQ(save.monsterKnowledge(177), 0);
    EXPECT_TRUE(save.eventConditionMet(4, 5, true));
    EXPECT_FALSE(save.eventConditionMet(5, -1, false));
}

}  // namespace
