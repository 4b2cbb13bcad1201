// Tests of the collision library's containers: the world-backed array and bit set, the sorted
// index list over its own allocator, and the float-key record sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include "gfx/collision/world/collision_array.h"
#include "gfx/collision/world/collision_bit_array.h"
#include "gfx/collision/world/collision_index_list.h"
#include "gfx/collision/world/collision_sort.h"
#include "gfx/collision/world/collision_world.h"
#include "testing/collision_world_fixture.h"
#include "testing/failing_allocator.h"

namespace collision_container_test {

using mgfx::CCollisionArray;
using mgfx::CCollisionBitArray;
using mgfx::CCollisionIndexList;

std::vector<int> containerItems(const CCollisionArray<int>& array) {
    return std::vector<int>(array.begin(), array.end());
}

bool containerFill(CCollisionArray<int>& array, std::initializer_list<int> values) {
    return array.assign(values.begin(), values.end());
}

// Each test gets its own world. Arrays declared in a test body are destroyed before this member,
// so their storage goes back while the world's allocator still exists.
class CollisionContainerArray : public ::testing::Test {
protected:
    z64test::ScopedCollisionWorld m_world;
};

TEST_F(CollisionContainerArray, ResizeReserveAndReleaseUseTheWorldsAllocator) {
    ASSERT_NE(m_world.world(), nullptr);
    z64test::FailingAllocator& heap = m_world.allocator();
    // Usage is compared with this starting value, so whatever the world itself holds under tag 17
    // does not matter.
    const std::size_t before = heap.getTagUsedSize(17);
    {
        CCollisionArray<int> array;
        ASSERT_TRUE(array.resize(3, 7));
        EXPECT_EQ(array.capacity(), 3u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(array.data()) % 16, 0u);
        EXPECT_EQ(heap.getTagUsedSize(17), before + 3 * sizeof(int));

        // The fill value reaches the added slots alone: the three sevens survive the move and 9
        // goes into slots 3 and 4.
        ASSERT_TRUE(array.resize(5, 9));  // exactly the size asked for
        EXPECT_EQ(containerItems(array), (std::vector<int>{7, 7, 7, 9, 9}));
        EXPECT_EQ(array.capacity(), 5u);
        EXPECT_EQ(heap.getTagUsedSize(17), before + 5 * sizeof(int));

        // The next three calls stay within the capacity of 5. An unchanged pointer and request
        // count show that they neither move the storage nor ask the allocator for anything.
        const int* storage = array.data();
        const long requests = heap.requests();
        ASSERT_TRUE(array.resize(2));
        ASSERT_TRUE(array.reserve(4));
        ASSERT_TRUE(array.resize(4));  // slots 2 and 3 keep what they held
        EXPECT_EQ(containerItems(array), (std::vector<int>{7, 7, 7, 9}));
        EXPECT_EQ(array.data(), storage);
        EXPECT_EQ(heap.requests(), requests);

        // Reserving past the capacity changes the capacity alone; the size stays 4.
        ASSERT_TRUE(array.reserve(8));
        EXPECT_EQ(array.capacity(), 8u);
        EXPECT_EQ(array.size(), 4u);
        array.release();
        EXPECT_EQ(array.size(), 0u);
        EXPECT_EQ(array.capacity(), 0u);
        EXPECT_EQ(array.data(), nullptr);
        EXPECT_EQ(heap.getTagUsedSize(17), before);
        // Gives the array storage again after release, so that the end of the scope has something
        // to free.
        ASSERT_TRUE(array.resize(2, 1));
    }
    EXPECT_EQ(heap.getTagUsedSize(17), before);  // the destructor released it
}

// The capacity goes up in steps of 64: the 64th append fills the first step exactly and the 65th
// moves the elements into storage for 128.
TEST_F(CollisionContainerArray, AppendGrowsBySixtyFour) {
    CCollisionArray<int> array;
    // Slot i holds i, so the value read back from array[10] after the move can be told from any
    // other slot's.
    for (int i = 0; i < 64; ++i) ASSERT_TRUE(array.append(i));
    EXPECT_EQ(array.capacity(), 64u);
    EXPECT_TRUE(array.isFull());
    ASSERT_TRUE(array.append(array[10]));  // an element of the storage that moves
    EXPECT_EQ(array.capacity(), 128u);
    EXPECT_FALSE(array.isFull());
    ASSERT_EQ(array.size(), 65u);
    EXPECT_EQ(array[64], 10);
    EXPECT_EQ(array[63], 63);
}

TEST_F(CollisionContainerArray, EraseRemoveAndSwap) {
    CCollisionArray<int> array;
    ASSERT_TRUE(containerFill(array, {1, 2, 3, 4, 3}));
    array.eraseAt(1);
    EXPECT_EQ(containerItems(array), (std::vector<int>{1, 3, 4, 3}));
    // Index 4 equals the size and 0xFFFFFFFF is the largest index there is. Both must leave the
    // four elements alone, which also rules out a bound check that wraps when 1 is added.
    array.eraseAt(4);
    array.eraseAt(0xFFFFFFFFu);
    EXPECT_EQ(containerItems(array), (std::vector<int>{1, 3, 4, 3}));
    EXPECT_TRUE(array.removeValue(3));  // the first one only
    EXPECT_EQ(containerItems(array), (std::vector<int>{1, 4, 3}));
    EXPECT_FALSE(array.removeValue(9));
    array.eraseAt(2);
    EXPECT_EQ(containerItems(array), (std::vector<int>{1, 4}));

    ASSERT_TRUE(containerFill(array, {10, 20, 30}));
    const std::uint32_t count = array.size();
    struct Case {
        std::uint32_t a, b;
    };
    // Each pair has at least one index at or past the size of 3, with the bad one on either side.
    // The -1 turns into 0xFFFFFFFF, the usual way to name no slot.
    const Case ignored[] = {{static_cast<std::uint32_t>(-1), 0},
                            {0, count},
                            {0, static_cast<std::uint32_t>(-1)},
                            {count, 0},
                            {5, 1}};
    for (const Case& c : ignored) {
        array.swapAt(c.a, c.b);
        EXPECT_EQ(containerItems(array), (std::vector<int>{10, 20, 30})) << c.a << ", " << c.b;
    }
    array.swapAt(0, 2);
    EXPECT_EQ(containerItems(array), (std::vector<int>{30, 20, 10}));
    array.swapAt(1, 1);
    EXPECT_EQ(containerItems(array), (std::vector<int>{30, 20, 10}));
}

TEST_F(CollisionContainerArray, AssignCopiesARangeIncludingItsOwn) {
    CCollisionArray<int> array;
    ASSERT_TRUE(containerFill(array, {5, 6, 7, 8}));
    EXPECT_EQ(array.capacity(), 4u);
    // The source range overlaps the destination: slots 1 and 2 are copied down to slots 0 and 1 of
    // the same storage, giving 6, 7.
    ASSERT_TRUE(array.assign(array.data() + 1, array.data() + 3));
    EXPECT_EQ(containerItems(array), (std::vector<int>{6, 7}));
    // An empty range is a valid source and leaves size 0.
    ASSERT_TRUE(array.assign(array.data(), array.data()));
    EXPECT_EQ(array.size(), 0u);
}

// Runs each way of growing against an allocator that fails once. The contents, the pointer and the
// number of live blocks must all stay as they were, and the same call must work straight
// afterwards.
TEST_F(CollisionContainerArray, FailedGrowthLeavesTheArrayWhole) {
    struct Case {
        const char* name;
        bool (*grow)(CCollisionArray<int>&);
    };
    // Static storage lets the lambdas below use it without a capture, which they may not have if
    // they are to convert to plain function pointers.
    static const int kSource[] = {1, 2, 3, 4, 5, 6};
    // Each call needs more than the three slots the array has, so each has to ask the allocator.
    // The append passes a reference into the very storage that is being grown.
    const Case cases[] = {
        {"resize", [](CCollisionArray<int>& a) { return a.resize(4); }},
        {"resize with fill", [](CCollisionArray<int>& a) { return a.resize(9, 0); }},
        {"reserve", [](CCollisionArray<int>& a) { return a.reserve(4); }},
        {"append", [](CCollisionArray<int>& a) { return a.append(a[0]); }},
        {"assign", [](CCollisionArray<int>& a) { return a.assign(kSource, kSource + 6); }},
    };
    for (const Case& c : cases) {
        CCollisionArray<int> array;
        // The fill leaves capacity equal to size, at 3. Spare room would let some calls succeed
        // without a request.
        ASSERT_TRUE(containerFill(array, {4, 5, 6}));
        const int* storage = array.data();
        const long live = m_world.allocator().live();
        m_world.failNextAllocation();
        EXPECT_FALSE(c.grow(array)) << c.name;
        EXPECT_EQ(array.data(), storage) << c.name;
        EXPECT_EQ(array.size(), 3u) << c.name;
        EXPECT_EQ(array.capacity(), 3u) << c.name;
        EXPECT_EQ(containerItems(array), (std::vector<int>{4, 5, 6})) << c.name;
        // An equal count shows that neither the old storage was dropped nor a new block left
        // behind.
        EXPECT_EQ(m_world.allocator().live(), live) << c.name;
        EXPECT_TRUE(c.grow(array)) << c.name;  // the next request succeeds
    }
}

// A plain TEST without the fixture, since the point is that no world exists. The first assertion
// guards this; a world left by another test would make the growths below succeed.
TEST(CollisionContainerNoWorld, GrowthFailsWithoutAWorld) {
    ASSERT_EQ(mgfx::getCollisionAllocator(), nullptr);
    CCollisionArray<int> array;
    EXPECT_FALSE(array.resize(1));
    EXPECT_FALSE(array.append(1));
    EXPECT_EQ(array.capacity(), 0u);
    CCollisionBitArray bits;
    EXPECT_FALSE(bits.resize(1));
    EXPECT_EQ(bits.bitCount(), 0u);
    // Zero bits need zero words, so nothing is requested and the missing allocator does not
    // matter.
    EXPECT_TRUE(bits.resize(0));
}

class CollisionContainerBitArray : public ::testing::Test {
protected:
    z64test::ScopedCollisionWorld m_world;
};

TEST_F(CollisionContainerBitArray, SwapBitsOfAFortyBitArray) {
    CCollisionBitArray bits;
    // 40 bits take (40 + 31) >> 5 = 2 words, which puts bits 3 and 39 into different words.
    ASSERT_TRUE(bits.resize(40));
    EXPECT_EQ(bits.wordCount(), 2u);
    bits.assign(3, true);
    bits.swapBits(3, 39);
    EXPECT_EQ(bits.test(3), 0u);
    EXPECT_EQ(bits.test(39), 1u);
    EXPECT_EQ(bits.words()[0], 0u);
    EXPECT_EQ(bits.words()[1], 0x80u);  // bit 39 is bit 7 of word 1

    // 40 is the count itself, so it is the first index out of range. One bad index on either side
    // must stop the exchange before the good bit is touched.
    bits.swapBits(39, 40);
    bits.swapBits(40, 39);
    bits.swapBits(static_cast<std::uint32_t>(-1), 3);
    bits.swapBits(3, static_cast<std::uint32_t>(-1));
    EXPECT_EQ(bits.words()[0], 0u);
    EXPECT_EQ(bits.words()[1], 0x80u);
    bits.assign(3, true);
    bits.swapBits(3, 39);  // both set: nothing moves
    EXPECT_EQ(bits.words()[0], 0x8u);
    EXPECT_EQ(bits.words()[1], 0x80u);
}

TEST_F(CollisionContainerBitArray, AssignTestAndResize) {
    CCollisionBitArray bits;
    ASSERT_TRUE(bits.resize(40));
    // Both ends of word 0 and two bits of word 1: bits 0 and 31 give 0x80000001, bits 32 and 39
    // give 1 + 0x80 = 0x81.
    for (std::uint32_t n : {0u, 31u, 32u, 39u}) bits.assign(n, true);
    bits.assign(40, true);  // past the count: ignored
    EXPECT_EQ(bits.words()[0], 0x80000001u);
    EXPECT_EQ(bits.words()[1], 0x81u);
    EXPECT_EQ(bits.test(40), 0u);
    bits.assign(31, false);
    EXPECT_EQ(bits.words()[0], 0x1u);

    const std::size_t before = m_world.allocator().getTagUsedSize(17);
    // 100 bits take (100 + 31) >> 5 = 4 words, two more than before, so the usage under the tag
    // rises by eight bytes.
    ASSERT_TRUE(bits.resize(100));  // words added read 0, bits held stay
    EXPECT_EQ(bits.wordCapacity(), 4u);
    EXPECT_EQ(m_world.allocator().getTagUsedSize(17), before + 2 * sizeof(std::uint32_t));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bits.words()) % 16, 0u);
    std::vector<std::uint32_t> set;
    // Reads all 100 bits through test, so a stray bit in the added words would show up. Bit 31 is
    // missing because it was cleared above.
    for (std::uint32_t n = 0; n < 100; ++n)
        if (bits.test(n) != 0) set.push_back(n);
    EXPECT_EQ(set, (std::vector<std::uint32_t>{0, 32, 39}));
}

TEST_F(CollisionContainerBitArray, WalkVisitsSetBitsInOrderAfterClearingTheTail) {
    CCollisionBitArray bits;
    ASSERT_TRUE(bits.resize(70));
    // The runs are chosen around word borders: 30 to 33 spans words 0 and 1, and 63 to 66 spans
    // words 1 and 2. The walk works word by word and has to join them without a gap or a repeat.
    const std::vector<std::uint32_t> set = {0, 1, 2, 3, 30, 31, 32, 33, 40, 63, 64, 65, 66, 69};
    for (std::uint32_t n : set) bits.assign(n, true);
    ASSERT_TRUE(bits.resize(66));  // 66 and 69 lie past the count now, still in word 2
    // Word 2 still holds bits 64, 65, 66 and 69, that is 1 + 2 + 4 + 32 = 0x27. The walk's
    // clearTail later cuts it to 0x3.
    EXPECT_EQ(bits.words()[2], 0x27u);
    std::vector<std::uint32_t> seen;
    bits.forEachSetBit([&seen](std::uint32_t n) { seen.push_back(n); });
    // The last two entries, 66 and 69, are the ones past the new count and must not be visited.
    EXPECT_EQ(seen, (std::vector<std::uint32_t>(set.begin(), set.end() - 2)));
    EXPECT_EQ(bits.words()[2], 0x3u);

    // Full words, and a run that reaches the top bit.
    CCollisionBitArray full;
    // Words 0 and 1 are full, so each is one run of 32. Bits 90 to 95 are bits 26 to 31 of word 2,
    // where low + run is 26 + 6 = 32. Both take the branch that sets bits to 0, as shifting a
    // 32-bit value by 32 is undefined.
    ASSERT_TRUE(full.resize(96));
    for (std::uint32_t n = 0; n < 64; ++n) full.assign(n, true);
    for (std::uint32_t n = 90; n < 96; ++n) full.assign(n, true);
    seen.clear();
    full.forEachSetBit([&seen](std::uint32_t n) { seen.push_back(n); });
    std::vector<std::uint32_t> expected(64);
    std::iota(expected.begin(), expected.end(), 0u);
    for (std::uint32_t n = 90; n < 96; ++n) expected.push_back(n);
    EXPECT_EQ(seen, expected);
}

TEST_F(CollisionContainerBitArray, FailedGrowthLeavesTheSetWhole) {
    CCollisionBitArray bits;
    ASSERT_TRUE(bits.resize(40));
    bits.assign(39, true);
    const std::uint32_t* storage = bits.words();
    m_world.failNextAllocation();
    // 1000 bits need 32 words against the 2 held, so the refused request is certain to be made.
    // The bit count must not change before the storage has grown.
    EXPECT_FALSE(bits.resize(1000));
    EXPECT_EQ(bits.bitCount(), 40u);
    EXPECT_EQ(bits.wordCapacity(), 2u);
    EXPECT_EQ(bits.words(), storage);
    EXPECT_EQ(bits.test(39), 1u);
    EXPECT_TRUE(bits.resize(1000));
    EXPECT_EQ(bits.test(39), 1u);
}

std::vector<std::uint16_t> containerIndices(const CCollisionIndexList& list) {
    return std::vector<std::uint16_t>(list.begin(), list.end());
}

// The list takes its allocator as an argument, so these tests need no world.
TEST(CollisionContainerIndexList, InsertUniqueKeepsOrderWithoutDuplicates) {
    z64test::FailingAllocator heap;
    CCollisionIndexList list(&heap);
    for (std::uint16_t v : {9, 1, 5}) ASSERT_TRUE(list.insertUnique(v).inserted);
    ASSERT_EQ(containerIndices(list), (std::vector<std::uint16_t>{1, 5, 9}));

    // A value already present answers with its own position and inserted false; a new one answers
    // with the position it was put at.
    const CCollisionIndexList::SInsertResult present = list.insertUnique(5);
    EXPECT_EQ(present.position, 1u);
    EXPECT_FALSE(present.inserted);
    const CCollisionIndexList::SInsertResult added = list.insertUnique(6);
    EXPECT_EQ(added.position, 2u);
    EXPECT_TRUE(added.inserted);
    EXPECT_EQ(containerIndices(list), (std::vector<std::uint16_t>{1, 5, 6, 9}));
    EXPECT_EQ(list.count(), 4u);
    EXPECT_EQ(list[3], 9u);
    EXPECT_EQ(list.insertUnique(0).position, 0u);
    // With 0 now in front the list holds five values, so the largest 16-bit value lands at
    // position 5, behind them all.
    EXPECT_EQ(list.insertUnique(0xFFFF).position, 5u);
    EXPECT_EQ(containerIndices(list), (std::vector<std::uint16_t>{0, 1, 5, 6, 9, 0xFFFF}));
}

TEST(CollisionContainerIndexList, LowerBoundBisects) {
    const std::uint16_t values[] = {1, 5, 9};
    struct Case {
        std::uint16_t value;
        std::ptrdiff_t position;
    };
    // The position is that of the first value not less than the one sought: 5 finds itself at 1, 6
    // finds 9 at 2, and 10 finds nothing and gives the end, 3.
    const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {5, 1}, {6, 2}, {9, 2}, {10, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(CCollisionIndexList::lowerBound(values, values + 3, c.value) - values, c.position)
            << c.value;
    }
    // An empty range must answer its own start without reading an element.
    EXPECT_EQ(CCollisionIndexList::lowerBound(values + 1, values + 1, 0), values + 1);
    z64test::FailingAllocator heap;
    CCollisionIndexList empty(&heap);
    EXPECT_EQ(empty.lowerBound(7), 0u);
}

TEST(CollisionContainerIndexList, GrowsBySixtyFourFromItsOwnAllocatorAndReleases) {
    z64test::FailingAllocator heap;
    {
        CCollisionIndexList list(&heap);
        // 200 down to 136 makes 65 values. The first 64 fill the first step, and 136 is the one
        // that raises the capacity to 128.
        for (int v = 200; v >= 136; --v) {  // descending: every insert moves the tail
            ASSERT_TRUE(list.insertUnique(static_cast<std::uint16_t>(v)).inserted);
            EXPECT_EQ(list.capacity(), v > 136 ? 64u : 128u);
        }
        EXPECT_EQ(heap.getTagUsedSize(28), 128 * sizeof(std::uint16_t));
        // One live block after the growth means the storage for 64 was freed once its values had
        // moved.
        EXPECT_EQ(heap.live(), 1);
        std::vector<std::uint16_t> expected(65);
        std::iota(expected.begin(), expected.end(), std::uint16_t{136});
        EXPECT_EQ(containerIndices(list), expected);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(list.data()) % 16, 0u);

        list.release();
        EXPECT_EQ(list.count(), 0u);
        EXPECT_EQ(list.capacity(), 0u);
        EXPECT_EQ(heap.live(), 0);
        // A released list can be used again and simply allocates afresh.
        ASSERT_TRUE(list.insertUnique(3).inserted);
        EXPECT_EQ(heap.live(), 1);
    }
    EXPECT_EQ(heap.live(), 0);  // the destructor released it
}

TEST(CollisionContainerIndexList, FailedGrowthLeavesTheListWhole) {
    z64test::FailingAllocator heap;
    CCollisionIndexList list(&heap);
    // The even numbers 0 to 126 are 64 values, exactly a full list, and leave gaps to insert into.
    for (std::uint16_t v = 0; v < 128; v += 2) ASSERT_TRUE(list.insertUnique(v).inserted);
    ASSERT_TRUE(list.isFull());
    const std::uint16_t* storage = list.data();
    // Requests are numbered from 0, so the count so far is the number of the next request, and
    // that one fails.
    heap.failAt(heap.requests());
    const CCollisionIndexList::SInsertResult failed = list.insertUnique(7);
    EXPECT_FALSE(failed.inserted);
    EXPECT_EQ(failed.position, CCollisionIndexList::kNoPosition);
    EXPECT_EQ(list.count(), 64u);
    EXPECT_EQ(list.capacity(), 64u);
    EXPECT_EQ(list.data(), storage);
    EXPECT_FALSE(list.insertUnique(6).inserted);  // present: found without growing
    EXPECT_EQ(list.insertUnique(6).position, 3u);
    for (std::uint32_t i = 0; i < list.count(); ++i) EXPECT_EQ(list[i], 2 * i);
    // The failure applied to a single request, so the same insertion now grows the list. 7 follows
    // 0, 2, 4 and 6 and takes slot 4.
    EXPECT_TRUE(list.insertUnique(7).inserted);
    EXPECT_EQ(list[4], 7u);
}

// The id is the record's place in the unsorted input, which lets a test see whether records were
// lost or doubled.
struct ContainerSortRecord {
    float key;
    std::uint32_t id;
};

// Keys are compared as bit patterns because -0 and +0 are equal as floats, and a float comparison
// would miss a swapped pair.
std::vector<std::uint32_t> containerKeyBits(const std::vector<ContainerSortRecord>& records) {
    std::vector<std::uint32_t> bits;
    for (const ContainerSortRecord& r : records)
        bits.push_back(std::bit_cast<std::uint32_t>(r.key));
    return bits;
}

// Sorts a copy both ways; the keys must come out alike and the records must be a permutation.
void containerExpectSortAgrees(std::vector<ContainerSortRecord> records, const char* what) {
    std::vector<ContainerSortRecord> reference = records;
    // std::sort with the same order serves as the reference. Records with equal keys may come out
    // in different sequences, so the keys alone are compared here.
    std::sort(reference.begin(), reference.end(), mgfx::SFloatKeyOrder{});
    mgfx::sortByFloatKey(records.data(), records.data() + records.size());
    EXPECT_EQ(containerKeyBits(records), containerKeyBits(reference))
        << what << " " << records.size();
    // The ids must be 0 to size - 1 once each. Matching keys would not reveal a record copied over
    // another with the same key.
    std::vector<std::uint32_t> ids;
    for (const ContainerSortRecord& r : records) ids.push_back(r.id);
    std::sort(ids.begin(), ids.end());
    std::vector<std::uint32_t> all(records.size());
    std::iota(all.begin(), all.end(), 0u);
    EXPECT_EQ(ids, all) << what;
}

TEST(CollisionContainerSort, KeysSortAsOrderedIntegers) {
    std::vector<ContainerSortRecord> records;
    // Each id is the index the record is pushed at, so -0 carries 2 and +0 carries 3.
    for (float key : {0.5f, -1.0f, -0.0f, +0.0f, -2.0f})
        records.push_back({key, static_cast<std::uint32_t>(records.size())});
    mgfx::sortByFloatKey(records.data(), records.data() + records.size());
    const std::vector<std::uint32_t> expected = {
        std::bit_cast<std::uint32_t>(-2.0f), std::bit_cast<std::uint32_t>(-1.0f),
        std::bit_cast<std::uint32_t>(-0.0f), std::bit_cast<std::uint32_t>(+0.0f),
        std::bit_cast<std::uint32_t>(0.5f)};
    EXPECT_EQ(containerKeyBits(records), expected);
    EXPECT_EQ(records[2].id, 2u);  // -0 before +0
    EXPECT_EQ(records[3].id, 3u);
}

TEST(CollisionContainerSort, KeyOrderMinAndMax) {
    const float inf = std::numeric_limits<float>::infinity();
    const float big = std::numeric_limits<float>::max();
    const float tiny = std::numeric_limits<float>::denorm_min();
    struct Case {
        float a, b;
        bool before;
        float earlier, later;
    };
    // Each row holds a and b, whether a comes before b, and then the smaller and the larger key.
    // Equal keys answer false, as a strict order requires, and -0 counts as smaller than +0.
    const Case cases[] = {
        {-0.0f, 0.0f, true, -0.0f, 0.0f},    {0.0f, -0.0f, false, -0.0f, 0.0f},
        {-2.0f, -1.0f, true, -2.0f, -1.0f},  {-1.0f, -2.0f, false, -2.0f, -1.0f},
        {-inf, -big, true, -inf, -big},      {big, inf, true, big, inf},
        {-tiny, -0.0f, true, -tiny, -0.0f},  {0.0f, tiny, true, 0.0f, tiny},
        {1.0f, -1.0f, false, -1.0f, 1.0f},   {1.0f, 1.0f, false, 1.0f, 1.0f},
        {-0.0f, -0.0f, false, -0.0f, -0.0f}, {-3.5f, -3.25f, true, -3.5f, -3.25f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mgfx::isFloatKeyBefore(c.a, c.b), c.before) << c.a << " " << c.b;
        // Compared as bits, since EXPECT_EQ on floats would accept +0 where -0 is expected.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(mgfx::minFloatKey(c.a, c.b)),
                  std::bit_cast<std::uint32_t>(c.earlier))
            << c.a << " " << c.b;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(mgfx::maxFloatKey(c.a, c.b)),
                  std::bit_cast<std::uint32_t>(c.later))
            << c.a << " " << c.b;
    }
    EXPECT_EQ(mgfx::nextIntrosortBudget(7), 4u);  // 3 + 1
    EXPECT_EQ(mgfx::nextIntrosortBudget(1), 0u);
}

TEST(CollisionContainerSort, AgreesWithStdSort) {
    // The fixed seed repeats the same generator output on each run, so a failing size can be
    // reproduced.
    std::mt19937 rng(105);
    const float specials[] = {0.0f,
                              -0.0f,
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              -1.0f,
                              1.0f};
    for (std::size_t size : {0, 1, 2, 3, 7, 31, 32, 33, 40, 41, 42, 64, 257, 3000}) {
        std::vector<ContainerSortRecord> spread, repeated, shaped;
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint32_t id = static_cast<std::uint32_t>(i);
            float key = std::uniform_real_distribution<float>(-1000.0f, 1000.0f)(rng);
            // About one key in eight becomes a zero of either sign, an infinity, or plus or minus
            // 1, so special values sit among ordinary ones.
            if (rng() % 8 == 0) key = specials[rng() % 6];
            spread.push_back({key, id});
            // Five distinct keys, -2 to 2, make long stretches of equal ones. The cast to int
            // comes before the subtraction, which would wrap in unsigned arithmetic.
            repeated.push_back({static_cast<float>(static_cast<int>(rng() % 5) - 2), id});
            // Organ pipe: rising to the middle, then falling.
            const float pipe = static_cast<float>(std::min(i, size - 1 - i));
            // For size 7 the keys run 0, 1, 2, 3, 2, 1, 0.
            shaped.push_back({pipe, id});
        }
        containerExpectSortAgrees(spread, "spread");
        containerExpectSortAgrees(repeated, "repeated");
        containerExpectSortAgrees(shaped, "organ pipe");
        // Sorting moves the ids along with the keys, yet they remain a permutation of 0 to size -
        // 1, so the same check still applies.
        std::vector<ContainerSortRecord> sorted = spread;
        std::sort(sorted.begin(), sorted.end(), mgfx::SFloatKeyOrder{});
        containerExpectSortAgrees(sorted, "sorted");
        std::reverse(sorted.begin(), sorted.end());
        containerExpectSortAgrees(sorted, "reversed");
    }
}

// Answers every comparison so that the pivot ends up near an end of its range: values stay
// undecided ("gas", above all decided ones) until compared, and the one that looks like the
// pivot is decided first. The answers are consistent with the final values.
struct ContainerSortAdversary {
    // Indexed by record id. An entry equal to gas is undecided; the others hold the rank given to
    // them.
    std::vector<std::uint32_t> value;
    // Equal to the number of records, so it is above any rank handed out, as ranks start at 0.
    std::uint32_t gas = 0;
    // The next rank to hand out; ranks rise by one, so no two decided records are equal.
    std::uint32_t decided = 0;
    // The undecided record last compared with a decided one, taken to be the pivot.
    std::uint32_t candidate = 0;

    explicit ContainerSortAdversary(std::uint32_t n) : value(n, n), gas(n) {}
    bool less(std::uint32_t x, std::uint32_t y) {
        // Two undecided records cannot both stay so, or the answer could later prove false. With 4
        // and 9 undecided and 4 the candidate, 4 gets the next rank, 9 stays undecided and becomes
        // the candidate, and less(4, 9) is true.
        if (value[x] == gas && value[y] == gas) value[x == candidate ? x : y] = decided++;
        if (value[x] == gas) {
            candidate = x;
        } else if (value[y] == gas) {
            candidate = y;
        }
        return value[x] < value[y];
    }
};

TEST(CollisionContainerSort, HeapSortTakesOverWhenTheBudgetRunsOut) {
    constexpr std::uint32_t n = 1000;
    ContainerSortAdversary adversary(n);
    std::vector<ContainerSortRecord> records(n);
    // The keys are all equal and play no part: the comparison below looks at the ids alone.
    for (std::uint32_t i = 0; i < n; ++i) records[i] = {0.0f, i};
    // The result is above 0 when the budget ran out, which is what the adversary is there to
    // force.
    const std::uint32_t probed = mgfx::introsortRecords(
        records.data(), records.data() + n,
        [&adversary](const ContainerSortRecord& a, const ContainerSortRecord& b) {
            return adversary.less(a.id, b.id);
        });
    EXPECT_GT(probed, 0u);

    // The same input with real keys (negative ones included) takes the same path.
    for (std::uint32_t i = 0; i < n; ++i) {
        // Turns the recorded answers into fixed keys. They lie between -500 and 500 and are whole
        // numbers, which float holds exactly, so the order of the ranks is kept.
        records[i] = {static_cast<float>(adversary.value[i]) - 500.0f, i};
    }
    std::vector<ContainerSortRecord> killer = records;
    std::vector<ContainerSortRecord> reference = records;
    std::sort(reference.begin(), reference.end(), mgfx::SFloatKeyOrder{});
    // An equal result with ordinary keys shows that the sort met the same answers and split the
    // records in the same way as during the probe.
    EXPECT_EQ(mgfx::introsortRecords(killer.data(), killer.data() + n, mgfx::SFloatKeyOrder{}),
              probed);
    EXPECT_EQ(containerKeyBits(killer), containerKeyBits(reference));
    // Records is still in its unsorted order here, as the sorts above worked on copies.
    containerExpectSortAgrees(records, "adversarial");

    // Shuffled, the same keys never exhaust the budget.
    std::mt19937 rng(7);
    std::shuffle(records.begin(), records.end(), rng);
    EXPECT_EQ(mgfx::introsortRecords(records.data(), records.data() + n, mgfx::SFloatKeyOrder{}),
              0u);
    // The keys are the same set as before the shuffle, so the earlier reference still holds.
    EXPECT_EQ(containerKeyBits(records), containerKeyBits(reference));
}

}  // namespace collision_container_test
