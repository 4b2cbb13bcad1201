// The cycle collector: cycles of tables, arrays and prototypes freed back to the allocator's
// baseline, everything reachable from the VM's roots and host values kept intact, collections
// with a failing allocator, and the reference reports the collector relies on.
#include "collector.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>

#include "array.h"
#include "closure.h"
#include "function_proto.h"
#include "table.h"
#include "value.h"
#include "vm.h"
#include "vm_test_support.h"

namespace {

// A VM on a counting allocator whose destructor checks that every byte and block came back.
// Declare it before any Value in a test: locals die in reverse order, so the handles are dropped
// before the VM is released.
struct CollectorVM {
    sq_test::CountingAllocator counter;
    sq::Allocator hooks;
    sq::VM* vm = nullptr;

    CollectorVM() {
        hooks = counter.hooks();
        vm = sq::VM::create(&hooks, 16);
    }
    ~CollectorVM() {
        // The counts are checked even when creation failed, so a half-built VM must have returned
        // its memory as well.
        if (vm != nullptr) vm->release();
        EXPECT_EQ(counter.bytes, 0);
        EXPECT_EQ(counter.blocks, 0);
    }
};

sq::Value collectorInt(int v) { return sq::Value::integer(v); }

sq::Value collectorArray(sq::VM& vm) { return sq::Value(sq::Array::create(vm)); }

// Each builder leaves garbage only (every handle is dropped on return) and answers how many
// collectable objects it left, or 0 when memory failed on the way.
std::size_t collectorTwoTables(sq::VM& vm) {
    // On return the handles a and b go, and each table is left with the one reference the other
    // holds. The collector subtracts that one, both scratch counts reach 0, and both tables are
    // garbage.
    sq::Value a = vm.makeTable();
    sq::Value b = vm.makeTable();
    if (a.isNull() || b.isNull()) return 0;
    // On an early return the handles release whatever was built so far.
    if (!a.as<sq::Table>()->newSlot(collectorInt(0), b)) return 0;
    if (!b.as<sq::Table>()->newSlot(collectorInt(0), a)) return 0;
    return 2;
}

std::size_t collectorTableArrayTable(sq::VM& vm) {
    sq::Value t = vm.makeTable();
    sq::Value arr = collectorArray(vm);
    if (t.isNull() || arr.isNull()) return 0;
    if (!t.as<sq::Table>()->newSlot(collectorInt(1), arr)) return 0;
    // The integer puts an element that is not a reference next to the one that closes the cycle.
    if (!arr.as<sq::Array>()->append(collectorInt(5)) || !arr.as<sq::Array>()->append(t)) return 0;
    return 2;
}

std::size_t collectorDelegateChain(sq::VM& vm) {
    // a -> b -> c -> a through delegates, and s delegating to itself.
    sq::Value a = vm.makeTable();
    sq::Value b = vm.makeTable();
    sq::Value c = vm.makeTable();
    sq::Value s = vm.makeTable();
    if (a.isNull() || b.isNull() || c.isNull() || s.isNull()) return 0;
    a.as<sq::Table>()->setDelegate(b.as<sq::Table>());
    b.as<sq::Table>()->setDelegate(c.as<sq::Table>());
    c.as<sq::Table>()->setDelegate(a.as<sq::Table>());
    // The only reference left to s is its own, so a visit that skipped the delegate would leave
    // its count at 1 and make it a root.
    s.as<sq::Table>()->setDelegate(s.as<sq::Table>());
    return 4;
}

std::size_t collectorSelfKeyAndValue(sq::VM& vm) {
    sq::Value t = vm.makeTable();
    // The table refers to itself twice, once as key and once as value. Both must be subtracted, or
    // the remaining 1 would keep it alive.
    if (t.isNull() || !t.as<sq::Table>()->newSlot(t, t)) return 0;
    return 1;
}

std::size_t collectorPrototypes(sq::VM& vm) {
    // parent -> literal table -> parent, and parent -> nested -> literal table -> parent.
    sq::Value parent(sq::FunctionProto::create(vm));
    sq::Value nested(sq::FunctionProto::create(vm));
    sq::Value t1 = vm.makeTable();
    sq::Value t2 = vm.makeTable();
    if (parent.isNull() || nested.isNull() || t1.isNull() || t2.isNull()) return 0;
    auto* p = parent.as<sq::FunctionProto>();
    auto* n = nested.as<sq::FunctionProto>();
    // The arguments are the sizes of code, literals, functions, locals, lines and free variables.
    // The parent gets one literal and one nested function, the nested prototype one literal.
    if (!p->allocate(1, 1, 1, 0, 1, 0) || !n->allocate(1, 1, 0, 0, 1, 0)) return 0;
    p->mutableLiterals()[0] = t1;
    // The function array holds plain pointers that each own a reference, so it is counted by hand
    // here. Literals are Values and count themselves.
    n->incRef();
    p->mutableFunctions()[0] = n;
    n->mutableLiterals()[0] = t2;
    if (!t1.as<sq::Table>()->newSlot(collectorInt(0), parent)) return 0;
    if (!t2.as<sq::Table>()->newSlot(collectorInt(0), parent)) return 0;
    return 4;
}

std::size_t collectorClosureThroughTable(sq::VM& vm) {
    // A closure whose free variable is a table holding the closure; the prototype goes too.
    sq::Value proto(sq::FunctionProto::create(vm));
    // The last argument gives the prototype one free variable. It has to be set before the closure
    // is created, because create sizes the value block from it, and freeVars()[0] below needs that
    // slot.
    if (proto.isNull() || !proto.as<sq::FunctionProto>()->allocate(1, 0, 0, 0, 1, 1)) return 0;
    sq::Value closure(sq::Closure::create(vm, proto.as<sq::FunctionProto>()));
    sq::Value t = vm.makeTable();
    if (closure.isNull() || t.isNull()) return 0;
    closure.as<sq::Closure>()->freeVars()[0] = t;
    if (!t.as<sq::Table>()->newSlot(collectorInt(0), closure)) return 0;
    // The prototype, the closure and the table. The prototype is not on the cycle, but once its
    // handle is gone the closure alone holds it.
    return 3;
}

std::size_t collectorLongRing(sq::VM& vm) {
    // 100,000 arrays in one ring: marking and freeing must not recurse.
    constexpr int kCount = 100000;
    sq::Value first = collectorArray(vm);
    if (first.isNull()) return 0;
    sq::Value last = first;
    for (int i = 1; i < kCount; ++i) {
        sq::Value next = collectorArray(vm);
        if (next.isNull() || !last.as<sq::Array>()->append(next)) return 0;
        // Moving the handle on leaves the previous array held by its predecessor, and the first
        // one by its own handle until the ring is closed.
        last = next;
    }
    if (!last.as<sq::Array>()->append(first)) return 0;
    return kCount;
}

std::size_t collectorCycleWithTree(sq::VM& vm) {
    // A cycle holding a tree that is not itself cyclic: the tree goes with it.
    if (collectorTwoTables(vm) == 0) return 0;
    sq::Value a = vm.makeTable();
    sq::Value b = vm.makeTable();
    sq::Value leaves = collectorArray(vm);
    if (a.isNull() || b.isNull() || leaves.isNull()) return 0;
    for (int i = 0; i < 3; ++i) {
        sq::Value leaf = vm.makeTable();
        if (leaf.isNull() || !leaves.as<sq::Array>()->append(leaf)) return 0;
    }
    // Keys 100 to 119 stay clear of keys 0 and 1, which hold the links below.
    for (int i = 0; i < 20; ++i)
        if (!a.as<sq::Table>()->newSlot(collectorInt(100 + i), collectorInt(i))) return 0;
    if (!a.as<sq::Table>()->newSlot(collectorInt(0), b)) return 0;
    if (!b.as<sq::Table>()->newSlot(collectorInt(0), a)) return 0;
    if (!a.as<sq::Table>()->newSlot(collectorInt(1), leaves)) return 0;
    // Two tables from the first call, then a and b, the array, and its three leaves: eight
    // objects.
    return 2 + 2 + 1 + 3;
}

struct CollectorCase {
    const char* name;
    std::size_t (*build)(sq::VM&);
};

// Both the baseline test and the failing-memory test walk this list, so a builder added here is
// run by both; the second passes over the ring.
const CollectorCase kCollectorCases[] = {
    {"two tables", &collectorTwoTables},
    {"table, array, table", &collectorTableArrayTable},
    {"delegate chain and self delegate", &collectorDelegateChain},
    {"table as its own key and value", &collectorSelfKeyAndValue},
    {"prototypes through literals and nesting", &collectorPrototypes},
    {"closure held through its own table", &collectorClosureThroughTable},
    {"ring of arrays", &collectorLongRing},
    {"cycle holding a tree", &collectorCycleWithTree},
};

TEST(ScriptCollectorTest, CyclesAreFreedBackToTheBaseline) {
    for (const CollectorCase& c : kCollectorCases) {
        SCOPED_TRACE(c.name);
        CollectorVM t;
        ASSERT_NE(t.vm, nullptr);
        // The baselines are taken after the VM exists and before the build, so the later
        // comparisons see the scenario alone.
        const long long bytes = t.counter.bytes;
        const long long blocks = t.counter.blocks;
        const std::size_t objects = t.vm->collectableCount();
        const std::size_t made = c.build(*t.vm);
        ASSERT_GT(made, 0u);
        // Counting alone cannot free them.
        EXPECT_EQ(t.vm->collectableCount(), objects + made);
        EXPECT_GT(t.counter.bytes, bytes);
        EXPECT_EQ(sq::collectGarbage(*t.vm), made);
        EXPECT_EQ(t.vm->collectableCount(), objects);
        EXPECT_EQ(t.counter.bytes, bytes);
        EXPECT_EQ(t.counter.blocks, blocks);
        // A second run must find nothing, which also walks the object list as the first run
        // relinked it.
        EXPECT_EQ(sq::collectGarbage(*t.vm), 0u);
    }
}

TEST(ScriptCollectorTest, ObjectsReachableFromRootsSurviveIntact) {
    CollectorVM t;
    ASSERT_NE(t.vm, nullptr);
    sq::VM& vm = *t.vm;
    const std::size_t objects = vm.collectableCount();
    sq::Value kept = vm.makeString("kept");
    sq::Value n = vm.makeString("n");

    // From the root table: a <-> b.
    sq::Value a = vm.makeTable();
    sq::Value b = vm.makeTable();
    ASSERT_TRUE(a.as<sq::Table>()->newSlot(collectorInt(0), b));
    ASSERT_TRUE(a.as<sq::Table>()->newSlot(n, collectorInt(42)));
    ASSERT_TRUE(b.as<sq::Table>()->newSlot(collectorInt(0), a));
    ASSERT_TRUE(vm.rootTable()->newSlot(kept, a));
    // From the const table: c -> array -> c.
    sq::Value c = vm.makeTable();
    sq::Value cArray = collectorArray(vm);
    ASSERT_TRUE(cArray.as<sq::Array>()->append(c));
    ASSERT_TRUE(c.as<sq::Table>()->newSlot(collectorInt(7), cArray));
    ASSERT_TRUE(vm.setConstant(kept, c));
    // From the value stack: a table delegating to itself.
    sq::Value e = vm.makeTable();
    e.as<sq::Table>()->setDelegate(e.as<sq::Table>());
    vm.stack()[0] = e;
    // From a host value (d is kept below): d[d] = d, d[1] = [7, 8].
    sq::Value d = vm.makeTable();
    sq::Value dArray = collectorArray(vm);
    ASSERT_TRUE(dArray.as<sq::Array>()->append(collectorInt(7)));
    ASSERT_TRUE(dArray.as<sq::Array>()->append(collectorInt(8)));
    ASSERT_TRUE(d.as<sq::Table>()->newSlot(d, d));
    ASSERT_TRUE(d.as<sq::Table>()->newSlot(collectorInt(1), dArray));
    // Taken while a is held by its handle, by b and by the root table, and before the garbage
    // below adds a reference of its own.
    const std::uint32_t aCount = a.asObject()->refCount();

    // Garbage x <-> y, which also holds the survivor a.
    {
        sq::Value x = vm.makeTable();
        sq::Value y = vm.makeTable();
        ASSERT_TRUE(x.as<sq::Table>()->newSlot(collectorInt(0), y));
        ASSERT_TRUE(y.as<sq::Table>()->newSlot(collectorInt(0), x));
        ASSERT_TRUE(x.as<sq::Table>()->newSlot(collectorInt(5), a));
    }
    // These plain pointers hold no reference, so once the handles are cleared the tables live
    // through the roots alone. d keeps its handle and plays the host value.
    sq::Table* aTable = a.as<sq::Table>();
    sq::Table* bTable = b.as<sq::Table>();
    sq::Table* cTable = c.as<sq::Table>();
    sq::Table* eTable = e.as<sq::Table>();
    a.setNull();
    b.setNull();
    c.setNull();
    cArray.setNull();
    e.setNull();
    dArray.setNull();

    EXPECT_EQ(sq::collectGarbage(vm), 2u);
    // The seven survivors are a, b, c, c's array, e, d and d's array.
    EXPECT_EQ(vm.collectableCount(), objects + 7);
    // The references the garbage held were dropped, and only those.
    EXPECT_EQ(aTable->refCount(), aCount - 1);
    sq::Value v;
    ASSERT_TRUE(vm.rootTable()->get(kept, v));
    EXPECT_EQ(v.asObject(), aTable);
    ASSERT_TRUE(aTable->get(collectorInt(0), v));
    EXPECT_EQ(v.asObject(), bTable);
    ASSERT_TRUE(bTable->get(collectorInt(0), v));
    EXPECT_EQ(v.asObject(), aTable);
    ASSERT_TRUE(aTable->get(n, v));
    EXPECT_EQ(v.asInteger(), 42);
    const sq::Value* constant = vm.findConstant(kept);
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->asObject(), cTable);
    ASSERT_TRUE(cTable->get(collectorInt(7), v));
    ASSERT_TRUE(v.is(sq::Type::Array));
    ASSERT_EQ(v.as<sq::Array>()->size(), 1u);
    EXPECT_EQ(v.as<sq::Array>()->values()[0].asObject(), cTable);
    EXPECT_EQ(eTable->delegate(), eTable);
    EXPECT_EQ(vm.stack()[0].asObject(), eTable);
    sq::Table* dTable = d.as<sq::Table>();
    ASSERT_TRUE(dTable->get(d, v));
    EXPECT_EQ(v.asObject(), dTable);
    ASSERT_TRUE(dTable->get(collectorInt(1), v));
    ASSERT_EQ(v.as<sq::Array>()->size(), 2u);
    EXPECT_EQ(v.as<sq::Array>()->values()[1].asInteger(), 8);
    // v still holds d's array. Left set, it would act as a root, and the last collection below
    // would free one object instead of two.
    v.setNull();
    EXPECT_EQ(sq::collectGarbage(vm), 0u);

    // Once the roots let go, each cycle goes.
    ASSERT_TRUE(vm.rootTable()->remove(kept));
    // Each release frees one group: a and b, then c and its array, then e alone, then d and its
    // array. That brings the count back to where it started.
    EXPECT_EQ(sq::collectGarbage(vm), 2u);
    ASSERT_TRUE(vm.constTable()->remove(kept));
    EXPECT_EQ(sq::collectGarbage(vm), 2u);
    vm.stack()[0].setNull();
    EXPECT_EQ(sq::collectGarbage(vm), 1u);
    d.setNull();
    EXPECT_EQ(sq::collectGarbage(vm), 2u);
    EXPECT_EQ(vm.collectableCount(), objects);
}

// Builds every kind of cycle with its handles dropped; false at the first failure.
bool collectorMixedCycles(sq::VM& vm) {
    for (const CollectorCase& c : kCollectorCases) {
        // The ring needs at least 100,000 allocations, far past the 2000 failure points tried
        // below, so with it the scenario could not complete there.
        if (c.build == &collectorLongRing) continue;
        if (c.build(vm) == 0) return false;
    }
    return true;
}

TEST(ScriptCollectorTest, CollectingWhileMemoryFailsLeaksNothing) {
    // Memory fails from the n-th allocation of the scenario on and stays failing through the
    // collection: whatever was built is freed all the same.
    bool completed = false;
    for (std::size_t failAt = 0; !completed && failAt < 2000; ++failAt) {
        SCOPED_TRACE(failAt);
        CollectorVM t;
        ASSERT_NE(t.vm, nullptr);
        const long long bytes = t.counter.bytes;
        const std::size_t objects = t.vm->collectableCount();
        // The failure point is counted from the calls that creating the VM already made, so it
        // falls inside the scenario.
        t.counter.failAt = t.counter.calls + failAt;
        completed = collectorMixedCycles(*t.vm);
        // The number freed depends on where the build stopped, so the byte and object baselines
        // are compared instead.
        sq::collectGarbage(*t.vm);
        EXPECT_EQ(t.counter.bytes, bytes);
        EXPECT_EQ(t.vm->collectableCount(), objects);
        // Usable once memory returns.
        t.counter.failAt = std::numeric_limits<std::size_t>::max();
        sq::Value table = t.vm->makeTable();
        ASSERT_FALSE(table.isNull());
        // The table holds itself and is not collected here, so the release of the VM has to free
        // it for the fixture's checks to pass.
        EXPECT_TRUE(table.as<sq::Table>()->newSlot(collectorInt(1), table));
    }
    // The loop ends early once a run meets no failure. Reaching that point shows that the limit of
    // 2000 covered the whole scenario.
    EXPECT_TRUE(completed);
}

struct CollectorVisitCount {
    const sq::Object* target;
    int count = 0;
};

void collectorCountVisit(sq::Object* child, void* user) {
    auto* c = static_cast<CollectorVisitCount*>(user);
    // Identity is compared, so a child reported twice by one holder counts twice.
    if (child == c->target) ++c->count;
}

int collectorVisits(const sq::Object& holder, const sq::Value& target) {
    CollectorVisitCount c{target.asObject()};
    holder.visitReferences(&collectorCountVisit, &c);
    return c.count;
}

TEST(ScriptCollectorTest, VisitReportsEachReferenceHeld) {
    CollectorVM t;
    ASSERT_NE(t.vm, nullptr);
    sq::VM& vm = *t.vm;
    sq::Value child = vm.makeTable();
    const std::uint32_t alone = child.asObject()->refCount();

    sq::Value table = vm.makeTable();
    auto* tb = table.as<sq::Table>();
    ASSERT_TRUE(tb->newSlot(child, child));
    ASSERT_TRUE(tb->newSlot(collectorInt(1), child));
    tb->setDelegate(child.as<sq::Table>());
    // One visit each for the key, the value, the second slot's value and the delegate.
    EXPECT_EQ(collectorVisits(*tb, child), 4);
    ASSERT_TRUE(tb->remove(collectorInt(1)));
    // The removed slot must stop reporting its old value, or the collector would subtract a
    // reference that no longer exists.
    EXPECT_EQ(collectorVisits(*tb, child), 3);

    sq::Value array = collectorArray(vm);
    ASSERT_TRUE(array.as<sq::Array>()->append(child));
    ASSERT_TRUE(array.as<sq::Array>()->append(collectorInt(3)));
    ASSERT_TRUE(array.as<sq::Array>()->append(child));
    // The integer between the two references must not be reported.
    EXPECT_EQ(collectorVisits(*array.asObject(), child), 2);

    sq::Value proto(sq::FunctionProto::create(vm));
    sq::Value nested(sq::FunctionProto::create(vm));
    auto* p = proto.as<sq::FunctionProto>();
    ASSERT_TRUE(p->allocate(1, 2, 1, 0, 1, 0));
    p->mutableLiterals()[0] = child;
    p->mutableLiterals()[1] = child;
    nested.asObject()->incRef();
    p->mutableFunctions()[0] = nested.as<sq::FunctionProto>();
    // This gives the last part of the sum checked at the end: three references from the table, two
    // from the array and two from the literals.
    EXPECT_EQ(collectorVisits(*p, child), 2);
    EXPECT_EQ(collectorVisits(*p, nested), 1);

    // Every reference the child has beyond its own handle was reported once.
    EXPECT_EQ(child.asObject()->refCount(), alone + 3 + 2 + 2);
}

}  // namespace
