// The interpreter's quick paths must answer exactly as the general ones: operations with a
// literal right operand, integer and float arithmetic and comparisons, compare-then-jump pairs,
// a loop's step and test, calls, and the unused value of a postfix ++/--.
#include <gtest/gtest.h>

#include <string>

#include "api.h"
#include "compiler_test_support.h"
#include "vm.h"
#include "vm_test_support.h"

namespace {

class ExecFastPathTest : public sq_test::VmFixture {};

TEST_F(ExecFastPathTest, LiteralOperandsAnswerAsRegisterOperands) {
    // Each line: the operation with a literal right operand, then the same with a local.
    const struct {
        const char* expression;  // over a and its literal; `L` is replaced by a local
        const char* a;
        const char* literal;
        const char* expected;
    } cases[] = {
        {"a + L", "5", "2", "7"},
        {"a - L", "5", "7", "-2"},
        {"a * L", "-3", "4", "-12"},
        {"a / L", "-7", "2", "-3"},
        {"a % L", "-7", "3", "-1"},
        {"a % L", "7", "-3", "1"},
        {"a / L", "-2147483647 - 1", "-1", "-2147483648"},
        {"a % L", "-2147483647 - 1", "-1", "0"},
        {"a + L", "2147483647", "1", "-2147483648"},
        {"a * L", "65536", "65536", "0"},
        {"a + L", "1", "0.5", "1.5"},
        {"a / L", "7.5", "2", "3.75"},
        {"a % L", "7.5", "2", "1.5"},
        {"a * L", "1.5", "1.5", "2.25"},
        {"a / L", "1", "0.0", "inf"},
        {"a + L", "\"s\"", "1", "s1"},
        {"a + L", "\"s\"", "0.5", "s0.5"},
        {"a < L", "2", "2.5", "true"},
        {"a <= L", "3", "3", "true"},
        {"a > L", "3.0", "3", "false"},
        {"a >= L", "-1", "0", "false"},
        {"a == L", "3.0", "3", "true"},
        {"a != L", "3", "3", "false"},
        {"a == L", "\"3\"", "3", "false"},
        {"a != L", "null", "0", "true"},
        {"a / L", "1", "0", "error: division by zero"},
        {"a % L", "1", "0", "error: division by zero"},
        {"a < L", "\"x\"", "1", "error: comparison between 'string' and 'integer'"},
        {"a - L", "[]", "1", "error: arith op - on between 'array' and 'integer'"},
    };
    for (const auto& c : cases) {
        for (const bool literal : {true, false}) {
            std::string expression = c.expression;
            expression.replace(expression.find('L'), 1, literal ? c.literal : "b");
            const std::string script = std::string("local a = ") + c.a +
                                       "\nlocal b = " + c.literal + "\ntry { print(\"\" + (" +
                                       expression + ")) } catch (e) { print(\"error: \" + e) }\n";
            SCOPED_TRACE(script);
            EXPECT_EQ(output(script), c.expected);
        }
    }
}

TEST_F(ExecFastPathTest, LiteralOperandsReachMetamethods) {
    EXPECT_EQ(output(R"(
        class V {
            n = 0
            constructor(x) { n = x }
            function _add(o) { return V(n + o) }
            function _sub(o) { return V(n - o) }
            function _mul(o) { return V(n * o) }
            function _div(o) { return V(n / o) }
            function _modulo(o) { return V(n % o) }
            function _cmp(o) { return n < o ? -1 : n > o ? 1 : 0 }
        }
        local v = V(10)
        print((v + 1).n + " " + (v - 1).n + " " + (v * 2).n + " " + (v / 3).n + " " + (v % 4).n)
        print(" " + (v < 11) + " " + (v <= 10) + " " + (v > 10.5) + " " + (v >= 9))
        local hits = 0
        for (local i = 0; v > i; i++) hits++
        print(" " + hits)
    )"),
              "11 9 20 3 2 true true false true 10");
}

TEST_F(ExecFastPathTest, NegativeZeroLiteralKeepsItsSign) {
    // The literal table keeps 0.0 and -0.0 as one key: -0.0 must not become 0.0.
    EXPECT_EQ(
        output("local z = -0.0\nprint(\"\" + (1.0 / (z + -0.0)) + \" \" + (1.0 / (z + 0.0)))"),
        "-inf inf");
}

TEST_F(ExecFastPathTest, FloatArithmeticAndOrderings) {
    EXPECT_EQ(output(R"(
        local x = 0.5, y = 0.25, nan = 0.0 / 0.0
        print((x + y) + " " + (x - y) + " " + (x * y) + " " + (x / y) + " " + (x % y))
        print(" " + (x < y) + " " + (x > y) + " " + (nan < x) + " " + (nan >= x) + " " + (x == x))
        local n = 0
        for (local f = 0.0; f < 1.0; f += 0.25) n++
        print(" " + n)
    )"),
              "0.75 0.25 0.125 2 0 false true false false true 4");
}

TEST_F(ExecFastPathTest, CompareThenJumpCountsBothInstructionsUnderABudget) {
    // LoadInt LtK JumpIfFalse, then ten times Incr LtK JumpIfTrue, then Return: 34.
    const std::string loop = "for (local i = 0; i < 10; i++) {}";
    sq::setInstructionBudget(*vm, 34);
    EXPECT_TRUE(run(loop));
    sq::setInstructionBudget(*vm, 33);
    EXPECT_FALSE(run(loop));
    sq::setInstructionBudget(*vm, 0);
    // Every ordering and equality as a condition, taken and not taken.
    EXPECT_EQ(output(R"(
        local s = "", a = 3, b = 4
        if (a < b) s += "a"; if (a < 3) s += "X"; if (a <= 3) s += "b"; if (b <= a) s += "X"
        if (b > a) s += "c"; if (a > 3.5) s += "X"; if (a >= 3.0) s += "d"; if (a >= b) s += "X"
        if (a == 3) s += "e"; if (a == b) s += "X"; if (a != b) s += "f"; if (a != 3) s += "X"
        while (!(a < b)) { s += "X"; break }
        print(s)
    )"),
              "abcdef");
}

TEST_F(ExecFastPathTest, CallsAndReturnsCountEveryInstructionUnderABudget) {
    // Twelve instructions of the main function and two of each call of f: 16, each counted
    // once whether it was reached by a call, a return or the next instruction.
    const std::string calls = "function f(x) { return x + 1 }\nlocal r = f(1)\nlocal s = f(r)\n";
    sq::setInstructionBudget(*vm, 16);
    EXPECT_TRUE(run(calls));
    sq::setInstructionBudget(*vm, 15);
    EXPECT_FALSE(run(calls));
    sq::setInstructionBudget(*vm, 0);
    EXPECT_TRUE(run(calls));
}

TEST_F(ExecFastPathTest, LoopStepAndTestRunAsTheSeparateInstructions) {
    // i++ followed by i < literal runs as one step; each answer is the same as the long way's.
    const char* script = R"(
        local out = "", n = 0
        for (local i = 0; i < 5; i++) n += i
        out += n; n = 0
        for (local i = 5; i < 3; i++) n++
        out += " " + n; n = 0
        for (local i = 2147483645; i < 2147483647; i++) n++
        out += " " + n; n = 0
        for (local i = 0; i < 2.5; i++) n++
        out += " " + n; n = 0
        for (local i = 3; i < 10; i--) { n++; if (n == 4) break }
        out += " " + n; n = 0
        for (local i = 0; i < 3; i++) for (local j = 0; j < i; j++) n++
        out += " " + n; n = 0
        for (local i = 0; i < 10; i++) { i += 2; n++ }
        out += " " + n
        print(out)
    )";
    EXPECT_EQ(output(script), "10 0 2 3 4 3 4");
    // Counted instructions go the long way: the same answers.
    sq::setInstructionBudget(*vm, 1000000);
    EXPECT_EQ(output(script), "10 0 2 3 4 3 4");
    sq::setInstructionBudget(*vm, 0);
}

TEST_F(ExecFastPathTest, RemainderThenAddAnswerAsTheSeparateInstructions) {
    // `s += i % K` runs both in one step while nothing is counted; the same answers either way.
    const char* script = R"(
        local s = 0
        for (local i = -3; i < 10; i++) s += i % 4
        local big = 2147483647
        big += 9 % 7
        local f = 0.5, t = "x", n = -7, u = 10
        f += 7 % 4
        t += 7 % 4
        n += n % -3
        local v = u % 3 + u
        print(s + " " + big + " " + f + " " + t + " " + n + " " + v)
    )";
    EXPECT_EQ(output(script), "7 -2147483647 3.5 x3 -8 11");
    sq::setInstructionBudget(*vm, 1000000);
    EXPECT_EQ(output(script), "7 -2147483647 3.5 x3 -8 11");
    sq::setInstructionBudget(*vm, 0);
}

TEST_F(ExecFastPathTest, QuickReturnLeavesNothingOfTheFrameBehind) {
    EXPECT_EQ(output(R"(
        // A return from inside a try region drops the region with the frame.
        function inner() { try { return 1 } catch (e) { return 2 } }
        function outer() { local r = inner(); throw "x" + r }
        local got = ""
        try { outer() } catch (e) { got += e }
        // The frame's registers are released: a table only a local held is gone (a slot
        // holding a weak reference reads as its target, null once that has gone).
        function make() { local t = {}; ::w <- t.weakref(); return t.len() }
        local n = make()
        // The returned value itself survives the clearing of the callee's registers.
        function give() { local t = { v = 7 }; return t }
        print(got + " " + n + " " + (::w == null) + " " + give().v)
    )"),
              "x1 0 true 7");
}

TEST_F(ExecFastPathTest, UnusedPostfixValueIsNotCopied) {
    const std::string text =
        sq_test::compileToText(*vm, "local i = 0, j = 5\ni++\nj--, i++\nlocal k = i++\n");
    // Only the value kept in k is copied.
    std::size_t moves = 0;
    for (std::size_t at = text.find("Move"); at != std::string::npos;
         at = text.find("Move", at + 1))
        ++moves;
    EXPECT_EQ(moves, 1u) << text;
    EXPECT_EQ(
        output(
            "local i = 0, j = 5\ni++\nj--, i++\nlocal k = i++\nprint(i + \" \" + j + \" \" + k)"),
        "3 4 2");
}

TEST_F(ExecFastPathTest, RecursiveCallsAndDefaultsThroughTheQuickEntry) {
    EXPECT_EQ(output(R"(
        function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2) }
        function add(a, b = 10) { return a + b }
        local t = { x = 2, function m(k) { return x * k } }
        print(fib(20) + " " + add(1) + " " + add(1, 2) + " " + t.m(21))
    )"),
              "6765 11 3 42");
}

TEST_F(ExecFastPathTest, SlotReadThroughOneInstructionFollowsTableChanges) {
    // Every read of .k below is the one instruction inside rd, which remembers where it found
    // the key last time; each change must still read the right slot.
    EXPECT_EQ(output(R"(
        function rd(t) { return t.k }
        local out = []
        local t = { a = 1, b = 2, k = 3 }
        out.push(rd(t))
        delete t.a                               // an earlier slot removed
        out.push(rd(t))
        delete t.k                               // the slot itself removed, then made again
        t.k <- 4
        out.push(rd(t))
        for (local i = 0; i < 40; i++) t["n" + i] <- i  // grown: every slot moved
        out.push(rd(t))
        delete t.b
        t.clear()                                // gone: an error, not the old node
        try { rd(t) } catch (e) { out.push("missing") }
        t.z <- 0; t.y <- 0; t.k <- 5             // another key now where k was found
        out.push(rd(t))
        out.push(rd({ k = 6 }))                  // another table, k in its first node
        local d = { k = 7 }
        local c = { a = 0, b = 0, c = 0 }
        delegate d : c                           // read through a delegate
        out.push(rd(c))
        class C { k = 8; x = 0 }
        out.push(rd(C()))                        // an instance, then a table, then it again
        out.push(rd({ p = 0, q = 0, r = 0, k = 9 }))
        out.push(rd(C()))
        local o = {}
        t.k <- o.weakref()                       // a weak reference reads as its target
        out.push(rd(t) == o)
        ::k <- 10
        function rdThis() { return k }           // own slot of this, then the root fallback
        out.push(rdThis.call({ k = 11 }))
        out.push(rdThis.call({ j = 0 }))
        local s = ""
        foreach (v in out) s += v + " "
        print(s)
    )"),
              "3 3 4 4 missing 5 6 7 8 9 8 true 11 10 ");
}

}  // namespace
