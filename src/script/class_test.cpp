// Classes and instances: member storage and inheritance by copy, the class call from the host,
// the tail-call forms of construction, the collector over cycles through instances and classes,
// and allocation failure while classes are declared and instantiated.
#include "class.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "api.h"
#include "collector.h"
#include "default_delegates.h"
#include "string_table.h"
#include "table.h"
#include "value.h"
#include "vm.h"
#include "vm_test_support.h"

namespace {

class ClassTest : public sq_test::VmFixture {
protected:
    sq::Value key(const char* text) { return vm->makeString(text); }
};

TEST_F(ClassTest, DerivedClassCopiesTheBaseAndReplacesWithoutTouchingIt) {
    sq::Value base = sq::Class::create(*vm, nullptr);
    ASSERT_FALSE(base.isNull());
    auto* b = base.as<sq::Class>();
    ASSERT_TRUE(b->setMember(key("f"), sq::Value::integer(1), false, sq::Value()));
    ASSERT_TRUE(b->setMember(key("s"), sq::Value::integer(2), true, sq::Value()));
    ASSERT_TRUE(b->setMember(key("constructor"), sq::Value::integer(3), false, sq::Value()));

    sq::Value derived = sq::Class::create(*vm, b);
    ASSERT_FALSE(derived.isNull());
    auto* d = derived.as<sq::Class>();
    EXPECT_EQ(d->base(), b);
    EXPECT_EQ(d->memberCount(), 3u);
    EXPECT_EQ(d->constructor().asInteger(), 3);
    EXPECT_EQ(d->kind(static_cast<std::size_t>(d->find(key("s")))), sq::MemberKind::Static);
    ASSERT_TRUE(d->setMember(key("f"), sq::Value::integer(10), false, sq::Value()));
    ASSERT_TRUE(d->setMember(key("g"), sq::Value::integer(11), false, sq::Value()));
    EXPECT_EQ(d->memberCount(), 4u);
    EXPECT_EQ(b->memberCount(), 3u);
    EXPECT_EQ(b->value(static_cast<std::size_t>(b->find(key("f")))).asInteger(), 1);
    EXPECT_TRUE(d->derivesFrom(b));
    EXPECT_FALSE(b->derivesFrom(d));

    // An instance takes field defaults only, and locks its class (not the base).
    sq::Value inst = sq::Instance::create(*vm, d);
    ASSERT_FALSE(inst.isNull());
    EXPECT_TRUE(d->locked());
    EXPECT_FALSE(b->locked());
    sq::Value v;
    ASSERT_TRUE(sq::classMemberGet(inst, key("f"), v));
    EXPECT_EQ(v.asInteger(), 10);
    ASSERT_TRUE(sq::classMemberGet(inst, key("s"), v));
    EXPECT_EQ(v.asInteger(), 2);
    EXPECT_FALSE(sq::classMemberGet(inst, key("missing"), v));
}

TEST_F(ClassTest, ConstructionWorksFromTheHostAndThroughTailCalls) {
    ASSERT_TRUE(run(R"(
        class P { v = 0; constructor(x) { v = x } }
        class Q { w = 1 }
        function makeP(x) { return P(x) }
        function makeQ() { return Q() }
        class Chain { v = 0; constructor(x) { v = x; return helper(x) } function helper(x) { return x * 2 } }
        class Nested { p = null; constructor() { p = makeP(4); return makeP(5) } }
    )"));
    // The host calls the class like a function.
    sq::Value pClass;
    ASSERT_TRUE(vm->rootTable()->get(key("P"), pClass));
    const sq::Value arg = sq::Value::integer(6);
    sq::Value made;
    ASSERT_TRUE(sq::call(*vm, pClass, sq::Value(vm->rootTable()), &arg, 1, &made));
    ASSERT_TRUE(made.is(sq::Type::Instance));
    sq::Value v;
    ASSERT_TRUE(sq::classMemberGet(made, key("v"), v));
    EXPECT_EQ(v.asInteger(), 6);
    EXPECT_FALSE(sq::call(*vm, pClass, sq::Value(vm->rootTable()), nullptr, 0, &made));

    // `return Class(x)` is a tail call; a constructor's own tail call still yields its instance.
    EXPECT_EQ(output(R"(
        print(makeP(3).v + " " + makeQ().w + " " + Chain(7).v + " " + Nested().p.v)
    )"),
              "3 1 7 4");
}

TEST_F(ClassTest, CollectorFreesCyclesThroughFieldsAndStatics) {
    ASSERT_TRUE(run(R"(
        class Node { next = null; static registry = null }
        local a = Node()
        local b = Node()
        a.next = b
        b.next = a
        Node.registry = a
        class Keep { self = null }
        ::kept <- Keep()
        ::kept.self = ::kept
    )"));
    sq::Value keep;
    ASSERT_TRUE(vm->rootTable()->get(key("kept"), keep));
    // Node and its two instances are garbage once the script's locals are gone; only the
    // root's Node slot holds the class: drop it.
    ASSERT_TRUE(vm->rootTable()->remove(key("Node"), nullptr));
    const std::size_t before = alloc.blocks;
    EXPECT_GE(sq::collectGarbage(*vm), 3u);
    EXPECT_LT(alloc.blocks, before);
    // What the root holds survives with its cycle intact.
    sq::Value self;
    ASSERT_TRUE(sq::classMemberGet(keep, key("self"), self));
    EXPECT_TRUE(sq::rawEquals(self, keep));
    EXPECT_EQ(sq::collectGarbage(*vm), 0u);
}

TEST_F(ClassTest, AllocationFailureAtEveryPointIsOutOfMemory) {
    const std::string script = R"(
        class A { x = [1]; static s = {}; constructor(v) { x = v } function m() { return x } }
        class B extends A { y = 2; constructor() { A.constructor(3) } }
        local b = B()
        local c = clone b
        print(b.m() + c.y)
    )";
    EXPECT_GT(runFailingEachAllocation(script, "5"), 10u);
}

// Each script makes one kind of cycle in locals only; counting cannot free it, the collector
// must, back to the blocks of the previous run.
TEST_F(ClassTest, CollectorFreesEachKindOfCycleThroughClassesAlone) {
    struct CycleCase {
        const char* name;
        const char* script;
    };
    const CycleCase cases[] = {
        {"instance field", "local K = class { self = null }; local k = K(); k.self = k"},
        {"class static", "local S = class { static me = null }; S.me = S"},
        {"static holding an instance() instance",
         "local C = class { static one = null }; C.one = C.instance()"},
        {"class attributes", "local A = class {}; A.setattributes(null, { owner = A })"},
        {"member attributes", "local M = class { m = 1 }; M.setattributes(\"m\", { owner = M })"},
        {"declared member attributes",
         "local D = class { </ a = 1 /> m = 1 }\n"
         "D.getattributes(\"m\").owner <- D"},
    };
    for (const CycleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = c.script;
        sq::Value closure;
        sq::CompileError error;
        ASSERT_TRUE(sq::compileString(*vm, text.data(), text.size(), "test.nut", closure, &error));
        ASSERT_TRUE(sq::call(*vm, closure, sq::Value(vm->rootTable()), nullptr, 0, nullptr));
        sq::collectGarbage(*vm);
        const long long blocks = alloc.blocks;
        const std::size_t objects = vm->collectableCount();
        ASSERT_TRUE(sq::call(*vm, closure, sq::Value(vm->rootTable()), nullptr, 0, nullptr));
        EXPECT_GT(vm->collectableCount(), objects);
        EXPECT_GT(sq::collectGarbage(*vm), 0u);
        EXPECT_EQ(vm->collectableCount(), objects);
        EXPECT_EQ(alloc.blocks, blocks);
    }
}

TEST_F(ClassTest, InstanceMethodHonoursARefusedClassAndAttributesStillWork) {
    sq::Value host = sq::Class::create(*vm, nullptr);
    ASSERT_FALSE(host.isNull());
    host.as<sq::Class>()->refuseConstruction("made by the host only");
    ASSERT_TRUE(
        host.as<sq::Class>()->setMember(key("v"), sq::Value::integer(4), false, sq::Value()));
    ASSERT_TRUE(vm->rootTable()->newSlot(key("Host"), host));
    EXPECT_EQ(output(R"(
        try { Host.instance() } catch (e) { print(e + "|") }
        try { Host() } catch (e) { print(e + "|") }
        Host.setattributes("v", { doc = "value" })
        print(Host.getattributes("v").doc + "|" + Host.getattributes(null))
    )"),
              "made by the host only|made by the host only|value|null");
    EXPECT_FALSE(host.as<sq::Class>()->locked());

    // From the host, instance() is an ordinary native taking the class as this.
    sq::Value method;
    sq::Value plain = sq::Class::create(*vm, nullptr);
    ASSERT_FALSE(plain.isNull());
    ASSERT_TRUE(sq::findDefaultMethod(*vm, plain, key("instance"), method));
    sq::Value made;
    ASSERT_TRUE(sq::call(*vm, method, plain, nullptr, 0, &made));
    ASSERT_TRUE(made.is(sq::Type::Instance));
    EXPECT_EQ(made.as<sq::Instance>()->cls(), plain.as<sq::Class>());
    EXPECT_TRUE(plain.as<sq::Class>()->locked());
}

TEST_F(ClassTest, ClassMethodsUnderAllocationFailureAreOutOfMemory) {
    const std::string script = R"(
        class A </ a = 1 /> { </ m = 2 /> x = 1; constructor() { x = 100 } }
        local i = A.instance()
        A.setattributes("x", { n = 3 })
        A.setattributes(null, { c = 4 })
        function g() { yield 1 }
        local gen = g()
        print(i.x + A.getattributes("x").n + A.getattributes(null).c + " " + (i.getclass() == A) +
              gen.getstatus())
    )";
    EXPECT_GT(runFailingEachAllocation(script, "8 truesuspended"), 5u);
}

// The member lookup grows past many names, keeps keys of different types apart (1, 1.0, "1"),
// takes -0.0 as 0.0, and a derived class finds inherited and new names alike.
TEST_F(ClassTest, MemberLookupHoldsManyNamesAndKeysOfEachType) {
    sq::Value base = sq::Class::create(*vm, nullptr);
    ASSERT_FALSE(base.isNull());
    auto* b = base.as<sq::Class>();
    for (int i = 0; i < 300; ++i) {
        const std::string name = "m" + std::to_string(i);
        ASSERT_TRUE(b->setMember(key(name.c_str()), sq::Value::integer(i), false, sq::Value()));
    }
    ASSERT_TRUE(b->setMember(sq::Value::integer(1), key("int"), false, sq::Value()));
    ASSERT_TRUE(b->setMember(sq::Value::number(1.0f), key("float"), false, sq::Value()));
    ASSERT_TRUE(b->setMember(key("1"), key("string"), false, sq::Value()));
    ASSERT_TRUE(b->setMember(sq::Value::number(-0.0f), key("zero"), false, sq::Value()));
    EXPECT_EQ(b->memberCount(), 304u);
    for (int i = 0; i < 300; ++i) {
        const std::string name = "m" + std::to_string(i);
        const std::int64_t at = b->find(key(name.c_str()));
        ASSERT_GE(at, 0) << name;
        EXPECT_EQ(b->value(static_cast<std::size_t>(at)).asInteger(), i);
        EXPECT_EQ(b->memberName(static_cast<std::size_t>(at)).as<sq::String>(),
                  key(name.c_str()).as<sq::String>());
    }
    const auto text = [&](const sq::Class* c, const sq::Value& k) {
        const std::int64_t at = c->find(k);
        return at < 0
                   ? std::string("missing")
                   : std::string(c->value(static_cast<std::size_t>(at)).as<sq::String>()->bytes());
    };
    EXPECT_EQ(text(b, sq::Value::integer(1)), "int");
    EXPECT_EQ(text(b, sq::Value::number(1.0f)), "float");
    EXPECT_EQ(text(b, key("1")), "string");
    EXPECT_EQ(text(b, sq::Value::number(0.0f)), "zero");
    EXPECT_EQ(text(b, sq::Value::integer(0)), "missing");
    EXPECT_EQ(b->find(sq::Value()), -1);
    EXPECT_EQ(b->find(key("m300")), -1);

    sq::Value derived = sq::Class::create(*vm, b);
    ASSERT_FALSE(derived.isNull());
    auto* d = derived.as<sq::Class>();
    for (int i = 300; i < 340; ++i) {
        const std::string name = "m" + std::to_string(i);
        ASSERT_TRUE(d->setMember(key(name.c_str()), sq::Value::integer(i), false, sq::Value()));
    }
    for (int i = 0; i < 340; i += 7) {
        const std::string name = "m" + std::to_string(i);
        const std::int64_t at = d->find(key(name.c_str()));
        ASSERT_GE(at, 0) << name;
        EXPECT_EQ(d->value(static_cast<std::size_t>(at)).asInteger(), i);
    }
    EXPECT_EQ(text(d, sq::Value::number(-0.0f)), "zero");
    EXPECT_EQ(b->find(key("m310")), -1);
    // Members keep the order they were first added.
    sq::Value name;
    sq::Value value;
    std::int32_t pos = d->nextMember(0, name, value);
    EXPECT_EQ(value.asInteger(), 0);
    for (int i = 0; i < 304; ++i) pos = d->nextMember(pos, name, value);
    EXPECT_EQ(value.asInteger(), 300);
    EXPECT_EQ(name.as<sq::String>(), key("m300").as<sq::String>());
}

// A member's kind follows its value (a field replaced by a function becomes a method, read from
// the class, and back), for reads and writes through instances.
TEST_F(ClassTest, ReplacingAMemberChangesWhereInstancesReadIt) {
    EXPECT_EQ(output(R"(
        class K { f = 1; function m() { return "method" } }
        local k = K()
        K.f = function() { return "now a method" }
        print(k.f() + "|")
        try { k.f = 3 } catch (e) { print(e + "|") }
        K.m = 5
        local j = K()
        print(j.m + "|")
        j.m = 6
        print(j.m + " " + K.m)
    )"),
              "now a method|the index 'f' does not exist|5|6 5");
}

// Metamethods are found by the member index the class records when the name is added, so names
// added by <-, inherited ones and values replaced after the first instance all count.
TEST_F(ClassTest, MetamethodsAddedReplacedAndInheritedAreFound) {
    EXPECT_EQ(output(R"(
        class V { x = 0; constructor(a) { x = a } }
        V._add <- function(o) { return V(x + o.x) }
        class W extends V { function _sub(o) { return W(x - o.x) } }
        local a = W(5)
        local b = W(2)
        print((a + b).x + " " + (a - b).x + " ")
        V._add = function(o) { return V(x * o.x) }
        print((V(3) + V(4)).x + " " + (a + b).x + " ")
        W._add = function(o) { return "replaced" }
        print(a + b)
        try { V(1) - V(2) } catch (e) { print(" " + e) }
    )"),
              "7 3 12 7 replaced arith op - on between 'instance' and 'instance'");
}

}  // namespace
