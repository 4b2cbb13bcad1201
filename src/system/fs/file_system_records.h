// Private records of the file system (mounts, descriptors, request records, devices) and the
// helpers its source files share.
//
// Guards: the object lock guards the tables, the mount lists, the current mount, the records'
// handle, kind, mount, descriptor, device, region flag, mount links and waiter counts; a mount's
// lock (together with the object lock for writes) guards its name, root and current directory;
// a record's lock guards its state, priority, position, size, transfer fields and error; a
// descriptor's lock guards the native handle, sizes, times and reference count; a device's lock
// guards its queues, the queue links of the records in them and its scheduling memory.
// Order: object, device, mount, record, descriptor. The workers hold no lock across a native
// file call or a caller-implemented function.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/win32/win32.h"
#include "system/fs/file_system.h"
#include "system/fs/spin_wait.h"

namespace mgfx {

struct S_DISC_CACHE_SOURCE;

constexpr std::size_t kFsPathBytes = CFileSystem::kPathBytes;
constexpr std::size_t kFsNameBytes = CFileSystem::kNameBytes;
constexpr int kQueueCount = 8;
constexpr int kDefaultPriority = 2;

// Device indices.
enum : int { DEVICE_CDROM = 0, DEVICE_LOCAL = 1, DEVICE_REMOTE = 2, DEVICE_COUNT = 3 };

// Record kinds and descriptor kinds.
enum : int { RECORD_NONE = -1, RECORD_FILE = 0, RECORD_LISTING = 1, RECORD_USER = 2 };
enum : int { DESC_FREE = 0, DESC_FILE = 1, DESC_LISTING = 2, DESC_USER = 3 };

struct CFileMount {
    int slot;  // -1 for a device's mount of native paths
    char name[kFsNameBytes];
    char root[kFsPathBytes];
    char currentDirectory[kFsPathBytes];  // '/' separated, empty for the root
    CFileDevice* device;                  // null while the slot is free
    CFileRequest* requests;               // records open on this mount
    win32::CRITICAL_SECTION lock;
    CFileMount* next;  // free or mounted list
};

struct CFileDescriptor {
    win32::CRITICAL_SECTION lock;
    int kind;
    std::uint32_t flags;
    win32::HANDLE native;  // file or find handle, INVALID_HANDLE_VALUE for none
    char path[kFsPathBytes];
    S_FILE_TIME created, lastWritten, lastAccessed;
    std::uint64_t size;
    std::uint64_t userPosition;
    std::uint32_t driveKind;
    S_USER_FILE_OPS ops;
    std::uintptr_t userData;
    std::uintptr_t userHandle;
    bool userOpen;   // the caller-implemented file is open
    bool suspended;  // native file closed by suspend until reopen
    CFileMount* mount;
    int references;
    int mountCursor;  // listing of mounts: index of the next mount to try
};

struct CFileRequest {
    int slot;
    FileHandle handle;  // 0 when free
    int kind;
    int state;
    CFileMount* mount;  // null for a listing of mounts
    int priority;
    std::uint32_t flags;
    CFileDescriptor* descriptor;
    std::uint64_t regionStart;
    std::uint64_t size;
    std::uint64_t position;
    bool region;
    bool mountListing;
    void* buffer;  // caller's buffer, or the S_FILE_INFO of a listing step
    std::uint64_t remaining;
    std::uint64_t transferOffset;
    bool fromDiscCache;
    int error;
    CFileDevice* device;    // device of its file
    CFileDevice* queuedOn;  // device whose queue holds it (that device's lock)
    int queueIndex;
    CFileRequest* queuePrev;
    CFileRequest* queueNext;
    CFileRequest* mountPrev;
    CFileRequest* mountNext;
    bool onMountList;
    int waiters;  // callers waiting on the completion event; the record is not reused meanwhile
    win32::CRITICAL_SECTION lock;
    win32::HANDLE completion;     // manual reset, set whenever no request is pending
    win32::HANDLE discCacheWait;  // auto reset
    // True once the completion event has been set, false from its reset: a waiter that sees it
    // true needs no wait on the event.
    std::atomic<bool> completionSet{true};
    std::atomic<std::uint64_t> completedAt{0};  // fsSpinClock() of the last completion
    FsSpinBudget waitSpin;                      // callers' spin before they wait on the event
};

// Sets or resets a record's completion event.
inline void setCompletion(CFileRequest* request) {
    request->completedAt.store(fsSpinClock(), std::memory_order_relaxed);
    win32::SetEvent(request->completion);
    request->completionSet.store(true, std::memory_order_release);
}
inline void resetCompletion(CFileRequest* request) {
    request->completionSet.store(false, std::memory_order_relaxed);
    win32::ResetEvent(request->completion);
}

// A transfer's fields as the worker starts a chunk (read under the record lock).
struct Transfer {
    unsigned char* buffer;
    std::uint64_t remaining;
    std::uint64_t offset;  // transfer offset, relative to the region start
    std::uint64_t regionStart;
    std::uint64_t position;
};
Transfer snapshot(CFileRequest* request);
enum class After { Done, Cancelled, More };
// A whole chunk moved: position, remaining, buffer and transfer offset advance; Cancelled when
// bytes remain and a cancel was asked for.
After advance(CFileRequest* request, std::uint64_t bytes);
// A caller-implemented function's answer: a positive code would read as success, so it counts
// as -28.
inline int userResult(int code) { return code > 0 ? FS_ERR_SYSTEM : code; }

// One worker thread with eight priority queues for one kind of drive.
class CFileDevice {
public:
    // How a step ended.
    enum class Step { Complete, Fail, Continue, Closed, Moved };
    struct Outcome {
        Step step;
        int error;
        bool write;  // for Continue: which burst applies
    };

    // Before start: the owner, the kind and the embedded mount; false when no event.
    bool init(CFileSystem* fileSystem, int type);
    // After stop: closes the event and deletes the lock.
    void cleanup();
    int start(int priority, unsigned stackSize);
    int stop();
    bool enqueue(CFileRequest* request);
    bool acceptsWrites() const { return m_writeFirst != 0; }
    std::uint32_t driveKind() const;
    // Wakes the worker (after requests were marked cancelled, or a request was queued). The
    // event is set only when the worker has gone, or is about to go, to sleep on it.
    void wake() {
        m_wokenAt.store(fsSpinClock(), std::memory_order_relaxed);
        m_wakeCount.fetch_add(1, std::memory_order_seq_cst);
        if (m_sleeping.load(std::memory_order_seq_cst)) win32::SetEvent(m_wake);
    }

    CFileSystem* m_fileSystem;
    int m_type;
    CFileMount m_mount;
    bool m_started;
    std::uint64_t m_readFirst, m_readNext, m_writeFirst, m_writeNext;
    int m_readBurst, m_writeBurst;
    FileHandle m_lastHandle;
    int m_inRow;
    std::uint64_t m_lastPosition;
    win32::HANDLE m_thread;
    win32::HANDLE m_wake;
    std::atomic<std::uint32_t> m_wakeCount{0};  // wake() calls
    std::atomic<bool> m_sleeping{false};        // the worker waits, or is about to, on m_wake
    std::atomic<std::uint64_t> m_wokenAt{0};    // fsSpinClock() of the last wake()
    FsSpinBudget m_spin;                        // the worker's spin before it sleeps
    CFileRequest* m_head[kQueueCount];
    CFileRequest* m_tail[kQueueCount];
    win32::CRITICAL_SECTION m_lock;

    // ---- worker (file_device.cpp), all with m_lock held
    static unsigned entry(void* self);
    void run();
    // Returns once wake() was called after the count 'seen' was read.
    void waitForWake(std::uint32_t seen);
    void requeue();
    CFileRequest* headRequest() const;
    bool hasQueued() const;
    void append(CFileRequest* request, int index);
    void remove(CFileRequest* request);
    void runStep(CFileRequest* request);
    void finish(CFileRequest* request, const Outcome& outcome);
    // Chunk size for a transfer step and the sequential bookkeeping behind it.
    std::uint64_t chooseChunk(const CFileRequest* request, FileHandle served,
                              std::uint64_t position, bool write);
    int burstOf(const CFileRequest* request, bool write) const;
    // Unlocked while a native call or a caller-implemented function runs.
    void unlock() { win32::LeaveCriticalSection(&m_lock); }
    void relock() { win32::EnterCriticalSection(&m_lock); }

    // ---- steps (file_device_steps.cpp, file_device_user.cpp)
    Outcome openFile(CFileRequest* request);
    Outcome readFile(CFileRequest* request);
    Outcome readFromDiscCache(CFileRequest* request);
    Outcome writeFile(CFileRequest* request);
    Outcome flushFile(CFileRequest* request);
    Outcome firstEntry(CFileRequest* request);
    Outcome nextEntry(CFileRequest* request);
    Outcome openUser(CFileRequest* request);
    Outcome transferUser(CFileRequest* request, bool write);
    Outcome flushUser(CFileRequest* request);
    Outcome closeStep(CFileRequest* request);
    // After a chunk of 'moved' bytes (all of it unless error): completion, failure or more.
    Outcome afterChunk(CFileRequest* request, const Transfer& transfer, std::uint64_t moved,
                       int error, bool write);
    // Ends a transfer: waits for the disc cache's copies of a mirrored file first.
    Outcome endTransfer(CFileRequest* request, int error);
    // Moves a read that the cache file cannot serve to its own device.
    Outcome moveToOwnDevice(CFileRequest* request);
};

// Text walking, resolution and native paths (file_system_paths.cpp).
namespace fs_text {
inline bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20; }
inline bool isSeparator(char c) { return c == '/' || c == '\\'; }
// The next character (a double-byte character is one); never steps over a terminator.
const char* next(const char* text);
// Bytes up to the first control character.
std::size_t length(const char* text);
// Copies text converting both separators to 'separator'; false when it does not fit.
bool copyConverted(char* out, std::size_t size, const char* text, char separator);
// Appends; false when the result would not fit (out is left terminated).
bool append(char* out, std::size_t size, const char* text);
bool equalNoCase(const char* a, const char* b);
}  // namespace fs_text

// What a path operation needs of its path.
struct PathTarget {
    char resolved[kFsPathBytes];  // mount-relative, '/' separated
    char native[kFsPathBytes];
    char infoPath[kFsPathBytes];  // mount name and path: the file's path and disc-cache key
    char blockKey[kFsPathBytes];  // mount root and path: the block-cache key
    std::uint32_t driveKind;
};

// Counts one change for pathsVersion, once the change is made (under the object's lock when
// other threads can reach the object).
void notePathsChange();

// Device index serving a drive letter (GetDriveTypeA), -1 for kinds no device serves.
int driveDeviceIndex(char letter);

// The implementation's helpers reach the object's private state through this friend; tests
// use it too.
struct FileSystemAccess {
    // ---- paths (file_system_paths.cpp), object lock held
    // Mount and mount-relative path with 'separator' separators; *mount may be null with slash
    // names (the root).
    static int resolve(CFileSystem& fs, const char* path, char separator, CFileMount** mount,
                       char* out);
    // Resolution for open and listings: the mounts, then native paths where allowed. The path
    // has '/' separators; the mount is never null.
    static int resolveForOpen(CFileSystem& fs, const char* path, std::uint32_t flags,
                              CFileMount** mount, char* out);
    // Root followed by the '/' path with '\' separators, under the mount's lock.
    static int nativePath(CFileMount* mount, const char* path, char* out, std::size_t size);
    // Mount name (or root) followed by the '/' path; false when too long.
    static bool keyOf(CFileMount* mount, const char* path, bool root, char* out);
    static CFileMount* findMounted(CFileSystem& fs, const char* name);
    // Resolution, native path and keys of a path operation; takes the object lock.
    static int target(CFileSystem& fs, const char* path, PathTarget* out);

    // ---- records (file_requests.cpp), object lock held
    static CFileRequest* find(CFileSystem& fs, FileHandle handle);
    static int bind(CFileSystem& fs, int kind, std::uint32_t flags, int priority, CFileMount* mount,
                    CFileDevice* device, const char* path, CFileRequest** out);
    static void release(CFileSystem& fs, CFileRequest* request);
    static int queue(CFileRequest* request, CFileDevice* device, int state, void* buffer,
                     std::uint64_t remaining, std::uint64_t offset, bool fromDiscCache);
    // Waits for the completion event with the object lock released (held once by the caller).
    static int wait(CFileSystem& fs, CFileRequest* request);
    // Queues the open (or first listing step) of a bound record and waits unless noWait; a
    // failure releases the record.
    static int startOpen(CFileSystem& fs, CFileRequest* request, void* buffer, bool noWait,
                         FileHandle* out);
    // The next mount matching a listing of mounts (file_listing.cpp).
    static int nextMount(CFileSystem& fs, CFileRequest* request, S_FILE_INFO* info);
    static int closeRecord(CFileSystem& fs, CFileRequest* request, FileHandle* handle, bool noWait);
    static int abort(CFileSystem& fs, FileHandle handle, bool listing);
    static int stateOf(CFileRequest* request);
    static void setFailed(CFileRequest* request, int error);
    static CFileDevice* deviceFor(CFileSystem& fs, std::uint32_t userDriveKind);

    // ---- life (file_system.cpp)
    static bool isLive(const CFileSystem* fs);  // under the registry lock
    static void unlink(CFileSystem* fs);
    static unsigned char* carveTables(CFileSystem* fs, const S_FILE_SYSTEM_CONFIG& config,
                                      unsigned char* cursor);
    static void stopDevices(CFileSystem* fs);
    static void shutdown(CFileSystem* fs);
    static void mountCurrentDrive(CFileSystem* fs);

    // ---- for tests
    static CFileDevice* device(CFileSystem* fs, int index) { return fs->m_devices[index]; }
    static int stopDevice(CFileSystem* fs, int index);
    static CFileRequest* requests(CFileSystem* fs) { return fs->m_requests; }
    static int requestCount(CFileSystem* fs) { return fs->m_requestCount; }
};

// Closes the native file, find handle or caller-implemented file of a record whose descriptor
// has no other reference, and clears its region (file_device_steps.cpp). Takes no device lock.
int closeNativeFile(CFileRequest* request);
// The disc cache's view of a record's file; false when the key does not fit.
bool discCacheSource(CFileRequest* request, char* key, S_DISC_CACHE_SOURCE* out);
// Listing of mounts: '*' and '?' wildcards, single-byte letters without regard to case.
bool matchPattern(const char* pattern, const char* text);

// Win32 helpers (file_system_paths.cpp).
// The code of the calling thread's last error; a failure without one counts as -28.
int win32Failure();
int mapWin32Error(win32::DWORD error);
S_FILE_TIME fromFileTime(const win32::FILETIME& time);
bool toFileTime(const S_FILE_TIME& time, win32::FILETIME* out);
void fillInfo(S_FILE_INFO* info, const win32::WIN32_FIND_DATAA& data, std::uint32_t driveKind);

// Scoped critical section.
class FsLock {
public:
    explicit FsLock(win32::CRITICAL_SECTION* section) : m_section(section) {
        win32::EnterCriticalSection(section);
    }
    ~FsLock() { win32::LeaveCriticalSection(m_section); }
    FsLock(const FsLock&) = delete;
    FsLock& operator=(const FsLock&) = delete;

private:
    win32::CRITICAL_SECTION* m_section;
};

}  // namespace mgfx
