// Running compiled scripts: calls and `this`, defaults, varargs, free variables, tail calls,
// depth limits, try/catch, error values and call stacks, the instruction budget, memory.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "api.h"
#include "closure.h"
#include "native.h"
#include "string_table.h"
#include "table.h"
#include "vm.h"
#include "vm_test_support.h"

namespace {

// The user pointer must be a std::string. Text is appended by length, so a report that arrives in
// several pieces ends up joined in order.
void execTestSink(void* user, const char* text, std::size_t length) {
    static_cast<std::string*>(user)->append(text, length);
}

// A value that is not a string gives its type name in angle brackets, so a test can tell a thrown
// null ("<null>") from a thrown string "null".
std::string execTestText(const sq::Value& v) {
    if (!v.is(sq::Type::String)) {
        std::string text = "<";
        text += sq::typeName(v.type());
        text += ">";
        return text;
    }
    return std::string(v.as<sq::String>()->bytes(), v.as<sq::String>()->length());
}

// Adds error helpers to the fixture: failure() runs a script that must not succeed and hands back
// its error as text, ready to compare with an expected message.
class ExecTest : public sq_test::VmFixture {
protected:
    // The root table serves as `this` when a test calls a closure from the host.
    sq::Value root() { return sq::Value(vm->rootTable()); }
    // The last error as text; other values as "<type>".
    std::string errorText() { return execTestText(sq::lastError(*vm)); }

    // The error message of a script that must fail.
    std::string failure(const std::string& text) {
        // EXPECT rather than ASSERT, because this method returns a value. A script that wrongly
        // succeeds is still reported, and the test goes on to compare whatever the last error
        // holds.
        EXPECT_FALSE(run(text));
        return errorText();
    }
};

// Only a direct member call, by name or by index, passes the object as `this`. Parentheses in
// (t.m)() reduce the member to a plain function value, so it gets the caller's `this`, here the
// root. For the same reason f() called inside o.g() sees o and gives "o", not "root".
TEST_F(ExecTest, ThisFollowsTheCallForm) {
    EXPECT_EQ(output(R"(
        v <- "root"
        local t = { v = "t", function m() { return this.v } }
        function f() { return this.v }
        local o = { v = "o", function g() { return f() } }
        print(t.m() + " " + t["m"]() + " " + f() + " " + ::f() + " " + (t.m)() + " " + o.g())
    )"),
              "t t root root root o");
}

// A default is evaluated once, when the function is made: h() gives 5 although k is 6 by then, and
// both calls of s() share one table, which yields 1 and then 2 ("12"). vargc counts only what goes
// beyond the named parameters, so vd(1, 5, 0, 0) is 1 + 5 + 2 = 8.
TEST_F(ExecTest, ArgumentCountsDefaultsAndVarargs) {
    EXPECT_EQ(output(R"(
        function d(a, b = 10) { return a + b }
        local k = 5
        local h = function(x = k) { return x }
        k = 6
        function s(t = {}) { if ("n" in t) t.n++; else t.n <- 1; return t.n }
        function va(a, ...) {
            local r = "" + vargc
            for (local i = 0; i < vargc; i++) r += "," + vargv[i]
            return r
        }
        function vd(a, b = 2, ...) { return a + b + vargc }
        print(d(1) + " " + d(1, 2) + " " + h() + " " + s() + s() + " " + va(1) + " " + va(1, 2, "x"))
        print(" " + vd(1) + " " + vd(1, 5) + " " + vd(1, 5, 0, 0))
    )"),
              "11 3 5 12 0 2,2,x 3 6 8");
    // Too few and too many arguments give the same message. A vararg function has no upper limit
    // but still needs its named parameters, and a function without `...` may name vargv yet finds
    // it empty.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"function d(a, b = 10) { return a } d()", "wrong number of parameters"},
        {"function d(a, b = 10) { return a } d(1, 2, 3)", "wrong number of parameters"},
        {"function e() {} e(1)", "wrong number of parameters"},
        {"function v(a, ...) {} v()", "wrong number of parameters"},
        {"function v(...) { return vargv[2] } v(1, 2)", "vargv index out of range"},
        {"function v(...) { return vargv[-1] } v(1)", "vargv index out of range"},
        {"function v(...) { return vargv[\"x\"] } v(1)", "indexing 'vargv' with string"},
        {"function w() { return vargv[0] } w()", "vargv index out of range"},
        {"local n = null; n()", "attempt to call 'null'"},
        {"local n = 3; n(1)", "attempt to call 'integer'"},
        {"print(1, 2)", "wrong number of parameters"},
    };
    for (const auto& c : cases) EXPECT_EQ(failure(c.text), c.error) << c.text;
    // A float index is truncated; vargc of a main function is 0.
    EXPECT_EQ(output("function v(...) { return vargv[1.7] } print(v(4, 5) + \" \" + vargc)"),
              "5 0");
}

// The argument check applies to a compiled main function called from the host too. The second call
// shows that the rejected one left the closure usable.
TEST_F(ExecTest, MainFunctionTakesNoExtraArguments) {
    sq::Value closure;
    const std::string text = "return 1";
    ASSERT_TRUE(sq::compileString(*vm, text.data(), text.size(), "main.nut", closure, nullptr));
    const sq::Value arg = sq::Value::integer(1);
    EXPECT_FALSE(sq::call(*vm, closure, root(), &arg, 1, nullptr));
    EXPECT_EQ(errorText(), "wrong number of parameters");
    sq::Value result;
    ASSERT_TRUE(sq::call(*vm, closure, root(), nullptr, 0, &result));
    EXPECT_EQ(result.asInteger(), 1);
}

// The value is copied when the closure is made, so f() still gives 1 after x becomes 2. A copied
// table is the same table, hence t.n reads 1 outside. A listed name that is no local, like y, is
// looked up at that moment too and keeps "named".
TEST_F(ExecTest, FreeVariablesAreCapturedByValue) {
    EXPECT_EQ(output(R"(
        y <- "named"
        local x = 1
        local t = { n = 0 }
        local f = function() : (x, t) { t.n++; return x }
        x = 2
        local outer = function() : (x) {
            local inner = function() : (x) { return x }
            return inner
        }
        local g = function() : (y) { return y }
        y = "changed"
        print(f() + " " + t.n + " " + outer()() + " " + g())
    )"),
              "1 1 2 named");
    // An outer local not listed is read from this at run time.
    EXPECT_EQ(output(R"(
        local z = "local"
        function q() { return z }
        ::z <- "slot"
        print(q())
    )"),
              "slot");
    // The local w of the main function is invisible inside q, and no slot of that name exists, so
    // the lookup fails only once q runs.
    EXPECT_EQ(failure("local w = 1\nfunction q() { return w }\nq()"),
              "the index 'w' does not exist");
    // Here the failure comes from making the closure; c is never called.
    EXPECT_EQ(failure("local c = function() : (nowhere) { return 1 }"),
              "the index 'nowhere' does not exist");
}

// An unqualified g and this.g take the same path: the object first, then the root table. In set()
// the object lacks g, so the assignment changes the root's slot to 5 and t gains nothing, which is
// why "g" in t is false.
TEST_F(ExecTest, RootFallbackForReadsAndWritesOfThis) {
    EXPECT_EQ(output(R"(
        g <- 1
        local t = { function set() { g = 5; return g } function get() { return this.g } }
        print(t.set() + " " + g + " " + t.get() + " " + ("g" in t))
    )"),
              "5 5 5 false");
    // The fallback is for this only; = never creates a slot.
    EXPECT_EQ(failure("g <- 1\nlocal t = {}\nreturn t.g"), "the index 'g' does not exist");
    // At the top level `this` is the root table itself, so there is nowhere further to look.
    EXPECT_EQ(failure("nosuch = 1"), "the index 'nosuch' does not exist");
    // Both the table and the root lack the name, so the write fails after trying the two.
    EXPECT_EQ(failure("local t = { function f() { fresh = 1 } }\nt.f()"),
              "the index 'fresh' does not exist");
}

// `return loop(...)` hands its frame to the next call. A million nested frames would go far beyond
// the call limit tested in DeepCallsOverflowAndLeaveTheVmUsable.
TEST_F(ExecTest, TailRecursionRunsInConstantDepth) {
    EXPECT_EQ(output(R"(
        function loop(n, acc) { if (n == 0) return acc; return loop(n - 1, acc + 1) }
        print("" + loop(1000000, 0))
    )"),
              "1000000");
    // Checks that the value stack did not grow with the number of iterations either.
    EXPECT_LT(vm->stack().size(), 1024u);
}

TEST_F(ExecTest, DeepCallsOverflowAndLeaveTheVmUsable) {
    // The pending `1 +` keeps this from being a tail call, so each level holds a frame. deep(9998)
    // runs for n = 9998 down to 0, which is 9,999 calls.
    const std::string deep = "function deep(n) { if (n == 0) return 0; return 1 + deep(n - 1) }\n";
    // The main function is one call; 9,999 more fit.
    EXPECT_EQ(output(deep + "print(\"\" + deep(9998))"), "9998");
    // This needs 10,002 calls besides the main function. Afterwards the height must be back at 0
    // and a shallower recursion must work again.
    EXPECT_EQ(failure(deep + "deep(10001)"), "stack overflow");
    EXPECT_EQ(sq::stackHeight(*vm), 0u);
    EXPECT_EQ(output(deep + "print(\"\" + deep(100))"), "100");
    // Caught inside the script, too.
    EXPECT_EQ(output(deep + "try { deep(20000) } catch (e) { print(e) }"), "stack overflow");
}

// A native that calls the script function it was given, passing that function as its own argument
// so the script can recurse through it. It returns false when the nested call fails, which leaves
// the nested error in place for the outer script or the host.
bool execTestCallBack(sq::VM& vm, const sq::Value* args, int /*count*/, sq::Value& result) {
    // Held in locals, so the nested call does not depend on the args array while it runs.
    const sq::Value function = args[1];
    const sq::Value self = args[0];
    if (!sq::call(vm, function, self, &function, 1, &result)) return false;
    return true;
}

// Script calls made from a native use the native stack, so they have a limit of their own,
// separate from the one on script depth.
TEST_F(ExecTest, NativeReentryIsLimited) {
    sq::Value name = vm->makeString("callback");
    // The count of 2 covers `this` and the one function argument.
    sq::Value native(sq::NativeClosure::create(*vm, &execTestCallBack, 2, "callback"));
    ASSERT_TRUE(vm->rootTable()->newSlot(name, native));
    // Each level adds one to the root's depth before testing it. The 50th call returns 50, which
    // then passes back through all the nested natives.
    EXPECT_EQ(output(R"(
        function again(f) { ::depth++; if (::depth < 50) return callback(f); return ::depth }
        depth <- 0
        print("" + callback(again))
    )"),
              "50");
    // With no end condition, the nesting must stop in a script error that reaches the host, not in
    // a crash of the process.
    EXPECT_EQ(failure(R"(
        function forever(f) { return callback(f) }
        callback(forever)
    )"),
              "native stack overflow");
    EXPECT_EQ(sq::stackHeight(*vm), 0u);
    EXPECT_EQ(output("print(\"ok\")"), "ok");
    // Errors cross the native: caught inside the nested call, or by the outer script.
    EXPECT_EQ(output(R"(
        local r = callback(function(f) { try { throw "inner" } catch (e) { return e + " caught" } })
        try { callback(function(f) { local x = 1; throw "deep" }) } catch (e) { r += ", " + e }
        print(r)
    )"),
              "inner caught, deep");
    // The error is raised two levels down: main calls the native, which calls an unnamed function.
    // All three frames must be recorded, innermost first, with the unnamed one shown as "unknown".
    EXPECT_EQ(failure("callback(function(f) { return 1 + [] })"),
              "arith op + on between 'integer' and 'array'");
    const sq::CallStack stack = sq::callStack(*vm);
    ASSERT_EQ(stack.size(), 3);
    EXPECT_STREQ(stack.frame(0).function, "unknown");
    EXPECT_STREQ(stack.frame(1).function, "callback");
    EXPECT_STREQ(stack.frame(2).function, "main");
}

// A thrown value arrives unchanged whatever its type, and e == t shows that a table arrives as the
// same object. middle() stores the result in a local first, so it is not a tail call and the error
// really has to unwind its frame; "not here" is never returned.
TEST_F(ExecTest, ThrowAndCatchAcrossCalls) {
    EXPECT_EQ(output(R"(
        function thrower(v) { throw v }
        function middle(v) { local x = thrower(v); return "not here" }
        local seen = ""
        foreach (v in [1, "s", null, 2.5]) {
            try { middle(v) } catch (e) { seen += " " + e }
        }
        local t = {}
        try { middle(t) } catch (e) { seen += " " + (e == t) }
        try { local a = 1 + null } catch (e) { seen += " [" + e + "]" }
        try { try { throw "in" } catch (e) { throw e + "-again" } } catch (e2) { seen += " " + e2 }
        function nested() { try { throw 1 } catch (e) { return e + 1 } }
        seen += " " + nested()
        print(seen)
    )"),
              " 1 s null 2.5 true [arith op + on between 'integer' and 'null'] in-again 2");
    // An error inside catch propagates out of the script.
    EXPECT_EQ(failure("try { throw 1 } catch (e) { throw \"from catch\" }"), "from catch");
    // The last error is null here, so a host cannot tell failure from the error value alone; the
    // false result of the run is what shows it.
    EXPECT_EQ(failure("throw null"), "<null>");
    EXPECT_TRUE(sq::lastError(*vm).isNull());
}

// Frames are listed innermost first, each with the line it was executing. outer() stores the
// result in r and f adds 1 to it, because a plain `return inner(7)` would be a tail call and its
// frame would be gone from the list.
TEST_F(ExecTest, ErrorsCarryTheCallStack) {
    const std::string text =
        "function inner(a) {\n"
        "  local b = \"text\"\n"
        "  return a + {}\n"
        "}\n"
        "function outer() { local t = {}; local r = inner(7); return r }\n"
        "local f = function() { return outer() + 1 }\n"
        "f()\n";
    EXPECT_EQ(failure(text), "arith op + on between 'integer' and 'table'");
    const sq::CallStack stack = sq::callStack(*vm);
    ASSERT_EQ(stack.size(), 4);
    const struct {
        const char* function;
        int line;
    } frames[] = {{"inner", 3}, {"outer", 5}, {"unknown", 6}, {"main", 7}};
    for (int i = 0; i < 4; ++i) {
        const sq::CallFrameInfo info = stack.frame(i);
        EXPECT_STREQ(info.function, frames[i].function);
        EXPECT_STREQ(info.source, "test.nut");
        EXPECT_EQ(info.line, frames[i].line);
    }
    // The locals follow the same order as the frames. Only those already live at the point of the
    // call appear: outer() shows t but not r, because r gets its value when inner() returns.
    std::string report;
    sq::formatErrorReport(*vm, &execTestSink, &report);
    EXPECT_EQ(report,
              "AN ERROR HAS OCCURRED [arith op + on between 'integer' and 'table']\n"
              "CALLSTACK\n"
              "*FUNCTION [inner()] test.nut line [3]\n"
              "*FUNCTION [outer()] test.nut line [5]\n"
              "*FUNCTION [unknown()] test.nut line [6]\n"
              "*FUNCTION [main()] test.nut line [7]\n"
              "LOCALS\n"
              "[this] table\n"
              "[a] 7\n"
              "[b] text\n"
              "[this] table\n"
              "[t] table\n"
              "[this] table\n"
              "[this] table\n"
              "[f] function\n");
    // A native frame shows as NATIVE, line -1.
    EXPECT_EQ(failure("function check() { assert(1 == 2) }\ncheck()"), "assertion failed");
    // The native frame comes first since the error was raised in it, and the script line that
    // called it is found in the frame after it.
    const sq::CallStack natives = sq::callStack(*vm);
    ASSERT_EQ(natives.size(), 3);
    EXPECT_STREQ(natives.frame(0).function, "assert");
    EXPECT_STREQ(natives.frame(0).source, "NATIVE");
    EXPECT_EQ(natives.frame(0).line, -1);
    EXPECT_STREQ(natives.frame(1).function, "check");
    EXPECT_EQ(natives.frame(1).line, 1);
}

// The budget makes a script that never ends return to the host as an ordinary failure, with the
// stack height back at 0.
TEST_F(ExecTest, InstructionBudgetEndsEndlessLoops) {
    sq::setInstructionBudget(*vm, 100000);
    EXPECT_EQ(failure("while (true) {}"), "instruction budget exceeded");
    EXPECT_EQ(sq::stackHeight(*vm), 0u);
    // A try region cannot swallow it.
    EXPECT_EQ(failure("while (true) { try { while (true) {} } catch (e) {} }"),
              "instruction budget exceeded");
    // Each call gets the whole budget.
    EXPECT_EQ(output("local n = 0; for (local i = 0; i < 1000; i++) n += i; print(\"\" + n)"),
              "499500");
    // The same script again. The runs before these two used up the budget, so both succeed only
    // because counting starts anew with each call.
    EXPECT_EQ(output("local n = 0; for (local i = 0; i < 1000; i++) n += i; print(\"\" + n)"),
              "499500");
    // Zero switches the limit off: the 200,000 rounds below would need more than the 100,000
    // instructions allowed before.
    sq::setInstructionBudget(*vm, 0);
    EXPECT_EQ(output("local n = 0; for (local i = 0; i < 200000; i++) n++; print(\"\" + n)"),
              "200000");
}

// Repeats two kinds of failure from the host and checks that neither leaves anything behind on the
// stack or among the counted objects.
TEST_F(ExecTest, FailingHostCallsKeepTheStackHeight) {
    sq::Value closure;
    const std::string text = "function fail(x) { local t = [x, {}]; assert(x < 0) } return fail";
    ASSERT_TRUE(sq::compileString(*vm, text.data(), text.size(), "f.nut", closure, nullptr));
    sq::Value function;
    // Running the main function defines fail() and returns it, so the host can call it directly.
    ASSERT_TRUE(sq::call(*vm, closure, root(), nullptr, 0, &function));
    // Both baselines are taken once the closure and the function exist; anything above them later
    // comes from the failed calls.
    const std::size_t height = sq::stackHeight(*vm);
    const std::size_t collectables = vm->collectableCount();
    for (int i = 0; i < 1000; ++i) {
        const sq::Value arg = sq::Value::integer(i);
        // Every i is at least 0, so the assert fails inside the body, after the array and the
        // table in it have been made. Unwinding has to release both.
        ASSERT_FALSE(sq::call(*vm, function, root(), &arg, 1, nullptr));
        const sq::Value wrong[2];
        // One argument too many: this call is refused before the body runs, a different path from
        // the failure above.
        ASSERT_FALSE(sq::call(*vm, function, root(), wrong, 2, nullptr));
    }
    EXPECT_EQ(sq::stackHeight(*vm), height);
    // The refused call is the last of each round, so its message replaces that of the assert.
    EXPECT_EQ(errorText(), "wrong number of parameters");
    EXPECT_EQ(vm->collectableCount(), collectables);
    // With x = -1 the assert holds, which shows that the function still works after 2,000
    // failures.
    const sq::Value arg = sq::Value::integer(-1);
    EXPECT_TRUE(sq::call(*vm, function, root(), &arg, 1, nullptr));
}

// Lets a script read the number of live collectable objects while it is running.
bool execTestLive(sq::VM& vm, const sq::Value* /*args*/, int /*count*/, sq::Value& result) {
    result = sq::Value::integer(static_cast<std::int32_t>(vm.collectableCount()));
    return true;
}

// Each make() creates a table, an array and a closure that captures the table. Nothing in the
// table points back to the closure, so there is no cycle and all of it can go when the call
// returns. The count is compared in every round, so objects freed only later, in batches, would
// raise grew above 0.
TEST_F(ExecTest, ObjectsMadeInLoopsAreFreedAtOnce) {
    sq::Value name = vm->makeString("live");
    sq::Value native(sq::NativeClosure::create(*vm, &execTestLive, 1, "live"));
    ASSERT_TRUE(vm->rootTable()->newSlot(name, native));
    EXPECT_EQ(output(R"(
        function make(i) {
            local t = { a = [i] }
            local f = function() : (t) { return t }
            return f().a[0]
        }
        make(0)
        local first = live()
        local grew = 0
        for (local i = 0; i < 20000; i++) {
            make(i)
            local s = "s" + i
            if (live() != first) grew++
        }
        print("" + grew)
    )"),
              "0");
}

// Does nothing with its arguments, so a reference that survives the call was kept by the call
// itself.
bool execTestIgnore(sq::VM& /*vm*/, const sq::Value* /*args*/, int /*count*/, sq::Value& result) {
    result.setNull();
    return true;
}

// The error has to be raised before returning false, since false only signals that the call
// failed.
bool execTestRefuse(sq::VM& vm, const sq::Value* /*args*/, int /*count*/, sq::Value& /*result*/) {
    sq::raiseError(vm, "refused");
    return false;
}

// The count behind the userpointer argument.
bool execTestReadCount(sq::VM& /*vm*/, const sq::Value* args, int /*count*/, sq::Value& result) {
    // The integer must outlive the call. Here it is a local of the test, which exists until the
    // script has finished.
    result = sq::Value::integer(*static_cast<int*>(args[1].asUserPointer()));
    return true;
}

// The userdata's bytes hold a pointer to its release counter.
void execTestCountRelease(void* memory, std::size_t /*size*/) { ++**static_cast<int**>(memory); }

// Weak references show whether a table passed to a native is freed as soon as the script drops it,
// both after a normal return and after an error.
TEST_F(ExecTest, ANativeCallKeepsNoReferenceToItsThisAndArguments) {
    const struct {
        const char* name;
        sq::NativeFunction function;
    } natives[] = {{"ignore", &execTestIgnore},
                   {"refuse", &execTestRefuse},
                   {"readCount", &execTestReadCount}};
    for (const auto& n : natives) {
        // The count of -1 lets one native be called with differing numbers of arguments, as ignore
        // is below.
        sq::Value native(sq::NativeClosure::create(*vm, n.function, -1, n.name));
        ASSERT_TRUE(vm->rootTable()->newSlot(vm->makeString(n.name), native));
    }
    // Each call runs in a block above two locals, so its slots lie above every register the
    // lines after it use: only the call's own cleanup can release what it was given.
    const char* const calls[] = {
        "t.len()",                               // this of a default-delegate method
        "t.rawin(t)",                            // this and an argument
        "type(t)",                               // an argument of a base function
        "ignore(1, 2, t)",                       // an argument of a host native
        "ignore(t, t, t, t)",                    // several slots
        "try { refuse(1, 2, t) } catch (e) {}",  // a native that fails
        "local r = ignore(1, 2, t)",             // a result into a local
    };
    // The script keeps a weak reference w, passes t to the call inside the block and then sets t
    // to null. From there w.ref() gives null only if no forgotten slot still holds the table.
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        std::string script = "local t = {}, w = t.weakref()\n";
        script += "if (true) { local a = 0, b = 0; ";
        script += call;
        script += " }\nt = null\nreturn w.ref()";
        // Starts as 1, so a null afterwards must have come from the script.
        sq::Value result = sq::Value::integer(1);
        ASSERT_TRUE(run(script, &result)) << errorText();
        EXPECT_TRUE(result.isNull()) << sq::typeName(result.type());
    }

    // A host release hook runs when the script drops the last reference, not when the slot is
    // next reused.
    int released = 0;
    {
        // The inner scope ends the host's own hold on the userdata, leaving the root slot as its
        // owner until the script takes it over.
        sq::Value ud = sq::newUserData(*vm, sizeof(int*), 7);
        ASSERT_FALSE(ud.isNull());
        *static_cast<int**>(sq::userDataMemory(ud)) = &released;
        ASSERT_TRUE(sq::setUserDataReleaseHook(ud, &execTestCountRelease));
        ASSERT_TRUE(vm->rootTable()->newSlot(vm->makeString("ud"), ud));
    }
    ASSERT_TRUE(
        vm->rootTable()->newSlot(vm->makeString("counter"), sq::Value::userPointer(&released)));
    sq::Value seen;
    // The userdata moves from the root slot to u, passes through ignore and is dropped. readCount
    // then looks at the counter before the script returns, so a release that waits for the end of
    // the run would give 0.
    ASSERT_TRUE(
        run("local u = ::ud\n::ud = null\n"
            "if (true) { local a = 0, b = 0; ignore(1, 2, u) }\n"
            "u = null\nreturn readCount(::counter)",
            &seen))
        << errorText();
    ASSERT_TRUE(seen.is(sq::Type::Integer));
    EXPECT_EQ(seen.asInteger(), 1);
    // Still 1 after the run: the hook was not called a second time during the final cleanup.
    EXPECT_EQ(released, 1);
}

// Repeats one script with the failing allocation moved one further each time, until a run gets
// through untouched. The script uses default arguments, a captured variable, tables, arrays,
// string joining and try, so that failures fall in many different operations.
TEST_F(ExecTest, OutOfMemoryAnywhereLeavesAUsableVm) {
    const std::string text = R"(
        function f(a, b = [1]) : (x) { local t = { k = a, l = [a, b] }; t.m <- "s" + a; return t }
        local r = 0
        for (local i = 0; i < 5; i++) { try { r += f(i).k } catch (e) { throw e } }
        print("" + r)
    )";
    // The function captures x when it is made, so the slot must exist before any run.
    ASSERT_TRUE(run("x <- 1"));
    int failures = 0;
    for (std::size_t n = 0; n < 400; ++n) {
        out.clear();
        // Counted from the allocations made so far, so n = 0 hits the first one of this round.
        alloc.failAt = alloc.calls + n;
        sq::Value closure;
        const bool compiled =
            sq::compileString(*vm, text.data(), text.size(), "oom.nut", closure, nullptr);
        bool ran = false;
        if (compiled) {
            ran = sq::call(*vm, closure, root(), nullptr, 0, nullptr);
            // A failed compilation is accepted as it is; only a failure while running is checked
            // for its message and counted. The script's catch rethrows, so it cannot hide the
            // error.
            if (!ran) {
                EXPECT_EQ(errorText(), "out of memory") << n;
                ++failures;
            }
        }
        // Set to the largest value so that no further allocation fails while the checks below run.
        alloc.failAt = static_cast<std::size_t>(-1);
        EXPECT_EQ(sq::stackHeight(*vm), 0u);
        if (ran) {
            // The sum of k over five rounds is 0 + 1 + 2 + 3 + 4 = 10. A full run means that n has
            // passed the script's last allocation, so larger values would test nothing new.
            EXPECT_EQ(out, "10");
            break;
        }
    }
    // Makes sure that at least one allocation failed while the script was running, not just during
    // compilation.
    EXPECT_GT(failures, 0);
    out.clear();
    EXPECT_EQ(output("print(\"ok\")"), "ok");
}

}  // namespace
