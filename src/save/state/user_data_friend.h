// The user data's friendship: per friend 0..13 the points, the presented mark and the calendar
// day of the player's last present to that friend; and the day of the last return gift.
// Provisional: one point total per friend, no save kind yet. Getters answer 0 (false) and
// setters change nothing outside 0..13. Game thread only.
#pragma once

#include <cstdint>

constexpr std::int32_t kFriends = 14;

float getFriendshipPoint(std::int32_t f);
void setFriendshipPoint(std::int32_t f, float points);
bool isFriendGiftPresented(std::int32_t f);
void setFriendGiftPresented(std::int32_t f, bool presented);
// Calendar day of the last present to friend f.
std::int32_t getFriendGiftDay(std::int32_t f);
void setFriendGiftDay(std::int32_t f, std::int32_t day);
// Calendar day on which a return gift was last received.
std::int32_t getReturnGiftDay();
void setReturnGiftDay(std::int32_t day);

// New game: every value 0.
void resetFriendData();
