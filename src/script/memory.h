// The interpreter's memory: every byte it owns comes from the allocator given when a VM is
// created (three hooks and a user word), or from the C heap when none is given. A null answer is
// never dereferenced: the caller turns it into the "out of memory" error.
//
// No global state: each VM holds its own Memory. A Memory is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace sq {

struct Allocator {
    void* user = nullptr;
    // size bytes, or null.
    void* (*allocate)(void* user, std::size_t size) = nullptr;
    // The block moved or grown to newSize bytes (its first min(oldSize, newSize) bytes kept), or
    // null with the block left as it was.
    void* (*reallocate)(void* user, void* block, std::size_t oldSize,
                        std::size_t newSize) = nullptr;
    // Returns a block of size bytes; null does nothing.
    void (*free)(void* user, void* block, std::size_t size) = nullptr;
};

// Hooks over the C heap.
Allocator defaultAllocator();

// The allocator of one VM (or one compilation), counting what is outstanding.
class Memory {
public:
    // An allocator with a missing hook is replaced by the default one.
    explicit Memory(const Allocator& allocator = defaultAllocator());
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;

    // Null on failure (and for size 0).
    void* allocate(std::size_t size);
    // Null on failure, the block untouched; a null block allocates; newSize 0 frees and answers
    // null.
    void* reallocate(void* block, std::size_t oldSize, std::size_t newSize);
    void free(void* block, std::size_t size);

    // Bytes handed out and not yet returned, and the number of such blocks.
    std::size_t outstandingBytes() const { return m_bytes; }
    std::size_t outstandingBlocks() const { return m_blocks; }

    // One object of T built in memory from this allocator; null on failure.
    template <class T, class... Args>
    T* create(Args&&... args) {
        void* p = allocate(sizeof(T));
        return p != nullptr ? new (p) T(std::forward<Args>(args)...) : nullptr;
    }
    template <class T>
    void destroy(T* object) {
        if (object == nullptr) return;
        object->~T();
        free(object, sizeof(T));
    }

private:
    Allocator m_allocator;
    std::size_t m_bytes = 0;
    std::size_t m_blocks = 0;
};

// A growable array of trivially copyable elements in a Memory. Operations that grow answer
// false (nothing changed) when memory fails.
template <class T>
class Vector {
    static_assert(std::is_trivially_copyable_v<T>, "Vector holds plain data");

public:
    explicit Vector(Memory& memory) : m_memory(&memory) {}
    ~Vector() { release(); }
    Vector(const Vector&) = delete;
    Vector& operator=(const Vector&) = delete;
    Vector(Vector&& other) noexcept
        : m_memory(other.m_memory),
          m_data(other.m_data),
          m_size(other.m_size),
          m_capacity(other.m_capacity) {
        other.m_data = nullptr;
        other.m_size = other.m_capacity = 0;
    }

    bool reserve(std::size_t capacity) {
        if (capacity <= m_capacity) return true;
        void* p = m_memory->reallocate(m_data, m_capacity * sizeof(T), capacity * sizeof(T));
        if (p == nullptr) return false;
        m_data = static_cast<T*>(p);
        m_capacity = capacity;
        return true;
    }
    bool push(const T& value) {
        if (m_size == m_capacity && !reserve(m_capacity < 8 ? 8 : m_capacity * 2)) return false;
        m_data[m_size++] = value;
        return true;
    }
    // Grows with value-initialised elements or shrinks.
    bool resize(std::size_t size) {
        if (size > m_capacity && !reserve(size)) return false;
        for (std::size_t i = m_size; i < size; ++i) m_data[i] = T();
        m_size = size;
        return true;
    }
    void pop() {
        if (m_size > 0) --m_size;
    }
    void clear() { m_size = 0; }
    void release() {
        m_memory->free(m_data, m_capacity * sizeof(T));
        m_data = nullptr;
        m_size = m_capacity = 0;
    }
    // Exchanges the contents with other (same Memory).
    void swap(Vector& other) {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

    T* data() { return m_data; }
    const T* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }
    T& back() { return m_data[m_size - 1]; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }
    Memory& memory() const { return *m_memory; }

private:
    Memory* m_memory;
    T* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

}  // namespace sq
