// The particle storage pool: a binary buddy tree of particle blocks split in place, and the
// particle blocks' intrusive record lists.
//
// A pool is one allocation: the pool head, then the root block of 2^n bytes. A block of order o
// split k times keeps its lowest 2^(o-k) bytes and has one child of each order o-k .. o-1 at
// the offset equal to that child's size. No pool block is smaller than 1024 bytes or larger
// than 2^31. A standalone block has the same head in front of it, comes straight from the
// allocator and goes back there when it is freed.
//
// Records follow the block header, elementSize bytes each; the pool touches only their state
// word (u16 at 6: 7 in use, 0 free), prev pointer (8) and next pointer (16), always through
// memcpy, so records need no alignment. A record begins with a copy of the 32-byte record
// template whose first u32 is elementSize.
//
// Threads: allocateFromPool and freeBlock take the pool's critical section (a standalone block
// takes none). The record lists of one block belong to the group that owns it and are used
// without a lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "system/mgfx/allocator.h"

namespace mgfx {

class CDX9CriticalSection;

// In front of the root block. A multiple of 16 so the root block stays 16-aligned.
struct alignas(16) S_PARTICLE_POOL {
    CDX9CriticalSection* lock;  // null for a standalone block
    IMemoryAllocator* allocator;
    std::uint32_t useLock;  // 1 for a pool, 0 for a standalone block
};

enum : std::uint16_t {
    PARTICLE_BLOCK_ROOT = 1u << 0,
    PARTICLE_BLOCK_IN_USE = 1u << 1,  // the block's own part holds records
    PARTICLE_BLOCK_STANDALONE = 1u << 2,
};

// At the start of every block. capacity .. usedList are valid only while the own part is in use.
// The pool reads flags without the lock while walking to the root; read it through
// particleBlockInUse / particleBlockIsRoot while other threads use the pool.
struct S_PARTICLE_BLOCK {
    std::uint8_t order;  // spans 2^order bytes
    std::uint8_t splits;
    std::uint16_t flags;
    std::uint32_t freeBytes;  // free bytes of the subtree
    std::uint32_t size;       // 2^order; records + header size for a standalone block
    std::uint16_t capacity;
    std::uint16_t live;
    S_PARTICLE_BLOCK* prev;  // the owning group's chain
    S_PARTICLE_BLOCK* next;
    std::uint8_t* freeList;
    std::uint8_t* usedList;
};

inline constexpr std::size_t kParticlePoolHeadSize = sizeof(S_PARTICLE_POOL);
inline constexpr std::size_t kParticleBlockHeaderSize = sizeof(S_PARTICLE_BLOCK);
static_assert(kParticlePoolHeadSize % 16 == 0);
static_assert(kParticleBlockHeaderSize % 16 == 0);

inline constexpr unsigned kParticleBlockMinOrder = 10;
inline constexpr unsigned kParticleBlockMaxOrder = 31;
inline constexpr std::size_t kParticleRecordTemplateSize = 32;
// State word, prev and next: the least elementSize a block accepts.
inline constexpr std::uint32_t kParticleRecordHeaderSize = 24;
inline constexpr std::size_t kParticleRecordStateOffset = 6;
inline constexpr std::size_t kParticleRecordPrevOffset = 8;
inline constexpr std::size_t kParticleRecordNextOffset = 16;
inline constexpr std::uint16_t kParticleRecordInUse = 7;

// Root block of a new pool of at least 'bytes' (2^n, n >= 10), or null when the memory or the
// lock (from the graphics system; none without one) cannot be had or n would pass 31.
S_PARTICLE_BLOCK* createParticlePool(IMemoryAllocator* allocator, std::size_t bytes);
// Any block of the pool (or a standalone block): releases the lock and the whole allocation.
void destroyParticlePool(S_PARTICLE_BLOCK* block);

// A block whose own part holds 'bytes' after the header, under the pool's lock; null when no
// room is left. 'pool' is any block of the pool.
S_PARTICLE_BLOCK* allocateFromPool(S_PARTICLE_BLOCK* pool, std::size_t bytes);
// A block of 2^order bytes (order 10 .. 31) from the subtree of 'block', or null. The caller
// holds the lock.
S_PARTICLE_BLOCK* allocateBlock(S_PARTICLE_BLOCK* block, unsigned order);
// Gives a block back, merging free buddies; a standalone block goes back to its allocator. A
// block that is not in use is left alone.
void freeBlock(S_PARTICLE_BLOCK* block);
// Unlinks 'block' and every block after it in its chain and frees each.
void freeBlockChain(S_PARTICLE_BLOCK* block);

// A block of 'count' records from the allocator, records initialised; null on failure or when
// refused like initRecords.
S_PARTICLE_BLOCK* createStandaloneBlock(IMemoryAllocator* allocator,
                                        const std::uint8_t* recordTemplate, std::uint32_t count);
// 'count' records on the free list, no chain links. Refused (false; the block is left empty,
// without records or links) when elementSize < kParticleRecordHeaderSize, count is 0 or above
// 65535, or the block's own part cannot hold the records.
bool initRecords(S_PARTICLE_BLOCK* block, const std::uint8_t* recordTemplate, std::uint32_t count);
// initRecords with as many records as the own part holds (at most 65535).
bool initRecordsBySize(S_PARTICLE_BLOCK* block, const std::uint8_t* recordTemplate);
// Every block of the chain: all records free again in address order; contents are kept.
void resetBlockChain(S_PARTICLE_BLOCK* block, std::uint32_t elementSize);
// A free record of the first block of the chain that has one, now in use; null when all are
// full. outBlock (may be null) receives the block, or null.
std::uint8_t* takeRecord(S_PARTICLE_BLOCK* chain, S_PARTICLE_BLOCK** outBlock);
// Puts a record in use by 'block' back on its free list.
void releaseRecord(S_PARTICLE_BLOCK* block, std::uint8_t* record);

// First record of a block.
inline std::uint8_t* particleBlockRecords(S_PARTICLE_BLOCK* block) {
    return reinterpret_cast<std::uint8_t*>(block) + kParticleBlockHeaderSize;
}
S_PARTICLE_BLOCK* particleBlockRoot(S_PARTICLE_BLOCK* block);
S_PARTICLE_BLOCK* particleBlockParent(S_PARTICLE_BLOCK* block);
// The child at split level 1 .. splits: order - level, at block + 2^(order - level).
S_PARTICLE_BLOCK* particleBlockChild(S_PARTICLE_BLOCK* block, unsigned level);
inline unsigned particleBlockOrder(const S_PARTICLE_BLOCK* block) { return block->order; }
inline unsigned particleBlockSplits(const S_PARTICLE_BLOCK* block) { return block->splits; }
bool particleBlockInUse(const S_PARTICLE_BLOCK* block);
bool particleBlockIsRoot(const S_PARTICLE_BLOCK* block);

}  // namespace mgfx
