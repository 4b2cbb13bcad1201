// The collision bit set's storage and bit exchange.
#include "gfx/collision/world/collision_bit_array.h"

#include <cstddef>
#include <cstring>

#include "gfx/collision/world/collision_world.h"
#include "system/mgfx/allocator.h"

namespace mgfx {

// Emptying other leaves the words with a single owner; otherwise releasing both objects would free
// the same block twice.
CCollisionBitArray::CCollisionBitArray(CCollisionBitArray&& other) noexcept
    : m_owner(other.m_owner),
      m_bitCount(other.m_bitCount),
      m_wordCapacity(other.m_wordCapacity),
      m_words(other.m_words) {
    other.m_bitCount = 0;
    other.m_wordCapacity = 0;
    other.m_words = nullptr;
}

CCollisionBitArray& CCollisionBitArray::operator=(CCollisionBitArray&& other) noexcept {
    // Without this test a self-move would release the words it is about to keep.
    if (this != &other) {
        release();
        m_owner = other.m_owner;
        m_bitCount = other.m_bitCount;
        m_wordCapacity = other.m_wordCapacity;
        m_words = other.m_words;
        other.m_bitCount = 0;
        other.m_wordCapacity = 0;
        other.m_words = nullptr;
    }
    return *this;
}

bool CCollisionBitArray::resize(std::uint32_t bits) {
    // Rounds up to whole words: 33 bits need (33 + 31) >> 5 = 2. The 64-bit sum keeps counts near
    // the 32-bit limit from wrapping. A smaller count keeps the storage and the bits beyond it.
    const std::uint32_t words = static_cast<std::uint32_t>((std::uint64_t{bits} + 31u) >> 5);
    if (words > m_wordCapacity) {
        IMemoryAllocator* allocator = getCollisionAllocator();
        if (allocator == nullptr) return false;
        const std::size_t bytes = std::size_t{words} * sizeof(std::uint32_t);
        const S_ALLOCATION_INFO info{kAllocationTag, 0};
        void* moved = m_words == nullptr ? allocator->allocateAligned(bytes, 16, &info)
                                         : allocator->reallocateAligned(m_words, bytes, 16, &info);
        if (moved == nullptr) return false;
        m_words = static_cast<std::uint32_t*>(moved);
        // Clears only the added words, so m_wordCapacity must still hold the old capacity here.
        std::memset(m_words + m_wordCapacity, 0,
                    std::size_t{words - m_wordCapacity} * sizeof(std::uint32_t));
        m_wordCapacity = words;
    }
    m_bitCount = bits;
    return true;
}

void CCollisionBitArray::release() {
    if (m_words != nullptr) {
        if (IMemoryAllocator* allocator = getCollisionAllocator()) allocator->free(m_words);
    }
    m_words = nullptr;
    m_bitCount = 0;
    m_wordCapacity = 0;
}

void CCollisionBitArray::swapBits(std::uint32_t a, std::uint32_t b) {
    if (a == 0xFFFFFFFFu || b == 0xFFFFFFFFu || a >= m_bitCount || b >= m_bitCount) return;
    // Past this point the bits differ, so flipping both exchanges them.
    if (test(a) == test(b)) return;
    m_words[a >> 5] ^= 1u << (a & 31u);
    m_words[b >> 5] ^= 1u << (b & 31u);
}

void CCollisionBitArray::clearTail() {
    const std::uint32_t used = m_bitCount & 31u;
    if (used == 0) return;
    // Keeps the used low bits of the last word: 37 bits leave 5 used, so word 1 is masked with 31.
    // A multiple of 32 returned earlier, as its index could lie past the storage.
    m_words[m_bitCount >> 5] &= (1u << used) - 1u;
}

}  // namespace mgfx
