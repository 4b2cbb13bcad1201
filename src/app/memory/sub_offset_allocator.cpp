// The offset sub-allocator, the offset pool and the paired pool set-up.
#include "app/memory/sub_offset_allocator.h"

#include <cstddef>
#include <new>

#include "app/memory/allocation_tracker.h"
#include "system/mgfx/allocator.h"

namespace suballoc_impl {
namespace {

// Hands out aligned ranges of 32-bit offsets and merges them again when they are freed; only the
// descriptors that record the ranges occupy memory. Every range sits on an address-ordered list
// running down from a sentinel, free ranges are also on a free list, and descriptors left over
// after a merge wait on a spare list. An allocation splits a free range and a free joins it to its
// neighbours, so the lists must be changed together. OffsetPool lays several sub-allocators end to
// end, allocates from the first and reports to the tracker. The paired set-up sizes the first
// entry of two global tables before building both pools.
constexpr mgfx::S_ALLOCATION_INFO kDescriptorInfo{1, 0};
// Sums are made in 64 bits and must stay below this, because the end offset itself is stored in
// the sentinel's 32-bit field.
constexpr std::uint64_t kOffsetLimit = std::uint64_t{1} << 32;

// Clearing the lowest set bit leaves nothing only for a power of two: 8 & 7 is 0, but 12 & 11 is
// 8. Zero is excluded separately since 0 & anything is 0 too.
bool isPowerOfTwo(std::uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

// Free: a range nobody asked for, of non-zero size (so never the sentinel).
bool isFreeRange(const SubOffsetBlock* block) {
    return block != nullptr && block->requested == 0 && block->size != 0;
}

}  // namespace
}  // namespace suballoc_impl

// ---- SubOffsetAllocator ----------------------------------------------------------------------

SubOffsetAllocator::~SubOffsetAllocator() { release(); }

bool SubOffsetAllocator::setup(std::uint32_t base, std::uint32_t size,
                               mgfx::IMemoryAllocator* allocator, std::int32_t maxRanges) {
    release();
    // Set before the checks, so the base is kept even when the set-up fails.
    m_base = base;
    if (!allocator || maxRanges < 1 || std::uint64_t{base} + size >= suballoc_impl::kOffsetLimit)
        return false;
    // One descriptor more than the ranges, for the sentinel.
    const std::size_t count = static_cast<std::size_t>(maxRanges) + 1;
    void* memory =
        allocator->allocate(count * sizeof(SubOffsetBlock), &suballoc_impl::kDescriptorInfo);
    if (!memory) return false;
    m_size = size;
    m_capacity = static_cast<std::int32_t>(count);
    m_allocator = allocator;
    m_descriptors = static_cast<SubOffsetBlock*>(memory);
    // The array arrives as raw memory, so each descriptor is constructed in place before reset
    // assigns to it.
    for (std::size_t i = 0; i < count; ++i) new (&m_descriptors[i]) SubOffsetBlock{};
    reset();
    return true;
}

// Rebuilds the two starting descriptors: with base 0x100 and size 0x400 the sentinel stands at
// 0x500 above one free range. The others need no clearing, as each is overwritten when taken.
// Blocks handed out earlier must not be freed afterwards, because their descriptors are reused for
// new ranges.
void SubOffsetAllocator::reset() {
    if (!m_descriptors) return;
    SubOffsetBlock* sentinel = &m_descriptors[0];
    SubOffsetBlock* whole = &m_descriptors[1];
    *sentinel = SubOffsetBlock{m_base + m_size, 0, 0, nullptr, whole, nullptr, nullptr, nullptr};
    *whole = SubOffsetBlock{m_base, m_size, 0, sentinel, nullptr, nullptr, nullptr, nullptr};
    m_top = sentinel;
    m_free = whole;
    m_spare = nullptr;
    m_used = 2;
}

// The array goes back before the allocator pointer is cleared. A second call finds no array and
// frees nothing.
void SubOffsetAllocator::release() {
    if (m_descriptors && m_allocator) m_allocator->free(m_descriptors);
    m_size = 0;
    m_used = 0;
    m_capacity = 0;
    m_descriptors = nullptr;
    m_top = nullptr;
    m_free = nullptr;
    m_spare = nullptr;
    m_allocator = nullptr;
}

bool SubOffsetAllocator::owns(const SubOffsetBlock* block) const {
    if (!block || !m_descriptors) return false;
    // Compared as integers, because ordering pointers into unrelated arrays is unspecified.
    const auto first = reinterpret_cast<std::uintptr_t>(m_descriptors);
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    if (at < first) return false;
    const std::uintptr_t distance = at - first;
    // The remainder rejects an address inside a descriptor, and m_used, not the capacity, rejects
    // slots never taken since the last reset.
    return distance % sizeof(SubOffsetBlock) == 0 &&
           distance / sizeof(SubOffsetBlock) < static_cast<std::uintptr_t>(m_used);
}

bool SubOffsetAllocator::canTake(int count) const {
    int available = m_capacity - m_used;
    // The walk stops as soon as enough are found, so a long spare list costs little.
    for (const SubOffsetBlock* s = m_spare; s && available < count; s = s->nextSpare) ++available;
    return available >= count;
}

SubOffsetBlock* SubOffsetAllocator::takeDescriptor() {
    // Untouched array slots are used up before spares. A spare still carries its old nextSpare
    // link, so the caller overwrites or gives back what it gets.
    if (m_used < m_capacity) return &m_descriptors[m_used++];
    SubOffsetBlock* block = m_spare;
    if (block) m_spare = block->nextSpare;
    return block;
}

// Clearing the descriptor zeroes requested, so a repeated free of a merged block is ignored while
// the descriptor is spare.
void SubOffsetAllocator::giveBack(SubOffsetBlock* block) {
    *block = SubOffsetBlock{};
    block->nextSpare = m_spare;
    m_spare = block;
}

// New entries go to the head, so first fit follows the order of the free list, not that of the
// offsets.
void SubOffsetAllocator::pushFree(SubOffsetBlock* block) {
    block->previousFree = nullptr;
    block->nextFree = m_free;
    if (m_free) m_free->previousFree = block;
    m_free = block;
}

void SubOffsetAllocator::unlinkFree(SubOffsetBlock* block) {
    if (block->previousFree) {
        block->previousFree->nextFree = block->nextFree;
    } else {
        m_free = block->nextFree;
    }
    if (block->nextFree) block->nextFree->previousFree = block->previousFree;
    block->previousFree = nullptr;
    block->nextFree = nullptr;
}

// Joins the two neighbours to each other. Offsets and sizes are left to the caller, who must
// already have given the range to a neighbour.
void SubOffsetAllocator::unlinkAddress(SubOffsetBlock* block) {
    if (block->higher) block->higher->lower = block->lower;
    if (block->lower) block->lower->higher = block->higher;
    block->higher = nullptr;
    block->lower = nullptr;
}

// Places the range at the end of a free range and rounds its start down. With a free range ending
// at 0x500, size 0x90 and alignment 0x40, the start is 0x470 rounded to 0x440 and the span handed
// out is 0xC0.
SubOffsetBlock* SubOffsetAllocator::allocateHigh(std::uint32_t size, std::uint32_t alignment) {
    if (size == 0 || !suballoc_impl::isPowerOfTwo(alignment)) return nullptr;
    const std::uint32_t mask = ~(alignment - 1);
    for (SubOffsetBlock* q = m_free; q; q = q->nextFree) {
        // Also keeps end - size from wrapping below the range.
        if (q->size < size) continue;
        // A free range always has a higher neighbour, if only the sentinel, so its offset marks
        // the end.
        const std::uint32_t end = q->higher->offset;
        const std::uint32_t start = (end - size) & mask;
        const std::uint32_t span = end - start;
        // Rounding down may have moved the start below the range.
        if (q->size < span) continue;
        if (q->size > span) {
            if (SubOffsetBlock* p = takeDescriptor()) {
                // Carved from the top of q, which stays free.
                q->size -= span;
                *p = SubOffsetBlock{start, span, size, q->higher, q, nullptr, nullptr, nullptr};
                // The old neighbour is relinked first, while q->higher still points to it.
                q->higher->lower = p;
                q->higher = p;
                return p;
            }
            // No descriptor: the whole range, but only when its start is aligned.
            if ((q->offset & ~mask) != 0) continue;
        }
        unlinkFree(q);
        // Only requested takes the caller's figure; size keeps the whole range, so the slack comes
        // back with it on free.
        q->requested = size;
        return q;
    }
    return nullptr;
}

SubOffsetBlock* SubOffsetAllocator::allocateLow(std::uint32_t size, std::uint32_t alignment,
                                                std::uint32_t limit) {
    if (size == 0 || !suballoc_impl::isPowerOfTwo(alignment) || limit < size) return nullptr;
    const std::uint64_t mask = ~std::uint64_t{alignment - 1};
    // The highest aligned start that still ends by the limit. Being aligned itself, it also bounds
    // the rounded-up start of any range whose offset does not exceed it, so the offset is all that
    // needs testing below.
    const std::uint64_t highest = (std::uint64_t{limit} - size) & mask;
    SubOffsetBlock* r = m_free;
    std::uint64_t start = 0;
    for (; r; r = r->nextFree) {
        if (r->offset > highest || r->size < size) continue;
        // Done in 64 bits, as rounding up near the top of the offsets could pass 2^32.
        start = (std::uint64_t{r->offset} + alignment - 1) & mask;
        if (std::uint64_t{r->size} >= (start - r->offset) + size) break;
    }
    // Both descriptors are secured before anything changes, so a failure leaves the lists as they
    // were. Two are needed even when the fit turns out exact.
    if (!r || !canTake(2)) return nullptr;
    SubOffsetBlock* front = takeDescriptor();
    SubOffsetBlock* tail = takeDescriptor();
    // The gap below the aligned start. For a free range at 0x10 of size 0x100, size 0x20 and
    // alignment 0x40, the start is 0x40, the gap 0x30 and the rest above 0xB0.
    const auto pad = static_cast<std::uint32_t>(start - r->offset);

    if (pad == 0) {
        giveBack(front);
    } else if (suballoc_impl::isFreeRange(r->lower)) {
        // A free lower neighbour absorbs the gap, so no two free ranges end up side by side.
        r->lower->size += pad;
        giveBack(front);
    } else {
        *front = SubOffsetBlock{r->offset, pad, 0, r, r->lower, r->previousFree, r, nullptr};
        if (r->lower) r->lower->higher = front;
        r->lower = front;
        // The front piece enters the free list directly before r, keeping r's place in the search
        // order once r is unlinked.
        if (r->previousFree) {
            r->previousFree->nextFree = front;
        } else {
            m_free = front;
        }
        r->previousFree = front;
    }

    const std::uint32_t rest = r->size - pad - size;
    const auto begin = static_cast<std::uint32_t>(start);
    if (rest == 0) {
        giveBack(tail);
    } else if (suballoc_impl::isFreeRange(r->higher)) {
        // The higher neighbour grows downward, so its offset drops by as much as its size rises.
        r->higher->offset -= rest;
        r->higher->size += rest;
        giveBack(tail);
    } else {
        *tail = SubOffsetBlock{begin + size, rest, 0, r->higher, r, nullptr, nullptr, nullptr};
        r->higher->lower = tail;
        r->higher = tail;
        pushFree(tail);
    }

    // Must follow the linking of front and tail: front copies r's free links, and pushing the tail
    // may change them.
    unlinkFree(r);
    r->offset = begin;
    r->size = size;
    r->requested = size;
    return r;
}

void SubOffsetAllocator::free(SubOffsetBlock* block) {
    // A requested of 0 covers free ranges, spares and the sentinel alike, so freeing a block twice
    // in a row does nothing the second time.
    if (!owns(block) || block->requested == 0 || block == m_top) return;
    block->requested = 0;
    SubOffsetBlock* higher = block->higher;
    SubOffsetBlock* lower = block->lower;
    // Both answers are taken before any link or size changes.
    const bool higherFree = suballoc_impl::isFreeRange(higher);
    const bool lowerFree = suballoc_impl::isFreeRange(lower);
    if (!higherFree && !lowerFree) {
        pushFree(block);
    } else if (higherFree && !lowerFree) {
        // The higher range keeps its descriptor and its place in the free list and just extends
        // down over the block.
        higher->offset = block->offset;
        higher->size += block->size;
        unlinkAddress(block);
        giveBack(block);
    } else if (!higherFree) {
        // The lower range grows upward, so its offset stays.
        lower->size += block->size;
        unlinkAddress(block);
        giveBack(block);
    } else {
        // The higher descriptor takes all three: 0x40, 0x80 and 0x40 from offset 0 become one
        // range of 0x100. The lower one's offset and size must be read before giveBack clears
        // them.
        higher->offset = lower->offset;
        higher->size += block->size + lower->size;
        unlinkFree(lower);
        unlinkAddress(block);
        unlinkAddress(lower);
        giveBack(block);
        giveBack(lower);
    }
}

// Alignment is not considered, so a request of this size can still fail.
std::uint32_t SubOffsetAllocator::getLargestFree() const {
    std::uint32_t largest = 0;
    for (const SubOffsetBlock* q = m_free; q; q = q->nextFree) {
        if (q->size > largest) largest = q->size;
    }
    return largest;
}

std::uint32_t SubOffsetAllocator::getUsed() const {
    std::uint32_t used = 0;
    for (const SubOffsetBlock* b = m_top; b; b = b->lower) {
        if (b->requested != 0) used += b->size;
    }
    return used;
}

std::int32_t SubOffsetAllocator::getAllocatedCount() const {
    std::int32_t count = 0;
    for (const SubOffsetBlock* b = m_top; b; b = b->lower) {
        if (b->requested != 0) ++count;
    }
    return count;
}

// Looks at the offset only and says nothing about whether the block is in use. The sentinel, at
// base + size, falls outside.
bool SubOffsetAllocator::contains(const SubOffsetBlock* block) const {
    return block != nullptr && block->offset >= m_base &&
           std::uint64_t{block->offset} < std::uint64_t{m_base} + m_size;
}

// ---- OffsetPool --------------------------------------------------------------------------------

bool OffsetPool::setup(const OffsetPoolTable& table, mgfx::IMemoryAllocator* allocator,
                       std::uint32_t value) {
    release();
    if (!allocator || table.count == 0 || table.count > kOffsetPoolMaxEntries) return false;
    // Because the total stays below 2^32, the running 32-bit base further down cannot wrap.
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < table.count; ++i) total += table.entries[i].size;
    if (total >= suballoc_impl::kOffsetLimit) return false;

    void* memory = allocator->allocate(table.count * sizeof(SubOffsetAllocator),
                                       &suballoc_impl::kDescriptorInfo);
    if (!memory) return false;
    m_allocators = static_cast<SubOffsetAllocator*>(memory);
    m_count = static_cast<std::int32_t>(table.count);
    m_allocator = allocator;
    // All are constructed before any is set up, since release after a failure halfway destroys
    // every one of them.
    for (std::int32_t i = 0; i < m_count; ++i) new (&m_allocators[i]) SubOffsetAllocator;

    std::uint32_t base = 0;
    for (std::int32_t i = 0; i < m_count; ++i) {
        const OffsetPoolEntry& entry = table.entries[i];
        // The sub-allocator adds one for its sentinel, so the cap keeps that sum within a signed
        // 32-bit integer.
        const auto ranges = static_cast<std::int32_t>(
            entry.maxRanges > 0x7FFFFFFEu ? 0x7FFFFFFEu : entry.maxRanges);
        if (!m_allocators[i].setup(base, entry.size, allocator, ranges)) {
            release();
            return false;
        }
        base += entry.size;
    }
    m_value = value;
    // Set last, so isValid is true only once every sub-allocator is ready.
    m_mark = kValidMark;
    return true;
}

// After an allocation from the first sub-allocator (the pool has one).
SubOffsetBlock* OffsetPool::finishAllocation(SubOffsetBlock* block) {
    if (block) {
        allocationTracker().track(block, this);
    } else if (allocationTracker().getStopOnFailure()) {
        // The first sub-allocator's figures, for the one looking in the debugger.
        [[maybe_unused]] const std::uint32_t largest = m_allocators[0].getLargestFree();
        [[maybe_unused]] const std::uint32_t used = m_allocators[0].getUsed();
        [[maybe_unused]] const std::uint32_t size = m_allocators[0].getSize();
        stopInDebugger();
    }
    return block;
}

SubOffsetBlock* OffsetPool::allocateHigh(std::uint32_t size, std::uint32_t alignment) {
    // An unset pool has no first sub-allocator to ask; it answers null without involving the
    // tracker.
    if (m_count == 0) return nullptr;
    return finishAllocation(m_allocators[0].allocateHigh(size, alignment));
}

SubOffsetBlock* OffsetPool::allocateLow(std::uint32_t size, std::uint32_t alignment,
                                        std::uint32_t limit) {
    if (m_count == 0) return nullptr;
    return finishAllocation(m_allocators[0].allocateLow(size, alignment, limit));
}

void OffsetPool::free(SubOffsetBlock* block) {
    if (m_count == 0 || !block) return;
    // The index is looked up before the free, as a merge may clear the block's offset.
    m_allocators[findAllocatorIndex(block)].free(block);
    allocationTracker().untrack(block, this);
}

std::int32_t OffsetPool::findAllocatorIndex(const SubOffsetBlock* block) const {
    for (std::int32_t i = 0; i < m_count; ++i) {
        if (m_allocators[i].contains(block)) return i;
    }
    // A block outside every range goes to the first sub-allocator, which ignores descriptors it
    // does not own.
    return 0;
}

std::uint32_t OffsetPool::getBase(std::int32_t index) const {
    const SubOffsetAllocator* allocator = getAllocator(index);
    return allocator ? allocator->getBase() : 0;
}

SubOffsetAllocator* OffsetPool::getAllocator(std::int32_t index) const {
    return index >= 0 && index < m_count ? &m_allocators[index] : nullptr;
}

void OffsetPool::release() {
    if (m_allocators) {
        // Each destructor returns its own descriptor array, so they must run before the memory
        // holding the sub-allocators is freed.
        for (std::int32_t i = 0; i < m_count; ++i) m_allocators[i].~SubOffsetAllocator();
        m_allocator->free(m_allocators);
    }
    m_allocators = nullptr;
    m_count = 0;
    m_mark = 0;
}

// ---- Paired set-up -----------------------------------------------------------------------------

namespace suballoc_impl {
namespace {

OffsetPoolTable g_poolTables[2] = {{1, {{0, 0, 0}}}, {1, {{0, 0, 0}}}};

}  // namespace
}  // namespace suballoc_impl

OffsetPoolTable& offsetPoolTable(int which) {
    // Any value other than 0 selects the second table.
    return suballoc_impl::g_poolTables[which == 0 ? 0 : 1];
}

bool setupOffsetPoolPair(const OffsetPoolPairConfig& config, OffsetPool pools[2]) {
    std::uint32_t firstSize[2] = {};
    std::uint32_t firstRanges[2] = {};
    for (int p = 0; p < 2; ++p) {
        const OffsetPoolTable& table = suballoc_impl::g_poolTables[p];
        if (table.count == 0 || table.count > kOffsetPoolMaxEntries) return false;
        // Summed in 64 bits so that large entries cannot wrap and pass the check against the
        // totals.
        std::uint64_t otherSize = 0;
        std::uint64_t otherRanges = 0;
        // Starts at 1, so whatever an earlier call left in entry 0 does not count.
        for (std::uint32_t i = 1; i < table.count; ++i) {
            otherSize += table.entries[i].size;
            otherRanges += table.entries[i].maxRanges;
        }
        const OffsetPoolPairConfig::Pool& pool = config.pools[p];
        if (otherSize > pool.totalSize || otherRanges > pool.totalRanges) return false;
        // With a total of 0x1000 and other entries of 0x300 and 0x100, the first gets 0xC00. The
        // check above keeps the difference from going negative.
        firstSize[p] = pool.totalSize - static_cast<std::uint32_t>(otherSize);
        firstRanges[p] = pool.totalRanges - static_cast<std::uint32_t>(otherRanges);
    }
    // Written only after both tables have passed, so a failure in the second does not leave the
    // first changed.
    for (int p = 0; p < 2; ++p) {
        suballoc_impl::g_poolTables[p].entries[0].size = firstSize[p];
        suballoc_impl::g_poolTables[p].entries[0].maxRanges = firstRanges[p];
    }
    for (int p = 0; p < 2; ++p) {
        if (!pools[p].setup(suballoc_impl::g_poolTables[p], config.pools[p].allocator,
                            config.pools[p].value)) {
            // Releasing a pool that was never set up does nothing, so both can be released
            // whichever one failed. The new first entries stay in the tables.
            pools[0].release();
            pools[1].release();
            return false;
        }
    }
    return true;
}
