/*
 * Puts four hooks-based operations behind byte and block counters, so a VM's outstanding memory
 * can be read at any moment. Callers pass each block's size back when they resize or free it; no
 * size is stored here, so a wrong one skews the byte count.
 */
#include "memory.h"

#include <cstdlib>

namespace sq {

namespace {

void* cHeapAllocate(void*, std::size_t size) { return std::malloc(size); }

void* cHeapReallocate(void*, void* block, std::size_t, std::size_t newSize) {
    return std::realloc(block, newSize);
}

void cHeapFree(void*, void* block, std::size_t) { std::free(block); }

}  // namespace

Allocator defaultAllocator() {
    Allocator a;
    a.allocate = &cHeapAllocate;
    a.reallocate = &cHeapReallocate;
    a.free = &cHeapFree;
    return a;
}

Memory::Memory(const Allocator& allocator) : m_allocator(allocator) {
    // One missing hook replaces the whole set, user word included, so a block is never allocated
    // by one heap and freed by another.
    if (m_allocator.allocate == nullptr || m_allocator.reallocate == nullptr ||
        m_allocator.free == nullptr)
        m_allocator = defaultAllocator();
}

void* Memory::allocate(std::size_t size) {
    if (size == 0) return nullptr;
    void* p = m_allocator.allocate(m_allocator.user, size);
    if (p != nullptr) {
        m_bytes += size;
        ++m_blocks;
    }
    return p;
}

void* Memory::reallocate(void* block, std::size_t oldSize, std::size_t newSize) {
    if (block == nullptr) return allocate(newSize);
    if (newSize == 0) {
        free(block, oldSize);
        return nullptr;
    }
    void* p = m_allocator.reallocate(m_allocator.user, block, oldSize, newSize);
    // Counted only on success: on failure the old block still stands at oldSize. The block count
    // stays as it is.
    if (p != nullptr) m_bytes = m_bytes - oldSize + newSize;
    return p;
}

void Memory::free(void* block, std::size_t size) {
    if (block == nullptr) return;
    m_allocator.free(m_allocator.user, block, size);
    m_bytes -= size;
    --m_blocks;
}

}  // namespace sq
