// The math library: float32 results of every function against the C library computed here in
// double on float32 arguments, abs, the per-thread random generator, PI and RAND_MAX.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/win32.h"
#include "script/api.h"
#include "script/lib/std_libs.h"
#include "script/table.h"
#include "script/value.h"
#include "script/vm.h"
#include "script/vm_test_support.h"

namespace {

class MathLibTest : public sq_test::VmFixture {
protected:
    void SetUp() override {
        // The base class goes first because the registration needs its VM.
        VmFixture::SetUp();
        ASSERT_TRUE(sq::registerMathLibrary(*vm, vm->rootTable()));
    }
    // Calls the library function name with the root table as this.
    bool callMath(const char* name, const std::vector<sq::Value>& args, sq::Value& result) {
        // The lookup goes through the root table, as a script's own call would, so it also proves
        // that the name was registered.
        const sq::Value* f = vm->rootTable()->find(vm->makeString(name));
        if (f == nullptr) return false;
        // find() gives a pointer into the table. The copy keeps the function value independent of
        // that slot during the call.
        const sq::Value fn = *f;
        // args holds only the script arguments, and the root table is passed apart as this. The
        // native sees it as args[0].
        return sq::call(*vm, fn, sq::Value(vm->rootTable()), args.data(),
                        static_cast<int>(args.size()), &result);
    }
};

// What the library must give: the argument as float32, the function in double, then float32.
float mathTestExpected(double (*fn)(double), float x) {
    return static_cast<float>(fn(static_cast<double>(x)));
}

void mathTestExpectSame(const sq::Value& v, float expected, const std::string& what) {
    // A failed ASSERT returns from this helper only, so the loops that call it go on to their next
    // value.
    ASSERT_TRUE(v.is(sq::Type::Float)) << what;
    // NaN has many bit patterns and compares unequal to itself, so only its being NaN is checked.
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(v.asFloat())) << what;
    } else {
        // The bits are compared because == takes -0 and 0 as equal. ceil(-0.5) must give -0, and a
        // result that lost the sign would pass a plain comparison.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(v.asFloat()), std::bit_cast<std::uint32_t>(expected))
            << what << ": " << v.asFloat() << " vs " << expected;
    }
}

TEST_F(MathLibTest, OneArgumentFunctionsRoundTheDoubleResultToFloat) {
    struct Function {
        const char* name;
        double (*fn)(double);
    };
    // The expected values come from the same C library calls, so the test checks argument and
    // result rounding, not the accuracy of the functions. The lambdas select the double overloads.
    const Function functions[] = {
        {"acos", [](double x) { return std::acos(x); }},
        {"asin", [](double x) { return std::asin(x); }},
        {"atan", [](double x) { return std::atan(x); }},
        {"ceil", [](double x) { return std::ceil(x); }},
        {"cos", [](double x) { return std::cos(x); }},
        {"exp", [](double x) { return std::exp(x); }},
        {"fabs", [](double x) { return std::fabs(x); }},
        {"floor", [](double x) { return std::floor(x); }},
        {"log", [](double x) { return std::log(x); }},
        {"log10", [](double x) { return std::log10(x); }},
        {"sin", [](double x) { return std::sin(x); }},
        {"sqrt", [](double x) { return std::sqrt(x); }},
        {"tan", [](double x) { return std::tan(x); }},
    };
    // Floats, including domain errors (NaN, -inf) and values past float32 precision.
    const float floats[] = {0.0f, -0.0f,       0.5f,    -0.5f, 1.0f,  -1.0f, 2.5f,  -2.5f,
                            0.1f, 3.14159265f, 100.75f, 1e-5f, 1e30f, 2.0f,  -7.25f};
    for (const Function& f : functions) {
        // acos(2.5) and sqrt(-1) reach NaN and log(0) reaches minus infinity. exp(100.75) is
        // finite in double but beyond float32, so it must come back as infinity.
        for (float x : floats) {
            sq::Value r;
            ASSERT_TRUE(callMath(f.name, {sq::Value::number(x)}, r)) << errorText();
            mathTestExpectSame(r, mathTestExpected(f.fn, x),
                               std::string(f.name) + "(" + std::to_string(x) + ")");
        }
        // An integer argument is rounded to float32 first: 16777217 becomes 16777216.
        for (std::int32_t n : {0, 3, -4, 16777217, 2147483647}) {
            sq::Value r;
            // 2147483647 has no float32 of its own and becomes 2147483648. The expected value
            // makes the same conversion before it calls the function.
            ASSERT_TRUE(callMath(f.name, {sq::Value::integer(n)}, r)) << errorText();
            mathTestExpectSame(r, mathTestExpected(f.fn, static_cast<float>(n)),
                               std::string(f.name) + "(" + std::to_string(n) + ")");
        }
    }
    // Rounding through double differs from float arithmetic for sqrt(16777217): the argument is
    // 16777216 and the result exactly 4096.
    sq::Value r;
    ASSERT_TRUE(callMath("sqrt", {sq::Value::integer(16777217)}, r));
    EXPECT_EQ(r.asFloat(), 4096.0f);
    // The integer 5 goes in and a float must come out, even where the value is whole.
    ASSERT_TRUE(callMath("floor", {sq::Value::integer(5)}, r));
    EXPECT_TRUE(r.is(sq::Type::Float));
    // A failed call supplies 0, which is not infinite, so the check fails then instead of reading
    // a stale result.
    EXPECT_TRUE(std::isinf(callMath("log", {sq::Value::number(0.0f)}, r) ? r.asFloat() : 0.0f));
}

TEST_F(MathLibTest, TwoArgumentFunctionsTakeTheirArgumentsInOrder) {
    struct Case {
        float a, b;
    };
    // The pairs serve both functions. (-8, 1/3) makes pow NaN, since a negative base needs a whole
    // exponent; (0, -1) divides by zero. 10 to the 38th still fits float32, whose largest value is
    // about 3.4e38, and 10 to the 39th becomes infinity.
    const Case cases[] = {{1.0f, 0.0f},   {0.0f, 1.0f},  {1.0f, -1.0f},        {-1.0f, -1.0f},
                          {2.0f, 10.0f},  {0.5f, 0.3f},  {-8.0f, 1.0f / 3.0f}, {0.0f, -1.0f},
                          {10.0f, 38.0f}, {10.0f, 39.0f}};
    for (const Case& c : cases) {
        sq::Value r;
        ASSERT_TRUE(callMath("atan2", {sq::Value::number(c.a), sq::Value::number(c.b)}, r));
        mathTestExpectSame(
            r, static_cast<float>(std::atan2(static_cast<double>(c.a), static_cast<double>(c.b))),
            "atan2");
        ASSERT_TRUE(callMath("pow", {sq::Value::number(c.a), sq::Value::number(c.b)}, r));
        mathTestExpectSame(
            r, static_cast<float>(std::pow(static_cast<double>(c.a), static_cast<double>(c.b))),
            "pow");
    }
    // atan2(y, x): y first.
    EXPECT_EQ(output("print(atan2(1, 0) + \" \" + atan2(0, 1) + \" \" + pow(2, 10))"),
              "1.5708 0 1024");
    EXPECT_EQ(output("print(typeof pow(2, 3))"), "float");
}

TEST_F(MathLibTest, AbsAndTheArgumentChecks) {
    // The literal 0x80000000 is the most negative integer, which has no positive counterpart and
    // comes back unchanged. abs(-3.9) drops the fraction before the sign, giving the integer 3. PI
    // equals the longer literal because the script's number is rounded to float32 as well.
    const struct {
        const char* script;
        const char* printed;
    } rows[] = {
        {"abs(5)", "5"},
        {"abs(-5)", "5"},
        {"abs(0)", "0"},
        {"abs(0x80000000)", "-2147483648"},
        {"abs(-2147483647)", "2147483647"},
        {"abs(-3.9)", "3"},
        {"typeof abs(-3.9)", "integer"},
        {"typeof floor(1.5)", "float"},
        {"ceil(1.25)", "2"},
        {"floor(-1.25)", "-2"},
        {"PI == 3.14159265358979", "true"},
        {"typeof PI", "float"},
        {"RAND_MAX", "32767"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(output(std::string("print(") + row.script + ")"), row.printed) << row.script;
    }
    sq::Value r;
    ASSERT_TRUE(vm->rootTable()->find(vm->makeString("PI")) != nullptr);
    EXPECT_EQ(vm->rootTable()->find(vm->makeString("PI"))->asFloat(), 3.14159265358979f);
    // The messages count the script's arguments from 1 and leave out this. Both the count and the
    // types are refused before any math is done.
    const struct {
        const char* script;
        const char* error;
    } errors[] = {
        {"sin(\"1\")", "parameter 1 has an invalid type 'string' ; expected: 'integer|float'"},
        {"sin()", "wrong number of parameters"},
        {"pow(1)", "wrong number of parameters"},
        {"abs(null)", "parameter 1 has an invalid type 'null' ; expected: 'integer|float'"},
        {"srand(\"x\")", "parameter 1 has an invalid type 'string' ; expected: 'integer|float'"},
    };
    for (const auto& row : errors) {
        EXPECT_FALSE(run(row.script)) << row.script;
        EXPECT_EQ(errorText(), row.error) << row.script;
    }
}

TEST_F(MathLibTest, RandFollowsTheCRuntimeSequenceOfThisThread) {
    EXPECT_EQ(output("srand(1); print(rand() + \" \" + rand() + \" \" + rand())"), "41 18467 6334");
    // The platform generator of this thread goes on from the same state.
    EXPECT_EQ(win32::rand(), 26500);
    // The other direction: a seed set from C++ decides what the script draws next.
    win32::srand(1);
    EXPECT_EQ(output("print(rand())"), "41");
    // Another thread starts from its own default seed, whatever this one did.
    EXPECT_EQ(output("srand(12345); rand(); rand()"), "");
    std::string other;
    // The VM is used by one thread at a time: this one only waits in join() until the worker has
    // finished its script.
    std::thread worker([&] { other = output("print(rand() + \" \" + rand())"); });
    worker.join();
    EXPECT_EQ(other, "41 18467");
    win32::srand(12345);
    // The three draws are separate statements because the operands of one long + expression may be
    // evaluated in any order.
    const int first = win32::rand();
    const int second = win32::rand();
    const int third = win32::rand();
    // The same seed again must repeat the sequence, this time drawn by the script.
    win32::srand(12345);
    EXPECT_EQ(output("print(rand() + \" \" + rand() + \" \" + rand())"),
              std::to_string(first) + " " + std::to_string(second) + " " + std::to_string(third));
    for (int i = 0; i < 100; ++i) {
        sq::Value r;
        ASSERT_TRUE(callMath("rand", {}, r));
        EXPECT_GE(r.asInteger(), 0);
        EXPECT_LE(r.asInteger(), 32767);
    }
    win32::srand(1);  // the default state for the tests that follow
}

}  // namespace
