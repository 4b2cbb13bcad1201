// The provisional goal record and its stored baseline.
#include "mix/recipeidea/goal_progress.h"

namespace {

// Keeps one current goal beside a stored baseline and measures progress as the difference between
// their percentages. The setters write the raw values, and the readers treat an achievement
// outside the range as no goal. Asking whether the goal has progressed can itself move the
// baseline, when the current achievement is not the stored one. The notice takes its starting
// percentage from that same baseline, so for a changed goal the question has to come first.
struct GoalState {
    std::string name;
    std::int32_t achievement = -1;
    std::int32_t percent = 0;
    std::int32_t storedAchievement = -1;
    std::int32_t storedPercent = 0;
};

GoalState g_goal;

// Both ends are included: 0 and 1022 are goals, -1 and 1023 are not.
bool goalAchievementValid(std::int32_t achievement) {
    return achievement >= 0 && achievement <= kGoalAchievementLast;
}

}  // namespace

GoalProgress getGoalProgress() {
    GoalProgress progress;
    if (!goalAchievementValid(g_goal.achievement)) return progress;
    progress.current = g_goal.percent;
    progress.maximum = 100;
    progress.percent = g_goal.percent;
    progress.achievement = g_goal.achievement;
    return progress;
}

bool hasGoalProgressed() {
    const GoalProgress progress = getGoalProgress();
    if (!goalAchievementValid(progress.achievement)) return false;
    // This has to come before the subtraction. With goal 3 stored at 10 and goal 4 now at 60, the
    // baseline becomes 60 and the difference 0; without it the new goal would report 50 points of
    // progress.
    if (progress.achievement != g_goal.storedAchievement) storeGoalProgress();
    // The local copy still holds after storing, which changes only the baseline. A percent that
    // fell gives a negative difference and so false.
    return progress.percent - g_goal.storedPercent > 2;
}

GoalNotice getGoalNotice() {
    GoalNotice notice;
    if (!goalAchievementValid(g_goal.achievement)) return notice;
    notice.name = g_goal.name;
    notice.achievement = g_goal.achievement;
    // Until hasGoalProgressed or storeGoalProgress has run for a new goal, this is still the
    // previous goal's percentage.
    notice.from = g_goal.storedPercent;
    notice.to = g_goal.percent;
    return notice;
}

void storeGoalProgress() {
    const GoalProgress progress = getGoalProgress();
    // Without a valid goal the progress holds its defaults, so the baseline becomes -1 and 0
    // rather than the raw values.
    g_goal.storedAchievement = progress.achievement;
    g_goal.storedPercent = progress.percent;
}

void setGoalRecord(const std::string& name, std::int32_t achievement, std::int32_t storedPercent,
                   std::int32_t currentPercent) {
    setCurrentGoal(name, achievement, currentPercent);
    // Storing the same achievement makes the next hasGoalProgressed compare the two percentages
    // instead of replacing the baseline.
    g_goal.storedAchievement = achievement;
    g_goal.storedPercent = storedPercent;
}

void setCurrentGoal(const std::string& name, std::int32_t achievement, std::int32_t percent) {
    g_goal.name = name;
    g_goal.achievement = achievement;
    g_goal.percent = percent;
}

void resetGoalRecord() { g_goal = GoalState{}; }
