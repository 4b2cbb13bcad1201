// Worker steps of caller-implemented files: open, read and write through the caller's
// functions, flush.
#include <algorithm>

#include "system/fs/file_system_records.h"

namespace mgfx {

using Step = CFileDevice::Step;
using Outcome = CFileDevice::Outcome;

// Runs files whose storage is implemented by the caller, through the function table in the
// descriptor. The caller's functions are called with the device released and without the
// descriptor's lock, so a slow one does not hold up either; results are stored under the locks
// afterwards. The descriptor remembers where the caller's file stands, which lets transfers in a
// row do without seeking. Opening sets up that state, transfers and flushes require it, and a
// failed transfer can end it by closing the file.
Outcome CFileDevice::openUser(CFileRequest* r) {
    CFileDescriptor* d = r->descriptor;
    const S_USER_FILE_OPS& ops = d->ops;  // fixed while the record is open
    const std::uintptr_t data = d->userData;
    unlock();
    std::uintptr_t handle = 0;
    std::uint64_t size = 0;
    S_FILE_TIME created{}, written{}, accessed{};
    int error = userResult(ops.open(d->path, r->flags, &handle, data));
    if (error == FS_OK) {
        error = userResult(ops.getSize(handle, &size, data));
        if (error == FS_OK)
            error = userResult(ops.getTimes(handle, &created, &written, &accessed, data));
        // The handle is not in the descriptor yet, so it must be closed here. The result of that
        // close is ignored to keep the first error.
        if (error != FS_OK) ops.close(handle, data);
    }
    relock();
    if (error != FS_OK) return Outcome{Step::Fail, error, false};
    {
        FsLock lock(&d->lock);
        d->userHandle = handle;
        d->userOpen = true;
        // A newly opened file is taken to stand at 0, so a first transfer there needs no seek.
        d->userPosition = 0;
        d->size = size;
        d->created = created;
        d->lastWritten = written;
        d->lastAccessed = accessed;
    }
    {
        FsLock lock(&r->lock);
        r->size = size;
        r->position = 0;
    }
    m_lastHandle = r->handle;
    m_inRow = 0;
    m_lastPosition = 0;
    return Outcome{Step::Complete, 0, false};
}

// Reads and writes share this path and differ only in the function called, the growing size and
// the handling of a short count.
Outcome CFileDevice::transferUser(CFileRequest* r, bool write) {
    CFileDescriptor* d = r->descriptor;
    const S_USER_FILE_OPS& ops = d->ops;
    const std::uintptr_t data = d->userData;
    const Transfer t = snapshot(r);
    if (t.remaining == 0) return endTransfer(r, FS_OK);
    bool open;
    std::uintptr_t handle;
    std::uint64_t userPosition;
    {
        FsLock lock(&d->lock);
        open = d->userOpen;
        handle = d->userHandle;
        userPosition = d->userPosition;
    }
    if (!open) return endTransfer(r, FS_ERR_SYSTEM);
    const std::uint64_t limit = chooseChunk(r, r->handle, t.position, write);
    if (limit == 0) return endTransfer(r, write ? FS_ERR_NOT_WRITABLE : FS_ERR_INTERNAL);
    const std::uint64_t chunk = std::min(t.remaining, limit);
    const std::uint64_t at = t.regionStart + t.offset;

    unlock();
    int error = FS_OK;
    std::uint64_t count = 0;
    // The seek is made only if the file stands elsewhere: after 512 bytes from 0, a transfer at
    // 512 goes straight on, while one at 1024 seeks first.
    if (userPosition != at) {
        std::uint64_t reached = 0;
        error = userResult(ops.seek(handle, static_cast<std::int64_t>(at), 0, &reached, data));
        if (error == FS_OK && reached != at) error = FS_ERR_SYSTEM;  // a seek that lands elsewhere
    }
    if (error == FS_OK) {
        error = userResult(write ? ops.write(handle, t.buffer, chunk, &count, data)
                                 : ops.read(handle, t.buffer, chunk, &count, data));
        if (error == FS_OK && count > chunk) error = FS_ERR_SYSTEM;  // more than it was given
    }
    bool closeFile = error != FS_OK;
    // After a failure the reported count cannot be relied on, so the request does not advance by
    // it.
    if (error != FS_OK) count = 0;
    if (error == FS_OK) {
        {
            FsLock lock(&d->lock);
            d->userPosition = at + count;
            if (write) d->size = std::max(d->size, at + count);
        }
        if (count == chunk) {
            S_FILE_TIME created{}, written{}, accessed{};
            // The times are refreshed only after a full chunk. If the caller cannot supply them
            // the old ones stay, and the transfer still succeeds.
            if (ops.getTimes(handle, &created, &written, &accessed, data) == FS_OK) {
                FsLock lock(&d->lock);
                d->created = created;
                d->lastWritten = written;
                d->lastAccessed = accessed;
            }
        } else {
            error = FS_ERR_SHORT_TRANSFER;
            // As with native files, a short read closes the file and a short write leaves it open.
            closeFile = !write;
        }
    }
    if (closeFile) {
        bool wasOpen;
        {
            FsLock lock(&d->lock);
            // Testing and clearing the flag under one lock makes sure that only one caller goes on
            // to close the handle.
            wasOpen = d->userOpen;
            d->userOpen = false;
        }
        if (wasOpen) ops.close(handle, data);
    }
    relock();
    if (write && count != 0) {
        FsLock lock(&r->lock);
        r->size = std::max(r->size, t.offset + count);
    }
    // On an error the request advances by the bytes that really moved, for example 10 of 64 after
    // a short transfer.
    return afterChunk(r, t, error != FS_OK ? count : chunk, error, write);
}

Outcome CFileDevice::flushUser(CFileRequest* r) {
    CFileDescriptor* d = r->descriptor;
    bool open;
    std::uintptr_t handle;
    {
        FsLock lock(&d->lock);
        open = d->userOpen;
        handle = d->userHandle;
    }
    m_lastHandle = 0;
    if (!open) return Outcome{Step::Fail, FS_ERR_SYSTEM, false};
    unlock();
    const int error = userResult(d->ops.flush(handle, d->userData));
    relock();
    return error != FS_OK ? Outcome{Step::Fail, error, false} : Outcome{Step::Complete, 0, false};
}

}  // namespace mgfx
