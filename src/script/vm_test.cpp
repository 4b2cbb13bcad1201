// The VM outline: every byte through the allocator, release of everything (cycles included),
// failing allocations, constants, independence of VMs, long chains released without recursion.
#include "vm.h"

#include <gtest/gtest.h>

#include <string>

#include "array.h"
#include "string_table.h"
#include "table.h"
#include "value.h"
#include "vm_test_support.h"

namespace {

// A scenario touching every kind of allocation; each step checks that a failure left things as
// they were. Answers false at the first failure.
bool vmTestScenario(sq::VM& vm) {
    sq::Value table = vm.makeTable();
    if (table.isNull()) return false;
    // t is a plain pointer without a reference of its own; table keeps the object alive.
    sq::Table* t = table.as<sq::Table>();
    for (int i = 0; i < 40; ++i) {
        std::string text = "key";
        text += std::to_string(i);
        sq::Value key = vm.makeString(text.c_str());
        if (key.isNull()) return false;
        std::size_t before = t->size();
        // A failed insertion must leave no trace: the size is as before and the key is absent.
        if (!t->newSlot(key, sq::Value::integer(i))) {
            EXPECT_EQ(t->size(), before);
            EXPECT_FALSE(t->contains(key));
            return false;
        }
        EXPECT_TRUE(t->contains(key));
    }
    sq::Value array(sq::Array::create(vm, 3));
    if (array.isNull()) return false;
    sq::Array* a = array.as<sq::Array>();
    for (int i = 0; i < 40; ++i) {
        std::size_t before = a->size();
        // The same table is appended each time, so the array ends up with forty references to it.
        if (!a->append(table)) {
            EXPECT_EQ(a->size(), before);
            return false;
        }
    }
    // A cycle: the table holds the array, which holds the table.
    if (!t->newSlot(vm.makeString("self"), array)) return false;
    // On a second run in the same VM this name is already in the const table, so setConstant must
    // also accept an existing name.
    sq::Value name = vm.makeString("LIMIT");
    if (name.isNull() || !vm.setConstant(name, sq::Value::integer(10))) return false;
    sq::Value e = vm.makeTable();
    if (e.isNull()) return false;
    sq::Value enumName = vm.makeString("E");
    if (enumName.isNull() || !vm.setConstant(enumName, e)) return false;
    return true;
}

TEST(ScriptVMTest, ReleaseReturnsEveryByteCyclesIncluded) {
    sq_test::CountingAllocator counter;
    sq::Allocator hooks = counter.hooks();
    sq::VM* vm = sq::VM::create(&hooks, 64);
    ASSERT_NE(vm, nullptr);
    ASSERT_TRUE(vmTestScenario(*vm));
    // The first run's table and array now hold only each other, and this run adds a second such
    // pair. Counting alone would free neither, so release has to break the cycles.
    ASSERT_TRUE(vmTestScenario(*vm));
    EXPECT_GT(vm->memory().outstandingBytes(), 0u);
    EXPECT_GT(counter.bytes, 0);
    vm->release();
    EXPECT_EQ(counter.bytes, 0);
    EXPECT_EQ(counter.blocks, 0);
}

// Each round uses a fresh allocator and VM and moves the failing allocation one further, until the
// scenario gets through.
TEST(ScriptVMTest, FailingAtEveryAllocationFailsCleanly) {
    bool completed = false;
    std::size_t n = 0;
    // The bound ends the loop even if the scenario never completes; the check on completed then
    // reports it.
    for (; n < 2000 && !completed; ++n) {
        sq_test::CountingAllocator counter;
        counter.failAt = n;
        sq::Allocator hooks = counter.hooks();
        sq::VM* vm = sq::VM::create(&hooks, 64);
        // A null VM means the failure fell inside create, which must already have given everything
        // back; the byte and block checks below cover that case too.
        if (vm != nullptr) {
            completed = vmTestScenario(*vm);
            vm->release();
        }
        EXPECT_EQ(counter.bytes, 0) << "failing at " << n;
        EXPECT_EQ(counter.blocks, 0) << "failing at " << n;
        if (completed) {
            // Completing with no failure shows that n has passed the last allocation, so no
            // failure point was skipped.
            EXPECT_EQ(counter.failures, 0u);
        }
    }
    EXPECT_TRUE(completed);
    // n is also incremented after the completing round: if round 60 is the first to complete, the
    // loop leaves n at 61.
    EXPECT_GT(n, 50u);  // the scenario allocates that often: each point failed once
}

TEST(ScriptVMTest, DefaultAllocatorWhenNoneOrIncomplete) {
    sq::Allocator partial;
    // This function always answers null, so a VM built with it could not exist; a non-null result
    // below proves the default allocator was used.
    partial.allocate = [](void*, std::size_t) -> void* { return nullptr; };  // others missing
    sq::VM* vm = sq::VM::create(&partial, 8);
    ASSERT_NE(vm, nullptr);
    EXPECT_FALSE(vm->makeString("works").isNull());
    EXPECT_EQ(vm->stack().size(), 8u);
    vm->release();
}

TEST(ScriptVMTest, ConstantsLiveInTheConstTable) {
    sq::VM* vm = sq::VM::create(nullptr, 8);
    ASSERT_NE(vm, nullptr);
    {
        sq::Value name = vm->makeString("SPEED");
        EXPECT_EQ(vm->findConstant(name), nullptr);
        ASSERT_TRUE(vm->setConstant(name, sq::Value::number(-1.5f)));
        // Interning gives the same object for the same bytes, so a separately made name finds the
        // constant.
        const sq::Value* found = vm->findConstant(vm->makeString("SPEED"));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->asFloat(), -1.5f);
        EXPECT_TRUE(vm->constTable()->contains(name));
        EXPECT_FALSE(vm->rootTable()->contains(name));
        // A replaced const table serves the lookups from then on.
        sq::Value other = vm->makeTable();
        // The VM takes its own reference to the new table and drops the one to the old; found is
        // not read after this point.
        vm->setConstTable(other.as<sq::Table>());
        EXPECT_EQ(vm->findConstant(name), nullptr);
        EXPECT_EQ(vm->constTable(), other.as<sq::Table>());
    }  // values never outlive their VM
    vm->release();
}

TEST(ScriptVMTest, TwoVMsShareNothing) {
    sq_test::CountingAllocator first, second;
    sq::Allocator hooks1 = first.hooks(), hooks2 = second.hooks();
    sq::VM* a = sq::VM::create(&hooks1, 8);
    sq::VM* b = sq::VM::create(&hooks2, 8);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Interned names are there from creation, so only the difference is compared.
    const std::size_t bStrings = b->strings().size();  // the VM's own names
    {
        sq::Value sa = a->makeString("shared?");
        sq::Value sb = b->makeString("shared?");
        EXPECT_NE(sa.asObject(), sb.asObject());
        EXPECT_EQ(&sa.asObject()->vm(), a);
        // Exactly one string was added to b; the equal text interned in a does not count here.
        EXPECT_EQ(b->strings().size(), bStrings + 1);
        ASSERT_TRUE(a->setConstant(sa, sq::Value::integer(1)));
        EXPECT_EQ(b->findConstant(sb), nullptr);
    }
    long long bBytes = second.bytes;
    a->release();
    EXPECT_EQ(first.bytes, 0);
    // Releasing a must not give back or take a single byte of b's allocator.
    EXPECT_EQ(second.bytes, bBytes);
    b->release();
    EXPECT_EQ(second.bytes, 0);
}

// At namespace scope because the release hook is a lambda without captures and can't reach a
// test's locals.
int vmTestHookCalls = 0;

TEST(ScriptVMTest, LongChainsReleaseWithoutDeepRecursionAndHooksRunOnce) {
    sq::VM* vm = sq::VM::create(nullptr, 8);
    ASSERT_NE(vm, nullptr);
    std::size_t baseline = vm->collectableCount();
    {
        sq::Value head(sq::Array::create(*vm, 0));
        ASSERT_FALSE(head.isNull());
        // The hook sits on the first array, which ends up innermost, so it runs only if the
        // release reaches the far end of the chain.
        head.asObject()->setReleaseHook([](sq::Object*) { ++vmTestHookCalls; });
        for (int i = 0; i < 200000; ++i) {
            sq::Value next(sq::Array::create(*vm, 0));
            ASSERT_FALSE(next.isNull());
            ASSERT_TRUE(next.as<sq::Array>()->append(head));
            // The old head is now held only by next, so at the end a single reference keeps the
            // whole chain alive.
            head = next;
        }
        // The first array plus the 200000 that wrap it.
        EXPECT_EQ(vm->collectableCount(), baseline + 200001);
        vmTestHookCalls = 0;
    }
    // Leaving the block dropped that one reference, and each destroyed array queued the one inside
    // it instead of releasing it in a nested call.
    EXPECT_EQ(vm->collectableCount(), baseline);
    EXPECT_EQ(vmTestHookCalls, 1);
    vm->release();
}

}  // namespace
