// The scalar section: every opcode against the table record, the draws, the wraps, the field
// reads outside their context and the rebinds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/effect/particle/effect_program.h"
#include "gfx/effect/particle/effect_program_test_support.h"
#include "gfx/effect/particle/effect_random.h"
#include "gfx/effect/particle/particle_emitter.h"
#include "gfx/model/gfx_math.h"
#include "testing/effect_random_reset.h"

namespace effect_program_scalar_test {

using namespace effect_program_test;
using namespace z64test;
using S = ExprScalar;
using V = ExprVector;

// Assembles scalar expression trees, runs them against a table record and checks both the value
// and, where it matters, how far the random generator moved. scalarCases feeds the table test,
// which covers the opcodes apart from the two noise ops; the tests after it take up noise,
// wrapping, bounds, rebinding and block selection one at a time. The generator's state is global,
// so a test that counts draws resets the seed first and then compares the state with the expected
// number of steps. Most values are compared exactly, with inputs chosen so that the float
// arithmetic has no rounding to forgive.
ExprNode c(float v) { return exprConst(v); }
ExprNode s(S op, std::vector<ExprArg> args) { return exprScalar(op, std::move(args)); }
ExprNode vc(float x, float y, float z, float w) { return exprVectorConst(x, y, z, w); }
// Operands go in stream order: X, the multiplier 1, the term count, then a = 2 for the sine and b
// = 3 for the cosine.
ExprNode waves(float x, std::int32_t n) {
    return s(S::Waves, {c(x), exprFloat(1.0f), exprInt(n), exprFloat(2.0f), exprFloat(3.0f)});
}

struct ScalarCase {
    const char* name;
    ExprNode node;
    float want;
    // 0 asks for exact equality. The cases that set it involve a sine, cosine, tangent,
    // exponential or logarithm, whose last bits are not pinned down.
    float tolerance = 0.0f;
};

std::vector<ScalarCase> scalarCases() {
    const float e = std::exp(1.0f);
    float sine, cosine;
    // The expected waves start from the same fast sine and cosine as the evaluator, so the
    // approximation error cancels out and the comparison can be exact.
    fastSinCos(0.5f, &sine, &cosine);
    // The first term is 3 cos + 2 sin at 0.5; the second has half the amplitude at the doubled
    // angle, written out with the double-angle identities.
    const float twoTerms =
        3.0f * cosine + 2.0f * sine +
        0.5f * (3.0f * (2.0f * cosine * cosine - 1.0f) + 2.0f * (2.0f * sine * cosine));
    // X below 1 picks 10, X from 1 up to but not including 3 picks 30, and anything else goes to
    // the block's default.
    const std::vector<ExprEntry> steps = {{exprFloat(1.0f), c(10.0f)}, {exprFloat(3.0f), c(30.0f)}};
    const std::vector<ExprEntry> nodeSteps = {{c(1.0f), c(10.0f)}, {c(3.0f), c(30.0f)}};
    // A count of 3, then the knots (0, 1), (2, 5) and (4, 4). The uneven heights tell a wrong
    // segment from the right one.
    const std::vector<ExprArg> knots = {exprWord(3),     exprFloat(0.0f), exprFloat(1.0f),
                                        exprFloat(2.0f), exprFloat(5.0f), exprFloat(4.0f),
                                        exprFloat(4.0f)};
    auto linear = [&](float x) {
        std::vector<ExprArg> args{c(x)};
        args.insert(args.end(), knots.begin(), knots.end());
        return s(S::Linear, args);
    };
    // Two segments from x0 = 1: up to 2 with coefficients 1, 1, 0, 0, up to 4 with 10, 0, 1, 1,
    // and then the tail 100. X = 1.5 gives 1 + 0.5 = 1.5, and X = 4 already belongs to the tail.
    auto cubic = [&](float x) {
        std::vector<ExprArg> args{c(x), exprWord(2), exprFloat(1.0f)};
        for (float f : {2.0f, 1.0f, 1.0f, 0.0f, 0.0f, 4.0f, 10.0f, 0.0f, 1.0f, 1.0f, 100.0f})
            args.push_back(exprFloat(f));
        return s(S::Cubic, args);
    };
    // The record holds age 2 and lifetime 4, which explains the field products: op 33 is 4 * 2 * 2
    // / (4 * 2) = 2 and op 34 is 4 * 2 * 2 * 2 / (2 * 2 * 2) = 4. Vector operands carry stray w
    // values such as 100, so a result that took w into account would be wrong.
    return {
        {"0 constant", c(1.5f), 1.5f},
        {"1 field", exprField(kAge), 2.0f},
        {"2 random, b = 0", s(S::Random, {exprFloat(3.0f), exprFloat(0.0f)}), 3.0f},
        {"5 cell", s(S::Cell, {c(3.0f), s(S::Multiply, {exprField(0), exprField(0)})}), 9.0f},
        {"5 cell is 4 bytes", s(S::Cell, {c(3.0f), s(S::Add, {exprField(0), exprField(4)})}), 3.0f},
        {"6 arguments",
         s(S::Arguments,
           {exprWord(3), c(1.0f), c(2.0f), c(3.0f), s(S::Subtract, {exprField(8), exprField(0)})}),
         2.0f},
        {"6 unused argument is 0",
         s(S::Arguments, {exprWord(1), c(1.0f), s(S::Add, {exprField(28), exprField(32)})}), 0.0f},
        {"7 negate", s(S::Negate, {c(2.0f)}), -2.0f},
        {"8 wrap by |Y|", s(S::Wrap, {c(5.0f), c(-2.0f)}), 1.0f},
        {"9 wrap -0.5 by 2", s(S::WrapBy, {c(-0.5f), exprFloat(2.0f)}), 1.5f},
        {"9 wrap 4 by 2", s(S::WrapBy, {c(4.0f), exprFloat(2.0f)}), 0.0f},
        {"10 add", s(S::Add, {c(1.5f), c(2.0f)}), 3.5f},
        {"11 add constant", s(S::AddConstant, {exprField(kAge), exprFloat(0.5f)}), 2.5f},
        {"12 subtract", s(S::Subtract, {c(5.0f), c(2.0f)}), 3.0f},
        {"13 multiply", s(S::Multiply, {c(3.0f), c(4.0f)}), 12.0f},
        {"14 multiply constant", s(S::MultiplyConstant, {c(3.0f), exprFloat(0.5f)}), 1.5f},
        {"15 divide", s(S::Divide, {c(1.0f), c(4.0f)}), 0.25f},
        {"15 divide by exactly 0", s(S::Divide, {c(3.0f), c(0.0f)}), 3.0f / 1.1754944e-38f},
        {"15 divide by -0", s(S::Divide, {c(3.0f), c(-0.0f)}), 3.0f / 1.1754944e-38f},
        {"16 sum", s(S::Sum, {exprWord(3), c(1.0f), c(2.0f), c(3.0f)}), 6.0f},
        {"16 sum of n = 0 is the first", s(S::Sum, {exprWord(0), c(5.0f)}), 5.0f},
        {"17 product", s(S::Product, {exprWord(3), c(2.0f), c(3.0f), c(4.0f)}), 24.0f},
        {"17 product of n = 1", s(S::Product, {exprWord(1), c(7.0f)}), 7.0f},
        {"18 square", s(S::Square, {c(3.0f)}), 9.0f},
        {"19 cube", s(S::Cube, {c(-2.0f)}), -8.0f},
        {"20 polynomial of 6",
         s(S::Polynomial, {exprWord(6), c(2.0f), exprFloat(1), exprFloat(2), exprFloat(3),
                           exprFloat(4), exprFloat(5), exprFloat(6)}),
         321.0f},
        {"20 polynomial of 1", s(S::Polynomial, {exprWord(1), c(2.0f), exprFloat(7)}), 7.0f},
        {"20 polynomial of 0 reads c0", s(S::Polynomial, {exprWord(0), c(2.0f), exprFloat(7)}),
         7.0f},
        {"21 sqrt", s(S::Sqrt, {c(16.0f)}), 4.0f},
        {"22 sine of 0", s(S::Sin, {c(0.0f)}), 0.0f},
        {"22 sine", s(S::Sin, {c(mgfx::kFastHalfPi)}), 1.0f, 2e-5f},
        {"23 cosine of 0", s(S::Cos, {c(0.0f)}), 1.0f},
        {"23 cosine", s(S::Cos, {c(mgfx::kFastPi)}), -1.0f, 2e-5f},
        {"24 tangent", s(S::Tan, {c(1.0f)}), std::tan(1.0f), 1e-6f},
        {"25 exponential", s(S::Exp, {c(1.0f)}), e, 1e-6f},
        {"26 logarithm", s(S::Log, {c(e)}), 1.0f, 1e-6f},
        {"27 conditional at X = 0 takes the body", s(S::Conditional, {c(0.0f), exprBody(c(7.0f))}),
         7.0f},
        {"27 conditional below 0", s(S::Conditional, {c(-1.0f), exprBody(c(7.0f))}), 0.0f},
        {"27 conditional at -0", s(S::Conditional, {c(-0.0f), exprBody(c(7.0f))}), 7.0f},
        {"28 select", s(S::Select, {exprField(kAge), exprBlock(steps, c(99.0f))}), 30.0f},
        {"28 select below the first", s(S::Select, {c(0.5f), exprBlock(steps, c(99.0f))}), 10.0f},
        {"28 select on a threshold goes on", s(S::Select, {c(1.0f), exprBlock(steps, c(99.0f))}),
         30.0f},
        {"28 select above every threshold", s(S::Select, {c(3.0f), exprBlock(steps, c(99.0f))}),
         99.0f},
        {"28 select of no entries", s(S::Select, {c(3.0f), exprBlock({}, c(98.0f))}), 98.0f},
        {"29 node select", s(S::SelectByNodes, {c(2.0f), exprBlock(nodeSteps, c(99.0f))}), 30.0f},
        {"29 node select default", s(S::SelectByNodes, {c(5.0f), exprBlock(nodeSteps, c(99.0f))}),
         99.0f},
        {"30 linear before the first knot", linear(-1.0f), 1.0f},
        {"30 linear on the first knot", linear(0.0f), 1.0f},
        {"30 linear on a knot", linear(2.0f), 5.0f},
        {"30 linear between knots", linear(3.0f), 4.5f},
        {"30 linear on the last knot", linear(4.0f), 4.0f},
        {"30 linear past the last knot", linear(9.0f), 4.0f},
        {"31 cubic before x0", cubic(0.5f), 1.0f},
        {"31 cubic in the first segment", cubic(1.5f), 1.5f},
        {"31 cubic in the second segment", cubic(3.0f), 12.0f},
        {"31 cubic past the last segment", cubic(4.0f), 100.0f},
        {"32 three fields", s(S::Fields3, {exprWord(kAge), exprWord(kLifetime), exprWord(kAge)}),
         4.0f},
        {"33 five fields",
         s(S::Fields5, {exprWord(kAge), exprWord(kLifetime), exprWord(kAge), exprWord(kAge),
                        exprWord(kLifetime)}),
         2.0f},
        {"34 seven fields",
         s(S::Fields7, {exprWord(kAge), exprWord(kLifetime), exprWord(kAge), exprWord(kAge),
                        exprWord(kAge), exprWord(kAge), exprWord(kAge)}),
         4.0f},
        {"35 max", s(S::Max, {c(1.0f), c(2.0f)}), 2.0f},
        {"36 max constant", s(S::MaxConstant, {c(1.0f), exprFloat(3.0f)}), 3.0f},
        {"37 min", s(S::Min, {c(1.0f), c(2.0f)}), 1.0f},
        {"38 min constant", s(S::MinConstant, {c(5.0f), exprFloat(3.0f)}), 3.0f},
        {"39 length", s(S::Length, {vc(3, 4, 0, 100)}), 5.0f},
        {"40 squared length", s(S::LengthSquared, {vc(3, 4, 12, 9)}), 169.0f},
        {"41 dot", s(S::Dot, {vc(1, 2, 3, 100), vc(4, 5, 6, 100)}), 32.0f},
        {"42 distance", s(S::Distance, {vc(1, 2, 3, 0), vc(4, 6, 3, 9)}), 5.0f},
        {"43 squared distance", s(S::DistanceSquared, {vc(1, 2, 3, 0), vc(4, 6, 3, 9)}), 25.0f},
        {"44 statement, then X",
         s(S::Then, {exprStatement(ExprStatement::SetV1, {exprVector(V::Copy, {vc(3, 4, 0, 0)})}),
                     s(S::Length, {exprVector(V::V1)})}),
         5.0f},
        {"45 self-relative", s(S::SelfRelative, {exprWord(kToPosition), exprField(4)}), 2.0f},
        {"45 self-relative to the end of the record",
         s(S::SelfRelative, {exprWord(kToPosition), exprField(kLast - kPosition)}), 8.5f},
        {"45 self-relative, past the end of the record",
         s(S::SelfRelative, {exprWord(kToPosition), exprField(kRecordBytes - kPosition)}), 0.0f},
        {"46 one wave", waves(0.0f, 1), 3.0f},
        {"46 three waves", waves(0.0f, 3), 5.25f},
        {"46 two waves", waves(0.5f, 2), twoTerms},
        {"47 pointer", s(S::Pointer, {exprWord(kSlot), exprField(0)}), kSecondValue},
        {"47 null slot gives 0", s(S::Pointer, {exprWord(kEmptySlot), c(9.0f)}), 0.0f},
        {"47 undeclared slot gives 0", s(S::Pointer, {exprWord(kAge), c(9.0f)}), 0.0f},
    };
}

TEST(EffectProgramScalar, EveryOpcodeAsATable) {
    // Generator and registers are global, so they are put into a known state before the table
    // runs.
    z64test::resetEffectRandom(1);
    mgfx::beginProgram();
    clearRegisters();
    const TableRecord table;
    // Marks the opcodes the table reaches, so a case that goes missing is reported by number.
    std::vector<bool> seen(48, false);
    for (const ScalarCase& k : scalarCases()) {
        SCOPED_TRACE(k.name);
        seen[k.node.op] = true;
        const float got = runScalar(k.node, table.context());
        // The tolerance doubles as the switch between exact and approximate comparison.
        if (k.tolerance == 0.0f) {
            EXPECT_EQ(got, k.want);
        } else {
            EXPECT_NEAR(got, k.want, k.tolerance);
        }
    }
    // 3 and 4 (noise) have their own test.
    for (std::uint32_t op = 0; op < 48; ++op)
        if (op != 3 && op != 4) {
            EXPECT_TRUE(seen[op]) << "opcode " << op;
        }
}

// Every draw is one step, also when its spread is 0.
TEST(EffectProgramScalar, RandomTakesOneStepEvenWithoutSpread) {
    const TableRecord table;
    z64test::resetEffectRandom(1);
    EXPECT_EQ(runScalar(s(S::Random, {exprFloat(0.25f), exprFloat(0.0f)}), table.context()), 0.25f);
    // One step multiplies the state by 69069 and adds 1, so seed 1 becomes 69070.
    EXPECT_EQ(mgfx::effectRandomState(), 69070u);
    // From seed 69070 the next draw is u = (69070 * 69069 + 1) >> 16 over 65535.
    const std::uint32_t next = 69070u * 69069u + 1u;
    // The top 16 bits are 7257, so u is about 0.1107 and the draw of 1 with spread 2 comes out
    // near -0.557.
    const float u = static_cast<float>(next >> 16) / 65535.0f;
    EXPECT_EQ(runScalar(s(S::Random, {exprFloat(1.0f), exprFloat(2.0f)}), table.context()),
              1.0f + (2.0f * u - 1.0f) * 2.0f);
    EXPECT_EQ(mgfx::effectRandomState(), next);
}

TEST(EffectProgramScalar, NoiseSumsOfTheScaledValue) {
    z64test::resetEffectRandom(1);
    mgfx::beginProgram();
    const TableRecord table;
    // Reads 2 from the record, which is why the expected calls use 0.3 * 2.
    const ExprNode x = exprField(kAge);
    // Compares with a direct call of the sum, so it checks the scaling and the operand order, not
    // the noise values themselves.
    EXPECT_EQ(runScalar(s(S::Noise, {x, exprFloat(0.3f), exprInt(3)}), table.context()),
              mgfx::valueNoiseSum(0.3f * 2.0f, 3));
    EXPECT_EQ(runScalar(s(S::NoiseSigned, {x, exprFloat(0.3f), exprInt(2)}), table.context()),
              mgfx::valueNoiseSumSigned(0.3f * 2.0f, 2));
    // A count of 0 adds no octaves, and the sum is 0.
    EXPECT_EQ(runScalar(s(S::Noise, {x, exprFloat(0.3f), exprInt(0)}), table.context()), 0.0f);
    // A count from the data stops at 32 octaves, which hold all a float can.
    EXPECT_EQ(runScalar(s(S::Noise, {x, exprFloat(0.3f), exprInt(0x7FFFFFFF)}), table.context()),
              mgfx::valueNoiseSum(0.3f * 2.0f, 32));
    // The waves share that limit. Without it this count would mean about two thousand million
    // passes through the loop.
    EXPECT_EQ(runScalar(waves(0.5f, 0x7FFFFFFF), table.context()),
              runScalar(waves(0.5f, 32), table.context()));
}

// One remainder into [0, |period|): no loop, whatever the quotient.
TEST(EffectProgramScalar, WrapIsOneRemainder) {
    const TableRecord table;
    struct Wrap {
        float x, period, want;
    };
    // The pairs cover negative values, exact multiples, negative periods, zero and non-finite
    // operands, and quotients far beyond what an integer or even a float can hold: 1e38 by 1e-38
    // has a quotient near 1e76.
    const Wrap cases[] = {
        {-0.5f, 2.0f, 1.5f},
        {4.0f, 2.0f, 0.0f},
        {-2.0f, 2.0f, 0.0f},
        {2.5f, -2.0f, 0.5f},
        {7.25f, 2.0f, 1.25f},
        {1e30f, 3.0f, std::fmod(1e30f, 3.0f)},
        {-1e-8f, 1.0f, 0.0f},  // 1 - 1e-8 rounds to the period itself
        {3.0f, 0.0f, 0.0f},
        {3.0f, -0.0f, 0.0f},
        {3.0f, INFINITY, 0.0f},
        {3.0f, NAN, 0.0f},
        {INFINITY, 2.0f, 0.0f},
        {NAN, 2.0f, 0.0f},
        {1e38f, 1e-38f, std::fmod(1e38f, 1e-38f)},
    };
    for (const Wrap& w : cases) {
        SCOPED_TRACE(::testing::Message() << w.x << " by " << w.period);
        // Ops 8 and 9 differ in where the period comes from, so both are held to the same result.
        const float byConstant =
            runScalar(s(S::WrapBy, {c(w.x), exprFloat(w.period)}), table.context());
        const float byNode = runScalar(s(S::Wrap, {c(w.x), c(w.period)}), table.context());
        EXPECT_EQ(byConstant, w.want);
        EXPECT_EQ(byNode, w.want);
        // Equality treats -0 and 0 as the same, so the sign bit is checked separately. The case of
        // -2 by 2 needs this, since its raw remainder is -0.
        EXPECT_FALSE(std::signbit(byConstant));
        // The result stays strictly below the period. A zero or NaN period has no such bound, so 1
        // stands in, and the expected 0 passes.
        EXPECT_LT(byConstant, std::fabs(w.period) > 0 ? std::fabs(w.period) : 1.0f);
    }
}

// A read of n bytes at o is inside when o + n <= size; anything else is 0, also past 2^32.
TEST(EffectProgramScalar, FieldReadsOutsideTheContextGiveZero) {
    const TableRecord table;
    const mgfx::S_EXPR_CONTEXT context = table.context();
    // The last offset where a 4-byte read still fits.
    EXPECT_EQ(runScalar(exprField(kLast), context), 8.5f);
    // kLast + 1 overruns by one byte. 0xFFFFFFFC + 4 is 0 in 32-bit arithmetic and would look like
    // a read inside the record, so the bounds check must not wrap.
    for (std::uint32_t o : {kLast + 1, kRecordBytes, kRecordBytes + 4, 0xFFFFFFFCu, 0xFFFFFFFFu}) {
        EXPECT_EQ(runScalar(exprField(o), context), 0.0f) << o;
        // The outside field is a factor of the numerator, so the result is 0 / 2. As the third
        // operand it would be the divisor.
        EXPECT_EQ(runScalar(s(S::Fields3, {exprWord(kAge), exprWord(o), exprWord(kAge)}), context),
                  0.0f)
            << o;
    }
    // An empty context has no bytes, so even offset 0 is outside.
    EXPECT_EQ(runScalar(exprField(0), mgfx::S_EXPR_CONTEXT{}), 0.0f);
    const float cell = 6.5f;
    EXPECT_EQ(runScalar(exprField(0), exprValueContext(cell)), 6.5f);
    // One byte into a 4-byte value, a float read already runs past the end.
    EXPECT_EQ(runScalar(exprField(1), exprValueContext(cell)), 0.0f);
    EXPECT_EQ(runScalar(exprField(4), exprValueContext(cell)), 0.0f);
}

// Self-relative targets outside the record, and slots the record does not answer, give an
// empty context (reads 0); a null slot's node is 0 even when its child is a constant.
TEST(EffectProgramScalar, RebindsStayInsideTheirRecords) {
    TableRecord table;
    // Taken once and used throughout: the context refers to the record's bytes, so the later
    // changes to the slot show through it.
    const mgfx::S_EXPR_CONTEXT context = table.context();
    table.record.putSelfRelative(kToPosition, kRecordBytes);  // just past the end
    // A failed self-relative rebind leaves the child with nothing to read but does not replace its
    // value, so the constant survives.
    EXPECT_EQ(runScalar(s(S::SelfRelative, {exprWord(kToPosition), c(4.0f)}), context), 4.0f);
    EXPECT_EQ(runScalar(s(S::SelfRelative, {exprWord(kToPosition), exprField(0)}), context), 0.0f);
    // A negative target lies before the record, where a check of the upper end alone would let it
    // pass.
    table.record.putSelfRelative(kToPosition, -4);
    EXPECT_EQ(runScalar(s(S::SelfRelative, {exprWord(kToPosition), exprField(0)}), context), 0.0f);
    table.record.putSelfRelative(kToPosition, kPosition + 1);  // not 4-byte aligned
    EXPECT_EQ(runScalar(s(S::SelfRelative, {exprWord(kToPosition), exprField(0)}), context), 0.0f);
    // Here the slot itself does not fit: just two of its four bytes are inside, so there is no
    // offset to follow.
    EXPECT_EQ(runScalar(s(S::SelfRelative, {exprWord(kRecordBytes - 2), exprField(0)}), context),
              0.0f);
    // The rebound record ends where the outer one does.
    table.record.putSelfRelative(kToPosition, kInteger);
    // Offset 4 from the new base is the last float, 8.5, and offset 8 is past the end. If the
    // outer size were carried over without being reduced, the second read would leave the record.
    EXPECT_EQ(runScalar(s(S::SelfRelative, {exprWord(kToPosition), exprField(4)}), context), 8.5f);
    EXPECT_EQ(runScalar(s(S::SelfRelative, {exprWord(kToPosition), exprField(8)}), context), 0.0f);
    // No follow function, or a slot past the record: nothing is followed.
    const mgfx::S_EXPR_CONTEXT plain{context.base, context.size, nullptr};
    EXPECT_EQ(runScalar(s(S::Pointer, {exprWord(kSlot), c(9.0f)}), plain), 0.0f);
    // The constant child shows that the slot was followed: the value passes through, where an
    // unanswered slot gives 0.
    EXPECT_EQ(runScalar(s(S::Pointer, {exprWord(kSlot), c(9.0f)}), context), 9.0f);
    EXPECT_EQ(runScalar(s(S::Pointer, {exprWord(kRecordBytes), c(9.0f)}), context), 0.0f);
    // The slot is found through a rebound context too.
    table.record.putSelfRelative(kToPosition, kSlot);
    // The word after the pointer op is 0, the slot's offset from the rebound base and not from the
    // start of the record. The owner must still recognise the slot for this to reach the second
    // record.
    EXPECT_EQ(runScalar(s(S::SelfRelative,
                          {exprWord(kToPosition), s(S::Pointer, {exprWord(0), exprField(0)})}),
                        context),
              kSecondValue);
}

// The walk under a null slot still moves the generator, as it would with a record.
TEST(EffectProgramScalar, NullSlotStillWalksItsChild) {
    const TableRecord table;
    z64test::resetEffectRandom(1);
    // The draw's value is thrown away in favour of 0, yet the state below has moved by one step
    // from seed 1.
    EXPECT_EQ(runScalar(s(S::Pointer,
                          {exprWord(kEmptySlot), s(S::Random, {exprFloat(1.0f), exprFloat(1.0f)})}),
                        table.context()),
              0.0f);
    EXPECT_EQ(mgfx::effectRandomState(), 69070u);
}

// The outer cursor ends behind the block whichever branch runs; thresholds are evaluated up to
// the matching one and only the chosen branch runs (the draws count the evaluations).
TEST(EffectProgramScalar, BlockSelectEvaluatesOnlyTheChosenBranch) {
    const TableRecord table;
    // A draw with no spread has a fixed value and still advances the generator, so it works as a
    // counter for evaluations.
    const ExprNode one = s(S::Random, {exprFloat(1.0f), exprFloat(0.0f)});
    const ExprNode five = s(S::Random, {exprFloat(5.0f), exprFloat(0.0f)});
    struct Pick {
        float x, want;
        int draws;
    };
    // At 0 the first threshold matches and nothing is drawn. At 1.5 the second threshold costs one
    // draw and its branch two more, giving 2 + 0.5. At 9 that threshold is drawn, does not match,
    // and the default gives 30 + 0.5.
    for (const Pick& p : {Pick{0.0f, 10.5f, 0}, Pick{1.5f, 2.5f, 3}, Pick{9.0f, 30.5f, 1}}) {
        SCOPED_TRACE(p.x);
        z64test::resetEffectRandom(1);
        const ExprNode select =
            s(S::SelectByNodes,
              {c(p.x), exprBlock({{c(1.0f), c(10.0f)}, {five, s(S::Add, {one, one})}}, c(30.0f))});
        // The 0.5 lies directly behind the block in the stream, so it is added correctly only if
        // the select leaves the cursor at the block's end.
        EXPECT_EQ(runScalar(s(S::Add, {select, c(0.5f)}), table.context()), p.want);
        // Too many steps would mean that a branch not chosen was run, too few that a threshold was
        // skipped.
        EXPECT_EQ(mgfx::effectRandomState(), seedAfter(1, p.draws));
    }
}

// The three kinds of context a program meets: a particle, an emitter and a single value.
TEST(EffectProgramScalar, ReadsParticleEmitterAndValueRecords) {
    // Age 1.5 over lifetime 6 gives 0.25, and the velocity (0, 4, 0) has length 4.
    const ExprContextRecord particle = exprParticleRecord(1.5f, 6.0f, {1, 2, 3, 1}, {0, 4, 0, 0});
    const ExprParticleLayout layout;
    EXPECT_EQ(runScalar(s(S::Divide, {exprField(layout.age), exprField(layout.lifetime)}),
                        particle.context()),
              0.25f);
    EXPECT_EQ(runScalar(s(S::Length, {exprVector(V::Field, {exprWord(layout.velocity)})}),
                        particle.context()),
              4.0f);
    // The last float of the layout is inside and holds 0, while the read at layout.size is outside
    // and gives 0 by the bounds rule.
    EXPECT_EQ(runScalar(exprField(layout.size - 4), particle.context()), 0.0f);
    EXPECT_EQ(runScalar(exprField(layout.size), particle.context()), 0.0f);

    using Emitter = mgfx::S_PARTICLE_EMITTER;
    const ExprContextRecord emitter = exprEmitterRecord(0.5f, 30.0f, {7.0f, 8.0f});
    // Offsets come from offsetof, so the test follows the struct if its members move. The product
    // of 0.5 and 30 is 15.
    EXPECT_EQ(runScalar(s(S::Multiply, {exprField(offsetof(Emitter, rate)),
                                        exprField(offsetof(Emitter, elapsed))}),
                        emitter.context()),
              15.0f);
    // The second parameter sits one float behind the first.
    EXPECT_EQ(runScalar(exprField(offsetof(Emitter, params) + 4), emitter.context()), 8.0f);
    // The first offset past the emitter's default bytes, which the context treats as outside.
    EXPECT_EQ(runScalar(exprField(Emitter::kDefaultBytes), emitter.context()), 0.0f);

    const float cell = -3.0f;
    EXPECT_EQ(runScalar(s(S::Square, {exprField(0)}), exprValueContext(cell)), 9.0f);
}

}  // namespace effect_program_scalar_test
