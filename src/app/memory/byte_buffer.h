// A byte block that remembers the engine heap it came from, for whole files and save images.
//
// Invariant: data is null or a block of capacity bytes from allocator, which takes it back.
// setLength never writes outside the block. One owner thread at a time; the heaps themselves
// are shared.
#pragma once

#include <cstdint>

namespace mgfx {
class IMemoryAllocator;
}

class ByteBuffer {
public:
    ByteBuffer() = default;
    ~ByteBuffer();
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    // Returns the block to its heap and leaves the buffer empty (all fields 0).
    void free();
    // Replaces the block by one of len bytes from the first of the framework's unaligned, main
    // and default heaps whose largest block exceeds len. Answers the block; null (buffer empty,
    // capacity 0) when no heap has room. The length is kept.
    std::uint8_t* allocate(std::uint32_t len);
    // Makes the length n, writing fill from the old length up to n - 1; an empty buffer first
    // allocates n bytes. False, with nothing written and the length unchanged, when that
    // allocation fails or n exceeds the block's capacity.
    bool setLength(std::uint32_t n, std::uint8_t fill);

    std::uint8_t* getData() const { return m_data; }
    std::uint32_t getCapacity() const { return m_capacity; }
    std::uint32_t getLength() const { return m_length; }
    mgfx::IMemoryAllocator* getAllocator() const { return m_allocator; }

private:
    std::uint8_t* m_data = nullptr;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_length = 0;
    mgfx::IMemoryAllocator* m_allocator = nullptr;
};
