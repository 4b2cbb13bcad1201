// A sorted set of 16-bit indices (ascending, no duplicates) over an allocator of its own.
//
// The storage grows by 64 entries whenever the list is full (tag 28, alignment 16); a growth
// that fails leaves the list as it was. The destructor releases the storage. No lock: the owner
// serialises access.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "system/mgfx/allocator.h"

namespace mgfx {

class CCollisionIndexList {
public:
    static constexpr std::int32_t kAllocationTag = 28;
    static constexpr std::uint32_t kGrowth = 64;
    // The position insertUnique reports when the list could not grow.
    static constexpr std::uint32_t kNoPosition = 0xFFFFFFFFu;

    struct SInsertResult {
        std::uint32_t position;
        bool inserted;
    };

    explicit CCollisionIndexList(IMemoryAllocator* allocator) : m_allocator(allocator) {}
    ~CCollisionIndexList() { release(); }
    CCollisionIndexList(const CCollisionIndexList&) = delete;
    CCollisionIndexList& operator=(const CCollisionIndexList&) = delete;
    CCollisionIndexList(CCollisionIndexList&& other) noexcept
        : m_allocator(other.m_allocator),
          m_count(other.m_count),
          m_capacity(other.m_capacity),
          m_items(other.m_items) {
        other.m_count = 0;
        other.m_capacity = 0;
        other.m_items = nullptr;
    }
    CCollisionIndexList& operator=(CCollisionIndexList&& other) noexcept {
        if (this != &other) {
            release();
            m_allocator = other.m_allocator;
            m_count = other.m_count;
            m_capacity = other.m_capacity;
            m_items = other.m_items;
            other.m_count = 0;
            other.m_capacity = 0;
            other.m_items = nullptr;
        }
        return *this;
    }

    // The first position in [first, last) whose value is not below value (first when empty).
    static const std::uint16_t* lowerBound(const std::uint16_t* first, const std::uint16_t* last,
                                           std::uint16_t value) {
        std::size_t length = static_cast<std::size_t>(last - first);
        while (length > 0) {
            const std::size_t half = length / 2;
            if (first[half] < value) {
                first += half + 1;
                length -= half + 1;
            } else {
                length = half;
            }
        }
        return first;
    }
    std::uint32_t lowerBound(std::uint16_t value) const {
        if (m_items == nullptr) return 0;
        return static_cast<std::uint32_t>(lowerBound(m_items, m_items + m_count, value) - m_items);
    }

    // Present: its position and false. Otherwise inserted at its lower bound: that position and
    // true. When the list is full and cannot grow: kNoPosition and false, the list unchanged.
    SInsertResult insertUnique(std::uint16_t value) {
        const std::uint32_t at = lowerBound(value);
        if (at < m_count && m_items[at] == value) return {at, false};
        if (m_count == m_capacity && !grow()) return {kNoPosition, false};
        std::memmove(m_items + at + 1, m_items + at, (m_count - at) * sizeof(std::uint16_t));
        m_items[at] = value;
        ++m_count;
        return {at, true};
    }

    // Frees the storage (through the list's allocator); count and capacity become 0.
    void release() {
        if (m_items != nullptr && m_allocator != nullptr) m_allocator->free(m_items);
        m_items = nullptr;
        m_count = 0;
        m_capacity = 0;
    }

    std::uint32_t count() const { return m_count; }
    std::uint32_t size() const { return m_count; }
    std::uint32_t capacity() const { return m_capacity; }
    bool isFull() const { return m_count == m_capacity; }
    const std::uint16_t* data() const { return m_items; }
    const std::uint16_t* begin() const { return m_items; }
    const std::uint16_t* end() const { return m_items + m_count; }
    std::uint16_t operator[](std::uint32_t i) const { return m_items[i]; }
    IMemoryAllocator* allocator() const { return m_allocator; }

private:
    bool grow() {
        if (m_allocator == nullptr) return false;
        // A u16 set never holds more than 65536 values; the capacity stays far from wrapping.
        const std::uint32_t capacity = m_capacity + kGrowth;
        const std::size_t bytes = std::size_t{capacity} * sizeof(std::uint16_t);
        const S_ALLOCATION_INFO info{kAllocationTag, 0};
        void* moved = m_items == nullptr
                          ? m_allocator->allocateAligned(bytes, 16, &info)
                          : m_allocator->reallocateAligned(m_items, bytes, 16, &info);
        if (moved == nullptr) return false;
        m_items = static_cast<std::uint16_t*>(moved);
        m_capacity = capacity;
        return true;
    }

    IMemoryAllocator* m_allocator;
    std::uint32_t m_count = 0;
    std::uint32_t m_capacity = 0;
    std::uint16_t* m_items = nullptr;
};

}  // namespace mgfx
