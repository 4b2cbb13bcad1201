// The user data's friendship record and its rules.
#include "save/state/user_data_friend.h"

#include <algorithm>

#include "data/party/friendship.h"
#include "save/achievement/achievement_bridge.h"
#include "save/state/day_change_seams.h"
#include "save/state/event_state.h"
#include "save/state/user_data_party.h"

namespace {

// Holds points, presents and dates per friend in one record, which the functions below read and
// write by friend index. An addition works out the room below the friend's limit, cuts the amount
// to that room, holds the kind at its cap and, for a gain, checks the store achievement. The daily
// gain goes through that function; the reset repeats the same steps for kind 3.
FriendRecord g_friendRecord{};

// Together the caps allow a sum of 200, so a friend's limit above that has no further effect.
constexpr float kFriendKindCaps[kFriendPointKinds] = {20.0f, 30.0f, 50.0f, 100.0f};
constexpr std::int32_t kFriendsCountedForAll = 8;
constexpr float kFriendAllThreshold = 100.0f;
constexpr float kFriendDailyGain = 0.5f;

bool friendValid(std::int32_t f) { return f >= 0 && f < kFriends; }
bool friendItemValid(std::int32_t item) { return item >= 0 && item < kFriendPresentItems; }

// Deriving the weekday from the day here keeps the two in step in the dates the setters store.
GameDate friendDateOf(std::int32_t day) { return GameDate{day, GameDate::weekdayOf(day)}; }

// The store achievement once friends 0..7 all reach 100.
void friendCheckAllAtHundred() {
    for (std::int32_t f = 0; f < kFriendsCountedForAll; ++f) {
        // The value compared is already held at the friend's limit, so a friend whose limit is
        // below 100 blocks the unlock however many points it has stored.
        if (getFriendshipPoint(f) < kFriendAllThreshold) return;
    }
    AchievementBridge::unlock(kFriendAllAchievement);
}

}  // namespace

FriendRecord& userDataFriend() { return g_friendRecord; }

float friendPointKindCap(std::int32_t kind) {
    return kind >= 0 && kind < kFriendPointKinds ? kFriendKindCaps[kind] : 0.0f;
}

float getFriendshipPoint(std::int32_t f) {
    if (!friendValid(f)) return 0.0f;
    const float* points = g_friendRecord.points[f];
    const float sum = points[0] + points[1] + points[2] + points[3];
    // Only the result is cut, not the stored kinds, so points hidden by a low limit count again
    // once the limit rises.
    const float result = std::min(sum, vantor::friendshipLimit(f));
    g_friendRecord.friendship[f] = result;
    return result;
}

void addFriendshipPoint(std::int32_t f, float amount, std::int32_t kind) {
    if (!friendValid(f) || kind < 0 || kind >= kFriendPointKinds) return;
    const float room = vantor::friendshipLimit(f) - getFriendshipPoint(f);
    // Written as a negated comparison, so a NaN room returns here too.
    if (!(room > 0.0f)) return;
    float& value = g_friendRecord.points[f][kind];
    // The min cuts only gains, since a negative amount is below any positive room. With limit 100,
    // kind 0 at 18 and the others at 0, adding 5 has room 82, gives 23 and is held at 20.
    value = std::clamp(value + std::min(amount, room), 0.0f, kFriendKindCaps[kind]);
    if (amount > 0.0f) friendCheckAllAtHundred();
}

bool isItemPresented(std::int32_t f, std::int32_t item) {
    if (!friendValid(f) || !friendItemValid(item)) return false;
    // The shift binds tighter than the mask, so the item's bit moves to position 0 first. Item 946
    // is bit 2 of byte 118.
    return (g_friendRecord.presentedItems[f][item / 8] >> (item % 8) & 1) != 0;
}

void setItemPresented(std::int32_t f, std::int32_t item, bool on) {
    if (!friendValid(f) || !friendItemValid(item)) return;
    std::uint8_t& byte = g_friendRecord.presentedItems[f][item / 8];
    const auto bit = static_cast<std::uint8_t>(1u << (item % 8));
    byte = static_cast<std::uint8_t>(on ? byte | bit : byte & ~bit);
}

std::uint8_t isFriendGiftPresented(std::int32_t f) {
    return friendValid(f) ? g_friendRecord.presented[f] : 0;
}

void setFriendGiftPresented(std::int32_t f, std::uint8_t value) {
    if (friendValid(f)) g_friendRecord.presented[f] = value;
}

void getFriendLastDate(std::int32_t f, GameDate& date, TimeOfDay& time) {
    if (!friendValid(f)) {
        date = GameDate{};
        time = TimeOfDay{};
        return;
    }
    date = g_friendRecord.lastDate[f];
    time = g_friendRecord.lastTime[f];
}

void setFriendLastDate(std::int32_t f, std::int32_t day, const TimeOfDay& time) {
    if (!friendValid(f)) return;
    g_friendRecord.lastDate[f] = friendDateOf(day);
    g_friendRecord.lastTime[f] = time;
}

void setFriendOldestDate(std::int32_t f, std::int32_t day) {
    if (friendValid(f)) g_friendRecord.oldestDate[f] = friendDateOf(day);
}

GameDate friendOldestDate(std::int32_t f) {
    return friendValid(f) ? g_friendRecord.oldestDate[f] : GameDate{};
}

void setFriendCurrentDate(std::int32_t day) { g_friendRecord.currentDate = friendDateOf(day); }

GameDate friendCurrentDate() { return g_friendRecord.currentDate; }

std::int32_t getFriendGiftDay(std::int32_t f) { return friendOldestDate(f).day; }

std::int32_t getReturnGiftDay() { return g_friendRecord.currentDate.day; }

void resetFriends() {
    g_friendRecord = FriendRecord{};
    for (std::int32_t f = 0; f < kFriends; ++f) {
        const float start = vantor::friendDefaultPoints(f);
        const float room = vantor::friendshipLimit(f) - getFriendshipPoint(f);
        if (room > 0.0f) {
            float& value = g_friendRecord.points[f][3];
            value = std::clamp(value + std::min(room, start), 0.0f, kFriendKindCaps[3]);
        }
        // Runs even when the friend had no room. Friends not yet filled still read 0 at most, so
        // the check cannot pass before friend 7 has its points.
        if (start > 0.0f) friendCheckAllAtHundred();
    }
}

void gainDailyFriendship() {
    // Noted once per call, whatever the roster holds.
    noteDayChangeStep(DayChangeStep::friendshipGain, 1);
    const std::int32_t player = getPlayerCharaId();
    for (const std::int32_t member : userDataParty().words.roster) {
        if (member == -1 || member == player) continue;
        const std::int32_t f = vantor::charaToFriendIndex8(member);
        // From 0 and with room below the limit, kind 0 reaches its cap of 20 after 40 such gains.
        if (f >= 0) addFriendshipPoint(f, kFriendDailyGain, 0);
    }
}
