// The friendship and calendar state and the party rules' save services that answer from it, from
// the monster knowledge and from the executed events.
#include "save/state/user_data_friend.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "data/party/party_services.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "save/state/user_data_knowledge.h"
#include "save/state/user_data_party.h"

namespace {

class FriendStateTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override {
        uninstallPartySaveServices();
        reset();
    }
    static void reset() {
        resetFriendData();
        resetCalendar();
        resetKnowledge();
        resetEventProgress();
    }
};

TEST_F(FriendStateTest, FriendValuesKeepFourteenFriendsAndIgnoreOthers) {
    setFriendshipPoint(13, 42.5f);
    setFriendGiftPresented(13, true);
    setFriendGiftDay(13, 77);
    setReturnGiftDay(80);
    for (const std::int32_t f : {14, -1}) {
        setFriendshipPoint(f, 9.0f);
        setFriendGiftPresented(f, true);
        setFriendGiftDay(f, 9);
        EXPECT_EQ(getFriendshipPoint(f), 0.0f) << f;
        EXPECT_FALSE(isFriendGiftPresented(f)) << f;
        EXPECT_EQ(getFriendGiftDay(f), 0) << f;
    }
    EXPECT_EQ(getFriendshipPoint(13), 42.5f);
    EXPECT_TRUE(isFriendGiftPresented(13));
    EXPECT_EQ(getFriendGiftDay(13), 77);
    EXPECT_EQ(getFriendshipPoint(12), 0.0f);
    EXPECT_EQ(getReturnGiftDay(), 80);
    resetFriendData();
    EXPECT_EQ(getFriendshipPoint(13), 0.0f);
    EXPECT_FALSE(isFriendGiftPresented(13));
    EXPECT_EQ(getReturnGiftDay(), 0);
}

TEST_F(FriendStateTest, TheSaveServicesAnswerFromTheState) {
    installPartySaveServices();
    vantor::PartySaveServices& save = vantor::partySaveServices();
    setFriendshipPoint(2, 31.0f);
    setFriendGiftPresented(2, true);
    setFriendGiftDay(2, 15);
    setReturnGiftDay(12);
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
