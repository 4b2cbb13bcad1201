// The timed tween: linear in time, ending exactly on the target, at once for times that are not
// positive, and the same factor for the four components of a vector.
#include "camera/camera/util_move.h"

#include <gtest/gtest.h>

namespace {

TEST(UtilMoveTest, UpdatesFollowTheTweenRule) {
    struct Case {
        float from;
        float to;
        float seconds;
        float dt;
        int steps;
        float expected;
        float remaining;
    };
    const Case cases[] = {
        // Halfway after half the time, exactly on the target at the end.
        {0.0f, 1.0f, 1.0f, 0.25f, 2, 0.5f, 0.5f},
        {0.0f, 1.0f, 1.0f, 0.25f, 4, 1.0f, 0.0f},
        {10.0f, -10.0f, 0.5f, 0.125f, 1, 5.0f, 0.375f},
        // A step that would reach or pass the end lands on the target.
        {0.0f, 1.0f, 0.3f, 0.5f, 1, 1.0f, 0.0f},
        {0.0f, 1.0f, 0.5f, 0.5f, 1, 1.0f, 0.0f},
        // No time: at once.
        {0.0f, 1.0f, 0.0f, 0.1f, 0, 1.0f, 0.0f},
        {0.0f, 1.0f, -2.0f, 0.1f, 0, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        UtilMove<float> move(c.from);
        move.moveTo(c.to, c.seconds);
        EXPECT_FLOAT_EQ(move.start, c.from);
        for (int i = 0; i < c.steps; ++i) move.update(c.dt);
        EXPECT_FLOAT_EQ(move.current, c.expected) << c.from << " to " << c.to;
        EXPECT_FLOAT_EQ(move.remaining, c.remaining) << c.from << " to " << c.to;
        EXPECT_EQ(move.isRunning(), c.remaining > 0.0f);
    }
}

TEST(UtilMoveTest, SetJumpAndAVectorMove) {
    UtilMove<float> move(3.0f);
    EXPECT_FLOAT_EQ(move.target, 3.0f);
    move.moveTo(5.0f, 1.0f);
    move.jump(8.0f);
    EXPECT_FLOAT_EQ(move.start, 3.0f);
    EXPECT_FLOAT_EQ(move.current, 8.0f);
    EXPECT_FALSE(move.isRunning());
    move.set(1.0f);
    EXPECT_FLOAT_EQ(move.start, 1.0f);
    EXPECT_FLOAT_EQ(move.target, 1.0f);
    // Idle: an update holds the target.
    move.update(0.5f);
    EXPECT_FLOAT_EQ(move.current, 1.0f);

    UtilMove<Vector4> position(Vector4{0.0f, 10.0f, -4.0f, 1.0f});
    position.moveTo(Vector4{8.0f, 0.0f, 4.0f, 3.0f}, 2.0f);
    position.update(0.5f);
    EXPECT_FLOAT_EQ(position.current.x, 2.0f);
    EXPECT_FLOAT_EQ(position.current.y, 7.5f);
    EXPECT_FLOAT_EQ(position.current.z, -2.0f);
    EXPECT_FLOAT_EQ(position.current.w, 1.5f);
    position.update(1.5f);
    EXPECT_FLOAT_EQ(position.current.x, 8.0f);
    EXPECT_FLOAT_EQ(position.current.w, 3.0f);
    EXPECT_FALSE(position.isRunning());
}

}  // namespace
