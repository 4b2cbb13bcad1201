// Disc cache: mirrors files read from a slow device into one cache file on another device.
//
// The cache file is cut into 32 KiB units; each mirrored file holds a run of units with a
// prefix of its bytes. Chunks transferred by the device workers are offered with record(); a
// copy job then writes them into the cache file on its own device, one job at a time, and
// later reads of the prefix are served from the cache file. Entry records come from memory the
// file system gives at setup. The cache reaches its cache file only through the file system's
// public handle operations. One lock guards everything; it is released while waiting and
// while a copy write is queued. Lock order: request record, then the cache lock. record and
// waitForJobs may block until a copy is written: callers hold no file-system lock then.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/win32.h"
#include "system/fs/file_system.h"

namespace mgfx {

// What the cache needs to know about the file behind a request.
struct S_DISC_CACHE_SOURCE {
    const char* key;            // mount name followed by the '/'-separated path
    std::uint64_t regionStart;  // as the source handle reports it
    std::uint64_t fileSize;
    bool isRegion;
    bool isPlainFile;      // kind 0 (not a listing, not caller-implemented)
    int deviceIndex;       // 0 CD-ROM, 1 local, 2 remote
    FileHandle handle;     // the source handle
    win32::HANDLE waitEvent;  // the request's auto-reset disc-cache wait event
};

// Where a read is served from the cache file.
struct S_DISC_CACHE_READ {
    FileHandle cacheFile;
    std::uint64_t position;  // in the cache file
    std::uint64_t length;    // cut to the held bytes
};

class CFileDiscCache {
public:
    static constexpr std::uint64_t kUnitBytes = 0x8000;
    // Bytes of the entry records for this many entries.
    static std::size_t requiredMemory(int entryCount);

    void setup(CFileSystem* fileSystem, int entryCount, void* memory);
    bool isEnabled() const { return m_enabled; }
    // A cache file is open.
    bool isActive() const { return m_cacheFile != 0; }

    // The file system's openDiscCache / closeDiscCache / query operations land here.
    int open(const char* path, std::uint64_t size);
    int close();
    // Held bytes of that file (0 when not mirrored or on the cache file's own device).
    std::uint64_t query(const S_DISC_CACHE_SOURCE& source, bool touch);

    // Whether the file has bytes held beyond position.
    bool holdsData(const S_DISC_CACHE_SOURCE& source, std::uint64_t position);
    // When the entry holds offset: fills where to read and sets the busy flag.
    bool mapRead(const S_DISC_CACHE_SOURCE& source, std::uint64_t offset, std::uint64_t length,
                 S_DISC_CACHE_READ* out);
    // The worker's direct read from the cache file is over.
    void endRead();
    // Offers a transferred chunk at transferOffset (relative to the region start).
    void record(const S_DISC_CACHE_SOURCE& source, std::uint64_t transferOffset,
                const void* data, std::uint64_t length, bool written);
    // Blocks while a copy job from that source handle is pending.
    void waitForJobs(FileHandle source);
    // Invalidation for deleteFile/rename (key) and unmount (mount name prefix).
    void dropFile(const char* key);
    void dropPrefix(const char* mountName);
    // Run by every device worker after each pass.
    void deviceTurn(int deviceIndex);
    // The device of the cache file (-1 without one).
    int cacheDeviceIndex() const { return m_cacheDevice; }
    // Empties everything at file-system shut-down.
    void shutdown();

private:
    struct Entry;
    struct Waiter;
    // Lookups: 'sizeMatters' false lets any region start and size match.
    Entry* find(const char* key, std::uint32_t hash, std::uint64_t regionStart,
                std::uint64_t fileSize, bool isRegion, bool sizeMatters);
    Entry* findSource(const S_DISC_CACHE_SOURCE& source);
    // A cache file is open and not being closed (closing clears the units first).
    bool usable() const { return m_cacheFile != 0 && m_totalUnits != 0; }
    Entry* takeExtent(std::uint64_t units);
    Entry* releaseExtent(Entry* entry);
    void freeRecord(Entry* entry);
    void queueJob(Entry* entry, const void* data, std::uint64_t length,
                  const S_DISC_CACHE_SOURCE& source);
    void finishJob(Entry* entry, bool written);
    void wakeWaiters(Entry* entry);
    void waitOn(Entry* entry, win32::HANDLE event);
    template <class Match>
    void dropMatching(Match match);
    void drain();
    void wakeDevice(int deviceIndex);

    CFileSystem* m_fileSystem = nullptr;
    bool m_enabled = false;
    volatile bool m_busy = false;
    FileHandle m_cacheFile = 0;
    int m_cacheDevice = -1;
    std::uint64_t m_totalUnits = 0;
    int m_entryCount = 0;
    Entry* m_entries = nullptr;
    Entry* m_currentJob = nullptr;
    Entry* m_jobQueues[8] = {};
    Entry* m_cached = nullptr;       // most recently used first
    Entry* m_freeExtents = nullptr;  // ordered by first unit
    Entry* m_freeRecords = nullptr;
    bool m_changing = false;  // an open or close is under way
    bool m_lockReady = false;
    win32::CRITICAL_SECTION m_lock;
};

}  // namespace mgfx
