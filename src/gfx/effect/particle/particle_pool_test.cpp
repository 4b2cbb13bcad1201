// Tests of the particle storage pool: splitting and merging, standalone blocks, record lists,
// a random run against a model and two threads on one pool.
#include "gfx/effect/particle/particle_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "system/mgfx/system.h"
#include "system/mgfx/system_test_support.h"
#include "testing/failing_allocator.h"

namespace mgfx {
namespace {

// Exercises the pool against block layouts worked out by hand, then against an independent model
// under random and threaded use. Small helpers read block and record memory directly by byte
// offset, so the tests check the raw layout as well as what the functions return. The fixture's
// heap counts allocations, and each fixture test must bring it back to zero before it ends.
// Single-feature tests come first; the random run then walks the whole tree after each step and
// compares it with a list of live blocks, and the last test lets two threads mark and recheck
// their own memory.
constexpr std::size_t kHeader = kParticleBlockHeaderSize;
// A standalone block carries the root flag because a pool head lies directly in front of it, as
// with a pool's root. It is in use from creation until it is freed.
constexpr std::uint16_t kStandaloneFlags =
    PARTICLE_BLOCK_ROOT | PARTICLE_BLOCK_IN_USE | PARTICLE_BLOCK_STANDALONE;

using RecordTemplate = std::array<std::uint8_t, kParticleRecordTemplateSize>;

// Bytes 0x40 + i behind the element size, so every copied byte is recognisable.
RecordTemplate makeTemplate(std::uint32_t elementSize) {
    RecordTemplate t{};
    // The fill also covers the state word: bytes 6 and 7 become 0x46 and 0x47, which is neither 0
    // nor 7. A record that was never taken or released can therefore be told apart from one that
    // was.
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<std::uint8_t>(0x40 + i);
    // Runs after the fill, since the element size replaces the first four pattern bytes.
    std::memcpy(t.data(), &elementSize, sizeof elementSize);
    return t;
}

std::uint8_t* bytesOf(S_PARTICLE_BLOCK* block) { return reinterpret_cast<std::uint8_t*>(block); }

// No check that a block header exists at the offset; the caller must know that the current splits
// put one there.
S_PARTICLE_BLOCK* blockAt(S_PARTICLE_BLOCK* root, std::size_t offset) {
    return reinterpret_cast<S_PARTICLE_BLOCK*>(bytesOf(root) + offset);
}

std::size_t offsetOf(S_PARTICLE_BLOCK* root, S_PARTICLE_BLOCK* block) {
    return static_cast<std::size_t>(bytesOf(block) - bytesOf(root));
}

// Valid only for a block with the head directly before it, that is a pool's root or a standalone
// block. For a child the bytes in front belong to another block.
S_PARTICLE_POOL* headOf(S_PARTICLE_BLOCK* root) {
    return reinterpret_cast<S_PARTICLE_POOL*>(bytesOf(root) - kParticlePoolHeadSize);
}

// The size field keeps the full span after splits, so the own part has to be derived: a 4096 root
// split twice gives 4096 >> 2 = 1024. The result includes the block header.
std::size_t ownBytes(const S_PARTICLE_BLOCK* block) { return block->size >> block->splits; }

std::uint8_t* recordLink(const std::uint8_t* record, std::size_t offset) {
    std::uint8_t* link = nullptr;
    // Copied out because a record may start at any address: with an element size of 1025, for
    // instance, a second record would begin at an odd offset.
    std::memcpy(&link, record + offset, sizeof link);
    return link;
}

std::uint16_t recordState(const std::uint8_t* record) {
    std::uint16_t state = 0;
    // The offset is written as a number, as are 8 and 16 in listOf, so moving a field by changing
    // the header's constants alone makes these tests fail.
    std::memcpy(&state, record + 6, sizeof state);
    return state;
}

// Record indices along a list from 'head'; every prev must point back. Empty plus a failure
// when a link leaves the block's records or the list does not end.
std::vector<int> listOf(S_PARTICLE_BLOCK* block, const std::uint8_t* head,
                        std::uint32_t elementSize) {
    std::vector<int> indices;
    const std::uint8_t* first = particleBlockRecords(block);
    // Starting from null also requires the head of the list to have no prev link.
    const std::uint8_t* expectedPrev = nullptr;
    for (const std::uint8_t* r = head; r != nullptr; r = recordLink(r, 16)) {
        const std::ptrdiff_t at = r - first;
        // The order of the checks matters: the link is tested before anything is read through it.
        // The size test ends a circular list, because a sound list cannot hold more entries than
        // the block has records.
        if (at < 0 || at % elementSize != 0 || at / elementSize >= block->capacity ||
            indices.size() > block->capacity) {
            ADD_FAILURE() << "link outside the records at byte " << at;
            return {};
        }
        EXPECT_EQ(recordLink(r, 8), expectedPrev) << "prev of record " << at / elementSize;
        indices.push_back(static_cast<int>(at / elementSize));
        expectedPrev = r;
    }
    return indices;
}

std::uint8_t* recordAt(S_PARTICLE_BLOCK* block, std::uint32_t elementSize, int index) {
    return particleBlockRecords(block) + static_cast<std::size_t>(index) * elementSize;
}

// Pools take their lock from the graphics system, so tests that create one run on the system
// fixture. Blocks and pools come from the fixture's own heap, which makes each allocation
// countable.
class ParticlePoolTest : public SystemFixture {
protected:
    void TearDown() override {
        // Checked before the base class tears down. A test that leaves early on a failed assertion
        // may report its undestroyed pool here as a second failure.
        EXPECT_EQ(heap.live(), 0);
        SystemFixture::TearDown();
    }
    z64test::FailingAllocator heap;
};

TEST_F(ParticlePoolTest, CreateRoundsUpToAPowerOfTwoOfAtLeast1024) {
    struct Case {
        std::size_t bytes;
        unsigned order;
    };
    // The sizes sit on both sides of the rounding steps: 1024 stays at order 10 while 1025 needs
    // 2048 bytes, order 11. The pool head is not part of the rounding, so 4096 stays at order 12.
    const Case cases[] = {{0, 10},    {1, 10},    {1024, 10}, {1025, 11},
                          {3000, 12}, {4096, 12}, {4097, 13}, {std::size_t{1} << 20, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        S_PARTICLE_BLOCK* root = createParticlePool(&heap, c.bytes);
        ASSERT_NE(root, nullptr);
        const std::uint32_t span = std::uint32_t{1} << c.order;
        // An unsplit free root has its whole span free, header bytes included: freeBytes counts
        // block space, not space for records.
        EXPECT_EQ(root->order, c.order);
        EXPECT_EQ(root->splits, 0);
        EXPECT_EQ(root->flags, PARTICLE_BLOCK_ROOT);
        EXPECT_EQ(root->freeBytes, span);
        EXPECT_EQ(root->size, span);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(root) % 16, 0u);
        // One allocation of tag 9: the head, then the root block.
        EXPECT_EQ(heap.live(), 1);
        EXPECT_EQ(heap.getTagUsedSize(9), span + kParticlePoolHeadSize);
        const S_PARTICLE_POOL* head = headOf(root);
        EXPECT_NE(head->lock, nullptr);
        EXPECT_EQ(head->allocator, &heap);
        EXPECT_EQ(head->useLock, 1u);
        EXPECT_EQ(particleBlockRoot(root), root);
        // Destroyed inside the loop so the allocation count of the next case starts from zero
        // again.
        destroyParticlePool(root);
        EXPECT_EQ(heap.live(), 0);
    }
}

TEST_F(ParticlePoolTest, CreateFailsForOversizedPoolsAndFailedAllocations) {
    // One byte above 2^31 would need order 32. SIZE_MAX checks that rounding up neither wraps
    // round nor loops without end. The request count of zero shows that both are refused before
    // the allocator is asked.
    EXPECT_EQ(createParticlePool(&heap, (std::size_t{1} << 31) + 1), nullptr);
    EXPECT_EQ(createParticlePool(&heap, SIZE_MAX), nullptr);
    EXPECT_EQ(heap.requests(), 0);
    // Requests are counted from zero and none was made so far, so this makes the very next one
    // fail.
    heap.failAt(0);
    EXPECT_EQ(createParticlePool(&heap, 4096), nullptr);
    EXPECT_EQ(createParticlePool(nullptr, 4096), nullptr);
}

// Runs without the fixture, so there is no system to supply a lock. One request and nothing live
// means the memory was obtained first and handed back when the lock could not be had.
TEST(ParticlePoolNoSystemTest, CreateFailsWithoutALockAndKeepsNoMemory) {
    ASSERT_EQ(getSystem(), nullptr);
    z64test::FailingAllocator heap;
    EXPECT_EQ(createParticlePool(&heap, 4096), nullptr);
    EXPECT_EQ(heap.requests(), 1);
    EXPECT_EQ(heap.live(), 0);
}

TEST_F(ParticlePoolTest, RequestTakesTheSmallestBlockHoldingItAndTheHeader) {
    struct Case {
        std::size_t bytes;
        std::size_t own;  // 0: refused
    };
    // With 8-byte pointers the header takes 48 bytes, so 976 bytes still fit a 1024 block and 977
    // need 2048. A bare 1000 would fit 1024, but 1048 does not. The last two rows go past the
    // largest order; SIZE_MAX plus the header would wrap to 47 and look like a tiny request if the
    // sum were not guarded.
    const Case cases[] = {{0, 1024},
                          {1024 - kHeader, 1024},
                          {1024 - kHeader + 1, 2048},
                          {1000, 2048},
                          {2048 - kHeader, 2048},
                          {2048 - kHeader + 1, 4096},
                          {4096 - kHeader, 4096},
                          {4096 - kHeader + 1, 0},
                          {(std::size_t{1} << 31) - kHeader + 1, 0},
                          {SIZE_MAX, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        S_PARTICLE_BLOCK* root = createParticlePool(&heap, 4096);
        ASSERT_NE(root, nullptr);
        S_PARTICLE_BLOCK* block = allocateFromPool(root, c.bytes);
        if (c.own == 0) {
            // A refused request must leave the tree as it was. A root split on the way to finding
            // no room would show up in splits.
            EXPECT_EQ(block, nullptr);
            EXPECT_EQ(root->splits, 0);
            EXPECT_EQ(root->freeBytes, 4096u);
        } else {
            // The first block of a pool is always the root's own part.
            ASSERT_EQ(block, root);
            EXPECT_TRUE(particleBlockInUse(block));
            EXPECT_EQ(ownBytes(block), c.own);
            // The free count drops by the whole block handed out, not by the bytes asked for: a
            // request for 0 bytes leaves 3072 of 4096.
            EXPECT_EQ(root->freeBytes, 4096 - c.own);
            freeBlock(block);
            EXPECT_EQ(root->splits, 0);
            EXPECT_EQ(root->freeBytes, 4096u);
            EXPECT_EQ(root->flags, PARTICLE_BLOCK_ROOT);
        }
        destroyParticlePool(root);
    }
}

TEST_F(ParticlePoolTest, PoolOf3000TakesA2048BlockFor1000BytesAndMergesBack) {
    S_PARTICLE_BLOCK* root = createParticlePool(&heap, 3000);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->size, 4096u);
    S_PARTICLE_BLOCK* block = allocateFromPool(root, 1000);  // 1000 + header > 1024
    ASSERT_EQ(block, root);
    EXPECT_EQ(root->splits, 1);
    // The root is split once: its own part is the lower 2048 bytes and the upper 2048 become the
    // child. The root's size field still says 4096.
    EXPECT_EQ(ownBytes(root), 2048u);
    EXPECT_EQ(root->flags, PARTICLE_BLOCK_ROOT | PARTICLE_BLOCK_IN_USE);
    EXPECT_EQ(root->freeBytes, 2048u);
    S_PARTICLE_BLOCK* child = blockAt(root, 2048);
    EXPECT_EQ(particleBlockChild(root, 1), child);
    EXPECT_EQ(particleBlockParent(child), root);
    EXPECT_EQ(particleBlockRoot(child), root);
    EXPECT_EQ(child->order, 11);
    EXPECT_EQ(child->splits, 0);
    EXPECT_EQ(child->flags, 0);
    EXPECT_EQ(child->freeBytes, 2048u);
    EXPECT_EQ(child->size, 2048u);
    freeBlock(block);
    EXPECT_EQ(root->splits, 0);
    EXPECT_EQ(root->freeBytes, 4096u);
    // Freeing clears the in-use flag on the same header, which is the root again; the root flag
    // stays, so the pool can still be found and destroyed through it.
    EXPECT_FALSE(particleBlockInUse(root));
    destroyParticlePool(root);
}

TEST_F(ParticlePoolTest, RequestAboveTheFreeBytesFailsWithoutWriting) {
    S_PARTICLE_BLOCK* root = createParticlePool(&heap, 4096);
    ASSERT_NE(root, nullptr);
    S_PARTICLE_BLOCK* small = allocateFromPool(root, 1);  // root split twice, 3072 free
    ASSERT_EQ(small, root);
    ASSERT_EQ(root->freeBytes, 3072u);
    // A copy of the whole block, free parts included, so a header written for a child that was
    // then not used would be noticed too.
    std::vector<std::uint8_t> before(bytesOf(root), bytesOf(root) + 4096);
    // 3072 bytes are free, but in pieces of 1024 and 2048. With the header the request needs order
    // 12, and that would take in the root's own part, which is in use. Enough free bytes in total
    // is therefore not enough to be served.
    EXPECT_EQ(allocateFromPool(root, 3072), nullptr);  // needs the whole 4096
    EXPECT_TRUE(std::equal(before.begin(), before.end(), bytesOf(root)));
    // A 2048 block still fits in the child at 2048; after it only 1024 are free.
    S_PARTICLE_BLOCK* large = allocateFromPool(root, 2048 - kHeader);
    EXPECT_EQ(large, blockAt(root, 2048));
    before.assign(bytesOf(root), bytesOf(root) + 4096);
    // 1025 bytes with the header need a 2048 block, and the one free piece left is the 1024 child.
    EXPECT_EQ(allocateFromPool(root, 1025 - kHeader), nullptr);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), bytesOf(root)));
    // Orders outside 10 .. 31 are refused outright.
    EXPECT_EQ(allocateBlock(root, 9), nullptr);
    EXPECT_EQ(allocateBlock(root, 32), nullptr);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), bytesOf(root)));
    // Freeing this child merges nothing, because the root's own part is still in use. Freeing the
    // own part then merges the last child at 1024 and after it the one at 2048, which takes splits
    // from 2 to 0 in a single call.
    freeBlock(large);
    freeBlock(small);
    EXPECT_EQ(root->splits, 0);
    EXPECT_EQ(root->freeBytes, 4096u);
    destroyParticlePool(root);
}

TEST_F(ParticlePoolTest, TwoSmallRequestsSplitTheRootTwiceAndUseThe1024Child) {
    S_PARTICLE_BLOCK* root = createParticlePool(&heap, 4096);
    ASSERT_NE(root, nullptr);
    S_PARTICLE_BLOCK* first = allocateFromPool(root, 1024 - kHeader);
    ASSERT_EQ(first, root);
    EXPECT_EQ(root->splits, 2);
    EXPECT_EQ(ownBytes(root), 1024u);
    EXPECT_EQ(root->freeBytes, 3072u);
    S_PARTICLE_BLOCK* child1024 = blockAt(root, 1024);
    S_PARTICLE_BLOCK* child2048 = blockAt(root, 2048);
    // Levels count from the largest child down: level 1 is the 2048 child and level 2 the 1024
    // child. The highest level is the last child, the one that has to merge first.
    EXPECT_EQ(particleBlockChild(root, 2), child1024);
    EXPECT_EQ(child1024->order, 10);
    EXPECT_EQ(child1024->freeBytes, 1024u);
    EXPECT_EQ(child2048->order, 11);
    EXPECT_EQ(child2048->freeBytes, 2048u);

    S_PARTICLE_BLOCK* second = allocateFromPool(root, 500);
    // Both children could hold it. The smaller one is taken, which keeps the 2048 child whole for
    // a larger request.
    ASSERT_EQ(second, child1024);
    EXPECT_TRUE(particleBlockInUse(second));
    EXPECT_EQ(second->freeBytes, 0u);
    EXPECT_EQ(root->freeBytes, 2048u);
    EXPECT_EQ(child2048->splits, 0);

    // A third one splits the 2048 child.
    S_PARTICLE_BLOCK* third = allocateFromPool(root, 0);
    ASSERT_EQ(third, child2048);
    // The split child hands out its lower half, so the block returned has the child's own address
    // and the new free block lies at 2048 + 1024 = 3072.
    EXPECT_EQ(child2048->splits, 1);
    EXPECT_EQ(blockAt(root, 3072)->order, 10);
    EXPECT_EQ(child2048->freeBytes, 1024u);
    EXPECT_EQ(root->freeBytes, 1024u);

    // The root's own part first: its last child is in use, so nothing merges.
    freeBlock(first);
    // The root gains 1024 free bytes but keeps both splits. Children can be merged only from the
    // last one up, since the own part can grow only into the piece directly behind it.
    EXPECT_EQ(root->splits, 2);
    EXPECT_EQ(root->freeBytes, 2048u);
    // The 2048 child merges its own child but is not the root's last child.
    freeBlock(third);
    // Merging works at each depth by the same rule: the 2048 child swallows its block at 3072 and
    // is whole again, while the root above it stays split.
    EXPECT_EQ(child2048->splits, 0);
    EXPECT_EQ(child2048->freeBytes, 2048u);
    EXPECT_EQ(root->splits, 2);
    EXPECT_EQ(root->freeBytes, 3072u);
    // The last child goes back and both children merge into the root.
    freeBlock(second);
    // Freeing a child also lets its parent merge: the 1024 child joins the root's free own part,
    // and then the 2048 child, already free, follows.
    EXPECT_EQ(root->splits, 0);
    EXPECT_EQ(root->freeBytes, 4096u);
    // A block not in use is left alone.
    freeBlock(second);
    freeBlock(root);
    EXPECT_EQ(root->splits, 0);
    EXPECT_EQ(root->freeBytes, 4096u);
    destroyParticlePool(root);
}

TEST_F(ParticlePoolTest, StandaloneBlockHoldsItsRecordsAndGoesBackToItsAllocator) {
    struct Case {
        std::uint32_t elementSize;
        std::uint32_t count;
        unsigned order;  // smallest n >= 10 with 2^n >= the record bytes
    };
    // The order is taken from the record bytes alone: 64 x 16 is exactly 1024 and stays at order
    // 10, although header and records together take more.
    const Case cases[] = {{24, 3, 10}, {40, 5, 10}, {64, 16, 10}, {1025, 1, 11}, {24, 100, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elementSize * 1000 + c.count);
        const RecordTemplate t = makeTemplate(c.elementSize);
        S_PARTICLE_BLOCK* block = createStandaloneBlock(&heap, t.data(), c.count);
        ASSERT_NE(block, nullptr);
        const std::size_t recordBytes = std::size_t{c.count} * c.elementSize;
        EXPECT_EQ(block->order, c.order);
        EXPECT_EQ(block->splits, 0);
        EXPECT_EQ(block->flags, kStandaloneFlags);
        EXPECT_EQ(block->freeBytes, 0u);
        EXPECT_EQ(block->size, recordBytes + kHeader);
        // No rounding to a power of two here: 3 records of 24 bytes take 72 bytes plus the block
        // header and the pool head.
        EXPECT_EQ(heap.getTagUsedSize(9), recordBytes + kHeader + kParticlePoolHeadSize);
        const S_PARTICLE_POOL* head = headOf(block);
        EXPECT_EQ(head->lock, nullptr);
        EXPECT_EQ(head->allocator, &heap);
        EXPECT_EQ(head->useLock, 0u);
        EXPECT_EQ(particleBlockRecords(block), bytesOf(block) + kHeader);
        EXPECT_EQ(block->capacity, c.count);
        EXPECT_EQ(block->live, 0);
        EXPECT_EQ(block->prev, nullptr);
        EXPECT_EQ(block->next, nullptr);
        EXPECT_EQ(block->usedList, nullptr);
        std::vector<int> all(c.count);
        for (std::uint32_t i = 0; i < c.count; ++i) all[i] = static_cast<int>(i);
        // A fresh block lists its records in address order, so the first record taken is record 0.
        EXPECT_EQ(listOf(block, block->freeList, c.elementSize), all);
        // Nothing can be taken from it as a pool.
        EXPECT_EQ(allocateFromPool(block, 0), nullptr);
        freeBlock(block);
        EXPECT_EQ(heap.live(), 0);
    }
    const RecordTemplate t = makeTemplate(32);
    // The count of requests so far is the index of the next one, so exactly that request fails.
    heap.failAt(heap.requests());
    EXPECT_EQ(createStandaloneBlock(&heap, t.data(), 4), nullptr);
    EXPECT_EQ(createStandaloneBlock(nullptr, t.data(), 4), nullptr);
    EXPECT_EQ(createStandaloneBlock(&heap, nullptr, 4), nullptr);
}

TEST_F(ParticlePoolTest, RecordsBeginWithTheTemplateAndKeepTheirOwnBytes) {
    // Shorter than the template: each record takes only its own 24 bytes of it (an exact
    // standalone allocation, so a longer copy would run past its end).
    const RecordTemplate shortTemplate = makeTemplate(24);
    S_PARTICLE_BLOCK* standalone = createStandaloneBlock(&heap, shortTemplate.data(), 3);
    ASSERT_NE(standalone, nullptr);
    for (int i = 0; i < 3; ++i) {
        const std::uint8_t* r = recordAt(standalone, 24, i);
        // Compares only the first 8 bytes, element size and state word among them, because the
        // list links have replaced the template's bytes from 8 to 23.
        EXPECT_EQ(std::memcmp(r, shortTemplate.data(), 8), 0) << i;
    }
    freeBlock(standalone);

    // Longer: the template's 32 bytes, links over 8..23, the rest untouched.
    S_PARTICLE_BLOCK* root = createParticlePool(&heap, 1024);
    ASSERT_NE(root, nullptr);
    S_PARTICLE_BLOCK* block = allocateFromPool(root, 0);
    ASSERT_EQ(block, root);
    // Marks the space behind the header first, so that bytes which initialising does not write can
    // be recognised afterwards.
    std::memset(particleBlockRecords(block), 0xAB, 1024 - kHeader);
    const RecordTemplate longTemplate = makeTemplate(40);
    ASSERT_TRUE(initRecords(block, longTemplate.data(), 3));
    for (int i = 0; i < 3; ++i) {
        const std::uint8_t* r = recordAt(block, 40, i);
        EXPECT_EQ(std::memcmp(r, longTemplate.data(), 8), 0) << i;
        EXPECT_EQ(std::memcmp(r + 24, longTemplate.data() + 24, 8), 0) << i;
        EXPECT_TRUE(std::all_of(r + 32, r + 40, [](std::uint8_t b) { return b == 0xAB; })) << i;
    }
    // The place where a fourth record would start. It must be untouched, as only three were asked
    // for.
    const std::uint8_t* after = recordAt(block, 40, 3);
    EXPECT_EQ(after[0], 0xAB);
    freeBlock(block);
    destroyParticlePool(root);
}

TEST_F(ParticlePoolTest, InitRecordsRefusesWhatCannotHoldARecord) {
    // With a 48-byte header this is 976 / 24 = 40 records, 960 bytes, with 16 left over. The 41st
    // would end at 984 and no longer fit.
    constexpr std::uint32_t kFits24 = (1024 - kHeader) / 24;
    struct Case {
        std::uint32_t elementSize;
        std::uint32_t count;
        bool accepted;
    };
    // The last row checks the size arithmetic: 0xFFFFFFFF plus the header would wrap to a small
    // number in 32 bits and seem to fit.
    const Case cases[] = {{0, 1, false},
                          {23, 1, false},
                          {24, 1, true},
                          {24, 0, false},
                          {24, kFits24, true},
                          {24, kFits24 + 1, false},
                          {1024 - kHeader, 1, true},
                          {1024 - kHeader + 1, 1, false},
                          {0xFFFFFFFFu, 1, false}};
    S_PARTICLE_BLOCK* root = createParticlePool(&heap, 1024);
    ASSERT_NE(root, nullptr);
    S_PARTICLE_BLOCK* block = allocateFromPool(root, 0);
    ASSERT_NE(block, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.elementSize) + " x " + std::to_string(c.count));
        const RecordTemplate t = makeTemplate(c.elementSize);
        // The links must be cleared on refusal as well. A refused block that kept them would still
        // drag its old neighbours along when it is walked or freed as a chain.
        block->prev = block->next = block;  // stale links
        EXPECT_EQ(initRecords(block, t.data(), c.count), c.accepted);
        EXPECT_EQ(block->prev, nullptr);
        EXPECT_EQ(block->next, nullptr);
        EXPECT_EQ(block->live, 0);
        EXPECT_EQ(block->usedList, nullptr);
        if (c.accepted) {
            EXPECT_EQ(block->capacity, c.count);
            EXPECT_EQ(block->freeList, particleBlockRecords(block));
        } else {
            // Left empty: behaves like a full block.
            EXPECT_EQ(block->capacity, 0);
            EXPECT_EQ(block->freeList, nullptr);
            S_PARTICLE_BLOCK* out = block;
            EXPECT_EQ(takeRecord(block, &out), nullptr);
            EXPECT_EQ(out, nullptr);
        }
    }
    EXPECT_FALSE(initRecords(block, nullptr, 1));
    EXPECT_FALSE(initRecords(nullptr, makeTemplate(24).data(), 1));
    // A block left empty by a refusal is still in use in the tree, so it has to be freed like one
    // that holds records.
    freeBlock(block);
    destroyParticlePool(root);
}

TEST_F(ParticlePoolTest, InitRecordsBySizeFillsTheOwnPart) {
    struct Case {
        std::uint32_t elementSize;
        std::uint32_t count;  // 0: refused
    };
    // In a block whose own part is 1024 bytes: a whole 1024 pool, or a 4096 root split twice.
    const Case cases[] = {{24, (1024 - kHeader) / 24},
                          {40, (1024 - kHeader) / 40},
                          {1024 - kHeader, 1},
                          {1024 - kHeader + 1, 0},
                          {23, 0},
                          {0, 0}};
    // Both pool sizes must give the same counts. The 4096 root still has size 4096, and a count
    // taken from that field would be 4048 / 24 = 168 instead of 40, running over the children.
    for (std::size_t poolBytes : {std::size_t{1024}, std::size_t{4096}}) {
        S_PARTICLE_BLOCK* root = createParticlePool(&heap, poolBytes);
        ASSERT_NE(root, nullptr);
        S_PARTICLE_BLOCK* block = allocateFromPool(root, 0);
        ASSERT_EQ(block, root);
        ASSERT_EQ(ownBytes(block), 1024u);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(poolBytes) + ": " + std::to_string(c.elementSize));
            const RecordTemplate t = makeTemplate(c.elementSize);
            EXPECT_EQ(initRecordsBySize(block, t.data()), c.count != 0);
            EXPECT_EQ(block->capacity, c.count);
        }
        freeBlock(block);
        destroyParticlePool(root);
    }
}

TEST_F(ParticlePoolTest, RecordCountStopsAt65535) {
    S_PARTICLE_BLOCK* root = createParticlePool(&heap, std::size_t{1} << 21);
    ASSERT_NE(root, nullptr);
    S_PARTICLE_BLOCK* block = allocateFromPool(root, (std::size_t{1} << 21) - kHeader);
    ASSERT_EQ(block, root);
    // About 87379 records of 24 bytes would fit, so the limit that applies here is the 16-bit
    // capacity and not the space.
    const RecordTemplate t = makeTemplate(24);  // (2 MiB - header) / 24 is above 65535
    EXPECT_TRUE(initRecordsBySize(block, t.data()));
    EXPECT_EQ(block->capacity, 65535);
    // Asking for an exact count above the limit is refused, while filling by size is cut down to
    // it. The block can then be initialised again in place.
    EXPECT_FALSE(initRecords(block, t.data(), 65536));
    EXPECT_TRUE(initRecords(block, t.data(), 65535));
    freeBlock(block);
    destroyParticlePool(root);
}

TEST_F(ParticlePoolTest, StandaloneBlockRefusalsAskTheAllocatorForNothing) {
    struct Case {
        std::uint32_t elementSize;
        std::uint32_t count;
    };
    // 60000 is a valid count, so the last row is refused for its size: 40000 x 60000 is 2.4
    // billion bytes, above 2^31.
    const Case cases[] = {{0, 1}, {23, 1}, {24, 0}, {24, 65536}, {40000, 60000}};  // last: > 2^31
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.elementSize) + " x " + std::to_string(c.count));
        const RecordTemplate t = makeTemplate(c.elementSize);
        EXPECT_EQ(createStandaloneBlock(&heap, t.data(), c.count), nullptr);
    }
    EXPECT_EQ(heap.requests(), 0);
}

TEST_F(ParticlePoolTest, TakeRecordMovesOnToTheNextBlockAndChainsFreeTogether) {
    const RecordTemplate t = makeTemplate(32);
    // The chain mixes two standalone blocks and one pool block, since freeing a chain must send
    // each block back to where it came from.
    S_PARTICLE_BLOCK* a = createStandaloneBlock(&heap, t.data(), 1);
    S_PARTICLE_BLOCK* b = createStandaloneBlock(&heap, t.data(), 2);
    S_PARTICLE_BLOCK* root = createParticlePool(&heap, 4096);
    ASSERT_TRUE(a && b && root);
    S_PARTICLE_BLOCK* c = allocateFromPool(root, 100);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(initRecords(c, t.data(), 1));
    // The links are set after initRecords, which clears them. In the other order c would drop out
    // of the chain.
    a->next = b;
    b->prev = a;
    b->next = c;
    c->prev = b;

    struct Step {
        S_PARTICLE_BLOCK* block;
        int index;
    };
    const Step steps[] = {{a, 0}, {b, 0}, {b, 1}, {c, 0}, {nullptr, 0}};
    for (const Step& s : steps) {
        // Starts with a block that is not in the chain, so the last step shows that a failed take
        // really writes null rather than leaving the variable alone.
        S_PARTICLE_BLOCK* out = root;
        std::uint8_t* record = takeRecord(a, &out);
        EXPECT_EQ(out, s.block);
        EXPECT_EQ(record, s.block ? recordAt(s.block, 32, s.index) : nullptr);
    }
    EXPECT_EQ(a->live, 1);
    EXPECT_EQ(b->live, 2);
    EXPECT_EQ(c->live, 1);
    EXPECT_EQ(takeRecord(nullptr, nullptr), nullptr);

    // Freed from the second block on: the first stays, now the chain's end.
    freeBlockChain(b);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(heap.live(), 2);
    EXPECT_EQ(root->splits, 0);
    EXPECT_EQ(root->freeBytes, 4096u);
    freeBlockChain(a);
    EXPECT_EQ(heap.live(), 1);
    destroyParticlePool(root);
}

TEST_F(ParticlePoolTest, TakeAndReleaseKeepBothListsLinked) {
    constexpr std::uint32_t kSize = 40;
    constexpr int kNone = -1;  // a take that finds the block full
    struct Op {
        char kind;  // 't' take (expecting index), 'r' release index
        int index;
    };
    struct Case {
        const char* name;
        std::vector<Op> ops;
        std::vector<int> freeList;
        std::vector<int> usedList;
    };
    // Both lists work as stacks: a taken record goes to the front of the used list, a released one
    // to the front of the free list. Last row: after taking 0 and 1 and releasing 0 the free list
    // is 0, 2, 3, so the next take returns 0 again and the used list becomes 0, 1.
    const std::vector<Case> cases = {
        {"fresh", {}, {0, 1, 2, 3}, {}},
        {"one taken", {{'t', 0}}, {1, 2, 3}, {0}},
        {"taken to the front", {{'t', 0}, {'t', 1}, {'t', 2}}, {3}, {2, 1, 0}},
        {"full", {{'t', 0}, {'t', 1}, {'t', 2}, {'t', 3}, {'t', kNone}}, {}, {3, 2, 1, 0}},
        {"middle released", {{'t', 0}, {'t', 1}, {'t', 2}, {'t', 3}, {'r', 1}}, {1}, {3, 2, 0}},
        {"head released", {{'t', 0}, {'t', 1}, {'t', 2}, {'r', 2}}, {2, 3}, {1, 0}},
        {"tail released", {{'t', 0}, {'t', 1}, {'t', 2}, {'r', 0}}, {0, 3}, {2, 1}},
        {"all released",
         {{'t', 0}, {'t', 1}, {'t', 2}, {'t', 3}, {'r', 0}, {'r', 1}, {'r', 2}, {'r', 3}},
         {3, 2, 1, 0},
         {}},
        {"released one comes back first", {{'t', 0}, {'t', 1}, {'r', 0}, {'t', 0}}, {2, 3}, {0, 1}},
    };
    const RecordTemplate t = makeTemplate(kSize);
    std::uint16_t templateState = 0;
    std::memcpy(&templateState, t.data() + 6, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S_PARTICLE_BLOCK* block = createStandaloneBlock(&heap, t.data(), 4);
        ASSERT_NE(block, nullptr);
        std::vector<bool> released(4, false);
        for (const Op& op : c.ops) {
            if (op.kind == 't') {
                S_PARTICLE_BLOCK* out = nullptr;
                std::uint8_t* r = takeRecord(block, &out);
                EXPECT_EQ(r, op.index == kNone ? nullptr : recordAt(block, kSize, op.index));
                EXPECT_EQ(out, op.index == kNone ? nullptr : block);
            } else {
                releaseRecord(block, recordAt(block, kSize, op.index));
                released[op.index] = true;
            }
        }
        EXPECT_EQ(listOf(block, block->freeList, kSize), c.freeList);
        EXPECT_EQ(listOf(block, block->usedList, kSize), c.usedList);
        EXPECT_EQ(block->live, c.usedList.size());
        for (int i = 0; i < 4; ++i) {
            const bool used =
                std::find(c.usedList.begin(), c.usedList.end(), i) != c.usedList.end();
            // Being in use is tested first because a record can be both released and taken again.
            // A record that was not touched still has the template's state word: initialising does
            // not set it to 0.
            const std::uint16_t expected = used          ? kParticleRecordInUse
                                           : released[i] ? 0
                                                         : templateState;
            EXPECT_EQ(recordState(recordAt(block, kSize, i)), expected) << i;
        }
        freeBlock(block);
    }
}

TEST_F(ParticlePoolTest, ResetBlockChainFreesEveryRecordAndKeepsTheirContents) {
    constexpr std::uint32_t kSize = 40;
    const RecordTemplate t = makeTemplate(kSize);
    S_PARTICLE_BLOCK* a = createStandaloneBlock(&heap, t.data(), 3);
    S_PARTICLE_BLOCK* b = createStandaloneBlock(&heap, t.data(), 2);
    ASSERT_TRUE(a && b);
    a->next = b;
    b->prev = a;
    for (int i = 0; i < 5; ++i) {
        std::uint8_t* r = takeRecord(a, nullptr);
        ASSERT_NE(r, nullptr);
        // Byte 32 lies behind the template and the links, so neither taking nor releasing writes
        // it. The takes go through a first and then b, so the marks run from 0x10 to 0x14 across
        // both blocks.
        r[32] = static_cast<std::uint8_t>(0x10 + i);  // the particle's own bytes
    }
    releaseRecord(a, recordAt(a, kSize, 1));
    // The element size has to be passed in, because the block header does not store it and the
    // free list is rebuilt by stepping from record to record.
    resetBlockChain(a, kSize);
    // A reset leaves the state words alone: records that were in use still say 7 although they are
    // now on the free list, and the one released before says 0. After a reset the lists tell which
    // records are free, not the state words.
    const std::vector<int> states[] = {{kParticleRecordInUse, 0, kParticleRecordInUse},
                                       {kParticleRecordInUse, kParticleRecordInUse}};
    const std::vector<int> allFree[] = {{0, 1, 2}, {0, 1}};
    S_PARTICLE_BLOCK* blocks[] = {a, b};
    int taken = 0;
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        S_PARTICLE_BLOCK* block = blocks[k];
        EXPECT_EQ(block->live, 0);
        EXPECT_EQ(block->usedList, nullptr);
        EXPECT_EQ(listOf(block, block->freeList, kSize), allFree[k]);
        for (int i = 0; i < block->capacity; ++i, ++taken) {
            const std::uint8_t* r = recordAt(block, kSize, i);
            EXPECT_EQ(recordState(r), states[k][i]);
            EXPECT_EQ(r[32], 0x10 + taken);
        }
    }
    // The chain itself survives a reset, so the blocks can be filled again and still be freed
    // together below.
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->prev, a);
    freeBlockChain(a);
}

// ---- a random run against a model

struct PoolModelBlock {
    S_PARTICLE_BLOCK* block;
    std::size_t offset;
    std::size_t bytes;
};

// Walks a subtree, checking its invariants; collects the parts in use. Returns its free bytes.
std::uint64_t poolCheckSubtree(S_PARTICLE_BLOCK* root, S_PARTICLE_BLOCK* block, unsigned order,
                               bool isRoot, std::vector<PoolModelBlock>* used,
                               std::ostringstream* errors) {
    const std::size_t at = offsetOf(root, block);
    // A wrong order or size ends the walk at this block, because the places of its children are
    // computed from the order and would lead to arbitrary memory.
    if (block->order != order || block->size != (std::uint32_t{1} << order)) {
        *errors << "block at " << at << ": order " << int{block->order} << ", expected " << order;
        return 0;
    }
    // The first test has to come first: for an order below 10 the unsigned subtraction would wrap
    // to a huge limit and let any number of splits pass.
    if (order < 10 || block->splits > order - 10) {
        *errors << "block at " << at << " smaller than 1024 (splits " << int{block->splits} << ")";
        return 0;
    }
    if (particleBlockIsRoot(block) != isRoot || (block->flags & PARTICLE_BLOCK_STANDALONE) != 0) {
        *errors << "block at " << at << ": flags " << block->flags;
    }
    const std::size_t own = std::size_t{1} << (order - block->splits);
    const bool inUse = particleBlockInUse(block);
    // Free bytes are counted anew from below: the own part if it is free, plus whatever each child
    // returns. A 4096 root split twice with only its own part in use gives 0 + 2048 + 1024 = 3072.
    std::uint64_t free = inUse ? 0 : own;
    if (inUse) used->push_back({block, at, own});
    for (unsigned level = 1; level <= block->splits; ++level) {
        // The child's place is computed here independently and then compared with
        // particleBlockChild, and the way back is checked through particleBlockParent.
        auto* child = reinterpret_cast<S_PARTICLE_BLOCK*>(bytesOf(block) +
                                                          (std::size_t{1} << (order - level)));
        if (particleBlockChild(block, level) != child || particleBlockParent(child) != block) {
            *errors << "child " << level << " of block at " << at << " misplaced";
        }
        free += poolCheckSubtree(root, child, order - level, false, used, errors);
    }
    if (!inUse && block->splits > 0) {
        const S_PARTICLE_BLOCK* last = particleBlockChild(block, block->splits);
        // A free own part next to a wholly free last child should already have been merged. If it
        // stays split, freeBytes is still right, but a larger request could be refused although
        // the room is there.
        if (last->splits == 0 && !particleBlockInUse(last)) {
            *errors << "block at " << at << " left its free last child unmerged";
        }
    }
    if (block->freeBytes != free) {
        *errors << "block at " << at << ": freeBytes " << block->freeBytes << ", recount " << free;
    }
    return free;
}

// The pool can serve 2^order bytes exactly when an aligned region of that size holds no block
// in use.
bool poolModelHasRoom(const std::vector<PoolModelBlock>& live, std::size_t poolBytes,
                      unsigned order) {
    const std::size_t span = std::size_t{1} << order;
    for (std::size_t r = 0; r + span <= poolBytes; r += span) {
        // Two half-open ranges overlap when each starts before the other ends. With 1024 bytes in
        // use at offset 0 of a 4096 pool, order 11 finds the range at 2048 clear, while order 12
        // has only the whole pool to try and finds no room.
        const bool clear = std::none_of(live.begin(), live.end(), [&](const PoolModelBlock& b) {
            return b.offset < r + span && r < b.offset + b.bytes;
        });
        if (clear) return true;
    }
    return false;
}

unsigned poolModelOrder(std::size_t bytes) {
    // Starts at the smallest order, so a request of 0 bytes still gives a 1024 block.
    unsigned n = 10;
    while ((std::size_t{1} << n) < bytes + kHeader) ++n;
    return n;
}

TEST_F(ParticlePoolTest, RandomAllocationsAndFreesMatchAModel) {
    constexpr unsigned kPoolOrder = 16;
    constexpr std::size_t kPoolBytes = std::size_t{1} << kPoolOrder;
    S_PARTICLE_BLOCK* root = createParticlePool(&heap, kPoolBytes);
    ASSERT_NE(root, nullptr);
    std::mt19937 rng(20240611u);
    std::vector<PoolModelBlock> live;
    int served = 0;
    int refused = 0;
    int chains = 0;
    auto check = [&](int step) {
        std::ostringstream errors;
        std::vector<PoolModelBlock> used;
        poolCheckSubtree(root, root, kPoolOrder, true, &used, &errors);
        std::vector<std::pair<std::size_t, std::size_t>> treeParts;
        std::vector<std::pair<std::size_t, std::size_t>> modelParts;
        for (const PoolModelBlock& b : used) treeParts.emplace_back(b.offset, b.bytes);
        for (const PoolModelBlock& b : live) modelParts.emplace_back(b.offset, b.bytes);
        std::sort(treeParts.begin(), treeParts.end());
        std::sort(modelParts.begin(), modelParts.end());
        // Both lists are sorted by offset first, because the walk finds blocks in tree order while
        // the model holds them in the order they were served.
        if (treeParts != modelParts) errors << "blocks in use differ from the model";
        const std::string text = errors.str();
        EXPECT_TRUE(text.empty()) << "step " << step << ": " << text;
        return text.empty();
    };
    for (int step = 0; step < 4000; ++step) {
        // Slightly more steps allocate than free, so the pool tends towards full and requests get
        // refused as well as served.
        if (live.empty() || rng() % 100 < 55) {
            // The upper limit is itself random, from 1024 to 32768, which favours small requests.
            // A request close to the top plus the header passes 32768 and needs the whole pool of
            // order 16.
            const std::size_t bytes = rng() % (std::size_t{1} << (10 + rng() % 6));
            const unsigned order = poolModelOrder(bytes);
            // Must be asked before the allocation, which changes what is in use. The pool has to
            // agree both ways: it may not refuse when there is room, nor serve when there is none.
            const bool room = poolModelHasRoom(live, kPoolBytes, order);
            S_PARTICLE_BLOCK* block = allocateFromPool(root, bytes);
            ASSERT_EQ(block != nullptr, room) << "step " << step << ": " << bytes << " bytes";
            if (block != nullptr) {
                const std::size_t own = std::size_t{1} << order;
                ASSERT_EQ(ownBytes(block), own) << "step " << step;
                // Each block lies at a multiple of its own size, which is what lets the model look
                // at aligned ranges only.
                ASSERT_EQ(offsetOf(root, block) % own, 0u) << "step " << step;
                // Its owner writes over everything after the tree's words.
                std::memset(bytesOf(block) + 12, 0xCD, own - 12);
                live.push_back({block, offsetOf(root, block), own});
                ++served;
            } else {
                ++refused;
            }
        } else if (rng() % 4 == 0) {
            // A chain of up to three blocks, freed together.
            const std::size_t n = std::min<std::size_t>(live.size(), 1 + rng() % 3);
            std::vector<S_PARTICLE_BLOCK*> chain;
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t pick = rng() % live.size();
                chain.push_back(live[pick].block);
                // Removed as soon as it is picked, so the same block cannot enter the chain twice.
                live.erase(live.begin() + static_cast<std::ptrdiff_t>(pick));
            }
            for (std::size_t i = 0; i < n; ++i) {
                // Both ends must be set explicitly, as the links still hold the 0xCD fill and
                // following them would leave the pool.
                chain[i]->prev = i > 0 ? chain[i - 1] : nullptr;
                chain[i]->next = i + 1 < n ? chain[i + 1] : nullptr;
            }
            freeBlockChain(chain[0]);
            ++chains;
        } else {
            const std::size_t pick = rng() % live.size();
            freeBlock(live[pick].block);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(pick));
        }
        // Checking after each step names the first operation that breaks the tree, before later
        // ones cover its traces.
        ASSERT_TRUE(check(step));
    }
    // The run must have reached full and fragmented states.
    EXPECT_GT(served, 1000);
    EXPECT_GT(refused, 50);
    EXPECT_GT(chains, 50);
    while (!live.empty()) {
        // Emptying the pool step by step with the same check shows that whatever shape the run
        // left behind merges back into one root block.
        freeBlock(live.back().block);
        live.pop_back();
        ASSERT_TRUE(check(-1));
    }
    EXPECT_EQ(root->splits, 0);
    EXPECT_EQ(root->freeBytes, kPoolBytes);
    EXPECT_FALSE(particleBlockInUse(root));
    destroyParticlePool(root);
}

TEST_F(ParticlePoolTest, TwoThreadsAllocateAndFreeOnOnePool) {
    constexpr std::size_t kPoolBytes = std::size_t{1} << 16;
    S_PARTICLE_BLOCK* root = createParticlePool(&heap, kPoolBytes);
    ASSERT_NE(root, nullptr);
    const RecordTemplate t = makeTemplate(48);
    std::atomic<int> ready{0};
    // One per thread, written by that thread alone and read after both joins, so the counters need
    // no lock.
    struct Result {
        int served = 0;
        int overwritten = 0;
    };
    auto work = [&](std::uint8_t mark, unsigned seed, Result* result) {
        std::mt19937 rng(seed);
        std::vector<S_PARTICLE_BLOCK*> mine;
        // Each thread's records hold its mark; another thread writing there would show.
        auto release = [&](std::size_t i) {
            S_PARTICLE_BLOCK* block = mine[i];
            std::uint8_t* first = particleBlockRecords(block);
            // The range runs to the end of the own part. Size and splits may be read here without
            // the lock because a block's own part keeps its extent while it is in use.
            if (!std::all_of(first, bytesOf(block) + ownBytes(block),
                             [mark](std::uint8_t b) { return b == mark; })) {
                ++result->overwritten;
            }
            // Must follow the check: once freed, the memory can be handed to the other thread,
            // which would write its own mark there.
            freeBlock(block);
            mine.erase(mine.begin() + static_cast<std::ptrdiff_t>(i));
        };
        ready.fetch_add(1);
        while (ready.load() < 2) std::this_thread::yield();
        for (int i = 0; i < 2000; ++i) {
            // A thread holds at most 6 blocks. The largest request, 2999 bytes plus the header,
            // takes 4096, so both threads together use no more than 49152 of the 65536 bytes.
            if (mine.size() < 6 && (mine.empty() || rng() % 2 == 0)) {
                S_PARTICLE_BLOCK* block = allocateFromPool(root, rng() % 3000);
                if (block == nullptr) continue;
                // Refusal would mean the block is smaller than promised, so it counts as an error
                // too. Even the smallest own part, 1024 bytes, has room for 20 records of 48
                // bytes.
                if (!initRecordsBySize(block, t.data())) ++result->overwritten;
                // The mark covers the records just initialised, links included. That is harmless
                // here: freeing the block does not walk its records.
                std::memset(particleBlockRecords(block), mark, ownBytes(block) - kHeader);
                mine.push_back(block);
                ++result->served;
            } else {
                release(rng() % mine.size());
            }
        }
        while (!mine.empty()) release(mine.size() - 1);
    };
    Result results[2];
    std::thread first(work, std::uint8_t{0xA1}, 1u, &results[0]);
    std::thread second(work, std::uint8_t{0xB2}, 2u, &results[1]);
    // Both threads use the root, the template and the ready counter by reference, so they must
    // have ended before the results are read and the pool is destroyed.
    first.join();
    second.join();
    for (const Result& r : results) {
        EXPECT_GT(r.served, 100);
        EXPECT_EQ(r.overwritten, 0);
    }
    // With both threads done and all blocks returned, the tree must be one free block again. A
    // lost update to a free count or a missed merge would remain visible here.
    EXPECT_EQ(root->splits, 0);
    EXPECT_EQ(root->freeBytes, kPoolBytes);
    EXPECT_FALSE(particleBlockInUse(root));
    destroyParticlePool(root);
}

}  // namespace
}  // namespace mgfx
