// A bit set of a given bit count over 32-bit words drawn from the collision world.
//
// Bit n is bit (n mod 32) of word n / 32. Storage comes from getCollisionAllocator() with tag 17
// and 16-byte alignment, reallocated to exactly the words a bit count needs; words added by a
// growth read 0, and bits already held are kept (a smaller count does not clear them). A growth
// that fails answers false and leaves the set as it was. Bits past the count in the last word
// may hold stale values until clearTail; the set-bit walk clears them first. The destructor
// releases the storage, so a set must go before the world does. No lock.
#pragma once

#include <bit>
#include <cstdint>

namespace mgfx {

class CCollisionBitArray {
public:
    static constexpr std::int32_t kAllocationTag = 17;

    CCollisionBitArray() = default;
    ~CCollisionBitArray() { release(); }
    CCollisionBitArray(const CCollisionBitArray&) = delete;
    CCollisionBitArray& operator=(const CCollisionBitArray&) = delete;
    CCollisionBitArray(CCollisionBitArray&& other) noexcept;
    CCollisionBitArray& operator=(CCollisionBitArray&& other) noexcept;

    // The bit count becomes bits, growing the storage when it holds fewer words than needed.
    bool resize(std::uint32_t bits);
    // Frees the storage; the bit count and the capacity become 0.
    void release();

    // 0 or 1; 0 for a bit at or past the count.
    std::uint32_t test(std::uint32_t n) const {
        return n < m_bitCount ? (m_words[n >> 5] >> (n & 31u)) & 1u : 0u;
    }
    // Sets or clears bit n; nothing for a bit at or past the count.
    void assign(std::uint32_t n, bool value) {
        if (n >= m_bitCount) return;
        const std::uint32_t mask = 1u << (n & 31u);
        if (value) {
            m_words[n >> 5] |= mask;
        } else {
            m_words[n >> 5] &= ~mask;
        }
    }
    // Exchanges bits a and b when both are below the count (-1 names none).
    void swapBits(std::uint32_t a, std::uint32_t b);
    // Clears the bits at or past the count in the last word.
    void clearTail();

    // Calls visit(index) for every set bit in ascending order, after clearTail. The visitor may
    // change bits but must not resize or release the set.
    template <class Visitor>
    void forEachSetBit(Visitor&& visit) {
        clearTail();
        const std::uint32_t words = wordCount();
        for (std::uint32_t w = 0; w < words; ++w) {
            std::uint32_t bits = m_words[w];
            while (bits != 0) {
                const int low = std::countr_zero(bits);
                const int run = std::countr_one(bits >> low);  // consecutive set bits at once
                const std::uint32_t base = w * 32u + static_cast<std::uint32_t>(low);
                for (int k = 0; k < run; ++k) visit(base + static_cast<std::uint32_t>(k));
                bits = low + run >= 32 ? 0u : bits & ~(((1u << run) - 1u) << low);
            }
        }
    }

    std::uint32_t bitCount() const { return m_bitCount; }
    // Words the bit count covers, and words the storage holds.
    std::uint32_t wordCount() const { return (m_bitCount + 31u) >> 5; }
    std::uint32_t wordCapacity() const { return m_wordCapacity; }
    std::uint32_t* words() { return m_words; }
    const std::uint32_t* words() const { return m_words; }
    std::uintptr_t owner() const { return m_owner; }
    void setOwner(std::uintptr_t owner) { m_owner = owner; }

private:
    std::uintptr_t m_owner = 0;
    std::uint32_t m_bitCount = 0;
    std::uint32_t m_wordCapacity = 0;
    std::uint32_t* m_words = nullptr;
};

}  // namespace mgfx
