// Stream files in memory that read as disc files.
#include "testing/memory_disc_file.h"

#include <cstring>
#include <utility>

namespace z64test {

// Keeps a file's bytes in a vector behind the stream-file interface: open takes them over and
// marks the file as fixed, read copies ranges out, and close drops them so that open can be called
// again.
std::int32_t MemoryDiscFile::open(std::vector<std::uint8_t> bytes) {
    if (m_kind != msnd::MSND_STRFILE_CLOSED) return msnd::MSND_STRFILE_E_ALREADY_OPEN;
    m_bytes = std::move(bytes);
    m_size = m_bytes.size();
    m_kind = msnd::MSND_STRFILE_FIXED;
    return msnd::MSND_STRFILE_OK;
}

std::int32_t MemoryDiscFile::close(std::uint32_t* lastError) {
    if (lastError != nullptr) *lastError = 0;
    m_bytes.clear();
    m_size = 0;
    m_kind = msnd::MSND_STRFILE_CLOSED;
    return msnd::MSND_STRFILE_OK;
}

std::int32_t MemoryDiscFile::read(void* buffer, std::uint32_t byteCount, std::uint64_t offset,
                                  std::uint32_t* lastError) {
    if (lastError != nullptr) *lastError = 0;
    if (m_kind == msnd::MSND_STRFILE_CLOSED) return msnd::MSND_STRFILE_E_NOT_OPEN;
    if (buffer == nullptr) return msnd::MSND_STRFILE_E_INVALID_ARG;
    if (byteCount == 0) return msnd::MSND_STRFILE_OK;
    // Testing the offset first keeps the subtraction from wrapping: of 10 bytes, 4 asked at offset
    // 8 exceed the 2 left, and nothing is copied.
    if (offset > m_bytes.size() || byteCount > m_bytes.size() - offset)
        return msnd::MSND_STRFILE_E_READ_FAILED;
    std::memcpy(buffer, m_bytes.data() + offset, byteCount);
    return msnd::MSND_STRFILE_OK;
}

}  // namespace z64test
