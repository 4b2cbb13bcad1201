// The conformance suite: every tests/conformance/<feature>/<case>.nut runs in a VM of its own
// with `print` going to a buffer; the text must equal <case>.out byte for byte. A case that ends
// in an uncaught error gets the run-time error report appended; a compile error gets the
// compile-error line. Each VM runs on a counting allocator that must be back at zero after
// release. The host-side checks of memory, failing calls and the budget follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "api.h"
#include "collector.h"
#include "conformance_test_support.h"
#include "lib/file_provider.h"
#include "lib/std_libs.h"
#include "string_table.h"
#include "table.h"
#include "value.h"
#include "vm.h"
#include "vm_test_support.h"

namespace {

namespace conformance_fs = std::filesystem;

using sq_test::conformanceFeatures;
using sq_test::conformanceRead;
using sq_test::ConformanceVm;

// Two kinds of test drive script VMs here: a parameterized one that compares the output of script
// files with expected text, and host-side ones that call the VM directly and look at its memory,
// stack and errors. Where the counters are compared with zero, the order matters: host values are
// dropped first, then the VM is released, then the counters are read. A value still held at
// release would leave a reference open. Tests that compare growth instead run the script once
// beforehand and measure a second run.
class ScriptConformance : public ::testing::TestWithParam<std::string> {};

TEST_P(ScriptConformance, EveryCaseGivesItsExpectedOutput) {
    const conformance_fs::path folder =
        conformance_fs::path(Z64_SCRIPT_CONFORMANCE_DIR) / GetParam();
    std::vector<conformance_fs::path> cases;
    for (const auto& entry : conformance_fs::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".nut")
            cases.push_back(entry.path());
    }
    // The order in which a directory iterator gives its entries is unspecified; sorting makes each
    // run take the cases in the same order.
    std::sort(cases.begin(), cases.end());
    // Without this check an empty folder would pass, since the loop below would test nothing.
    ASSERT_FALSE(cases.empty()) << folder;
    for (const conformance_fs::path& script : cases) {
        SCOPED_TRACE(script.string());
        ConformanceVm vm;
        ASSERT_TRUE(vm.open());
        // Only the file name goes in, so error lines in an expected file do not depend on where
        // the folder lies.
        const std::string sourceName = script.filename().string();
        // The result is ignored on purpose: a case may end in an error, and the report of it is
        // part of the compared output.
        vm.run(conformanceRead(script), sourceName.c_str());
        // The output and the counter belong to the wrapper, not to the VM, so both can still be
        // read after this.
        vm.close();
        conformance_fs::path expected = script;
        expected.replace_extension(".out");
        EXPECT_EQ(conformanceRead(expected), vm.output);
        EXPECT_EQ(vm.counter.bytes, 0);
        EXPECT_EQ(vm.counter.blocks, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Suite, ScriptConformance, ::testing::ValuesIn(conformanceFeatures()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             // The folder name becomes part of the test name, so it must be unique
                             // and made of characters GoogleTest accepts in names.
                             return param.param;
                         });

// ---- Host-side checks ----

TEST(ScriptConformanceHost, ObjectsMadeInALoopAreFreedAtOnce) {
    // Each kind alone, so one leaking kind cannot hide behind another.
    const char* const bodies[] = {
        "local s = \"piece\" + i",
        "local t = {a = i, b = [i]}",
        "local a = [i, i + 1, \"x\" + i]",
        "local f = function() : (i) { return i }",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        sq_test::CountingAllocator counter;
        const sq::Allocator hooks = counter.hooks();
        sq::VM* vm = sq::VM::create(&hooks, 1024);
        ASSERT_NE(vm, nullptr);
        ASSERT_TRUE(sq::registerBaseFunctions(*vm));
        std::string text = "for (local i = 0; i < 100000; i++) { ";
        text += body;
        text += " }";
        {
            // The inner block ends the lives of closure and root before the VM is released below.
            sq::Value closure;
            ASSERT_TRUE(sq::compileString(*vm, text.data(), text.size(), "loop", closure, nullptr));
            // A first run lets the VM make its lasting state (frames, traps, ...).
            const sq::Value root(vm->rootTable());
            ASSERT_TRUE(sq::call(*vm, closure, root, nullptr, 0, nullptr));
            const long long before = counter.blocks;
            // Restarting the peak at the current count makes it measure the second run alone, not
            // compiling or the first run.
            counter.peak = before;
            ASSERT_TRUE(sq::call(*vm, closure, root, nullptr, 0, nullptr));
            // One block left per round would raise the peak by 100000; 16 leaves room for the
            // temporaries of a single round.
            EXPECT_LE(counter.peak - before, 16) << "live blocks grew during the loop";
            EXPECT_EQ(counter.blocks, before);
        }
        vm->release();
        EXPECT_EQ(counter.bytes, 0);
        EXPECT_EQ(counter.blocks, 0);
    }
}

TEST(ScriptConformanceHost, CollectorFreesCyclesAndKeepsWhatIsReachable) {
    ConformanceVm vm;
    ASSERT_TRUE(vm.open());
    // A const-table enumeration, a cycle reachable from the root, and a cycle the host holds.
    ASSERT_TRUE(
        vm.run("enum Colour { Red = 1, Green = 2 }\n"
               "::keep <- {}\n"
               "::keep.me <- ::keep\n",
               "setup"));
    // Filled by the script's return value, this is the only outside reference to that table once
    // the block below has dropped the closure.
    sq::Value held;
    {
        const std::string text = "local h = {}\nh.me <- h\nreturn h\n";
        sq::Value closure;
        ASSERT_TRUE(sq::compileString(*vm.vm, text.data(), text.size(), "held", closure, nullptr));
        ASSERT_TRUE(sq::call(*vm.vm, closure, vm.root(), nullptr, 0, &held));
    }
    // Collecting first keeps garbage of the setup out of the baseline, so the exact comparison
    // further down holds.
    sq::collectGarbage(*vm.vm);
    const std::size_t baseline = vm.vm->collectableCount();
    // Unreachable: a cycle of two tables, and a closure that holds itself through a table.
    ASSERT_TRUE(
        vm.run("local a = {}\n"
               "local b = {other = a}\n"
               "a.other <- b\n"
               "local holder = {}\n"
               "holder.f <- function() : (holder) { return holder }\n",
               "cycles"));
    // The four are a, b, holder and the closure in holder.f. They refer to each other in two
    // rings, so dropping the locals does not free them.
    EXPECT_GE(vm.vm->collectableCount(), baseline + 4);
    EXPECT_GE(sq::collectGarbage(*vm.vm), 4u);
    EXPECT_EQ(vm.vm->collectableCount(), baseline);
    // What survived is intact.
    ASSERT_TRUE(vm.run("print((::keep.me == ::keep) + \" \" + Colour.Green + \"\\n\")", "check"));
    EXPECT_EQ(vm.output, "true 2\n");
    ASSERT_EQ(held.type(), sq::Type::Table);
    sq::Value me;
    ASSERT_TRUE(held.as<sq::Table>()->get(vm.vm->makeString("me"), me));
    // The table must still contain itself, which shows that the collector did not clear a cycle
    // only the host can reach.
    EXPECT_TRUE(sq::rawEquals(me, held));
    // After this the table is referred to by its own slot alone, so the zero counts below also
    // cover cycles left over at release.
    held.setNull();
    me.setNull();
    vm.close();
    EXPECT_EQ(vm.counter.bytes, 0);
    EXPECT_EQ(vm.counter.blocks, 0);
}

TEST(ScriptConformanceHost, FailingHostCallsLeaveTheStackAsItWas) {
    ConformanceVm vm;
    ASSERT_TRUE(vm.open());
    const std::string text =
        "local f = function(n) { local t = [1, 2, 3]\n"
        "  if (n > 0) return f(n - 1) + 1\n"
        "  return t.nothing }\n"
        "::deep <- f\n";
    ASSERT_TRUE(vm.run(text, "fail"));
    sq::Value function;
    ASSERT_TRUE(vm.vm->rootTable()->get(vm.vm->makeString("deep"), function));
    const std::size_t height = sq::stackHeight(*vm.vm);
    for (int i = 0; i < 1000; ++i) {
        // The argument runs from 0 to 6 over and over. With 0 the script reaches its last line and
        // asks an array for a member it lacks; other values take the branch before it.
        const sq::Value arg = sq::Value::integer(i % 7);
        ASSERT_FALSE(sq::call(*vm.vm, function, vm.root(), &arg, 1, nullptr));
        // Even one slot left behind by a failed call shows up at once, and the message tells after
        // which call.
        ASSERT_EQ(sq::stackHeight(*vm.vm), height) << "after call " << i;
    }
    EXPECT_EQ(sq::lastError(*vm.vm).type(), sq::Type::String);
    function.setNull();
    vm.close();
    EXPECT_EQ(vm.counter.bytes, 0);
}

TEST(ScriptConformanceHost, MainFunctionTakesNoExtraArguments) {
    ConformanceVm vm;
    ASSERT_TRUE(vm.open());
    const std::string text = "print(\"ran \" + vargc + \"\\n\")";
    sq::Value closure;
    ASSERT_TRUE(sq::compileString(*vm.vm, text.data(), text.size(), "main", closure, nullptr));
    const sq::Value arg = sq::Value::integer(1);
    // The extra argument must be refused before the body starts; the output compared below would
    // otherwise hold a second line.
    EXPECT_FALSE(sq::call(*vm.vm, closure, vm.root(), &arg, 1, nullptr));
    ASSERT_EQ(sq::lastError(*vm.vm).type(), sq::Type::String);
    EXPECT_STREQ(sq::lastError(*vm.vm).as<sq::String>()->bytes(), "wrong number of parameters");
    EXPECT_TRUE(sq::call(*vm.vm, closure, vm.root(), nullptr, 0, nullptr));
    EXPECT_EQ(vm.output, "ran 0\n");
    closure.setNull();
    vm.close();
}

TEST(ScriptConformanceHost, InstructionBudgetEndsAnEndlessLoopAndTheVmGoesOn) {
    ConformanceVm vm;
    ASSERT_TRUE(vm.open());
    sq::setInstructionBudget(*vm.vm, 100000);
    EXPECT_FALSE(vm.run("local n = 0\nwhile (true) { n++ }\n", "endless"));
    ASSERT_EQ(sq::lastError(*vm.vm).type(), sq::Type::String);
    EXPECT_STREQ(sq::lastError(*vm.vm).as<sq::String>()->bytes(), "instruction budget exceeded");
    // The budget is per outermost call: a short script runs after it.
    vm.output.clear();
    EXPECT_TRUE(
        vm.run("local s = 0\nfor (local i = 0; i < 10; i++) s += i\nprint(s + \"\\n\")", "after"));
    // The sum of 0 to 9 is 45. The failed run had written its error report to the output, hence
    // the clearing before this run.
    EXPECT_EQ(vm.output, "45\n");
    // Zero lifts the limit. The 300000 rounds below could not finish within the earlier 100000
    // instructions.
    sq::setInstructionBudget(*vm.vm, 0);
    vm.output.clear();
    EXPECT_TRUE(vm.run("local n = 0\nwhile (n < 300000) n++\nprint(n + \"\\n\")", "unlimited"));
    EXPECT_EQ(vm.output, "300000\n");
    vm.close();
}

TEST(ScriptConformanceHost, AllocationFailureAtAnyPointIsOutOfMemoryAndTheVmGoesOn) {
    const std::string text =
        "local t = {name = \"n\", list = [1, 2, 3]}\n"
        "local s = \"\"\n"
        "for (local i = 0; i < 20; i++) { t[\"k\" + i] <- [i]; s += i }\n"
        "local f = function(x) : (t) { return t.list[x] }\n"
        "return s + f(1)\n";
    bool sawSuccess = false;
    // Each round builds a fresh VM and moves the failing point one allocation further, until the
    // script gets through without meeting it. The bound of 5000 only keeps the loop finite;
    // reaching it fails the check after the loop.
    for (std::size_t failAt = 0; !sawSuccess && failAt < 5000; ++failAt) {
        SCOPED_TRACE(failAt);
        sq_test::CountingAllocator counter;
        const sq::Allocator hooks = counter.hooks();
        sq::VM* vm = sq::VM::create(&hooks, 1024);
        ASSERT_NE(vm, nullptr);
        ASSERT_TRUE(sq::registerBaseFunctions(*vm));
        {
            sq::Value closure;
            const bool compiled =
                sq::compileString(*vm, text.data(), text.size(), "oom", closure, nullptr);
            EXPECT_TRUE(compiled);
            // Counting from the calls made so far puts VM creation, registration and compiling
            // before the failing point, so only running the script can hit it.
            counter.failAt = counter.calls + failAt;
            sq::Value result;
            const sq::Value root(vm->rootTable());
            if (compiled && sq::call(*vm, closure, root, nullptr, 0, &result)) {
                sawSuccess = true;
                EXPECT_EQ(result.type(), sq::Type::String);
                if (result.type() == sq::Type::String) {
                    // The loop appends 0 to 19 to s, and f(1) adds list[1], which is 2.
                    EXPECT_STREQ(result.as<sq::String>()->bytes(),
                                 "012345678910111213141516171819"
                                 "2");
                }
            } else if (compiled) {
                const sq::Value& error = sq::lastError(*vm);
                EXPECT_EQ(error.type(), sq::Type::String);
                if (error.type() == sq::Type::String) {
                    EXPECT_STREQ(error.as<sq::String>()->bytes(), "out of memory");
                }
            }
            // Usable again once memory is back.
            counter.failAt = std::numeric_limits<std::size_t>::max();
            sq::Value again;
            // The same closure runs again in the same VM, so a failed run must have damaged
            // neither of them.
            EXPECT_TRUE(compiled && sq::call(*vm, closure, root, nullptr, 0, &again));
            EXPECT_EQ(again.type(), sq::Type::String);
        }
        vm->release();
        EXPECT_EQ(counter.bytes, 0);
        EXPECT_EQ(counter.blocks, 0);
        if (::testing::Test::HasFailure()) break;  // the first failing point is enough
    }
    EXPECT_TRUE(sawSuccess);
}

}  // namespace

TEST(ScriptConformanceHost, WhatACallMadeIsGoneWhenItReturns) {
    ConformanceVm vm;
    ASSERT_TRUE(vm.open());
    const std::string text = "local t = {a = [1]}\nlocal f = function() : (t) { return t }\n";
    // A first run lets the VM make its lasting state.
    ASSERT_TRUE(vm.run(text, "made"));
    const std::size_t before = vm.vm->collectableCount();
    const long long blocks = vm.counter.blocks;
    // The program, its closure and everything the run made are gone once the host drops it.
    ASSERT_TRUE(vm.run(text, "made"));
    // The test asks for no collection here: f refers to t but t not to f, so there is no cycle and
    // dropping the references must be enough.
    EXPECT_EQ(vm.vm->collectableCount(), before);
    EXPECT_EQ(vm.counter.blocks, blocks);
    vm.close();
}
