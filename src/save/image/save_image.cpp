// The save image's header, block framing and the cursor's reads and writes.
#include "save/image/save_image.h"

#include <algorithm>
#include <cstring>

#include "app/memory/byte_buffer.h"
#include "system/files/data/codec.h"

namespace {

// Built from single bytes, so p needs no alignment and the host's byte order plays no part: 14 00
// 00 00 gives 20.
std::uint32_t saveImageLoadLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void saveImageStoreLe32(std::uint8_t* p, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t saveImageLoadBe32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

}  // namespace

bool beginSaveImage(ByteBuffer& image, std::uint32_t capacity) {
    if (!image.allocate(capacity)) return false;
    // The length goes to 0 before it grows to 32, so the growth fills the whole header with zeros.
    // The version then takes bytes 0 to 3, and bytes 4 to 31 stay 0.
    image.setLength(0, 0);
    if (!image.setLength(kSaveImageHeaderSize, 0)) return false;
    std::uint8_t* data = image.getData();
    data[0] = static_cast<std::uint8_t>(kSaveImageVersion >> 24);
    data[1] = static_cast<std::uint8_t>(kSaveImageVersion >> 16);
    data[2] = static_cast<std::uint8_t>(kSaveImageVersion >> 8);
    data[3] = static_cast<std::uint8_t>(kSaveImageVersion);
    return true;
}

void finishSaveImage(ByteBuffer& image) {
    // The length becomes the capacity, so no further bytes can be appended. Zeros behind the last
    // block read as a size of 0, where findBlock stops.
    if (image.getData()) image.setLength(image.getCapacity(), 0);
}

std::int32_t testSaveImageHeader(const ByteBuffer& image) {
    if (image.getLength() == 0) return kImageEmpty;
    if (image.getLength() < 4 || !image.getData()) return kImageHeaderRejected;
    const std::uint32_t version = saveImageLoadBe32(image.getData());
    if (version == kSaveImageVersion) return kImageHeaderAccepted;
    if (version >= kSaveImageOldestVersion && version <= kSaveImageNewestVersion)
        return kImageHeaderAccepted;
    return kImageHeaderRejected;
}

void SaveImageCursor::bindForWrite(ByteBuffer& buffer) {
    m_buffer = &buffer;
    m_position = buffer.getLength();
    m_overflowed = false;
}

void SaveImageCursor::bindForRead(ByteBuffer& buffer, std::uint32_t position) {
    // Open blocks and the overflow mark are kept. A block left open from an earlier image would go
    // on limiting reads here, so leave it before binding again.
    m_buffer = &buffer;
    m_position = position;
}

std::uint32_t SaveImageCursor::imageLength() const {
    return m_buffer && m_buffer->getData() ? m_buffer->getLength() : 0;
}

bool SaveImageCursor::append(const void* data, std::uint32_t n, std::uint32_t elementSize) {
    if (!m_buffer || m_overflowed) return false;
    const std::uint32_t length = m_buffer->getLength();
    // Summed in 64 bits, since a large n could wrap a 32-bit end to a small value that passes the
    // capacity test.
    const std::uint64_t end = std::uint64_t{length} + n;
    if (end > m_buffer->getCapacity() || !m_buffer->setLength(static_cast<std::uint32_t>(end), 0)) {
        // The mark is sticky: with capacity 20 and 10 bytes written, a refused append of 40 also
        // stops a later one of 1 byte, so the image stays an unbroken prefix of what was written.
        m_overflowed = true;
        return false;
    }
    if (n > 0 && data) {
        std::uint8_t* at = m_buffer->getData() + length;
        std::memcpy(at, data, n);
        vantor::swapElementBytes(at, n, elementSize);
    }
    m_position = static_cast<std::uint32_t>(end);
    return true;
}

void SaveImageCursor::beginBlock(const char* key) {
    // Pushed before the appends, so endBlock has an entry to pop even when they fail. The four
    // zero bytes hold the place of the size until endBlock knows it.
    m_openBlocks.push_back(m_position);
    const std::uint8_t size[4] = {};
    append(size, 4, 1);
    append(key, static_cast<std::uint32_t>(std::strlen(key)) + 1, 1);
}

void SaveImageCursor::endBlock() {
    if (m_openBlocks.empty()) return;
    const std::uint32_t start = m_openBlocks.back();
    m_openBlocks.pop_back();
    if (!m_buffer || std::uint64_t{start} + 4 > imageLength() || m_position < start) return;
    // The size counts its own field, the key and any nested blocks: an outer block from 0 to 20
    // stores 20, and one inside it from 6 to 20 stores 14.
    saveImageStoreLe32(m_buffer->getData() + start, m_position - start);
}

void SaveImageCursor::writeRaw(const void* data, std::uint32_t n, std::uint32_t elementSize) {
    append(data, n, elementSize);
}

void SaveImageCursor::writeArray(const void* data, std::uint32_t n, std::uint32_t elementSize) {
    // The length word counts bytes, not elements: two 16-bit values store 4.
    append(&n, 4, 4);
    append(data, n, elementSize);
}

void SaveImageCursor::writeNamedRaw(const char* key, const void* data, std::uint32_t n,
                                    std::uint32_t elementSize) {
    beginBlock(key);
    writeRaw(data, n, elementSize);
    endBlock();
}

void SaveImageCursor::writeNamedArray(const char* key, const void* data, std::uint32_t n,
                                      std::uint32_t elementSize) {
    beginBlock(key);
    writeArray(data, n, elementSize);
    endBlock();
}

bool SaveImageCursor::findBlock(const char* key) {
    const std::uint32_t length = imageLength();
    const std::uint8_t* data = length > 0 ? m_buffer->getData() : nullptr;
    const std::size_t keyLength = std::strlen(key);
    std::uint32_t at = m_position;
    while (at < length && length - at >= 4) {
        const std::uint32_t size = saveImageLoadLe32(data + at);
        const auto* name = data + at + 4;
        const auto* terminator =
            static_cast<const std::uint8_t*>(std::memchr(name, 0, length - at - 4));
        if (!terminator) break;
        const auto nameLength = static_cast<std::uint32_t>(terminator - name);
        // A size of 0 or an empty name is the padding; a size that cannot hold its own header or
        // runs past the image ends the walk too.
        if (size == 0 || nameLength == 0) break;
        // Four size bytes and the terminator make 5, so the key "ab" needs a size of at least 7.
        // An accepted size is never 0, so each step moves forward and the loop ends. The 64-bit
        // sum in the next test keeps a size like 0xFFFFFFFF from wrapping to an earlier offset.
        const std::uint64_t header = std::uint64_t{nameLength} + 5;
        if (size < header || std::uint64_t{at} + size > length) break;
        if (nameLength == keyLength && std::memcmp(name, key, keyLength) == 0) {
            m_openBlocks.push_back(at);
            m_position = at + static_cast<std::uint32_t>(header);
            return true;
        }
        // Steps over the whole block, nested ones included, so a key is matched only among blocks
        // at the level of the starting position.
        at += size;
    }
    return false;
}

std::uint32_t SaveImageCursor::blockSize() const {
    if (m_openBlocks.empty()) return 0;
    const std::uint32_t start = m_openBlocks.back();
    if (std::uint64_t{start} + 4 > imageLength()) return 0;
    return saveImageLoadLe32(m_buffer->getData() + start);
}

std::uint32_t SaveImageCursor::readLimit() const {
    const std::uint32_t length = imageLength();
    if (m_openBlocks.empty()) return length;
    const std::uint64_t end = std::uint64_t{m_openBlocks.back()} + blockSize();
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(end, length));
}

void SaveImageCursor::skip(std::uint64_t n) {
    const std::uint32_t limit = readLimit();
    if (m_position >= limit) return;
    m_position = static_cast<std::uint32_t>(std::min<std::uint64_t>(m_position + n, limit));
}

bool SaveImageCursor::readRaw(void* dest, std::uint32_t n, std::uint32_t elementSize) {
    const std::uint32_t limit = readLimit();
    // A short read still copies, converts and advances over what is there: 8 bytes asked for with
    // 3 left copies 3 and answers false.
    const std::uint32_t left = m_position < limit ? limit - m_position : 0;
    const std::uint32_t count = std::min(n, left);
    if (count > 0 && dest) {
        std::memcpy(dest, m_buffer->getData() + m_position, count);
        vantor::swapElementBytes(static_cast<std::uint8_t*>(dest), count, elementSize);
    }
    m_position += count;
    return count == n;
}

bool SaveImageCursor::readArray(void* dest, std::uint32_t capacity, std::uint32_t elementSize,
                                std::uint32_t* lengthOut) {
    std::uint32_t length = 0;
    if (!readRaw(&length, 4, 4)) return false;
    // Refused before lengthOut is written, with the position just past the length word; leaveBlock
    // still finds the end of the block from there.
    if (length >= kSaveArrayLengthLimit) return false;
    if (lengthOut) *lengthOut = length;
    const std::uint32_t count = std::min(length, capacity);
    const bool complete = readRaw(dest, count, elementSize);
    if (length > capacity) skip(length - capacity);
    // Zeroing starts at the stored length, not at the bytes found: with length 10, 3 bytes present
    // and capacity 12, bytes 3 to 9 keep their old content and 10 and 11 become 0.
    if (length < capacity && dest)
        std::memset(static_cast<std::uint8_t*>(dest) + length, 0, capacity - length);
    return complete;
}

bool SaveImageCursor::readNamedArray(const char* key, void* dest, std::uint32_t capacity,
                                     std::uint32_t elementSize, std::uint32_t* lengthOut) {
    if (!findBlock(key)) return false;
    const bool result = readArray(dest, capacity, elementSize, lengthOut);
    // Done after a failed read too, so the position lands on the next block. The result of leaving
    // is dropped: unread items behind the array are no failure.
    leaveBlock();
    return result;
}

void SaveImageCursor::skipArray() {
    std::uint32_t length = 0;
    if (readRaw(&length, 4, 4)) skip(length);
}

bool SaveImageCursor::leaveBlock() {
    if (m_openBlocks.empty()) return false;
    // Taken before the pop, because readLimit works from the entry on top of the stack.
    const std::uint32_t end = readLimit();
    m_openBlocks.pop_back();
    if (m_position == end) return true;
    m_position = end;
    return false;
}
