// Handles and request records: validation, binding, queueing, waiting, release; open, regions,
// caller-implemented files and close.
#include <atomic>
#include <cstring>

#include "system/fs/file_system_records.h"

namespace mgfx {
namespace {

constexpr std::uint32_t kAccessBits = FS_OPEN_READ | FS_OPEN_WRITE;
constexpr std::uint32_t kRegionDroppedBits = 0xE;  // write, create, keep existing

std::atomic<std::uint32_t> g_sequence{0};

// Record address shifted left by 3, a 5-bit sequence number in the low bits.
FileHandle newHandle(CFileRequest* record) {
    // Successive handles on one record differ in these bits, which lets find tell an old handle
    // from the current one after the record is used again. The count wraps at 32, so 33 becomes 1.
    const std::uint32_t sequence = g_sequence.fetch_add(1, std::memory_order_relaxed) & 31u;
    // Example: a record at 0x1000 with sequence 31 gives 0x801F. find shifts that back to 0x1003
    // and masks the low three bits away to get 0x1000. This needs records at addresses divisible
    // by 8.
    return (static_cast<FileHandle>(reinterpret_cast<std::uintptr_t>(record)) << 3) | sequence;
}

CFileRequest* freeRecord(CFileRequest* table, int count) {
    for (int i = 0; i < count; ++i) {
        // A released record has handle 0 but may still have a thread inside wait that will read
        // its state, so it counts as free only when waiters is 0 too.
        if (table[i].handle == 0 && table[i].waiters == 0 && !table[i].onMountList)
            return &table[i];
    }
    return nullptr;
}

CFileDescriptor* freeDescriptor(CFileDescriptor* table, int count) {
    for (int i = 0; i < count; ++i) {
        FsLock lock(&table[i].lock);
        // The descriptor's lock is released on return; what keeps the entry free until bind claims
        // it is the file system lock that open and openUser hold around bind.
        if (table[i].references == 0) return &table[i];
    }
    return nullptr;
}

// Puts the record at the head of the mount's list. A null mount leaves onMountList false, and
// unlinkFromMount then skips the list.
void linkToMount(CFileRequest* record, CFileMount* mount) {
    record->mount = mount;
    if (mount == nullptr) return;
    record->mountPrev = nullptr;
    record->mountNext = mount->requests;
    if (mount->requests != nullptr) mount->requests->mountPrev = record;
    mount->requests = record;
    record->onMountList = true;
}

void unlinkFromMount(CFileRequest* record) {
    if (record->onMountList) {
        if (record->mountPrev != nullptr) {
            record->mountPrev->mountNext = record->mountNext;
        } else {
            record->mount->requests = record->mountNext;
        }
        if (record->mountNext != nullptr) record->mountNext->mountPrev = record->mountPrev;
    }
    record->mountPrev = record->mountNext = nullptr;
    record->onMountList = false;
    record->mount = nullptr;
}

// A fresh handle on a record joined to its mount and descriptor; state as given.
void attach(CFileRequest* r, int kind, std::uint32_t flags, int priority, CFileMount* mount,
            CFileDescriptor* descriptor, CFileDevice* device, int state) {
    linkToMount(r, mount);
    r->kind = kind;
    r->descriptor = descriptor;
    r->device = device;
    r->region = false;
    r->mountListing = false;
    r->flags = flags;
    {
        FsLock lock(&r->lock);
        r->priority = priority;
        r->regionStart = r->size = r->position = 0;
        r->buffer = nullptr;
        r->remaining = r->transferOffset = 0;
        r->fromDiscCache = false;
        r->error = 0;
        r->state = state;
    }
    r->handle = newHandle(r);
    setCompletion(r);
}

bool userOpsComplete(const S_USER_FILE_OPS& ops) {
    return ops.open != nullptr && ops.close != nullptr && ops.read != nullptr &&
           ops.write != nullptr && ops.seek != nullptr && ops.getSize != nullptr &&
           ops.getTimes != nullptr && ops.flush != nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Records

CFileRequest* FileSystemAccess::find(CFileSystem& fs, FileHandle handle) {
    if (handle == 0 || fs.m_requests == nullptr) return nullptr;
    // The decoded address must be a record of this table before anything is read from it.
    const std::uintptr_t address = static_cast<std::uintptr_t>(handle >> 3) & ~std::uintptr_t{7};
    const auto base = reinterpret_cast<std::uintptr_t>(fs.m_requests);
    if (address < base) return nullptr;
    const std::uintptr_t offset = address - base;
    if (offset % sizeof(CFileRequest) != 0) return nullptr;
    const std::uintptr_t index = offset / sizeof(CFileRequest);
    if (index >= static_cast<std::uintptr_t>(fs.m_requestCount)) return nullptr;
    CFileRequest* record = &fs.m_requests[index];
    // Compares the whole handle, so one with another sequence number is refused although its
    // address fits.
    return record->handle == handle ? record : nullptr;
}

int FileSystemAccess::stateOf(CFileRequest* request) {
    FsLock lock(&request->lock);
    return request->state;
}

void FileSystemAccess::setFailed(CFileRequest* request, int error) {
    FsLock lock(&request->lock);
    request->state = FS_STATE_FAILED;
    request->error = error;
    setCompletion(request);
}

// Claims a descriptor and a record together and joins them. Both are looked up before either is
// changed, so a full table leaves nothing to undo. The record starts as FS_STATE_CLOSED with no
// request queued; startOpen moves it on.
int FileSystemAccess::bind(CFileSystem& fs, int kind, std::uint32_t flags, int priority,
                           CFileMount* mount, CFileDevice* device, const char* path,
                           CFileRequest** out) {
    // Equality is refused as well, because the terminator needs the last byte; the strcpy below
    // depends on this check.
    if (std::strlen(path) >= kFsPathBytes) return FS_ERR_TOO_LONG;
    CFileDescriptor* d = freeDescriptor(fs.m_descriptors, fs.m_descriptorCount);
    CFileRequest* r = freeRecord(fs.m_requests, fs.m_requestCount);
    if (d == nullptr || r == nullptr) return FS_ERR_NO_HANDLE;
    {
        FsLock lock(&d->lock);
        d->kind = kind == RECORD_FILE      ? DESC_FILE
                  : kind == RECORD_LISTING ? DESC_LISTING
                                           : DESC_USER;
        d->flags = flags;
        d->native = win32::INVALID_HANDLE_VALUE;
        std::strcpy(d->path, path);
        d->created = d->lastWritten = d->lastAccessed = S_FILE_TIME{};
        d->size = d->userPosition = 0;
        d->driveKind = device != nullptr ? device->driveKind() : 0;
        d->ops = S_USER_FILE_OPS{};
        d->userData = d->userHandle = 0;
        d->userOpen = false;
        d->suspended = false;
        d->mount = mount;
        d->references = 1;
        d->mountCursor = 0;
    }
    attach(r, kind, flags, priority, mount, d, device, FS_STATE_CLOSED);
    *out = r;
    return FS_OK;
}

// Returns a record to the table. The native file is dealt with first, while the record still has
// its descriptor, and the mount list next, while r->mount still names the list to leave.
void FileSystemAccess::release(CFileSystem&, CFileRequest* r) {
    const int state = stateOf(r);
    if (state == FS_STATE_IDLE || state >= FS_STATE_CLOSING) closeNativeFile(r);
    unlinkFromMount(r);
    if (CFileDescriptor* d = r->descriptor) {
        FsLock lock(&d->lock);
        // A region keeps the descriptor in use after the handle it was opened on is closed; the
        // fields are cleared only when the last record lets go.
        if (--d->references <= 0) {
            d->references = 0;
            d->kind = DESC_FREE;
            d->native = win32::INVALID_HANDLE_VALUE;
            d->userOpen = false;
            d->suspended = false;
            d->mount = nullptr;
            d->path[0] = '\0';
        }
    }
    // From here find refuses the old handle, and closeRecord recognises by the changed value that
    // the worker has finished the close.
    r->handle = 0;
    r->kind = RECORD_NONE;
    r->descriptor = nullptr;
    r->device = nullptr;
    r->region = r->mountListing = false;
    {
        FsLock lock(&r->lock);
        r->error = 0;
        r->state = FS_STATE_CLOSED;
        r->priority = kDefaultPriority;
        r->buffer = nullptr;
        r->remaining = 0;
        r->fromDiscCache = false;
    }
    setCompletion(r);
}

int FileSystemAccess::queue(CFileRequest* r, CFileDevice* device, int state, void* buffer,
                            std::uint64_t remaining, std::uint64_t offset, bool fromDiscCache) {
    {
        FsLock lock(&r->lock);
        r->buffer = buffer;
        r->remaining = remaining;
        r->transferOffset = offset;
        r->fromDiscCache = fromDiscCache;
        r->error = 0;
        r->state = state;
        // Reset before enqueue: a worker could finish the request at once, and a later reset would
        // wipe out its signal and leave wait blocked.
        resetCompletion(r);
    }
    if (device == nullptr || !device->enqueue(r)) {
        setFailed(r, FS_ERR_INTERNAL);
        return FS_ERR_INTERNAL;
    }
    return FS_OK;
}

// Expects the file system lock to be held once, since LeaveCriticalSection gives up one level, and
// holds it again on return. In between other threads may close or release the record, so callers
// compare the handle or look it up again afterwards.
int FileSystemAccess::wait(CFileSystem& fs, CFileRequest* r) {
    ++r->waiters;  // keeps the record from being bound again meanwhile
    win32::LeaveCriticalSection(&fs.m_lock);
    // A short request is answered within the spin; the event is waited on only after it.
    r->waitSpin.wait([r] { return !r->completionSet.load(std::memory_order_acquire); },
                     [r] { win32::WaitForSingleObject(r->completion, win32::INFINITE); },
                     [r] { return r->completedAt.load(std::memory_order_relaxed); });
    win32::EnterCriticalSection(&fs.m_lock);
    --r->waiters;
    FsLock lock(&r->lock);
    if (r->state == FS_STATE_IDLE) return FS_OK;
    if (r->state == FS_STATE_FAILED) return r->error;
    // Reached when the record is in neither state, for example FS_STATE_CLOSED after a release;
    // closeRecord therefore checks the handle before it uses this value.
    return FS_ERR_INTERNAL;
}

// Queues the open and releases the record if that fails. With noWait the caller gets the handle
// while the file may still be opening, so a later failure isn't reported by this call.
int FileSystemAccess::startOpen(CFileSystem& fs, CFileRequest* r, void* buffer, bool noWait,
                                FileHandle* out) {
    const int queued = queue(r, r->device, FS_STATE_OPENING, buffer, 0, 0, false);
    if (queued != FS_OK) {
        release(fs, r);
        return queued;
    }
    const FileHandle handle = r->handle;
    if (noWait) {
        *out = handle;
        return FS_OK;
    }
    const int result = wait(fs, r);
    if (result != FS_OK) {
        // The lock was free during the wait, so another thread may have released the record
        // already; only a record that still carries this handle is released here.
        if (r->handle == handle) release(fs, r);
        return result;
    }
    *out = handle;
    return FS_OK;
}

int FileSystemAccess::closeRecord(CFileSystem& fs, CFileRequest* r, FileHandle* handle,
                                  bool noWait) {
    const int state = stateOf(r);
    // Depends on the numeric order of the states: those from FS_STATE_OPENING to
    // FS_STATE_CANCEL_REQUESTED mean that a request is in flight.
    if (state >= FS_STATE_OPENING && state <= FS_STATE_CANCEL_REQUESTED) return FS_ERR_BUSY;
    if (state == FS_STATE_CLOSED) return FS_OK;
    int references;
    {
        FsLock lock(&r->descriptor->lock);
        references = r->descriptor->references;
    }
    if (references < 2) {
        FsLock lock(&r->lock);
        // release closes the native file for FS_STATE_IDLE and for states from FS_STATE_CLOSING
        // up, so this makes it do so whatever state the record had before.
        r->state = FS_STATE_CLOSING;
    }
    // A shared descriptor, a listing of mounts and a device without writes close at once.
    if (references >= 2 || r->mountListing || !r->device->acceptsWrites()) {
        release(fs, r);
        *handle = 0;
        return FS_OK;
    }
    const FileHandle current = r->handle;
    const int queued = queue(r, r->device, FS_STATE_CLOSING, nullptr, 0, 0, false);
    if (queued != FS_OK || noWait) return queued;
    const int result = wait(fs, r);
    if (r->handle != current) {  // released by the worker: closed
        *handle = 0;
        return FS_OK;
    }
    // The handle still belongs to this record, so the file was not closed; an FS_OK from wait must
    // not be passed on as success.
    return result != FS_OK ? result : FS_ERR_INTERNAL;
}

int FileSystemAccess::abort(CFileSystem& fs, FileHandle handle, bool listing) {
    CFileRequest* r = find(fs, handle);
    if (r == nullptr) return FS_ERR_INVALID_HANDLE;
    if ((r->kind == RECORD_LISTING) != listing) return FS_ERR_WRONG_KIND;
    for (;;) {
        r = find(fs, handle);
        // Each wait gives up the lock, so the record is looked up afresh on each pass. A handle
        // that is gone means the goal is reached.
        if (r == nullptr) return FS_OK;
        const int state = stateOf(r);
        if (state >= FS_STATE_OPENING && state <= FS_STATE_CANCEL_REQUESTED) {
            {
                FsLock lock(&r->lock);
                if (r->state != FS_STATE_CLOSING) r->state = FS_STATE_CANCEL_REQUESTED;
            }
            wait(fs, r);
            continue;
        }
        // closeRecord can set the handle it is given to 0; the original is needed for the next
        // find.
        FileHandle copy = handle;
        const int result = closeRecord(fs, r, &copy, false);
        if (result == FS_ERR_BUSY) continue;
        if (result != FS_OK && (r = find(fs, handle)) != nullptr) {
            const int now = stateOf(r);
            // After a failed close the record is released by force, unless a request is in flight
            // that still uses it.
            if (now < FS_STATE_OPENING || now > FS_STATE_CANCEL_REQUESTED) release(fs, r);
        }
        return FS_OK;
    }
}

// Kinds 0 to 2 map to the local device, 3 to the remote one and 4 to the CD-ROM one. The caller
// has to check for null, which a kind above 4 gives.
CFileDevice* FileSystemAccess::deviceFor(CFileSystem& fs, std::uint32_t userDriveKind) {
    if (userDriveKind > 4) return nullptr;
    if (userDriveKind == 3) return fs.m_devices[DEVICE_REMOTE];
    if (userDriveKind == 4) return fs.m_devices[DEVICE_CDROM];
    return fs.m_devices[DEVICE_LOCAL];
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

int CFileSystem::open(const char* path, std::uint32_t flags, int priority, FileHandle* out,
                      std::uint32_t /*spare*/, bool noWait) {
    FsLock lock(&m_lock);
    if (m_state != 1) return FS_ERR_NOT_INITIALISED;
    if (path == nullptr || out == nullptr) return FS_ERR_INVALID_ARGUMENT;
    CFileMount* mount = nullptr;
    char resolved[kPathBytes];
    int result = FileSystemAccess::resolveForOpen(*this, path, flags, &mount, resolved);
    if (result != FS_OK) return result;
    CFileDevice* device = mount->device;
    if ((flags & kAccessBits) == 0) return FS_ERR_INVALID_ARGUMENT;
    if ((flags & FS_OPEN_WRITE) != 0 && !device->acceptsWrites()) return FS_ERR_NOT_WRITABLE;
    CFileRequest* r = nullptr;
    result =
        FileSystemAccess::bind(*this, RECORD_FILE, flags, priority, mount, device, resolved, &r);
    if (result != FS_OK) return result;
    return FileSystemAccess::startOpen(*this, r, nullptr, noWait, out);
}

int CFileSystem::openUser(const char* path, std::uint32_t flags, int priority,
                          const S_USER_FILE_OPS* ops, std::uintptr_t userData, FileHandle* out,
                          bool noWait) {
    FsLock lock(&m_lock);
    if (m_state != 1) return FS_ERR_NOT_INITIALISED;
    if (path == nullptr || ops == nullptr || out == nullptr || !userOpsComplete(*ops)) {
        return FS_ERR_INVALID_ARGUMENT;
    }
    CFileDevice* device = FileSystemAccess::deviceFor(*this, ops->driveKind);
    if (device == nullptr) return FS_ERR_INVALID_ARGUMENT;
    if ((flags & kAccessBits) == 0) return FS_ERR_INVALID_ARGUMENT;
    const std::uint64_t writeChunk =
        ops->writeFirstChunk != 0 ? ops->writeFirstChunk : device->m_writeFirst;
    // The caller's own chunk size takes precedence over the device's, so writing is refused here
    // only when both are 0.
    if ((flags & FS_OPEN_WRITE) != 0 && writeChunk == 0) return FS_ERR_NOT_WRITABLE;
    CFileRequest* r = nullptr;
    const int result = FileSystemAccess::bind(*this, RECORD_USER, flags, priority, &device->m_mount,
                                              device, path, &r);
    if (result != FS_OK) return result;
    {
        // bind has cleared ops, and the worker may need them as soon as the request is queued, so
        // they are filled in between the two.
        FsLock descriptorLock(&r->descriptor->lock);
        r->descriptor->ops = *ops;
        r->descriptor->userData = userData;
        r->descriptor->driveKind = ops->driveKind;
    }
    return FileSystemAccess::startOpen(*this, r, nullptr, noWait, out);
}

// Opens a window on a file that is already open. It shares the base's descriptor and needs no
// request to the device, so the handle is idle at once.
int CFileSystem::openRegion(FileHandle base, std::uint64_t offset, std::uint64_t size,
                            std::uint32_t flags, int priority, FileHandle* out) {
    FsLock lock(&m_lock);
    if (m_state != 1) return FS_ERR_NOT_INITIALISED;
    if (out == nullptr) return FS_ERR_INVALID_ARGUMENT;
    CFileRequest* b = FileSystemAccess::find(*this, base);
    if (b == nullptr) return FS_ERR_INVALID_HANDLE;
    const int state = FileSystemAccess::stateOf(b);
    CFileDescriptor* d = b->descriptor;
    bool live = false;
    {
        FsLock descriptorLock(&d->lock);
        if (b->kind == RECORD_FILE) live = d->native != win32::INVALID_HANDLE_VALUE;
        if (b->kind == RECORD_USER) live = d->userOpen;
    }
    if (!live || state < FS_STATE_IDLE || state == FS_STATE_OPENING || state == FS_STATE_CLOSING) {
        return FS_ERR_INVALID_ARGUMENT;
    }
    std::uint64_t baseStart, baseSize;
    {
        FsLock recordLock(&b->lock);
        baseStart = b->regionStart;
        baseSize = b->size;
    }
    // Subtracting avoids the overflow of offset + size. With a base of 100 bytes and offset 40, a
    // size of 60 passes and 61 doesn't; offset 100 is refused even with size 0.
    if (offset >= baseSize || size > baseSize - offset) return FS_ERR_INVALID_ARGUMENT;
    const std::uint32_t access = flags & kAccessBits;
    if (access == 0) return FS_ERR_INVALID_ARGUMENT;
    if ((access & FS_OPEN_WRITE) != 0) return FS_ERR_NOT_WRITABLE;
    if ((b->flags & kAccessBits) != FS_OPEN_READ) return FS_ERR_NOT_READABLE;
    CFileRequest* r = freeRecord(m_requests, m_requestCount);
    if (r == nullptr) return FS_ERR_NO_HANDLE;
    {
        FsLock descriptorLock(&d->lock);
        ++d->references;
    }
    attach(r, b->kind, flags & ~kRegionDroppedBits, priority, b->mount, d, b->device,
           FS_STATE_IDLE);
    r->region = true;
    {
        FsLock recordLock(&r->lock);
        // Kept relative to the whole file: a region at offset 40 of a region that starts at 1000
        // starts at 1040.
        r->regionStart = baseStart + offset;
        r->size = size;
    }
    *out = r->handle;
    return FS_OK;
}

int CFileSystem::close(FileHandle* handle, bool noWait) {
    FsLock lock(&m_lock);
    if (m_state != 1) return FS_ERR_NOT_INITIALISED;
    if (handle == nullptr) return FS_ERR_INVALID_ARGUMENT;
    CFileRequest* r = FileSystemAccess::find(*this, *handle);
    if (r == nullptr) return FS_ERR_INVALID_HANDLE;
    if (r->kind == RECORD_LISTING) return FS_ERR_WRONG_KIND;
    return FileSystemAccess::closeRecord(*this, r, handle, noWait);
}

int CFileSystem::abortClose(FileHandle handle) {
    FsLock lock(&m_lock);
    if (m_state != 1) return FS_ERR_NOT_INITIALISED;
    // The handle is passed by value, so the caller's own copy keeps the old number after the
    // record is released.
    return FileSystemAccess::abort(*this, handle, false);
}

}  // namespace mgfx
