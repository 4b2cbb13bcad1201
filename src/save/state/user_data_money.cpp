// The user data's money and the rules that change it.
#include "save/state/user_data_money.h"

#include "save/achievement/achievement_bridge.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/event_state.h"
#include "sound/calls/sound_calls.h"

namespace {

// Holds one amount per player character and picks the current one afresh on each call. Gains,
// losses and direct sets are clamped and reported to the achievement manager, while writing both
// entries at once does neither.
std::int32_t g_money[kMoneyEntries] = {200, 0};

// Returns a reference, so callers change the stored amount in place.
std::int32_t& currentMoneyEntry() {
    const std::int32_t chara = getPlayerCharaId();
    return g_money[chara >= 0 && chara < kMoneyEntries ? chara : 0];
}

void reportMoneyChanged() {
    AchievementEvent event;
    event.setMoneyChanged();
    AchievementManager::instance().dispatchEvent(event);
}

}  // namespace

std::int32_t getMoney() { return currentMoneyEntry(); }

void addMoney(std::int32_t delta, bool playSound) {
    std::int32_t& entry = currentMoneyEntry();
    // Wide arithmetic: an entry set directly may lie outside the range.
    std::int64_t sum = entry;
    // Losses never reach the achievement branches, even if the money stays above 99999.
    if (delta <= 0) {
        sum += delta;
    } else if (sum < static_cast<std::int64_t>(kMoneyCap) - delta) {
        sum += delta;
        if (sum > 99999) AchievementBridge::unlock(kMoneyAchievement);
    } else {
        // 999998 + 1 lands here, since 999998 is not below 999999 - 1.
        sum = kMoneyCap;
        AchievementBridge::unlock(kMoneyAchievement);
    }
    if (playSound) playSe(kMoneySound);
    if (sum < 0) sum = 0;
    if (sum > kMoneyCap) sum = kMoneyCap;
    entry = static_cast<std::int32_t>(sum);
    // The event depends on the delta, not on the outcome: a gain at the cap is still reported.
    if (delta != 0) reportMoneyChanged();
}

void setMoney(std::int32_t value) {
    std::int32_t& entry = currentMoneyEntry();
    const std::int32_t old = entry;
    if (value > kMoneyCap - 1) {
        entry = kMoneyCap;
    } else if (value < 0) {
        entry = 0;
    } else {
        entry = value;
    }
    if (value != old) reportMoneyChanged();
}

void setMoneyBoth(std::int32_t first, std::int32_t second) {
    g_money[0] = first;
    g_money[1] = second;
}

std::int32_t getMoneyEntry(std::int32_t i) { return i >= 0 && i < kMoneyEntries ? g_money[i] : 0; }

void resetMoney() { setMoneyBoth(200, 0); }
