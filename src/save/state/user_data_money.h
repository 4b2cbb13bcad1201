// The user data's money: one entry per player character (two), the current one chosen by the
// player character's index. Provisional: the save kind that writes the entries comes later.
// Game thread only.
#pragma once

#include <cstdint>

constexpr std::int32_t kMoneyCap = 999999;
constexpr std::int32_t kMoneyEntries = 2;
// Store achievement unlocked when a gain takes the money above 99999.
constexpr std::int32_t kMoneyAchievement = 33;
constexpr std::int32_t kMoneySound = 337;

// The current entry (the player character's; entry 0 when its index is not 0 or 1).
std::int32_t getMoney();
// delta <= 0: money + delta. delta > 0: money + delta when that stays below the cap (store
// achievement 33 when the result is above 99999), else the cap (and achievement 33). With
// playSound the money sound plays. The result is clamped to 0..999999; a non-zero delta sends
// the money achievement event.
void addMoney(std::int32_t delta, bool playSound);
// The value clamped to 0..999999; the money event unless the value equals the old entry.
void setMoney(std::int32_t value);
// Both entries as given.
void setMoneyBoth(std::int32_t first, std::int32_t second);
// Entry 0..1; 0 outside.
std::int32_t getMoneyEntry(std::int32_t i);
inline std::int32_t getMoneyCap() { return kMoneyCap; }
// New game: 200 and 0.
void resetMoney();
