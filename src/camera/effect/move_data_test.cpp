// Motion curves: the five laws from creation to their end, curves that do not move, prediction
// and jumps, facing and notice, and curves built from event words.
#include "camera/effect/move_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "camera/camera_event_services.h"

namespace {

// Rounds to the float just above pi. The wrap and heading checks compare against it with
// tolerances of 1e-5 or 1e-6, so that rounding does not show.
constexpr float kMdtPi = 3.14159265f;

using MdtCurve = std::unique_ptr<MoveData>;

// Checks w as well as x, y and z, because the curves carry a fourth value along. A tolerance of 0
// asks for equality, which several tests use to show that a curve snaps onto its end instead of
// stopping near it. The checks are non-fatal, so one call can report all four components.
void mdtExpectVec(const Vector4& got, const Vector4& want, float tolerance, const char* what) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
    EXPECT_NEAR(got.w, want.w, tolerance) << what;
}

// Splits the time into equal updates, so the step count sets how finely a curve is sampled. The
// division sits inside the loop: with 0 steps nothing is divided and the curve is not updated.
void mdtRun(MoveData& curve, float seconds, int steps) {
    for (int i = 0; i < steps; ++i) curve.update(seconds / static_cast<float>(steps));
}

// ---- The five laws

TEST(MoveDataCurves, NormalBendsTowardsItsAccelerationAndArrivesExactly) {
    // Length 100 at speed 50 gives 2 s. To be back on the line at the end, the sideways part
    // starts at half the time times the bend, 20 * 2 / 2 = 20, and shrinks by 20 per second: after
    // 1 s it has covered 20 - 10 = 10, after 2 s 40 - 40 = 0.
    MdtCurve curve(MdNormal::create({0, 0, 0, 0}, {100, 0, 0, 0}, 50.0f, {0, 20, 0, 0}));
    ASSERT_NE(curve, nullptr);
    EXPECT_TRUE(curve->isMoving());
    EXPECT_FLOAT_EQ(curve->getRemainingTime(), 2.0f);
    mdtExpectVec(curve->getVelocity(), {50, 20, 0, 0}, 1e-5f, "first velocity");
    // A thousand small updates keep the result close to the exact parabola; the 0.05 tolerance
    // leaves room for the error of summing motion in steps.
    mdtRun(*curve, 1.0f, 1000);
    mdtExpectVec(curve->getCurrent(), {50, 10, 0, 0}, 0.05f, "after 1 s");
    // The step that uses up the time snaps on the end.
    curve->update(1.5f);
    // 1 s was left and the step was 1.5 s, so the surplus is dropped. Exact comparison is right
    // here because the end is assigned, not reached by summing.
    EXPECT_EQ(curve->getCurrent().x, 100.0f);
    EXPECT_EQ(curve->getCurrent().y, 0.0f);
    EXPECT_EQ(curve->getRemainingTime(), 0.0f);
    // Remaining time 0 and "not moving" are separate conditions: the test asks for the stopped
    // state only after one more update past the end. Code that waits on isMoving should allow for
    // that extra update.
    curve->update(0.1f);
    EXPECT_FALSE(curve->isMoving());
    EXPECT_EQ(curve->getCurrent().x, 100.0f);

    // The acceleration is given in the path's frame (+z along the path): sideways (+x) on a path
    // along +x turns to -z; on a path along +z it stays +x. w moves with the speed.
    std::unique_ptr<MdNormal> alongX(
        MdNormal::create({0, 0, 0, 0}, {10, 0, 0, 4}, 0.0f, {1, 0, 0, 3}));
    mdtExpectVec(alongX->getAcceleration(), {0, 0, -1, 3}, 1e-6f, "along x");
    // Speed 0 became 1: ten seconds, and w at 4 per second before the bend.
    EXPECT_FLOAT_EQ(alongX->getRemainingTime(), 10.0f);
    // The 5 is half of the ten seconds, the same half-time factor that makes the first sideways
    // speed 20 in the case above. It applies to w too, although w is not turned into the path's
    // frame.
    EXPECT_FLOAT_EQ(alongX->getVelocity().w, 4.0f + 3.0f * 5.0f);
    std::unique_ptr<MdNormal> alongZ(
        MdNormal::create({0, 0, 0, 0}, {0, 0, 10, 0}, 2.0f, {1, 0, 0, 0}));
    mdtExpectVec(alongZ->getAcceleration(), {1, 0, 0, 0}, 1e-6f, "along z");
    EXPECT_FLOAT_EQ(alongZ->getRemainingTime(), 5.0f);
}

// The expected halfway values follow 50 + rate / 4 on a path of 100: rate 100 gives 75, 50 gives
// 62.5, 0 gives 50 and -100 gives 25. A positive rate is therefore ahead at half time and slows
// towards the end, and a negative one does the reverse. The total time is the same for every rate.
TEST(MoveDataCurves, FixAccelEasesByItsRate) {
    struct Case {
        std::int32_t rate;
        float halfway;
    };
    const Case cases[] = {{100, 75.0f}, {0, 50.0f}, {-100, 25.0f}, {50, 62.5f}};
    for (const Case& c : cases) {
        MdtCurve curve(MdFixAccel::create({0, 0, 0, 0}, {100, 0, -100, 10}, 1.0f, c.rate));
        curve->update(0.5f);
        EXPECT_FLOAT_EQ(curve->getCurrent().x, c.halfway) << c.rate;
        EXPECT_FLOAT_EQ(curve->getCurrent().z, -c.halfway) << c.rate;
        EXPECT_FLOAT_EQ(curve->getCurrent().w, c.halfway / 10.0f) << c.rate;
        curve->update(0.5f);
        // Tolerance 0: whatever the rate, the last update must give the end itself, in w as well.
        mdtExpectVec(curve->getCurrent(), {100, 0, -100, 10}, 0.0f, "end");
        EXPECT_EQ(curve->getRemainingTime(), 0.0f);
    }
}

TEST(MoveDataCurves, AccelChangesItsSpeedEvenlyAndRestarts) {
    // The time is the length over the mean speed, 100 / ((0 + 100) / 2) = 2 s, and the
    // acceleration is the speed change over that time, 100 / 2 = 50. The concrete type is held
    // because the test also uses the line's own acceleration and restart.
    std::unique_ptr<MdAccel> curve(
        MdAccel::create({0, 0, 0, 0}, {0, 0, 100, 0}, 0.0f, 100.0f, false));
    EXPECT_TRUE(curve->isMoving());
    EXPECT_FLOAT_EQ(curve->getRemainingTime(), 2.0f);
    EXPECT_FLOAT_EQ(curve->getAcceleration(), 50.0f);
    curve->update(1.0f);
    EXPECT_FLOAT_EQ(curve->getSpeed(), 50.0f);
    // The speed is raised before the position moves, so a step of 1 s covers 50 * 1 = 50, where
    // the exact law would give 25. Positions along the way thus depend on the step size; the end
    // does not, since the last update snaps onto it.
    EXPECT_FLOAT_EQ(curve->getCurrent().z, 50.0f);
    curve->update(1.0f);
    mdtExpectVec(curve->getCurrent(), {0, 0, 100, 0}, 0.0f, "end");
    EXPECT_EQ(curve->getRemainingTime(), 0.0f);

    // Restart measures the whole line again from the speed now.
    curve->setSpeed(100.0f);
    // The speed now is 100 and the final speed is still 100, so the mean is 100: 100 / 100 = 1 s,
    // with no speed change left to spread over it.
    curve->restart();
    EXPECT_TRUE(curve->isMoving());
    EXPECT_FLOAT_EQ(curve->getRemainingTime(), 1.0f);
    EXPECT_FLOAT_EQ(curve->getAcceleration(), 0.0f);
}

TEST(MoveDataCurves, CircleGrowsRadiusAndHeightWithTheAngle) {
    const Vector4 centre{1, 2, 3, 5};
    // After the centre and the tilt come first and last radius, height, first and last angle, and
    // first and last angular speed. 360 degrees at a mean of 90 per second take 4 s. Radius and
    // height follow the share of the angle covered: halfway the radius is 15 and the height 20,
    // giving x = 1 - 15 = -14 and y = 2 + 20 = 22. w is taken from the centre.
    MdtCurve curve(
        MdCircle::create(centre, {0, 0, 0, 0}, 10.0f, 20.0f, 40.0f, 0.0f, 360.0f, 90.0f, 90.0f));
    EXPECT_TRUE(curve->isMoving());
    EXPECT_FLOAT_EQ(curve->getRemainingTime(), 4.0f);
    // Nothing is placed before the first update.
    mdtExpectVec(curve->getCurrent(), {0, 0, 0, 0}, 0.0f, "before");
    // A quarter turn: radius 12.5 and height 10, turned from +x towards -z.
    curve->update(1.0f);
    mdtExpectVec(curve->getCurrent(), {1, 12, -9.5f, 5}, 1e-4f, "quarter");
    curve->update(1.0f);
    mdtExpectVec(curve->getCurrent(), {-14, 22, 3, 5}, 1e-4f, "half");
    curve->update(1.0f);
    curve->update(1.5f);
    mdtExpectVec(curve->getCurrent(), {21, 42, 3, 5}, 1e-4f, "end, clamped to the last angle");
    EXPECT_EQ(curve->getRemainingTime(), 0.0f);
    // One update beyond the end is needed before the circle reports that it has stopped.
    curve->update(1.0f);
    EXPECT_FALSE(curve->isMoving());

    // The end point (20, 40, 0) on the circle's own axes, under tilts (degrees).
    struct Tilt {
        Vector4 degrees;
        Vector4 end;
    };
    const Tilt tilts[] = {
        {{90, 0, 0, 0}, {20, 0, 40, 0}},
        {{0, 90, 0, 0}, {0, 40, -20, 0}},
        {{0, 0, 90, 0}, {-40, 20, 0, 0}},
        // About x, then z, then y.
        {{90, 90, 90, 0}, {40, 20, 0, 0}},
    };
    // The order of the turns matters in the last case. (20, 40, 0) turned 90 degrees about x
    // becomes (20, 0, 40), then about z (0, 20, 40), then about y (40, 20, 0). The three
    // single-axis cases fix the direction of each turn, so a wrong sign and a wrong order can be
    // told apart.
    for (const Tilt& t : tilts) {
        MdtCurve tilted(MdCircle::create({0, 0, 0, 0}, t.degrees, 10.0f, 20.0f, 40.0f, 0.0f, 360.0f,
                                         90.0f, 90.0f));
        mdtRun(*tilted, 4.0f, 4);
        mdtExpectVec(tilted->getCurrent(), t.end, 1e-3f, "tilted end");
    }
    // From 0 to 180 degrees per second over a half turn: the mean gives 2 s, the speed grows.
    MdtCurve speeding(
        MdCircle::create({0, 0, 0, 0}, {0, 0, 0, 0}, 1.0f, 1.0f, 0.0f, 0.0f, 180.0f, 0.0f, 180.0f));
    // 180 degrees at a mean of 90 per second take 2 s, so the angular speed grows by 180 / 2 = 90
    // each second. As on the accelerating line, the speed is raised first and then used for the
    // step.
    EXPECT_FLOAT_EQ(speeding->getRemainingTime(), 2.0f);
    speeding->update(1.0f);
    // 90 degrees per second after the step, so 90 degrees covered.
    mdtExpectVec(speeding->getCurrent(), {0, 0, -1, 0}, 1e-5f, "accelerating");
}

// A parabola that peaks at height H over the middle of a distance D leaves at a slope of 4 * H /
// D, here 4 * 100 / 100 = 4. The given speed is the launch speed along that slope, so v.x is 50 /
// sqrt(17), about 12.13, and the flight takes about 8.25 s.
TEST(MoveDataCurves, AbshRisesToItsApexHalfwayAndLandsOnTheEnd) {
    std::unique_ptr<MdAbsh> curve(MdAbsh::create({0, 0, 0, 0}, {100, 0, 0, 0}, 50.0f, 100.0f));
    EXPECT_TRUE(curve->isMoving());
    const Vector4 v = curve->getLaunchVelocity();
    EXPECT_NEAR(std::atan2(v.y, v.x), std::atan(4.0f), 1e-6f);
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y), 50.0f, 1e-4f);
    const float flightTime = curve->getRemainingTime();
    EXPECT_NEAR(flightTime, 100.0f / v.x, 1e-4f);
    float highest = 0.0f, atX = 0.0f;
    int steps = 0;
    // The step limit only keeps a curve that fails to stop from hanging the test: it allows 100 s
    // of flight, and about 8.25 s are needed.
    while (curve->isMoving() && steps < 100000) {
        curve->update(0.001f);
        ++steps;
        if (curve->getCurrent().y > highest) {
            highest = curve->getCurrent().y;
            atX = curve->getCurrent().x;
        }
    }
    EXPECT_NEAR(highest, 100.0f, 0.2f);
    EXPECT_NEAR(atX, 50.0f, 0.2f);
    // Ten steps of slack cover rounding in the summed time and the extra update that may be needed
    // before isMoving turns false.
    EXPECT_NEAR(static_cast<float>(steps) * 0.001f, flightTime, 0.01f);
    mdtExpectVec(curve->getCurrent(), {100, 0, 0, 0}, 0.0f, "landed");
}

// ---- Curves that do not move

TEST(MoveDataCurves, DegenerateInputsNeitherMoveNorWait) {
    // w is nonzero too, so a curve that holds the start can be told from one that holds zero in
    // every component. Circles and arcs with no positive speed hold zero; the lines, the eases and
    // the arc with apex 0 hold the start.
    const Vector4 s{5, 6, 7, 8};
    struct Case {
        const char* name;
        std::function<MoveData*()> make;
        Vector4 value;
    };
    const Case cases[] = {
        {"line with start = end",
         [&] {
             return MdNormal::create(s, s, 10.0f, {0, 1, 0, 0});
         },
         s},
        {"line too slow for any finite time",
         [&] {
             // The length is 45, and 45 / 1e-40 is beyond the largest float, so the time would be
             // infinite. The speed is not exactly 0, so the replacement of speed 0 by 1 does not
             // help here.
             return MdNormal::create(s, {50, 6, 7, 8}, 1.0e-40f, {0, 1, 0, 0});
         },
         s},
        {"accel with both speeds 0",
         [&] {
             return MdAccel::create(s, {50, 6, 7, 8}, 0.0f, 0.0f, false);
         },
         s},
        {"accel with a mean speed of 0",
         [&] {
             return MdAccel::create(s, {50, 6, 7, 8}, -20.0f, 20.0f, false);
         },
         s},
        {"accel with a negative mean speed",
         [&] {
             // The mean is -5, which would give 45 / -5 = -9 s. A negative time has to count as no
             // motion, just like the division by zero of the case before.
             return MdAccel::create(s, {50, 6, 7, 8}, -20.0f, 10.0f, false);
         },
         s},
        {"circle with equal angles",
         [&] {
             return MdCircle::create(s, {0, 0, 0, 0}, 1, 1, 0, 30, 30, 5, 5);
         },
         {0, 0, 0, 0}},
        {"circle with a zero mean angular speed",
         [&] {
             return MdCircle::create(s, {0, 0, 0, 0}, 1, 1, 0, 0, 90, -5, 5);
         },
         {0, 0, 0, 0}},
        {"circle turning against its angles",
         [&] {
             // 90 degrees at -5 per second would take -18 s: the speed's sign has to agree with
             // the direction from first to last angle.
             return MdCircle::create(s, {0, 0, 0, 0}, 1, 1, 0, 0, 90, -5, -5);
         },
         {0, 0, 0, 0}},
        {"arc with speed 0",
         [&] {
             return MdAbsh::create(s, {50, 6, 7, 8}, 0.0f, 10.0f);
         },
         {0, 0, 0, 0}},
        {"arc with a negative speed",
         [&] {
             return MdAbsh::create(s, {50, 6, 7, 8}, -3.0f, 10.0f);
         },
         {0, 0, 0, 0}},
        {"arc with apex 0",
         [&] {
             return MdAbsh::create(s, {50, 6, 7, 8}, 10.0f, 0.0f);
         },
         s},
        {"ease over no time",
         [&] {
             return MdFixAccel::create(s, {50, 6, 7, 8}, 0.0f, 100);
         },
         s},
        {"ease over negative time",
         [&] {
             return MdFixAccel::create(s, {50, 6, 7, 8}, -1.0f, 0);
         },
         s},
    };
    for (const Case& c : cases) {
        MdtCurve curve(c.make());
        ASSERT_NE(curve, nullptr) << c.name;
        EXPECT_FALSE(curve->isMoving()) << c.name;
        // At most 0, not equal to 0: a curve that does not move may keep a negative time, so
        // callers should test for <= 0.
        EXPECT_LE(curve->getRemainingTime(), 0.0f) << c.name;
        // A notice set on a curve that does not move must still clear, or code waiting for it
        // would wait forever. The updates that follow also show that the value stays put.
        curve->setNoticeTime(1.0f);
        for (int i = 0; i < 3; ++i) curve->update(0.25f);
        EXPECT_FALSE(curve->isMoving()) << c.name;
        EXPECT_FALSE(curve->isNoticePending()) << c.name;
        mdtExpectVec(curve->getCurrent(), c.value, 0.0f, c.name);
        EXPECT_FALSE(std::isnan(curve->getSpeed())) << c.name;
        // Travel speed divides by the remaining time, so with none left it has to be 0 and not
        // infinite or NaN.
        EXPECT_EQ(curve->getTravelSpeed({0, 0, 0, 0}, true), 0.0f) << c.name;
    }
    // An end above the apex: moving until the first update, which stops it at the start.
    MdtCurve high(MdAbsh::create(s, {50, 200, 7, 8}, 10.0f, 100.0f));
    // The end lies 194 above the start and the apex is 100, so no arc of that height can reach it.
    // Unlike the table's cases, this curve reports moving with no time left until its first
    // update.
    EXPECT_TRUE(high->isMoving());
    EXPECT_EQ(high->getRemainingTime(), 0.0f);
    high->update(0.1f);
    EXPECT_FALSE(high->isMoving());
    mdtExpectVec(high->getCurrent(), s, 0.0f, "end above the apex");
    // No distance for an accelerating line: stops at the first update, no infinite speed change.
    std::unique_ptr<MdAccel> still(MdAccel::create(s, s, 0.0f, 10.0f, false));
    EXPECT_TRUE(still->isMoving());
    // The mean speed of 5 is valid but the time is 0 / 5 = 0, so the speed change of 10 over that
    // time would be infinite; 0 is required in its place.
    EXPECT_EQ(still->getAcceleration(), 0.0f);
    still->update(0.1f);
    EXPECT_FALSE(still->isMoving());
    mdtExpectVec(still->getCurrent(), s, 0.0f, "no distance");
}

// ---- Prediction and jumps

TEST(MoveDataCurves, PredictChangesNothing) {
    const Vector4 a{0, 0, 0, 0}, b{100, 0, 50, 2};
    std::vector<MdtCurve> curves;
    curves.emplace_back(MdNormal::create(a, b, 40.0f, {0, 10, 0, 0}));
    curves.emplace_back(MdAccel::create(a, b, 10.0f, 30.0f, false));
    curves.emplace_back(MdCircle::create(b, {10, 20, 30, 0}, 5, 9, 3, 0, 270, 45, 90));
    curves.emplace_back(MdAbsh::create(a, b, 60.0f, 30.0f));
    curves.emplace_back(MdFixAccel::create(a, b, 2.0f, 50));
    // Two updates come first because a heading needs an earlier position to compare with. The
    // curve is then in mid-flight with its heading state in use, so a prediction that disturbs any
    // of the values read here is caught.
    for (MdtCurve& curve : curves) {
        curve->setLookMode(MOVE_LOOK_ALL);
        curve->update(0.1f);
        curve->update(0.1f);
        const Vector4 current = curve->getCurrent();
        const Vector4 velocity = curve->getVelocity();
        const float remaining = curve->getRemainingTime();
        const float speed = curve->getSpeed();
        Vector4 heading{};
        const bool valid = curve->getHeading(heading);
        const Vector4 predicted = curve->predict(0.1f);
        // Bytes are compared, which is stricter than ==: even a change from 0 to -0 fails.
        EXPECT_EQ(std::memcmp(&current, &curve->getCurrent(), sizeof current), 0);
        const Vector4 velocityAfter = curve->getVelocity();
        EXPECT_EQ(std::memcmp(&velocity, &velocityAfter, sizeof velocity), 0);
        EXPECT_EQ(remaining, curve->getRemainingTime());
        EXPECT_EQ(speed, curve->getSpeed());
        Vector4 headingAfter{};
        EXPECT_EQ(valid, curve->getHeading(headingAfter));
        EXPECT_EQ(heading.y, headingAfter.y);
        EXPECT_TRUE(curve->isMoving());
        // Except for the ease (which predicts its value) the prediction is the next step.
        curve->update(0.1f);
        if (dynamic_cast<MdFixAccel*>(curve.get()) == nullptr) {
            mdtExpectVec(predicted, curve->getCurrent(), 1e-4f, "predicted step");
        } else {
            // For a step within its time, the ease returns its present value unchanged, so callers
            // cannot use it to look ahead on that kind.
            mdtExpectVec(predicted, current, 0.0f, "ease");
        }
        // A step past the end predicts where the last update lands.
        const float last = curve->getRemainingTime() + 0.01f;
        // The step is 0.01 s longer than the time left. Here the ease too must predict the end, so
        // its prediction differs from its present value only when the step uses up the time.
        const Vector4 end = curve->predict(last);
        curve->update(last);
        mdtExpectVec(end, curve->getCurrent(), 1e-4f, "end");
        EXPECT_EQ(curve->getRemainingTime(), 0.0f);
    }
}

// The new point becomes the current value, and the rest of the path is planned from there. jumpTo
// keeps the speed and shortens the time, 50 / 50 = 1 s; jumpToKeepTime keeps the 2 s and lowers
// the velocity to 50 / 2 = 25.
TEST(MoveDataCurves, JumpsActOnlyWithMoreThanTwoFramesLeft) {
    const Vector4 a{0, 0, 0, 0}, b{100, 0, 0, 0};
    // jumpTo: from the new point at the old speed.
    MdtCurve curve(MdNormal::create(a, b, 50.0f, {0, 0, 0, 0}));
    curve->jumpTo({50, 0, 0, 0});
    EXPECT_FLOAT_EQ(curve->getCurrent().x, 50.0f);
    EXPECT_FLOAT_EQ(curve->getRemainingTime(), 1.0f);
    // A point as far as the end or farther ends the curve where it is.
    curve->jumpTo({150, 0, 0, 0});
    EXPECT_EQ(curve->getRemainingTime(), 0.0f);
    EXPECT_FLOAT_EQ(curve->getCurrent().x, 50.0f);

    // jumpToKeepTime: the same time left, a new velocity.
    curve.reset(MdNormal::create(a, b, 50.0f, {0, 0, 0, 0}));
    curve->jumpToKeepTime({50, 0, 0, 0});
    EXPECT_FLOAT_EQ(curve->getCurrent().x, 50.0f);
    EXPECT_FLOAT_EQ(curve->getRemainingTime(), 2.0f);
    EXPECT_FLOAT_EQ(curve->getVelocity().x, 25.0f);

    struct Case {
        float remaining;
        bool acts;
    };
    // The limit is 2 / 60 = 0.0333 s. The first case sits exactly on it and must not act, so the
    // comparison is strict; 0.034 is just above it.
    const Case cases[] = {{0.033333335f, false}, {0.02f, false}, {0.034f, true}};
    for (const Case& c : cases) {
        for (int keep = 0; keep < 2; ++keep) {
            MdtCurve n(MdNormal::create(a, b, 50.0f, {0, 0, 0, 0}));
            n->setRemainingTime(c.remaining);
            if (keep != 0) {
                n->jumpToKeepTime({10, 0, 0, 0});
            } else {
                n->jumpTo({10, 0, 0, 0});
            }
            // The curve starts at x = 0, so x is 10 only if the jump took effect. 10 is nearer
            // than the end, which keeps the rule for points beyond the end out of this check.
            EXPECT_EQ(n->getCurrent().x == 10.0f, c.acts) << c.remaining << " keep " << keep;
        }
    }
    // The other kinds ignore jumps.
    MdtCurve ease(MdFixAccel::create(a, b, 2.0f, 0));
    ease->jumpTo({10, 0, 0, 0});
    ease->jumpToKeepTime({10, 0, 0, 0});
    EXPECT_EQ(ease->getCurrent().x, 0.0f);
    EXPECT_EQ(ease->getRemainingTime(), 2.0f);
}

// ---- Facing and notice

TEST(MoveDataFacing, HeadingFollowsTheTravelByLookMode) {
    struct Case {
        const char* name;
        Vector4 from, to;
        float speed;
        std::int32_t look;
        bool valid;
        Vector4 heading;
    };
    // Dividing the speed by r makes a 45 degree path move 10 per second along each of its two
    // axes, or 1 per update of 0.1 s, far above the 0.01 limit.
    const float r = std::sqrt(0.5f);
    const Case cases[] = {
        {"yaw along -x",
         {100, 0, 0, 0},
         {0, 0, 0, 0},
         10,
         MOVE_LOOK_Y,
         true,
         {0, -kMdtPi / 2, 0, 0}},
        {"yaw along +z", {0, 0, 100, 0}, {0, 0, 200, 0}, 10, MOVE_LOOK_Y, true, {0, 0, 0, 0}},
        {"yaw along -z", {0, 0, 100, 0}, {0, 0, 0, 0}, 10, MOVE_LOOK_Y, true, {0, kMdtPi, 0, 0}},
        {"climbing: pitch up is negative",
         {10, 0, 0, 0},
         {110, 100, 0, 0},
         10 / r,
         MOVE_LOOK_ALL,
         true,
         {-kMdtPi / 4, kMdtPi / 2, 0, 0}},
        {"falling along +z",
         {0, 100, 10, 0},
         {0, 0, 110, 0},
         10 / r,
         MOVE_LOOK_ALL,
         true,
         {kMdtPi / 4, 0, 0, 0}},
        {"steps under 0.01 in x and z",
         {10, 0, 0, 0},
         {20, 0, 0, 0},
         0.09f,
         MOVE_LOOK_Y,
         false,
         {0, 0, 0, 0}},
        {"straight up", {10, 0, 0, 0}, {10, 100, 0, 0}, 10, MOVE_LOOK_ALL, false, {0, 0, 0, 0}},
        {"no look mode", {100, 0, 0, 0}, {0, 0, 0, 0}, 10, MOVE_LOOK_NONE, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        MdtCurve curve(MdNormal::create(c.from, c.to, c.speed, {0, 0, 0, 0}));
        curve->setLookMode(c.look);
        // The nines show that getHeading writes its output even when it returns false: the invalid
        // cases expect zeros afterwards. Check the return value before using the heading.
        Vector4 heading{9, 9, 9, 9};
        // The first update only remembers where the value was.
        curve->update(0.1f);
        EXPECT_FALSE(curve->getHeading(heading)) << c.name;
        curve->update(0.1f);
        EXPECT_EQ(curve->getHeading(heading), c.valid) << c.name;
        mdtExpectVec(heading, c.heading, 1e-5f, c.name);
    }
    // An invalid step keeps the heading found before.
    MdtCurve slowing(MdNormal::create({0, 0, 100, 0}, {0, 0, 0, 0}, 10.0f, {0, 0, 0, 0}));
    // After two steps of 1 the heading is pi. The third step covers only 10 * 0.0001 = 0.001,
    // under the limit, so the call returns false but still hands out the last good heading. A
    // curve that slows to a halt therefore does not snap round to 0.
    slowing->setLookMode(MOVE_LOOK_Y);
    slowing->update(0.1f);
    slowing->update(0.1f);
    slowing->update(0.0001f);
    Vector4 heading{};
    EXPECT_FALSE(slowing->getHeading(heading));
    EXPECT_NEAR(heading.y, kMdtPi, 1e-5f);
}

TEST(MoveDataFacing, NoticeClearsOnceTheRemainingTimeReachesIt) {
    MdtCurve curve(MdFixAccel::create({0, 0, 0, 0}, {1, 0, 0, 0}, 2.0f, 0));
    curve->setNoticeTime(0.5f);
    // After six updates 2 - 1.5 = 0.5 s remain, equal to the notice time, so equality is enough to
    // clear it. Steps of 0.25 are exact in binary, which lets the test hit that boundary. Before
    // the sixth update 0.75 s remain and the notice is still pending.
    for (int i = 1; i <= 6; ++i) {
        EXPECT_TRUE(curve->isNoticePending()) << "before update " << i;
        curve->update(0.25f);
    }
    EXPECT_FLOAT_EQ(curve->getRemainingTime(), 0.5f);
    EXPECT_FALSE(curve->isNoticePending());

    // A notice on a curve that has stopped clears at its next update; Move forwards it.
    Move move;
    move.setNoticeTime(1.0f);  // no curve: nothing happens
    move.setMoveData(MdFixAccel::create({0, 0, 0, 0}, {1, 0, 0, 0}, 0.5f, 0));
    move.getMoveData()->update(0.5f);
    move.setNoticeTime(0.1f);
    EXPECT_TRUE(move.getMoveData()->isNoticePending());
    EXPECT_FLOAT_EQ(move.getMoveData()->getNoticeTime(), 0.1f);
    move.getMoveData()->update(0.1f);
    EXPECT_FALSE(move.getMoveData()->isNoticePending());
    // Travel speed: distance to the end x 0.01 per remaining second, half unless full.
    MdtCurve line(MdFixAccel::create({0, 0, 0, 0}, {300, 400, 0, 0}, 2.0f, 0));
    // The distance is 500, so 500 * 0.01 / 2 s = 2.5, and half of that without the full flag. The
    // distance is measured from the position passed in.
    EXPECT_FLOAT_EQ(line->getTravelSpeed({0, 0, 0, 0}, true), 2.5f);
    EXPECT_FLOAT_EQ(line->getTravelSpeed({0, 0, 0, 0}, false), 1.25f);
}

TEST(MoveDataFacing, DirectionAndAngleHelpers) {
    struct Dir {
        Vector4 a, b;
        float yaw;
    };
    const Dir dirs[] = {
        {{3, 1, 4, 0}, {3, 9, 4, 0}, 0.0f},         {{0, 0, 0, 0}, {1, 0, 0, 0}, kMdtPi / 2},
        {{0, 0, 0, 0}, {-1, 0, 0, 0}, -kMdtPi / 2}, {{0, 0, 0, 0}, {0, 0, 5, 0}, 0.0f},
        {{0, 0, 0, 0}, {0, 0, -5, 0}, kMdtPi},      {{1, 0, 1, 0}, {2, 0, 2, 0}, kMdtPi / 4},
    };
    // Yaw is 0 along +z and grows towards +x, as atan2(x, z) gives it. Points that differ only in
    // y have no direction in the plane and give 0, and straight back along -z gives +pi, not -pi.
    for (const Dir& d : dirs) EXPECT_NEAR(getDirY(d.a, d.b), d.yaw, 1e-6f);

    struct Wrap {
        float in, out;
    };
    const Wrap wraps[] = {
        {0.0f, 0.0f},
        {kMdtPi, kMdtPi},
        {-kMdtPi, -kMdtPi},
        {4.0f, 4.0f - 2 * kMdtPi},
        {-4.0f, -4.0f + 2 * kMdtPi},
        {7 * kMdtPi + 0.5f, -kMdtPi + 0.5f},
        {-20.0f, -20.0f + 6 * kMdtPi},
    };
    // Both +pi and -pi are kept as they are, so the range is closed at both ends. Inputs several
    // turns away come back in one call: 7 pi + 0.5 loses four turns, 8 pi, and ends at -pi + 0.5.
    for (const Wrap& w : wraps) EXPECT_NEAR(wrapAnglePi(w.in), w.out, 1e-5f) << w.in;
    // Far and non-finite angles end too.
    const float far = wrapAnglePi(1.0e30f);
    // Near 1e30 neighbouring floats are about 7.6e22 apart, so subtracting 2 pi changes nothing
    // and a loop that takes off one turn at a time would not end. NaN and infinity are passed
    // through for the caller to see.
    EXPECT_LE(std::fabs(far), kMdtPi + 1e-6f);
    EXPECT_TRUE(std::isnan(wrapAnglePi(std::nanf(""))));
    EXPECT_TRUE(std::isinf(wrapAnglePi(INFINITY)));
}

// ---- Curves from event words

// Knows target 5 of kind 2 at (1000, 0, 0) facing a quarter turn.
class MdtServices : public CameraEventServices {
public:
    bool resolveEventTarget(std::int32_t kind, std::int32_t target, std::int32_t /*point*/,
                            Vector4& position, float& heading) override {
        // For any other target the outputs are left untouched and false is returned. The point is
        // ignored.
        if (kind != 2 || target != 5) return false;
        position = {1000.0f, 0.0f, 0.0f, 0.0f};
        heading = kMdtPi / 2;
        return true;
    }
};

// cmd, chara, then the position words (kind, target, point, offset x, y, z).
EventCommand mdtWords(std::int32_t cmd, std::vector<std::int32_t> rest) {
    // The position words fill indices 2 to 7 with kind 0 and an offset of (100, 0, 0), so the end
    // is (100, 0, 0). The words in rest start at index 8, where the look mode or the curve kind is
    // read.
    EventCommand words{cmd, 0, 0, 0, 0, 100, 0, 0};
    for (std::int32_t w : rest) words.push_back(w);
    return words;
}

TEST(MoveDataEvent, KindDefaultsAsOneTable) {
    const Vector4 start{0, 0, 0, 0};
    struct Case {
        const char* name;
        std::vector<std::int32_t> rest;
        std::function<void(MoveData&)> check;
    };
    // Rows with few words show the defaults: words missing at the end are filled in, not treated
    // as an error. In the row with all circle words the angles 90 and 180 are whole degrees and
    // the speeds of 9000 are hundredths, so 90 / 90 = 1 s; at 180 degrees the radius is 20 and x =
    // 100 - 20 = 80.
    const Case cases[] = {
        {"line: speed 100, no bend",
         {},
         [](MoveData& c) {
             ASSERT_NE(dynamic_cast<MdNormal*>(&c), nullptr);
             EXPECT_FLOAT_EQ(c.getRemainingTime(), 1.0f);
             mdtExpectVec(c.getVelocity(), {100, 0, 0, 0}, 1e-5f, "line");
         }},
        {"line: speed and bend words",
         {0, 50, 0, 20, 0},
         [](MoveData& c) {
             EXPECT_FLOAT_EQ(c.getRemainingTime(), 2.0f);
             mdtExpectVec(c.getVelocity(), {50, 20, 0, 0}, 1e-5f, "bent line");
         }},
        {"circle: radius 10000, a whole turn at 5 degrees per second",
         {1},
         [](MoveData& c) {
             ASSERT_NE(dynamic_cast<MdCircle*>(&c), nullptr);
             EXPECT_NEAR(c.getRemainingTime(), 72.0f, 1e-3f);
             c.update(1.0f);
             const float a = 5.0f * kMdtPi / 180.0f;
             // Centred on the end position (100, 0, 0).
             mdtExpectVec(c.getCurrent(), {100 + 10000 * std::cos(a), 0, -10000 * std::sin(a), 0},
                          0.05f, "circle");
         }},
        {"circle: words in hundredths of a degree and whole degrees",
         {1, 0, 0, 0, 10, 20, 6, 90, 180, 9000, 9000},
         [](MoveData& c) {
             EXPECT_NEAR(c.getRemainingTime(), 1.0f, 1e-5f);
             c.update(1.0f);
             mdtExpectVec(c.getCurrent(), {80, 6, 0, 0}, 1e-3f, "circle words");
         }},
        {"accel: both speeds 0 do not move",
         {2},
         [](MoveData& c) {
             ASSERT_NE(dynamic_cast<MdAccel*>(&c), nullptr);
             EXPECT_FALSE(c.isMoving());
             EXPECT_EQ(c.getRemainingTime(), 0.0f);
         }},
        {"accel: speed words",
         {2, 0, 100},
         [](MoveData& c) {
             EXPECT_FLOAT_EQ(c.getRemainingTime(), 2.0f);
             EXPECT_FLOAT_EQ(c.getSpeed(), 0.0f);
         }},
        {"arc: speed 0 does not move",
         {3},
         [](MoveData& c) {
             ASSERT_NE(dynamic_cast<MdAbsh*>(&c), nullptr);
             EXPECT_FALSE(c.isMoving());
         }},
        {"arc: apex 100 by default",
         {3, 50},
         [](MoveData& c) {
             const Vector4 v = static_cast<MdAbsh&>(c).getLaunchVelocity();
             EXPECT_NEAR(v.y / v.x, 4.0f, 1e-4f);
         }},
        {"ease: no time does not move",
         {4},
         [](MoveData& c) {
             ASSERT_NE(dynamic_cast<MdFixAccel*>(&c), nullptr);
             EXPECT_FALSE(c.isMoving());
         }},
        {"ease: time in hundredths, rate in percent",
         {4, 150, 100},
         [](MoveData& c) {
             EXPECT_FLOAT_EQ(c.getRemainingTime(), 1.5f);
             c.update(0.75f);
             EXPECT_FLOAT_EQ(c.getCurrent().x, 75.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EventCommand words = mdtWords(0x73000026, c.rest);
        // Reading starts after the command and character words.
        std::size_t cursor = 2;
        MoveData* built = nullptr;
        EXPECT_TRUE(buildMoveDataFromEvent(words, cursor, start, built));
        ASSERT_NE(built, nullptr);
        MdtCurve owned(built);
        // The cursor must stop exactly at the end even when defaults were used, so a missing word
        // does not advance it.
        EXPECT_EQ(cursor, words.size());
        EXPECT_EQ(owned->getLookMode(), MOVE_LOOK_NONE);
        c.check(*owned);
    }
}

TEST(MoveDataEvent, LookModeOnlyForTheMoveSetCommands) {
    struct Case {
        std::int32_t cmd;
        bool readsLook;
    };
    const Case cases[] = {{0x73000012, true},  {0x73000014, true},  {0x73000029, true},
                          {0x73000013, false}, {0x73000026, false}, {0x73000028, false}};
    // All six commands get the same words, so only the command id can explain a different look
    // mode or curve type.
    for (const Case& c : cases) {
        // Word after the position: 2. As a look mode it is followed by kind 0; as the kind word
        // it builds an accelerating line.
        const EventCommand words = mdtWords(c.cmd, {2, 0});
        std::size_t cursor = 2;
        MoveData* built = nullptr;
        ASSERT_TRUE(buildMoveDataFromEvent(words, cursor, {0, 0, 0, 0}, built));
        MdtCurve owned(built);
        ASSERT_NE(owned, nullptr);
        if (c.readsLook) {
            EXPECT_EQ(owned->getLookMode(), MOVE_LOOK_ALL) << std::hex << c.cmd;
            EXPECT_NE(dynamic_cast<MdNormal*>(owned.get()), nullptr) << std::hex << c.cmd;
        } else {
            EXPECT_EQ(owned->getLookMode(), MOVE_LOOK_NONE) << std::hex << c.cmd;
            EXPECT_NE(dynamic_cast<MdAccel*>(owned.get()), nullptr) << std::hex << c.cmd;
        }
    }
}

TEST(MoveDataEvent, UnknownKindsBuildNothingAndMoveKeepsItsCurve) {
    Move move;
    // The Move owns this curve once it is set; the pointer is kept only for comparing and must not
    // be deleted here or used after a new curve has replaced it.
    MoveData* old = MdFixAccel::create({0, 0, 0, 0}, {1, 0, 0, 0}, 1.0f, 0);
    move.setMoveData(old);
    // Kinds 0 to 4 build curves; 5 is the first number past them and -1 lies below them. The 1
    // before the kind is the look mode, which this command reads.
    for (std::int32_t kind : {7, 5, -1}) {
        const EventCommand words = mdtWords(0x73000029, {1, kind, 50});
        std::size_t cursor = 2;
        // Starts non-null to prove that the builder resets the output itself. It returns true even
        // though nothing was built, so callers have to test the pointer, not the result.
        MoveData* built = old;
        EXPECT_TRUE(buildMoveDataFromEvent(words, cursor, {0, 0, 0, 0}, built)) << kind;
        EXPECT_EQ(built, nullptr) << kind;
        cursor = 2;
        EXPECT_TRUE(move.setFromEvent(words, cursor, {0, 0, 0, 0})) << kind;
        EXPECT_EQ(move.getMoveData(), old) << kind;
    }
    // A built curve replaces the old one (which the Move deletes).
    const EventCommand words = mdtWords(0x73000026, {4, 100, 0});
    std::size_t cursor = 2;
    EXPECT_TRUE(move.setFromEvent(words, cursor, {0, 0, 0, 0}));
    ASSERT_NE(move.getMoveData(), nullptr);
    EXPECT_NE(dynamic_cast<MdFixAccel*>(move.getMoveData()), nullptr);
    EXPECT_FLOAT_EQ(move.getMoveData()->getRemainingTime(), 1.0f);
    move.setMoveData(nullptr);
    EXPECT_EQ(move.getMoveData(), nullptr);
}

TEST(MoveDataEvent, TargetsComeThroughTheInstalledServices) {
    // Kind 2 target 5 plus an offset of (0, 0, 100); circle words: the heading (90 degrees) is
    // added to the tilt about y.
    const EventCommand words{0x73000026, 0, 2, 5, 0, 0, 0, 100, 1, 0, 0, 0, 10, 10, 0, 0, 90};
    const Vector4 start{0, 0, 0, 0};
    {
        MdtServices services;
        // Installed for this block only, and declared after the services so that it is removed
        // before they are destroyed. The second half of the test relies on nothing being installed
        // any more.
        const ScopedCameraEventServices installed(&services);
        std::size_t cursor = 2;
        MoveData* built = nullptr;
        ASSERT_TRUE(buildMoveDataFromEvent(words, cursor, start, built));
        MdtCurve curve(built);
        // One step far longer than the 18 s goes straight to the last angle.
        mdtRun(*curve, 1000.0f, 1);
        // Radius 10 at angle 90 (towards -z), turned a quarter about y (to -x), at the centre.
        mdtExpectVec(curve->getCurrent(), {990, 0, 100, 0}, 1e-3f, "with services");
    }
    // Without services: the origin plus the offset, heading 0.
    std::size_t cursor = 2;
    MoveData* built = nullptr;
    ASSERT_TRUE(buildMoveDataFromEvent(words, cursor, start, built));
    MdtCurve curve(built);
    mdtRun(*curve, 1000.0f, 1);
    // The same point of the circle, (0, 0, -10), is not turned here because the heading is 0;
    // added to the centre (0, 0, 100) it gives z = 90.
    mdtExpectVec(curve->getCurrent(), {0, 0, 90, 0}, 1e-3f, "without services");
}

TEST(MoveDataEvent, NeverReadsPastTheLastWord) {
    const EventCommand full{0x73000029, 0,  2,  5,   0,   1, 2, 3, 1,   1,
                            10,         20, 30, 400, 500, 6, 7, 8, 900, 1000};
    // Tries every length from empty to the full 20 words with every starting cursor up to one past
    // the end. Each cut is its own copy, so the word after the last one is really outside the
    // container and not just a later word of the full command.
    for (std::size_t n = 0; n <= full.size(); ++n) {
        const EventCommand words(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        for (std::size_t start = 0; start <= n + 1; ++start) {
            std::size_t cursor = start;
            MoveData* built = nullptr;
            EXPECT_TRUE(buildMoveDataFromEvent(words, cursor, {0, 0, 0, 0}, built));
            // Many cuts and starting points read a word as an unknown kind and build nothing;
            // deleting null is harmless.
            delete built;
            EXPECT_GE(cursor, start) << n << " " << start;
            // A cursor that begins past the end has to stay where it is, neither pulled back to
            // the size nor moved on; otherwise the size is the limit.
            EXPECT_LE(cursor, std::max(start, n)) << n << " " << start;
        }
    }
    // The whole command is read to its end from the character word on.
    std::size_t cursor = 2;
    MoveData* built = nullptr;
    EXPECT_TRUE(buildMoveDataFromEvent(full, cursor, {0, 0, 0, 0}, built));
    MdtCurve owned(built);
    EXPECT_EQ(cursor, full.size());
    EXPECT_NE(dynamic_cast<MdCircle*>(owned.get()), nullptr);
    EXPECT_EQ(owned->getLookMode(), MOVE_LOOK_Y);
}

}  // namespace
