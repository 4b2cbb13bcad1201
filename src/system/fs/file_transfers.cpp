// Handle operations on open files: read, write, seek, flush, cancel, state, sizes, priority
// and handle information.
#include <algorithm>
#include <cstring>

#include "system/fs/disc_cache.h"
#include "system/fs/file_system_records.h"

namespace mgfx {
namespace {

// As an offset, this tells readAt() and writeAt() to start at the handle's current position;
// read() and write() pass it. An explicit offset of all ones is treated the same way.
constexpr std::uint64_t kAtPosition = ~std::uint64_t{0};

// The answer of a transfer, seek or flush in a state that does not allow it, or 0.
int transferRefusal(CFileRequest* r, bool seekOrFlush, int state) {
    if (state == FS_STATE_CLOSED) return FS_ERR_NOT_OPEN;
    if (state == FS_STATE_FAILED) {
        FsLock lock(&r->lock);
        return r->error;
    }
    // Tested ahead of the busy range below, so a pending flush turns away neither a seek nor a
    // second flush.
    if (state == FS_STATE_FLUSHING && seekOrFlush) return FS_OK;
    if (state >= FS_STATE_OPENING && state <= FS_STATE_CANCEL_REQUESTED) return FS_ERR_BUSY;
    if (r->kind == RECORD_LISTING) return FS_ERR_WRONG_KIND;
    return FS_OK;
}

// The caller must hold r->lock. A pending write already counts at its full extent: with size 100,
// position 80 and 50 bytes remaining the answer is 130, while a write that ends inside the file
// leaves it at 100.
std::uint64_t sizeDuringTransfer(const CFileRequest* r) {
    if (r->state == FS_STATE_WRITING) return std::max(r->size, r->position + r->remaining);
    return r->size;
}

}  // namespace

int CFileSystem::read(FileHandle handle, void* buffer, std::uint64_t size, std::uint64_t* outSize,
                      bool noWait) {
    return readAt(handle, kAtPosition, buffer, size, outSize, noWait);
}

int CFileSystem::readAt(FileHandle handle, std::uint64_t offset, void* buffer, std::uint64_t size,
                        std::uint64_t* outSize, bool noWait) {
    FsLock lock(&m_lock);
    if (m_state != 1) return FS_ERR_NOT_INITIALISED;
    CFileRequest* r = FileSystemAccess::find(*this, handle);
    if (r == nullptr) return FS_ERR_INVALID_HANDLE;
    const int refusal = transferRefusal(r, false, FileSystemAccess::stateOf(r));
    if (refusal != FS_OK) return refusal;
    if ((r->flags & FS_OPEN_READ) == 0) return FS_ERR_NOT_READABLE;
    if (buffer == nullptr && size != 0) return FS_ERR_INVALID_ARGUMENT;
    std::uint64_t length;
    {
        FsLock recordLock(&r->lock);
        if (offset == kAtPosition) offset = r->position;
        // Testing the offset first keeps the unsigned subtraction from wrapping. In a file of 1000
        // bytes, 200 bytes at offset 900 become 100. At offset 1000 or later the length is 0, and
        // the read succeeds without a request, yet still moves the position.
        length = offset >= r->size ? 0 : std::min(size, r->size - offset);
        r->position = offset;
    }
    // Set before the request is queued, so a noWait caller gets the clipped length at once, not a
    // count of bytes already in the buffer.
    if (outSize != nullptr) *outSize = length;
    if (length == 0) return FS_OK;

    CFileDevice* device = r->device;
    bool fromDiscCache = false;
    // Only plain file records opened for the disc cache can be served from it. The read stays on
    // the record's own device unless the cache holds data at this offset and the cache's device
    // exists.
    if ((r->flags & FS_OPEN_DISC_CACHE) != 0 && m_discCache != nullptr && m_discCache->isActive() &&
        r->kind == RECORD_FILE) {
        char key[kPathBytes];
        S_DISC_CACHE_SOURCE source;
        if (discCacheSource(r, key, &source) && m_discCache->holdsData(source, offset)) {
            const int index = m_discCache->cacheDeviceIndex();
            if (index >= 0 && index < DEVICE_COUNT && m_devices[index] != nullptr) {
                device = m_devices[index];
                fromDiscCache = true;
            }
        }
    }
    const int queued =
        FileSystemAccess::queue(r, device, FS_STATE_READING, buffer, length, offset, fromDiscCache);
    // With noWait the request may still be running on return, so the buffer has to outlive it.
    if (queued != FS_OK || noWait) return queued;
    return FileSystemAccess::wait(*this, r);
}

int CFileSystem::write(FileHandle handle, const void* buffer, std::uint64_t size,
                       std::uint64_t* outSize, bool noWait) {
    return writeAt(handle, kAtPosition, buffer, size, outSize, false, noWait);
}

int CFileSystem::writeAt(FileHandle handle, std::uint64_t offset, const void* buffer,
                         std::uint64_t size, std::uint64_t* outSize, bool allowBeyondEnd,
                         bool noWait) {
    FsLock lock(&m_lock);
    if (m_state != 1) return FS_ERR_NOT_INITIALISED;
    CFileRequest* r = FileSystemAccess::find(*this, handle);
    if (r == nullptr) return FS_ERR_INVALID_HANDLE;
    const int refusal = transferRefusal(r, false, FileSystemAccess::stateOf(r));
    if (refusal != FS_OK) return refusal;
    if ((r->flags & FS_OPEN_WRITE) == 0) return FS_ERR_NOT_WRITABLE;
    if (buffer == nullptr && size != 0) return FS_ERR_INVALID_ARGUMENT;
    {
        FsLock recordLock(&r->lock);
        // A write at the current position is not clamped, so a position that seek() left beyond
        // the end is used as it stands. An explicit offset is pulled back unless allowBeyondEnd is
        // set: offset 150 in a file of 100 bytes becomes 100, and the write appends.
        if (offset == kAtPosition) {
            offset = r->position;
        } else if (!allowBeyondEnd && offset > r->size) {
            offset = r->size;
        }
        r->position = offset;
    }
    if (outSize != nullptr) *outSize = size;
    if (size == 0) return FS_OK;
    const int queued = FileSystemAccess::queue(r, r->device, FS_STATE_WRITING,
                                               const_cast<void*>(buffer), size, offset, false);
    if (queued != FS_OK || noWait) return queued;
    return FileSystemAccess::wait(*this, r);
}

// Changes only the record's position and queues nothing for the worker, so it can run while a
// flush is pending.
int CFileSystem::seek(FileHandle handle, std::int64_t offset, int origin, std::uint64_t* position,
                      bool allowBeyondEnd) {
    FsLock lock(&m_lock);
    if (m_state != 1) return FS_ERR_NOT_INITIALISED;
    CFileRequest* r = FileSystemAccess::find(*this, handle);
    if (r == nullptr) return FS_ERR_INVALID_HANDLE;
    const int refusal = transferRefusal(r, true, FileSystemAccess::stateOf(r));
    if (refusal != FS_OK) return refusal;
    if (origin < 0 || origin > 2) return FS_ERR_INVALID_ARGUMENT;
    FsLock recordLock(&r->lock);
    const std::uint64_t base = origin == 0 ? 0 : origin == 1 ? r->position : r->size;
    std::uint64_t result;
    if (offset < 0) {
        // Negating after the cast to unsigned gives the right distance even for the smallest
        // int64, whose signed negation would overflow. Going back 150 from 100 stops at 0.
        const std::uint64_t back = 0 - static_cast<std::uint64_t>(offset);
        result = base >= back ? base - back : 0;
    } else {
        const auto forward = static_cast<std::uint64_t>(offset);
        // Compares the base with the room left instead of adding first, since an unsigned sum
        // would wrap to a small position. On overflow the result is one below the largest value,
        // before the clamp to the file size.
        result = base > ~std::uint64_t{0} - forward ? ~std::uint64_t{0} - 1 : base + forward;
    }
    if (!allowBeyondEnd && result > r->size) result = r->size;
    r->position = result;
    if (position != nullptr) *position = result;
    return FS_OK;
}

int CFileSystem::flush(FileHandle handle, bool noWait) {
    FsLock lock(&m_lock);
    if (m_state != 1) return FS_ERR_NOT_INITIALISED;
    CFileRequest* r = FileSystemAccess::find(*this, handle);
    if (r == nullptr) return FS_ERR_INVALID_HANDLE;
    const int state = FileSystemAccess::stateOf(r);
    const int refusal = transferRefusal(r, true, state);
    // A flush that is already pending answers FS_OK at once: no second request is queued, and this
    // call does not wait for the first one even when noWait is false.
    if (refusal != FS_OK || state == FS_STATE_FLUSHING) return refusal;
    if ((r->flags & FS_OPEN_WRITE) == 0) return FS_ERR_NOT_WRITABLE;
    const int queued =
        FileSystemAccess::queue(r, r->device, FS_STATE_FLUSHING, nullptr, 0, 0, false);
    if (queued != FS_OK || noWait) return queued;
    return FileSystemAccess::wait(*this, r);
}

int CFileSystem::cancel(FileHandle handle, bool noWait) {
    FsLock lock(&m_lock);
    if (m_state != 1) return FS_ERR_NOT_INITIALISED;
    CFileRequest* r = FileSystemAccess::find(*this, handle);
    if (r == nullptr) return FS_ERR_INVALID_HANDLE;
    {
        // The check and the change share one hold of the record lock, so a state set under that
        // lock in between cannot be overwritten. A repeated cancel is accepted, since the
        // requested state is itself inside the range.
        FsLock recordLock(&r->lock);
        if (r->state < FS_STATE_OPENING || r->state > FS_STATE_CANCEL_REQUESTED) {
            return FS_ERR_NOTHING_TO_CANCEL;
        }
        r->state = FS_STATE_CANCEL_REQUESTED;
    }
    // The wait's result is dropped: FS_OK says that the cancel was requested, not how the request
    // ended.
    if (!noWait) FileSystemAccess::wait(*this, r);
    return FS_OK;
}

int CFileSystem::clearError(FileHandle handle) {
    FsLock lock(&m_lock);
    if (m_state != 1) return FS_ERR_NOT_INITIALISED;
    CFileRequest* r = FileSystemAccess::find(*this, handle);
    if (r == nullptr) return FS_ERR_INVALID_HANDLE;
    FsLock recordLock(&r->lock);
    // In other states nothing changes and the answer is still FS_OK.
    if (r->state == FS_STATE_FAILED) {
        r->state = FS_STATE_IDLE;
        r->error = 0;
    }
    return FS_OK;
}

int CFileSystem::getState(FileHandle handle, int* error) {
    FsLock lock(&m_lock);
    if (m_state != 1) return FS_ERR_INVALID_ARGUMENT;
    CFileRequest* r = FileSystemAccess::find(*this, handle);
    if (r == nullptr) return 0;
    FsLock recordLock(&r->lock);
    // The error is written only in the failed state, so a caller must set its variable beforehand
    // or check the state before reading it.
    if (r->state == FS_STATE_FAILED && error != nullptr) *error = r->error;
    return r->state;
}

int CFileSystem::waitForCompletion(FileHandle handle, int* state) {
    FsLock lock(&m_lock);
    if (m_state != 1) return FS_ERR_NOT_INITIALISED;
    CFileRequest* r = FileSystemAccess::find(*this, handle);
    if (r == nullptr) return FS_ERR_INVALID_HANDLE;
    // A failed request does not change this call's FS_OK; the caller learns of it from the state.
    FileSystemAccess::wait(*this, r);
    if (state != nullptr) *state = FileSystemAccess::stateOf(r);
    return FS_OK;
}

std::uint64_t CFileSystem::getSize(FileHandle handle) {
    FsLock lock(&m_lock);
    if (m_state != 1) return 0;
    CFileRequest* r = FileSystemAccess::find(*this, handle);
    if (r == nullptr || r->kind == RECORD_LISTING) return 0;
    FsLock recordLock(&r->lock);
    return sizeDuringTransfer(r);
}

std::uint64_t CFileSystem::getPosition(FileHandle handle) {
    FsLock lock(&m_lock);
    if (m_state != 1) return 0;
    CFileRequest* r = FileSystemAccess::find(*this, handle);
    if (r == nullptr || r->kind == RECORD_LISTING) return 0;
    FsLock recordLock(&r->lock);
    // Answers where the pending transfer will end: position 100 with 50 bytes remaining gives 150.
    if (r->state == FS_STATE_READING || r->state == FS_STATE_WRITING) {
        return r->position + r->remaining;
    }
    return r->position;
}

int CFileSystem::getPriority(FileHandle handle) {
    FsLock lock(&m_lock);
    if (m_state != 1) return kDefaultPriority;
    CFileRequest* r = FileSystemAccess::find(*this, handle);
    if (r == nullptr) return kDefaultPriority;
    FsLock recordLock(&r->lock);
    return r->priority;
}

int CFileSystem::setPriority(FileHandle handle, int priority) {
    FsLock lock(&m_lock);
    if (m_state != 1) return FS_ERR_NOT_INITIALISED;
    CFileRequest* r = FileSystemAccess::find(*this, handle);
    if (r == nullptr) return FS_ERR_INVALID_HANDLE;
    if (priority < 0 || priority >= kQueueCount) return FS_ERR_INVALID_ARGUMENT;
    FsLock recordLock(&r->lock);
    if (r->state == FS_STATE_CLOSED) return FS_ERR_NOT_OPEN;
    r->priority = priority;  // a queued request moves on the worker's next pass
    return FS_OK;
}

int CFileSystem::getHandleInfo(FileHandle handle, S_FILE_INFO* info) {
    FsLock lock(&m_lock);
    if (m_state != 1) return FS_ERR_NOT_INITIALISED;
    CFileRequest* r = FileSystemAccess::find(*this, handle);
    if (r == nullptr) return FS_ERR_INVALID_HANDLE;
    if (info == nullptr) return FS_ERR_INVALID_ARGUMENT;
    if (r->kind != RECORD_FILE && r->kind != RECORD_USER) return FS_ERR_WRONG_KIND;
    // Filled locally and copied out last, so that a failure such as a path that is too long leaves
    // the caller's structure untouched.
    S_FILE_INFO result{};
    result.kind = 1;
    {
        FsLock recordLock(&r->lock);
        result.size = sizeDuringTransfer(r);
    }
    CFileDescriptor* d = r->descriptor;
    char path[kPathBytes];
    {
        // The record lock is released before this one is taken, so the two are not nested here.
        // The path is copied out so that keyOf() can run without the descriptor lock.
        FsLock descriptorLock(&d->lock);
        result.driveKind = d->driveKind;
        result.created = d->created;
        result.lastWritten = d->lastWritten;
        result.lastAccessed = d->lastAccessed;
        std::strcpy(path, d->path);
    }
    // A region reports an empty path and a caller-implemented file its stored path; other files
    // get the key that keyOf() builds from the mount and the path.
    if (r->region) {
        result.path[0] = '\0';
    } else if (r->kind == RECORD_USER) {
        std::strcpy(result.path, path);
    } else if (!FileSystemAccess::keyOf(r->mount, path, false, result.path)) {
        return FS_ERR_TOO_LONG;
    }
    *info = result;
    return FS_OK;
}

int CFileSystem::deviceIndexOf(FileHandle handle) {
    FsLock lock(&m_lock);
    CFileRequest* r = FileSystemAccess::find(*this, handle);
    return r != nullptr && r->device != nullptr ? r->device->m_type : -1;
}

}  // namespace mgfx
