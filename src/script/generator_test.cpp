// Generators and the cycle collector: a cycle through a suspended generator's saved frame is
// freed, a reachable generator survives intact, a collection from inside a running generator
// keeps it.
#include "generator.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>

#include "api.h"
#include "collector.h"
#include "exec.h"
#include "string_table.h"
#include "table.h"
#include "value.h"
#include "vm.h"
#include "vm_test_support.h"

namespace {

using GeneratorTest = sq_test::VmFixture;

// Runs scripts that build, resume and abandon generators, then checks the collector's counts, the
// stack height and the error value. The first two tests share this script and must run it before
// calling its functions by name; the other two bring their own. Calling the generator function as
// a member of its table makes that table its this, which closes the cycle.
const char* const kGeneratorScript =
    "function body() { local arr = [this]; yield 1; yield arr }\n"
    "function makeCycle() {\n"
    "  local t = { gen = body }\n"
    "  t.g <- t.gen()\n"
    "  resume t.g\n"
    "  local u = { gen = body }\n"
    "  u.g <- u.gen()\n"
    "}\n"
    "function keepOne() { kept <- { gen = body }; kept.g <- kept.gen(); resume kept.g }\n"
    "function resumeKept() { local a = resume kept.g; return a[0] == kept }\n"
    "function collectInside() { collectgarbage(); yield \"alive\" }\n"
    "function runCollectInside() { return resume collectInside() }\n";

TEST_F(GeneratorTest, CycleThroughASuspendedFrameIsFreedAndReachableOnesSurvive) {
    ASSERT_TRUE(run(kGeneratorScript));
    // Clears leftovers from loading the script, so the baseline counts live objects only.
    sq::collectGarbage(*vm);
    const std::size_t baseline = vm->collectableCount();

    // Two cycles: table -> generator -> saved this (and a saved local array) -> table, one
    // resumed once and one never started.
    ASSERT_TRUE(callRoot("makeCycle", nullptr));
    EXPECT_GT(vm->collectableCount(), baseline);
    // Five are two tables, two generators and the array made by the body that was resumed; the
    // other body never ran, so it has no array.
    EXPECT_GE(sq::collectGarbage(*vm), 5u);
    EXPECT_EQ(vm->collectableCount(), baseline);

    // A generator reached from the root keeps its frame through a collection.
    ASSERT_TRUE(callRoot("keepOne", nullptr));
    const std::size_t withKept = vm->collectableCount();
    EXPECT_EQ(sq::collectGarbage(*vm), 0u);
    EXPECT_EQ(vm->collectableCount(), withKept);
    sq::Value same;
    // Resumes after the collection: the body yields the array it built before suspending, so a[0]
    // == kept holds only if the saved registers survived.
    ASSERT_TRUE(callRoot("resumeKept", &same));
    EXPECT_TRUE(same.is(sq::Type::Bool) && same.asBool());
}

TEST_F(GeneratorTest, CollectionInsideARunningGeneratorKeepsIt) {
    ASSERT_TRUE(run(kGeneratorScript));
    sq::Value result;
    // The script keeps this generator in no variable while its body collects.
    ASSERT_TRUE(callRoot("runCollectInside", &result));
    ASSERT_TRUE(result.is(sq::Type::String));
    EXPECT_EQ(std::string(result.as<sq::String>()->bytes(), result.as<sq::String>()->length()),
              "alive");
}

TEST_F(GeneratorTest, FailedHostCallThroughAGeneratorLeavesTheStackAndKillsIt) {
    ASSERT_TRUE(
        run("function bad() { yield 1; throw \"x\" }\n"
            "g <- bad()\n"
            "function step() { return resume g }\n"));
    const std::size_t height = vm->exec().top;
    sq::Value v;
    ASSERT_TRUE(callRoot("step", &v));
    EXPECT_EQ(v.asInteger(), 1);
    // The first step stopped at the yield; this one runs into the throw.
    EXPECT_FALSE(callRoot("step", &v));
    EXPECT_EQ(vm->exec().top, height);
    const sq::Value* g = vm->rootTable()->find(vm->makeString("g"));
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->is(sq::Type::Generator));
    EXPECT_EQ(g->as<sq::Generator>()->state(), sq::GeneratorState::Dead);
}

TEST_F(GeneratorTest, AllocationFailureAtEveryPointIsAnErrorAndTheVMGoesOn) {
    // The sum is 6: the loop yields [0], [1] and [2] under keys 0, 1 and 2, giving 0 + 2 + 4.
    const std::string text =
        "function g(n) { try { for (local i = 0; i < n; i++) yield [i] } catch (e) { yield e } }\n"
        "local s = 0\n"
        "foreach (k, v in g(3)) s += k + v[0]\n"
        "local h = g(1)\n"
        "resume h\n"
        "return s\n";
    sq::Value closure;
    sq::CompileError error;
    ASSERT_TRUE(sq::compileString(*vm, text.data(), text.size(), "oom.nut", closure, &error));
    const sq::Value self(vm->rootTable());
    bool sawSuccess = false;
    // Moves the failing allocation one further each round, until it lies beyond what a run needs
    // and the call succeeds. The cap ends the loop if that never happens, and the check after it
    // then fails.
    for (std::size_t failAt = 0; !sawSuccess && failAt < 2000; ++failAt) {
        SCOPED_TRACE(failAt);
        alloc.failAt = alloc.calls + failAt;
        sq::Value result;
        sawSuccess = sq::call(*vm, closure, self, nullptr, 0, &result);
        // Switched off first, so the checks and the collection below cannot hit the planned
        // failure.
        alloc.failAt = std::numeric_limits<std::size_t>::max();
        if (sawSuccess) {
            EXPECT_EQ(result.asInteger(), 6);
        } else {
            const sq::Value& e = sq::lastError(*vm);
            ASSERT_TRUE(e.is(sq::Type::String));
            EXPECT_EQ(std::string(e.as<sq::String>()->bytes(), e.as<sq::String>()->length()),
                      "out of memory");
        }
        sq::collectGarbage(*vm);
    }
    EXPECT_TRUE(sawSuccess);
    sq::Value again;
    ASSERT_TRUE(sq::call(*vm, closure, self, nullptr, 0, &again));
    EXPECT_EQ(again.asInteger(), 6);
}

}  // namespace
