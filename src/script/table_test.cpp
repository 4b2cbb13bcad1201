// Tables and arrays: slots by key kind, removal, iteration order, growth, delegates.
#include "table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "array.h"
#include "string_table.h"
#include "value.h"
#include "vm.h"

namespace {

// Holds one VM for the length of a test. The tests declare it before their Values, so C++ destroys
// those Values first, while the VM they came from still exists; declared after them, release()
// would run too early.
struct TableTestVM {
    sq::VM* vm = sq::VM::create(nullptr, 16);
    ~TableTestVM() { vm->release(); }
};

sq::Value tableTestInt(int i) { return sq::Value::integer(i); }

// Collects the keys by position: 0 starts the walk, a non-negative result is the position to pass
// to the following call, and a negative one ends it. The keys are read with asInteger(), so the
// table may hold integer keys only.
std::vector<int> tableTestIntegerKeys(const sq::Table& table) {
    std::vector<int> keys;
    sq::Value k, v;
    for (std::int32_t pos = table.next(0, k, v); pos >= 0; pos = table.next(pos, k, v))
        keys.push_back(k.asInteger());
    return keys;
}

TEST(ScriptTableTest, SetGetRemoveAndNewSlot) {
    TableTestVM t;
    sq::Value tv = t.vm->makeTable();
    sq::Table* table = tv.as<sq::Table>();
    sq::Value name = t.vm->makeString("name");
    sq::Value out;
    EXPECT_FALSE(table->set(name, tableTestInt(1)));  // = does not make a slot
    EXPECT_EQ(table->size(), 0u);
    EXPECT_TRUE(table->newSlot(name, tableTestInt(1)));
    EXPECT_TRUE(table->set(name, tableTestInt(2)));
    ASSERT_TRUE(table->get(t.vm->makeString("name"), out));  // same content, same key
    EXPECT_EQ(out.asInteger(), 2);
    EXPECT_TRUE(table->newSlot(name, tableTestInt(3)));  // existing slot: replaced
    EXPECT_EQ(table->size(), 1u);
    // Refusal comes back as false, not as a raised error, and a lookup by null simply finds
    // nothing.
    EXPECT_FALSE(table->newSlot(sq::Value(), tableTestInt(1)));  // null key refused
    EXPECT_FALSE(table->get(sq::Value(), out));
    sq::Value removed;
    // The removed value is handed out through the optional second argument. It is 3, from the
    // replacement above, not the 2 that set() stored earlier.
    EXPECT_TRUE(table->remove(name, &removed));
    EXPECT_EQ(removed.asInteger(), 3);
    EXPECT_FALSE(table->remove(name));
    EXPECT_FALSE(table->contains(name));
    EXPECT_EQ(table->size(), 0u);
}

TEST(ScriptTableTest, KeyKindsAreDistinct) {
    TableTestVM t;
    sq::Value tv = t.vm->makeTable();
    sq::Table* table = tv.as<sq::Table>();
    int marker = 0;
    // Keys that look alike but differ in kind: integer 1, number 1.0, true and the string "1" must
    // each get a slot, and so must integer 0, number 0.0 and false. NaN is in the list because it
    // is not equal to itself under a plain float comparison, yet the table has to find it again.
    const sq::Value keys[] = {
        tableTestInt(1),         sq::Value::number(1.0f),         sq::Value::boolean(true),
        t.vm->makeString("1"),   sq::Value::userPointer(&marker), tableTestInt(0),
        sq::Value::number(0.0f), sq::Value::boolean(false),       t.vm->makeTable(),
        sq::Value::number(NAN),
    };
    // Each value is the key's index in the list, so if two keys shared a slot, the later one would
    // overwrite the earlier and the read-back would show a wrong index.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(table->newSlot(keys[i], tableTestInt(i)));
    EXPECT_EQ(table->size(), 10u);
    for (int i = 0; i < 10; ++i) {
        sq::Value out;
        ASSERT_TRUE(table->get(keys[i], out)) << i;
        EXPECT_EQ(out.asInteger(), i);
    }
    // -0.0 is the key 0.0, not a new one.
    sq::Value out;
    ASSERT_TRUE(table->get(sq::Value::number(-0.0f), out));
    // Index 6 is number(0.0f); integer 0 sits at index 5 and must stay untouched by the writes
    // through -0.0.
    EXPECT_EQ(out.asInteger(), 6);
    EXPECT_TRUE(table->newSlot(sq::Value::number(-0.0f), tableTestInt(60)));
    EXPECT_EQ(table->size(), 10u);
    EXPECT_TRUE(table->set(sq::Value::number(-0.0f), tableTestInt(61)));
    ASSERT_TRUE(table->get(sq::Value::number(0.0f), out));
    EXPECT_EQ(out.asInteger(), 61);
    EXPECT_TRUE(table->remove(sq::Value::number(-0.0f), &out));
    EXPECT_EQ(out.asInteger(), 61);
    EXPECT_FALSE(table->contains(sq::Value::number(0.0f)));
    // Removing number 0.0 leaves integer 0 in place, and the keys 2 and 2.0 were never added.
    EXPECT_TRUE(table->contains(tableTestInt(0)));
    EXPECT_FALSE(table->contains(tableTestInt(2)));
    EXPECT_FALSE(table->contains(sq::Value::number(2.0f)));
}

TEST(ScriptTableTest, IterationFollowsInsertionOrderThroughGrowthAndRemoval) {
    TableTestVM t;
    sq::Value tv = t.vm->makeTable();
    sq::Table* table = tv.as<sq::Table>();
    std::vector<int> expected;
    for (int i = 0; i < 1000; ++i) {
        // 7919 shares no factor with 1000, so the 1000 products give each key from 0 to 999
        // exactly once: 0, 919, 838 and so on. A repeated key would replace a slot and leave the
        // table shorter than the expected list.
        int key = (i * 7919) % 1000;  // not in hash order
        ASSERT_TRUE(table->newSlot(tableTestInt(key), tableTestInt(i)));
        expected.push_back(key);
    }
    EXPECT_EQ(tableTestIntegerKeys(*table), expected);
    // Remove every other slot, each while iterating on it.
    std::vector<int> kept;
    sq::Value k, v;
    bool drop = true;
    // The position of a slot just removed must still lead next() to its successor. Dropping starts
    // with the first key, so the 1st, 3rd, 5th and so on go, and 500 of 1000 stay.
    for (std::int32_t pos = table->next(0, k, v); pos >= 0; pos = table->next(pos, k, v)) {
        if (drop)
            ASSERT_TRUE(table->remove(k));
        else
            kept.push_back(k.asInteger());
        drop = !drop;
    }
    EXPECT_EQ(tableTestIntegerKeys(*table), kept);
    EXPECT_EQ(table->size(), 500u);
    // Refill past the old capacity: removed nodes are reclaimed, order kept.
    for (int i = 1000; i < 1600; ++i) {
        // These 600 keys are new to the table and bring it from 500 to 1100 live slots, more than
        // it has held so far. The survivors must still come before them in the walk.
        ASSERT_TRUE(table->newSlot(tableTestInt(i), tableTestInt(i)));
        kept.push_back(i);
    }
    EXPECT_EQ(tableTestIntegerKeys(*table), kept);
    for (int key : kept) EXPECT_TRUE(table->contains(tableTestInt(key)));
    // The end position stays the end: passing -1 back in answers -1 and does not restart the walk.
    EXPECT_EQ(table->next(-1, k, v), -1);
}

TEST(ScriptTableTest, NewSlotWithAValueFromTheSameTableSurvivesGrowth) {
    TableTestVM t;
    sq::Value tv = t.vm->makeTable();
    sq::Table* table = tv.as<sq::Table>();
    ASSERT_TRUE(table->newSlot(t.vm->makeString("first"), t.vm->makeString("payload")));
    for (int i = 0; i < 200; ++i) {
        // find() gives a pointer into the table's own storage. It is looked up afresh in each pass
        // because the newSlot below may move that storage, after which the old pointer must not be
        // used.
        const sq::Value* first = table->find(t.vm->makeString("first"));
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(table->newSlot(tableTestInt(i), *first));  // the source moves when it grows
    }
    sq::Value out;
    // Key 199 was added last, after the growth steps, so its value shows that the payload came
    // through them intact.
    ASSERT_TRUE(table->get(tableTestInt(199), out));
    EXPECT_STREQ(out.as<sq::String>()->bytes(), "payload");
}

TEST(ScriptTableTest, ClearKeepsTheDelegateAndDelegatesAreCounted) {
    TableTestVM t;
    sq::Value tv = t.vm->makeTable();
    sq::Value dv = t.vm->makeTable();
    sq::Table* table = tv.as<sq::Table>();
    sq::Table* delegate = dv.as<sq::Table>();
    // The table counts as an owner of its delegate: one reference is dv's and the second is the
    // table's, which setDelegate(nullptr) gives back at the end.
    table->setDelegate(delegate);
    EXPECT_EQ(delegate->refCount(), 2u);
    ASSERT_TRUE(table->newSlot(tableTestInt(1), tableTestInt(1)));
    table->clear();
    EXPECT_EQ(table->size(), 0u);
    EXPECT_EQ(table->delegate(), delegate);
    // A cleared table must accept slots again, not just report a size of zero.
    ASSERT_TRUE(table->newSlot(tableTestInt(2), tableTestInt(2)));
    EXPECT_TRUE(table->contains(tableTestInt(2)));
    table->setDelegate(nullptr);
    EXPECT_EQ(delegate->refCount(), 1u);
}

TEST(ScriptArrayTest, AppendResizeAndIndexBounds) {
    TableTestVM t;
    sq::Value av(sq::Array::create(*t.vm, 2));
    sq::Array* array = av.as<sq::Array>();
    ASSERT_EQ(array->size(), 2u);
    // Preset to 9 so that the null check below proves get() wrote the slot's initial null.
    sq::Value out = tableTestInt(9);
    ASSERT_TRUE(array->get(1, out));
    EXPECT_TRUE(out.isNull());
    // Two null slots come first, so value i lands at index i + 2: 99 is at index 101, and 102 is
    // the first index past the end.
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(array->append(tableTestInt(i)));
    ASSERT_TRUE(array->get(101, out));
    EXPECT_EQ(out.asInteger(), 99);
    EXPECT_FALSE(array->get(102, out));
    EXPECT_FALSE(array->get(-1, out));
    EXPECT_FALSE(array->set(102, tableTestInt(0)));
    EXPECT_TRUE(array->set(0, t.vm->makeString("x")));
    // Growing from 102 to 110 fills the new indexes 102 to 109 with 7. The later shrink to one
    // element must keep index 0, which holds "x" by then.
    ASSERT_TRUE(array->resize(110, tableTestInt(7)));
    ASSERT_TRUE(array->get(109, out));
    EXPECT_EQ(out.asInteger(), 7);
    array->pop();
    EXPECT_EQ(array->size(), 109u);
    ASSERT_TRUE(array->resize(1));
    ASSERT_TRUE(array->get(0, out));
    EXPECT_STREQ(out.as<sq::String>()->bytes(), "x");
    // Appending an element of the array itself while it grows.
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(array->append(array->values()[0]));
    // One element plus 50 appended copies makes 51, so index 50 is the last copy.
    ASSERT_TRUE(array->get(50, out));
    EXPECT_STREQ(out.as<sq::String>()->bytes(), "x");
}

}  // namespace
