// Slot reads and writes by type with delegation, new slots, delete, clone, delegates and parent,
// membership, and foreach stepping over tables, arrays and strings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "array.h"
#include "ops.h"
#include "ops_test_support.h"
#include "table.h"
#include "value.h"

namespace {

// Exercises slot access, table changes and foreach stepping through the functions of namespace sq,
// then inspects the tables and arrays directly to see where a change landed. Many tests start from
// makeChain, which links three tables so that own, inherited and missing keys can be told apart.
// The loops call foreachInit once, then foreachNext until done is set, with the position carried
// in the iterator value between calls. Loops that could run on without end assert a bound. The
// chain tables are fixture members and are released before the base teardown.
class OpsSlotsTest : public sq_test::OpsTestBase {
protected:
    // Fills a table directly, without going through sq::newSlot. A failed ASSERT leaves this
    // helper only, not the test that called it.
    void put(const sq::Value& t, const sq::Value& k, const sq::Value& v) {
        ASSERT_TRUE(t.as<sq::Table>()->newSlot(k, v));
    }
    // t -> d -> dd: t {a=1}, d {a=9, b=2}, dd {c=3}.
    void makeChain() {
        t = T();
        d = T();
        dd = T();
        put(t, S("a"), I(1));
        put(d, S("a"), I(9));
        put(d, S("b"), I(2));
        put(dd, S("c"), I(3));
        t.as<sq::Table>()->setDelegate(d.as<sq::Table>());
        d.as<sq::Table>()->setDelegate(dd.as<sq::Table>());
    }
    // Fixture members are destroyed after TearDown has run, so the three tables must be let go by
    // hand before the base class tears down its part.
    void TearDown() override {
        t.setNull();
        d.setNull();
        dd.setNull();
        OpsTestBase::TearDown();
    }
    // Reads one table without its delegates. The marker string stands in for an absent slot, which
    // keeps it distinct from a stored null.
    sq::Value ownGet(const sq::Value& table, const sq::Value& key) {
        sq::Value out;
        return table.as<sq::Table>()->get(key, out) ? out : S("<missing>");
    }

    // Null until makeChain fills them; tests that build their own tables leave them so.
    sq::Value t;
    sq::Value d;
    sq::Value dd;
};

TEST_F(OpsSlotsTest, ReadsByTypeFollowTheDelegateChain) {
    makeChain();
    sq::Value arr = A();
    arr.as<sq::Array>()->append(I(10));
    arr.as<sq::Array>()->append(I(20));
    // The literal is split because an escape written as \x80A would take the A as a third hex
    // digit.
    const sq::Value str =
        S("\x80"
          "A");
    // Integer 1 and float 1.0 are separate table keys, so these calls make two slots. An array
    // would truncate the float to an index instead.
    put(t, I(1), S("int one"));
    put(t, F(1.0f), S("float one"));

    struct Row {
        sq::Value obj;
        sq::Value key;
        sq::Value expected;   // when found
        const char* message;  // when missing
    };
    // For the two-element array 1.9 truncates to index 1, and -1 is missing because arrays do not
    // count from the end. For the two-byte string -1 gives the last byte, 65, but -2 is missing
    // since the whole length is excluded. Byte 0x80 reads as -128. Null and the integer 5 have no
    // slots, so any name is missing there.
    const Row rows[] = {
        {t, S("a"), I(1), nullptr},  // own slot before the delegate's
        {t, S("b"), I(2), nullptr},
        {t, S("c"), I(3), nullptr},
        {d, S("a"), I(9), nullptr},
        {t, I(1), S("int one"), nullptr},
        {t, F(1.0f), S("float one"), nullptr},
        {t, S("x"), sq::Value(), "the index 'x' does not exist"},
        {t, I(2), sq::Value(), "the index '2' does not exist"},
        {arr, I(0), I(10), nullptr},
        {arr, F(1.9f), I(20), nullptr},
        {arr, I(2), sq::Value(), "the index '2' does not exist"},
        {arr, I(-1), sq::Value(), "the index '-1' does not exist"},
        {arr, S("len"), sq::Value(), "the index 'len' does not exist"},
        {str, I(0), I(-128), nullptr},
        {str, I(1), I(65), nullptr},
        {str, I(-1), I(65), nullptr},
        {str, I(-2), sq::Value(), "the index '-2' does not exist"},
        {str, I(2), sq::Value(), "the index '2' does not exist"},
        {str, S("len"), sq::Value(), "the index 'len' does not exist"},
        {sq::Value(), S("k"), sq::Value(), "the index 'k' does not exist"},
        {I(5), S("k"), sq::Value(), "the index 'k' does not exist"},
    };
    for (const auto& row : rows) {
        sq::Value out;
        sq::OpError err;
        const sq::Access access = sq::getSlot(row.obj, row.key, out, err);
        if (row.message == nullptr) {
            ASSERT_EQ(access, sq::Access::Done) << err.text;
            // rawEquals compares type and value together, so an integer result cannot pass for a
            // float one.
            EXPECT_TRUE(sq::rawEquals(out, row.expected));
        } else {
            EXPECT_EQ(access, sq::Access::Missing);
            EXPECT_STREQ(err.text, row.message);
        }
    }
    sq::Value out;
    // A null key is refused for tables, not merely missing: no root fallback mends it.
    sq::OpError nullKey;
    EXPECT_EQ(sq::getSlot(t, sq::Value(), out, nullKey), sq::Access::Failed);
    EXPECT_STREQ(nullKey.text, "null cannot be used as index");
    EXPECT_TRUE(sq::getOwnSlot(t, S("a"), out));
    EXPECT_FALSE(sq::getOwnSlot(t, S("b"), out));
    EXPECT_FALSE(sq::getOwnSlot(t, sq::Value(), out));
    // An own-slot read is limited to tables; an array answers false even for an index that it
    // holds.
    EXPECT_FALSE(sq::getOwnSlot(arr, I(0), out));
}

TEST_F(OpsSlotsTest, WritesNeverMakeSlotsAndLandWhereTheSlotIs) {
    makeChain();
    sq::Value arr = A(2);
    struct Row {
        sq::Value obj;
        sq::Value key;
        sq::Access access;
        const char* message;
    };
    // Missing and Failed are kept apart: an absent name is Missing with a message added by
    // setSlot, while a null key on a table is Failed outright. On an array a null key is merely
    // Missing, reported by its type.
    const Row rows[] = {
        {t, S("a"), sq::Access::Done, nullptr},
        {t, S("b"), sq::Access::Done, nullptr},
        {t, S("c"), sq::Access::Done, nullptr},
        {t, S("x"), sq::Access::Missing, "the index 'x' does not exist"},
        {t, sq::Value(), sq::Access::Failed, "null cannot be used as index"},
        {arr, I(1), sq::Access::Done, nullptr},
        {arr, F(0.5f), sq::Access::Done, nullptr},
        {arr, I(2), sq::Access::Missing, "the index '2' does not exist"},
        {arr, I(-1), sq::Access::Missing, "the index '-1' does not exist"},
        {arr, S("x"), sq::Access::Missing, "indexing array with string"},
        {arr, sq::Value(), sq::Access::Missing, "indexing array with null"},
        {I(1), S("x"), sq::Access::Missing, "trying to set 'integer'"},
        {S("s"), I(0), sq::Access::Missing, "trying to set 'string'"},
        {sq::Value(), S("x"), sq::Access::Missing, "trying to set 'null'"},
    };
    // n advances on each row, failing ones included, so a row's value is 100 plus its position.
    // That identifies the write: the sixth row leaves 105 in arr[1] and the seventh, with 0.5
    // truncated to 0, leaves 106 in arr[0].
    int n = 100;
    for (const auto& row : rows) {
        sq::OpError err;
        EXPECT_EQ(sq::setSlot(row.obj, row.key, I(n++), err), row.access);
        if (row.message != nullptr) {
            EXPECT_STREQ(err.text, row.message);
        }
    }
    // a was own: set in t; b lives in d, c in dd: set there, t gains nothing.
    EXPECT_EQ(ownGet(t, S("a")).asInteger(), 100);
    EXPECT_EQ(ownGet(d, S("a")).asInteger(), 9);
    EXPECT_EQ(ownGet(d, S("b")).asInteger(), 101);
    EXPECT_EQ(ownGet(dd, S("c")).asInteger(), 102);
    // One slot shows that the writes to b and c, which succeeded through t, did not copy those
    // names into it.
    EXPECT_EQ(t.as<sq::Table>()->size(), 1u);
    EXPECT_FALSE(t.as<sq::Table>()->contains(S("x")));
    EXPECT_EQ(arr.as<sq::Array>()->values()[1].asInteger(), 105);
    EXPECT_EQ(arr.as<sq::Array>()->values()[0].asInteger(), 106);
}

TEST_F(OpsSlotsTest, NewSlotMakesTheSlotInThatTableOnly) {
    makeChain();
    sq::OpError err;
    // The name already exists in d, where setSlot would have changed it. newSlot ignores the
    // chain, so t gets its own b and the one in d stays 2.
    ASSERT_TRUE(sq::newSlot(t, S("b"), I(5), err));
    EXPECT_EQ(ownGet(t, S("b")).asInteger(), 5);
    EXPECT_EQ(ownGet(d, S("b")).asInteger(), 2);
    // A second newSlot on the same key overwrites and is no error.
    ASSERT_TRUE(sq::newSlot(t, S("b"), I(6), err));
    EXPECT_EQ(ownGet(t, S("b")).asInteger(), 6);

    // 1 and 1.0 are distinct keys; -0.0 is 0.0 but not 0.
    ASSERT_TRUE(sq::newSlot(t, I(1), S("i"), err));
    ASSERT_TRUE(sq::newSlot(t, F(1.0f), S("f"), err));
    // Stored under -0.0, this slot is found with 0.0 below, while integer 0 finds nothing.
    ASSERT_TRUE(sq::newSlot(t, F(-0.0f), S("z"), err));
    EXPECT_EQ(str(ownGet(t, I(1))), "i");
    EXPECT_EQ(str(ownGet(t, F(1.0f))), "f");
    EXPECT_EQ(str(ownGet(t, F(0.0f))), "z");
    EXPECT_EQ(str(ownGet(t, I(0))), "<missing>");

    EXPECT_FALSE(sq::newSlot(t, sq::Value(), I(1), err));
    EXPECT_STREQ(err.text, "null cannot be used as index");
    // Arrays are refused for new slots even with a number key.
    EXPECT_FALSE(sq::newSlot(A(), I(0), I(1), err));
    EXPECT_STREQ(err.text, "trying to set 'array'");
    EXPECT_FALSE(sq::newSlot(I(3), S("k"), I(1), err));
    EXPECT_STREQ(err.text, "trying to set 'integer'");
}

TEST_F(OpsSlotsTest, DeleteGivesTheValueAndRemovesOwnSlotsOnly) {
    makeChain();
    sq::Value out;
    sq::OpError err;
    ASSERT_TRUE(sq::deleteSlot(t, S("a"), out, err));
    EXPECT_EQ(out.asInteger(), 1);
    EXPECT_FALSE(t.as<sq::Table>()->contains(S("a")));
    // Now a reads through the delegate.
    ASSERT_EQ(sq::getSlot(t, S("a"), out, err), sq::Access::Done);
    EXPECT_EQ(out.asInteger(), 9);

    // The name is still readable through d, yet deletion fails, since t itself no longer holds it.
    EXPECT_FALSE(sq::deleteSlot(t, S("a"), out, err));
    EXPECT_STREQ(err.text, "the index 'a' does not exist");
    EXPECT_EQ(ownGet(d, S("a")).asInteger(), 9);
    EXPECT_FALSE(sq::deleteSlot(t, sq::Value(), out, err));
    EXPECT_STREQ(err.text, "null cannot be used as index");
    EXPECT_FALSE(sq::deleteSlot(A(1), I(0), out, err));
    EXPECT_STREQ(err.text, "cannot delete a slot from array");
    EXPECT_FALSE(sq::deleteSlot(S("s"), I(0), out, err));
    EXPECT_STREQ(err.text, "cannot delete a slot from string");
}

TEST_F(OpsSlotsTest, CloneCopiesSlotsAndSharesTheDelegate) {
    makeChain();
    put(t, I(7), S("seven"));
    sq::Value copy;
    sq::OpError err;
    ASSERT_TRUE(sq::cloneValue(*vm, t, copy, err));
    ASSERT_TRUE(copy.is(sq::Type::Table));
    EXPECT_FALSE(sq::rawEquals(copy, t));
    // Two slots, a and 7: names inherited from d and dd are not gathered into the copy.
    EXPECT_EQ(copy.as<sq::Table>()->size(), 2u);
    EXPECT_EQ(copy.as<sq::Table>()->delegate(), d.as<sq::Table>());
    EXPECT_EQ(str(ownGet(copy, I(7))), "seven");
    // The copy has its own slots, so changing a in it must leave the value 1 in t.
    put(copy, S("a"), I(50));
    EXPECT_EQ(ownGet(t, S("a")).asInteger(), 1);

    sq::Value arr = A();
    arr.as<sq::Array>()->append(t);
    arr.as<sq::Array>()->append(I(2));
    sq::Value arrCopy;
    ASSERT_TRUE(sq::cloneValue(*vm, arr, arrCopy, err));
    ASSERT_EQ(arrCopy.as<sq::Array>()->size(), 2u);
    EXPECT_TRUE(sq::rawEquals(arrCopy.as<sq::Array>()->values()[0], t));  // shallow
    // The array copy has its own storage: replacing an element there does not reach the source,
    // although both share the table at index 0.
    arrCopy.as<sq::Array>()->values()[1] = I(3);
    EXPECT_EQ(arr.as<sq::Array>()->values()[1].asInteger(), 2);

    struct Row {
        sq::Value v;
        const char* message;
    };
    const Row rows[] = {
        {I(1), "cloning a integer"},  {F(1.0f), "cloning a float"},    {B(true), "cloning a bool"},
        {S("s"), "cloning a string"}, {sq::Value(), "cloning a null"},
    };
    for (const auto& row : rows) {
        sq::Value out;
        EXPECT_FALSE(sq::cloneValue(*vm, row.v, out, err));
        EXPECT_STREQ(err.text, row.message);
    }
}

// Moves an allocation failure one call further on each round until a clone gets through, so each
// allocation that cloning makes is hit in turn.
TEST_F(OpsSlotsTest, CloneUnderFailingMemoryLeaksNothing) {
    sq::Value src = T();
    // Filled before any failure is armed, because put must succeed.
    for (int i = 0; i < 20; ++i) put(src, I(i), I(i * 2));
    bool succeeded = false;
    for (std::size_t failAt = 0; !succeeded && failAt < 50; ++failAt) {
        // Counted from the calls made so far, so failAt 0 targets the next allocation whatever the
        // setup used.
        counter.failAt = counter.calls + failAt;
        sq::Value out;
        sq::OpError err;
        succeeded = sq::cloneValue(*vm, src, out, err);
        // Disarmed at once, so that the checks below and the release of the clone run with normal
        // memory.
        counter.failAt = std::numeric_limits<std::size_t>::max();
        if (succeeded)
            EXPECT_EQ(out.as<sq::Table>()->size(), 20u);
        else
            EXPECT_STREQ(err.text, "out of memory");
    }
    // Guards against the loop merely running out at 50 rounds without one clone having completed.
    EXPECT_TRUE(succeeded);
}

TEST_F(OpsSlotsTest, DelegateAndParentWithTheirErrors) {
    sq::Value a = T();
    sq::Value b = T();
    sq::Value c = T();
    sq::Value out;
    sq::OpError err;
    ASSERT_TRUE(sq::getParent(a, out, err));
    EXPECT_TRUE(out.isNull());
    // The delegate is the first argument and the table that receives it the second; out returns
    // the second.
    ASSERT_TRUE(sq::setDelegate(b, a, out, err));  // delegate b : a
    EXPECT_TRUE(sq::rawEquals(out, a));
    ASSERT_TRUE(sq::getParent(a, out, err));
    EXPECT_TRUE(sq::rawEquals(out, b));
    ASSERT_TRUE(sq::setDelegate(c, b, out, err));  // a -> b -> c

    // The chain is a -> b -> c, so the walk from a reaches c and linking c back to a would close a
    // ring.
    EXPECT_FALSE(sq::setDelegate(a, c, out, err));
    EXPECT_STREQ(err.text, "delegate cycle detected");
    EXPECT_FALSE(sq::setDelegate(a, a, out, err));
    EXPECT_STREQ(err.text, "delegate cycle detected");
    // A refused call must not have linked c to anything.
    EXPECT_EQ(c.as<sq::Table>()->delegate(), nullptr);
    EXPECT_FALSE(sq::setDelegate(T(), A(), out, err));
    EXPECT_STREQ(err.text, "delegating a 'array'");
    EXPECT_FALSE(sq::setDelegate(I(1), a, out, err));
    EXPECT_STREQ(err.text, "using 'integer' as delegate");
    EXPECT_FALSE(sq::getParent(A(), out, err));
    EXPECT_STREQ(err.text, "the array type doesn't have a parent slot");
    EXPECT_FALSE(sq::getParent(sq::Value(), out, err));
    EXPECT_STREQ(err.text, "the null type doesn't have a parent slot");

    // null removes the delegate; the old chain may then be joined the other way round.
    ASSERT_TRUE(sq::setDelegate(sq::Value(), a, out, err));
    EXPECT_EQ(a.as<sq::Table>()->delegate(), nullptr);
    // a no longer leads to c, so the walk from a ends at once and the link that was refused before
    // is accepted. The chain is now b -> c -> a.
    ASSERT_TRUE(sq::setDelegate(a, c, out, err));
    EXPECT_EQ(c.as<sq::Table>()->delegate(), a.as<sq::Table>());
}

TEST_F(OpsSlotsTest, InLooksThroughDelegatesButNotBeyond) {
    makeChain();
    put(t, I(1), I(0));
    const sq::Value arr = A(2);
    const sq::Value str = S("ab");
    struct Row {
        sq::Value obj;
        sq::Value key;
        bool in;
    };
    // Membership takes the same keys as reading: 1.5 is index 1 of an array, and -1 is the last
    // byte of a string but no array index. Integer 1 is in t while 1.0 is not. The name len is
    // absent from a table, and a null key gives false, not the error that reading gives.
    const Row rows[] = {
        {t, S("a"), true},
        {t, S("c"), true},
        {t, S("len"), false},
        {t, sq::Value(), false},
        {t, I(1), true},
        {t, F(1.0f), false},
        {arr, I(0), true},
        {arr, I(2), false},
        {arr, I(-1), false},
        {arr, F(1.5f), true},
        {arr, S("0"), false},
        {str, I(1), true},
        {str, I(-1), true},
        {str, I(-2), false},
        {str, I(2), false},
        {I(5), I(0), false},
        {sq::Value(), I(0), false},
    };
    for (const auto& row : rows) EXPECT_EQ(sq::contains(row.obj, row.key), row.in);
}

TEST_F(OpsSlotsTest, ForeachOverATableVisitsEverySlotOnce) {
    sq::Value table = T();
    for (int i = 0; i < 10; ++i) put(table, I(i), I(i * i));
    sq::Value iterator;
    sq::OpError err;
    ASSERT_TRUE(sq::foreachInit(table, iterator, err));
    std::vector<std::pair<int, int>> seen;
    for (;;) {
        sq::Value key;
        sq::Value value;
        bool done = false;
        ASSERT_TRUE(sq::foreachNext(*vm, table, iterator, key, value, done, err));
        if (done) break;
        seen.emplace_back(key.asInteger(), value.asInteger());
        // Stops the test should the stepping revisit slots and not end.
        ASSERT_LE(seen.size(), 10u);
    }
    // Table order is not promised, so the pairs are sorted before they are compared. The count of
    // 10 together with the exact pairs rules out both a skipped and a repeated slot.
    std::sort(seen.begin(), seen.end());
    ASSERT_EQ(seen.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(seen[i], std::make_pair(i, i * i));
}

TEST_F(OpsSlotsTest, ForeachOverATableSurvivesChangesDuringTheLoop) {
    sq::Value table = T();
    for (int i = 0; i < 8; ++i) put(table, I(i), I(i));
    // Deleting the slot just visited: every original slot is still visited once.
    sq::Value iterator;
    sq::OpError err;
    ASSERT_TRUE(sq::foreachInit(table, iterator, err));
    std::vector<int> seen;
    for (;;) {
        sq::Value key;
        sq::Value value;
        bool done = false;
        ASSERT_TRUE(sq::foreachNext(*vm, table, iterator, key, value, done, err));
        if (done) break;
        seen.push_back(key.asInteger());
        sq::Value removed;
        // The key comes from the step just taken. Removing it must not disturb the stored
        // position, from which the next call continues.
        ASSERT_TRUE(sq::deleteSlot(table, key, removed, err));
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(table.as<sq::Table>()->size(), 0u);

    // Adding and deleting other slots while iterating (forcing rebuilds): ends, no crash.
    for (int i = 0; i < 8; ++i) put(table, I(i), I(i));
    ASSERT_TRUE(sq::foreachInit(table, iterator, err));
    int steps = 0;
    int next = 1000;
    for (;;) {
        sq::Value key;
        sq::Value value;
        bool done = false;
        ASSERT_TRUE(sq::foreachNext(*vm, table, iterator, key, value, done, err));
        if (done) break;
        // With slots being added during the loop no exact visit count is expected; the bound turns
        // an endless loop into a failure.
        ASSERT_LT(++steps, 10000);
        // Two slots are added per step, from 1000 up to 1199, so growth stops after 100 steps and
        // the loop can finish.
        if (next < 1200) {
            put(table, I(next++), I(0));
            put(table, I(next++), I(0));
        }
        sq::Value removed;
        // The neighbouring key may not exist or may be gone already, so the result is deliberately
        // not checked.
        sq::deleteSlot(table, I(key.asInteger() + 1), removed, err);
    }
    EXPECT_GT(steps, 0);
}

TEST_F(OpsSlotsTest, ForeachOverAnArrayRechecksItsLength) {
    sq::Value arr = A();
    for (int i = 0; i < 3; ++i) arr.as<sq::Array>()->append(I(i * 10));
    sq::Value iterator;
    sq::OpError err;
    ASSERT_TRUE(sq::foreachInit(arr, iterator, err));
    std::vector<int> keys;
    std::vector<int> values;
    for (;;) {
        sq::Value key;
        sq::Value value;
        bool done = false;
        ASSERT_TRUE(sq::foreachNext(*vm, arr, iterator, key, value, done, err));
        if (done) break;
        keys.push_back(key.asInteger());
        values.push_back(value.asInteger());
        // Appending at the first step makes index 3 valid before the loop gets there, which is why
        // 99 is the fourth value seen.
        if (key.asInteger() == 0) arr.as<sq::Array>()->append(I(99));  // grows: visited
        ASSERT_LT(keys.size(), 10u);
    }
    EXPECT_EQ(keys, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(values, (std::vector<int>{0, 10, 20, 99}));

    // Shrinking ends the loop early.
    ASSERT_TRUE(sq::foreachInit(arr, iterator, err));
    keys.clear();
    for (;;) {
        sq::Value key;
        sq::Value value;
        bool done = false;
        ASSERT_TRUE(sq::foreachNext(*vm, arr, iterator, key, value, done, err));
        if (done) break;
        keys.push_back(key.asInteger());
        // Four elements remain from the first loop. After index 0 three are left and after index 1
        // two, so index 2 is already out of range and the loop ends with two keys.
        arr.as<sq::Array>()->pop();
        ASSERT_LT(keys.size(), 10u);
    }
    EXPECT_EQ(keys, (std::vector<int>{0, 1}));
}

TEST_F(OpsSlotsTest, ForeachOverAStringGivesSignedBytesAndOthersCannotIterate) {
    const sq::Value s = S("A\xFF\x80");
    sq::Value iterator;
    sq::OpError err;
    ASSERT_TRUE(sq::foreachInit(s, iterator, err));
    std::vector<std::pair<int, int>> seen;
    for (;;) {
        sq::Value key;
        sq::Value value;
        bool done = false;
        ASSERT_TRUE(sq::foreachNext(*vm, s, iterator, key, value, done, err));
        if (done) break;
        seen.emplace_back(key.asInteger(), value.asInteger());
        ASSERT_LT(seen.size(), 10u);
    }
    // Bytes 0x41, 0xFF and 0x80 come out as 65, -1 and -128, with the byte index as key.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 65}, {1, -1}, {2, -128}}));

    struct Row {
        sq::Value v;
        const char* message;
    };
    const Row rows[] = {
        {sq::Value(), "cannot iterate null"},
        {I(3), "cannot iterate integer"},
        {F(1.0f), "cannot iterate float"},
        {B(true), "cannot iterate bool"},
    };
    for (const auto& row : rows) {
        // Types without elements are refused at the start, before any stepping takes place.
        EXPECT_FALSE(sq::foreachInit(row.v, iterator, err));
        EXPECT_STREQ(err.text, row.message);
    }
}

}  // namespace
