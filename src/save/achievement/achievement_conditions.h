// The condition factory: the 100 condition types (the row's WorkCond) and the class and event
// kind of each. Any other type gives a plain count listening to no event.
#pragma once

#include <cstdint>

class AchievementBase;

constexpr std::int32_t kAchievementConditionTypes = 100;

// A new object of the type's class from the default heap (tag 45), id -1; null when out of
// memory. Delete it with deleteAchievementCondition.
AchievementBase* createAchievementCondition(std::int32_t type);
void deleteAchievementCondition(AchievementBase* achievement);
// The event kind the type listens to; -1 for -1 and for 100 and above.
std::int32_t eventKindOfCondition(std::int32_t type);
