// Value curves over written records: every kind's value and scaled value, the damped kinds
// across the step that holds their start, the still-active test, begin and end, and the checks.
#include "gfx/effect/particle/value_curve.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "testing/particle_curve_records.h"

namespace value_curve_test {

using mgfx::S_EFFECT_CURVE;
using z64test::CurveRecord;

using CurveParams = std::array<float, 7>;

// Only the kind and the parameters are set here; the rest of the record, its size word included,
// keeps the defaults of CurveRecord. The one-ramp and damped constants give four numbers, so p4 to
// p6 are zero in them.
std::vector<std::uint8_t> curveBytes(std::uint32_t kind, const CurveParams& p) {
    CurveRecord record;
    record.kind = kind;
    record.p = p;
    return z64test::curveRecord(record);
}
// A view into the vector's own storage, not a copy: the vector must stay alive and must not grow
// while the curve is in use. That is why the tests keep the bytes in a named local beside the
// pointer.
const S_EFFECT_CURVE* asCurve(const std::vector<std::uint8_t>& bytes) {
    return reinterpret_cast<const S_EFFECT_CURVE*>(bytes.data());
}

// Ramps: o1 = -1, k1 = 2 (the ramp is 0.5 at t = 0.75), base 1, amplitude 4.
constexpr CurveParams kOneRamp = {-1, 2, 1, 4};
// Damped: from 10 toward 2 at rate 2, starting at t = 1.
constexpr CurveParams kDamped = {1, 2, 10, 2};
// Two ramps: base 1 + clamp01(2t) - clamp01(t - 1).
constexpr CurveParams kTwoRamps = {0, 2, -1, 1, 1, 1, -1};
// Ramp 4 clamp01(0.5 t), then damped toward a2 at rate 2 from t1 = 1.
constexpr CurveParams kRampThenDamped = {0, 0.5f, 1, 2, 0, 4, 0};
// Damped from 10 toward 2 at rate 2 from t0 = 1; the ramp 2 + 4 u with u = t - 3 once u > 0.
constexpr CurveParams kDampedThenRamp = {1, 2, -3, 1, 10, 2, 4};
// Damped from 10 toward 2 at rate 1 from t0 = 1, then toward 0 at rate 1 from t1 = 3.
constexpr CurveParams kDampedDamped = {1, 1, 3, 1, 10, 2, 0};

// A previous value of 99 marks the cases whose result must not depend on it: a ramp that used it
// by mistake would miss the expected value by far. The damped cases give a real previous value
// instead.
TEST(ValueCurve, ValueAndScaledValuePerKind) {
    // The shared constant has a second target of 0, which doubling leaves at 0, so the scaled
    // result could not show that the target is scaled. With target 1 the two differ: (1.5 - 1) / 2
    // + 1 = 1.25, and scaled (1.5 - 2) / 2 + 2 = 1.75.
    CurveParams rampToOne = kRampThenDamped;
    rampToOne[6] = 1;
    // Target 1 for the same reason. From 2 at rate 1 over half a unit the plain value is (2 - 1) /
    // 1.5 + 1 = 5/3; scaled, the target is 2 and equals the previous value, so the curve stays at
    // 2.
    CurveParams twoDampedToOne = kDampedDamped;
    twoDampedToOne[6] = 1;
    struct Case {
        const char* what;
        std::uint32_t kind;
        CurveParams p;
        float previous, t, dt;
        float value;
        float scaledByTwo;  // by hand, every value parameter doubled, the previous value not
    };
    // Damped kinds show that scale leaves the previous value alone: kind 1 from 6 gives (6 - 2) /
    // 2 + 2 = 4, but scaled (6 - 4) / 2 + 4 = 5, not 8. For the smooth ramps, u = 0.25 becomes
    // 0.0625 * 2.5 = 0.15625, so kind 2 gives 1 + 4 * 0.15625 = 1.625.
    const Case cases[] = {
        {"0 linear: ramp 0.5", 0, kOneRamp, 99, 0.75f, 0.1f, 3, 6},
        {"0 linear: before the ramp", 0, kOneRamp, 99, 0.25f, 0.1f, 1, 2},
        {"0 linear: after the ramp", 0, kOneRamp, 99, 2, 0.1f, 5, 10},
        {"1 damped: a step after the start", 1, kDamped, 6, 2, 0.5f, 4, 5},
        {"2 smooth: ramp 0.25", 2, kOneRamp, 99, 0.625f, 0.1f, 1.625f, 3.25f},
        {"2 smooth: after the ramp", 2, kOneRamp, 99, 3, 0.1f, 5, 10},
        {"3 linear, linear: first ramp", 3, kTwoRamps, 99, 0.125f, 0.1f, 1.25f, 2.5f},
        {"3 linear, linear: second ramp", 3, kTwoRamps, 99, 1.25f, 0.1f, 1.75f, 3.5f},
        {"4 linear, damped: after t1", 4, rampToOne, 1.5f, 2, 0.5f, 1.25f, 1.75f},
        {"5 linear, smooth: first ramp", 5, kTwoRamps, 99, 0.125f, 0.1f, 1.25f, 2.5f},
        {"5 linear, smooth: second ramp", 5, kTwoRamps, 99, 1.25f, 0.1f, 1.84375f, 3.6875f},
        {"6 damped, linear: the ramp", 6, kDampedThenRamp, 99, 3.25f, 0.1f, 3, 6},
        {"6 damped, linear: ramp ended", 6, kDampedThenRamp, 99, 5, 0.1f, 6, 12},
        {"7 damped, damped: after t1", 7, twoDampedToOne, 2, 4, 0.5f, 5.0f / 3.0f, 2},
        {"8 damped, smooth: the ramp", 8, kDampedThenRamp, 99, 3.25f, 0.1f, 2.625f, 5.25f},
        {"8 damped, smooth: ramp ended", 8, kDampedThenRamp, 99, 5, 0.1f, 6, 12},
        {"9 smooth, linear: first ramp", 9, kTwoRamps, 99, 0.125f, 0.1f, 1.15625f, 2.3125f},
        {"9 smooth, linear: second ramp", 9, kTwoRamps, 99, 1.25f, 0.1f, 1.75f, 3.5f},
        {"10 smooth, damped: after t1", 10, rampToOne, 1.5f, 2, 0.5f, 1.25f, 1.75f},
        {"11 smooth, smooth: first ramp", 11, kTwoRamps, 99, 0.125f, 0.1f, 1.15625f, 2.3125f},
        {"11 smooth, smooth: second ramp", 11, kTwoRamps, 99, 1.25f, 0.1f, 1.84375f, 3.6875f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> bytes = curveBytes(c.kind, c.p);
        const S_EFFECT_CURVE* curve = asCurve(bytes);
        // The float comparison allows a few units in the last place, needed for results such as
        // 5/3 that have no exact float. The table comparison below can be exact, since both sides
        // run the same function on the same arguments.
        EXPECT_FLOAT_EQ(curve->value(c.previous, c.t, c.dt), c.value);
        EXPECT_FLOAT_EQ(curve->scaledValue(c.previous, c.t, 2, c.dt), c.scaledByTwo);
        // The table's rows are the ones the member functions use.
        EXPECT_EQ(mgfx::g_effectCurveOps[c.kind].value(curve, c.previous, c.t, c.dt),
                  curve->value(c.previous, c.t, c.dt));
    }
}

// At t = 0.75 the linear ramp is 2 * 0.75 - 1 = 0.5, and smoothstep keeps that midpoint: 0.25 * (3
// - 1) = 0.5. Each number on the way is exact in binary, so the result can be compared without a
// tolerance.
TEST(ValueCurve, SmoothRampAtHalfWayGivesHalfTheAmplitude) {
    const std::vector<std::uint8_t> bytes = curveBytes(2, {-1, 2, 1, 4});
    EXPECT_EQ(asCurve(bytes)->value(0, 0.75f, 0.1f), 1.0f + 4.0f / 2.0f);
}

// The step (t - dt, t] that holds a start begins from the start value and integrates only the
// part after it; damp(v, target, k, h) = (v - target) / (k h + 1) + target.
TEST(ValueCurve, DampedKindsAcrossTheStepThatHoldsTheirStart) {
    struct Case {
        const char* what;
        std::uint32_t kind;
        CurveParams p;
        float previous, t, dt;
        float value;
    };
    // Kind 4 at t = 1.5 with dt = 1 starts from the ramp at t, 4 * 0.75 = 3, not from the ramp at
    // t1, and damps over the 0.5 after t1: 3 / 2. Kind 7 at t = 3.5 runs its first phase over the
    // full dt of 1, not just the half before t1, and then damps over the half after it. At t = 4
    // with dt = 3.5 the first phase covers 3, since the step is cut at t0, and the second covers
    // 1.
    const Case cases[] = {
        {"1: before the start, the start value", 1, kDamped, 99, 0.5f, 0.25f, 10},
        {"1: at the start", 1, kDamped, 99, 1, 0.5f, 10},
        {"1: the step holds t0: 8 / 2 + 2", 1, kDamped, 99, 1.5f, 1, 6},
        {"1: the step begins at t0", 1, kDamped, 99, 1.5f, 0.5f, 6},
        {"1: the next step from the previous value", 1, kDamped, 6, 2, 0.5f, 4},
        {"4: before t1, the ramp", 4, kRampThenDamped, 99, 0.5f, 0.25f, 1},
        {"4: the step holds t1: from the ramp at t, 3 / 2", 4, kRampThenDamped, 99, 1.5f, 1, 1.5f},
        {"4: the next step", 4, kRampThenDamped, 1.5f, 2, 0.5f, 0.75f},
        {"6: before t0", 6, kDampedThenRamp, 99, 0.5f, 0.25f, 10},
        {"6: the step holds t0", 6, kDampedThenRamp, 99, 1.5f, 1, 6},
        {"6: the next step", 6, kDampedThenRamp, 6, 2, 0.5f, 4},
        {"6: the ramp has begun", 6, kDampedThenRamp, 99, 3.5f, 0.5f, 4},
        {"7: before t0", 7, kDampedDamped, 99, 0.5f, 0.25f, 10},
        {"7: the step holds t0: 8 / 2 + 2", 7, kDampedDamped, 99, 2, 2, 6},
        {"7: between t0 and t1", 7, kDampedDamped, 6, 2.5f, 0.5f, 2 + 4 / 1.5f},
        {"7: the step holds t1: 4 / 2 + 2, then 4 / 1.5", 7, kDampedDamped, 6, 3.5f, 1, 4 / 1.5f},
        {"7: after t1 only the second phase", 7, kDampedDamped, 2, 4, 0.5f, 2 / 1.5f},
        {"7: both phases in one step: 8 / 4 + 2, then 4 / 2", 7, kDampedDamped, 99, 4, 3.5f, 2},
        {"10: before t1, the smooth ramp", 10, kRampThenDamped, 99, 0.5f, 0.25f, 0.625f},
        {"10: the step holds t1: 3.375 / 2", 10, kRampThenDamped, 99, 1.5f, 1, 1.6875f},
        {"10: the next step", 10, kRampThenDamped, 1.6875f, 2, 0.5f, 0.84375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> bytes = curveBytes(c.kind, c.p);
        // Where the step holds the start, the 99 passed as previous must be dropped for the start
        // value; where the step lies after it, the given previous value must be used. The two rows
        // for kind 1 at t = 1.5 meet at the border, dt equal to the time since the start, and
        // still begin from the start value.
        EXPECT_FLOAT_EQ(asCurve(bytes)->value(c.previous, c.t, c.dt), c.value);
    }
    // Scaled: both phases in one step from 20 toward 4, then toward 0: 16 / 4 + 4, then 8 / 2.
    const std::vector<std::uint8_t> bytes = curveBytes(7, kDampedDamped);
    // The previous value 99 plays no part here, because the step reaches back past t0 and so
    // begins at the scaled start value, 20.
    EXPECT_FLOAT_EQ(asCurve(bytes)->scaledValue(99, 4, 2, 3.5f), 4);
}

// A curve stays active while its last phase runs, or for good when it ends above the margin. For
// ramps the end value is the sum of the base and amplitudes; for a damped last phase it is the
// last target alone.
TEST(ValueCurve, StillActive) {
    struct Case {
        const char* what;
        std::uint32_t kind;
        CurveParams p;
        float t;
        bool active;
    };
    // A linear ramp from 1 to 0 reaching 1 at t = 2.
    constexpr CurveParams rampToZero = {0.5f, 0.25f, 1, -1};
    // The margin is about 0.00119, so an end of 0.001 counts as zero and 0.002 does not. For kind
    // 1 the limit is 8 / 4 + 1 = 3, and t = 3 itself is already inactive because the test is
    // strictly less. With a rate of 0 the limit is 8 / 0, infinity, which no finite time reaches.
    // Kinds 4, 7 and 10 take the limit from the second phase: 8 / 2 + 1 = 5.
    const Case cases[] = {
        {"0: ramp to 0 still running", 0, rampToZero, 1.75f, true},
        {"0: ramp to 0 reaches 1", 0, rampToZero, 2, false},
        {"0: ramp to 0 past its end", 0, rampToZero, 3, false},
        {"0: ending at 0.001, below the margin", 0, {0.5f, 0.25f, 1, -0.999f}, 2, false},
        {"0: ending at 0.002", 0, {0.5f, 0.25f, 1, -0.998f}, 2, true},
        {"2: ramp to 0 reaches 1", 2, rampToZero, 2, false},
        {"2: ending at 1", 2, {0.5f, 0.25f, 0, 1}, 5, true},
        {"1: within eight time constants", 1, {1, 4, 10, 0}, 2.5f, true},
        {"1: eight time constants after t0", 1, {1, 4, 10, 0}, 3, false},
        {"1: a target above 0", 1, {1, 4, 10, 0.5f}, 3, true},
        {"1: a zero rate never settles", 1, {1, 0, 10, 0}, 1e30f, true},
        {"3: second ramp reaches 1", 3, {0, 1, -1, 1, 0, 1, -1}, 2, false},
        {"3: second ramp running", 3, {0, 1, -1, 1, 0, 1, -1}, 1.5f, true},
        {"3: ending above 0", 3, {0, 1, -1, 1, 0.5f, 1, -1}, 2, true},
        {"5", 5, {0, 1, -1, 1, 0, 1, -1}, 2, false},
        {"6", 6, {0, 1, -1, 1, 0, 1, -1}, 2, false},
        {"8", 8, {0, 1, -1, 1, 0, 1, -1}, 1.5f, true},
        {"9", 9, {0, 1, -1, 1, 0, 1, -1}, 2, false},
        {"11", 11, {0, 1, -1, 1, 0, 1, -1}, 2, false},
        {"4: within eight time constants of t1", 4, {0, 1, 1, 2, 0, 1, 0}, 4.5f, true},
        {"4: eight time constants after t1", 4, {0, 1, 1, 2, 0, 1, 0}, 5, false},
        {"7: eight time constants after t1", 7, {0, 1, 1, 2, 0, 1, 0}, 5, false},
        {"10: a second target above 0", 10, {0, 1, 1, 2, 0, 1, 1}, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> bytes = curveBytes(c.kind, c.p);
        EXPECT_EQ(asCurve(bytes)->stillActive(c.t), c.active);
    }
}

// A rate that makes k h + 1 zero is a data error: the value is infinite, nothing traps.
TEST(ValueCurve, BadRatesGiveNonFiniteValues) {
    // The step of 1 is cut to the 0.5 after t0, so the divisor is -2 * 0.5 + 1 = 0 and the value
    // is 8 / 0.
    const std::vector<std::uint8_t> negative = curveBytes(1, {1, -2, 10, 2});
    EXPECT_TRUE(std::isinf(asCurve(negative)->value(99, 1.5f, 1)));
    // At t = 3 the step of 1 lies wholly after both starts, so only the second phase runs: from
    // the previous value 5 with divisor -1 * 1 + 1 = 0.
    const std::vector<std::uint8_t> secondPhase = curveBytes(7, {0, 1, 0, -1, 10, 2, 0});
    EXPECT_FALSE(std::isfinite(asCurve(secondPhase)->value(5, 3, 1)));
}

// The begin and end hooks of the twelve kinds do nothing, so the flag is the only effect to
// observe. Each call is made twice to show that the second one changes nothing.
TEST(ValueCurve, BeginAndEndFollowTheFlag) {
    std::vector<std::uint8_t> bytes = curveBytes(0, kOneRamp);
    auto* curve = reinterpret_cast<S_EFFECT_CURVE*>(bytes.data());
    curve->begin();
    EXPECT_EQ(curve->begun, 1u);
    curve->begin();
    EXPECT_EQ(curve->begun, 1u);
    curve->end();
    EXPECT_EQ(curve->begun, 0u);
    curve->end();
    EXPECT_EQ(curve->begun, 0u);
    // A flag found set in the data counts as begun.
    curve->begun = 7;
    // begin returns early on any non-zero flag, so the 7 is kept and not normalised to 1. end then
    // clears it like any other set flag.
    curve->begin();
    EXPECT_EQ(curve->begun, 7u);
    curve->end();
    EXPECT_EQ(curve->begun, 0u);
}

// Each refused case is meant to break one rule while the others hold, so a failure points to the
// rule that was lost.
TEST(ValueCurve, CheckRefusesWhatTheOperationsCannotRead) {
    struct Case {
        const char* what;
        CurveRecord record;
        std::uint32_t available;  // 0: the record's length
        bool accepted;
    };
    auto plan = [](std::uint32_t kind) {
        CurveRecord r;
        r.kind = kind;
        return r;
    };
    // The size word and the length of the record are set together, so a refusal comes from the
    // kind's minimum and not from a size that runs past the bytes.
    auto sized = [](std::uint32_t kind, std::uint32_t size) {
        CurveRecord r;
        r.kind = kind;
        r.size = size;
        r.recordBytes = size;
        return r;
    };
    // A size above the minimum is accepted, as with kind 3 in 48 bytes, while 28 is below the 32
    // of kind 0 and 32 below the 44 of kind 3. With 31 bytes available the size word of 32 is too
    // large; with 15 the check stops before it reads the head.
    const Case cases[] = {
        {"kind 0, 32 bytes", plan(0), 0, true},
        {"kind 2, 32 bytes", plan(2), 0, true},
        {"kind 11, 44 bytes", plan(11), 0, true},
        {"kind 3 in 48 bytes", sized(3, 48), 0, true},
        {"kind 12", plan(12), 0, false},
        {"kind 0xFFFFFFFF", plan(0xFFFFFFFFu), 0, false},
        {"kind 0 of 28 bytes", sized(0, 28), 0, false},
        {"kind 3 of 32 bytes", sized(3, 32), 0, false},
        {"size past the bytes", plan(0), 31, false},
        {"no head", plan(0), 15, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> bytes = z64test::curveRecord(c.record);
        // The explicit counts, 31 and 15, only claim fewer bytes than the vector holds, so these
        // cases never read outside it.
        const std::uint32_t available =
            c.available != 0 ? c.available : static_cast<std::uint32_t>(bytes.size());
        EXPECT_EQ(mgfx::checkEffectCurve(bytes.data(), available), c.accepted);
    }
    const std::vector<std::uint8_t> bytes = z64test::curveRecord(plan(0));
    EXPECT_FALSE(mgfx::checkEffectCurve(nullptr, 32));
    // Vector storage is aligned for at least 4 bytes, so the copy at offset 2 is misaligned. Its
    // content is the accepted kind 0 record, which leaves alignment as the only reason to refuse
    // it.
    std::vector<std::uint8_t> shifted(bytes.size() + 2);
    std::copy(bytes.begin(), bytes.end(), shifted.begin() + 2);
    EXPECT_FALSE(mgfx::checkEffectCurve(shifted.data() + 2, 32));
}

// An operator record embeds its curve at byte 32.
TEST(ValueCurve, EmbeddedCurveInsideItsParent) {
    z64test::ParticleBlockWriter parent;
    // These 32 bytes stand for the parent's own fields; the curve placed next therefore starts at
    // byte 32.
    parent.reserve(32);
    CurveRecord record;
    record.kind = 0;
    record.p = kOneRamp;
    z64test::placeCurve(parent, record);
    // Taken after the record is complete, since adding bytes could move the storage. The last
    // check reads the changed kind through this same pointer.
    const std::uint8_t* bytes = parent.bytes().data();
    const auto size = static_cast<std::uint32_t>(parent.size());
    EXPECT_TRUE(mgfx::checkEmbeddedEffectCurve(bytes, size, 32));
    EXPECT_EQ(mgfx::embeddedCurveValue(bytes, 32, 99, 0.75f, 0.1f), 3.0f);
    // The curve's 32 bytes do not fit a 60-byte parent, nor does any curve start past it.
    EXPECT_FALSE(mgfx::checkEmbeddedEffectCurve(bytes, 60, 32));
    // An offset past the end has to be refused before the remaining length is formed, because size
    // - (size + 4) would wrap to a huge unsigned count.
    EXPECT_FALSE(mgfx::checkEmbeddedEffectCurve(bytes, size, size + 4));
    // Byte 4 of the curve is its kind word, and 12 is the first value outside the table. The same
    // parent and offset passed above, so the kind alone causes the refusal.
    parent.putWord(32 + 4, 12);
    EXPECT_FALSE(mgfx::checkEmbeddedEffectCurve(bytes, size, 32));
}

}  // namespace value_curve_test
