// Interned strings: one object per content, embedded NUL, removal with the last reference.
#include "string_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "value.h"
#include "vm.h"

namespace {

struct StringTableTestVM {
    sq::VM* vm = sq::VM::create(nullptr, 16);
    ~StringTableTestVM() { vm->release(); }
};

TEST(ScriptStringTableTest, EqualBytesGiveTheSameObject) {
    StringTableTestVM t;
    sq::Value a = t.vm->makeString("hello");
    sq::Value b = t.vm->makeString("hello", 5);
    sq::Value c = t.vm->makeString("hellO");
    sq::Value prefix = t.vm->makeString("hell");
    ASSERT_EQ(a.type(), sq::Type::String);
    EXPECT_EQ(a.asObject(), b.asObject());
    EXPECT_NE(a.asObject(), c.asObject());
    EXPECT_NE(a.asObject(), prefix.asObject());
    EXPECT_EQ(a.as<sq::String>()->refCount(), 2u);
    EXPECT_EQ(a.as<sq::String>()->length(), 5u);
    EXPECT_STREQ(a.as<sq::String>()->bytes(), "hello");
    EXPECT_EQ(a.as<sq::String>()->hash(), sq::StringTable::hashBytes("hello", 5));
}

TEST(ScriptStringTableTest, EmbeddedNulIsPartOfTheContent) {
    StringTableTestVM t;
    sq::Value withNul = t.vm->makeString("a\0b", 3);
    sq::Value shortOne = t.vm->makeString("a");
    sq::Value empty = t.vm->makeString("", 0);
    sq::String* s = withNul.as<sq::String>();
    EXPECT_EQ(s->length(), 3u);
    EXPECT_EQ(std::memcmp(s->bytes(), "a\0b\0", 4), 0);  // trailing NUL not counted
    EXPECT_NE(withNul.asObject(), shortOne.asObject());
    EXPECT_EQ(t.vm->makeString("a\0b", 3).asObject(), withNul.asObject());
    EXPECT_EQ(empty.as<sq::String>()->length(), 0u);
    EXPECT_EQ(empty.as<sq::String>()->bytes()[0], '\0');
    EXPECT_NE(empty.asObject(), shortOne.asObject());
}

TEST(ScriptStringTableTest, LastReferenceRemovesTheString) {
    StringTableTestVM t;
    sq::Value warm = t.vm->makeString("warm");  // the table's first buckets
    std::size_t strings = t.vm->strings().size();
    std::size_t bytes = t.vm->memory().outstandingBytes();
    {
        sq::Value v = t.vm->makeString("transient");
        EXPECT_EQ(t.vm->strings().size(), strings + 1);
        EXPECT_NE(t.vm->strings().find("transient", 9), nullptr);
    }
    EXPECT_EQ(t.vm->strings().size(), strings);
    EXPECT_EQ(t.vm->strings().find("transient", 9), nullptr);
    EXPECT_EQ(t.vm->memory().outstandingBytes(), bytes);
}

TEST(ScriptStringTableTest, ManyStringsStayDistinctThroughGrowth) {
    StringTableTestVM t;
    const std::size_t before = t.vm->strings().size();  // the VM's own names
    std::vector<sq::Value> held;
    for (int i = 0; i < 5000; ++i) {
        std::string text = "s";
        text += std::to_string(i);
        held.push_back(t.vm->makeString(text.c_str()));
        ASSERT_FALSE(held.back().isNull());
    }
    EXPECT_EQ(t.vm->strings().size(), before + 5000u);
    for (int i = 0; i < 5000; ++i) {
        std::string text = "s";
        text += std::to_string(i);
        EXPECT_EQ(t.vm->strings().find(text.data(), text.size()), held[i].asObject());
    }
    held.clear();
    EXPECT_EQ(t.vm->strings().size(), before);
}

TEST(ScriptStringTableTest, OverlongTextIsRefused) {
    StringTableTestVM t;
    const char byte = 'x';
    EXPECT_EQ(t.vm->strings().intern(&byte, sq::StringTable::kMaxLength + 1), nullptr);
}

}  // namespace
