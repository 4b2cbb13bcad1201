// Values as text: %g formatting, tostring, typeof, concatenation of every type, string to
// number, float to integer, the index error message, and memory failures while building text.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "ops.h"
#include "ops_test_support.h"
#include "value.h"

namespace {

// Checks the text conversions against literal expected strings and numbers, mostly in tables of
// rows. The two helpers wrap formatValue and concat and return a std::string, so a test can
// compare results directly. Tests that look at error texts, or at what out holds after a failure,
// call the functions themselves.
class OpsTextTest : public sq_test::OpsTestBase {
protected:
    std::string format(const sq::Value& v) {
        char buffer[128];
        const std::size_t n = sq::formatValue(v, buffer, sizeof buffer);
        // Holds only for text that fits in buffer and has no zero byte inside, so longer or binary
        // strings need another check.
        EXPECT_EQ(n, std::string(buffer).size());
        return buffer;
    }
    std::string concatText(const sq::Value& a, const sq::Value& b) {
        sq::Value out;
        sq::OpError err;
        // On failure out stays null, and str returns its marker text, so the caller's comparison
        // fails as well.
        EXPECT_TRUE(sq::concat(*vm, a, b, out, err)) << err.text;
        return str(out);
    }
};

TEST_F(OpsTextTest, FloatsPrintWithPercentG) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        float v;
        const char* text;
    };
    // %g keeps six significant digits and switches to an exponent from 1e+06 up and below 0.0001.
    // The literal 16777217.0f is already rounded to 16777216 before it is formatted. The texts for
    // infinity and NaN, sign included, come from the C library's printf.
    const Row rows[] = {
        {1.0f, "1"},
        {0.1f, "0.1"},
        {1.0f / 3.0f, "0.333333"},
        {100000.0f, "100000"},
        {1000000.0f, "1e+06"},
        {1e-5f, "1e-05"},
        {0.0001f, "0.0001"},
        {-0.0f, "-0"},
        {2.5f, "2.5"},
        {123456789.0f, "1.23457e+08"},
        {16777217.0f, "1.67772e+07"},
        {inf, "inf"},
        {-inf, "-inf"},
        {nan, "nan"},
        {-nan, "-nan"},
    };
    for (const auto& row : rows) EXPECT_EQ(format(F(row.v)), row.text) << row.text;
}

TEST_F(OpsTextTest, OtherValuesFormatByType) {
    // The minimum is written as a subtraction because 2147483648 does not fit in an int literal.
    EXPECT_EQ(format(I(-2147483647 - 1)), "-2147483648");
    EXPECT_EQ(format(I(42)), "42");
    EXPECT_EQ(format(I(0)), "0");
    EXPECT_EQ(format(I(-7)), "-7");
    EXPECT_EQ(format(I(2147483647)), "2147483647");
    EXPECT_EQ(format(B(true)), "true");
    EXPECT_EQ(format(B(false)), "false");
    EXPECT_EQ(format(sq::Value()), "null");
    EXPECT_EQ(format(S("text")), "text");
    const std::string table = format(T());
    // The address changes between runs, so only the prefix and the closing parenthesis are
    // compared.
    EXPECT_EQ(table.rfind("(table : 0x", 0), 0u) << table;
    EXPECT_EQ(table.back(), ')');
    const std::string array = format(A());
    EXPECT_EQ(array.rfind("(array : 0x", 0), 0u) << array;

    // A small buffer is cut and terminated; the answer is the full length.
    char small[4];
    // Three digits and the terminator fill the 4 bytes, yet the returned length is 6, which tells
    // the caller the text was cut.
    EXPECT_EQ(sq::formatValue(I(123456), small, sizeof small), 6u);
    EXPECT_STREQ(small, "123");
}

TEST_F(OpsTextTest, ToStringAndTypeOfGiveStrings) {
    sq::Value out;
    sq::OpError err;
    ASSERT_TRUE(sq::toStringValue(*vm, F(0.5f), out, err));
    EXPECT_EQ(str(out), "0.5");
    sq::Value s = S("same");
    ASSERT_TRUE(sq::toStringValue(*vm, s, out, err));
    EXPECT_TRUE(sq::rawEquals(out, s));

    struct Row {
        sq::Value v;
        const char* name;
    };
    // The values in the rows hold their tables, arrays and strings until the test body ends,
    // before the fixture counts memory.
    const Row rows[] = {
        {sq::Value(), "null"}, {I(1), "integer"},
        {F(1.0f), "float"},    {B(false), "bool"},
        {S("x"), "string"},    {T(), "table"},
        {A(), "array"},        {sq::Value::userPointer(nullptr), "userpointer"},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(sq::typeOf(*vm, row.v, out, err));
        EXPECT_EQ(str(out), row.name);
    }
}

TEST_F(OpsTextTest, ConcatenationTakesEveryTypeOnEitherSide) {
    EXPECT_EQ(concatText(S("s"), I(1)), "s1");
    EXPECT_EQ(concatText(I(-7), S("s")), "-7s");
    EXPECT_EQ(concatText(S("x"), F(0.1f)), "x0.1");
    EXPECT_EQ(concatText(F(1.0f), S("")), "1");
    EXPECT_EQ(concatText(S("b="), B(true)), "b=true");
    EXPECT_EQ(concatText(S("n="), sq::Value()), "n=null");
    EXPECT_EQ(concatText(sq::Value(), S("")), "null");
    EXPECT_EQ(concatText(S("ab"), S("cd")), "abcd");
    EXPECT_EQ(concatText(S(""), S("")), "");
    // Explicit lengths keep the zero byte; from a plain C string the operand would be just "a".
    // The result must be 3 bytes long.
    EXPECT_EQ(concatText(S(std::string("a\0", 2)), S("b")), std::string("a\0b", 3));
    const std::string withTable = concatText(S("t:"), T());
    EXPECT_EQ(withTable.rfind("t:(table : 0x", 0), 0u) << withTable;
    EXPECT_EQ(withTable.back(), ')');
    const std::string withArray = concatText(A(), S("!"));
    EXPECT_EQ(withArray.rfind("(array : 0x", 0), 0u) << withArray;
    EXPECT_EQ(withArray.substr(withArray.size() - 2), ")!");

    // The same through +, and a long result built in the VM's memory.
    const std::string long1(300, 'a');
    // 500 bytes are far more than the 64-byte scratch buffers hold, which shows that string
    // operands are not cut to that size.
    const std::string long2(200, 'b');
    sq::Value out;
    sq::OpError err;
    ASSERT_TRUE(sq::arith(*vm, sq::ArithOp::Add, S(long1), S(long2), out, err));
    EXPECT_EQ(str(out), long1 + long2);
    // One string operand is enough for Add to join texts: the integer 3 is formatted and gives
    // "3x".
    ASSERT_TRUE(sq::arith(*vm, sq::ArithOp::Add, I(3), S("x"), out, err));
    EXPECT_EQ(str(out), "3x");
}

// Makes one allocation fail at a later point in each round and checks that concat either succeeds
// fully or reports the failure with out unchanged.
TEST_F(OpsTextTest, ConcatenationOutOfMemoryLeavesTheVmUsable) {
    const std::string long1(300, 'a');
    // Both operands are made before a failure is armed, so the failure can only hit the join.
    sq::Value left = S(long1);
    sq::Value right = S("tail");
    for (std::size_t failAt = 0; failAt < 8; ++failAt) {
        // The counter runs on across rounds, so the failing call is set relative to its present
        // value.
        counter.failAt = counter.calls + failAt;
        // The integer 9 is a marker: if it is still an integer after a failure, concat did not
        // write to out.
        sq::Value out = I(9);
        sq::OpError err;
        const bool ok = sq::concat(*vm, left, right, out, err);
        // The failure is switched off before the checks, so it cannot hit later work in the VM.
        counter.failAt = std::numeric_limits<std::size_t>::max();
        // Both outcomes are accepted, because a round that allocates less than failAt asks for
        // never reaches the failure.
        if (ok) {
            EXPECT_EQ(str(out), long1 + "tail");
        } else {
            EXPECT_STREQ(err.text, "out of memory");
            EXPECT_TRUE(out.is(sq::Type::Integer));
        }
    }
    sq::Value out;
    sq::OpError err;
    ASSERT_TRUE(sq::concat(*vm, S("a"), I(1), out, err));
    EXPECT_EQ(str(out), "a1");
}

TEST_F(OpsTextTest, StringToNumber) {
    struct Row {
        const char* text;
        bool ok;
        std::int32_t integer;
        float real;
    };
    // The rows cover leading space and sign, trailing text, truncation toward zero, clamping at
    // both 32-bit ends, and text without digits. "1e5" reads as 1 because only a '.' selects the
    // float reading. In failing rows the two numbers are unused.
    const Row rows[] = {
        {"12abc", true, 12, 12.0f},
        {" -7", true, -7, -7.0f},
        {"+5", true, 5, 5.0f},
        {"1.9", true, 1, 1.9f},
        {"-1.9", true, -1, -1.9f},
        {"1e5", true, 1, 1.0f},
        {"99999999999", true, 2147483647, 2147483647.0f},
        {"-99999999999", true, -2147483647 - 1, -2147483648.0f},
        {"abc", false, 0, 0.0f},
        {"", false, 0, 0.0f},
        {"-", false, 0, 0.0f},
    };
    for (const auto& row : rows) {
        sq::Value out;
        sq::OpError err;
        EXPECT_EQ(sq::stringToInteger(S(row.text), out, err), row.ok) << row.text;
        if (row.ok) {
            ASSERT_TRUE(out.is(sq::Type::Integer));
            EXPECT_EQ(out.asInteger(), row.integer) << row.text;
        } else {
            EXPECT_STREQ(err.text, "cannot convert the string");
        }
        // The same text goes through both conversions, so they must agree on what counts as a
        // number.
        EXPECT_EQ(sq::stringToFloat(S(row.text), out, err), row.ok) << row.text;
        if (row.ok) {
            ASSERT_TRUE(out.is(sq::Type::Float));
            EXPECT_EQ(out.asFloat(), row.real) << row.text;
        } else {
            EXPECT_STREQ(err.text, "cannot convert the string");
        }
    }
}

TEST_F(OpsTextTest, FloatToIntegerTruncatesAndMapsTheRestToTheMinimum) {
    const std::int32_t min = -2147483647 - 1;
    struct Row {
        float f;
        std::int32_t expected;
    };
    // 2147483520 is the largest float below 2^31, as floats there are 128 apart. -2147483648.0f is
    // in range and converts exactly; the rows after it reach the same minimum because they do not
    // fit.
    const Row rows[] = {
        {1.9f, 1},
        {-1.9f, -1},
        {-0.5f, 0},
        {2147483520.0f, 2147483520},
        {-2147483648.0f, min},
        {2147483648.0f, min},
        {3e9f, min},
        {-3e9f, min},
        {std::numeric_limits<float>::infinity(), min},
        {-std::numeric_limits<float>::infinity(), min},
        {std::numeric_limits<float>::quiet_NaN(), min},
    };
    for (const auto& row : rows) EXPECT_EQ(sq::floatToInteger(row.f), row.expected) << row.f;
}

TEST_F(OpsTextTest, IndexErrorShowsStringKeysCutTo50Bytes) {
    sq::OpError err;
    EXPECT_FALSE(sq::opIndexError(S("name"), err));
    EXPECT_STREQ(err.text, "the index 'name' does not exist");
    // A key of 60 bytes is cut to 50. With 11 characters before it and 16 after, the message is 77
    // long, and err.text must hold all of it.
    sq::opIndexError(S(std::string(60, 'k')), err);
    std::string expected = "the index '";
    expected.append(50, 'k');
    expected += "' does not exist";
    EXPECT_EQ(std::string(err.text), expected);
    // Keys that are not strings go through formatValue, so they appear as tostring would print
    // them.
    sq::opIndexError(I(-3), err);
    EXPECT_STREQ(err.text, "the index '-3' does not exist");
    sq::opIndexError(F(1.5f), err);
    EXPECT_STREQ(err.text, "the index '1.5' does not exist");
    sq::opIndexError(sq::Value(), err);
    EXPECT_STREQ(err.text, "the index 'null' does not exist");
}

}  // namespace
