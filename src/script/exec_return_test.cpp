// Returns from script frames to script callers: the caller's registers, try regions and pending
// values are intact afterwards, and the callee's registers are released.
#include <gtest/gtest.h>

#include "vm.h"
#include "vm_test_support.h"

namespace {

class ExecReturnTest : public sq_test::VmFixture {};

TEST_F(ExecReturnTest, CallerStateSurvivesReturns) {
    const struct {
        const char* script;
        const char* expected;
    } cases[] = {
        // Temporaries of the caller below and above the call keep their values.
        {"function f(x) { local a = x * 2, b = a + 1; return b }\n"
         "local s = \"p\"; print(s + f(3) + s + f(f(1)))",
         "p7p7"},
        // A return inside the caller's try region leaves that region open.
        {"function f(x) { return x + 1 }\n"
         "local r = \"\"; try { r += f(1); throw \"e\" } catch (e) { r += e }\n"
         "print(r)",
         "2e"},
        // A returned object outlives the callee's registers; a local one does not.
        {"function f() { local keep = {v = 5}, drop = {}; ::w <- drop.weakref(); return keep }\n"
         "local t = f(); print(t.v + \" \" + (::w == null))",
         "5 true"},
        // A vararg frame returns past its extra arguments.
        {"function f(a, ...) { local t = {}; ::w <- t.weakref(); return a + vargc }\n"
         "print(f(1, 2, 3) + \" \" + (::w == null))",
         "3 true"},
        // Deep recursion returns level by level.
        {"function d(n) { if (n == 0) return 0; local t = [n]; return t[0] + d(n - 1) }\n"
         "print(d(500))",
         "125250"},
        // A constructor still gives its instance; a generator still ends.
        {"class C { v = 0; constructor(x) { v = x; return 9 } }\n"
         "function g() { yield 1; return 2 }\n"
         "local s = 0; foreach (x in g()) s += x; print(C(4).v + \" \" + s)",
         "4 1"},
    };
    for (const auto& c : cases) EXPECT_EQ(output(c.script), c.expected) << c.script;
}

}  // namespace
