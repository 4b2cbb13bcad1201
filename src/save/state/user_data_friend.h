// The user data's friendship with the town's 14 friends (index 0..13): per friend four point
// kinds (caps 20, 30, 50, 100) whose sum, held at the friend's current limit, is its friendship;
// the set of items (0..946) it has received, the presented mark, the date and time of the last
// present, the date of the oldest present still counted; and the unsaved date of the last return
// gift. Also the day change's daily gain of the roster. Friend indices outside 0..13, items
// outside 0..946 and kinds outside 0..3 are ignored (getters answer 0 or false). Game thread
// only.
#pragma once

#include <cstdint>

#include "save/state/game_clock.h"

constexpr std::int32_t kFriends = 14;
constexpr std::int32_t kFriendPointKinds = 4;
constexpr std::int32_t kFriendPresentItems = 947;
constexpr std::int32_t kFriendPresentBytes = 119;  // 947 bits, eight to a byte
// Store achievement unlocked when friends 0..7 all have 100 or more.
constexpr std::int32_t kFriendAllAchievement = 27;

struct FriendRecord {
    float friendship[kFriends];  // the last computed friendship of each friend
    // Bit b of friend i: byte b / 8, bit b % 8 (lowest first); bits 947..951 stay 0.
    std::uint8_t presentedItems[kFriends][kFriendPresentBytes];
    GameDate lastDate[kFriends];
    TimeOfDay lastTime[kFriends];
    GameDate oldestDate[kFriends];
    GameDate currentDate;  // the last return gift; not saved
    std::uint8_t presented[kFriends];
    float points[kFriends][kFriendPointKinds];
};

FriendRecord& userDataFriend();

// The cap of point kind 0..3; 0 outside.
float friendPointKindCap(std::int32_t kind);
// The sum of the four kinds held at the friend's limit; also stored as its cached friendship.
float getFriendshipPoint(std::int32_t f);
// Adds within the room left below the friend's limit, then holds the kind within 0..cap; a
// negative amount lowers the kind. Nothing at or above the limit. A positive amount unlocks the
// store achievement once friends 0..7 all reach 100.
void addFriendshipPoint(std::int32_t f, float amount, std::int32_t kind);

bool isItemPresented(std::int32_t f, std::int32_t item);
void setItemPresented(std::int32_t f, std::int32_t item, bool on);
std::uint8_t isFriendGiftPresented(std::int32_t f);
void setFriendGiftPresented(std::int32_t f, std::uint8_t value);

// The last present: its date (weekday recomputed from the day on setting) and time.
void getFriendLastDate(std::int32_t f, GameDate& date, TimeOfDay& time);
void setFriendLastDate(std::int32_t f, std::int32_t day, const TimeOfDay& time);
// The oldest present still counted (weekday recomputed on setting).
void setFriendOldestDate(std::int32_t f, std::int32_t day);
GameDate friendOldestDate(std::int32_t f);
// The date of the last return gift (weekday recomputed on setting).
void setFriendCurrentDate(std::int32_t day);
GameDate friendCurrentDate();

// The calendar days the friendship rules compare with today: the oldest present of friend f,
// and the last return gift.
std::int32_t getFriendGiftDay(std::int32_t f);
std::int32_t getReturnGiftDay();

// New game: everything cleared, then each friend's initial friendship put into kind 3 within its
// limit (holding 0..100).
void resetFriends();

// The day change: every roster member other than the player character (party index = character
// id) that is a friend gains 0.5 points of kind 0.
void gainDailyFriendship();
