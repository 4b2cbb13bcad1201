// A pool of fixed-size elements in blocks: the collision world takes every proxy from one.
//
// Each block is one allocation (tag 17, alignment 16) of a header and its elements from the
// first 16-byte boundary behind it; a free element keeps the index of the next free one in its
// first four bytes. Blocks form a doubly linked list, the most recently used first; they are
// freed only by releaseAll. No lock: one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mgfx {

class IMemoryAllocator;

class CCollisionBlockPool {
public:
    // The element size is rounded up to 16 bytes (at least 16). Allocates the first block;
    // false when that fails (the pool then stays empty).
    bool initialize(IMemoryAllocator* allocator, std::size_t elementSize,
                    std::uint32_t elementsPerBlock);
    // Null when there is no block at all or a new block cannot be had.
    void* allocate();
    // An address that is no element boundary of a block is ignored.
    void free(void* element);
    // Frees every block; elements still in use are not visited.
    void releaseAll();

    std::size_t elementSize() const { return m_elementSize; }
    std::uint32_t elementsPerBlock() const { return m_perBlock; }
    std::uint32_t blockCount() const;
    // Elements handed out and not freed.
    std::uint32_t usedCount() const;

private:
    struct Block {
        Block* previous;
        Block* next;
        unsigned char* first;
        std::uint32_t count;
        std::uint32_t freeIndex;
        std::uint32_t freeCount;
        std::uint32_t elementSize;
    };
    Block* addBlock();
    void moveToFront(Block* block);

    IMemoryAllocator* m_allocator = nullptr;
    std::size_t m_elementSize = 0;
    std::uint32_t m_perBlock = 0;
    Block* m_front = nullptr;
};

}  // namespace mgfx
