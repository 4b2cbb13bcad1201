// Interned strings: one object per content, embedded NUL, removal with the last reference,
// joining two parts without hashing them again, and the spread of the hash.
#include "string_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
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

// Joining parts gives the object, hash and bytes that interning the whole text gives, at every
// split point, for short texts and long ones (the long part's power is built by squaring).
TEST(ScriptStringTableTest, JoinedPartsGiveTheSameStringAsTheWholeText) {
    StringTableTestVM t;
    std::string texts[3] = {"", std::string("ab\0cd", 5), std::string(300, 'q')};
    for (std::size_t i = 0; i < texts[2].size(); ++i) texts[2][i] = static_cast<char>('a' + i % 23);
    for (const std::string& text : texts) {
        const sq::Value whole = t.vm->makeString(text.data(), text.size());
        ASSERT_FALSE(whole.isNull());
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            const sq::StringPiece left = sq::StringPiece::of(text.data(), cut);
            const sq::StringPiece right = sq::StringPiece::of(text.data() + cut, text.size() - cut);
            sq::String* joined = t.vm->strings().internJoined(left, right);
            ASSERT_EQ(joined, whole.asObject()) << "cut " << cut << " of " << text.size();
        }
        EXPECT_EQ(whole.as<sq::String>()->hash(),
                  sq::StringTable::hashBytes(text.data(), text.size()));
    }
    // A new text made by joining is found afterwards by its bytes.
    const std::string fresh = texts[2] + "!";
    const sq::Value made(t.vm->strings().internJoined(
        sq::StringPiece::of(t.vm->makeString(texts[2].data(), texts[2].size()).as<sq::String>()),
        sq::StringPiece::of("!", 1)));
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(t.vm->strings().find(fresh.data(), fresh.size()), made.asObject());
    EXPECT_EQ(std::string(made.as<sq::String>()->bytes(), made.as<sq::String>()->length()), fresh);
    // Leading NUL bytes count: "\0x" is not "x".
    EXPECT_NE(t.vm->makeString("\0x", 2).asObject(), t.vm->makeString("x").asObject());
}

TEST(ScriptStringTableTest, JoiningPastTheLengthLimitIsRefused) {
    StringTableTestVM t;
    const char byte = 'x';
    const std::size_t strings = t.vm->strings().size();
    // The pieces are never read: the total is checked first.
    EXPECT_EQ(t.vm->strings().internJoined({&byte, sq::StringTable::kMaxLength, 0}, {&byte, 1, 0}),
              nullptr);
    EXPECT_EQ(t.vm->strings().size(), strings);
}

// Texts of one length that differ in a single byte anywhere (the case a hash over a sample of
// the bytes gets wrong) and texts differing only in their leading NULs all hash apart.
TEST(ScriptStringTableTest, HashesSpreadOverTextsThatDifferInOneByte) {
    std::set<std::uint32_t> hashes;
    std::string text(2000, '.');
    for (std::size_t at = 0; at < text.size(); ++at) {
        text[at] = '#';
        hashes.insert(sq::StringTable::hashBytes(text.data(), text.size()));
        text[at] = '.';
    }
    EXPECT_EQ(hashes.size(), text.size());
    hashes.clear();
    std::string zeros;
    for (int n = 0; n < 64; ++n) {
        hashes.insert(sq::StringTable::hashBytes(zeros.data(), zeros.size()));
        zeros.push_back('\0');
    }
    EXPECT_EQ(hashes.size(), 64u);
    // The low bits pick buckets: short keys numbered in sequence use most of 1024 buckets.
    std::set<std::uint32_t> buckets;
    for (int i = 0; i < 1024; ++i) {
        std::string key = "k";
        key += std::to_string(i);
        buckets.insert(sq::StringTable::hashBytes(key.data(), key.size()) & 1023u);
    }
    EXPECT_GT(buckets.size(), 600u);
}

}  // namespace
