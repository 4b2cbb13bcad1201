// Offset-range allocation: a sub-allocator of aligned ranges inside one fixed range of offsets,
// and a pool that splits a range into several of them.
//
// Offsets, not memory: the owner maps them onto whatever storage the range stands for. Each
// range, free or handed out, has one descriptor from a fixed array taken from the owner's
// allocator; the ranges tile [base, base + size) below an end sentinel, and two free ranges
// are never neighbours after a free. A sub-allocator or pool is used by one thread at a time.
#pragma once

#include <cstdint>

namespace mgfx {
class IMemoryAllocator;
}

// One range. requested is what the caller asked for; 0 marks a free range (and the sentinel).
struct SubOffsetBlock {
    std::uint32_t offset;
    std::uint32_t size;
    std::uint32_t requested;
    SubOffsetBlock* higher;  // neighbour at the next higher offset (null above the sentinel)
    SubOffsetBlock* lower;   // neighbour at the next lower offset (null below the lowest)
    SubOffsetBlock* previousFree;
    SubOffsetBlock* nextFree;
    SubOffsetBlock* nextSpare;
};

class SubOffsetAllocator {
public:
    SubOffsetAllocator() = default;
    // Gives the descriptor array back when it is still held.
    virtual ~SubOffsetAllocator();
    SubOffsetAllocator(const SubOffsetAllocator&) = delete;
    SubOffsetAllocator& operator=(const SubOffsetAllocator&) = delete;

    // Room for maxRanges ranges (maxRanges + 1 descriptors with the sentinel), then reset. A
    // previous array goes back first. False, leaving the allocator empty, without an allocator,
    // for maxRanges below 1, a range that passes offset 0xFFFFFFFF, or when the array cannot
    // be had.
    bool setup(std::uint32_t base, std::uint32_t size, mgfx::IMemoryAllocator* allocator,
               std::int32_t maxRanges);
    // One free range over the whole range; everything handed out before is forgotten.
    void reset();
    // First fit from the top of a free range; the range answered may be larger than size (it
    // runs to the free range's end). alignment is a power of two. Null when nothing fits, for
    // size 0 and for another alignment.
    SubOffsetBlock* allocateHigh(std::uint32_t size, std::uint32_t alignment);
    // First fit from the bottom of a free range, ending at or below limit. Null when nothing
    // fits, when two spare descriptors cannot be had, for size 0, for an alignment that is not
    // a power of two, and when limit is below size.
    SubOffsetBlock* allocateLow(std::uint32_t size, std::uint32_t alignment, std::uint32_t limit);
    // Gives a range back, merging it with free neighbours. Anything but a range this allocator
    // handed out (null, a free range, the sentinel, a foreign descriptor) is ignored.
    void free(SubOffsetBlock* block);
    // Gives the array back; every field but the base becomes 0.
    void release();

    std::uint32_t getLargestFree() const;
    std::uint32_t getUsed() const;  // sum of the sizes of the ranges handed out
    std::int32_t getAllocatedCount() const;
    std::uint32_t getSize() const { return m_size; }
    std::uint32_t getBase() const { return m_base; }
    // True when the block's offset lies in [base, base + size).
    bool contains(const SubOffsetBlock* block) const;

    // The lists, for checks: the sentinel heads the address list (walk it through lower).
    const SubOffsetBlock* top() const { return m_top; }
    const SubOffsetBlock* freeList() const { return m_free; }
    const SubOffsetBlock* spareList() const { return m_spare; }
    const SubOffsetBlock* descriptors() const { return m_descriptors; }
    std::int32_t usedDescriptors() const { return m_used; }
    std::int32_t descriptorCapacity() const { return m_capacity; }

private:
    bool owns(const SubOffsetBlock* block) const;
    bool canTake(int count) const;
    SubOffsetBlock* takeDescriptor();
    void giveBack(SubOffsetBlock* block);
    void pushFree(SubOffsetBlock* block);
    void unlinkFree(SubOffsetBlock* block);
    static void unlinkAddress(SubOffsetBlock* block);

    std::uint32_t m_base = 0;
    std::uint32_t m_size = 0;
    std::int32_t m_used = 0;      // descriptors taken from the array since the last reset
    std::int32_t m_capacity = 0;  // maximum ranges + 1
    SubOffsetBlock* m_descriptors = nullptr;
    SubOffsetBlock* m_top = nullptr;
    SubOffsetBlock* m_free = nullptr;
    SubOffsetBlock* m_spare = nullptr;
    mgfx::IMemoryAllocator* m_allocator = nullptr;
};

// One sub-allocator of a pool: its range size, its maximum number of ranges and a word the
// pool carries without using it.
struct OffsetPoolEntry {
    std::uint32_t size;
    std::uint32_t maxRanges;
    std::uint32_t word;
};

constexpr std::uint32_t kOffsetPoolMaxEntries = 8;

struct OffsetPoolTable {
    std::uint32_t count;
    OffsetPoolEntry entries[kOffsetPoolMaxEntries];
};

// Sub-allocators over consecutive ranges from offset 0, in table order. Allocations come from
// the first; every allocation and free is told to the allocation tracker.
class OffsetPool {
public:
    static constexpr std::uint32_t kValidMark = 0xABCD;

    OffsetPool() = default;
    ~OffsetPool() { release(); }
    OffsetPool(const OffsetPool&) = delete;
    OffsetPool& operator=(const OffsetPool&) = delete;

    // Releases a previous set-up first. False (with nothing kept) for a count of 0 or above
    // kOffsetPoolMaxEntries, ranges past offset 0xFFFFFFFF, or when a sub-allocator cannot be
    // set up. value is carried, never used.
    bool setup(const OffsetPoolTable& table, mgfx::IMemoryAllocator* allocator,
               std::uint32_t value);
    SubOffsetBlock* allocateHigh(std::uint32_t size, std::uint32_t alignment);
    SubOffsetBlock* allocateLow(std::uint32_t size, std::uint32_t alignment, std::uint32_t limit);
    // To the sub-allocator that holds the block's offset.
    void free(SubOffsetBlock* block);
    // The first sub-allocator whose range contains the block's offset; 0 when none does.
    std::int32_t findAllocatorIndex(const SubOffsetBlock* block) const;
    // 0 for an index outside the pool.
    std::uint32_t getBase(std::int32_t index) const;
    bool isValid() const { return m_mark == kValidMark; }
    void release();

    std::int32_t getCount() const { return m_count; }
    // Null for an index outside the pool.
    SubOffsetAllocator* getAllocator(std::int32_t index) const;
    std::uint32_t getValue() const { return m_value; }

private:
    SubOffsetBlock* finishAllocation(SubOffsetBlock* block);

    std::uint32_t m_mark = 0;
    std::int32_t m_count = 0;
    SubOffsetAllocator* m_allocators = nullptr;
    mgfx::IMemoryAllocator* m_allocator = nullptr;
    std::uint32_t m_value = 0;
};

// The two pools of a paired set-up, each from its global table.
struct OffsetPoolPairConfig {
    struct Pool {
        mgfx::IMemoryAllocator* allocator;
        std::uint32_t value;
        std::uint32_t totalSize;
        std::uint32_t totalRanges;
    };
    Pool pools[2];
};

// The global table of pool 0 or 1 (one entry each until changed).
OffsetPoolTable& offsetPoolTable(int which);
// Replaces the first entry of each global table by what is left of the totals (size and ranges
// minus the other entries'), then sets up pools[i] from table i with its allocator and value.
// False with the tables unchanged when the other entries of a table need more than its totals;
// false with neither pool set up when a pool cannot be set up.
bool setupOffsetPoolPair(const OffsetPoolPairConfig& config, OffsetPool pools[2]);
