// Threads at the host level: the collector and suspended or running threads, the stack height
// after failures, suspends refused through natives, dropped threads, and allocation failures.
#include "thread.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>

#include "api.h"
#include "collector.h"
#include "native.h"
#include "string_table.h"
#include "table.h"
#include "value.h"
#include "vm.h"
#include "vm_test_support.h"

namespace {

class ThreadTest : public sq_test::VmFixture {
protected:
    // Answers -1 for a value that is no integer, so a wrong type shows up as a failed comparison
    // and asInteger() is not called on it.
    static int intOf(const sq::Value& v) { return v.is(sq::Type::Integer) ? v.asInteger() : -1; }
};

// body() holds its table twice while suspended, as argument and as local. makeCycle() drops the
// last outside reference to such a table and its thread, while keepOne() stores one in the root
// table. runsCollect() starts a thread that collects garbage while both it and its caller own a
// table pointing at itself.
const char* const kThreadCycleScript =
    "function body(t) { local keep = t; local got = suspend(1); return keep.x + got }\n"
    "function makeCycle() {\n"
    "  local t = { x = 1 }\n"
    "  t.th <- newthread(body)\n"
    "  t.th.call(t)\n"
    "}\n"
    "function keepOne() { kept <- { x = 40 }; kept.th <- newthread(body); kept.th.call(kept) }\n"
    "function wakeKept() { return kept.th.wakeup(2) }\n"
    "function collector() {\n"
    "  local own = { data = [1, 2, 3] }\n"
    "  own.self <- own\n"
    "  collectgarbage()\n"
    "  return own.data[2]\n"
    "}\n"
    "function runsCollect() {\n"
    "  local mine = { v = 5 }\n"
    "  mine.self <- mine\n"
    "  local r = newthread(collector).call()\n"
    "  return r + mine.v\n"
    "}\n";

TEST_F(ThreadTest, CollectorFreesCyclesThroughSuspendedThreadsAndKeepsLiveOnes) {
    ASSERT_TRUE(run(kThreadCycleScript));
    // Collecting first clears what loading the script left behind, so the baseline counts live
    // objects only.
    sq::collectGarbage(*vm);
    const std::size_t baseline = vm->collectableCount();

    // table -> thread -> its suspended stack (argument and local) -> table.
    ASSERT_TRUE(callRoot("makeCycle", nullptr));
    EXPECT_GT(vm->collectableCount(), baseline);
    // At least two objects go: the table and the thread that refer to each other.
    EXPECT_GE(sq::collectGarbage(*vm), 2u);
    EXPECT_EQ(vm->collectableCount(), baseline);

    // A suspended thread reached from the root keeps its frames and locals.
    ASSERT_TRUE(callRoot("keepOne", nullptr));
    const std::size_t withKept = vm->collectableCount();
    EXPECT_EQ(sq::collectGarbage(*vm), 0u);
    EXPECT_EQ(vm->collectableCount(), withKept);
    sq::Value woken;
    ASSERT_TRUE(callRoot("wakeKept", &woken)) << errorText();
    // wakeup(2) makes suspend answer 2, and body adds it to the kept table's x: 40 + 2 = 42.
    EXPECT_EQ(intOf(woken), 42);

    // A collection inside a running thread frees neither the thread (held only by its caller's
    // stack) nor the caller's objects, and still frees the cycle made inside the thread once
    // the thread is done with it.
    sq::Value sum;
    ASSERT_TRUE(callRoot("runsCollect", &sum)) << errorText();
    // data[2] is 3 and mine.v is 5. The sum comes out right only if the caller's table outlived
    // the collection made inside the thread.
    EXPECT_EQ(intOf(sum), 8);
    // Both self-referring tables, own and mine, are unreachable once the call has ended.
    EXPECT_GE(sq::collectGarbage(*vm), 2u);
}

TEST_F(ThreadTest, ReleasingTheVmWithSuspendedThreadsReturnsEveryByte) {
    // A cycle through a suspended thread, a suspended thread with a running generator on its
    // frames, and a thread suspended inside a thread: TearDown checks every byte came back.
    ASSERT_TRUE(run(kThreadCycleScript));
    // The test asks for no collection, so this unreachable cycle is left for the VM's release to
    // deal with.
    ASSERT_TRUE(callRoot("makeCycle", nullptr));
    ASSERT_TRUE(callRoot("keepOne", nullptr));
    ASSERT_TRUE(
        run("function g() { suspend(1); yield 2 }\n"
            "function drives() { foreach (v in g()) suspend(v) }\n"
            "held <- newthread(drives)\n"
            "held.call()\n"
            "function nests() { inner <- newthread(drives); inner.call(); suspend(3) }\n"
            "outerHeld <- newthread(nests)\n"
            "outerHeld.call()\n"));
}

TEST_F(ThreadTest, ADroppedSuspendedThreadEndsTheGeneratorRunningOnIt) {
    ASSERT_TRUE(
        run("function g() { suspend(\"in generator\"); yield 1 }\n"
            "function body() { local x = resume ::gen; return x }\n"
            "function start() { ::gen <- g(); local t = newthread(body); t.call() }\n"
            "function resumeAgain() { return resume ::gen }\n"));
    // Counted before start() creates the generator, so that ::gen accounts for exactly one object
    // more at the end.
    const std::size_t before = vm->collectableCount();
    // body resumes ::gen inside the thread and the generator suspends there, so the thread stops
    // with the generator's frame on its stack. When start() returns, its local t was the last
    // reference, and the thread's reset() finishes the generator.
    ASSERT_TRUE(callRoot("start", nullptr)) << errorText();
    // The thread died with start's frame; the generator it was running cannot go on.
    EXPECT_FALSE(callRoot("resumeAgain", nullptr));
    EXPECT_EQ(errorText(), "resuming dead generator");
    EXPECT_EQ(vm->collectableCount(), before + 1);  // ::gen only: the thread is gone
}

TEST_F(ThreadTest, FailuresLeaveTheStackHeightAndTheThreadIdle) {
    ASSERT_TRUE(
        run("function fails(x) { local t = [x]; throw \"bad \" + x }\n"
            "failing <- newthread(fails)\n"
            "function callIt() { return failing.call(1) }\n"
            "function wrongCount() { return failing.call() }\n"
            "function status() { return failing.getstatus() }\n"
            "function later() { local v = suspend(1); return v.nothing }\n"
            "function wakeFails() { local t = newthread(later); t.call(); "
            "return t.wakeup({}) }\n"));
    // The height before any failure; every failed call has to come back to it.
    const std::size_t height = sq::stackHeight(*vm);
    // Repeated so that even one slot left behind per failure would be noticed. It also shows that
    // the same thread can start again after each error, since start() accepts only an idle one.
    for (int i = 0; i < 200; ++i) {
        ASSERT_FALSE(callRoot("callIt", nullptr));
        ASSERT_EQ(sq::stackHeight(*vm), height);
    }
    EXPECT_EQ(errorText(), "bad 1");
    // fails() declares one parameter and is started with none, so the error comes at the start of
    // the call and not from the script's throw.
    EXPECT_FALSE(callRoot("wrongCount", nullptr));
    EXPECT_EQ(errorText(), "wrong number of parameters");
    // Here the failure comes after a suspend: the empty table passed to wakeup becomes v, and
    // reading v.nothing raises the error inside the thread.
    EXPECT_FALSE(callRoot("wakeFails", nullptr));
    EXPECT_EQ(errorText(), "the index 'nothing' does not exist");
    EXPECT_EQ(sq::stackHeight(*vm), height);
    sq::Value status;
    // Asks the thread itself: after the throws and the refused start it must report idle.
    ASSERT_TRUE(callRoot("status", &status));
    ASSERT_TRUE(status.is(sq::Type::String));
    EXPECT_STREQ(status.as<sq::String>()->bytes(), "idle");
}

// callBack(f): calls f from the host side, as a native that calls back into scripts does.
bool threadTestCallBack(sq::VM& vm, const sq::Value* args, int /*count*/, sq::Value& result) {
    // Copies are held so that the nested call does not depend on args while it works on the stack.
    const sq::Value f = args[1];
    const sq::Value self = args[0];
    return sq::call(vm, f, self, nullptr, 0, &result);
}

TEST_F(ThreadTest, SuspendIsRefusedThroughANativeAndAsTheThreadFunctionItself) {
    sq::Value fn(sq::NativeClosure::create(*vm, &threadTestCallBack, 2, "callBack"));
    ASSERT_TRUE(vm->rootTable()->newSlot(vm->makeString("callBack"), fn));
    ASSERT_TRUE(
        run("function body() {\n"
            "  local e = null\n"
            "  try { callBack(function() { suspend(1) }) } catch (x) { e = x }\n"
            "  return e\n"
            "}\n"
            "function throughNative() { return newthread(body).call() }\n"
            "function nativeThread() { return newthread(suspend).call(5) }\n"
            "function afterwards() { local t = newthread(function() { return suspend(7) "
            "}); return t.call() + t.wakeup(1) }\n"));
    sq::Value e;
    // The refusal is an ordinary script error: body's try catches it and returns it as the
    // thread's value, so the call succeeds. The frame right below suspend is a script function
    // here, so it is the host depth comparison that refuses.
    ASSERT_TRUE(callRoot("throughNative", &e)) << errorText();
    ASSERT_TRUE(e.is(sq::Type::String));
    EXPECT_STREQ(e.as<sq::String>()->bytes(), "cannot suspend through a native call");
    // The thread's function is suspend itself, so no script frame lies below it that could be
    // continued later.
    EXPECT_FALSE(callRoot("nativeThread", nullptr));
    EXPECT_EQ(errorText(), "cannot suspend through a native call");
    sq::Value sum;
    // After the refusals a fresh thread works as usual. suspend(7) is in tail position, so call()
    // gives 7 and wakeup(1) returns its 1 straight from the frame: 7 + 1 = 8.
    ASSERT_TRUE(callRoot("afterwards", &sum)) << errorText();
    EXPECT_EQ(intOf(sum), 8);
}

TEST_F(ThreadTest, ThreadsNestAndShareTheInstructionBudget) {
    ASSERT_TRUE(
        run("function spin() { while (true) {} }\n"
            "function inner() { return newthread(spin).call() }\n"
            "function outer() { return newthread(inner).call() }\n"
            "function small() { return newthread(function() { return 1 }).call() }\n"));
    // spin() never ends by itself and runs two threads deep, so only the budget can stop it. The
    // error has to pass through both threads and restore the stack height.
    sq::setInstructionBudget(*vm, 10000);
    const std::size_t height = sq::stackHeight(*vm);
    EXPECT_FALSE(callRoot("outer", nullptr));
    EXPECT_EQ(errorText(), "instruction budget exceeded");
    EXPECT_EQ(sq::stackHeight(*vm), height);
    sq::Value one;
    // The spent budget does not block the next call from the host.
    ASSERT_TRUE(callRoot("small", &one)) << errorText();
    EXPECT_EQ(intOf(one), 1);
}

TEST(ThreadMemory, AllocationFailureAtEveryPointIsOutOfMemoryWithoutLeaks) {
    // The script allocates in several situations: a table, a generator, an array it yields, a
    // thread, and work done both before the suspend and after the wakeup.
    const std::string text =
        "function gen() { yield [1]; yield { a = 2 } }\n"
        "function body(x) {\n"
        "  local t = { v = x }\n"
        "  local g = gen()\n"
        "  local a = resume g\n"
        "  local s = suspend(a[0] + t.v)\n"
        "  local b = resume g\n"
        "  return s + b.a\n"
        "}\n"
        "local th = newthread(body)\n"
        "local first = th.call(10)\n"
        "return th.wakeup(first)\n";
    bool sawSuccess = false;
    int failedRuns = 0;
    // Each pass uses a new VM and lets a later allocation fail, until a pass gets through without
    // meeting the failure. The limit of 5000 ends the loop should that never happen.
    for (std::size_t failAt = 0; !sawSuccess && failAt < 5000; ++failAt) {
        SCOPED_TRACE(failAt);
        sq_test::CountingAllocator counter;
        const sq::Allocator hooks = counter.hooks();
        sq::VM* vm = sq::VM::create(&hooks, 16);
        ASSERT_NE(vm, nullptr);
        ASSERT_TRUE(sq::registerBaseFunctions(*vm));
        {
            sq::Value closure;
            const bool compiled =
                sq::compileString(*vm, text.data(), text.size(), "oom", closure, nullptr);
            ASSERT_TRUE(compiled);
            const sq::Value root(vm->rootTable());
            // Counted from the calls made so far, so creating the VM, registering and compiling
            // are not hit: failAt 0 aims at the start of the script's own run.
            counter.failAt = counter.calls + failAt;
            sq::Value result;
            if (sq::call(*vm, closure, root, nullptr, 0, &result)) {
                sawSuccess = true;
                // The generator yields [1], so the thread suspends with 1 + 10 = 11. That value is
                // passed back as s, and the second yield adds 2: 13.
                EXPECT_EQ(result.is(sq::Type::Integer) ? result.asInteger() : -1, 13);
            } else {
                ++failedRuns;
                const sq::Value& error = sq::lastError(*vm);
                ASSERT_TRUE(error.is(sq::Type::String));
                EXPECT_STREQ(error.as<sq::String>()->bytes(), "out of memory");
            }
            // The largest count switches failures off for the rest of the pass.
            counter.failAt = std::numeric_limits<std::size_t>::max();
            sq::Value again;
            // Running the same closure again in the same VM shows that the failed attempt left
            // nothing behind that hinders a later call.
            EXPECT_TRUE(sq::call(*vm, closure, root, nullptr, 0, &again));
            EXPECT_EQ(again.is(sq::Type::Integer) ? again.asInteger() : -1, 13);
        }
        // The block above has ended, so closure, root and the results gave up their references
        // before the VM goes.
        vm->release();
        EXPECT_EQ(counter.bytes, 0);
        EXPECT_EQ(counter.blocks, 0);
        // Stops at the first failing pass, as later ones would probably repeat the same report.
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_TRUE(sawSuccess);
    // Makes sure the loop did exercise failures and did not succeed almost at once.
    EXPECT_GT(failedRuns, 10);
}

}  // namespace
