// Disc cache: entry records, free extents, the cached list, copy jobs and the cache file.
#include "system/fs/disc_cache.h"

#include <cstring>
#include <new>

#include "system/fs/block_cache.h"

namespace mgfx {
namespace {

// Mirrors the leading bytes of files into runs of units in one cache file, using a fixed pool of
// records that move between linked lists. record() turns a transferred chunk into a queued job,
// deviceTurn() on the cache file's device writes jobs one at a time, and finishJob() puts the
// entry on the cached list, where mapRead() finds it. Lists, current job and unit count are shared
// between threads under one lock. setup() has to come first, then open(); close() zeroes the unit
// count before draining, so new requests are turned away while the last write ends.
enum : int { kFreeRecord = 0, kFreeExtent = 1, kCached = 2, kJobPending = 4 };
// Must equal the length of m_jobQueues in the class, because deviceTurn() indexes that array up to
// this count.
constexpr int kDiscQueueCount = 8;
// Queue indexes double as priorities: deviceTurn() scans from 0 upwards and gives the cache file
// the index of the queue it took the job from.
constexpr int kNewJobQueue = 7;
// Includes the terminator, so the longest accepted key has 1023 characters.
constexpr std::size_t kDiscKeyBytes = 1024;
constexpr std::uint64_t kMaxCacheBytes = std::uint64_t{1} << 46;
constexpr std::uint32_t kCacheFileFlags = FS_OPEN_READ | FS_OPEN_WRITE | FS_OPEN_CREATE;
constexpr int kCacheFilePriority = 2;
constexpr win32::DWORD kBusyPollMilliseconds = 20;

}  // namespace

// A thread waiting for a copy job; lives on the waiting thread's stack.
struct CFileDiscCache::Waiter {
    win32::HANDLE event;
    Waiter* next;
    Entry* entry;  // the entry whose list holds it; cleared when woken
};

// One record serves in turn as free record, free extent, queued job or cached entry. It has a
// single pair of links, so it can be on one list at a time and must be unlinked before it is
// linked elsewhere. The current job is on no list.
struct CFileDiscCache::Entry {
    // Stays kJobPending when a job leaves its queue to become the current one, so lookups treat
    // queued and running copies alike.
    int state;
    std::uint64_t firstUnit;
    std::uint64_t unitCount;
    char key[kDiscKeyBytes];
    std::uint32_t hash;
    std::uint64_t regionStart;
    std::uint64_t fileSize;
    // Length of the prefix already written to the cache file. Bytes of a pending job are not
    // counted, and the value stays within unitCount * kUnitBytes.
    std::uint64_t held;
    bool isRegion;
    bool dropped;  // invalidated while its copy is being written; freed when the copy ends
    // Borrowed from the caller of record(), not copied: the buffer has to stay valid until the job
    // ends, which waitForJobs() lets the caller wait for.
    const unsigned char* jobData;
    std::uint64_t jobLength;
    FileHandle jobSource;
    win32::HANDLE jobEvent;  // the source request's wait event
    Waiter* waiters;
    Entry* prev;
    Entry* next;

    // Circular doubly linked lists; a list is its head pointer, null when empty.
    static void linkBack(Entry*& head, Entry* entry) {
        // A lone entry points at itself both ways; unlink() relies on this to recognise the last
        // one.
        if (head == nullptr) {
            entry->prev = entry->next = entry;
            head = entry;
            return;
        }
        entry->next = head;
        entry->prev = head->prev;
        head->prev->next = entry;
        head->prev = entry;
    }
    static void linkFront(Entry*& head, Entry* entry) {
        // In a ring the place before the head is also the place after the tail, so front and back
        // insertion differ just in which entry the head names.
        linkBack(head, entry);
        head = entry;
    }
    // Inserts before 'at' (which is in the list); 'at' == head makes the entry the head.
    static void linkBefore(Entry*& head, Entry* at, Entry* entry) {
        entry->next = at;
        entry->prev = at->prev;
        at->prev->next = entry;
        at->prev = entry;
        if (at == head) head = entry;
    }
    static void unlink(Entry*& head, Entry* entry) {
        if (entry->next == entry) {
            head = nullptr;
        } else {
            entry->prev->next = entry->next;
            entry->next->prev = entry->prev;
            if (head == entry) head = entry->next;
        }
        entry->prev = entry->next = nullptr;
    }
    // Calls visit(entry) for each entry from head to tail; visit may unlink the entry it gets.
    template <class Visit>
    static void sweep(Entry*& head, Visit visit) {
        if (head == nullptr) return;
        Entry* entry = head;
        // The tail and each successor are read before the visit, since the visit may unlink the
        // entry and put it on another list, overwriting its links. Comparing with the head instead
        // would not end the walk reliably, as the head moves when it is removed.
        Entry* const last = head->prev;
        for (;;) {
            Entry* const next = entry->next;
            const bool atEnd = entry == last;
            visit(entry);
            if (atEnd || head == nullptr) return;
            entry = next;
        }
    }
    // Leaves prev and next alone, and forgets the waiters without waking them: wakeWaiters() has
    // to run first if there may be some, or their threads would sleep on.
    void clear() {
        state = kFreeRecord;
        firstUnit = unitCount = 0;
        key[0] = '\0';
        hash = 0;
        regionStart = fileSize = held = 0;
        isRegion = dropped = false;
        jobData = nullptr;
        jobLength = 0;
        jobSource = 0;
        jobEvent = nullptr;
        waiters = nullptr;
    }
};

namespace {

// Holds the cache lock for a scope.
class HeldLock {
public:
    explicit HeldLock(win32::CRITICAL_SECTION* lock) : m_lock(lock) {
        win32::EnterCriticalSection(m_lock);
    }
    ~HeldLock() { win32::LeaveCriticalSection(m_lock); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    win32::CRITICAL_SECTION* m_lock;
};

// Looks for the terminator within the first 1024 bytes, which is what lets record() copy the key
// into an entry without a further length check.
bool discKeyFits(const char* key) {
    return key != nullptr && key[0] != '\0' && std::memchr(key, '\0', kDiscKeyBytes) != nullptr;
}

}  // namespace

std::size_t CFileDiscCache::requiredMemory(int entryCount) {
    return entryCount > 0 ? sizeof(Entry) * static_cast<std::size_t>(entryCount) : 0;
}

void CFileDiscCache::setup(CFileSystem* fileSystem, int entryCount, void* memory) {
    m_fileSystem = fileSystem;
    // The lock is created once and survives a repeated setup(); shutdown() deletes it and resets
    // the flag.
    if (!m_lockReady) {
        win32::InitializeCriticalSection(&m_lock);
        m_lockReady = true;
    }
    HeldLock locked(&m_lock);
    m_entries = entryCount > 0 ? static_cast<Entry*>(memory) : nullptr;
    m_entryCount = m_entries != nullptr ? entryCount : 0;
    m_freeRecords = m_freeExtents = m_cached = m_currentJob = nullptr;
    for (Entry*& queue : m_jobQueues) queue = nullptr;
    for (int i = 0; i < m_entryCount; ++i) {
        // The records are built in the caller's memory, which must be aligned for Entry, hold
        // requiredMemory() bytes and outlive the cache's use of it.
        Entry* entry = new (&m_entries[i]) Entry;
        entry->clear();
        Entry::linkBack(m_freeRecords, entry);
    }
    // Set last, once the records are linked. With no entries or no memory the cache stays disabled
    // and requests return early.
    m_enabled = m_entryCount > 0;
}

// ---- bookkeeping (cache lock held)

CFileDiscCache::Entry* CFileDiscCache::find(const char* key, std::uint32_t hash,
                                            std::uint64_t regionStart, std::uint64_t fileSize,
                                            bool isRegion, bool sizeMatters) {
    auto matches = [&](const Entry* entry) {
        // Dropped entries are skipped, so a file invalidated during its copy can get a fresh entry
        // while the old write is still running. The hash is compared first to spare most string
        // comparisons.
        return !entry->dropped && entry->hash == hash && entry->isRegion == isRegion &&
               std::strcmp(entry->key, key) == 0 &&
               (!sizeMatters || (entry->regionStart == regionStart && entry->fileSize == fileSize));
    };
    // The running job is on no list and needs its own check.
    if (m_currentJob != nullptr && matches(m_currentJob)) return m_currentJob;
    Entry* found = nullptr;
    auto visit = [&](Entry* entry) {
        // A sweep cannot be stopped early, so the test on found keeps the first match.
        if (found == nullptr && matches(entry)) found = entry;
    };
    for (Entry*& queue : m_jobQueues) {
        Entry::sweep(queue, visit);
        if (found != nullptr) return found;
    }
    Entry::sweep(m_cached, visit);
    return found;
}

// The entry of a source that may take part: a plain file off the cache file's device.
CFileDiscCache::Entry* CFileDiscCache::findSource(const S_DISC_CACHE_SOURCE& source) {
    if (!usable() || !source.isPlainFile || source.deviceIndex == m_cacheDevice ||
        !discKeyFits(source.key)) {
        return nullptr;
    }
    return find(source.key, CFileBlockCache::hashKey(source.key), source.regionStart,
                source.fileSize, source.isRegion, true);
}

void CFileDiscCache::freeRecord(Entry* entry) {
    entry->clear();
    Entry::linkBack(m_freeRecords, entry);
}

// Returns the entry's units to the free list, merged with touching neighbours; answers the
// free extent that now holds them. The entry must be on no list.
CFileDiscCache::Entry* CFileDiscCache::releaseExtent(Entry* entry) {
    // Has to precede clear(), which would lose the list of waiters.
    wakeWaiters(entry);
    const std::uint64_t first = entry->firstUnit;
    const std::uint64_t count = entry->unitCount;
    entry->clear();
    entry->state = kFreeExtent;
    entry->firstUnit = first;
    entry->unitCount = count;
    // Finds the first free extent that starts after this one; inserting before it keeps the list
    // in unit order, which both merges below depend on.
    Entry* after = nullptr;
    Entry::sweep(m_freeExtents, [&](Entry* free) {
        if (after == nullptr && free->firstUnit > first) after = free;
    });
    if (after != nullptr) {
        Entry::linkBefore(m_freeExtents, after, entry);
    } else {
        Entry::linkBack(m_freeExtents, entry);
    }
    // The list is circular, so the head's prev is the tail, not a neighbour in the file. The test
    // on next below excludes the same wrap at the other end. Example: with units 0-1 and 5-7 free,
    // releasing 2-4 first grows 0-1 to 0-4, then absorbs 5-7 to give 0-7, and two records become
    // free.
    if (entry != m_freeExtents) {
        Entry* before = entry->prev;
        if (before->firstUnit + before->unitCount == entry->firstUnit) {
            before->unitCount += entry->unitCount;
            Entry::unlink(m_freeExtents, entry);
            freeRecord(entry);
            entry = before;
        }
    }
    if (entry->next != m_freeExtents) {
        Entry* next = entry->next;
        if (entry->firstUnit + entry->unitCount == next->firstUnit) {
            entry->unitCount += next->unitCount;
            Entry::unlink(m_freeExtents, next);
            freeRecord(next);
        }
    }
    return entry;
}

// An extent of exactly 'units' units (more when no record is free for the remainder), taken
// off the free list; evicts least recently used entries when no free extent is large enough.
CFileDiscCache::Entry* CFileDiscCache::takeExtent(std::uint64_t units) {
    // Refused before anything is evicted: an empty file needs 0 units, and a file larger than the
    // whole cache could not fit even after evicting everything.
    if (units == 0 || units > m_totalUnits) return nullptr;
    Entry* extent = nullptr;
    // First fit: the list is in unit order, so the lowest large enough extent is taken.
    Entry::sweep(m_freeExtents, [&](Entry* free) {
        if (extent == nullptr && free->unitCount >= units) extent = free;
    });
    while (extent == nullptr && m_cached != nullptr) {
        // The tail is the least recently used entry. Checking the merged extent alone is enough,
        // since the other free extents were already found too small. Entries with pending jobs are
        // not on this list and keep their units, so the loop can run out of victims without
        // success.
        Entry* victim = m_cached->prev;
        Entry::unlink(m_cached, victim);
        Entry* merged = releaseExtent(victim);
        if (merged->unitCount >= units) extent = merged;
    }
    if (extent == nullptr) return nullptr;
    Entry::unlink(m_freeExtents, extent);
    // Splitting needs a second record for the remainder. Example: 4 units out of an extent at
    // units 2-7 leave 2-5 here and return 6-7 to the free list. Without a spare record the entry
    // keeps the surplus, and its unitCount says so.
    if (extent->unitCount > units && m_freeRecords != nullptr) {
        Entry* rest = m_freeRecords;
        Entry::unlink(m_freeRecords, rest);
        rest->clear();
        rest->firstUnit = extent->firstUnit + units;
        rest->unitCount = extent->unitCount - units;
        extent->unitCount = units;
        releaseExtent(rest);
    }
    return extent;
}

void CFileDiscCache::queueJob(Entry* entry, const void* data, std::uint64_t length,
                              const S_DISC_CACHE_SOURCE& source) {
    // The entry must already be off its previous list.
    entry->state = kJobPending;
    entry->jobData = static_cast<const unsigned char*>(data);
    entry->jobLength = length;
    entry->jobSource = source.handle;
    entry->jobEvent = source.waitEvent;
    Entry::linkBack(m_jobQueues[kNewJobQueue], entry);
}

// The entry's copy ended (written or not); it is on no list.
void CFileDiscCache::finishJob(Entry* entry, bool written) {
    // The prefix grows here, after the write, so that mapRead() does not point at bytes that are
    // still on their way.
    if (written) entry->held += entry->jobLength;
    entry->jobData = nullptr;
    entry->jobLength = 0;
    entry->jobSource = 0;
    entry->jobEvent = nullptr;
    // The woken threads need the cache lock to go on, so they see the entry after it has been
    // cached or released below.
    wakeWaiters(entry);
    // A failed write gives up the whole entry, including a prefix copied earlier. An entry
    // invalidated during the write, or one that ends while close() is running, is released even
    // though its bytes were written.
    if (written && !entry->dropped && m_totalUnits != 0) {
        entry->state = kCached;
        Entry::linkFront(m_cached, entry);
    } else {
        releaseExtent(entry);
    }
}

void CFileDiscCache::wakeWaiters(Entry* entry) {
    Waiter* waiter = entry->waiters;
    entry->waiters = nullptr;
    while (waiter != nullptr) {
        Waiter* next = waiter->next;
        // Tells waitOn() that the waiter is already off the list. The waiter's stack frame is
        // still there, because waitOn() must take the lock again before it returns.
        waiter->entry = nullptr;
        win32::SetEvent(waiter->event);
        waiter = next;
    }
}

// Joins the entry's waiters and sleeps on the event without the cache lock.
void CFileDiscCache::waitOn(Entry* entry, win32::HANDLE event) {
    // The calling thread must hold the lock exactly once: a critical section can be entered
    // recursively, and a second entry would keep it locked during the sleep. After the return the
    // entry may be free or reused, so callers look it up again.
    Waiter waiter{event, entry->waiters, entry};
    entry->waiters = &waiter;
    win32::LeaveCriticalSection(&m_lock);
    win32::WaitForSingleObject(event, win32::INFINITE);
    win32::EnterCriticalSection(&m_lock);
    if (waiter.entry != nullptr) {  // woken by something else: leave the list
        for (Waiter** link = &waiter.entry->waiters; *link != nullptr; link = &(*link)->next) {
            if (*link == &waiter) {
                *link = waiter.next;
                break;
            }
        }
    }
}

// Removes the queued jobs and cached entries that match, waking waiters and returning their
// extents; a matching current job is marked so that it is freed when its copy ends.
template <class Match>
void CFileDiscCache::dropMatching(Match match) {
    // Its units are the target of a running write and cannot be handed out yet. The mark hides it
    // from find(), and finishJob() releases it later.
    if (m_currentJob != nullptr && match(m_currentJob)) m_currentJob->dropped = true;
    for (Entry*& queue : m_jobQueues) {
        Entry::sweep(queue, [&](Entry* entry) {
            if (!match(entry)) return;
            Entry::unlink(queue, entry);
            releaseExtent(entry);
        });
    }
    Entry::sweep(m_cached, [&](Entry* entry) {
        if (!match(entry)) return;
        Entry::unlink(m_cached, entry);
        releaseExtent(entry);
    });
}

// Every job, cached entry and free extent becomes a free record; the current job stays.
void CFileDiscCache::drain() {
    // Extents are not merged, because the whole layout of the cache file is being given up.
    auto toRecord = [this](Entry*& list) {
        Entry::sweep(list, [&](Entry* entry) {
            Entry::unlink(list, entry);
            wakeWaiters(entry);
            freeRecord(entry);
        });
    };
    for (Entry*& queue : m_jobQueues) toRecord(queue);
    toRecord(m_cached);
    toRecord(m_freeExtents);
}

// ---- requests from the device workers

std::uint64_t CFileDiscCache::query(const S_DISC_CACHE_SOURCE& source, bool touch) {
    // Tested ahead of the lock because the lock does not exist before setup() or after shutdown().
    if (!m_enabled) return 0;
    HeldLock locked(&m_lock);
    if (!usable() || source.deviceIndex == m_cacheDevice || !discKeyFits(source.key)) return 0;
    // A size of 0 (a query by path) matches the file under any size.
    Entry* entry = find(source.key, CFileBlockCache::hashKey(source.key), source.regionStart,
                        source.fileSize, source.isRegion, source.fileSize != 0);
    if (entry == nullptr) return 0;
    // Pending entries are on a job queue or are the current job, so unlinking them from m_cached
    // would damage the lists.
    if (touch && entry->state == kCached) {
        Entry::unlink(m_cached, entry);
        Entry::linkFront(m_cached, entry);
    }
    return entry->held;
}

bool CFileDiscCache::holdsData(const S_DISC_CACHE_SOURCE& source, std::uint64_t position) {
    if (!m_enabled) return false;
    HeldLock locked(&m_lock);
    const Entry* entry = findSource(source);
    return entry != nullptr && entry->held > position;
}

bool CFileDiscCache::mapRead(const S_DISC_CACHE_SOURCE& source, std::uint64_t offset,
                             std::uint64_t length, S_DISC_CACHE_READ* out) {
    if (!m_enabled || out == nullptr) return false;
    HeldLock locked(&m_lock);
    const Entry* entry = findSource(source);
    // Also guarantees that held - offset below cannot wrap around.
    if (entry == nullptr || offset >= entry->held) return false;
    out->cacheFile = m_cacheFile;
    out->position = entry->firstUnit * kUnitBytes + offset;
    // Example: with 15000 bytes held, 5000 bytes asked for at offset 14000 are cut to 1000.
    // Comparing with the difference avoids a sum that could overflow.
    out->length = length < entry->held - offset ? length : entry->held - offset;
    // Keeps close() from closing the cache file during the read. It is one flag, not a count, and
    // each successful call needs an endRead(), or close() would go on polling.
    m_busy = true;
    return true;
}

void CFileDiscCache::endRead() {
    if (!m_enabled) return;
    HeldLock locked(&m_lock);
    m_busy = false;
}

void CFileDiscCache::record(const S_DISC_CACHE_SOURCE& source, std::uint64_t transferOffset,
                            const void* data, std::uint64_t length, bool written) {
    // The event is required because the call may have to sleep on it.
    if (!m_enabled || data == nullptr || length == 0 || source.waitEvent == nullptr) return;
    int deviceToWake = -1;
    {
        HeldLock locked(&m_lock);
        for (;;) {
            if (!usable() || !source.isPlainFile || source.deviceIndex == m_cacheDevice ||
                !discKeyFits(source.key)) {
                break;
            }
            Entry* entry = findSource(source);
            // The held length is unsettled until the copy ends, so where this chunk continues the
            // prefix cannot be decided yet.
            if (entry != nullptr && entry->state == kJobPending) {
                waitOn(entry, source.waitEvent);
                continue;  // the entry may be gone or reused: look again
            }
            const auto* bytes = static_cast<const unsigned char*>(data);
            if (entry != nullptr) {
                // Copying past the end of the prefix would leave a hole. Example: with 70000 bytes
                // held, a chunk at 80000 is ignored.
                if (transferOffset > entry->held) break;
                if (written) {
                    // The old copy from the write's offset on is given up. Example: a 5000-byte
                    // write at 10000 cuts 90000 held bytes to 10000, and the finished copy makes
                    // it 15000.
                    entry->held = transferOffset;
                } else {
                    const std::uint64_t end = transferOffset + length;
                    if (end <= entry->held) break;
                    // Skips what is already held. Example: 30000 bytes at offset 60000 with 70000
                    // held end at 90000; the pointer advances by 10000 and 20000 bytes remain to
                    // copy.
                    bytes += entry->held - transferOffset;
                    length = end - entry->held;
                }
                // Pending entries were waited for above, so this one is on the cached list and has
                // to leave it before it can be queued.
                Entry::unlink(m_cached, entry);
            } else {
                // Entries hold a prefix, so a new one can start only with the first byte.
                if (transferOffset != 0) break;
                // Room is reserved for the whole file, not for this chunk, so later chunks can
                // extend the prefix in place. Rounds up: 65537 bytes take 3 units.
                const std::uint64_t units = (source.fileSize + kUnitBytes - 1) / kUnitBytes;
                entry = takeExtent(units);
                if (entry == nullptr) break;
                std::memcpy(entry->key, source.key, std::strlen(source.key) + 1);
                entry->hash = CFileBlockCache::hashKey(source.key);
                entry->regionStart = source.regionStart;
                entry->fileSize = source.fileSize;
                entry->held = 0;
                entry->isRegion = source.isRegion;
                entry->dropped = false;
                entry->state = kCached;
            }
            // A write may run past the size the extent was made for: never copy beyond it.
            const std::uint64_t room = entry->unitCount * kUnitBytes - entry->held;
            if (length > room) length = room;
            // The extent is full: nothing to copy, but the entry goes back on the list as the most
            // recently used.
            if (length == 0) {
                Entry::linkFront(m_cached, entry);
                break;
            }
            queueJob(entry, bytes, length, source);
            // Remembered here so that wakeDevice() runs after the lock has been left.
            deviceToWake = m_cacheDevice;
            break;
        }
    }
    if (deviceToWake >= 0) wakeDevice(deviceToWake);
}

void CFileDiscCache::waitForJobs(FileHandle source) {
    if (!m_enabled || source == 0) return;
    HeldLock locked(&m_lock);
    for (;;) {
        Entry* job = nullptr;
        // A dropped current job counts too, since its write still reads the caller's buffer.
        if (m_currentJob != nullptr && m_currentJob->jobSource == source) job = m_currentJob;
        for (Entry*& queue : m_jobQueues) {
            Entry::sweep(queue, [&](Entry* entry) {
                if (job == nullptr && entry->jobSource == source) job = entry;
            });
        }
        if (job == nullptr) return;
        // Searches again after waking: the handle may have further jobs, and the event may have
        // been set for another reason.
        waitOn(job, job->jobEvent);
    }
}

void CFileDiscCache::dropFile(const char* key) {
    if (!m_enabled || !discKeyFits(key)) return;
    const std::uint32_t hash = CFileBlockCache::hashKey(key);
    HeldLock locked(&m_lock);
    // Region, start and size are ignored, so every view of the file goes.
    dropMatching([&](const Entry* entry) {
        return entry->hash == hash && std::strcmp(entry->key, key) == 0;
    });
}

void CFileDiscCache::dropPrefix(const char* mountName) {
    if (!m_enabled || mountName == nullptr) return;
    const std::size_t length = std::strlen(mountName);
    HeldLock locked(&m_lock);
    dropMatching([&](const Entry* entry) {
        // The separator test makes the name match as a whole. Equal leading characters also mean
        // that the key reaches at least to the index read here.
        return std::strncmp(entry->key, mountName, length) == 0 &&
               (entry->key[length] == '/' || entry->key[length] == '\\');
    });
}

// ---- the cache file

int CFileDiscCache::open(const char* path, std::uint64_t size) {
    if (!m_enabled) return FS_ERR_NOT_INITIALISED;
    {
        HeldLock locked(&m_lock);
        if (m_cacheFile != 0 || m_changing) return FS_ERR_ALREADY_OPEN;
        if (path == nullptr || size >= kMaxCacheBytes || size < kUnitBytes) {
            return FS_ERR_INVALID_ARGUMENT;
        }
        // Reserves the change, so that the lock can be left during the file-system call while
        // another open() or close() is refused.
        m_changing = true;
    }
    FileHandle file = 0;
    int result = m_fileSystem->open(path, kCacheFileFlags, kCacheFilePriority, &file, 0, false);
    const int device = result == FS_OK ? m_fileSystem->deviceIndexOf(file) : -1;
    {
        HeldLock locked(&m_lock);
        m_changing = false;
        // Every record is free while no cache file is open: one becomes the whole file.
        Entry* whole = m_freeRecords;
        if (result == FS_OK && (whole == nullptr || device < 0)) result = FS_ERR_INTERNAL;
        if (result == FS_OK) {
            Entry::unlink(m_freeRecords, whole);
            whole->clear();
            // Whole units only: 98404 bytes give 3 units, and the last 100 bytes stay unused.
            whole->unitCount = size / kUnitBytes;
            m_totalUnits = whole->unitCount;
            // With the free list empty this just makes the record its single extent.
            releaseExtent(whole);
            m_cacheDevice = device;
            m_cacheFile = file;
            return FS_OK;
        }
    }
    if (file != 0) m_fileSystem->abortClose(file);
    return result;
}

int CFileDiscCache::close() {
    if (!m_enabled) return FS_ERR_NOT_INITIALISED;
    FileHandle file = 0;
    {
        HeldLock locked(&m_lock);
        if (m_cacheFile == 0 || m_changing) return FS_ERR_NOT_OPEN;
        m_changing = true;
        m_totalUnits = 0;  // nothing new is cached, served or copied from here on
        drain();
        // m_cacheFile itself stays set for now, because deviceTurn() needs it to notice that the
        // running copy has ended.
        file = m_cacheFile;
    }
    // A direct read and the running copy finish on the cache file's device.
    for (;;) {
        {
            HeldLock locked(&m_lock);
            if (!m_busy && m_currentJob == nullptr) {
                // The copy that just ended went back as a free extent; draining again returns its
                // record, as the next open() expects the records to be free.
                drain();
                break;
            }
        }
        // Sleeps outside the lock, which endRead() and deviceTurn() need to clear what is being
        // waited for.
        win32::Sleep(kBusyPollMilliseconds);
    }
    // The path is fetched while the handle is still open, for the deletion after the close.
    S_FILE_INFO info{};
    const bool named = m_fileSystem->getHandleInfo(file, &info) == FS_OK && info.path[0] != '\0';
    m_fileSystem->abortClose(file);
    {
        HeldLock locked(&m_lock);
        m_cacheFile = 0;
        m_cacheDevice = -1;
        m_totalUnits = 0;
        m_changing = false;
    }
    if (named) m_fileSystem->deleteFile(info.path);
    return FS_OK;
}

// Runs after every pass of every device; only the cache file's device copies.
void CFileDiscCache::deviceTurn(int deviceIndex) {
    if (!m_enabled) return;
    win32::EnterCriticalSection(&m_lock);
    const FileHandle file = m_cacheFile;
    if (file == 0 || deviceIndex != m_cacheDevice) {
        win32::LeaveCriticalSection(&m_lock);
        return;
    }
    // File-system calls are made without the cache lock (the file system's lock comes first).
    for (;;) {
        // The lock is held at the top of each pass. A job found here was started in an earlier
        // turn, so its write is checked before another one starts.
        if (Entry* job = m_currentJob) {
            win32::LeaveCriticalSection(&m_lock);
            int error = 0;
            const int state = m_fileSystem->getState(file, &error);
            const bool pending = state >= FS_STATE_OPENING && state <= FS_STATE_CANCEL_REQUESTED;
            if (pending) {
                int lowest = -1;
                win32::EnterCriticalSection(&m_lock);
                // The first queue with work, or -1 if they are all empty; the priority changes
                // only if this index is greater than the file's current one.
                for (int q = 0; q < kDiscQueueCount && lowest < 0; ++q) {
                    if (m_jobQueues[q] != nullptr) lowest = q;
                }
                win32::LeaveCriticalSection(&m_lock);
                if (lowest > m_fileSystem->getPriority(file)) {
                    m_fileSystem->setPriority(file, lowest);
                }
                return;
            }
            if (state == FS_STATE_FAILED) m_fileSystem->clearError(file);
            win32::EnterCriticalSection(&m_lock);
            // The lock was free during the calls above, so shutdown() may have taken the job away;
            // it must not be finished twice.
            if (m_currentJob != job) continue;
            m_currentJob = nullptr;
            finishJob(job, state == FS_STATE_IDLE);
        }
        // close() has begun: the finished copy was dealt with, but no new one is started.
        if (m_totalUnits == 0) break;
        Entry* job = nullptr;
        int queueIndex = 0;
        for (; queueIndex < kDiscQueueCount && job == nullptr; ++queueIndex) {
            job = m_jobQueues[queueIndex];
            if (job != nullptr) Entry::unlink(m_jobQueues[queueIndex], job);
        }
        if (job == nullptr) break;
        // The loop steps once more after finding a job: one from queue 7 leaves the index at 8.
        --queueIndex;
        // Published before the lock is left, so that an invalidation marks the job and close()
        // waits for it instead of missing it.
        m_currentJob = job;
        // The chunk goes right after the held prefix. Example: first unit 2 with 1000 bytes held
        // gives 2 * 32768 + 1000 = 66536.
        const std::uint64_t position = job->firstUnit * kUnitBytes + job->held;
        win32::LeaveCriticalSection(&m_lock);
        m_fileSystem->setPriority(file, queueIndex);
        std::uint64_t size = 0;
        const int result =
            m_fileSystem->writeAt(file, position, job->jobData, job->jobLength, &size, true, true);
        win32::EnterCriticalSection(&m_lock);
        // The job stays current; a later turn of this device collects the result.
        if (result == FS_OK) break;
        m_currentJob = nullptr;  // not queued: drop the entry and try the next job
        finishJob(job, false);
    }
    win32::LeaveCriticalSection(&m_lock);
}

void CFileDiscCache::shutdown() {
    if (!m_lockReady) return;
    {
        HeldLock locked(&m_lock);
        drain();
        // Unlike close(), this does not wait for the running copy: its waiters are woken and its
        // record is freed at once.
        if (m_currentJob != nullptr) {
            wakeWaiters(m_currentJob);
            freeRecord(m_currentJob);
            m_currentJob = nullptr;
        }
        m_cacheFile = 0;
        m_cacheDevice = -1;
        m_totalUnits = 0;
        m_busy = false;
        m_changing = false;
        // Cleared before the lock is deleted, because requests test this flag before they enter
        // the lock.
        m_enabled = false;
    }
    // Runs after the scope above has left the lock, since a critical section must not be deleted
    // while it is owned.
    win32::DeleteCriticalSection(&m_lock);
    m_lockReady = false;
}

}  // namespace mgfx
