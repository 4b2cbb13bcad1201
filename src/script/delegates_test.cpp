// Array and function default delegates from the host side: the protected calls and the runtime
// error handler, userdata without a default delegate, allocation failures at every point.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "api.h"
#include "table.h"
#include "value.h"
#include "vm.h"
#include "vm_test_support.h"

namespace {

using DelegatesTest = sq_test::VmFixture;

// Each way of calling a failing function from `entry`, run by the host with raising enabled:
// the error always reaches the host; only the unprotected forms reach the handler.
TEST_F(DelegatesTest, ProtectedCallsKeepErrorsFromTheHandlerButStillRaise) {
    struct Case {
        const char* call;
        int handlerRuns;
    };
    const Case cases[] = {
        {"fails.call(this)", 1},
        {"fails.pcall(this)", 0},
        {"fails.acall([this])", 1},
        {"fails.pacall([this])", 0},
        {"assert.call(this, false)", 1},
        {"assert.pcall(this, false)", 0},
        {"fails.pcall.call(fails, this)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        std::string script =
            "::seen <- 0\n"
            "seterrorhandler(function(e) { ::seen++ })\n"
            "function fails() { throw \"assertion failed\" }\n"
            "function entry() { ";
        script += c.call;
        script += " }\n";
        ASSERT_TRUE(run(script)) << errorText();
        const sq::Value entry = *vm->rootTable()->find(vm->makeString("entry"));
        EXPECT_FALSE(sq::call(*vm, entry, sq::Value(vm->rootTable()), nullptr, 0, nullptr, true));
        EXPECT_EQ(errorText(), "assertion failed");
        const sq::Value* seen = vm->rootTable()->find(vm->makeString("seen"));
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(seen->asInteger(), c.handlerRuns);
    }
    // A protected call that is caught in the script never fails the host call.
    ASSERT_TRUE(run("function caught() { try { fails.pcall(this) } catch (e) { ::seen = e } }"));
    const sq::Value caught = *vm->rootTable()->find(vm->makeString("caught"));
    EXPECT_TRUE(sq::call(*vm, caught, sq::Value(vm->rootTable()), nullptr, 0, nullptr, true));
    EXPECT_EQ(output("print(::seen)"), "assertion failed");
}

TEST_F(DelegatesTest, UserDataHasNoDefaultDelegate) {
    sq::Value ud = sq::newUserData(*vm, 8, 1);
    ASSERT_FALSE(ud.isNull());
    ASSERT_TRUE(vm->rootTable()->newSlot(vm->makeString("u"), ud));
    EXPECT_EQ(output("foreach (m in [\"tostring\", \"weakref\", \"len\"])\n"
                     "  try { u[m]() } catch (e) { print(e + \"\\n\") }\n"),
              "the index 'tostring' does not exist\n"
              "the index 'weakref' does not exist\n"
              "the index 'len' does not exist\n");
}

TEST_F(DelegatesTest, EveryAllocationFailingRaisesOutOfMemory) {
    const char* script =
        "local a = [3, 1, 2]\n"
        "a.append(4); a.push(0); a.extend([5, 6]); a.insert(0, 9)\n"
        "a.sort()\n"
        "a.sort(function(x, y) { return y - x })\n"
        "local b = a.slice(1, 3)\n"
        "a.resize(12, 0); a.reverse(); a.remove(0); a.pop()\n"
        "local env = { v = 7 }\n"
        "local f = (function() { return this.v }).bindenv(env)\n"
        "local id = function(x) { return x }\n"
        "print(a.len() + \" \" + b[0] + \" \" + f() + \" \" + f.call(null) + \" \" +\n"
        "      id.acall([null, 5]) + \" \" + id.pcall(null, 6) + \" \" + id.pacall([null, 8]))\n";
    const std::size_t failures = runFailingEachAllocation(script, "10 6 7 7 5 6 8");
    EXPECT_GT(failures, 5u);
}

}  // namespace
