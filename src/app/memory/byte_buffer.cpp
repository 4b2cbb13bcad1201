// The byte buffer's heap choice and length handling.
#include "app/memory/byte_buffer.h"

#include <cstring>

#include "app/memory/memory_allocator.h"
#include "system/mgfx/allocator.h"

// Relies on free() accepting an empty buffer, so a block already returned by hand is not returned
// twice.
ByteBuffer::~ByteBuffer() { free(); }

void ByteBuffer::free() {
    if (m_data) {
        m_allocator->free(m_data);
    }
    m_data = nullptr;
    m_allocator = nullptr;
    m_capacity = 0;
    m_length = 0;
}

std::uint8_t* ByteBuffer::allocate(std::uint32_t len) {
    if (m_data) {
        // The old block goes back before the search, so its space can serve the new request; its
        // bytes are gone even when the search then fails.
        m_allocator->free(m_data);
        m_data = nullptr;
    }
    m_allocator = nullptr;
    m_capacity = 0;

    mgfx::IMemoryAllocator* const candidates[] = {vantor::heapForType(vantor::HEAP_UNALIGNED),
                                                  vantor::heapForType(vantor::HEAP_MAIN),
                                                  vantor::heapForType(vantor::HEAP_DEFAULT)};
    for (mgfx::IMemoryAllocator* heap : candidates) {
        if (heap && heap->getLargestFreeSize() > len) {
            const mgfx::S_ALLOCATION_INFO info{mgfx::ALLOC_TAG_NEW, 0};
            m_data = static_cast<std::uint8_t*>(heap->allocate(len, &info));
            if (m_data) {
                m_allocator = heap;
                m_capacity = len;
            }
            break;
        }
    }
    return m_data;
}

bool ByteBuffer::setLength(std::uint32_t n, std::uint8_t fill) {
    if (!m_data && !allocate(n)) {
        return false;
    }
    if (n > m_capacity) {
        return false;
    }
    // The test also keeps the unsigned subtraction from wrapping. Going from length 4 to 8 fills
    // bytes 4 to 7. With a length of 20 kept over a new 8-byte block, setLength(8) passes the
    // capacity check and writes nothing.
    if (n > m_length) std::memset(m_data + m_length, fill, n - m_length);
    m_length = n;
    return true;
}
