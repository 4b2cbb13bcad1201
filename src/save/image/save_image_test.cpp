// The save image cursor: framing and byte order, arrays of every length, block lookup and
// leaving, and malformed sizes and keys that must neither read outside the image nor loop.
#include "save/image/save_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "app/memory/byte_buffer.h"
#include "testing/engine_heaps.h"

namespace {

using SaveImageBytes = std::vector<std::uint8_t>;

class SaveImageTest : public ::testing::Test {
protected:
    // A buffer holding exactly these bytes.
    void load(const SaveImageBytes& bytes) {
        ASSERT_NE(buffer.allocate(static_cast<std::uint32_t>(bytes.size() + 16)), nullptr);
        buffer.setLength(0, 0);
        ASSERT_TRUE(buffer.setLength(static_cast<std::uint32_t>(bytes.size()), 0));
        if (!bytes.empty()) std::memcpy(buffer.getData(), bytes.data(), bytes.size());
    }
    void startWriting(std::uint32_t capacity) {
        ASSERT_NE(buffer.allocate(capacity), nullptr);
        buffer.setLength(0, 0);
        cursor.bindForWrite(buffer);
    }
    SaveImageBytes contents() const {
        return SaveImageBytes(buffer.getData(), buffer.getData() + buffer.getLength());
    }

    z64test::ScopedEngineHeaps heaps{4u << 20};
    ByteBuffer buffer;
    SaveImageCursor cursor;
};

// A block: little-endian size, the key and its terminator, then the items.
SaveImageBytes saveImageBlock(const char* key, const SaveImageBytes& items) {
    SaveImageBytes out;
    const auto size = static_cast<std::uint32_t>(4 + std::strlen(key) + 1 + items.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    for (const char* c = key; *c; ++c) out.push_back(static_cast<std::uint8_t>(*c));
    out.push_back(0);
    for (const std::uint8_t b : items) out.push_back(b);
    return out;
}

// An array item: big-endian byte length, then the bytes as given.
SaveImageBytes saveImageArray(std::uint32_t length, const SaveImageBytes& data) {
    SaveImageBytes out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(length >> shift));
    for (const std::uint8_t b : data) out.push_back(b);
    return out;
}

SaveImageBytes operator+(SaveImageBytes a, const SaveImageBytes& b) {
    for (const std::uint8_t x : b) a.push_back(x);
    return a;
}

TEST_F(SaveImageTest, WritesTheNestedBlockAndRawValueExampleByteForByte) {
    startWriting(64);
    const std::uint16_t values[2] = {1, 2};
    cursor.beginBlock("x");
    cursor.writeNamedArray("v", values, 4, 2);
    cursor.endBlock();
    const std::uint32_t raw = 738;
    cursor.writeNamedRaw("r", &raw, 4, 4);
    EXPECT_FALSE(cursor.overflowed());
    EXPECT_TRUE(cursor.openBlocks().empty());
    EXPECT_EQ(cursor.position(), buffer.getLength());

    const SaveImageBytes expected = {0x14, 0x00, 0x00, 0x00, 0x78, 0x00, 0x0E, 0x00, 0x00, 0x00,
                                     0x76, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x01, 0x00, 0x02,
                                     0x0A, 0x00, 0x00, 0x00, 0x72, 0x00, 0x00, 0x00, 0x02, 0xE2};
    EXPECT_EQ(contents(), expected);

    // And back.
    SaveImageCursor reader;
    reader.bindForRead(buffer, 0);
    ASSERT_TRUE(reader.findBlock("x"));
    EXPECT_EQ(reader.blockSize(), 20u);
    std::uint16_t read[2] = {};
    std::uint32_t length = 0;
    EXPECT_TRUE(reader.readNamedArray("v", read, 4, 2, &length));
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(read[0], 1);
    EXPECT_EQ(read[1], 2);
    EXPECT_TRUE(reader.leaveBlock());
    ASSERT_TRUE(reader.findBlock("r"));
    std::uint32_t rawRead = 0;
    EXPECT_TRUE(reader.readRaw(&rawRead, 4, 4));
    EXPECT_EQ(rawRead, 738u);
    // Nothing is left in the block.
    EXPECT_FALSE(reader.readRaw(&rawRead, 1, 1));
    EXPECT_TRUE(reader.leaveBlock());
    EXPECT_TRUE(reader.openBlocks().empty());
}

TEST_F(SaveImageTest, ElementOrderReversesWholeUnitsAndLeavesTheTail) {
    startWriting(64);
    const std::uint8_t run[6] = {1, 2, 3, 4, 5, 6};
    const std::uint64_t wide = 0x0102030405060708u;
    cursor.writeRaw(run, 6, 4);
    cursor.writeRaw(run, 3, 8);  // one unit of 3
    cursor.writeRaw(run, 2, 1);
    cursor.writeRaw(&wide, 8, 8);
    const SaveImageBytes expected = {4, 3, 2, 1, 5, 6, 3, 2, 1, 1, 2, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(contents(), expected);

    cursor.bindForRead(buffer, 0);
    std::uint8_t back[6] = {};
    EXPECT_TRUE(cursor.readRaw(back, 6, 4));
    EXPECT_EQ(SaveImageBytes(back, back + 6), SaveImageBytes({1, 2, 3, 4, 5, 6}));
}

TEST_F(SaveImageTest, ArraysZeroFillSkipTheExcessAndRefuseImplausibleLengths) {
    const SaveImageBytes ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    struct Case {
        std::uint32_t stored;
        SaveImageBytes data;
        std::uint32_t capacity;
        bool result;
        SaveImageBytes dest;  // expected destination (initially 0xAA)
    };
    const Case cases[] = {
        {0, {}, 8, true, SaveImageBytes(8, 0)},
        {10, ten, 8, true, {1, 2, 3, 4, 5, 6, 7, 8}},
        {10, ten, 12, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0}},
        {10, ten, 10, true, ten},
        // Stored longer than the block holds: what is there, the rest zeroed from the length on.
        {10, {1, 2, 3}, 12, false, {1, 2, 3, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0, 0}},
        {0x100000, ten, 12, false, SaveImageBytes(12, 0xAA)},
        {0xFFFFFFFF, ten, 4, false, SaveImageBytes(4, 0xAA)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        load(saveImageBlock("a", saveImageArray(c.stored, c.data)) + saveImageBlock("b", {}));
        cursor.bindForRead(buffer, 0);
        ASSERT_TRUE(cursor.findBlock("a"));
        SaveImageBytes dest(c.capacity, 0xAA);
        std::uint32_t length = 77;
        EXPECT_EQ(cursor.readArray(dest.data(), c.capacity, 1, &length), c.result);
        EXPECT_EQ(dest, c.dest);
        const bool refused = c.stored >= 0x100000;
        EXPECT_EQ(length, refused ? 77u : c.stored);
        // Past all of the array (a refused one: past its length word only), never past the block.
        const std::uint32_t blockEnd = 6 + 4 + static_cast<std::uint32_t>(c.data.size());
        EXPECT_EQ(cursor.position(), refused ? 10u : blockEnd);
        cursor.leaveBlock();
        EXPECT_EQ(cursor.position(), blockEnd);
        EXPECT_TRUE(cursor.findBlock("b"));
    }
}

TEST_F(SaveImageTest, TheLargestPlausibleArrayIsRead) {
    const std::uint32_t stored = 0x0FFFFF;
    startWriting(stored + 64);
    const SaveImageBytes data(stored, 0x5C);
    cursor.writeNamedArray("big", data.data(), stored, 1);
    ASSERT_FALSE(cursor.overflowed());
    cursor.bindForRead(buffer, 0);
    std::uint8_t dest[16] = {};
    std::uint32_t length = 0;
    EXPECT_TRUE(cursor.readNamedArray("big", dest, sizeof dest, 1, &length));
    EXPECT_EQ(length, stored);
    EXPECT_EQ(dest[15], 0x5C);
    EXPECT_EQ(cursor.position(), buffer.getLength());
}

TEST_F(SaveImageTest, AMissingKeyKeepsThePositionAndLeavingResynchronises) {
    const SaveImageBytes raw = {0, 0, 0, 7, 0, 0, 0, 9};
    load(SaveImageBytes(32, 0) + saveImageBlock("first", raw) + saveImageBlock("second", raw) +
         SaveImageBytes(16, 0));
    cursor.bindForRead(buffer, 32);
    EXPECT_FALSE(cursor.findBlock("third"));
    EXPECT_FALSE(cursor.findBlock("Second"));  // keys are case-sensitive
    EXPECT_EQ(cursor.position(), 32u);
    EXPECT_TRUE(cursor.openBlocks().empty());

    ASSERT_TRUE(cursor.findBlock("first"));
    std::uint32_t value = 0;
    EXPECT_TRUE(cursor.readRaw(&value, 4, 4));
    EXPECT_EQ(value, 7u);
    // Half read: leaving answers false and lands on the next block.
    EXPECT_FALSE(cursor.leaveBlock());
    EXPECT_EQ(cursor.position(), 32u + 4 + 6 + 8);
    ASSERT_TRUE(cursor.findBlock("second"));
    cursor.skipArray();  // length 7: the 4 bytes after it
    EXPECT_TRUE(cursor.leaveBlock());
    // The walk moves forward only.
    EXPECT_FALSE(cursor.findBlock("first"));
}

TEST_F(SaveImageTest, ReadsAndSkipsStopAtTheBlockAndTheImageEnd) {
    load(saveImageBlock("a", {1, 2, 3}) + saveImageBlock("b", {9, 9, 9, 9}));
    cursor.bindForRead(buffer, 0);
    ASSERT_TRUE(cursor.findBlock("a"));
    std::uint8_t dest[8] = {0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE};
    // Three bytes left: they are copied, nothing of the next block.
    EXPECT_FALSE(cursor.readRaw(dest, 8, 1));
    EXPECT_EQ(SaveImageBytes(dest, dest + 8), SaveImageBytes({1, 2, 3, 0, 0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(cursor.position(), 9u);
    EXPECT_TRUE(cursor.leaveBlock());

    // An array length far beyond the block: the skip ends at the block's end.
    load(saveImageBlock("a", saveImageArray(0xFFFF0, {1, 2})) + saveImageBlock("b", {}));
    cursor.bindForRead(buffer, 0);
    ASSERT_TRUE(cursor.findBlock("a"));
    cursor.skipArray();
    EXPECT_EQ(cursor.position(), 12u);
    EXPECT_TRUE(cursor.leaveBlock());
    EXPECT_TRUE(cursor.findBlock("b"));
    cursor.leaveBlock();

    // With no block open a read ends at the image's end.
    cursor.bindForRead(buffer, buffer.getLength() - 2);
    std::uint32_t word = 0;
    EXPECT_FALSE(cursor.readRaw(&word, 4, 1));
    EXPECT_EQ(cursor.position(), buffer.getLength());
    EXPECT_FALSE(cursor.leaveBlock());
}

TEST_F(SaveImageTest, MalformedSizesAndKeysEndTheWalk) {
    const SaveImageBytes good = saveImageBlock("k", {1});
    struct Case {
        const char* name;
        SaveImageBytes bytes;
    };
    const Case cases[] = {
        // Smaller than its own header (4 + "ab" + 1 = 7).
        {"size below header", SaveImageBytes({6, 0, 0, 0, 'a', 'b', 0}) + good},
        {"size 1", SaveImageBytes({1, 0, 0, 0, 'a', 0}) + good},
        // A size that runs past the image, or wraps a 32-bit position.
        {"size past end", SaveImageBytes({200, 0, 0, 0, 'a', 0}) + good},
        {"wrapping size", SaveImageBytes({0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}) + good},
        {"size to offset 0", SaveImageBytes({0xFA, 0xFF, 0xFF, 0xFF, 'a', 0}) + good},
        // A key whose terminator is not in the image.
        {"unterminated key", SaveImageBytes({9, 0, 0, 0, 'k', 'k', 'k'})},
        {"size field cut", SaveImageBytes({9, 0})},
        // Padding: a zero size or an empty name.
        {"zero size", SaveImageBytes({0, 0, 0, 0, 'a', 0}) + good},
        {"empty name", SaveImageBytes({6, 0, 0, 0, 0, 0}) + good},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.bytes);
        cursor.bindForRead(buffer, 0);
        EXPECT_FALSE(cursor.findBlock("k"));
        EXPECT_FALSE(cursor.findBlock("a"));
        EXPECT_EQ(cursor.position(), 0u);
        EXPECT_TRUE(cursor.openBlocks().empty());
    }
    // The same good block behind a well-formed one is found.
    load(saveImageBlock("a", {}) + good);
    cursor.bindForRead(buffer, 0);
    EXPECT_TRUE(cursor.findBlock("k"));
}

TEST_F(SaveImageTest, TheWriterStaysInsideTheCapacity) {
    startWriting(20);
    const SaveImageBytes data(40, 7);
    cursor.beginBlock("k");
    cursor.writeArray(data.data(), 40, 1);
    cursor.writeRaw(data.data(), 1, 1);  // ignored once overflowed
    cursor.endBlock();
    EXPECT_TRUE(cursor.overflowed());
    EXPECT_LE(buffer.getLength(), 20u);
    // The block holds what fitted and says so.
    EXPECT_EQ(contents(), SaveImageBytes({10, 0, 0, 0, 'k', 0, 0, 0, 0, 40}));
    // A new binding starts afresh.
    cursor.bindForWrite(buffer);
    EXPECT_FALSE(cursor.overflowed());
}

TEST_F(SaveImageTest, TheHeaderTestAcceptsTheVersionRange) {
    ByteBuffer empty;
    EXPECT_EQ(testSaveImageHeader(empty), kImageEmpty);
    struct Case {
        SaveImageBytes bytes;
        std::int32_t result;
    };
    const Case cases[] = {
        {{0x01, 0x33, 0x79, 0xC9}, 0},              // 20150729
        {{0x01, 0x33, 0x2B, 0xA2}, 0},              // 20130722
        {{0x01, 0x33, 0x2B, 0xA1}, -3},             // 20130721
        {{0x01, 0x40, 0x6F, 0x40}, 0},              // 21000000
        {{0x01, 0x40, 0x6F, 0x41}, -3},             // 21000001
        {{0xC9, 0x79, 0x33, 0x01}, -3},             // the version little-endian
        {SaveImageBytes(kSystemImageSize, 0), -3},  // a missing system file
        {{0x01, 0x33}, -3},
    };
    for (const Case& c : cases) {
        load(c.bytes);
        EXPECT_EQ(testSaveImageHeader(buffer), c.result) << c.bytes.size();
    }

    ASSERT_TRUE(beginSaveImage(buffer, kSystemImageSize));
    EXPECT_EQ(contents(), saveImageArray(20150729, SaveImageBytes(28, 0)));
    EXPECT_EQ(testSaveImageHeader(buffer), 0);
    finishSaveImage(buffer);
    EXPECT_EQ(buffer.getLength(), kSystemImageSize);
}

}  // namespace
