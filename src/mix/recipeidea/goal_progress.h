// The current recipe-idea goal and the progress last shown for it. Provisional: the goal is a
// record that tests (and the key-log runs) set; the real goal list and its rank progress come
// later. The stored record is the baseline the field's progress notice compares against.
// Game thread only.
#pragma once

#include <cstdint>
#include <string>

// The current goal's progress; achievement -1 when there is no goal.
struct GoalProgress {
    std::int32_t current = 0;
    std::int32_t maximum = 100;
    std::int32_t percent = 0;  // 0..100
    std::int32_t achievement = -1;
};

// What the notice shows: the goal's name and the percentages from the stored one to the current
// one. Without a goal: an empty name, -1, 0 and 0.
struct GoalNotice {
    std::string name;
    std::int32_t achievement = -1;
    std::int32_t from = 0;
    std::int32_t to = 0;
};

constexpr std::int32_t kGoalAchievementLast = 1022;

GoalProgress getGoalProgress();
// False without a goal (an achievement outside 0..kGoalAchievementLast). A goal whose achievement
// differs from the stored one first becomes the stored record, so a new goal starts silently.
// Then true when the current percent exceeds the stored one by more than 2.
bool hasGoalProgressed();
GoalNotice getGoalNotice();
// The current progress becomes the stored record.
void storeGoalProgress();

// Sets the current goal (name, achievement, percent) and the stored record (the same
// achievement at storedPercent).
void setGoalRecord(const std::string& name, std::int32_t achievement, std::int32_t storedPercent,
                   std::int32_t currentPercent);
// Sets the current goal only; the stored record stays.
void setCurrentGoal(const std::string& name, std::int32_t achievement, std::int32_t percent);
// No goal and an empty stored record.
void resetGoalRecord();
