// The in-memory file stream: opening from the pack slots or the disk, and the bounded reads.
#include "system/files/buffered_stream.h"

#include <cstring>
#include <limits>

#include "app/memory/memory_allocator.h"
#include "system/files/engine_files.h"

namespace vantor {
namespace {

// Loads a whole file when it is opened and serves reads by copying out of that block. The source
// decides who owns the block: opening records an origin and a heap, and closing uses both to free
// a block of origin 1 and merely forget a pack's own bytes. Opening starts with a close, so one
// object can be used for several files in turn.
constexpr mgfx::S_ALLOCATION_INFO kBlockInfo{mgfx::ALLOC_TAG_NEW, 0};
constexpr std::uint32_t kMaxPosition = std::numeric_limits<std::uint32_t>::max();

}  // namespace

// Frees the block of a stream that goes out of scope without being closed.
VNBufferedFileInputStreamMemory::~VNBufferedFileInputStreamMemory() {
    VNBufferedFileInputStreamMemory::close();
}

bool VNBufferedFileInputStreamMemory::open(const char* path, std::uint32_t flags, int priority,
                                           std::uint32_t /*extra*/) {
    close();
    if (path == nullptr) return false;

    if (hasPackFiles()) {
        std::uint32_t size = 0;
        int mode = 0;
        void* block = getPackedFileData(path, &size, &mode);
        if (block != nullptr) {
            m_data = static_cast<std::uint8_t*>(block);
            m_size = size;
            // The mode reported by the pack lookup becomes the origin: 1 is a copy that close
            // returns to the main heap, 0 is memory the pack keeps.
            m_origin = mode;
            m_heap = heapForType(HEAP_MAIN);
            m_loaded = true;
            return true;
        }
    }

    if (!fileExists(path)) return false;
    if (!m_file.open(path, flags, priority, false)) return false;
    bool result = false;
    const std::uint64_t size = m_file.getSize();
    mgfx::IMemoryAllocator* heap = heapForType(HEAP_MAIN);
    // Size and position are 32-bit, so a larger file is refused, and so is an empty one: opening
    // it answers false.
    if (size > 0 && size <= kMaxPosition && heap != nullptr) {
        auto* block = static_cast<std::uint8_t*>(heap->allocate(size, &kBlockInfo));
        if (block != nullptr) {
            const auto length = static_cast<std::uint32_t>(size);
            if (m_file.read(block, 0, length) == length) {
                m_data = block;
                m_size = length;
                m_heap = heap;
                result = true;
            } else {
                heap->free(block);  // a short read leaves no half-filled block behind
            }
        }
    }
    // Reached after a failed read too. isLoaded then answers true with no data held, and close
    // frees nothing because the pointer is null.
    m_origin = 1;
    m_loaded = true;
    m_file.closeHandle();
    return result;
}

void VNBufferedFileInputStreamMemory::close() {
    m_file.closeHandle();
    if (m_loaded && m_origin == 1 && m_data != nullptr && m_heap != nullptr) m_heap->free(m_data);
    m_data = nullptr;
    m_heap = nullptr;
    m_loaded = false;
    m_position = 0;
    m_size = 0;
}

std::uint32_t VNBufferedFileInputStreamMemory::skip(std::uint32_t count) {
    const std::uint32_t before = m_position;
    // Compares with the room left instead of adding first, which could wrap. From position 9, a
    // skip of 4294967295 stops at the maximum and answers 4294967286.
    m_position = count > kMaxPosition - m_position ? kMaxPosition : m_position + count;
    return m_position - before;
}

std::uint32_t VNBufferedFileInputStreamMemory::readByte(std::uint8_t& out) {
    return read(&out, 0, 1);
}

std::uint32_t VNBufferedFileInputStreamMemory::read(void* buffer, std::uint32_t offset,
                                                    std::uint32_t size) {
    if (buffer == nullptr || m_data == nullptr || size == 0) return 0;
    // Added in 64 bits: in 32 bits, position 4294967295 plus 1 would be 0 and pass the test. With
    // 10 bytes held and position 4, a read of 7 gives 11 and is refused without moving the
    // position.
    if (std::uint64_t{m_position} + size > m_size) return 0;
    std::memcpy(static_cast<std::uint8_t*>(buffer) + offset, m_data + m_position, size);
    m_position += size;
    return size;
}

int VNBufferedFileInputStreamMemory::seek(std::int32_t offset, int origin) {
    switch (origin) {
        case 0:
            // There is no upper bound at the file size; a position past the end is allowed and
            // only makes reads answer 0.
            m_position = offset < 0 ? 0 : static_cast<std::uint32_t>(offset);
            break;
        case 1: {
            // Worked out in 64 bits so that both ends can be clamped: 3 - 100 becomes 0, not a
            // huge position.
            const std::int64_t target = std::int64_t{m_position} + offset;
            m_position = target < 0                            ? 0
                         : target > std::int64_t{kMaxPosition} ? kMaxPosition
                                                               : static_cast<std::uint32_t>(target);
            break;
        }
        case 2:
            // The test for 0 keeps an empty stream from wrapping to the maximum.
            m_position = m_size > 0 ? m_size - 1 : 0;
            break;
        default:
            break;
    }
    return 0;
}

}  // namespace vantor
