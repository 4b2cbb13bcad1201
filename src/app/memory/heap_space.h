// Boundary-tag heap over one fixed block ("memory space"), as behind every engine heap.
//
// The classic published design: exact-size small bins, bitwise tries of large chunks, a
// designated victim and a top chunk, with footprint limit, realloc in place and bulk free.
// A space never asks the system for memory and never gives any back: a request that does not
// fit fails with null. No internal locking: the caller serialises every call on a space.
// Chunk headers are one size word (8 bytes); payloads are 16-aligned.
// Misuse (freeing a foreign or already free block, a corrupted neighbour) aborts the process.
// Under AddressSanitizer, free chunks, chunk headers and the slack behind each payload are
// poisoned, so stray reads and writes around a block are reported as with malloc.
#pragma once

#include <cstddef>

namespace vantor::heap {

struct Space;

// Lays a space over [base, base + capacity). The state record sits at the start of the block.
// Null when the block cannot hold the state record, the top foot and one chunk, or when
// capacity is not below 2^32 - 520 - page size.
Space* createSpace(void* base, std::size_t capacity);
// Ends the space; the block is the caller's and nothing is released. Answers 0.
std::size_t destroySpace(Space* space);

void* allocate(Space* space, std::size_t bytes);
void* allocateZeroed(Space* space, std::size_t count, std::size_t elementSize);
// alignment is raised to a power of two of at least 16.
void* allocateAligned(Space* space, std::size_t alignment, std::size_t bytes);
// A null block allocates; size 0 keeps a minimum block. Shrinking keeps the address; growing
// into a free neighbour or the top keeps it; otherwise the contents move. Null on failure,
// with the old block untouched.
void* reallocate(Space* space, void* block, std::size_t bytes);
// Resizes without moving; null when that is not possible (the block is unchanged).
void* reallocateInPlace(Space* space, void* block, std::size_t bytes);
// A null block does nothing.
void free(Space* space, void* block);

// Usable bytes of a block in use (chunk size minus its header); 0 for null or a free chunk.
std::size_t usableSize(const void* block);

// count blocks of elementSize bytes each, zeroed, in one contiguous region. 'blocks' receives
// the pointers (null: an array is allocated from the space too). Null on failure.
void** independentCalloc(Space* space, std::size_t count, std::size_t elementSize,
                         void** blocks);
// count blocks of the given sizes in one contiguous region (not zeroed).
void** independentComalloc(Space* space, std::size_t count, const std::size_t sizes[],
                           void** blocks);
// Frees every non-null pointer of the array and clears it; answers the number not freed
// (pointers of another space).
std::size_t bulkFree(Space* space, void** blocks, std::size_t count);

// Never returns memory here: answers 0.
int trim(Space* space, std::size_t pad);
std::size_t footprint(Space* space);
std::size_t peakFootprint(Space* space);
std::size_t footprintLimit(Space* space);
// Rounded up to the granularity; the largest size_t value means no limit. Answers the limit.
std::size_t setFootprintLimit(Space* space, std::size_t bytes);

struct Statistics {
    std::size_t arena;     // non-mapped space held
    std::size_t ordblks;   // free chunks
    std::size_t smblks;    // always 0
    std::size_t hblks;     // always 0
    std::size_t hblkhd;    // mapped space (0)
    std::size_t usmblks;   // peak footprint
    std::size_t fsmblks;   // always 0
    std::size_t uordblks;  // bytes in use
    std::size_t fordblks;  // free bytes
    std::size_t keepcost;  // releasable top space
};
Statistics statistics(Space* space);
std::size_t totalFree(Space* space);
std::size_t bytesInUse(Space* space);
std::size_t peakFootprintOf(Space* space);
// Three lines to standard error: "max system bytes = %10lu", "system bytes     = %10lu",
// "in use bytes     = %10lu".
void printStatistics(Space* space);

enum : int { PARAM_TRIM_THRESHOLD = -1, PARAM_GRANULARITY = -2, PARAM_MMAP_THRESHOLD = -3 };
// Answers 1 when the setting was taken, else 0.
int setParameter(int number, int value);

}  // namespace vantor::heap
