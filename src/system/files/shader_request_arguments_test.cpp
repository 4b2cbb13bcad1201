// Packing and reading of shader request records.
#include "system/files/shader_request_arguments.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace vantor {
namespace {

// Only the addresses matter: they serve as distinct non-null pointers and the values are not read.
int g_argValues[12];
void* argPointer(int i) { return &g_argValues[i]; }

TEST(ShaderRequestArgumentsTest, PackPlacesPresentValuesInOrder) {
    void* const blocks[7] = {argPointer(4), argPointer(5), argPointer(6), argPointer(7),
                             argPointer(8), argPointer(9), argPointer(10)};
    struct Case {
        const char* what;
        const void *device, *mapper, *allocator, *context;
        std::uint32_t blocks;
        bool preload;
        // Expected size field (four per word, head included) and the word index of each value, 0
        // for an absent one. "Everything" has 1 + 4 + 7 = 12 words, hence 48; "nothing" still has
        // its head, hence 4.
        std::uint32_t size, deviceAt, mapperAt, allocatorAt, contextAt, blockAt;
    };
    const Case cases[] = {
        {"device, allocator, two blocks", argPointer(0), nullptr, argPointer(2), nullptr, 2, true,
         20, 1, 0, 2, 0, 3},
        {"everything", argPointer(0), argPointer(1), argPointer(2), argPointer(3), 7, false, 48, 1,
         2, 3, 4, 5},
        {"nothing", nullptr, nullptr, nullptr, nullptr, 0, false, 4, 0, 0, 0, 0, 0},
        {"mapper and context only", nullptr, argPointer(1), nullptr, argPointer(3), 1, true, 16, 0,
         1, 0, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShaderRequestArguments a;
        ASSERT_TRUE(
            a.pack(c.device, c.mapper, c.blocks, blocks, c.allocator, c.preload, c.context));
        EXPECT_EQ(a.sizeField(), c.size);
        EXPECT_EQ(a.wordCount() * 4, c.size);
        EXPECT_EQ(a.preload(), c.preload);
        EXPECT_EQ(a.deviceIndex(), c.deviceAt);
        EXPECT_EQ(a.shadowMapperIndex(), c.mapperAt);
        EXPECT_EQ(a.allocatorIndex(), c.allocatorAt);
        EXPECT_EQ(a.contextIndex(), c.contextAt);
        EXPECT_EQ(a.blockStart(), c.blockAt);
        EXPECT_EQ(a.blockCount(), c.blocks);
        // Shifting the whole word checks the pointer-wide upper part as well, not just bits 27 to
        // 31.
        EXPECT_EQ(a.words[0] >> 27, 0u);
        EXPECT_EQ(a.device(), c.device);
        EXPECT_EQ(a.shadowMapper(), c.mapper);
        EXPECT_EQ(a.allocator(), c.allocator);
        EXPECT_EQ(a.context(), c.context);
        for (std::uint32_t i = 0; i < c.blocks; ++i) EXPECT_EQ(a.block(i), blocks[i]);
        // A copy of the used words reads back the same record.
        ShaderRequestArguments b;
        ASSERT_TRUE(b.read(a.words, a.recordBytes()));
        // Compares the full array although just the used words were passed to read, so the unused
        // ones must be zero in both records.
        EXPECT_EQ(std::memcmp(a.words, b.words, sizeof a.words), 0);
    }
    // The documented case in raw bits.
    ShaderRequestArguments a;
    ASSERT_TRUE(a.pack(argPointer(0), nullptr, 2, blocks, argPointer(2), false, nullptr));
    // Five words give 20; device at word 1, allocator at 2, two blocks starting at 3. Preload is
    // false here, so bit 8 stays clear.
    EXPECT_EQ(a.words[0], 20u | 1u << 9 | 2u << 12 | 2u << 15 | 3u << 18);
}

TEST(ShaderRequestArgumentsTest, PackRefusesTooManyBlocksOrNoList) {
    // Eight null entries are enough, since the count is refused before the list is read.
    void* const blocks[8] = {};
    ShaderRequestArguments a;
    EXPECT_FALSE(a.pack(argPointer(0), nullptr, 8, blocks, nullptr, true, nullptr));
    EXPECT_EQ(a.words[0], 0u);
    EXPECT_FALSE(a.pack(argPointer(0), nullptr, 1, nullptr, nullptr, true, nullptr));
}

TEST(ShaderRequestArgumentsTest, ReadRefusesIllFormedRecords) {
    void* const blocks[2] = {argPointer(4), argPointer(5)};
    ShaderRequestArguments good;
    // Five words: head, device, allocator and two blocks. The bad heads below are made from this
    // one, so each case departs from a record that reads correctly.
    ASSERT_TRUE(good.pack(argPointer(0), nullptr, 2, blocks, argPointer(2), true, nullptr));
    using Word = ShaderRequestArguments::Word;
    struct Case {
        const char* what;
        Word head;
        std::size_t length;  // bytes handed to read
    };
    const Word head = good.words[0];
    // With the size bits cleared, a case can put in its own size and leave the other fields as
    // they were.
    const Word noSize = head & ~Word{0xFF};
    const std::size_t bytes = good.recordBytes();
    // Most heads miss by a small step. Size 18 would round down to four words, 60 means fifteen
    // words with enough bytes supplied, index 5 is the first past five words, and three blocks
    // from word 3 would need a sixth word.
    const Case cases[] = {
        {"shorter than its size", head, bytes - 1},
        {"shorter than a word", head, 3},
        {"size not a multiple of four", noSize | 18, bytes},
        {"size zero", noSize, bytes},
        {"more than fourteen words", noSize | 60, 15 * sizeof(Word)},
        {"high bits set", head | Word{1} << 27, bytes},
        {"device index past the words", (head & ~(Word{7} << 9)) | Word{5} << 9, bytes},
        {"context index past the words", head | Word{6} << 24, bytes},
        {"blocks running past the words", (head & ~(Word{7} << 15)) | Word{3} << 15, bytes},
        {"blocks without a start", head & ~(Word{7} << 18), bytes},
    };
    // Sixteen words, so the case that hands over fifteen words' worth of bytes stays inside the
    // buffer.
    std::vector<Word> record(16, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole record is restored for each case before its head is replaced, so no case sees
        // the previous one's head.
        std::memcpy(record.data(), good.words, sizeof good.words);
        record[0] = c.head;
        ShaderRequestArguments a;
        EXPECT_FALSE(a.read(record.data(), c.length));
        EXPECT_EQ(a.words[0], 0u);
    }
    ShaderRequestArguments a;
    EXPECT_FALSE(a.read(nullptr, 64));
    EXPECT_TRUE(a.read(good.words, bytes + 7));  // extra bytes are ignored
    // The second block sits in word 4, the last used word, so this shows that the copy reached the
    // record's end.
    EXPECT_EQ(a.block(1), blocks[1]);
}

}  // namespace
}  // namespace vantor
