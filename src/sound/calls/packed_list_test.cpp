// Tests of the packed-list index reader against indexes from the test writer.
#include "sound/calls/packed_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "testing/packed_list_writer.h"

namespace {

using vantor::PackedListEntry;
using z64test::PackedBytes;
using z64test::PackedListItem;

// Starts from one stale entry, so that an empty result after a refusal shows that the parser
// cleared the vector and did not merely leave it alone.
std::vector<PackedListEntry> parseIndex(const PackedBytes& bytes, bool* ok) {
    std::vector<PackedListEntry> entries{{1, 2}};  // replaced by every parse
    *ok = vantor::parsePackedList(bytes.data(), bytes.size(), &entries);
    return entries;
}

TEST(PackedList, ReadsTheWritersEntriesAndSharedData) {
    // The third and fifth items bring no bytes of their own and name items 0 and 1 instead, so
    // their index entries must repeat those items' size and offset.
    const z64test::PackedListFiles files = z64test::packedList({{PackedBytes(5, 0xA1)},
                                                                {PackedBytes(300, 0xB2)},
                                                                {{}, 0},
                                                                {PackedBytes(1, 0xC3)},
                                                                {{}, 1}},
                                                               16);
    bool ok = false;
    const std::vector<PackedListEntry> entries = parseIndex(files.index, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(entries.size(), 5u);
    // Item starts fall on multiples of 16: the 5 bytes at 0 are followed by an item at 16, whose
    // 300 bytes end at 316, so the next one starts at 320.
    const std::uint32_t expected[5][2] = {{5, 0}, {300, 16}, {5, 0}, {1, 320}, {300, 16}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].size, expected[i][0]);
        EXPECT_EQ(entries[i].offset, expected[i][1]);
        // Each entry's bytes in the data file are the item it was written from.
        ASSERT_LE(std::uint64_t{entries[i].offset} + entries[i].size, files.data.size());
        // The expected fill follows the sharing: entries 0 and 2 read the first item's bytes,
        // entries 1 and 4 the second's.
        const std::uint8_t fill = i == 0 || i == 2 ? 0xA1 : i == 3 ? 0xC3 : 0xB2;
        for (std::uint32_t k = 0; k < entries[i].size; ++k)
            ASSERT_EQ(files.data[entries[i].offset + k], fill);
    }
}

TEST(PackedList, RefusesCountsTheBytesCannotBack) {
    const std::vector<z64test::PackedListSpan> two = {{10, 0}, {20, 10}};
    PackedBytes trailing = z64test::packedListIndex(two);
    trailing.push_back(0x7F);
    // Two entries take 4 + 2 x 8 = 20 bytes. With 19 bytes the parser finds room for (19 - 4) / 8
    // = 1 entry, fewer than the count of 2.
    PackedBytes cut = z64test::packedListIndex(two);
    cut.pop_back();
    struct Case {
        const char* name;
        PackedBytes bytes;
        bool accepted;
        std::size_t count;
    };
    const Case cases[] = {
        {"empty file", {}, false, 0},
        {"count cut short", {0, 0, 0}, false, 0},
        {"count zero", z64test::packedListIndex({}), true, 0},
        {"two entries", z64test::packedListIndex(two), true, 2},
        {"trailing byte ignored", trailing, true, 2},
        {"one more than written", z64test::packedListIndex(two, 3), false, 0},
        {"last entry cut by a byte", cut, false, 0},
        {"count of all ones", z64test::packedListIndex(two, 0xFFFFFFFFu), false, 0},
        // 0x20000001 x 8 wraps to 8 in 32 bits: the check must not multiply into a wrap.
        {"count whose byte size wraps", z64test::packedListIndex(two, 0x20000001u), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Begins as the opposite of the expected answer, so the check below can pass only through
        // the value the parser returned.
        bool ok = !c.accepted;
        const std::vector<PackedListEntry> entries = parseIndex(c.bytes, &ok);
        EXPECT_EQ(ok, c.accepted);
        EXPECT_EQ(entries.size(), c.count);
    }
    std::vector<PackedListEntry> entries{{1, 2}};
    // The length of 12 would be enough for a count and one entry, which leaves the null pointer as
    // the only ground for refusal.
    EXPECT_FALSE(vantor::parsePackedList(nullptr, 12, &entries));
    EXPECT_TRUE(entries.empty());
}

TEST(PackedList, EntryLookupStaysInsideTheListAndTheDataFile) {
    // The empty entry at 150 may sit exactly at the end of a 150-byte file, as its end is still
    // not past it. The last two entries both end at 0x100000000, one through a large offset and
    // the other through a large size.
    const std::vector<PackedListEntry> entries = {
        {100, 0}, {50, 100}, {0, 150}, {1, 0xFFFFFFFFu}, {0xFFFFFFFFu, 1}};
    struct Case {
        std::int32_t index;
        std::uint64_t dataSize;
        bool found;
    };
    const Case cases[] = {
        {0, 150, true},
        {1, 150, true},
        {1, 149, false},
        {2, 150, true},
        {2, 149, false},
        {-1, 150, false},
        {5, 1000, false},
        {std::numeric_limits<std::int32_t>::max(), 1000, false},
        // Offset + size past 32 bits: only a data file of more than 4 GiB holds them.
        {3, 0xFFFFFFFFu, false},
        {3, 0x100000000u, true},
        {4, 0xFFFFFFFFu, false},
        {4, 0x100000000u, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " in " + std::to_string(c.dataSize));
        // The starting values 7 and 9 occur in none of the entries, so finding them unchanged
        // after a refusal shows that neither output was written.
        std::uint32_t size = 7, offset = 9;
        EXPECT_EQ(vantor::packedListEntry(c.index, entries, c.dataSize, &size, &offset), c.found);
        if (c.found) {
            EXPECT_EQ(size, entries[static_cast<std::size_t>(c.index)].size);
            EXPECT_EQ(offset, entries[static_cast<std::size_t>(c.index)].offset);
        } else {
            EXPECT_EQ(size, 7u);
            EXPECT_EQ(offset, 9u);
        }
    }
}

}  // namespace
