// The goal record: progress over two points, a new goal moving the baseline, no goal.
#include "mix/recipeidea/goal_progress.h"

#include <gtest/gtest.h>

namespace goal_progress_test {
namespace {

// Exercises the shared goal record through its public functions, resetting it before and after
// each test so that no goal or baseline leaks into another. The tests cover the threshold, the
// explicit store, the change to another goal and the limits of the achievement range. Their order
// of calls matters, because asking about progress may replace the baseline that later checks read.
class GoalProgressTest : public ::testing::Test {
protected:
    void SetUp() override { resetGoalRecord(); }
    void TearDown() override { resetGoalRecord(); }
};

TEST_F(GoalProgressTest, ProgressCountsOnlyAboveTwoPoints) {
    struct Case {
        std::int32_t from, to;
        bool progressed;
    };
    // The first two cases sit on either side of the threshold: 42 - 40 = 2 is not enough, 43 - 40
    // = 3 is. The case from 60 to 10 gives -50, which must not count as progress.
    for (const Case& c : {Case{40, 42, false}, Case{40, 43, true}, Case{20, 45, true},
                          Case{50, 50, false}, Case{60, 10, false}, Case{0, 100, true}}) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        // Achievement 7 goes into both the current and the stored record, so the question below
        // compares percentages and leaves the baseline alone.
        setGoalRecord("Goal", 7, c.from, c.to);
        EXPECT_EQ(hasGoalProgressed(), c.progressed);
        const GoalNotice notice = getGoalNotice();
        EXPECT_EQ(notice.name, "Goal");
        EXPECT_EQ(notice.achievement, 7);
        EXPECT_EQ(notice.from, c.from) << "asking does not move the baseline";
        EXPECT_EQ(notice.to, c.to);
    }
}

TEST_F(GoalProgressTest, StoringMakesTheCurrentPercentTheBaseline) {
    setGoalRecord("Goal", 3, 20, 45);
    const GoalProgress progress = getGoalProgress();
    EXPECT_EQ(progress.percent, 45);
    EXPECT_EQ(progress.achievement, 3);
    EXPECT_EQ(progress.maximum, 100);
    ASSERT_TRUE(hasGoalProgressed());
    storeGoalProgress();
    // The baseline is now 45, so the difference is 45 - 45 = 0.
    EXPECT_FALSE(hasGoalProgressed());
    EXPECT_EQ(getGoalNotice().from, 45);
    // The same achievement keeps the baseline at 45, and 48 - 45 = 3 passes the threshold.
    setCurrentGoal("Goal", 3, 48);
    EXPECT_TRUE(hasGoalProgressed());
}

TEST_F(GoalProgressTest, ANewGoalFirstReplacesTheStoredRecordSilently) {
    setGoalRecord("Old", 3, 10, 12);
    // The stored record still belongs to achievement 3 at 10 percent, so a plain comparison would
    // give 60 - 10 = 50 and report progress.
    setCurrentGoal("New", 4, 60);
    EXPECT_FALSE(hasGoalProgressed()) << "a new goal starts from its present percentage";
    GoalNotice notice = getGoalNotice();
    EXPECT_EQ(notice.name, "New");
    EXPECT_EQ(notice.from, 60);
    EXPECT_EQ(notice.to, 60);
    // Achievement 4 is the stored one by now, so the baseline stays at 60 and 63 - 60 = 3 counts.
    setCurrentGoal("New", 4, 63);
    EXPECT_TRUE(hasGoalProgressed());
    // Achievement 5 differs from the stored 4, so the baseline drops from 60 to 30 instead of
    // giving 30 - 60 = -30.
    setCurrentGoal("Lower", 5, 30);
    EXPECT_FALSE(hasGoalProgressed()) << "a falling percent of a new goal never shows";
    EXPECT_EQ(getGoalNotice().from, 30);
}

TEST_F(GoalProgressTest, AnAchievementOutsideTheRangeIsNoGoal) {
    // One below the range, one above it and one far above it.
    for (std::int32_t id : {-1, 1023, 5000}) {
        SCOPED_TRACE(id);
        // The gap from 0 to 90 would count as progress if the achievement were accepted, so the
        // false below comes from the range check alone.
        setGoalRecord("Nothing", id, 0, 90);
        EXPECT_FALSE(hasGoalProgressed());
        const GoalProgress progress = getGoalProgress();
        EXPECT_EQ(progress.achievement, -1);
        EXPECT_EQ(progress.percent, 0);
        const GoalNotice notice = getGoalNotice();
        EXPECT_EQ(notice.name, "");
        EXPECT_EQ(notice.achievement, -1);
        EXPECT_EQ(notice.from, 0);
        EXPECT_EQ(notice.to, 0);
    }
    // Both ends of the range are goals. The step from 0 to 3 is the smallest that counts from a
    // baseline of 0.
    setGoalRecord("Edge", 0, 0, 3);
    EXPECT_TRUE(hasGoalProgressed());
    setGoalRecord("Edge", 1022, 0, 3);
    EXPECT_TRUE(hasGoalProgressed());
}

}  // namespace
}  // namespace goal_progress_test
