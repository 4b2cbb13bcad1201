// DataFileStream: loading and bounded reads, and the buffered writer.
#include "system/files/data_file_stream.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "app/memory/memory_allocator.h"
#include "app/memory/text.h"
#include "system/files/buffered_stream.h"
#include "system/fs/handle_call.h"
#include "system/mgfx/system.h"

namespace {

// Shared by loadFile and loadBytes, which both allocate the read buffer.
constexpr mgfx::S_ALLOCATION_INFO kReadBufferInfo{mgfx::ALLOC_TAG_OBJECT, 0};
// Beside the target while a file is written.
constexpr const char* kWriteTempSuffix = ".saving";

// Puts the word together from bytes, lowest first, so the result depends neither on the host's
// byte order nor on the alignment of p: 01 02 00 00 gives 513. Widening before the shift keeps a
// high last byte out of the sign bit of an int.
std::uint32_t loadWord(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

DataFileStream::DataFileStream() = default;

// Completes a file still being written, but the result is lost here. A caller who needs to know
// whether the file was kept must call finish or finishWrite first.
DataFileStream::~DataFileStream() { finish(); }

// ---- reading

void DataFileStream::loadFile(const char* path) {
    // The buffer must go back to the heap it came from, which is why m_readHeap is stored with it.
    if (m_readBuffer != nullptr) vantor::allocatorDelete(m_readBuffer, m_readHeap);
    m_readBuffer = nullptr;
    m_loadedSize = 0;
    m_failed = false;

    vantor::VNBufferedFileInputStreamMemory input;
    std::uint32_t size = 0;
    // A null path or a file that does not open leaves size at 0. The stream then holds an empty
    // buffer, and the first read of a byte or more fails in take.
    if (path != nullptr && input.open(path, 0, 2, 0)) size = input.getSize();
    mgfx::IMemoryAllocator* heap = vantor::heapForType(vantor::HEAP_DEFAULT);
    auto* buffer = static_cast<std::uint8_t*>(vantor::allocatorNewArray(
        static_cast<std::size_t>(size) + kSpareBytes, heap, &kReadBufferInfo));
    if (buffer != nullptr) {
        std::memset(buffer, 0, static_cast<std::size_t>(size) + kSpareBytes);
        // A short read counts as no data at all, so callers never see part of a file as if it were
        // whole.
        if (size != 0 && input.read(buffer, 0, size) != size) size = 0;
        m_readBuffer = buffer;
        m_readHeap = heap;
        m_loadedSize = size;
    }
    input.close();
}

// Copies the bytes, so the caller keeps ownership of data. The old buffer is released first, so
// data must not point into it. Null data is treated as size 0.
void DataFileStream::loadBytes(const void* data, std::uint32_t size) {
    if (m_readBuffer != nullptr) vantor::allocatorDelete(m_readBuffer, m_readHeap);
    m_readBuffer = nullptr;
    m_loadedSize = 0;
    m_failed = false;
    if (data == nullptr) size = 0;
    mgfx::IMemoryAllocator* heap = vantor::heapForType(vantor::HEAP_DEFAULT);
    auto* buffer = static_cast<std::uint8_t*>(vantor::allocatorNewArray(
        static_cast<std::size_t>(size) + kSpareBytes, heap, &kReadBufferInfo));
    if (buffer == nullptr) return;
    std::memset(buffer + size, 0, kSpareBytes);
    if (size != 0) std::memcpy(buffer, data, size);
    m_readBuffer = buffer;
    m_readHeap = heap;
    m_loadedSize = size;
}

// The one place where reads are checked and the position advances. Testing n > m_loadedSize first
// keeps the subtraction from wrapping: with 10 bytes loaded and position 8, asking for 4 fails
// because 8 > 6. A failure leaves the position alone and makes further reads fail until the next
// load.
const std::uint8_t* DataFileStream::take(std::uint32_t n) {
    if (m_failed || m_readBuffer == nullptr || n > m_loadedSize ||
        m_readPosition > m_loadedSize - n) {
        m_failed = true;
        return nullptr;
    }
    const std::uint8_t* p = m_readBuffer + m_readPosition;
    m_readPosition += n;
    return p;
}

std::uint8_t DataFileStream::readU8() {
    const std::uint8_t* p = take(1);
    return p != nullptr ? *p : 0;
}

std::uint32_t DataFileStream::readU32() {
    const std::uint8_t* p = take(4);
    return p != nullptr ? loadWord(p) : 0;
}

float DataFileStream::readFloat() { return std::bit_cast<float>(readU32()); }

// The destination is always filled: with the data, or with zeros when fewer than n bytes remain. A
// length of 0 returns before take and so cannot mark the stream as failed.
void DataFileStream::readBytes(void* destination, std::uint32_t n) {
    if (destination == nullptr || n == 0) return;
    const std::uint8_t* p = take(n);
    if (p != nullptr) {
        std::memcpy(destination, p, n);
    } else {
        std::memset(destination, 0, n);
    }
}

// Reads a 32-bit byte count, then that many bytes of UTF-8, and returns them as Shift-JIS. The
// text goes on as a C string, so it ends at the first zero byte.
std::string DataFileStream::readString() {
    const std::uint8_t* p = take(4);
    if (p == nullptr) return {};
    const std::uint32_t n = loadWord(p);
    const std::uint8_t* text = n <= kMaxStringBytes ? take(n) : nullptr;
    if (text == nullptr) {
        // Steps back over the count, so a failed string leaves the position where it was before
        // the call.
        m_readPosition -= 4;
        m_failed = true;
        return {};
    }
    const std::string utf8(reinterpret_cast<const char*>(text), n);
    return vantor::utf8ToShiftJis(utf8.c_str());
}

// ---- writing

bool DataFileStream::openForWrite(const char* name) {
    // A file still open is completed first, because the handle, path and buffer serve one file at
    // a time.
    finishWrite();
    mgfx::CFileSystem* fs = mgfx::systemFileSystem();
    if (fs == nullptr || name == nullptr) {
        m_writeFailed = true;
        return false;
    }
    m_writePath = format_string("ROOT:%s", name);
    // Writing goes to a second name, "ROOT:a.dat.saving" for "a.dat", so an existing target stays
    // intact until finishWrite replaces it.
    const std::string temp = m_writePath + kWriteTempSuffix;
    if (fs->open(temp.c_str(), mgfx::FS_OPEN_WRITE | mgfx::FS_OPEN_CREATE, 2, &m_handle, 0,
                 false) != 0) {
        m_handle = 0;
        m_writePath.clear();
        m_writeFailed = true;
        return false;
    }
    m_writeFailed = false;
    // Reserved at the first file written, not at construction: most streams only read.
    if (m_writeBuffer.capacity() < kReservedBytes) m_writeBuffer.reserve(kReservedBytes);
    return true;
}

// Collects bytes and passes them on once the buffer exceeds kWriteThreshold. It reports nothing
// itself: an error stays in m_writeFailed until finishWrite returns it.
void DataFileStream::writeBytes(const void* data, std::size_t n) {
    if (data == nullptr || n == 0) return;
    const std::size_t needed = m_writeBuffer.size() + n;
    if (needed > m_writeBuffer.capacity()) {
        // Grows by half or to the size needed, whichever is larger: capacity 1000 holding 900
        // bytes, plus 300 more, gives max(1500, 1200) = 1500.
        m_writeBuffer.reserve(
            std::max(m_writeBuffer.capacity() + m_writeBuffer.capacity() / 2, needed));
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_writeBuffer.insert(m_writeBuffer.end(), bytes, bytes + n);
    if (m_writeBuffer.size() > kWriteThreshold) flush();
}

void DataFileStream::writeU8(std::uint8_t value) { writeBytes(&value, 1); }

// Lowest byte first, the order loadWord expects.
void DataFileStream::writeU32(std::uint32_t value) {
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    writeBytes(bytes, 4);
}

// The count is that of the UTF-8 bytes after conversion, without a terminator, as readString
// expects. Null is written like an empty text: four zero bytes.
void DataFileStream::writeString(const char* text) {
    const std::string utf8 = vantor::shiftJisToUtf8(text != nullptr ? text : "");
    writeU32(static_cast<std::uint32_t>(utf8.size()));
    writeBytes(utf8.data(), utf8.size());
}

// After one failure nothing more is written, so the file gets no gap followed by later data. The
// buffer is emptied either way, which keeps it from growing after an error.
bool DataFileStream::flush() {
    if (m_writeBuffer.empty()) return !m_writeFailed;
    mgfx::CFileSystem* fs = mgfx::systemFileSystem();
    if (m_handle == 0 || fs == nullptr) {
        m_writeFailed = true;
    } else if (!m_writeFailed) {
        std::uint64_t written = 0;
        if (fs->write(m_handle, m_writeBuffer.data(), m_writeBuffer.size(), &written, false) != 0 ||
            written != m_writeBuffer.size()) {
            m_writeFailed = true;
        }
    }
    m_writeBuffer.clear();
    return !m_writeFailed;
}

// The order matters: buffered bytes, file flush, close, and only then the replacement of the
// target. An error at any step leaves the target unreplaced and deletes the temporary file. With
// no file open and no earlier error it returns true.
bool DataFileStream::finishWrite() {
    flush();
    mgfx::CFileSystem* fs = mgfx::systemFileSystem();
    if (m_handle != 0) {
        if (fs == nullptr) {
            m_writeFailed = true;
        } else {
            if (!m_writeFailed && fs->flush(m_handle, false) != 0) m_writeFailed = true;
            // Closes even after an error, so the handle is released and the temporary file can be
            // deleted.
            if (fs->close(&m_handle, false) != 0) m_writeFailed = true;
            const std::string temp = m_writePath + kWriteTempSuffix;
            if (!m_writeFailed && fs->replaceFile(temp.c_str(), m_writePath.c_str()) != 0) {
                m_writeFailed = true;
            }
            if (m_writeFailed) fs->deleteFile(temp.c_str());
        }
        m_handle = 0;
    }
    m_writePath.clear();
    const bool kept = !m_writeFailed;
    // Reset after the result is taken, so one failed file does not make the next one look failed.
    m_writeFailed = false;
    return kept;
}

// Ends both sides, and the result speaks only for the written file. Calling it again is harmless,
// as the read buffer pointer is cleared after its release.
bool DataFileStream::finish() {
    const bool kept = finishWrite();
    if (m_readBuffer != nullptr) vantor::allocatorDelete(m_readBuffer, m_readHeap);
    m_readBuffer = nullptr;
    m_readHeap = nullptr;
    m_loadedSize = 0;
    return kept;
}
