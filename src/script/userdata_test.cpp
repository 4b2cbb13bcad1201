// The host side of userdata and host-made classes: making and reading userdata, delegates giving
// it metamethods, release hooks running exactly once (by counting, by the collector, at VM
// release), userpointers in scripts, class tags through bases, refused construction, and
// instances holding host memory.
#include "userdata.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "api.h"
#include "class.h"
#include "collector.h"
#include "table.h"
#include "value.h"
#include "vm.h"
#include "vm_test_support.h"

namespace {

// The release hooks find their counter through the host memory they are given.
void userDataCountRelease(void* memory, std::size_t size) {
    // The first bytes of the block hold a pointer to the counter, so a block shorter than a
    // pointer could not be read here.
    ASSERT_GE(size, sizeof(int*));
    int* counter = *static_cast<int**>(memory);
    ++*counter;
}

// For instances the host pointer is the counter's address itself, one step less than with
// userdata.
void userDataCountInstance(void* pointer, std::size_t /*size*/) { ++*static_cast<int*>(pointer); }

class UserDataTest : public sq_test::VmFixture {
protected:
    void setGlobal(const char* name, const sq::Value& v) {
        ASSERT_TRUE(vm->rootTable()->newSlot(vm->makeString(name), v));
    }
    // A userdata whose release bumps *counter.
    sq::Value countedUserData(int* counter, sq::TypeTag tag = 7) {
        // Stores the counter's address in the block and then sets the hook that reads it. The
        // counter must outlive the userdata; a test whose userdata lives until the VM goes has to
        // release the VM itself, while its local counter still exists.
        sq::Value ud = sq::newUserData(*vm, sizeof(int*), tag);
        EXPECT_FALSE(ud.isNull());
        *static_cast<int**>(sq::userDataMemory(ud)) = counter;
        EXPECT_TRUE(sq::setUserDataReleaseHook(ud, &userDataCountRelease));
        return ud;
    }
};

TEST_F(UserDataTest, MadeZeroedAndTaggedWithItsAccessorsRefusingOtherValues) {
    sq::Value ud = sq::newUserData(*vm, 40, 0x1234);
    ASSERT_TRUE(ud.is(sq::Type::UserData));
    EXPECT_EQ(sq::userDataSize(ud), 40u);
    EXPECT_EQ(sq::userDataTypeTag(ud), 0x1234u);
    const auto* bytes = static_cast<const unsigned char*>(sq::userDataMemory(ud));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % alignof(std::max_align_t), 0u);
    for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ(bytes[i], 0) << i;
    // A size of zero still makes a real userdata, distinct from the null value that reports
    // failure.
    sq::Value empty = sq::newUserData(*vm, 0, 0);
    ASSERT_FALSE(empty.isNull());
    EXPECT_EQ(sq::userDataSize(empty), 0u);

    // On a value of another type the readers answer null or 0 and the setters answer false; no
    // error is raised. A delegate has to be a table, or null to remove it.
    sq::Value table = vm->makeTable();
    EXPECT_EQ(sq::userDataMemory(table), nullptr);
    EXPECT_EQ(sq::userDataSize(table), 0u);
    EXPECT_EQ(sq::userDataTypeTag(table), 0u);
    EXPECT_FALSE(sq::setUserDataDelegate(table, table));
    EXPECT_FALSE(sq::setUserDataDelegate(ud, sq::Value::integer(1)));
    EXPECT_FALSE(sq::setUserDataReleaseHook(table, &userDataCountRelease));
    EXPECT_TRUE(sq::setUserDataDelegate(ud, table));
    EXPECT_EQ(ud.as<sq::UserData>()->delegate(), table.as<sq::Table>());
    EXPECT_TRUE(sq::setUserDataDelegate(ud, sq::Value()));
    EXPECT_EQ(ud.as<sq::UserData>()->delegate(), nullptr);

    // Scripts see the type and find no default delegate.
    setGlobal("ud", ud);
    EXPECT_EQ(output(R"(print(typeof ud + " " + type(ud)))"), "userdata userdata");
    // With no default delegate there is no weakref method to find, so this fails like any missing
    // index.
    EXPECT_FALSE(run("return ud.weakref()"));
    EXPECT_EQ(errorText(), "the index 'weakref' does not exist");
    EXPECT_FALSE(run("return clone ud"));
    EXPECT_EQ(errorText(), "cloning a userdata");
}

TEST_F(UserDataTest, ReleaseHookRunsOnceWhenTheLastReferenceGoes) {
    int released = 0;
    // The temporary Value is gone after this statement, which leaves the root table's slot as the
    // only owner.
    setGlobal("ud", countedUserData(&released));
    // Adds two owners, a local and a table slot, and drops both again. The hook must stay silent
    // as long as the root's reference is there.
    ASSERT_TRUE(run("local a = ud; local t = { x = ud }; t = null; a = null"));
    EXPECT_EQ(released, 0);
    ASSERT_TRUE(run("delete ud"));
    EXPECT_EQ(released, 1);
    // A collection afterwards must not find the freed userdata again and run its hook twice.
    sq::collectGarbage(*vm);
    EXPECT_EQ(released, 1);
}

TEST_F(UserDataTest, ReleaseHookRunsOnceWhenTheCollectorFreesACycleThroughTheDelegate) {
    int released = 0;
    int kept = 0;
    {
        // ud refers to its delegate and the delegate's owner slot refers back. Once this block
        // ends, nothing else holds the pair, but their counts do not reach zero. The survivor is
        // tied up in the same way and differs only in being reachable from the root table.
        sq::Value ud = countedUserData(&released);
        sq::Value delegate = vm->makeTable();
        ASSERT_TRUE(delegate.as<sq::Table>()->newSlot(vm->makeString("owner"), ud));
        ASSERT_TRUE(sq::setUserDataDelegate(ud, delegate));
        sq::Value survivor = countedUserData(&kept);
        sq::Value d2 = vm->makeTable();
        ASSERT_TRUE(d2.as<sq::Table>()->newSlot(vm->makeString("owner"), survivor));
        ASSERT_TRUE(sq::setUserDataDelegate(survivor, d2));
        setGlobal("survivor", survivor);
    }
    EXPECT_EQ(released, 0);
    // The userdata and its delegate table are freed together, hence at least two.
    EXPECT_GE(sq::collectGarbage(*vm), 2u);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(kept, 0);
    sq::collectGarbage(*vm);
    EXPECT_EQ(released, 1);
    // The survivor's hook runs once at VM release.
    vm->release();
    // The VM was released here, while kept is still in scope for the hook to write to. The null
    // tells the fixture that no VM is left.
    vm = nullptr;
    EXPECT_EQ(kept, 1);
}

TEST_F(UserDataTest, DelegateGivesTheUserDataItsMetamethods) {
    sq::Value ud = sq::newUserData(*vm, sizeof(int), 3);
    *static_cast<int*>(sq::userDataMemory(ud)) = 5;
    setGlobal("ud", ud);
    // Each metamethod returns a text that names it, so the output shows which one answered. _nexti
    // maps null to 0, 0 to 1, 1 to 2 and 2 to null, which makes a foreach visit the keys 0, 1 and
    // 2.
    ASSERT_TRUE(run(R"(
        meta <- {
          _get = function(k) { return "get " + k }
          _set = function(k, v) { ::lastSet <- k + "=" + v }
          _call = function(self, a) { return "call " + a }
          _typeof = function() { return "handle" }
          _tostring = function() { return "<handle>" }
          _cmp = function(o) { return o == 1 ? 0 : -1 }
          _add = function(o) { return "add " + o }
          _nexti = function(k) { return k == null ? 0 : k < 2 ? k + 1 : null }
        }
    )"));
    sq::Value meta;
    ASSERT_TRUE(run("return meta", &meta));
    ASSERT_TRUE(sq::setUserDataDelegate(ud, meta));
    // typeof asks _typeof and prints "handle", while type() still reports the plain "userdata".
    // _cmp answers -1 for 2 and 0 for 1, so both ud < 2 and ud <= 1 are true. In the foreach the
    // values come from _get, as in "get 0".
    EXPECT_EQ(output(R"(
        print(ud.name + "\n")
        ud.size = 3
        print(lastSet + "\n")
        print(ud(4) + "\n")
        print(typeof ud + " " + type(ud) + "\n")
        print("as text " + ud + "\n")
        print((ud < 2) + " " + (ud <= 1) + "\n")
        print((ud + 1) + "\n")
        local keys = ""
        foreach (k, v in ud) keys += k + ":" + v + " "
        print(keys + "\n")
    )"),
              "get name\nsize=3\ncall 4\nhandle userdata\nas text <handle>\ntrue true\n"
              "add 1\n0:get 0 1:get 1 2:get 2 \n");
    // The host memory is the host's own: scripts never see it.
    EXPECT_EQ(*static_cast<int*>(sq::userDataMemory(ud)), 5);
}

TEST_F(UserDataTest, UserPointersAreStoredPassedAndCompared) {
    int a = 0;
    int b = 0;
    // pa and pa2 are made separately from one address and must compare equal, while pb points
    // elsewhere.
    setGlobal("pa", sq::Value::userPointer(&a));
    setGlobal("pa2", sq::Value::userPointer(&a));
    setGlobal("pb", sq::Value::userPointer(&b));
    // A userpointer serves as argument, field value, table key and condition. The table entry
    // under pb is found again by the pointer it was stored with.
    EXPECT_EQ(output(R"(
        function same(x, y) { return x == y }
        local t = { p = pa }
        t[pb] <- "keyed"
        print(typeof pa + " " + same(pa, pa2) + " " + same(pa, pb) + " " + (t.p != pb) + " " +
              t[pb] + " " + (pa ? "true" : "false") + "\n")
        stored <- [pa, pb]
    )"),
              "userpointer true false true keyed true\n");
    sq::Value stored;
    // The array was stored as a global by the previous script; the host must get back the very
    // address it put in.
    ASSERT_TRUE(run("return stored[1]", &stored));
    ASSERT_TRUE(stored.is(sq::Type::UserPointer));
    EXPECT_EQ(stored.asUserPointer(), &b);
    // Userpointers can be neither cloned nor asked for a weak reference.
    EXPECT_FALSE(run("return clone pa"));
    EXPECT_FALSE(run("return pa.weakref()"));
}

TEST_F(UserDataTest, HostClassTagsAnswerThroughTheirBases) {
    // Builds a chain of three: Host with tag 100, Middle with tag 200 on top of it, and a script
    // class Derived that has no tag.
    sq::Value host = sq::newClass(*vm, sq::Value(), 100);
    ASSERT_TRUE(host.is(sq::Type::Class));
    sq::Value middle = sq::newClass(*vm, host, 200);
    ASSERT_FALSE(middle.isNull());
    // A base must be a class or null; an integer gives the null value.
    EXPECT_TRUE(sq::newClass(*vm, sq::Value::integer(1), 1).isNull());
    setGlobal("Host", host);
    setGlobal("Middle", middle);
    sq::Value derived;
    sq::Value inst;
    ASSERT_TRUE(run("class Derived extends Middle {}; return Derived", &derived));
    ASSERT_TRUE(run("return Derived()", &inst));
    EXPECT_EQ(sq::classTypeTag(host), 100u);
    EXPECT_EQ(sq::classTypeTag(middle), 200u);
    // classTypeTag() reports a class's own tag and does not look at its bases, so Derived answers
    // 0. An instance is not a class and answers 0 as well.
    EXPECT_EQ(sq::classTypeTag(derived), 0u);
    EXPECT_EQ(sq::classTypeTag(inst), 0u);
    // Holds a pointer to the tested value, which is a local of this test and outlives the table of
    // cases.
    struct Case {
        const sq::Value* v;
        sq::TypeTag tag;
        bool has;
    };
    const Case cases[] = {
        {&host, 100, true},    {&host, 200, false},   {&middle, 100, true}, {&middle, 200, true},
        {&derived, 100, true}, {&derived, 200, true}, {&inst, 100, true},   {&inst, 200, true},
        {&inst, 300, false},   {&inst, 0, false},     {&derived, 0, false},
    };
    // hasTypeTag(), in contrast, climbs the bases and also takes an instance, starting from its
    // class. Tag 0 means untagged and never matches, not even for Derived, whose own tag is 0.
    for (const Case& c : cases) EXPECT_EQ(sq::hasTypeTag(*c.v, c.tag), c.has) << c.tag;
    EXPECT_FALSE(sq::hasTypeTag(vm->makeTable(), 100));
}

TEST_F(UserDataTest, RefusedConstructionRaisesTheHostMessageButTheHostStillMakesInstances) {
    sq::Value host = sq::newClass(*vm, sq::Value(), 1);
    ASSERT_TRUE(sq::refuseClassConstruction(host, "cannot construct Widget"));
    // Only a class can be told to refuse construction.
    EXPECT_FALSE(sq::refuseClassConstruction(sq::Value::integer(1), "x"));
    setGlobal("Widget", host);
    EXPECT_FALSE(run("return Widget()"));
    EXPECT_EQ(errorText(), "cannot construct Widget");
    // A derived class made afterwards is refused too.
    EXPECT_FALSE(run("class Sub extends Widget {}; return Sub()"));
    EXPECT_EQ(errorText(), "cannot construct Widget");
    // The refusal applies to construction from scripts; newInstance() goes past it, so the host
    // can still hand out instances, and they pass instanceof like any other.
    sq::Value inst = sq::newInstance(*vm, host);
    ASSERT_TRUE(inst.is(sq::Type::Instance));
    EXPECT_TRUE(sq::newInstance(*vm, sq::Value::integer(1)).isNull());
    setGlobal("w", inst);
    EXPECT_EQ(output(R"(print((w instanceof Widget) + "\n"))"), "true\n");
    // A null message lifts the refusal, and the script can construct the class again.
    ASSERT_TRUE(sq::refuseClassConstruction(host, nullptr));
    ASSERT_TRUE(run("return Widget()"));
}

TEST_F(UserDataTest, InstanceHostMemoryIsReleasedOnceByCountingCollectorOrVmRelease) {
    sq::Value host = sq::newClass(*vm, sq::Value(), 5);
    ASSERT_TRUE(sq::setInstanceReleaseHook(host, &userDataCountInstance));
    EXPECT_FALSE(sq::setInstanceReleaseHook(sq::Value(), &userDataCountInstance));
    setGlobal("Host", host);
    // Adds a field to the class in which b and c later store themselves to form a cycle.
    ASSERT_TRUE(run("Host.other <- null"));
    int byCount = 0;
    int byCollector = 0;
    int byRelease = 0;
    int cloned = 0;
    {
        sq::Value a = sq::newInstance(*vm, host);
        ASSERT_TRUE(sq::setInstanceHostPointer(a, &byCount, sizeof byCount));
        EXPECT_EQ(sq::instanceHostPointer(a), &byCount);
        // Host pointers belong to instances: setting one on the class is refused and reading one
        // from it gives null.
        EXPECT_FALSE(sq::setInstanceHostPointer(host, &byCount, 1));
        EXPECT_EQ(sq::instanceHostPointer(host), nullptr);

        // A cycle through a field, freed by the collector.
        sq::Value b = sq::newInstance(*vm, host);
        ASSERT_TRUE(sq::setInstanceHostPointer(b, &byCollector, sizeof byCollector));
        setGlobal("b", b);
        // After the delete, b is held by the C++ variable and by its own field, so when this block
        // ends only the field is left.
        ASSERT_TRUE(run("b.other = b; delete b"));

        sq::Value c = sq::newInstance(*vm, host);
        ASSERT_TRUE(sq::setInstanceHostPointer(c, &byRelease, sizeof byRelease));
        setGlobal("c", c);
        // c has the same kind of cycle but stays in the root table, so neither counting nor the
        // collector may free it before the VM goes.
        ASSERT_TRUE(run("c.other = c"));

        // A clone gets no host pointer: the hook runs for the original only.
        sq::Value d = sq::newInstance(*vm, host);
        ASSERT_TRUE(sq::setInstanceHostPointer(d, &cloned, sizeof cloned));
        setGlobal("d", d);
        sq::Value copy;
        // The original leaves the root table while its clone lives on. The clone keeps the class,
        // and so the tag 5, but not the pointer.
        ASSERT_TRUE(run("local k = clone d; delete d; return k", &copy));
        EXPECT_EQ(sq::instanceHostPointer(copy), nullptr);
        EXPECT_TRUE(sq::hasTypeTag(copy, 5));
    }
    // When the block ends, a and d go by counting, each with one hook call. b keeps itself alive
    // and has to wait for the collector.
    EXPECT_EQ(byCount, 1);
    EXPECT_EQ(cloned, 1);
    EXPECT_EQ(byCollector, 0);
    sq::collectGarbage(*vm);
    EXPECT_EQ(byCollector, 1);
    EXPECT_EQ(byRelease, 0);
    // Script-made instances hold no host pointer and run no hook.
    ASSERT_TRUE(run("local x = Host(); x = null"));
    // This Value was declared outside the block above and would otherwise still refer to the class
    // after the VM is released.
    host.setNull();
    vm->release();
    vm = nullptr;
    // All four counters are checked again, so a second hook call during the release would show up
    // on the earlier ones too.
    EXPECT_EQ(byCount, 1);
    EXPECT_EQ(byCollector, 1);
    EXPECT_EQ(byRelease, 1);
    EXPECT_EQ(cloned, 1);
}

TEST_F(UserDataTest, HostMakersUnderFailingMemoryAnswerNullAndLeakNothing) {
    // So close to the largest size that adding the header would overflow; it must be refused as
    // failed memory and not wrap to a small block.
    EXPECT_TRUE(sq::newUserData(*vm, static_cast<std::size_t>(-1) - 8, 1).isNull());
    // Taken after the refused request. Every pass of the loop must return to this number of bytes.
    const long long bytes = alloc.bytes;
    bool completed = false;
    for (std::size_t n = 0; !completed && n < 100; ++n) {
        SCOPED_TRACE(n);
        // Lets an allocation fail n calls from now, so each pass moves the failure one step
        // further through the makers below.
        alloc.failAt = alloc.calls + n;
        int released = 0;
        bool made = false;
        {
            // The makers run on even if an earlier one failed. A null base is taken as no base, so
            // derived may still be made; completed therefore looks at all five values.
            sq::Value ud = sq::newUserData(*vm, sizeof(int*), 1);
            sq::Value base = sq::newClass(*vm, sq::Value(), 2);
            sq::Value derived = sq::newClass(*vm, base, 3);
            sq::Value inst = sq::newInstance(*vm, derived);
            sq::Value delegate = vm->makeTable();
            made = !ud.isNull();
            if (made) {
                *static_cast<int**>(sq::userDataMemory(ud)) = &released;
                sq::setUserDataReleaseHook(ud, &userDataCountRelease);
            }
            completed = !ud.isNull() && !base.isNull() && !derived.isNull() && !inst.isNull() &&
                        !delegate.isNull();
            if (completed) {
                EXPECT_TRUE(sq::setUserDataDelegate(ud, delegate));
                EXPECT_TRUE(sq::hasTypeTag(inst, 2));
            }
            // The hook must wait for the userdata to go, which happens when this block ends.
            EXPECT_EQ(released, 0);
        }
        // The hook runs exactly once if the userdata was made, and not at all if its own
        // allocation was the one that failed.
        EXPECT_EQ(released, made ? 1 : 0);
        alloc.failAt = std::numeric_limits<std::size_t>::max();
        // The objects form no cycle, as the delegate does not refer back, so counting alone must
        // return every byte without a collection.
        EXPECT_EQ(alloc.bytes, bytes);
    }
    // Some pass below the limit of 100 must have made all five objects, or the success path was
    // never tested.
    EXPECT_TRUE(completed);
}

}  // namespace
