// Arithmetic, bitwise operations, equality, ordering and truth on values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "ops.h"
#include "ops_test_support.h"
#include "value.h"

namespace {

using sq::ArithOp;
using sq::BitOp;
using sq::CompareOp;
using sq::Value;

// Runs the value operations of namespace sq over tables of operands and expected results. Fallible
// operations return a bool, write their result through an out parameter and leave a message in
// OpError, so a row checks either the result or the text. Equality and truth cannot fail and hand
// back their answer directly. Of the operations called here, arith is the one that takes the
// fixture's vm. The tests share no state with each other beyond the two integer limits below,
// which mark where 32-bit results wrap.
constexpr std::int32_t kOpsArithMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kOpsArithMax = std::numeric_limits<std::int32_t>::max();

class OpsArithTest : public sq_test::OpsTestBase {};

// An integer row. For an overflowing operation, expected holds what is left after reduction to 32
// bits, not the mathematical value.
struct OpsArithIntCase {
    ArithOp op;
    std::int32_t a;
    std::int32_t b;
    std::int32_t expected;
};

// Overflow is not an error for integers: each row must succeed and stay an integer.
TEST_F(OpsArithTest, IntegerRowsWrapAndFollowTheSignRules) {
    // 65536 * 65536 is 2^32, which leaves 0, and 2147483647 * 2 is 4294967294, which reads as -2.
    // Quotients truncate toward zero (-7 / 2 is -3) and a remainder takes the sign of the dividend
    // (-7 % 3 is -1, 7 % -3 is 1). The minimum divided by -1 has no int32 result and is undefined
    // in plain C++; here it must wrap back to the minimum with remainder 0.
    const OpsArithIntCase cases[] = {
        {ArithOp::Add, kOpsArithMax, 1, kOpsArithMin},
        {ArithOp::Sub, kOpsArithMin, 1, kOpsArithMax},
        {ArithOp::Mul, 65536, 65536, 0},
        {ArithOp::Mul, 2147483647, 2, -2},
        {ArithOp::Div, 7, 2, 3},
        {ArithOp::Div, -7, 2, -3},
        {ArithOp::Div, 7, -2, -3},
        {ArithOp::Div, -7, -2, 3},
        {ArithOp::Mod, 7, 3, 1},
        {ArithOp::Mod, -7, 3, -1},
        {ArithOp::Mod, 7, -3, 1},
        {ArithOp::Mod, -7, -3, -1},
        {ArithOp::Div, kOpsArithMin, -1, kOpsArithMin},
        {ArithOp::Mod, kOpsArithMin, -1, 0},
        {ArithOp::Div, 5, -1, -5},
        {ArithOp::Mod, 5, -1, 0},
        {ArithOp::Div, 0, 5, 0},
    };
    for (const auto& c : cases) {
        Value out;
        sq::OpError err;
        ASSERT_TRUE(sq::arith(*vm, c.op, I(c.a), I(c.b), out, err)) << err.text;
        // The type is asserted before asInteger so that a float result fails here instead of being
        // read as an integer.
        ASSERT_TRUE(out.is(sq::Type::Integer));
        EXPECT_EQ(out.asInteger(), c.expected)
            << c.a << " op " << static_cast<int>(c.op) << " " << c.b;
    }
}

// Ties Div and Mod together: if the two rounded in different directions, single rows could still
// look plausible but this identity would break.
TEST_F(OpsArithTest, QuotientTimesDivisorPlusRemainderGivesTheDividend) {
    // Zero is left out because integer division by it is an error. Both limits are in, so the pair
    // of the minimum and -1 is covered.
    const std::int32_t values[] = {7, -7, 3, -3, 1, -1, 100, -100, kOpsArithMax, kOpsArithMin};
    for (std::int32_t a : values) {
        for (std::int32_t b : values) {
            Value q;
            Value r;
            sq::OpError err;
            ASSERT_TRUE(sq::arith(*vm, ArithOp::Div, I(a), I(b), q, err));
            ASSERT_TRUE(sq::arith(*vm, ArithOp::Mod, I(a), I(b), r, err));
            // The sum is rebuilt in unsigned arithmetic because signed overflow is undefined. For
            // the minimum and -1 the quotient is the minimum again, and 2^31 * (2^32 - 1) modulo
            // 2^32 is 2^31, which converts back to the minimum.
            const auto back =
                static_cast<std::uint32_t>(q.asInteger()) * static_cast<std::uint32_t>(b) +
                static_cast<std::uint32_t>(r.asInteger());
            EXPECT_EQ(static_cast<std::int32_t>(back), a) << a << " " << b;
        }
    }
}

TEST_F(OpsArithTest, IntegerDivisionByZeroIsAnErrorButFloatGivesInfOrNan) {
    for (ArithOp op : {ArithOp::Div, ArithOp::Mod}) {
        // The 42 is a marker: finding it afterwards shows that a refused operation leaves out as
        // it was.
        Value out = I(42);
        sq::OpError err;
        EXPECT_FALSE(sq::arith(*vm, op, I(5), I(0), out, err));
        EXPECT_STREQ(err.text, "division by zero");
        EXPECT_EQ(out.asInteger(), 42);
    }
    struct Row {
        ArithOp op;
        Value a;
        Value b;
        float expected;  // NaN: any NaN
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One float operand is enough to leave the integer rules, so 1.0 / 0 gives infinity and no
    // error. The sign of the zero counts: 1.0 / -0.0 is negative infinity. A remainder by zero has
    // no value and gives NaN.
    const Row rows[] = {
        {ArithOp::Div, F(1.0f), I(0), inf},      {ArithOp::Div, I(-1), F(0.0f), -inf},
        {ArithOp::Div, F(1.0f), F(-0.0f), -inf}, {ArithOp::Div, F(0.0f), F(0.0f), nan},
        {ArithOp::Mod, F(1.0f), I(0), nan},      {ArithOp::Mod, I(3), F(0.0f), nan},
    };
    for (const auto& row : rows) {
        Value out;
        sq::OpError err;
        ASSERT_TRUE(sq::arith(*vm, row.op, row.a, row.b, out, err)) << err.text;
        ASSERT_TRUE(out.is(sq::Type::Float));
        // NaN compares unequal to itself, so EXPECT_EQ could not match it.
        if (std::isnan(row.expected))
            EXPECT_TRUE(std::isnan(out.asFloat()));
        else
            EXPECT_EQ(out.asFloat(), row.expected);
    }
}

TEST_F(OpsArithTest, MixedOperandsPromoteToFloat32) {
    struct Row {
        ArithOp op;
        Value a;
        Value b;
        float expected;
    };
    // The float remainder follows the same sign rule as the integer one: -7.5 % 2 is -1.5, with
    // the sign of the dividend. The 7 / 2.0 row shows promotion before dividing: 3.5, where two
    // integers would give 3.
    const Row rows[] = {
        {ArithOp::Add, I(1), F(0.5f), 1.5f},
        {ArithOp::Div, I(7), F(2.0f), 3.5f},
        {ArithOp::Mul, F(0.5f), I(3), 1.5f},
        {ArithOp::Mod, F(7.5f), I(2), 1.5f},
        {ArithOp::Mod, F(-7.5f), I(2), -1.5f},
        // The integer is rounded to float32 first: 16777217 becomes 16777216.
        {ArithOp::Add, I(16777217), F(0.0f), 16777216.0f},
        // Float32 rounding of the result: 16777216 + 1 is not representable.
        {ArithOp::Add, F(16777216.0f), I(1), 16777216.0f},
        {ArithOp::Sub, F(0.5f), F(0.25f), 0.25f},
    };
    for (const auto& row : rows) {
        Value out;
        sq::OpError err;
        ASSERT_TRUE(sq::arith(*vm, row.op, row.a, row.b, out, err)) << err.text;
        ASSERT_TRUE(out.is(sq::Type::Float));
        EXPECT_EQ(out.asFloat(), row.expected);
    }
    // 0.1 + 0.2 in float32 is the float nearest 0.3, not the double sum.
    Value sum;
    sq::OpError err;
    ASSERT_TRUE(sq::arith(*vm, ArithOp::Add, F(0.1f), F(0.2f), sum, err));
    EXPECT_EQ(sum.asFloat(), 0.1f + 0.2f);
    // Widening the float32 sum to double keeps its rounding error, so it differs from the sum
    // computed in double.
    EXPECT_NE(static_cast<double>(sum.asFloat()), 0.1 + 0.2);
}

TEST_F(OpsArithTest, ArithmeticOnOtherTypesNamesTheOperatorAndBothTypes) {
    Value t = T();
    Value a = A();
    struct Row {
        ArithOp op;
        Value a;
        Value b;
        const char* message;
    };
    // The type names follow operand order, as the first two rows show by swapping the same pair. A
    // bool is not taken as a number, and null is refused on either side.
    const Row rows[] = {
        {ArithOp::Add, t, I(1), "arith op + on between 'table' and 'integer'"},
        {ArithOp::Add, I(1), t, "arith op + on between 'integer' and 'table'"},
        {ArithOp::Sub, S("a"), I(1), "arith op - on between 'string' and 'integer'"},
        {ArithOp::Mul, B(true), I(1), "arith op * on between 'bool' and 'integer'"},
        {ArithOp::Div, Value(), Value(), "arith op / on between 'null' and 'null'"},
        {ArithOp::Mod, a, F(1.0f), "arith op % on between 'array' and 'float'"},
        {ArithOp::Add, Value(), I(1), "arith op + on between 'null' and 'integer'"},
    };
    for (const auto& row : rows) {
        Value out;
        sq::OpError err;
        EXPECT_FALSE(sq::arith(*vm, row.op, row.a, row.b, out, err));
        EXPECT_STREQ(err.text, row.message);
    }
}

TEST_F(OpsArithTest, NegateAndIncrement) {
    Value out;
    sq::OpError err;
    ASSERT_TRUE(sq::negate(I(kOpsArithMin), out, err));
    EXPECT_EQ(out.asInteger(), kOpsArithMin);
    ASSERT_TRUE(sq::negate(I(5), out, err));
    EXPECT_EQ(out.asInteger(), -5);
    // 0.0 and -0.0 compare equal, so the sign bit is what shows that negation really flipped the
    // zero.
    ASSERT_TRUE(sq::negate(F(0.0f), out, err));
    EXPECT_TRUE(std::signbit(out.asFloat()));
    EXPECT_FALSE(sq::negate(S("x"), out, err));
    EXPECT_STREQ(err.text, "attempt to negate a string");
    EXPECT_FALSE(sq::negate(Value(), out, err));
    EXPECT_STREQ(err.text, "attempt to negate a null");

    // Steps past either limit wrap, as addition and subtraction do.
    ASSERT_TRUE(sq::increment(I(kOpsArithMax), 1, out, err));
    EXPECT_EQ(out.asInteger(), kOpsArithMin);
    ASSERT_TRUE(sq::increment(I(kOpsArithMin), -1, out, err));
    EXPECT_EQ(out.asInteger(), kOpsArithMax);
    ASSERT_TRUE(sq::increment(F(1.5f), 1, out, err));
    ASSERT_TRUE(out.is(sq::Type::Float));
    EXPECT_EQ(out.asFloat(), 2.5f);
    ASSERT_TRUE(sq::increment(F(1.5f), -1, out, err));
    EXPECT_EQ(out.asFloat(), 0.5f);
    // A failed increment reports itself as arithmetic with an integer: a step of 1 names the +
    // operator and a step of -1 names -.
    EXPECT_FALSE(sq::increment(Value(), 1, out, err));
    EXPECT_STREQ(err.text, "arith op + on between 'null' and 'integer'");
    EXPECT_FALSE(sq::increment(S("s"), -1, out, err));
    EXPECT_STREQ(err.text, "arith op - on between 'string' and 'integer'");
}

TEST_F(OpsArithTest, BitwiseRowsMaskShiftCountsToFiveBits) {
    struct Row {
        BitOp op;
        std::int32_t a;
        std::int32_t b;
        std::int32_t expected;
    };
    // Counts use their low five bits: 32 shifts by 0, 33 by 1, 36 by 4 and -1 by 31. Shr copies
    // the sign bit, so -8 >> 1 is -4. UShr fills with zeros, so -8 becomes 0xFFFFFFF8 >> 1, which
    // is 2147483644. A UShr by 0 or 32 leaves the bits alone, and -1 stays -1.
    const Row rows[] = {
        {BitOp::And, 5, 3, 1},
        {BitOp::Or, 5, 3, 7},
        {BitOp::Xor, 5, 3, 6},
        {BitOp::Shl, 1, 32, 1},
        {BitOp::Shl, 1, -1, kOpsArithMin},
        {BitOp::Shl, 1, 31, kOpsArithMin},
        {BitOp::Shl, 3, 33, 6},
        {BitOp::Shr, -8, 1, -4},
        {BitOp::Shr, kOpsArithMin, 31, -1},
        {BitOp::Shr, 16, 36, 1},
        {BitOp::UShr, -8, 1, 2147483644},
        {BitOp::UShr, -1, 28, 15},
        {BitOp::UShr, -1, 0, -1},
        {BitOp::UShr, -1, 32, -1},
    };
    for (const auto& row : rows) {
        Value out;
        sq::OpError err;
        ASSERT_TRUE(sq::bitwise(row.op, I(row.a), I(row.b), out, err));
        EXPECT_EQ(out.asInteger(), row.expected)
            << row.a << " op" << static_cast<int>(row.op) << " " << row.b;
    }
    Value out;
    sq::OpError err;
    ASSERT_TRUE(sq::bitNot(I(0), out, err));
    EXPECT_EQ(out.asInteger(), -1);
    // Floats are refused even when they hold a whole number, and one unsuitable operand on either
    // side is enough.
    EXPECT_FALSE(sq::bitwise(BitOp::And, F(1.0f), I(1), out, err));
    EXPECT_STREQ(err.text, "bitwise op between 'float' and 'integer'");
    EXPECT_FALSE(sq::bitwise(BitOp::Shl, I(1), S("2"), out, err));
    EXPECT_STREQ(err.text, "bitwise op between 'integer' and 'string'");
    EXPECT_FALSE(sq::bitNot(F(1.5f), out, err));
    EXPECT_STREQ(err.text, "attempt to perform a bitwise op on a float");
}

TEST_F(OpsArithTest, EqualityAcrossTypesNeverFails) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Value t1 = T();
    Value t2 = T();
    struct Row {
        Value a;
        Value b;
        bool equal;
    };
    // A mixed number pair is compared as float32, so 16777217 equals 16777216.0f although the
    // integers differ. Null, bool and numbers do not convert into each other here. Strings compare
    // by content, tables by identity.
    const Row rows[] = {
        {I(1), F(1.0f), true},
        {I(16777217), F(16777216.0f), true},
        {F(0.0f), F(-0.0f), true},
        {F(nan), F(nan), false},
        {Value(), Value(), true},
        {Value(), B(false), false},
        {I(0), B(false), false},
        {B(true), I(1), false},
        {I(0), Value(), false},
        {S("ab"), S("ab"), true},
        {S("ab"), S("ac"), false},
        {S("1"), I(1), false},
        {t1, t1, true},
        {t1, t2, false},
        {B(true), B(true), true},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(sq::valuesEqual(row.a, row.b), row.equal);
        // The swapped call checks that the answer does not depend on operand order.
        EXPECT_EQ(sq::valuesEqual(row.b, row.a), row.equal);
    }
}

TEST_F(OpsArithTest, OrderingByTypeWithItsErrors) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        Value a;
        Value b;
        bool lt, le, gt, ge;
    };
    // With NaN all four relations are false and yet no error is raised, so Ge cannot be derived by
    // inverting Lt. 16777217 against 16777216.0f rounds to equality, which makes Le and Ge true.
    // The explicit length of 3 keeps the embedded zero byte, and the strings then differ in the
    // byte after it.
    const Row rows[] = {
        {I(1), I(2), true, true, false, false},
        {I(2), I(2), false, true, false, true},
        {I(1), F(1.5f), true, true, false, false},
        {F(2.0f), I(2), false, true, false, true},
        {I(16777217), F(16777216.0f), false, true, false, true},
        {F(nan), I(1), false, false, false, false},
        {F(nan), F(nan), false, false, false, false},
        {S("a"), S("b"), true, true, false, false},
        {S("ab"), S("a"), false, false, true, true},
        {S(""), S("a"), true, true, false, false},
        {S("\x80"), S("a"), false, false, true, true},  // unsigned bytes
        {S(std::string("a\0b", 3)), S(std::string("a\0a", 3)), false, false, true, true},
        {S("abc"), S("abc"), false, true, false, true},
        {B(false), B(true), true, true, false, false},
        {Value(), Value(), false, true, false, true},
    };
    for (const auto& row : rows) {
        bool out = false;
        sq::OpError err;
        ASSERT_TRUE(sq::compare(CompareOp::Lt, row.a, row.b, out, err));
        EXPECT_EQ(out, row.lt);
        ASSERT_TRUE(sq::compare(CompareOp::Le, row.a, row.b, out, err));
        EXPECT_EQ(out, row.le);
        ASSERT_TRUE(sq::compare(CompareOp::Gt, row.a, row.b, out, err));
        EXPECT_EQ(out, row.gt);
        ASSERT_TRUE(sq::compare(CompareOp::Ge, row.a, row.b, out, err));
        EXPECT_EQ(out, row.ge);
    }
    // Two tables: a fixed order, no error, and consistent both ways.
    Value t1 = T();
    Value t2 = T();
    bool lt = false;
    bool gt = false;
    sq::OpError err;
    ASSERT_TRUE(sq::compare(CompareOp::Lt, t1, t2, lt, err));
    ASSERT_TRUE(sq::compare(CompareOp::Gt, t2, t1, gt, err));
    // Which table comes first is left open; the two answers merely have to agree.
    EXPECT_EQ(lt, gt);

    struct ErrRow {
        Value a;
        Value b;
        const char* message;
    };
    // Mixed types fail unless both are numbers. Even null, which compares with itself, has no
    // order against an integer.
    const ErrRow errors[] = {
        {I(1), S("1"), "comparison between 'integer' and 'string'"},
        {Value(), I(1), "comparison between 'null' and 'integer'"},
        {B(true), I(1), "comparison between 'bool' and 'integer'"},
        {t1, A(), "comparison between 'table' and 'array'"},
    };
    for (const auto& row : errors) {
        bool out = false;
        sq::OpError e;
        EXPECT_FALSE(sq::compare(CompareOp::Lt, row.a, row.b, out, e));
        EXPECT_STREQ(e.text, row.message);
    }
}

TEST_F(OpsArithTest, TruthOfEveryKindOfValue) {
    struct Row {
        Value v;
        bool truth;
    };
    // Numeric zero of either sign is false, while NaN is true since it is not equal to zero.
    // Strings and containers are true even when empty, and a user pointer is true even when it
    // holds nullptr.
    const Row rows[] = {
        {Value(), false},
        {B(false), false},
        {I(0), false},
        {F(0.0f), false},
        {F(-0.0f), false},
        {B(true), true},
        {I(-1), true},
        {F(0.5f), true},
        {F(std::numeric_limits<float>::quiet_NaN()), true},
        {S(""), true},
        {S("0"), true},
        {T(), true},
        {A(), true},
        {Value::userPointer(nullptr), true},
    };
    for (const auto& row : rows) EXPECT_EQ(sq::isTrue(row.v), row.truth);
}

}  // namespace
