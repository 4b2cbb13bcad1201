// Host-side checks of the base library: the runtime error handler (frames it sees, once per
// error, skipped when caught or not raised, errors inside it, stack height), print of references,
// compilestring and the compile error handler, allocation failures.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "api.h"
#include "exec.h"
#include "native.h"
#include "string_table.h"
#include "table.h"
#include "value.h"
#include "vm.h"
#include "vm_test_support.h"

namespace {

// Runs small scripts in a fresh VM and checks what the host can observe: the return of sq::call,
// the error text, printed output and root-table globals that script handlers write. Host natives
// that call back into the VM stand between script frames, so the tests can see which of several
// nested calls runs the error handler. The fixture adds helpers that register such natives, call a
// root function with raising on and read globals back. Most error tests follow one order: install
// the handler by script, make the failing call from the host, then compare the text and the
// counters.
std::string baseLibTestText(const sq::Value& v) {
    if (!v.is(sq::Type::String)) return "<not a string>";
    return std::string(v.as<sq::String>()->bytes(), v.as<sq::String>()->length());
}

// A handler that prints the error and the recorded call stack (function@line, innermost first).
bool baseLibTestStackHandler(sq::VM& vm, const sq::Value* args, int /*count*/,
                             sq::Value& /*result*/) {
    std::string text = "handler: ";
    text += baseLibTestText(args[1]);
    // The stack recorded for the error is still readable while the handler runs, and index 0 is
    // the innermost frame.
    const sq::CallStack stack = sq::callStack(vm);
    for (int i = 0; i < stack.size(); ++i) {
        const sq::CallFrameInfo info = stack.frame(i);
        text += ' ';
        text += info.function;
        text += '@';
        text += std::to_string(info.line);
    }
    text += '\n';
    sq::printText(vm, text.data(), text.size());
    return true;
}

// Calls its argument with raising on; fails when it fails.
bool baseLibTestRaisingCall(sq::VM& vm, const sq::Value* args, int /*count*/, sq::Value& result) {
    // A copy of its own keeps the function referenced whatever the call does to the stack that
    // args points into.
    const sq::Value function = args[1];
    return sq::call(vm, function, sq::Value(vm.rootTable()), nullptr, 0, &result, true);
}

// Calls its argument without raising and marks a failure handled, as a protected call does.
bool baseLibTestProtectedCall(sq::VM& vm, const sq::Value* args, int /*count*/, sq::Value& result) {
    const sq::Value function = args[1];
    if (sq::call(vm, function, sq::Value(vm.rootTable()), nullptr, 0, &result)) return true;
    // Marks the latest error as already dealt with. The native still fails, so the error travels
    // on to the outer call, but that call must not run the handler for it. The "throughProtected"
    // case expects a count of 0 for this reason.
    vm.exec().handledSeq = vm.exec().errorSeq;
    return false;
}

void baseLibTestCompileError(void* user, const char* /*message*/, const char* /*source*/,
                             int /*line*/, int /*column*/) {
    // user points to the test's int counter; the message and position are ignored because only the
    // number of calls matters.
    ++*static_cast<int*>(user);
}

class BaseLibHostTest : public sq_test::VmFixture {
protected:
    // The ASSERT macros end only this helper and not the test that called it. A failure is still
    // recorded, but the test goes on without the native.
    void addNative(const char* name, sq::NativeFunction function, int paramCheck) {
        sq::Value native(sq::NativeClosure::create(*vm, function, paramCheck, name));
        ASSERT_FALSE(native.isNull());
        ASSERT_TRUE(vm->rootTable()->newSlot(vm->makeString(name), native));
    }
    // Calls the root function `name` (null when missing) with raising on.
    bool callRaising(const char* name) {
        // A missing name turns into a call of null, which fails with an error of its own instead
        // of reading through a null pointer.
        const sq::Value* f = vm->rootTable()->find(vm->makeString(name));
        const sq::Value fn = f != nullptr ? *f : sq::Value();
        return sq::call(*vm, fn, sq::Value(vm->rootTable()), nullptr, 0, nullptr, true);
    }
    std::string global(const char* name) {
        const sq::Value* v = vm->rootTable()->find(vm->makeString(name));
        return v == nullptr ? "<missing>" : baseLibTestText(*v);
    }
    // Gives -1 for a missing or non-integer global. The counters start at 0 and only grow, so -1
    // can't be mistaken for a count.
    int globalInt(const char* name) {
        const sq::Value* v = vm->rootTable()->find(vm->makeString(name));
        return v != nullptr && v->is(sq::Type::Integer) ? v->asInteger() : -1;
    }
};

constexpr const char* kBaseLibTestFrames = R"(function inner(v) {
  local w = v + 1
  return w + null
}
function outer() { return inner(1) * 2 }
function failAssert() { local q = 3; assert(q == 4) }
::log <- ""
::count <- 0
function handler(e) {
  ::count++
  local s = getstackinfos(2)
  ::log += e + " | " + getstackinfos(1).func + " | " + s.func + " line " + s.line + " w=" +
           s.locals.w + " | " + getstackinfos(3).func
}
seterrorhandler(handler)
)";

TEST_F(BaseLibHostTest, TheHandlerSeesTheFailingFramesOnce) {
    ASSERT_TRUE(run(kBaseLibTestFrames));
    EXPECT_FALSE(callRaising("outer"));
    EXPECT_EQ(errorText(), "arith op + on between 'integer' and 'null'");
    // inner(1) sets w to 1 + 1 = 2 before it fails, so the log proves that the handler read the
    // live locals of the failing frame.
    EXPECT_EQ(global("log"),
              "arith op + on between 'integer' and 'null' | handler | inner line 3 "
              "w=2 | outer");
    // The error passes through both inner and outer, yet the handler runs once for the error and
    // not once per frame.
    EXPECT_EQ(globalInt("count"), 1);

    // A host handler reads the recorded stack, the failing native included.
    sq::Value native(sq::NativeClosure::create(*vm, &baseLibTestStackHandler, 2, "stackHandler"));
    sq::setErrorHandler(*vm, native);
    EXPECT_TRUE(rawEquals(sq::errorHandler(*vm), native));
    // Drops earlier output so that the comparison below sees only what the host handler printed.
    out.clear();
    EXPECT_FALSE(callRaising("failAssert"));
    EXPECT_EQ(out, "handler: assertion failed assert@-1 failAssert@6\n");
    EXPECT_EQ(errorText(), "assertion failed");
}

TEST_F(BaseLibHostTest, TheHandlerIsSkippedWhenCaughtNotRaisedOrHandled) {
    addNative("raising", &baseLibTestRaisingCall, 2);
    addNative("protected", &baseLibTestProtectedCall, 2);
    ASSERT_TRUE(run(R"(::count <- 0
seterrorhandler(function(e) { ::count++ })
function fails() { throw "boom" }
function caught() { try { fails() } catch (e) { return e } }
function throughRaising() { return raising(fails) }
function throughProtected() { return protected(fails) }
function caughtInside() { try { raising(fails) } catch (e) { return e } }
)"));
    struct Case {
        const char* function;
        bool raise;
        bool ok;
        int count;  // handler runs
    };
    // Each row gives the function, whether the outer call raises, whether it succeeds and how
    // often the handler runs. "fails" and "throughRaising" appear twice to separate the effect of
    // the outer flag from that of the inner raising call.
    const Case cases[] = {
        {"caught", true, true, 0},             // a try region of the call catches it
        {"fails", false, false, 0},            // the call does not raise
        {"fails", true, false, 1},             // raised: once
        {"throughRaising", true, false, 1},    // the inner raising call runs it; not again outside
        {"throughRaising", false, false, 1},   // only the inner call raises
        {"throughProtected", true, false, 0},  // marked handled by the native
        {"caughtInside", true, true, 1},       // the inner call has no try region of its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        // The handler stays installed across the cases, so only the counter needs resetting.
        ASSERT_TRUE(run("::count = 0"));
        const sq::Value* f = vm->rootTable()->find(vm->makeString(c.function));
        ASSERT_NE(f, nullptr);
        // Copied out of the slot before the call, since the script may change the root table that
        // f points into.
        const sq::Value fn = *f;
        EXPECT_EQ(sq::call(*vm, fn, sq::Value(vm->rootTable()), nullptr, 0, nullptr, c.raise),
                  c.ok);
        if (!c.ok) {
            EXPECT_EQ(errorText(), "boom");
        }
        EXPECT_EQ(globalInt("count"), c.count);
    }
}

TEST_F(BaseLibHostTest, AnErrorInsideTheHandlerIsDropped) {
    ASSERT_TRUE(run(R"(::runs <- 0
seterrorhandler(function(e) { ::runs++; throw "handler failed" })
function fails() { local t = {}; return t.missing }
)"));
    EXPECT_FALSE(callRaising("fails"));
    // The handler's own throw must not replace the error it was called for, nor start the handler
    // a second time.
    EXPECT_EQ(errorText(), "the index 'missing' does not exist");
    EXPECT_EQ(globalInt("runs"), 1);
    // The report still shows the failing frame, not the handler's.
    std::string report;
    ASSERT_FALSE(callRaising("fails"));
    sq::formatErrorReport(*vm, &appendOut, &report);
    // fails sits on the third line of the script above. The report is built from the recorded
    // stack, which must still describe this frame although the handler failed later in a frame of
    // its own.
    EXPECT_NE(report.find("*FUNCTION [fails()] test.nut line [3]"), std::string::npos) << report;
    EXPECT_EQ(report.find("handler failed"), std::string::npos) << report;
}

TEST_F(BaseLibHostTest, StackHeightIsKeptAfterFailingRaisingCalls) {
    ASSERT_TRUE(run(R"(function scriptError() { return 1 + {} }
function twoArgs(a, b) { return a + b }
function endless() { while (true) {} }
::seen <- 0
)"));
    struct Case {
        const char* name;
        const char* handler;  // script text for seterrorhandler's argument
        const char* error;
        int args;
    };
    // The cases fail at different depths: before any frame exists (null callee, wrong argument
    // count), inside the function, and inside the handler by a throwing expression or by recursion
    // without end. twoArgs gets 1 argument where it needs 2.
    const Case cases[] = {
        {"missing", "function(e) { ::seen++ }", "attempt to call 'null'", 0},
        {"scriptError", "function(e) { ::seen++ }", "arith op + on between 'integer' and 'table'",
         0},
        {"twoArgs", "function(e) { ::seen++ }", "wrong number of parameters", 1},
        {"scriptError", "function(e) { ::seen++; throw e + 1 }",
         "arith op + on between 'integer' and 'table'", 0},
        {"scriptError",
         "function(e) { ::seen++; ::rec <- function() { return 1 + ::rec() }; ::rec() }",
         "arith op + on between 'integer' and 'table'", 0},
        {"endless", "function(e) { ::seen++ }", "instruction budget exceeded", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string setup = "::seen = 0; seterrorhandler(";
        setup += c.handler;
        setup += ")";
        ASSERT_TRUE(run(setup));
        // Measured after the setup script and before the call, so that any value left behind by
        // the failing call or by the handler shows up as a difference.
        const std::size_t height = sq::stackHeight(*vm);
        const sq::Value* f = vm->rootTable()->find(vm->makeString(c.name));
        const sq::Value fn = f != nullptr ? *f : sq::Value();
        const sq::Value arg = sq::Value::integer(1);
        // Lets endless() stop with an error. The budget goes back to 0 right after the call,
        // before the setup script of the next case runs.
        sq::setInstructionBudget(*vm, 100000);
        EXPECT_FALSE(sq::call(*vm, fn, sq::Value(vm->rootTable()), &arg, c.args, nullptr, true));
        sq::setInstructionBudget(*vm, 0);
        EXPECT_EQ(errorText(), c.error);
        EXPECT_EQ(sq::stackHeight(*vm), height);
        // The budget case's script handler has no instructions left: it starts and fails.
        EXPECT_EQ(globalInt("seen"), std::string(c.name) == "endless" ? 0 : 1);
    }
}

TEST_F(BaseLibHostTest, PrintShowsReferencesByTypeAndAddress) {
    const char* kinds[][2] = {
        {"print([])", "array"},
        {"print({})", "table"},
        {"print(print)", "function"},
        {"print(function() {})", "function"},
        {"class C {}\nprint(C)", "class"},
        {"class C {}\nprint(C())", "instance"},
        {"function g() { yield 1 }\nprint(g())", "generator"},
        {"print(newthread(print))", "thread"},
        {"::keep <- {}\nprint(::keep.weakref())", "weakref"},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind[0]);
        const std::string text = output(kind[0]);
        std::string prefix = "(";
        prefix += kind[1];
        prefix += " : 0x";
        // Searching backwards from position 0 can only match at the start, so this tests for a
        // prefix. The address after it differs from run to run and is left unchecked.
        EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
        EXPECT_EQ(text.back(), ')') << text;
        // print must add no line break of its own.
        EXPECT_EQ(text.find('\n'), std::string::npos);
    }
}

TEST_F(BaseLibHostTest, CompileStringRaisesWithoutTheCompileErrorHandler) {
    int handlerCalls = 0;
    // The host's handler is installed on purpose: the count of 0 below proves that compilestring
    // reports only through the raised error, which the script can catch.
    vm->exec().compileErrorHandler = &baseLibTestCompileError;
    vm->exec().compileErrorUser = &handlerCalls;
    sq::Value result;
    ASSERT_TRUE(run(R"(try { compilestring("local x = (1", "broken.nut") } catch (e) { return e })",
                    &result));
    EXPECT_EQ(baseLibTestText(result), "expected ')'");
    EXPECT_EQ(handlerCalls, 0);
    // An embedded NUL byte ends the source: what follows is never seen.
    ASSERT_TRUE(run(R"(return compilestring("return 5\0 $ never seen")())", &result));
    // The '$' after the NUL would not compile, so getting 5 back shows that the compiler stopped
    // at the NUL even though the string's length reaches beyond it.
    EXPECT_TRUE(result.is(sq::Type::Integer) && result.asInteger() == 5);
}

TEST_F(BaseLibHostTest, AllocationFailuresRaiseOutOfMemory) {
    const char* script = R"(local a = array(3, 1)
local f = compilestring("local k = 5; return k", "inner.nut")
local i = getstackinfos(1)
seterrorhandler(function(e) {})
setroottable(getroottable())
enabledebuginfo(null)
print(a[2] + f() + " " + i.func + " " + i.line + " " + (i.locals.a == a) + " " + _version_ + "\n")
seterrorhandler(null)
)";
    // The result must be above zero, otherwise no allocation was made to fail and the test would
    // prove nothing.
    EXPECT_GT(runFailingEachAllocation(script, "6 main 3 true Squirrel 2.2\n"), 0u);
}

}  // namespace
