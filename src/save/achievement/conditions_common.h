// Small helpers the condition classes share: counting given parameters and adding event amounts
// to a counter without overflowing it.
#pragma once

#include <cstdint>
#include <limits>

#include "save/achievement/achievement_base.h"

namespace achievement_conditions {

// How many of Prm1..Prm5 are 0 or more.
inline std::int32_t countParamsAtLeastZero(const std::int32_t* prm) {
    std::int32_t n = 0;
    for (int i = 0; i < 5; ++i)
        if (prm[i] >= 0) ++n;
    return n;
}

// a + b held to the int range.
inline std::int32_t saturatingSum(std::int64_t a, std::int64_t b) {
    const std::int64_t sum = a + b;
    if (sum > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}

// work0 += amount, held to the int range (sums of damage, money and prices).
inline void addToWork0(AchievementBase& achievement, std::int32_t amount) {
    achievement.setWork(0, saturatingSum(achievement.getWork(0), amount));
}

// base + step, at most cap (the relative level goals).
inline std::int32_t cappedGoal(std::int32_t base, std::int32_t step, std::int32_t cap) {
    const std::int32_t goal = saturatingSum(base, step);
    return goal > cap ? cap : goal;
}

}  // namespace achievement_conditions
