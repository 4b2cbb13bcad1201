// The user data's friendship values.
#include "save/state/user_data_friend.h"

#include <cstring>

namespace {

struct FriendBlock {
    float points[kFriends];
    std::uint8_t presented[kFriends];
    std::int32_t giftDay[kFriends];
    std::int32_t returnGiftDay;
};

FriendBlock g_friends{};

bool friendIndexValid(std::int32_t f) { return f >= 0 && f < kFriends; }

}  // namespace

float getFriendshipPoint(std::int32_t f) {
    return friendIndexValid(f) ? g_friends.points[f] : 0.0f;
}

void setFriendshipPoint(std::int32_t f, float points) {
    if (friendIndexValid(f)) g_friends.points[f] = points;
}

bool isFriendGiftPresented(std::int32_t f) {
    return friendIndexValid(f) && g_friends.presented[f] != 0;
}

void setFriendGiftPresented(std::int32_t f, bool presented) {
    if (friendIndexValid(f)) g_friends.presented[f] = presented ? 1 : 0;
}

std::int32_t getFriendGiftDay(std::int32_t f) {
    return friendIndexValid(f) ? g_friends.giftDay[f] : 0;
}

void setFriendGiftDay(std::int32_t f, std::int32_t day) {
    if (friendIndexValid(f)) g_friends.giftDay[f] = day;
}

std::int32_t getReturnGiftDay() { return g_friends.returnGiftDay; }

void setReturnGiftDay(std::int32_t day) { g_friends.returnGiftDay = day; }

void resetFriendData() { std::memset(&g_friends, 0, sizeof g_friends); }
