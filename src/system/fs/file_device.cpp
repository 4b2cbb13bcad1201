// Device workers: start, stop, queueing, the worker loop, re-queueing by priority, chunk choice
// and the burst rule.
#include "system/fs/disc_cache.h"
#include "system/fs/file_system_records.h"

namespace mgfx {
namespace {

constexpr std::uint64_t kLocalChunk = 0x80000;
// A CD read begins with this smaller chunk and doubles to kCdNextChunk once chooseChunk() sees the
// same handle carry on where the last transfer ended. Local devices use one size for both cases.
constexpr std::uint64_t kCdFirstChunk = 0x20000;
constexpr std::uint64_t kCdNextChunk = 0x40000;
// Bursts count chunks, not bytes: finish() compares them with m_inRow to decide when a request
// must let its queue neighbour go first.
constexpr int kLocalBurst = 10;
constexpr int kCdBurst = 30;

}  // namespace

bool CFileDevice::init(CFileSystem* fileSystem, int type) {
    m_fileSystem = fileSystem;
    m_type = type;
    m_mount.slot = -1;
    m_mount.name[0] = m_mount.root[0] = m_mount.currentDirectory[0] = '\0';
    m_mount.device = this;
    m_mount.requests = nullptr;
    m_mount.next = nullptr;
    // Both locks are set up before the event can fail, so cleanup() may delete them even after
    // init() has returned false.
    win32::InitializeCriticalSection(&m_mount.lock);
    win32::InitializeCriticalSection(&m_lock);
    // Auto-reset and initially unsignalled: one set releases one wait, and a set made before the
    // wait begins is kept until then.
    m_wake = win32::CreateEventA(win32::FALSE, win32::FALSE, nullptr);
    return m_wake != nullptr;
}

// Does not stop the worker, which uses both the event and the lock, so stop() must have succeeded
// first if the device was started.
void CFileDevice::cleanup() {
    if (m_wake != nullptr) win32::CloseHandle(m_wake);
    m_wake = nullptr;
    win32::DeleteCriticalSection(&m_lock);
    win32::DeleteCriticalSection(&m_mount.lock);
}

std::uint32_t CFileDevice::driveKind() const {
    // Any type other than CD-ROM and local is reported as remote.
    return m_type == DEVICE_CDROM   ? FS_DRIVE_CDROM
           : m_type == DEVICE_LOCAL ? FS_DRIVE_LOCAL
                                    : FS_DRIVE_REMOTE;
}

int CFileDevice::start(int priority, unsigned stackSize) {
    FsLock lock(&m_lock);
    if (m_started) return FS_ERR_IN_USE;
    if (m_wake == nullptr) return FS_ERR_THREAD;
    const bool cd = m_type == DEVICE_CDROM;
    m_readFirst = cd ? kCdFirstChunk : kLocalChunk;
    m_readNext = cd ? kCdNextChunk : kLocalChunk;
    m_readBurst = cd ? kCdBurst : kLocalBurst;
    // Zero means a CD has no write sizes of its own; burstOf() still turns the zero burst into 1.
    m_writeFirst = cd ? 0 : kLocalChunk;
    m_writeNext = cd ? 0 : kLocalChunk;
    m_writeBurst = cd ? 0 : kLocalBurst;
    m_lastHandle = 0;
    m_inRow = 0;
    m_lastPosition = 0;
    // Must be set before the thread runs, because run() leaves on its first pass when it finds
    // m_started false. A failed thread creation takes it back.
    m_started = true;
    // Created suspended so that the priority is in place before the worker executes anything.
    m_thread = win32::BeginThreadEx(stackSize, &CFileDevice::entry, this, win32::CREATE_SUSPENDED,
                                    nullptr);
    if (m_thread == nullptr) {
        m_started = false;
        return FS_ERR_THREAD;
    }
    win32::SetThreadPriority(m_thread, priority);
    win32::ResumeThread(m_thread);
    return FS_OK;
}

int CFileDevice::stop() {
    {
        FsLock lock(&m_lock);
        if (!m_started) return FS_OK;
        // Stopping is refused while any request is queued, so the worker never exits with work
        // left behind. The caller has to drain or cancel the requests and try again.
        if (hasQueued()) return FS_ERR_BUSY;
        m_started = false;
        wake();
    }
    // The wait happens outside the lock because the worker must take m_lock to see m_started go
    // false; holding it here would deadlock. For the same reason this must not be called from the
    // worker thread itself.
    win32::WaitForSingleObject(m_thread, win32::INFINITE);
    win32::CloseHandle(m_thread);
    m_thread = nullptr;
    return FS_OK;
}

// Returns false, with the request left unqueued, when the device is not started or the priority is
// outside 0 to kQueueCount - 1. The record lock is taken inside the device lock, the same order
// requeue() and runStep() use.
bool CFileDevice::enqueue(CFileRequest* request) {
    FsLock lock(&m_lock);
    if (!m_started) return false;
    int priority;
    {
        FsLock recordLock(&request->lock);
        priority = request->priority;
    }
    if (priority < 0 || priority >= kQueueCount) return false;
    append(request, priority);
    wake();
    return true;
}

unsigned CFileDevice::entry(void* self) {
    static_cast<CFileDevice*>(self)->run();
    return 0;
}

void CFileDevice::run() {
    for (;;) {
        // A pass sees every request queued by a wake() counted before it starts.
        const std::uint32_t seen = m_wakeCount.load(std::memory_order_acquire);
        relock();
        if (!m_started) {
            unlock();
            return;
        }
        requeue();
        if (CFileRequest* request = headRequest()) runStep(request);
        // Only one step runs per pass. Waking itself moves the count past seen, so waitForWake()
        // returns at once and the next step follows, after other threads have had a chance at the
        // lock.
        if (hasQueued()) wake();
        unlock();
        // Called after unlock(), so the cache's turn does not hold up callers that are queueing.
        // It comes on every pass, even one that found no request.
        if (CFileDiscCache* cache = m_fileSystem->m_discCache) cache->deviceTurn(m_type);
        waitForWake(seen);
    }
}

void CFileDevice::waitForWake(std::uint32_t seen) {
    // A caller usually queues its next request within microseconds of the last answer, so the
    // worker watches the wake count for a moment before it sleeps. A wake() either sees
    // m_sleeping and sets the event, or is seen here; an event set needlessly only costs an
    // empty pass later.
    const auto unchanged = [&] { return m_wakeCount.load(std::memory_order_acquire) == seen; };
    m_spin.wait(
        unchanged,
        [&] {
            // The store must come before the count is read again, and both are sequentially
            // consistent, so a wake() cannot slip between them. If seen is 7 and a wake() makes it
            // 8 before this store, the check below finds 8 and skips the sleep; a later wake()
            // finds m_sleeping set and signals the event.
            m_sleeping.store(true, std::memory_order_seq_cst);
            if (m_wakeCount.load(std::memory_order_seq_cst) == seen) {
                win32::WaitForSingleObject(m_wake, win32::INFINITE);
            }
            m_sleeping.store(false, std::memory_order_relaxed);
        },
        [&] { return m_wokenAt.load(std::memory_order_relaxed); });
}

// Moves requests whose priority changed while they were queued to the tail of their new queue. A
// priority out of range leaves the request where it is. One moved to a lower queue is met again
// later in the same pass and stays, its priority now matching.
void CFileDevice::requeue() {
    for (int index = kQueueCount - 1; index >= 0; --index) {
        for (CFileRequest* r = m_head[index]; r != nullptr;) {
            // Saved first, because append() clears queueNext and the walk would otherwise end
            // early.
            CFileRequest* next = r->queueNext;
            int priority;
            {
                FsLock recordLock(&r->lock);
                priority = r->priority;
            }
            if (priority != index && priority >= 0 && priority < kQueueCount) {
                remove(r);
                append(r, priority);
            }
            r = next;
        }
    }
}

// The highest non-empty index wins, so lower priorities wait until all higher queues are empty.
CFileRequest* CFileDevice::headRequest() const {
    for (int index = kQueueCount - 1; index >= 0; --index) {
        if (m_head[index] != nullptr) return m_head[index];
    }
    return nullptr;
}

bool CFileDevice::hasQueued() const { return headRequest() != nullptr; }

void CFileDevice::append(CFileRequest* request, int index) {
    request->queuePrev = m_tail[index];
    request->queueNext = nullptr;
    if (m_tail[index] != nullptr) {
        m_tail[index]->queueNext = request;
    } else {
        m_head[index] = request;
    }
    m_tail[index] = request;
    request->queuedOn = this;
    request->queueIndex = index;
}

// Does nothing for a request that is not on this device's queues. queueIndex, not the current
// priority, names the list to unlink from, since the priority may have changed since append().
void CFileDevice::remove(CFileRequest* request) {
    const int index = request->queueIndex;
    if (request->queuedOn != this || index < 0) return;
    if (request->queuePrev != nullptr) {
        request->queuePrev->queueNext = request->queueNext;
    } else {
        m_head[index] = request->queueNext;
    }
    if (request->queueNext != nullptr) {
        request->queueNext->queuePrev = request->queuePrev;
    } else {
        m_tail[index] = request->queuePrev;
    }
    request->queuePrev = request->queueNext = nullptr;
    request->queuedOn = nullptr;
    request->queueIndex = -1;
}

void CFileDevice::runStep(CFileRequest* request) {
    int state;
    bool fromDiscCache;
    {
        // State and cache flag are copied under one lock, so they belong together. A cancel
        // arriving after this point is not seen by the switch, but advance() checks for it after a
        // chunk.
        FsLock recordLock(&request->lock);
        state = request->state;
        fromDiscCache = request->fromDiscCache;
    }
    const int kind = request->kind;
    const Outcome wrongKind{Step::Fail, FS_ERR_WRONG_KIND, false};
    // Stays in force for any state the switch does not handle, so an unexpected state fails the
    // request instead of leaving it at the head forever.
    Outcome outcome{Step::Fail, FS_ERR_INTERNAL, false};
    switch (state) {
        case FS_STATE_CANCEL_REQUESTED:
            outcome = Outcome{Step::Fail, FS_ERR_CANCELLED, false};
            break;
        case FS_STATE_OPENING:
            outcome = kind == RECORD_FILE      ? openFile(request)
                      : kind == RECORD_LISTING ? firstEntry(request)
                                               : openUser(request);
            break;
        case FS_STATE_CLOSING:
            outcome = closeStep(request);
            break;
        case FS_STATE_READING:
            if (kind == RECORD_FILE) {
                outcome = fromDiscCache ? readFromDiscCache(request) : readFile(request);
            } else {
                outcome =
                    kind == RECORD_LISTING ? nextEntry(request) : transferUser(request, false);
            }
            break;
        case FS_STATE_WRITING:
            outcome = kind == RECORD_FILE   ? writeFile(request)
                      : kind == RECORD_USER ? transferUser(request, true)
                                            : wrongKind;
            break;
        case FS_STATE_FLUSHING:
            outcome = kind == RECORD_FILE   ? flushFile(request)
                      : kind == RECORD_USER ? flushUser(request)
                                            : wrongKind;
            break;
        default:
            break;
    }
    finish(request, outcome);
}

void CFileDevice::finish(CFileRequest* request, const Outcome& outcome) {
    switch (outcome.step) {
        case Step::Complete: {
            remove(request);  // off the queue before the caller may queue again
            FsLock recordLock(&request->lock);
            // State and error are settled before completion is signalled, and all under the record
            // lock, so a woken caller that takes the lock sees the final values.
            request->state = FS_STATE_IDLE;
            request->error = 0;
            setCompletion(request);
            break;
        }
        case Step::Fail:
            remove(request);
            FileSystemAccess::setFailed(request, outcome.error);
            break;
        case Step::Continue:
            // With a local burst of 10, the tenth chunk in a row sends the request to the tail of
            // its own queue if another waits behind it. If none does, the count restarts and it
            // may run a further burst. Higher priorities do not depend on this, as headRequest()
            // picks them first anyway.
            if (m_inRow >= burstOf(request, outcome.write)) {
                if (request->queueNext != nullptr) {
                    const int index = request->queueIndex;
                    remove(request);
                    append(request, index);
                } else {
                    m_inRow = 0;
                }
            }
            break;
        case Step::Closed:
            // Unlinked while the device lock is still held, so no queue points to the request once
            // it is released. Nothing may touch the request after release().
            remove(request);
            unlock();  // the object lock comes before the device lock
            {
                FsLock objectLock(&m_fileSystem->m_lock);
                FileSystemAccess::release(*m_fileSystem, request);
            }
            // run() still checks the queues and then unlocks, so it needs the device lock held
            // again on return.
            relock();
            break;
        case Step::Moved:
            break;
    }
}

// Also keeps the count that finish() tests. For a CD read at position 0 of a new handle it returns
// 0x20000 and sets m_inRow to 1; if all of that arrives, the call for position 0x20000 returns
// 0x40000 and makes it 2. A seek or a different handle starts over.
std::uint64_t CFileDevice::chooseChunk(const CFileRequest* request, FileHandle served,
                                       std::uint64_t position, bool write) {
    std::uint64_t first = write ? m_writeFirst : m_readFirst;
    std::uint64_t next = write ? m_writeNext : m_readNext;
    if (request->kind == RECORD_USER) {
        const S_USER_FILE_OPS& ops = request->descriptor->ops;
        const std::uint64_t userFirst = write ? ops.writeFirstChunk : ops.readFirstChunk;
        const std::uint64_t userNext = write ? ops.writeNextChunk : ops.readNextChunk;
        // Each user value overrides the device default on its own; zero keeps the default.
        if (userFirst != 0) first = userFirst;
        if (userNext != 0) next = userNext;
    }
    if (served == m_lastHandle && position == m_lastPosition) {
        ++m_inRow;
        return next;
    }
    m_lastHandle = served;
    m_inRow = 1;
    return first;
}

int CFileDevice::burstOf(const CFileRequest* request, bool write) const {
    int burst = write ? m_writeBurst : m_readBurst;
    if (request->kind == RECORD_USER) {
        const S_USER_FILE_OPS& ops = request->descriptor->ops;
        const int user = write ? ops.writeBurst : ops.readBurst;
        if (user > 0) burst = user;
    }
    // At least 1, so a device without a burst value still lets one chunk through before giving
    // way.
    return burst > 0 ? burst : 1;
}

Transfer snapshot(CFileRequest* request) {
    // One lock for all fields, so buffer, offset and position describe the same moment even if
    // another thread changes the request.
    FsLock lock(&request->lock);
    return Transfer{static_cast<unsigned char*>(request->buffer), request->remaining,
                    request->transferOffset, request->regionStart, request->position};
}

// bytes must not exceed remaining, which is unsigned and would wrap. With 0x90000 remaining, a
// chunk of 0x80000 leaves 0x10000 and gives More; the next 0x10000 gives Done.
After advance(CFileRequest* request, std::uint64_t bytes) {
    FsLock lock(&request->lock);
    request->position += bytes;
    request->remaining -= bytes;
    // Tested before the cancel state, so a transfer cancelled during its last chunk still counts
    // as done.
    if (request->remaining == 0) return After::Done;
    if (request->state == FS_STATE_CANCEL_REQUESTED) return After::Cancelled;
    request->buffer = static_cast<unsigned char*>(request->buffer) + bytes;
    request->transferOffset += bytes;
    return After::More;
}

CFileDevice::Outcome CFileDevice::afterChunk(CFileRequest* request, const Transfer& transfer,
                                             std::uint64_t moved, int error, bool write) {
    // Recorded even on error, as chooseChunk() compares the next position with it to recognise a
    // sequential transfer.
    m_lastPosition = transfer.position + moved;
    if (error != FS_OK) {
        // Partial progress is counted before the failure is reported; the result of advance() is
        // ignored because the error decides the outcome.
        if (moved != 0 && moved < transfer.remaining) advance(request, moved);
        return endTransfer(request, error);
    }
    const After after = advance(request, moved);
    if (after == After::Done) return endTransfer(request, FS_OK);
    if (after == After::Cancelled) return endTransfer(request, FS_ERR_CANCELLED);
    return Outcome{Step::Continue, 0, write};
}

int FileSystemAccess::stopDevice(CFileSystem* fs, int index) {
    CFileDevice* device = fs->m_devices[index];
    // A slot without a device counts as already stopped.
    return device != nullptr ? device->stop() : FS_OK;
}

}  // namespace mgfx
