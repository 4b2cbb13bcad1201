// The friendship and calendar state and the party rules' save services that answer from it, from
// the monster knowledge and from the event flags.
#include "save/state/user_data_friend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "data/party/party_services.h"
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
        std::memset(userDataPartyValues().eventExecuted, 0,
                    sizeof userDataPartyValues().eventExecuted);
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

TEST_F(FriendStateTest, EventConditionNeedsTheFirstEventRunAndTheSecondNot) {
    setEventExecuted(10, true);
    setEventExecuted(1314, true);
    struct Case {
        std::int32_t e;
        std::int32_t f;
        bool flag;
        bool met;
    };
    const Case cases[] = {
        {10, 11, false, true},                               // e run, f not
        {10, 1314, false, false},                            // f run
        {11, -1, false, false},                              // e not run
        {-1, -1, false, true},                               // no e without the flag
        {-1, -1, true, false},                               // no e with the flag
        {-1, 1314, false, false}, {10, 1315, true, true},    // f outside 0..1314 never ran
        {10, -7, false, true},    {1315, -1, false, false},  // e outside never ran
        {-2, -1, false, false},                              // only -1 stands for no event
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eventConditionMet(c.e, c.f, c.flag), c.met) << c.e << " " << c.f << " " << c.flag;
    }
}

}  // namespace
