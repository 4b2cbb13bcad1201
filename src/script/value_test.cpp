// Values: type names, payloads, raw identity and reference counts through copies.
#include "value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>

#include "string_table.h"
#include "table.h"
#include "vm.h"

namespace {

// Checks values both on their own and holding real objects, for which a small fixture creates a VM
// and releases it in its destructor. Tests declare the fixture before their values, so the values
// are destroyed first and drop their references while the VM still exists. The counting test reads
// the table's own reference count after each copy, move and assignment.
struct ValueTestVM {
    sq::VM* vm = sq::VM::create(nullptr, 16);
    ~ValueTestVM() { vm->release(); }
};

TEST(ScriptValueTest, TypeNamesAreTheScriptNames) {
    struct Case {
        sq::Type type;
        const char* name;
    };
    const Case cases[] = {
        {sq::Type::Null, "null"},
        {sq::Type::Integer, "integer"},
        {sq::Type::Float, "float"},
        {sq::Type::Bool, "bool"},
        {sq::Type::UserPointer, "userpointer"},
        {sq::Type::String, "string"},
        {sq::Type::Table, "table"},
        {sq::Type::Array, "array"},
        {sq::Type::Closure, "function"},
        {sq::Type::NativeClosure, "function"},
        {sq::Type::Generator, "generator"},
        {sq::Type::UserData, "userdata"},
        {sq::Type::Class, "class"},
        {sq::Type::Instance, "instance"},
        {sq::Type::WeakRef, "weakref"},
        {sq::Type::Thread, "thread"},
    };
    for (const Case& c : cases) EXPECT_STREQ(sq::typeName(c.type), c.name);
}

TEST(ScriptValueTest, PayloadsRoundTrip) {
    EXPECT_TRUE(sq::Value().isNull());
    // The payload is stored zero-extended: -1 becomes 0xFFFFFFFF in the 64-bit field, and the cast
    // back to 32 bits restores the sign.
    EXPECT_EQ(sq::Value::integer(INT32_MIN).asInteger(), INT32_MIN);
    EXPECT_EQ(sq::Value::integer(-1).asInteger(), -1);
    EXPECT_EQ(sq::Value::integer(-1).type(), sq::Type::Integer);
    EXPECT_EQ(sq::Value::number(0.1f).asFloat(), 0.1f);
    // -0.0f == 0.0f holds and NaN differs from itself, so equality could not check these two.
    EXPECT_TRUE(std::signbit(sq::Value::number(-0.0f).asFloat()));
    EXPECT_TRUE(std::isnan(sq::Value::number(NAN).asFloat()));
    EXPECT_TRUE(sq::Value::boolean(true).asBool());
    EXPECT_FALSE(sq::Value::boolean(false).asBool());
    int x = 0;
    EXPECT_EQ(sq::Value::userPointer(&x).asUserPointer(), &x);
    EXPECT_FALSE(sq::Value::userPointer(&x).isReference());
    EXPECT_TRUE(sq::Value(static_cast<sq::Object*>(nullptr)).isNull());
}

TEST(ScriptValueTest, RawEqualityIsIdentity) {
    ValueTestVM t;
    // Both calls intern the same bytes, so a and b hold one object and compare equal.
    sq::Value a = t.vm->makeString("key");
    sq::Value b = t.vm->makeString("key");
    sq::Value table1 = t.vm->makeTable();
    sq::Value table2 = t.vm->makeTable();
    struct Case {
        sq::Value left, right;
        bool equal;
    };
    // The tag matters as much as the payload: true and integer 1 both store 1, while false,
    // integer 0 and null all store 0, yet none of them are equal.
    const Case cases[] = {
        {sq::Value(), sq::Value(), true},
        {sq::Value::integer(1), sq::Value::integer(1), true},
        {sq::Value::integer(1), sq::Value::number(1.0f), false},
        {sq::Value::boolean(true), sq::Value::integer(1), false},
        {sq::Value::boolean(false), sq::Value(), false},
        {sq::Value::integer(0), sq::Value(), false},
        {a, b, true},
        {a, t.vm->makeString("kez"), false},
        {table1, table1, true},
        {table1, table2, false},
    };
    for (const Case& c : cases) EXPECT_EQ(sq::rawEquals(c.left, c.right), c.equal);
}

TEST(ScriptValueTest, CopiesMovesAndAssignmentsCountReferences) {
    ValueTestVM t;
    // The VM already holds tables of its own, so the count is compared with this baseline.
    std::size_t before = t.vm->collectableCount();
    sq::Value a = t.vm->makeTable();
    sq::Table* table = a.as<sq::Table>();
    EXPECT_EQ(table->refCount(), 1u);
    {
        sq::Value b = a;
        EXPECT_EQ(table->refCount(), 2u);
        // A move hands the reference over: b turns null and the count stays at 2.
        sq::Value c = std::move(b);
        EXPECT_TRUE(b.isNull());
        EXPECT_EQ(table->refCount(), 2u);
        const sq::Value& alias = a;
        // The new reference is taken before the old one is dropped (2, 3, 2), so the count never
        // touches zero on the way.
        a = alias;  // self-assignment keeps the object
        EXPECT_EQ(a.asObject(), table);
        EXPECT_EQ(table->refCount(), 2u);
        sq::Value d;
        d = c;
        EXPECT_EQ(table->refCount(), 3u);
        // Overwriting with a plain integer drops the table reference d held.
        d = sq::Value::integer(4);
        EXPECT_EQ(table->refCount(), 2u);
    }
    EXPECT_EQ(table->refCount(), 1u);
    EXPECT_EQ(t.vm->collectableCount(), before + 1);
    a = sq::Value::integer(0);  // the last reference goes: released at once
    EXPECT_EQ(t.vm->collectableCount(), before);
}

}  // namespace
