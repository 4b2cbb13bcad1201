// Weak references from the host side: one weakref per object, null from the moment the object
// goes (by counting, by the collector, at VM release), either side may go first, transparent
// reads through slots, and weakref() under failing memory.
#include "weakref.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>

#include "api.h"
#include "array.h"
#include "collector.h"
#include "ops.h"
#include "table.h"
#include "value.h"
#include "vm.h"
#include "vm_test_support.h"

namespace {

using WeakRefTest = sq_test::VmFixture;

TEST_F(WeakRefTest, OneWeakRefPerObjectReadingNullOnceTheObjectGoes) {
    sq::Value table = vm->makeTable();
    sq::Value w = sq::WeakRef::of(*vm, table.asObject());
    ASSERT_TRUE(w.is(sq::Type::WeakRef));
    EXPECT_TRUE(sq::rawEquals(sq::WeakRef::of(*vm, table.asObject()), w));
    EXPECT_EQ(table.asObject()->refCount(), 1u);  // the weakref holds no reference
    EXPECT_EQ(w.as<sq::WeakRef>()->get().asObject(), table.asObject());
    table.setNull();
    EXPECT_EQ(w.as<sq::WeakRef>()->target(), nullptr);
    EXPECT_TRUE(w.as<sq::WeakRef>()->get().isNull());

    // The weakref going first leaves the object free to get a new one.
    sq::Value other = vm->makeTable();
    sq::Value w1 = sq::WeakRef::of(*vm, other.asObject());
    w1.setNull();
    sq::Value w2 = sq::WeakRef::of(*vm, other.asObject());
    ASSERT_FALSE(w2.isNull());
    EXPECT_EQ(w2.as<sq::WeakRef>()->target(), other.asObject());
    other.setNull();
    EXPECT_TRUE(w2.as<sq::WeakRef>()->get().isNull());
}

// Runs while its table waits in the release queue: asks for the weakref of the table in its
// slot 0 and keeps it in slot 1 of that same table.
void weakRefAskDuringRelease(sq::Object* object) {
    auto* table = static_cast<sq::Table*>(object);
    sq::Value target;
    ASSERT_TRUE(table->get(sq::Value::integer(0), target));
    sq::Value w = sq::WeakRef::of(object->vm(), target.asObject());
    ASSERT_FALSE(w.isNull());
    EXPECT_EQ(w.as<sq::WeakRef>()->target(), target.asObject());
    EXPECT_EQ(w.asObject()->refCount(), 1u);  // a new weakref, not one that is going
}

TEST_F(WeakRefTest, AWeakRefBeingReleasedIsNeverHandedOutAgain) {
    sq::Value target = vm->makeTable();
    for (int order = 0; order < 2; ++order) {
        SCOPED_TRACE(order);
        sq::Value asker = vm->makeTable();
        ASSERT_TRUE(asker.as<sq::Table>()->newSlot(sq::Value::integer(0), target));
        asker.asObject()->setReleaseHook(&weakRefAskDuringRelease);
        sq::Value holder(sq::Array::create(*vm, 2));
        sq::Value w = sq::WeakRef::of(*vm, target.asObject());
        ASSERT_TRUE(holder.as<sq::Array>()->set(order, w));
        ASSERT_TRUE(holder.as<sq::Array>()->set(1 - order, asker));
        w.setNull();
        asker.setNull();
        holder.setNull();
        // Whatever the order, the target has no weakref left and gets a fresh one.
        sq::Value fresh = sq::WeakRef::of(*vm, target.asObject());
        EXPECT_EQ(fresh.asObject()->refCount(), 1u);
    }
}

TEST_F(WeakRefTest, TheCollectorFreesACycleAndItsWeakRefsReadNull) {
    sq::Value a = vm->makeTable();
    sq::Value b = vm->makeTable();
    ASSERT_TRUE(a.as<sq::Table>()->newSlot(sq::Value::integer(1), b));
    ASSERT_TRUE(b.as<sq::Table>()->newSlot(sq::Value::integer(1), a));
    sq::Value wa = sq::WeakRef::of(*vm, a.asObject());
    // A weakref stored inside the cycle is no strong reference.
    ASSERT_TRUE(b.as<sq::Table>()->newSlot(sq::Value::integer(2), wa));
    sq::Value kept = vm->makeTable();
    ASSERT_TRUE(kept.as<sq::Table>()->newSlot(sq::Value::integer(1), kept));
    sq::Value wk = sq::WeakRef::of(*vm, kept.asObject());
    a.setNull();
    b.setNull();
    EXPECT_FALSE(wa.as<sq::WeakRef>()->get().isNull());
    EXPECT_GE(sq::collectGarbage(*vm), 2u);
    EXPECT_TRUE(wa.as<sq::WeakRef>()->get().isNull());
    EXPECT_EQ(wk.as<sq::WeakRef>()->get().asObject(), kept.asObject());
    // The kept cycle and its weakref go at VM release (the fixture checks every byte is back).
    ASSERT_TRUE(kept.as<sq::Table>()->newSlot(sq::Value::integer(2), wk));
    ASSERT_TRUE(vm->rootTable()->newSlot(vm->makeString("kept"), kept));
}

TEST_F(WeakRefTest, SlotReadsGiveTheObjectOrNull) {
    sq::Value obj = vm->makeTable();
    sq::Value w = sq::WeakRef::of(*vm, obj.asObject());
    sq::Value table = vm->makeTable();
    ASSERT_TRUE(table.as<sq::Table>()->newSlot(sq::Value::integer(0), w));
    sq::Value array(sq::Array::create(*vm, 1));
    ASSERT_TRUE(array.as<sq::Array>()->set(0, w));
    for (const sq::Value* container : {&table, &array}) {
        sq::Value out;
        sq::OpError err;
        ASSERT_EQ(sq::getSlot(*container, sq::Value::integer(0), out, err), sq::Access::Done);
        EXPECT_EQ(out.asObject(), obj.asObject());
    }
    obj.setNull();
    for (const sq::Value* container : {&table, &array}) {
        sq::Value out = sq::Value::integer(9);
        sq::OpError err;
        ASSERT_EQ(sq::getSlot(*container, sq::Value::integer(0), out, err), sq::Access::Done);
        EXPECT_TRUE(out.isNull());
    }
}

TEST_F(WeakRefTest, StringsAndObjectsReleasedWithTheVmLeaveNothingBehind) {
    // Weakrefs to a string, to a table in a cycle and to a closure, all alive at release.
    ASSERT_TRUE(run(R"(
        names <- { s = "some text".weakref() }
        cyc <- {}
        cyc.me <- cyc
        cyc.w <- cyc.weakref()
        f <- function() { return 1 }
        fw <- f.weakref()
        w2 <- fw.weakref()
    )"));
    sq::Value v;
    // Globals are root-table slots: they read as the object.
    ASSERT_TRUE(run("return fw == f && w2 == f && typeof fw == \"function\"", &v));
    EXPECT_TRUE(v.asBool());
}

TEST_F(WeakRefTest, WeakRefUnderFailingMemoryRaisesOutOfMemoryAndLeaksNothing) {
    const char* text = R"(
        local t = { a = 1 }
        local w = t.weakref()
        local s = ("x" + 1).weakref()
        return w.ref().a
    )";
    sq::Value closure;
    ASSERT_TRUE(sq::compileString(*vm, text, std::char_traits<char>::length(text), "oom.nut",
                                  closure, nullptr));
    const long long bytes = alloc.bytes;
    bool completed = false;
    for (std::size_t n = 0; !completed && n < 200; ++n) {
        SCOPED_TRACE(n);
        alloc.failAt = alloc.calls + n;
        sq::Value result;
        completed = sq::call(*vm, closure, sq::Value(vm->rootTable()), nullptr, 0, &result);
        alloc.failAt = std::numeric_limits<std::size_t>::max();
        if (completed) {
            EXPECT_EQ(result.asInteger(), 1);
        } else {
            ASSERT_TRUE(sq::lastError(*vm).is(sq::Type::String));
            EXPECT_STREQ(sq::lastError(*vm).as<sq::String>()->bytes(), "out of memory");
        }
        EXPECT_EQ(alloc.bytes, bytes);
    }
    EXPECT_TRUE(completed);
}

}  // namespace
