// Worker steps of files and directory listings: open, read (also from the block cache and the
// disc cache), write, flush, first and next entry, and close.
#include <algorithm>
#include <cstring>

#include "system/fs/block_cache.h"
#include "system/fs/disc_cache.h"
#include "system/fs/file_system_records.h"

namespace mgfx {
namespace {

using Step = CFileDevice::Step;
using Outcome = CFileDevice::Outcome;

// The steps behind opening, transferring, flushing, listing and closing, run by a device's worker
// for one request at a time. A step gathers what it needs, calls unlock() before a Win32 or cache
// call that may block, calls relock() before touching device state again, and answers with an
// Outcome. Transfers work on a snapshot of the request, move at most one chunk, and then let
// advance or afterChunk decide whether more is to come. The native handle lives in the descriptor
// under that descriptor's own lock, while m_lastHandle, m_inRow and m_lastPosition remember the
// previous transfer for chooseChunk.
win32::HANDLE nativeOf(CFileDescriptor* d) {
    FsLock lock(&d->lock);
    return d->native;
}

// Swaps the handle for INVALID_HANDLE_VALUE under the lock and closes it afterwards, so two
// callers can never close the same handle and the lock is not held during CloseHandle. Later steps
// on this descriptor find no handle and fail with FS_ERR_SYSTEM.
void closeNative(CFileDescriptor* d) {
    win32::HANDLE native;
    {
        FsLock lock(&d->lock);
        native = d->native;
        d->native = win32::INVALID_HANDLE_VALUE;
    }
    if (native != win32::INVALID_HANDLE_VALUE) win32::CloseHandle(native);
}

// Splits a 64-bit offset into the two halves Win32 expects: 0x100000010 becomes low 0x10 and high
// 1. The files are opened without FILE_FLAG_OVERLAPPED, so the calls still block; the structure
// only gives the position, and no shared file pointer has to be moved first.
win32::OVERLAPPED overlappedAt(std::uint64_t offset) {
    return win32::OVERLAPPED{static_cast<win32::DWORD>(offset),
                             static_cast<win32::DWORD>(offset >> 32), nullptr};
}

// The offset is relative to the request's region, because the source carries regionStart
// separately. The source also points into the local key buffer, so it must not be used beyond this
// function.
void recordChunk(CFileSystem& fs, CFileRequest* r, std::uint64_t offset, const void* data,
                 std::uint64_t length, bool written) {
    CFileDiscCache* cache = fs.discCache();
    if (cache == nullptr || !cache->isActive()) return;
    char key[kFsPathBytes];
    S_DISC_CACHE_SOURCE source;
    if (discCacheSource(r, key, &source)) cache->record(source, offset, data, length, written);
}

// The entry's path: mount name, the listing path up to its last '/', the found name.
int fillEntry(CFileRequest* r, S_FILE_INFO* info, const win32::WIN32_FIND_DATAA& data,
              std::uint32_t driveKind) {
    fillInfo(info, data, driveKind);
    const char* listing = r->descriptor->path;
    const char* slash = std::strrchr(listing, '/');
    info->path[0] = '\0';
    // A listing path without a slash leaves the entry's path empty and still counts as success.
    if (slash == nullptr) return FS_OK;
    char directory[kFsPathBytes];
    const auto length = static_cast<std::size_t>(slash - listing) + 1;
    std::memcpy(directory, listing, length);
    directory[length] = '\0';
    if (!FileSystemAccess::keyOf(r->mount, directory, false, info->path) ||
        !fs_text::append(info->path, sizeof info->path, data.cFileName)) {
        return FS_ERR_TOO_LONG;
    }
    return FS_OK;
}

}  // namespace

// Describes a request to the disc cache. The result's key points at the caller's buffer, so that
// buffer must live as long as the source is used. It answers false, leaving the source unfilled,
// when the request has no mount or its path does not yield a key.
bool discCacheSource(CFileRequest* r, char* key, S_DISC_CACHE_SOURCE* out) {
    if (r->mount == nullptr ||
        !FileSystemAccess::keyOf(r->mount, r->descriptor->path, false, key)) {
        return false;
    }
    // The region, size and handle are copied under the request's lock, so they belong together
    // even if another thread changes the request.
    FsLock lock(&r->lock);
    out->key = key;
    out->regionStart = r->regionStart;
    out->fileSize = r->size;
    out->isRegion = r->region;
    out->isPlainFile = r->kind == RECORD_FILE;
    // A request without a device gets -1, an index that wakeDevice ignores.
    out->deviceIndex = r->device != nullptr ? r->device->m_type : -1;
    out->handle = r->handle;
    out->waitEvent = r->discCacheWait;
    return true;
}

// Closes what the descriptor holds, but only for the last reference; with two references the
// handle stays open for the other request. The count itself is not changed here. A request without
// a descriptor has nothing to close and succeeds.
int closeNativeFile(CFileRequest* r) {
    CFileDescriptor* d = r->descriptor;
    if (d == nullptr) return FS_OK;
    int references;
    win32::HANDLE native = win32::INVALID_HANDLE_VALUE;
    bool userOpen = false;
    std::uintptr_t userHandle = 0;
    {
        // The handle and the open flag are taken and cleared in one locked block, so the close
        // calls below can run without the lock and cannot be repeated by a second caller.
        FsLock lock(&d->lock);
        references = d->references;
        if (references == 1) {
            native = d->native;
            d->native = win32::INVALID_HANDLE_VALUE;
            userOpen = d->userOpen;
            d->userOpen = false;
            userHandle = d->userHandle;
        }
    }
    int error = FS_OK;
    if (references == 1) {
        if (r->kind == RECORD_FILE && native != win32::INVALID_HANDLE_VALUE &&
            !win32::CloseHandle(native)) {
            error = win32Failure();
        }
        // A handle from FindFirstFile must be ended with FindClose; CloseHandle is not valid for
        // it, hence the split by record kind.
        if (r->kind == RECORD_LISTING && native != win32::INVALID_HANDLE_VALUE &&
            !win32::FindClose(native)) {
            error = win32Failure();
        }
        if (r->kind == RECORD_USER && userOpen) {
            error = userResult(d->ops.close(userHandle, d->userData));
        }
    }
    FsLock lock(&r->lock);
    // The request is reset even when closing failed or other references remain; the error is still
    // handed back.
    r->regionStart = r->size = r->position = 0;
    return error;
}

// Common end of reads and writes, for success and failure alike. Failures wait for the cache jobs
// too, because earlier chunks of the same request may have been recorded from the caller's buffer.
// The device is released during the wait so that it is not blocked by it.
Outcome CFileDevice::endTransfer(CFileRequest* r, int error) {
    CFileDiscCache* cache = m_fileSystem->m_discCache;
    if ((r->flags & FS_OPEN_DISC_CACHE) != 0 && r->kind == RECORD_FILE && cache != nullptr) {
        unlock();
        cache->waitForJobs(r->handle);  // the caller's buffer stays valid for its copies
        relock();
    }
    return error != FS_OK ? Outcome{Step::Fail, error, false} : Outcome{Step::Complete, 0, false};
}

Outcome CFileDevice::openFile(CFileRequest* r) {
    CFileDescriptor* d = r->descriptor;
    char native[kFsPathBytes];
    const int built = FileSystemAccess::nativePath(r->mount, d->path, native, sizeof native);
    if (built != FS_OK) return Outcome{Step::Fail, built, false};
    const std::uint32_t access = r->flags & (FS_OPEN_READ | FS_OPEN_WRITE);
    if (access == 0) return Outcome{Step::Fail, FS_ERR_INVALID_ARGUMENT, false};
    win32::DWORD desired = 0;
    if ((access & FS_OPEN_READ) != 0) desired |= win32::GENERIC_READ;
    if ((access & FS_OPEN_WRITE) != 0) desired |= win32::GENERIC_WRITE;
    // A file opened for reading only may be shared with other readers. Any write access asks for
    // exclusive use, so a second open fails while it lasts.
    const win32::DWORD share = access == FS_OPEN_READ ? win32::FILE_SHARE_READ : 0;
    win32::DWORD disposition = win32::OPEN_EXISTING;
    const bool create = (access & FS_OPEN_WRITE) != 0 && (r->flags & FS_OPEN_CREATE) != 0;
    const bool keep = (r->flags & FS_OPEN_KEEP_EXISTING) != 0;
    // Creating replaces existing content unless FS_OPEN_KEEP_EXISTING is set. FS_OPEN_CREATE
    // without write access has no effect, and a missing file is then an error.
    if (create) disposition = keep ? win32::OPEN_ALWAYS : win32::CREATE_ALWAYS;

    unlock();
    int error = FS_OK;
    win32::LONGLONG size = 0;
    win32::FILETIME created{}, accessed{}, written{};
    win32::HANDLE file = win32::CreateFileA(native, desired, share, nullptr, disposition,
                                            win32::FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == win32::INVALID_HANDLE_VALUE) {
        error = win32Failure();
    } else {
        // CREATE_ALWAYS leaves an empty file, so its size is known to be 0 and is not asked for.
        if (!(create && !keep) && !win32::GetFileSizeEx(file, &size)) error = win32Failure();
        if (error == FS_OK && !win32::GetFileTime(file, &created, &accessed, &written)) {
            error = win32Failure();
        }
        // The handle has not reached the descriptor yet, so nobody else could close it after a
        // failed query.
        if (error != FS_OK) win32::CloseHandle(file);
    }
    relock();
    if (error != FS_OK) return Outcome{Step::Fail, error, false};
    {
        FsLock lock(&d->lock);
        d->native = file;
        d->size = static_cast<std::uint64_t>(size);
        d->created = fromFileTime(created);
        d->lastWritten = fromFileTime(written);
        d->lastAccessed = fromFileTime(accessed);
    }
    {
        FsLock lock(&r->lock);
        r->size = static_cast<std::uint64_t>(size);
        r->position = 0;
    }
    m_lastHandle = r->handle;  // the first read after an open is sequential
    m_inRow = 0;
    m_lastPosition = 0;
    return Outcome{Step::Complete, 0, false};
}

// Serves one step of a read: first whatever the block cache holds, then one chunk from the native
// file. Bytes read natively are offered to both caches before the request advances.
Outcome CFileDevice::readFile(CFileRequest* r) {
    CFileDescriptor* d = r->descriptor;
    Transfer t = snapshot(r);
    // An empty read succeeds before the handle is looked at, so it works even when the handle is
    // already closed.
    if (t.remaining == 0) return endTransfer(r, FS_OK);
    CFileBlockCache* blocks = m_fileSystem->m_blockCache;
    char key[kFsPathBytes];
    const bool cached = (r->flags & FS_OPEN_BLOCK_CACHE) != 0 && blocks != nullptr &&
                        blocks->isActive() && FileSystemAccess::keyOf(r->mount, d->path, true, key);
    if (cached) {
        unlock();
        // The block cache is keyed by absolute file position, so the region's start is added. It
        // may return only part of the range.
        const std::size_t got =
            blocks->lookup(key, t.regionStart + t.offset, t.buffer, t.remaining);
        relock();
        if (got != 0) {
            m_lastPosition = t.position + got;
            const After after = advance(r, got);
            if (after != After::More) {
                return endTransfer(r, after == After::Done ? FS_OK : FS_ERR_CANCELLED);
            }
            // The cached bytes have moved the request on, so the old snapshot is stale. With 100
            // bytes wanted and 40 found, the native read below must start 40 bytes later and ask
            // for at most 60.
            t = snapshot(r);
        }
    }
    const win32::HANDLE native = nativeOf(d);
    if (native == win32::INVALID_HANDLE_VALUE) return endTransfer(r, FS_ERR_SYSTEM);
    const std::uint64_t chunk = std::min(t.remaining, chooseChunk(r, r->handle, t.position, false));
    const std::uint64_t at = t.regionStart + t.offset;

    unlock();
    win32::DWORD got = 0;
    win32::OVERLAPPED overlapped = overlappedAt(at);
    int error = FS_OK;
    if (!win32::ReadFile(native, t.buffer, static_cast<win32::DWORD>(chunk), &got, &overlapped)) {
        error = win32Failure();
    } else if (got < chunk) {
        // Win32 reports success at the end of a file even with fewer bytes, so the count has to be
        // compared: 10 bytes for a chunk of 64 is a short transfer.
        error = FS_ERR_SHORT_TRANSFER;
    }
    if (error != FS_OK) {
        // Any read error, a short read included, closes the file; a short write does not.
        closeNative(d);
    } else {
        if (cached) blocks->store(key, at, t.buffer, chunk, false);
        if ((r->flags & FS_OPEN_DISC_CACHE) != 0) {
            // The disc cache takes the offset within the region, while the block cache above took
            // the absolute one.
            recordChunk(*m_fileSystem, r, t.offset, t.buffer, chunk, false);
        }
    }
    relock();
    return afterChunk(r, t, error != FS_OK ? got : chunk, error, false);
}

// Reads a chunk from the cache file instead of the source. If anything goes wrong the request is
// not failed but sent to its own device, which reads the same bytes again, since the request has
// not advanced by then.
Outcome CFileDevice::readFromDiscCache(CFileRequest* r) {
    CFileDiscCache* cache = m_fileSystem->m_discCache;
    const Transfer t = snapshot(r);
    char key[kFsPathBytes];
    S_DISC_CACHE_SOURCE source;
    if (cache == nullptr || !discCacheSource(r, key, &source)) return moveToOwnDevice(r);

    unlock();
    S_DISC_CACHE_READ map{};
    const bool mapped = cache->mapRead(source, t.offset, t.remaining, &map);
    win32::HANDLE native = win32::INVALID_HANDLE_VALUE;
    if (mapped) {
        // The cache file is itself a record of this file system, so it is looked up by handle
        // under the object lock.
        FsLock objectLock(&m_fileSystem->m_lock);
        CFileRequest* file = FileSystemAccess::find(*m_fileSystem, map.cacheFile);
        if (file != nullptr && file->kind == RECORD_FILE) native = nativeOf(file->descriptor);
        // Each successful mapRead needs exactly one endRead. It is given here when the mapping
        // cannot be used, and otherwise right after the read below.
        if (native == win32::INVALID_HANDLE_VALUE || map.length == 0) cache->endRead();
    }
    relock();
    if (!mapped || native == win32::INVALID_HANDLE_VALUE || map.length == 0) {
        return moveToOwnDevice(r);
    }
    // The cache file counts as the file served.
    const std::uint64_t chunk =
        std::min({map.length, t.remaining, chooseChunk(r, map.cacheFile, map.position, false)});

    unlock();
    win32::DWORD got = 0;
    win32::OVERLAPPED overlapped = overlappedAt(map.position);
    const bool ok =
        win32::ReadFile(native, t.buffer, static_cast<win32::DWORD>(chunk), &got, &overlapped) &&
        got == chunk;
    cache->endRead();
    relock();
    if (!ok) return moveToOwnDevice(r);
    // The position is one in the cache file, matching the handle and position given to chooseChunk
    // above.
    m_lastPosition = map.position + chunk;
    const After after = advance(r, chunk);
    if (after != After::More) {
        return endTransfer(r, after == After::Done ? FS_OK : FS_ERR_CANCELLED);
    }
    return Outcome{Step::Continue, 0, false};
}

// Takes the request off the disc-cache path. If this device is already its own, the request simply
// continues here; otherwise it changes queues.
Outcome CFileDevice::moveToOwnDevice(CFileRequest* r) {
    {
        FsLock lock(&r->lock);
        r->fromDiscCache = false;
    }
    if (r->device == this) return Outcome{Step::Continue, 0, false};
    // The request leaves this queue before it enters the other, so it is never in both. This
    // device is released before the other's enqueue is called.
    remove(r);
    unlock();
    const bool queued = r->device != nullptr && r->device->enqueue(r);
    relock();
    // Step::Moved is returned even if queueing failed, so the failure has to be set on the request
    // here.
    if (!queued) FileSystemAccess::setFailed(r, FS_ERR_INTERNAL);
    return Outcome{Step::Moved, 0, false};
}

Outcome CFileDevice::writeFile(CFileRequest* r) {
    CFileDescriptor* d = r->descriptor;
    const Transfer t = snapshot(r);
    if (t.remaining == 0) return endTransfer(r, FS_OK);
    const win32::HANDLE native = nativeOf(d);
    if (native == win32::INVALID_HANDLE_VALUE) return endTransfer(r, FS_ERR_SYSTEM);
    const std::uint64_t limit = chooseChunk(r, r->handle, t.position, true);
    // For a write, a limit of 0 means that writing is refused, and it is reported as such instead
    // of writing nothing.
    if (limit == 0) return endTransfer(r, FS_ERR_NOT_WRITABLE);
    const std::uint64_t chunk = std::min(t.remaining, limit);
    const std::uint64_t at = t.regionStart + t.offset;
    CFileBlockCache* blocks = m_fileSystem->m_blockCache;
    char key[kFsPathBytes];
    const bool cached = (r->flags & FS_OPEN_BLOCK_CACHE) != 0 && blocks != nullptr &&
                        blocks->isActive() && FileSystemAccess::keyOf(r->mount, d->path, true, key);

    unlock();
    win32::DWORD put = 0;
    win32::OVERLAPPED overlapped = overlappedAt(at);
    int error = FS_OK;
    if (!win32::WriteFile(native, t.buffer, static_cast<win32::DWORD>(chunk), &put, &overlapped)) {
        // The error is fetched before the handle is closed, because closing may change the
        // thread's last error.
        error = win32Failure();
        closeNative(d);
    } else if (put < chunk) {
        error = FS_ERR_SHORT_TRANSFER;  // the file stays open
    }
    // Keeps the sizes below from growing by more than was asked to be written.
    if (put > chunk) put = static_cast<win32::DWORD>(chunk);
    {
        FsLock lock(&d->lock);
        // Writing can only grow the size: 50 bytes at 80 turn 100 into 130, while 50 bytes at 0
        // leave it at 100. This also counts the bytes of a short write.
        d->size = std::max(d->size, at + put);
    }
    // The caches receive complete chunks only, since after a short write part of the buffer is not
    // in the file.
    if (error == FS_OK) {
        if (cached) blocks->store(key, at, t.buffer, chunk, true);
        if ((r->flags & FS_OPEN_DISC_CACHE) != 0) {
            recordChunk(*m_fileSystem, r, t.offset, t.buffer, chunk, true);
        }
    }
    relock();
    {
        FsLock lock(&r->lock);
        // The request's size counts from its region's start. With a region at 4096, writing 512
        // bytes at offset 0 makes the file at least 4608 bytes long but the request at least 512.
        r->size = std::max(r->size, t.offset + put);
    }
    return afterChunk(r, t, put, error, true);
}

Outcome CFileDevice::flushFile(CFileRequest* r) {
    const win32::HANDLE native = nativeOf(r->descriptor);
    // Handle 0 stands for no file, so the transfer after a flush is not taken as following on from
    // the one before it.
    m_lastHandle = 0;
    if (native == win32::INVALID_HANDLE_VALUE) return Outcome{Step::Fail, FS_ERR_SYSTEM, false};
    unlock();
    const int error = win32::FlushFileBuffers(native) ? FS_OK : win32Failure();
    relock();
    return error != FS_OK ? Outcome{Step::Fail, error, false} : Outcome{Step::Complete, 0, false};
}

Outcome CFileDevice::firstEntry(CFileRequest* r) {
    CFileDescriptor* d = r->descriptor;
    char native[kFsPathBytes];
    const int built = FileSystemAccess::nativePath(r->mount, d->path, native, sizeof native);
    if (built != FS_OK) return Outcome{Step::Fail, built, false};
    // The request's buffer is the caller's S_FILE_INFO, which must stay valid until the step ends.
    auto* info = static_cast<S_FILE_INFO*>(static_cast<void*>(snapshot(r).buffer));
    unlock();
    win32::WIN32_FIND_DATAA data;
    const win32::HANDLE find = win32::FindFirstFileA(native, &data);
    const int error = find == win32::INVALID_HANDLE_VALUE ? win32Failure() : FS_OK;
    relock();
    if (error != FS_OK) return Outcome{Step::Fail, error, false};
    {
        // The find handle is stored before the entry is filled in. If the path turns out too long
        // the step fails, but closeNativeFile can still find and end the listing.
        FsLock lock(&d->lock);
        d->native = find;
    }
    const int filled = fillEntry(r, info, data, driveKind());
    return filled != FS_OK ? Outcome{Step::Fail, filled, false} : Outcome{Step::Complete, 0, false};
}

Outcome CFileDevice::nextEntry(CFileRequest* r) {
    CFileDescriptor* d = r->descriptor;
    const win32::HANDLE find = nativeOf(d);
    if (find == win32::INVALID_HANDLE_VALUE) return Outcome{Step::Fail, FS_ERR_SYSTEM, false};
    auto* info = static_cast<S_FILE_INFO*>(static_cast<void*>(snapshot(r).buffer));
    unlock();
    win32::WIN32_FIND_DATAA data;
    int error = FS_OK;
    if (!win32::FindNextFileA(find, &data)) {
        // The end of the listing also arrives here, as a failed call. The code is read first
        // because FindClose may overwrite it.
        error = win32Failure();
        {
            FsLock lock(&d->lock);
            // Cleared before FindClose, so a later close does not end the same handle twice and a
            // further nextEntry fails with FS_ERR_SYSTEM.
            d->native = win32::INVALID_HANDLE_VALUE;
        }
        win32::FindClose(find);
    }
    relock();
    if (error != FS_OK) return Outcome{Step::Fail, error, false};
    const int filled = fillEntry(r, info, data, driveKind());
    return filled != FS_OK ? Outcome{Step::Fail, filled, false} : Outcome{Step::Complete, 0, false};
}

Outcome CFileDevice::closeStep(CFileRequest* r) {
    unlock();
    const int error = closeNativeFile(r);
    relock();
    // The transfer history is cleared even if closing failed, so the next file does not inherit
    // it.
    m_lastHandle = 0;
    m_inRow = 0;
    m_lastPosition = 0;
    return error != FS_OK ? Outcome{Step::Fail, error, false} : Outcome{Step::Closed, 0, false};
}

}  // namespace mgfx
