// The proxy pool: blocks of fixed-size elements with an index free list per block.
#include "gfx/collision/world/collision_block_pool.h"

#include <cstring>
#include <new>

#include "system/mgfx/allocator.h"

namespace mgfx {
namespace {

constexpr std::size_t kPoolAlignment = 16;
constexpr std::int32_t kPoolTag = 17;

// The mask works because the alignment is a power of two: 1 becomes 16, 16 stays 16 and 17 becomes
// 32.
std::size_t poolRoundUp(std::size_t n) { return (n + kPoolAlignment - 1) & ~(kPoolAlignment - 1); }

std::uint32_t poolNextFree(const unsigned char* element) {
    std::uint32_t next = 0;
    std::memcpy(&next, element, sizeof next);
    return next;
}

void poolSetNextFree(unsigned char* element, std::uint32_t next) {
    std::memcpy(element, &next, sizeof next);
}

}  // namespace

bool CCollisionBlockPool::initialize(IMemoryAllocator* allocator, std::size_t elementSize,
                                     std::uint32_t elementsPerBlock) {
    // Must run first: releaseAll frees the old blocks through m_allocator, which the next line
    // replaces.
    releaseAll();
    m_allocator = allocator;
    m_elementSize = poolRoundUp(elementSize < kPoolAlignment ? kPoolAlignment : elementSize);
    m_perBlock = elementsPerBlock;
    return m_allocator != nullptr && m_perBlock != 0 && addBlock() != nullptr;
}

CCollisionBlockPool::Block* CCollisionBlockPool::addBlock() {
    if (m_allocator == nullptr || m_perBlock == 0) return nullptr;
    const std::size_t head = poolRoundUp(sizeof(Block));
    // Dividing checks that head + m_elementSize * m_perBlock fits std::size_t; the product itself
    // could wrap and ask for too small a block.
    if (m_elementSize != 0 && m_perBlock > (SIZE_MAX - head) / m_elementSize) return nullptr;
    const S_ALLOCATION_INFO info{kPoolTag, 0};
    void* memory =
        m_allocator->allocateAligned(head + m_elementSize * m_perBlock, kPoolAlignment, &info);
    if (memory == nullptr) return nullptr;
    Block* block = new (memory) Block{};
    block->first = static_cast<unsigned char*>(memory) + head;
    block->count = m_perBlock;
    block->freeIndex = 0;
    block->freeCount = m_perBlock;
    block->elementSize = static_cast<std::uint32_t>(m_elementSize);
    // Chains the elements in address order. With m_perBlock 4 the links read 1, 2, 3, 4; the last
    // names no element, and freeCount reaching 0 is what keeps allocate from following it.
    for (std::uint32_t i = 0; i < m_perBlock; ++i) {
        poolSetNextFree(block->first + std::size_t{i} * m_elementSize, i + 1);
    }
    block->previous = nullptr;
    block->next = m_front;
    if (m_front != nullptr) m_front->previous = block;
    m_front = block;
    return block;
}

void CCollisionBlockPool::moveToFront(Block* block) {
    if (block == m_front) return;
    if (block->previous != nullptr) block->previous->next = block->next;
    if (block->next != nullptr) block->next->previous = block->previous;
    block->previous = nullptr;
    block->next = m_front;
    if (m_front != nullptr) m_front->previous = block;
    m_front = block;
}

void* CCollisionBlockPool::allocate() {
    if (m_front == nullptr) return nullptr;
    Block* block = m_front;
    while (block != nullptr && block->freeCount == 0) block = block->next;
    if (block == nullptr) {
        block = addBlock();
        if (block == nullptr) return nullptr;
    } else {
        // A block with room goes to the front, so the next search starts there instead of passing
        // the full blocks again.
        moveToFront(block);
    }
    unsigned char* element = block->first + std::size_t{block->freeIndex} * block->elementSize;
    // The link has to be read before the element is handed out, since the caller's data will
    // overwrite those bytes.
    block->freeIndex = poolNextFree(element);
    --block->freeCount;
    return element;
}

void CCollisionBlockPool::free(void* element) {
    auto* p = static_cast<unsigned char*>(element);
    // The owner is found by address range, so the cost grows with the number of blocks. The
    // element becomes the head of its block's free list and is the next one that block hands out.
    for (Block* block = m_front; block != nullptr; block = block->next) {
        const unsigned char* end = block->first + std::size_t{block->count} * block->elementSize;
        if (p < block->first || p >= end) continue;
        const std::size_t offset = static_cast<std::size_t>(p - block->first);
        if (offset % block->elementSize != 0) return;
        poolSetNextFree(p, block->freeIndex);
        block->freeIndex = static_cast<std::uint32_t>(offset / block->elementSize);
        ++block->freeCount;
        return;
    }
}

void CCollisionBlockPool::releaseAll() {
    Block* block = m_front;
    m_front = nullptr;
    while (block != nullptr) {
        // Read before the free, because the header lies inside the memory being freed.
        Block* next = block->next;
        m_allocator->free(block);
        block = next;
    }
}

std::uint32_t CCollisionBlockPool::blockCount() const {
    std::uint32_t n = 0;
    for (const Block* block = m_front; block != nullptr; block = block->next) ++n;
    return n;
}

std::uint32_t CCollisionBlockPool::usedCount() const {
    std::uint32_t n = 0;
    for (const Block* block = m_front; block != nullptr; block = block->next) {
        // Blocks can differ in count after none but their own creation, so each one's own fields
        // are used, not m_perBlock.
        n += block->count - block->freeCount;
    }
    return n;
}

}  // namespace mgfx
