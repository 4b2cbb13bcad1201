// The particle storage pool: buddy blocks split in place and the blocks' record lists.
#include "gfx/effect/particle/particle_pool.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "system/mgfx/system.h"

namespace mgfx {
namespace {

constexpr S_ALLOCATION_INFO kPoolAllocationInfo{9, 0};
constexpr std::size_t kPoolAlignment = 16;
// The largest block, and also the cap on a request before the header is added, which keeps that
// sum from overflowing.
constexpr std::uint64_t kPoolMaxBytes = std::uint64_t{1} << kParticleBlockMaxOrder;
// The capacity of a block is stored in 16 bits, so a larger count would be cut off.
constexpr std::uint32_t kPoolMaxRecords = 0xFFFF;

// flags is read without the lock while walking to the root (other threads may change an
// ancestor's in-use bit meanwhile), so every access to it is atomic.
std::uint16_t poolFlags(const S_PARTICLE_BLOCK* block) {
    // atomic_ref needs a non-const object, hence the cast; the value is only loaded. Relaxed order
    // is enough, because the walk to the root needs just the root bit, which stays as it was set
    // when the header was written.
    return std::atomic_ref<std::uint16_t>(const_cast<S_PARTICLE_BLOCK*>(block)->flags)
        .load(std::memory_order_relaxed);
}

void poolSetFlags(S_PARTICLE_BLOCK* block, std::uint16_t flags) {
    // Stores the whole word, so a caller that read the flags earlier would undo a change made in
    // between. Changes to a shared block therefore belong under the pool's lock.
    std::atomic_ref<std::uint16_t>(block->flags).store(flags, std::memory_order_relaxed);
}

bool poolInUse(const S_PARTICLE_BLOCK* block) {
    return (poolFlags(block) & PARTICLE_BLOCK_IN_USE) != 0;
}

// Smallest n >= 10 with 2^n >= bytes; above the largest order when none fits.
unsigned poolOrderFor(std::uint64_t bytes) {
    // 1024 bytes or fewer give 10, and 1025 give 11.
    unsigned n = kParticleBlockMinOrder;
    while (n <= kParticleBlockMaxOrder && (std::uint64_t{1} << n) < bytes) ++n;
    return n;
}

// Works from any block of the pool, since it first climbs to the root; the head lies directly
// before the root's header.
S_PARTICLE_POOL* poolHeadOf(S_PARTICLE_BLOCK* block) {
    return reinterpret_cast<S_PARTICLE_POOL*>(
        reinterpret_cast<std::uint8_t*>(particleBlockRoot(block)) - kParticlePoolHeadSize);
}

// Starts a block with no children. The record fields and the chain links are not touched, so a
// block carved from used memory holds old bytes there until initRecords clears them.
void poolWriteHeader(S_PARTICLE_BLOCK* block, unsigned order, std::uint16_t flags,
                     std::uint32_t freeBytes, std::uint32_t size) {
    block->order = static_cast<std::uint8_t>(order);
    block->splits = 0;
    poolSetFlags(block, flags);
    block->freeBytes = freeBytes;
    block->size = size;
}

// While the last child is wholly free, take it back into the own part.
void poolMergeTrailing(S_PARTICLE_BLOCK* block) {
    // The last child lies right behind the own part and has the same size, so dropping it doubles
    // the own part. The own part must be free when this runs: its size comes from splits, and an
    // owner's block would grow unnoticed.
    while (block->splits > 0) {
        const S_PARTICLE_BLOCK* child = particleBlockChild(block, block->splits);
        if (child->splits != 0 || poolInUse(child)) break;
        --block->splits;
    }
}

std::uint32_t poolElementSize(const std::uint8_t* recordTemplate) {
    std::uint32_t elementSize = 0;
    // The record size is the first four bytes of the template. Copying them out puts no alignment
    // demand on the template.
    std::memcpy(&elementSize, recordTemplate, sizeof elementSize);
    return elementSize;
}

std::uint8_t* poolRecordLink(const std::uint8_t* record, std::size_t offset) {
    std::uint8_t* link = nullptr;
    // The links are pointers stored inside the record's bytes, copied because records of any size
    // may leave them unaligned.
    std::memcpy(&link, record + offset, sizeof link);
    return link;
}

void poolSetRecordLink(std::uint8_t* record, std::size_t offset, std::uint8_t* link) {
    std::memcpy(record + offset, &link, sizeof link);
}

void poolSetRecordState(std::uint8_t* record, std::uint16_t state) {
    std::memcpy(record + kParticleRecordStateOffset, &state, sizeof state);
}

// Links the block's records into its free list in address order.
void poolLinkFree(S_PARTICLE_BLOCK* block, std::uint32_t elementSize) {
    std::uint8_t* first = particleBlockRecords(block);
    // Rewrites the links of all records, those in use too, so the caller has to empty the used
    // list itself.
    for (std::uint32_t k = 0; k < block->capacity; ++k) {
        std::uint8_t* record = first + std::size_t{k} * elementSize;
        poolSetRecordLink(record, kParticleRecordPrevOffset,
                          k > 0 ? record - elementSize : nullptr);
        poolSetRecordLink(record, kParticleRecordNextOffset,
                          k + 1 < block->capacity ? record + elementSize : nullptr);
    }
    block->freeList = block->capacity > 0 ? first : nullptr;
}

void poolClearRecords(S_PARTICLE_BLOCK* block) {
    block->capacity = 0;
    block->live = 0;
    // The chain links go as well, so a block must be taken out of its chain before its records are
    // set up again.
    block->prev = nullptr;
    block->next = nullptr;
    block->freeList = nullptr;
    block->usedList = nullptr;
}

}  // namespace

// Every block leads up to one with the root bit, which pools and standalone blocks both set on
// their first block.
S_PARTICLE_BLOCK* particleBlockRoot(S_PARTICLE_BLOCK* block) {
    while ((poolFlags(block) & PARTICLE_BLOCK_ROOT) == 0) block = particleBlockParent(block);
    return block;
}

// A child lies as far behind its parent as it is long, so its own order is enough to find the way
// back. This must not be used on a root, which has only the pool head before it.
S_PARTICLE_BLOCK* particleBlockParent(S_PARTICLE_BLOCK* block) {
    return reinterpret_cast<S_PARTICLE_BLOCK*>(reinterpret_cast<std::uint8_t*>(block) -
                                               (std::size_t{1} << block->order));
}

// Level runs from 1 to splits. In a block of order 12, child 1 has 2048 bytes at offset 2048 and
// child 2 has 1024 bytes at offset 1024; the own part is what remains at the front.
S_PARTICLE_BLOCK* particleBlockChild(S_PARTICLE_BLOCK* block, unsigned level) {
    return reinterpret_cast<S_PARTICLE_BLOCK*>(reinterpret_cast<std::uint8_t*>(block) +
                                               (std::size_t{1} << (block->order - level)));
}

// Tells about the block's own part only; its children can be in use while this is false.
bool particleBlockInUse(const S_PARTICLE_BLOCK* block) { return poolInUse(block); }

bool particleBlockIsRoot(const S_PARTICLE_BLOCK* block) {
    return (poolFlags(block) & PARTICLE_BLOCK_ROOT) != 0;
}

S_PARTICLE_BLOCK* createParticlePool(IMemoryAllocator* allocator, std::size_t bytes) {
    if (allocator == nullptr) return nullptr;
    const unsigned order = poolOrderFor(bytes);
    if (order > kParticleBlockMaxOrder) return nullptr;
    // The size is rounded up to a power of two, so 5000 bytes give a pool of 8192. The root's
    // header comes out of that span, while the pool head is added to it.
    const std::size_t span = std::size_t{1} << order;
    // Zeroed, so that a record's bytes past its template are never left undefined.
    void* memory = allocator->allocateAlignedZeroed(span + kParticlePoolHeadSize, kPoolAlignment,
                                                    &kPoolAllocationInfo);
    if (memory == nullptr) return nullptr;
    CDX9CriticalSection* lock = createCriticalSection(getSystem());
    if (lock == nullptr) {
        allocator->free(memory);
        return nullptr;
    }
    new (memory) S_PARTICLE_POOL{lock, allocator, 1};
    auto* root =
        new (static_cast<std::uint8_t*>(memory) + kParticlePoolHeadSize) S_PARTICLE_BLOCK{};
    // Free bytes count the header too, here and in every block, so the numbers stay exact powers
    // of two.
    poolWriteHeader(root, order, PARTICLE_BLOCK_ROOT, static_cast<std::uint32_t>(span),
                    static_cast<std::uint32_t>(span));
    return root;
}

// Any block of the pool will do as the argument. All its blocks go at once and no lock is taken,
// so no other thread may still be using the pool.
void destroyParticlePool(S_PARTICLE_BLOCK* block) {
    if (block == nullptr) return;
    S_PARTICLE_POOL* head = poolHeadOf(block);
    // The lock pointer is stored in the memory about to be freed, so it has to be released first.
    if (head->useLock != 0) safeRelease(head->lock);
    head->allocator->free(head);
}

S_PARTICLE_BLOCK* allocateFromPool(S_PARTICLE_BLOCK* pool, std::size_t bytes) {
    if (pool == nullptr || bytes > kPoolMaxBytes) return nullptr;
    // The header takes room in the block, so a request for 1024 bytes already needs order 11.
    const unsigned order = poolOrderFor(std::uint64_t{bytes} + kParticleBlockHeaderSize);
    if (order > kParticleBlockMaxOrder) return nullptr;
    // The search starts at the root whichever block was passed. This climb runs before the lock is
    // taken, which is why the flags are read atomically.
    S_PARTICLE_BLOCK* root = particleBlockRoot(pool);
    S_PARTICLE_POOL* head = poolHeadOf(root);
    CScopedLock guard(head->useLock != 0 ? head->lock : nullptr);
    return allocateBlock(root, order);
}

// Finds a free part of exactly 2^order bytes in this block or below it. A block is its own part at
// the front plus one child for each split, and the handed-out own part is named by the block's
// header. A shared pool must be locked by the caller, and a null result has changed nothing.
S_PARTICLE_BLOCK* allocateBlock(S_PARTICLE_BLOCK* block, unsigned order) {
    if (block == nullptr || order < kParticleBlockMinOrder || order > kParticleBlockMaxOrder) {
        return nullptr;
    }
    const std::uint32_t bytes = std::uint32_t{1} << order;
    // A quick refusal. The free bytes may be spread over several small parts, so passing here does
    // not promise success. The order test also keeps the subtraction below from going under zero.
    if (block->freeBytes < bytes || block->order < order) return nullptr;
    // Splits that make the own part exactly 'bytes'.
    unsigned level = block->order - order;
    const std::uint16_t flags = poolFlags(block);
    const bool ownInUse = (flags & PARTICLE_BLOCK_IN_USE) != 0;
    if (block->splits == level && !ownInUse) {
        poolSetFlags(block, flags | PARTICLE_BLOCK_IN_USE);
        block->freeBytes -= bytes;
        return block;
    }
    // An own part in use cannot be split further, as its owner holds those bytes.
    if (block->splits < level && ownInUse) level = block->splits;  // only children can serve
    if (block->splits < level) {
        // The own part is free here. Order 10 from an unsplit block of order 12 makes child 1 with
        // 2048 bytes and child 2 with 1024, hands out the front 1024, and leaves 3072 free.
        while (block->splits < level) {
            ++block->splits;
            S_PARTICLE_BLOCK* child = particleBlockChild(block, block->splits);
            const unsigned childOrder = block->order - block->splits;
            const std::uint32_t span = std::uint32_t{1} << childOrder;
            poolWriteHeader(child, childOrder, 0, span, span);
        }
        poolSetFlags(block, flags | PARTICLE_BLOCK_IN_USE);
        block->freeBytes -= bytes;
        return block;
    }
    // Smallest child that is large enough first.
    for (; level >= 1; --level) {
        // The first level tried is a child of exactly the wanted order, if there is one; lower
        // levels are twice as large each time. Taking the small ones first keeps large parts
        // whole.
        S_PARTICLE_BLOCK* found = allocateBlock(particleBlockChild(block, level), order);
        if (found != nullptr) {
            // Done at each level on the way back, so every ancestor's count also covers what its
            // descendants gave away.
            block->freeBytes -= bytes;
            return found;
        }
    }
    return nullptr;
}

void freeBlock(S_PARTICLE_BLOCK* block) {
    if (block == nullptr) return;
    S_PARTICLE_POOL* head = poolHeadOf(block);
    CDX9CriticalSection* lock = head->useLock != 0 ? head->lock : nullptr;
    if (lock != nullptr) lock->enter();
    // Kept for the end of the function, where the block's own flags have already changed.
    const std::uint16_t flags = poolFlags(block);
    if ((flags & PARTICLE_BLOCK_IN_USE) == 0) {  // not handed out: nothing to give back
        if (lock != nullptr) lock->leave();
        return;
    }
    poolSetFlags(block, static_cast<std::uint16_t>(flags & ~PARTICLE_BLOCK_IN_USE));
    // Only the own part was handed out: a block of 4096 bytes with two splits returns 1024. This
    // must be worked out before the merge lowers splits, or the children's bytes would be counted
    // twice.
    const std::uint32_t bytes = block->size >> block->splits;
    block->freeBytes += bytes;
    poolMergeTrailing(block);

    if ((flags & PARTICLE_BLOCK_ROOT) == 0) {
        S_PARTICLE_BLOCK* current = block;
        S_PARTICLE_BLOCK* parent = particleBlockParent(block);
        if (current->splits == 0) {
            // Wholly free: while it is its parent's last child, the parent can take it back.
            while (parent->order == current->order + parent->splits && !poolInUse(parent)) {
                // The loop condition holds when the current block is its parent's last child and
                // the parent's own part is free, so this takes the current block back, and earlier
                // children with it while they are free too.
                poolMergeTrailing(parent);
                // A parent that still has children is not wholly free, and a root has no parent to
                // go on to. Its count is then raised by the loop below.
                if (parent->splits != 0 || particleBlockIsRoot(parent)) break;
                // The loop below starts above this block, so its count must be completed here. If
                // an order 10 child merges into an order 11 parent, that parent is set to 2048 and
                // the blocks above it gain the 1024 just freed.
                parent->freeBytes = std::uint32_t{1} << parent->order;
                current = parent;
                parent = particleBlockParent(parent);
            }
        }
        for (S_PARTICLE_BLOCK* above = parent;; above = particleBlockParent(above)) {
            above->freeBytes += bytes;
            if (particleBlockIsRoot(above)) break;
        }
    }

    if (lock != nullptr) lock->leave();
    if ((flags & (PARTICLE_BLOCK_ROOT | PARTICLE_BLOCK_STANDALONE)) ==
        (PARTICLE_BLOCK_ROOT | PARTICLE_BLOCK_STANDALONE)) {
        // A standalone block has its memory to itself, so freeing it also frees the head and
        // leaves the pointer dead. The root of a pool stays until destroyParticlePool.
        head->allocator->free(head);
    }
}

// Frees this block and those after it; a block before it stays and ends its chain here. The links
// are read before freeBlock, because a standalone block's memory is gone after it.
void freeBlockChain(S_PARTICLE_BLOCK* block) {
    while (block != nullptr) {
        S_PARTICLE_BLOCK* prev = block->prev;
        S_PARTICLE_BLOCK* next = block->next;
        if (prev != nullptr) prev->next = next;
        if (next != nullptr) next->prev = prev;
        block->prev = nullptr;
        block->next = nullptr;
        freeBlock(block);
        block = next;
    }
}

S_PARTICLE_BLOCK* createStandaloneBlock(IMemoryAllocator* allocator,
                                        const std::uint8_t* recordTemplate, std::uint32_t count) {
    if (allocator == nullptr || recordTemplate == nullptr) return nullptr;
    const std::uint32_t elementSize = poolElementSize(recordTemplate);
    if (elementSize < kParticleRecordHeaderSize || count == 0 || count > kPoolMaxRecords) {
        return nullptr;
    }
    // The product is made in 64 bits, as count times size can exceed 32 bits.
    const std::uint64_t recordBytes = std::uint64_t{count} * elementSize;
    if (recordBytes > kPoolMaxBytes) return nullptr;
    void* memory = allocator->allocateAlignedZeroed(
        static_cast<std::size_t>(recordBytes) + kParticleBlockHeaderSize + kParticlePoolHeadSize,
        kPoolAlignment, &kPoolAllocationInfo);
    if (memory == nullptr) return nullptr;
    new (memory) S_PARTICLE_POOL{nullptr, allocator, 0};
    auto* block =
        new (static_cast<std::uint8_t*>(memory) + kParticlePoolHeadSize) S_PARTICLE_BLOCK{};
    // With no free bytes, allocateBlock refuses to carve anything from this block. Its size is the
    // exact need, not a power of two.
    poolWriteHeader(block, poolOrderFor(recordBytes),
                    PARTICLE_BLOCK_ROOT | PARTICLE_BLOCK_IN_USE | PARTICLE_BLOCK_STANDALONE, 0,
                    static_cast<std::uint32_t>(recordBytes + kParticleBlockHeaderSize));
    initRecords(block, recordTemplate, count);  // cannot be refused: sized for exactly these
    return block;
}

// When it refuses, the block is left with no records and empty lists, so takeRecord passes over
// it.
bool initRecords(S_PARTICLE_BLOCK* block, const std::uint8_t* recordTemplate, std::uint32_t count) {
    if (block == nullptr) return false;
    poolClearRecords(block);
    if (recordTemplate == nullptr) return false;
    const std::uint32_t elementSize = poolElementSize(recordTemplate);
    // Only the own part may hold records; the children begin right behind it.
    const std::uint64_t ownBytes = block->size >> block->splits;
    if (elementSize < kParticleRecordHeaderSize || count == 0 || count > kPoolMaxRecords ||
        kParticleBlockHeaderSize + std::uint64_t{count} * elementSize > ownBytes) {
        return false;
    }
    block->capacity = static_cast<std::uint16_t>(count);
    // A record shorter than the template takes only its own bytes of it.
    const std::size_t copied = std::min<std::size_t>(elementSize, kParticleRecordTemplateSize);
    std::uint8_t* first = particleBlockRecords(block);
    for (std::uint32_t k = 0; k < count; ++k) {
        std::memcpy(first + std::size_t{k} * elementSize, recordTemplate, copied);
    }
    // Must follow the copies, since the template would overwrite any link fields it covers.
    poolLinkFree(block, elementSize);
    return true;
}

bool initRecordsBySize(S_PARTICLE_BLOCK* block, const std::uint8_t* recordTemplate) {
    if (block == nullptr) return false;
    // A null template still goes through initRecords, so the block is cleared as with any other
    // refusal.
    if (recordTemplate == nullptr) return initRecords(block, recordTemplate, 0);
    const std::uint32_t elementSize = poolElementSize(recordTemplate);
    const std::uint32_t ownBytes = block->size >> block->splits;
    std::uint32_t count = 0;
    // Guards the division against a size of zero and the subtraction against going under zero. The
    // count then stays 0 and initRecords refuses.
    if (elementSize >= kParticleRecordHeaderSize && ownBytes > kParticleBlockHeaderSize) {
        count = std::min<std::uint32_t>(
            (ownBytes - static_cast<std::uint32_t>(kParticleBlockHeaderSize)) / elementSize,
            kPoolMaxRecords);
    }
    return initRecords(block, recordTemplate, count);
}

// The size must be the one the blocks were set up with, or the links would land inside other
// records. Only links are rewritten; the rest of each record keeps its bytes.
void resetBlockChain(S_PARTICLE_BLOCK* block, std::uint32_t elementSize) {
    for (; block != nullptr; block = block->next) {
        block->live = 0;
        block->usedList = nullptr;
        poolLinkFree(block, elementSize);
    }
}

// Takes from the first block in the chain with a free record. The caller needs that block for
// releaseRecord; when all are full, both results are null.
std::uint8_t* takeRecord(S_PARTICLE_BLOCK* chain, S_PARTICLE_BLOCK** outBlock) {
    S_PARTICLE_BLOCK* block = chain;
    while (block != nullptr && block->freeList == nullptr) block = block->next;
    if (outBlock != nullptr) *outBlock = block;
    if (block == nullptr) return nullptr;
    std::uint8_t* record = block->freeList;
    // The next link must be read before it is reused for the used list further down.
    block->freeList = poolRecordLink(record, kParticleRecordNextOffset);
    if (block->freeList != nullptr)
        poolSetRecordLink(block->freeList, kParticleRecordPrevOffset, nullptr);
    poolSetRecordLink(record, kParticleRecordPrevOffset, nullptr);
    poolSetRecordLink(record, kParticleRecordNextOffset, block->usedList);
    if (block->usedList != nullptr)
        poolSetRecordLink(block->usedList, kParticleRecordPrevOffset, record);
    block->usedList = record;
    poolSetRecordState(record, kParticleRecordInUse);
    ++block->live;
    return record;
}

// The record must be on this block's used list, as its links are followed and live is counted down
// without a test.
void releaseRecord(S_PARTICLE_BLOCK* block, std::uint8_t* record) {
    std::uint8_t* prev = poolRecordLink(record, kParticleRecordPrevOffset);
    std::uint8_t* next = poolRecordLink(record, kParticleRecordNextOffset);
    if (prev != nullptr) {
        poolSetRecordLink(prev, kParticleRecordNextOffset, next);
    } else {
        // No previous record means this one was the head of the used list.
        block->usedList = next;
    }
    if (next != nullptr) poolSetRecordLink(next, kParticleRecordPrevOffset, prev);
    poolSetRecordState(record, 0);
    poolSetRecordLink(record, kParticleRecordPrevOffset, nullptr);
    poolSetRecordLink(record, kParticleRecordNextOffset, block->freeList);
    if (block->freeList != nullptr)
        poolSetRecordLink(block->freeList, kParticleRecordPrevOffset, record);
    // Put at the front, so the record released last is the next one taken from this block.
    block->freeList = record;
    --block->live;
}

}  // namespace mgfx
