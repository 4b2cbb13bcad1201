// A growable array of trivially copyable elements whose storage comes from the collision world.
//
// Storage is drawn from getCollisionAllocator() with tag 17 and 16-byte alignment: resize and
// reserve reallocate to exactly the size asked for, append grows by 64 elements when full. A
// growth that fails (or finds no world) answers false and leaves the array as it was. The
// destructor releases the storage, so an array must go before the world does. The owner word is
// kept for the owner's use and read by nothing here. No lock: the owner serialises access.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "system/mgfx/allocator.h"

namespace mgfx {

// The world's allocator, or null without a world (collision_world.h).
IMemoryAllocator* getCollisionAllocator();

template <class T>
class CCollisionArray {
    static_assert(std::is_trivially_copyable_v<T>, "collision arrays move elements as bytes");

public:
    static constexpr std::int32_t kAllocationTag = 17;
    static constexpr std::size_t kAlignment = 16;
    static constexpr std::uint32_t kAppendGrowth = 64;

    CCollisionArray() = default;
    ~CCollisionArray() { release(); }
    CCollisionArray(const CCollisionArray&) = delete;
    CCollisionArray& operator=(const CCollisionArray&) = delete;
    CCollisionArray(CCollisionArray&& other) noexcept
        : m_owner(other.m_owner),
          m_count(other.m_count),
          m_capacity(other.m_capacity),
          m_items(other.m_items) {
        other.m_count = 0;
        other.m_capacity = 0;
        other.m_items = nullptr;
    }
    CCollisionArray& operator=(CCollisionArray&& other) noexcept {
        if (this != &other) {
            release();
            m_owner = other.m_owner;
            m_count = other.m_count;
            m_capacity = other.m_capacity;
            m_items = other.m_items;
            other.m_count = 0;
            other.m_capacity = 0;
            other.m_items = nullptr;
        }
        return *this;
    }

    // The count becomes n; storage grows to exactly n when the capacity is below it. Slots
    // from the old count up to n are left as they are (resize) or take fill.
    bool resize(std::uint32_t n) {
        if (!reserve(n)) return false;
        m_count = n;
        return true;
    }
    bool resize(std::uint32_t n, const T& fill) {
        const T value = fill;  // fill may live in the storage that moves
        if (!reserve(n)) return false;
        for (std::uint32_t i = m_count; i < n; ++i) m_items[i] = value;
        m_count = n;
        return true;
    }
    // Storage for exactly n elements when the capacity is below n.
    bool reserve(std::uint32_t n) { return m_capacity >= n || reallocate(n); }

    // Adds value at the end, growing the capacity by 64 when full.
    bool append(const T& value) {
        const T copy = value;  // value may live in the storage that moves
        if (m_count == m_capacity) {
            if (m_capacity > UINT32_MAX - kAppendGrowth) return false;
            if (!reallocate(m_capacity + kAppendGrowth)) return false;
        }
        m_items[m_count++] = copy;
        return true;
    }

    // Frees the storage; count and capacity become 0.
    void release() {
        if (m_items != nullptr) {
            if (IMemoryAllocator* allocator = getCollisionAllocator()) allocator->free(m_items);
        }
        m_items = nullptr;
        m_count = 0;
        m_capacity = 0;
    }

    // Removes element index (nothing when index is not below the count), keeping the order.
    void eraseAt(std::uint32_t index) {
        if (index >= m_count) return;
        std::memmove(m_items + index, m_items + index + 1, (m_count - index - 1) * sizeof(T));
        --m_count;
    }
    // Removes the first element equal to value; false when there is none.
    bool removeValue(const T& value) {
        for (std::uint32_t i = 0; i < m_count; ++i) {
            if (m_items[i] == value) {
                eraseAt(i);
                return true;
            }
        }
        return false;
    }
    // Exchanges elements a and b when both are below the count (-1 names none).
    void swapAt(std::uint32_t a, std::uint32_t b) {
        if (a == kNone || b == kNone || a >= m_count || b >= m_count) return;
        const T held = m_items[a];
        m_items[a] = m_items[b];
        m_items[b] = held;
    }

    // Resizes to the length of [first, last), then copies it (the range may lie in this array).
    bool assign(const T* first, const T* last) {
        const std::size_t length = static_cast<std::size_t>(last - first);
        if (length > UINT32_MAX) return false;
        const std::uint32_t n = static_cast<std::uint32_t>(length);
        if (!resize(n)) return false;
        if (n != 0) std::memmove(m_items, first, length * sizeof(T));
        return true;
    }

    T& operator[](std::uint32_t i) { return m_items[i]; }
    const T& operator[](std::uint32_t i) const { return m_items[i]; }
    T* data() { return m_items; }
    const T* data() const { return m_items; }
    T* begin() { return m_items; }
    T* end() { return m_items + m_count; }
    const T* begin() const { return m_items; }
    const T* end() const { return m_items + m_count; }
    std::uint32_t size() const { return m_count; }
    std::uint32_t capacity() const { return m_capacity; }
    bool empty() const { return m_count == 0; }
    bool isFull() const { return m_count == m_capacity; }
    std::uintptr_t owner() const { return m_owner; }
    void setOwner(std::uintptr_t owner) { m_owner = owner; }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    bool reallocate(std::uint32_t capacity) {
        IMemoryAllocator* allocator = getCollisionAllocator();
        if (allocator == nullptr) return false;
        const std::size_t bytes = std::size_t{capacity} * sizeof(T);
        const S_ALLOCATION_INFO info{kAllocationTag, 0};
        void* moved = m_items == nullptr
                          ? allocator->allocateAligned(bytes, kAlignment, &info)
                          : allocator->reallocateAligned(m_items, bytes, kAlignment, &info);
        if (moved == nullptr) return false;
        m_items = static_cast<T*>(moved);
        m_capacity = capacity;
        return true;
    }

    std::uintptr_t m_owner = 0;
    std::uint32_t m_count = 0;
    std::uint32_t m_capacity = 0;
    T* m_items = nullptr;
};

}  // namespace mgfx
