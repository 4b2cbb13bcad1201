// The value templates: the timed tween (linear in time, ending exactly on the target, at once for
// times that are not positive), the constant-rate approach, the damped spring and the plain
// accelerated value, for floats and vectors.
#include "camera/camera/util_move.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Drives each template with fixed steps and compares the public fields with numbers worked out by
// hand. The first two tests follow one UtilMove through its calls: moveTo sets a target and a
// time, update counts the remaining time down and derives the current value from it, and jump or
// set ends the run. The last test puts all the templates into one table, where each row builds its
// own object and returns what it saw as a flat list of floats, so one loop can compare them.
TEST(UtilMoveTest, UpdatesFollowTheTweenRule) {
    struct Case {
        float from;
        float to;
        float seconds;
        float dt;
        // Zero steps means the result is read straight after moveTo, which is how the rows without
        // time show that no update is needed to arrive.
        int steps;
        float expected;
        float remaining;
    };
    // For the third row, 0.125 of 0.5 s is a quarter of the way: 10 + (-20 * 0.25) = 5, with 0.375
    // s left.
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
        // Checked before any update. In the rows without time the value has already arrived here,
        // yet start must still hold the old value.
        EXPECT_FLOAT_EQ(move.start, c.from);
        for (int i = 0; i < c.steps; ++i) move.update(c.dt);
        EXPECT_FLOAT_EQ(move.current, c.expected) << c.from << " to " << c.to;
        EXPECT_FLOAT_EQ(move.remaining, c.remaining) << c.from << " to " << c.to;
        // Running is the same as having time left, so the table needs no column of its own for it.
        EXPECT_EQ(move.isRunning(), c.remaining > 0.0f);
    }
}

TEST(UtilMoveTest, SetJumpAndAVectorMove) {
    UtilMove<float> move(3.0f);
    EXPECT_FLOAT_EQ(move.target, 3.0f);
    move.moveTo(5.0f, 1.0f);
    // Jumping in the middle of a run moves current to 8 and stops the tween but leaves start at 3.
    // Only set, below, rewrites start as well.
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
    // w is interpolated like the other components. After a quarter of the time y is 10 - 10 * 0.25
    // = 7.5 and w is 1 + 2 * 0.25 = 1.5.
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

// Each row drives one template from a fresh state and records the values it shows.
TEST(UtilMoveTest, TemplatesAsOneTable) {
    struct Row {
        const char* name;
        // Wrapping the body in a function object gives rows that use different template types one
        // common type. The order of the returned values must match expected.
        std::function<std::vector<float>()> run;
        std::vector<float> expected;
    };
    const Row rows[] = {
        {"tween 0 to 10 over 1 s, five steps of 0.25",
         [] {
             UtilMove<float> m(0.0f);
             m.moveTo(10.0f, 1.0f);
             std::vector<float> out;
             // Four steps use up the second. The fifth shows that the value holds at 10 instead of
             // running on.
             for (int i = 0; i < 5; ++i) {
                 m.update(0.25f);
                 out.push_back(m.current);
             }
             return out;
         },
         {2.5f, 5.0f, 7.5f, 10.0f, 10.0f}},
        {"tween with no time: at once, not running",
         [] {
             UtilMove<float> a(0.0f), b(0.0f);
             a.moveTo(10.0f, 0.0f);
             b.moveTo(-4.0f, -1.0f);
             return std::vector<float>{a.current, a.isRunning() ? 1.0f : 0.0f, b.current,
                                       b.isRunning() ? 1.0f : 0.0f};
         },
         {10.0f, 0.0f, -4.0f, 0.0f}},
        {"approach at 0.1 per second, steps of 3 s, snaps instead of passing",
         [] {
             LinerInc<float> m;
             m.target = 1.0f;
             // The default rate is recorded first, so the expected list opens with 0.1. Each step
             // then adds 0.1 * 3 = 0.3, and the fourth, which would give 1.2, stops at 1.
             std::vector<float> out{m.rate};
             for (int i = 0; i < 4; ++i) {
                 m.update(3.0f);
                 out.push_back(m.current);
             }
             return out;
         },
         {0.1f, 0.3f, 0.6f, 0.9f, 1.0f}},
        {"approach at 0.1 per second, one second",
         [] {
             // Starts above the target: the rate is a positive speed and the direction comes from
             // the target, so one second gives 2 - 0.1 = 1.9.
             LinerInc<float> m(2.0f);
             m.target = 1.0f;
             m.update(1.0f);
             return std::vector<float>{m.current};
         },
         {1.9f}},
        {"approach set to two seconds arrives after exactly eight steps of 0.25",
         [] {
             LinerInc<float> m;
             m.target = 1.0f;
             // The rate is derived from the distance left at this moment, (1 - 0) / 2 = 0.5, so
             // the target has to be set first. Steps of 0.125 are exact in binary, which is why
             // the eighth lands on 1 with no remainder.
             m.setDuration(2.0f);
             std::vector<float> out{m.rate};
             for (int i = 0; i < 8; ++i) {
                 m.update(0.25f);
                 out.push_back(m.current);
             }
             return out;
         },
         {0.5f, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f}},
        {"approach set to no time is there at once",
         [] {
             LinerInc<float> m(3.0f);
             m.target = 5.0f;
             // Only current moves here; the second value shows that the rate keeps its default
             // 0.1.
             m.setDuration(0.0f);
             return std::vector<float>{m.current, m.rate};
         },
         {5.0f, 0.1f}},
        {"vector approach: distance over x, y, z, w by the same fraction",
         [] {
             LinerInc<Vector4> m;
             // The distance is 5, from x and y; w does not count towards it. A step of 1 covers a
             // fifth of the way, so w moves by the same fraction, from 0 to 2.
             m.target = {3.0f, 4.0f, 0.0f, 10.0f};
             m.rate = 1.0f;
             m.update(1.0f);
             const Vector4 first = m.current;
             // Four units are left after the first step, so two seconds give a rate of 2.
             m.setDuration(2.0f);
             const float rate = m.rate;
             m.update(2.0f);
             return std::vector<float>{first.x, first.y, first.z, first.w, rate, m.current.w};
         },
         {0.6f, 0.8f, 0.0f, 2.0f, 2.0f, 10.0f}},
        {"vector spring toward (10, 0, 0): two steps",
         [] {
             SpringData<Vector4> m;
             m.target = {10.0f, 0.0f, 0.0f, 0.0f};
             // A step works per call, without a time. The first gives velocity (0 + 10 * 0.05) *
             // 0.8 = 0.4; the second gives (0.4 + 9.6 * 0.05) * 0.8 = 0.704, which brings current
             // to 1.104.
             m.update();
             std::vector<float> out{m.velocity.x, m.current.x};
             m.update();
             out.push_back(m.velocity.x);
             out.push_back(m.current.x);
             out.push_back(m.current.y);
             return out;
         },
         {0.4f, 0.4f, 0.704f, 1.104f, 0.0f}},
        {"vector spring at its target changes nothing, not even the velocity",
         [] {
             SpringData<Vector4> m(Vector4{5.0f, 5.0f, 5.0f, 5.0f});
             // A velocity that is not zero proves the early exit: an ordinary step would have
             // damped it and moved current.
             m.velocity = {1.0f, 2.0f, 0.0f, 0.0f};
             m.update();
             return std::vector<float>{m.current.x, m.current.y, m.velocity.x, m.velocity.y};
         },
         {5.0f, 5.0f, 1.0f, 2.0f}},
        {"vector spring whose step reaches the target lands on it and keeps its velocity",
         [] {
             SpringData<Vector4> m;
             m.target = {1.0f, 0.0f, 0.0f, 7.0f};
             // Stiff and undamped, so the first velocity is 2 in x, twice the distance. Current is
             // held at the target while the velocity stays 2, and likewise 14 in w.
             m.stiffness = 2.0f;
             m.damping = 1.0f;
             m.update();
             return std::vector<float>{m.current.x, m.current.w, m.velocity.x, m.velocity.w};
         },
         {1.0f, 7.0f, 2.0f, 14.0f}},
        {"defaults of the spring and the accelerated value",
         [] {
             const SpringData<float> spring;
             const AccelData<Vector4> accel(Vector4{0.0f, 200.0f, 600.0f, 0.0f});
             const AccelData<float> plain;
             return std::vector<float>{spring.stiffness,
                                       spring.damping,
                                       spring.current,
                                       accel.value.z,
                                       accel.second.z,
                                       accel.speed.y,
                                       plain.value + plain.second + plain.speed};
         },
         {0.05f, 0.8f, 0.0f, 600.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Row& row : rows) {
        const std::vector<float> got = row.run();
        // The loop below indexes expected by the size of got, so a difference in length has to
        // stop the test before it reads past the end.
        ASSERT_EQ(got.size(), row.expected.size()) << row.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            // The tolerance is absolute, because repeated steps such as 0.3 add up rounding
            // errors.
            EXPECT_NEAR(got[i], row.expected[i], 1e-5f) << row.name << ", value " << i;
        }
    }
}

}  // namespace
