// The periodic value: the five ways its position runs, where each starts and ends, the results
// of the turning and finishing steps, a frozen and a stopped blink, and the value it gives.
#include "camera/camera/util_blink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace util_blink_test {
namespace {

using Blink = UtilBlink<float>;

// The blink's state after one update. The direction is read after a turn, so a turning step
// already shows the new one.
struct Expect {
    float position;
    std::int32_t direction;
    std::uint8_t result;
};

// Steps of 0.375 and their sums are exact in binary, so positions can be compared with EXPECT_EQ.
// What overshoots a bound is dropped, not carried over: ping-pong goes 0.25 - 0.375 = -0.125, is
// set to 0, and the next step gives 0.375.
TEST(UtilBlinkTest, EachTypeStartsRunsAndEndsByItsRule) {
    struct Case {
        const char* name;
        std::int32_t type;
        float startPosition;
        std::int32_t startDirection;
        std::vector<Expect> steps;  // each a step of 0.375 s over a period of 1 s
    };
    const Case cases[] = {
        {"ping-pong",
         Blink::kPingPong,
         1.0f,
         Blink::kDown,
         {{0.625f, Blink::kDown, 1},
          {0.25f, Blink::kDown, 1},
          {0.0f, Blink::kUp, 2},
          {0.375f, Blink::kUp, 1},
          {0.75f, Blink::kUp, 1},
          {1.0f, Blink::kDown, 2},
          {0.625f, Blink::kDown, 1}}},
        {"repeat upwards",
         Blink::kRepeatUp,
         0.0f,
         Blink::kUp,
         {{0.375f, Blink::kUp, 1},
          {0.75f, Blink::kUp, 1},
          {0.0f, Blink::kUp, 2},
          {0.375f, Blink::kUp, 1}}},
        {"repeat downwards",
         Blink::kRepeatDown,
         1.0f,
         Blink::kDown,
         {{0.625f, Blink::kDown, 1},
          {0.25f, Blink::kDown, 1},
          {1.0f, Blink::kDown, 2},
          {0.625f, Blink::kDown, 1}}},
        {"once upwards stops at 1",
         Blink::kOnceUp,
         0.0f,
         Blink::kUp,
         {{0.375f, Blink::kUp, 1},
          {0.75f, Blink::kUp, 1},
          {1.0f, Blink::kStopped, 0},
          {1.0f, Blink::kStopped, 0},
          {1.0f, Blink::kStopped, 0}}},
        {"once downwards stops at 0",
         Blink::kOnceDown,
         1.0f,
         Blink::kDown,
         {{0.625f, Blink::kDown, 1},
          {0.25f, Blink::kDown, 1},
          {0.0f, Blink::kStopped, 0},
          {0.0f, Blink::kStopped, 0}}},
        // Another type keeps the position and direction it had and only clamps.
        {"another type",
         7,
         0.5f,
         Blink::kUp,
         {{0.875f, Blink::kUp, 1}, {1.0f, Blink::kUp, 1}, {1.0f, Blink::kUp, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Blink blink;
        // Position 0.5 moving up is no listed type's starting state, so the five types must
        // overwrite it in start, while type 7 must still show it afterwards.
        blink.position = 0.5f;
        blink.direction = Blink::kUp;
        blink.start(c.type, 10.0f, 20.0f, 1.0f);
        EXPECT_EQ(blink.type, c.type);
        EXPECT_EQ(blink.from, 10.0f);
        EXPECT_EQ(blink.to, 20.0f);
        EXPECT_EQ(blink.period, 1.0f);
        EXPECT_EQ(blink.position, c.startPosition);
        EXPECT_EQ(blink.direction, c.startDirection);
        int n = 0;
        for (const Expect& e : c.steps) {
            SCOPED_TRACE(++n);
            EXPECT_EQ(blink.update(0.375f), e.result);
            EXPECT_EQ(blink.result, e.result);
            EXPECT_EQ(blink.position, e.position);
            EXPECT_EQ(blink.direction, e.direction);
            // From 10 to 20, so position 0.625 gives 16.25.
            EXPECT_EQ(blink.getValue(), 10.0f + 10.0f * e.position);
        }
    }
}

// Stopped and frozen both leave the position alone; the result tells them apart, 0 for stopped and
// 1 for frozen.
TEST(UtilBlinkTest, ABlinkIsStoppedUntilStartedAndAPeriodOfZeroFreezesIt) {
    Blink blink;
    EXPECT_EQ(blink.result, 0);
    EXPECT_EQ(blink.type, Blink::kPingPong);
    EXPECT_EQ(blink.direction, Blink::kStopped);
    EXPECT_EQ(blink.period, 0.0f);
    blink.position = 0.25f;
    // A leftover 2 shows that a stopped update still writes the result field before it returns.
    blink.result = 2;
    EXPECT_EQ(blink.update(1.0f), 0);
    EXPECT_EQ(blink.result, 0);
    EXPECT_EQ(blink.position, 0.25f) << "nothing else changes";

    // A constant: from 1 to 1, period 0, at 1.
    blink.start(Blink::kPingPong, 1.0f, 1.0f, 0.0f);
    // The step is 0 and the bounds are compared strictly, so resting exactly on 1 never counts as
    // a turn.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(blink.update(0.5f), 1);
        EXPECT_EQ(blink.position, 1.0f);
        EXPECT_EQ(blink.getValue(), 1.0f);
    }
    blink.start(Blink::kRepeatUp, 0.0f, 4.0f, 0.0f);
    // Without the zero check in update, 10 / 0 would be infinite, pass 1 and wrap with result 2.
    EXPECT_EQ(blink.update(10.0f), 1);
    EXPECT_EQ(blink.position, 0.0f);
    EXPECT_EQ(blink.direction, Blink::kUp);
}

TEST(UtilBlinkTest, AHalfSecondPingPongFromOneFallsToZeroAndRisesBack) {
    // The constructor takes position and direction directly, so start is not needed; the type
    // defaults to ping-pong.
    Blink blink(0.0f, 1.0f, 0.5f, 1.0f, Blink::kDown);
    std::vector<int> turns;
    // Outside the range 0 to 1, so it cannot pass for a value read from the blink.
    float atHalf = -1.0f;
    // Each step is 0.0625 / 0.5 = 0.125, so eight steps cross the range and frame 8 lands exactly
    // on 0.
    for (int frame = 1; frame <= 60; ++frame) {
        if (blink.update(0.0625f) == 2) turns.push_back(frame);
        if (frame == 8) atHalf = blink.getValue();
    }
    EXPECT_EQ(atHalf, 0.0f);
    // Steps landing on a bound turn in the step after it.
    EXPECT_EQ(turns, (std::vector<int>{9, 18, 27, 36, 45, 54}));
}

}  // namespace
}  // namespace util_blink_test
