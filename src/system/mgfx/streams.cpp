// Stream defaults, the file streams over the graphics file system and the byte-array stream.
#include "system/mgfx/streams.h"

#include <algorithm>
#include <cstring>

#include "system/fs/handle_call.h"
#include "system/mgfx/system.h"

namespace mgfx {
namespace {

// Saturates where a plain cast would wrap: a count of 2^32 answers 4294967295, not 0.
std::uint32_t toCount(std::uint64_t count) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, UINT32_MAX));
}

}  // namespace

// ---- defaults

std::uint32_t IInputStream::skip(std::uint32_t count) {
    // The count is tested before a byte is read, so skip(0) consumes nothing. The first readByte
    // that answers 0 ends the loop, whether it met the end or an error.
    std::uint32_t done = 0;
    std::uint8_t byte = 0;
    while (done < count && readByte(byte) != 0) ++done;
    return done;
}

// The offset applies to the buffer, not to the stream. Bytes stored before a failing readByte stay
// in the buffer and are counted in the answer.
std::uint32_t IInputStream::read(void* buffer, std::uint32_t offset, std::uint32_t size) {
    if (buffer == nullptr) return 0;
    auto* out = static_cast<std::uint8_t*>(buffer) + offset;
    std::uint32_t done = 0;
    while (done < size && readByte(out[done]) != 0) ++done;
    return done;
}

// Stops at the first byte that writeByte refuses. The answer is then the index, counted from
// offset, of the first byte not written.
std::uint32_t IOutputStream::write(const void* buffer, std::uint32_t offset, std::uint32_t size) {
    if (buffer == nullptr) return 0;
    const auto* in = static_cast<const std::uint8_t*>(buffer) + offset;
    std::uint32_t done = 0;
    while (done < size && writeByte(in[done]) != 0) ++done;
    return done;
}

// ---- file input

CSimpleFileInputStream::~CSimpleFileInputStream() { closeHandle(); }

bool CSimpleFileInputStream::open(const char* path, std::uint32_t flags, int priority,
                                  bool noWait) {
    // Closing comes first, so a failed open also ends the use of the earlier file: the stream does
    // not fall back to it.
    closeHandle();
    CFileSystem* fs = systemFileSystem();
    if (fs == nullptr) return false;
    FileHandle handle = 0;
    // Read access is added to whatever flags the caller gives. The handle goes to a local, so
    // m_handle stays 0 unless the open succeeded.
    if (fs->open(path, flags | FS_OPEN_READ, priority, &handle, 0, noWait) != 0) return false;
    m_handle = handle;
    return true;
}

// The stream holds and later closes only the new region handle. The base handle stays with the
// caller.
bool CSimpleFileInputStream::openRegion(FileHandle base, std::uint64_t offset, std::uint64_t size,
                                        std::uint32_t flags, int priority) {
    closeHandle();
    CFileSystem* fs = systemFileSystem();
    if (fs == nullptr) return false;
    FileHandle handle = 0;
    if (fs->openRegion(base, offset, size, flags | FS_OPEN_READ, priority, &handle) != 0) {
        return false;
    }
    m_handle = handle;
    return true;
}

int CSimpleFileInputStream::closeHandle() { return closeHeldHandle(m_handle); }

std::uint32_t CSimpleFileInputStream::readByte(std::uint8_t& out) {
    CFileSystem* fs = systemFileSystem();
    if (m_handle == 0 || fs == nullptr) return 0;
    std::uint64_t count = 0;
    std::uint8_t byte = 0;
    // A read at the end succeeds with count 0, so the count must be checked as well as the result.
    // The local byte keeps out unchanged in both cases.
    if (fs->read(m_handle, &byte, 1, &count, false) != 0 || count != 1) return 0;
    out = byte;
    return 1;
}

std::uint32_t CSimpleFileInputStream::read(void* buffer, std::uint32_t offset, std::uint32_t size) {
    // The file system is looked up on every call rather than kept, so a stream used when there is
    // none answers 0.
    CFileSystem* fs = systemFileSystem();
    if (m_handle == 0 || fs == nullptr || buffer == nullptr) return 0;
    std::uint64_t count = 0;
    if (fs->read(m_handle, static_cast<std::uint8_t*>(buffer) + offset, size, &count, false) != 0) {
        return 0;
    }
    return toCount(count);
}

std::uint32_t CSimpleFileInputStream::skip(std::uint32_t count) {
    CFileSystem* fs = systemFileSystem();
    if (m_handle == 0 || fs == nullptr) return 0;
    // The answer is the distance really moved, not the distance asked for. In a 1000-byte file at
    // position 990, skip(100) ends at 1000 and answers 10.
    const std::uint64_t before = fs->getPosition(m_handle);
    std::uint64_t after = 0;
    // Origin 1 seeks from the current position. The check after < before keeps the unsigned
    // subtraction below from wrapping to a huge count.
    if (fs->seek(m_handle, count, 1, &after, false) != 0 || after < before) return 0;
    return toCount(after - before);
}

std::uint64_t CSimpleFileInputStream::setPosition(std::uint64_t position) {
    CFileSystem* fs = systemFileSystem();
    if (m_handle == 0 || fs == nullptr) return 0;
    // Beyond the signed range the seek would run backwards: the end is as far as it goes.
    const auto offset = static_cast<std::int64_t>(std::min<std::uint64_t>(position, INT64_MAX));
    std::uint64_t reached = 0;
    // Origin 0 seeks from the start. A refused seek reports where the handle stands, so callers
    // must compare the answer with their target to notice the failure.
    if (fs->seek(m_handle, offset, 0, &reached, false) != 0) return fs->getPosition(m_handle);
    return reached;
}

std::uint64_t CSimpleFileInputStream::getPosition() const {
    CFileSystem* fs = systemFileSystem();
    return m_handle != 0 && fs != nullptr ? fs->getPosition(m_handle) : 0;
}

std::uint64_t CSimpleFileInputStream::getSize() const {
    CFileSystem* fs = systemFileSystem();
    return m_handle != 0 && fs != nullptr ? fs->getSize(m_handle) : 0;
}

// ---- file output

CSimpleFileOutputStream::~CSimpleFileOutputStream() { closeHandle(); }

bool CSimpleFileOutputStream::open(const char* path, std::uint32_t flags, int priority,
                                   bool noWait) {
    closeHandle();
    CFileSystem* fs = systemFileSystem();
    if (fs == nullptr) return false;
    FileHandle handle = 0;
    // Create is always added along with write access, so a path with no file yet can be opened.
    if (fs->open(path, flags | FS_OPEN_WRITE | FS_OPEN_CREATE, priority, &handle, 0, noWait) != 0) {
        return false;
    }
    m_handle = handle;
    return true;
}

int CSimpleFileOutputStream::closeHandle() { return closeHeldHandle(m_handle); }

std::uint32_t CSimpleFileOutputStream::writeByte(std::uint8_t byte) {
    // Goes through write, so a failed single byte also gets its error state cleared.
    return write(&byte, 0, 1) == 1 ? 1 : 0;
}

std::uint32_t CSimpleFileOutputStream::write(const void* buffer, std::uint32_t offset,
                                             std::uint32_t size) {
    CFileSystem* fs = systemFileSystem();
    if (m_handle == 0 || fs == nullptr || buffer == nullptr) return 0;
    std::uint64_t count = 0;
    if (fs->write(m_handle, static_cast<const std::uint8_t*>(buffer) + offset, size, &count,
                  false) != 0) {
        // Without this the handle would stay in its failed state and the next write would not be
        // attempted.
        fs->clearError(m_handle);
        return 0;
    }
    return toCount(count);
}

// ---- byte array

bool CByteArrayInputStream::setBuffer(const void* data, std::uint32_t offset,
                                      std::uint32_t length) {
    if (data == nullptr) return false;
    // Only the pointer is kept: the caller's bytes must stay alive and unchanged in place until
    // reset or the next setBuffer.
    m_start = static_cast<const std::uint8_t*>(data) + offset;
    m_length = length;
    m_position = 0;
    return true;
}

void CByteArrayInputStream::reset() {
    m_start = nullptr;
    m_length = 0;
    m_position = 0;
}

std::uint32_t CByteArrayInputStream::readByte(std::uint8_t& out) {
    if (m_position >= m_length) return 0;
    out = m_start[m_position++];
    return 1;
}

std::uint32_t CByteArrayInputStream::read(void* buffer, std::uint32_t offset, std::uint32_t size) {
    // The subtraction cannot wrap because position <= length holds everywhere. With length 10 and
    // position 8, a request for 4 gives n = 2. An empty stream gives 0 and returns before m_start,
    // which may be null, is used.
    const std::uint32_t n = std::min(size, m_length - m_position);
    if (n == 0 || buffer == nullptr) return 0;
    std::memcpy(static_cast<std::uint8_t*>(buffer) + offset, m_start + m_position, n);
    m_position += n;
    return n;
}

std::uint32_t CByteArrayInputStream::skip(std::uint32_t count) {
    const std::uint32_t n = std::min(count, m_length - m_position);
    m_position += n;
    return n;
}

std::uint32_t CByteArrayInputStream::setPosition(std::uint32_t position) {
    // The clamp keeps the invariant that read and skip subtract by. The length itself is allowed
    // and means the end.
    m_position = std::min(position, m_length);
    return m_position;
}

// ---- locked slot

bool S_LOCKED_STREAM::createLock() {
    // A second call keeps the existing critical section; replacing it would lose the reference
    // held here.
    if (lock != nullptr) return true;
    lock = createCriticalSection(getSystem());
    return lock != nullptr;
}

void S_LOCKED_STREAM::releaseLock() {
    if (lock != nullptr) {
        {
            // The inner block ends the guard before the release below. Otherwise the guard would
            // leave a critical section that this slot had already given up.
            CScopedLock guard(lock);
            input = nullptr;
            output = nullptr;
        }
        safeRelease(lock);
    }
    // Repeated for a slot whose lock was never created, where the block above is skipped.
    input = nullptr;
    output = nullptr;
}

void S_LOCKED_STREAM::attach(IInputStream* stream) {
    CScopedLock guard(lock);
    // One pointer is set and the other cleared under the same lock, so the other thread never sees
    // both directions attached. The slot does not own the stream, which must be detached before it
    // is destroyed.
    input = stream;
    output = nullptr;
}

void S_LOCKED_STREAM::attach(IOutputStream* stream) {
    CScopedLock guard(lock);
    input = nullptr;
    output = stream;
}

void S_LOCKED_STREAM::attach(std::nullptr_t) {
    CScopedLock guard(lock);
    input = nullptr;
    output = nullptr;
}

bool S_LOCKED_STREAM::isAttached() {
    CScopedLock guard(lock);
    return input != nullptr || output != nullptr;
}

bool S_LOCKED_STREAM::readRecord(std::uint8_t* payload) {
    if (payload == nullptr) return false;
    CScopedLock guard(lock);
    if (input == nullptr) return false;
    std::uint8_t word[4];
    const std::uint32_t got = input->read(word, 0, sizeof word);
    // Both parts are read whatever the first one gave, and only the sum is checked. With 15 bytes
    // left this is 4 + 11 = 15, not 16, so the answer is false although payload has already been
    // partly overwritten.
    return got + input->read(payload, 0, kPayloadBytes) == sizeof word + kPayloadBytes;
}

bool S_LOCKED_STREAM::writeRecord(std::uint32_t word, const std::uint8_t* payload) {
    if (payload == nullptr) return false;
    CScopedLock guard(lock);
    if (output == nullptr) return false;
    // Shifts fix the byte order whatever the host's own order is: 0x11223301 is stored as 01 33 22
    // 11.
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
        static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
    const std::uint32_t put = output->write(bytes, 0, sizeof bytes);
    // The lock is held across both writes, so records from two threads cannot interleave within
    // the slot.
    return put + output->write(payload, 0, kPayloadBytes) == sizeof bytes + kPayloadBytes;
}

}  // namespace mgfx
