// The graphics library's file system: mounts, path resolution, handles and device workers.
//
// One object lives in a block that the graphics system object supplies; nothing is allocated
// after create. Paths are resolved against named mounts (colon names "data:" or slash names
// "/data"); every open file, region, caller-implemented file and directory listing is reached
// through a 64-bit handle naming one request record; requests run on one worker thread per
// device kind (CD-ROM, local, remote) with eight priority queues. Every operation answers 0 (or
// a positive count) on success and a negative FS_ERR_* code otherwise.
// Any thread may call any operation; locks are taken in the order object, device, mount,
// request record, descriptor, and the workers hold no lock across a native file call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/win32.h"
#include "system/fs/file_system_config.h"

namespace mgfx {

// Result codes.
enum : int {
    FS_OK = 0,
    FS_ERR_INVALID_ARGUMENT = -1,
    FS_ERR_EXISTS = -2,  // the system object already holds a file system
    FS_ERR_IN_USE = -3,
    FS_ERR_NO_MOUNT_SLOT = -4,
    FS_ERR_NO_HANDLE = -5,
    FS_ERR_BAD_PATH = -6,
    FS_ERR_ALREADY_MOUNTED = -7,
    FS_ERR_BUSY = -8,
    FS_ERR_NOTHING_TO_CANCEL = -9,
    FS_ERR_NO_DEVICE = -10,
    FS_ERR_ALREADY_OPEN = -11,
    FS_ERR_NOT_INITIALISED = -12,
    FS_ERR_NO_CURRENT_DIRECTORY = -13,
    FS_ERR_INTERNAL = -14,
    FS_ERR_TOO_LONG = -15,
    FS_ERR_INVALID_HANDLE = -16,
    FS_ERR_THREAD = -17,
    FS_ERR_WRONG_KIND = -18,
    FS_ERR_NOT_OPEN = -19,
    FS_ERR_CANCELLED = -20,
    FS_ERR_SHORT_TRANSFER = -21,
    FS_ERR_NOT_READABLE = -22,
    FS_ERR_NOT_WRITABLE = -23,
    FS_ERR_NO_MORE_ENTRIES = -24,
    FS_ERR_SYSTEM = -28,
    FS_ERR_ALREADY_EXISTS = -34,
};

// Open flags.
enum : std::uint32_t {
    FS_OPEN_READ = 0x1,
    FS_OPEN_WRITE = 0x2,
    FS_OPEN_CREATE = 0x4,
    FS_OPEN_KEEP_EXISTING = 0x8,
    FS_OPEN_BLOCK_CACHE = 0x40,
    FS_OPEN_DISC_CACHE = 0x80,
    FS_OPEN_NATIVE_PATH = 0x1000,
    FS_OPEN_NO_NATIVE_FALLBACK = 0x2000,
};

// Request states of a handle.
enum : int {
    FS_STATE_CLOSED = 0,
    FS_STATE_IDLE = 1,
    FS_STATE_OPENING = 2,
    FS_STATE_CLOSING = 3,
    FS_STATE_READING = 4,
    FS_STATE_WRITING = 5,
    FS_STATE_FLUSHING = 6,
    FS_STATE_CANCEL_REQUESTED = 7,
    FS_STATE_FAILED = 8,
};

// getOpenState of a file that must be reopened before its next transfer.
constexpr int FS_OPEN_STATE_SUSPENDED = 8;

// Drive kinds reported in S_FILE_INFO.
enum : std::uint32_t {
    FS_DRIVE_REMOTE = 0,
    FS_DRIVE_LOCAL = 2,
    FS_DRIVE_CDROM = 4,
};

using FileHandle = std::uint64_t;

// 8 bytes of local time; milliseconds and weekday are dropped.
struct S_FILE_TIME {
    std::int16_t year;
    std::uint8_t month, day, hour, minute, second;
    std::uint8_t zero;
};
static_assert(sizeof(S_FILE_TIME) == 8);

struct S_FILE_INFO {
    std::uint32_t kind;       // 1 file, 2 directory
    std::uint32_t driveKind;  // FS_DRIVE_*
    std::uint64_t size;
    S_FILE_TIME created;
    S_FILE_TIME lastWritten;
    S_FILE_TIME lastAccessed;
    char path[1024];  // file-system path of the entry, '/' separated
};

// A caller-implemented file: the table is copied at openUser; each function gets the user
// data word last and answers 0 or an error code that is passed on unchanged.
struct S_USER_FILE_OPS {
    std::uint32_t driveKind;  // 3 remote, 4 CD-ROM, others local: chooses the device
    std::uint32_t reserved;
    std::uint64_t readFirstChunk, readNextChunk;    // 0: the device's value
    std::uint64_t writeFirstChunk, writeNextChunk;  // 0: the device's value
    std::int32_t readBurst, writeBurst;             // 0 or less: the device's value
    int (*open)(const char* path, std::uint32_t flags, std::uintptr_t* userHandle,
                std::uintptr_t userData);
    int (*close)(std::uintptr_t userHandle, std::uintptr_t userData);
    int (*read)(std::uintptr_t userHandle, void* buffer, std::uint64_t size, std::uint64_t* count,
                std::uintptr_t userData);
    int (*write)(std::uintptr_t userHandle, const void* buffer, std::uint64_t size,
                 std::uint64_t* count, std::uintptr_t userData);
    int (*seek)(std::uintptr_t userHandle, std::int64_t offset, int origin, std::uint64_t* position,
                std::uintptr_t userData);
    int (*getSize)(std::uintptr_t userHandle, std::uint64_t* size, std::uintptr_t userData);
    int (*getTimes)(std::uintptr_t userHandle, S_FILE_TIME* created, S_FILE_TIME* lastWritten,
                    S_FILE_TIME* lastAccessed, std::uintptr_t userData);
    int (*flush)(std::uintptr_t userHandle, std::uintptr_t userData);
};

class CFileBlockCache;
class CFileDiscCache;
class CFileDevice;
struct CFileMount;
struct CFileRequest;
struct CFileDescriptor;

class CFileSystem {
public:
    static constexpr std::size_t kPathBytes = 1024;
    static constexpr std::size_t kNameBytes = 256;

    // ---- object (file_system.cpp)
    // Bytes that create needs for this configuration (object, tables, devices, caches).
    static std::size_t getRequiredMemory(const S_FILE_SYSTEM_CONFIG* config);
    static int create(CFileSystem** out, const S_FILE_SYSTEM_CONFIG* config, void* block,
                      std::size_t blockSize);
    // Shuts down and answers the block given to create, for the caller to free.
    static void* destroy(CFileSystem* fileSystem);

    // ---- mounts and paths (file_system_ops.cpp, file_system_paths.cpp)
    int mount(const char* root, const char* name);
    int unmount(const char* name);
    int getMountCount();
    int getMountName(int index, char* buffer, std::size_t size);  // index 0 = newest
    bool isPosixNames() const { return m_slashNames; }
    // Counts the changes of every file system's state, mounts and current directories (each
    // counted under the object's lock once made): a resolution made between two equal readings
    // saw none of them.
    static std::uint64_t pathsVersion();
    int changeDirectory(const char* path);
    int getCurrentDirectory(char* buffer, std::size_t size);
    int toNativePath(const char* path, char* buffer, std::size_t size);
    int getFileInfo(const char* path, S_FILE_INFO* info);
    int createDirectory(const char* path);
    int createDirectories(const char* path);
    int removeDirectory(const char* path);
    int deleteFile(const char* path);
    int rename(const char* path, const char* newName);
    // Moves the file at 'path' over 'targetPath' in one step (MoveFileExA, replacing and
    // write-through): the last step of a safe save. On failure the target is untouched.
    int replaceFile(const char* path, const char* targetPath);
    int setFileTimes(const char* path, const S_FILE_TIME* created, const S_FILE_TIME* lastWritten,
                     const S_FILE_TIME* lastAccessed);

    // ---- handles (file_requests.cpp, file_transfers.cpp, file_listing.cpp)
    int open(const char* path, std::uint32_t flags, int priority, FileHandle* out,
             std::uint32_t spare, bool noWait);
    int openRegion(FileHandle base, std::uint64_t offset, std::uint64_t size, std::uint32_t flags,
                   int priority, FileHandle* out);
    int openUser(const char* path, std::uint32_t flags, int priority, const S_USER_FILE_OPS* ops,
                 std::uintptr_t userData, FileHandle* out, bool noWait);
    int close(FileHandle* handle, bool noWait);
    int abortClose(FileHandle handle);
    int read(FileHandle handle, void* buffer, std::uint64_t size, std::uint64_t* outSize,
             bool noWait);
    int readAt(FileHandle handle, std::uint64_t offset, void* buffer, std::uint64_t size,
               std::uint64_t* outSize, bool noWait);
    int write(FileHandle handle, const void* buffer, std::uint64_t size, std::uint64_t* outSize,
              bool noWait);
    int writeAt(FileHandle handle, std::uint64_t offset, const void* buffer, std::uint64_t size,
                std::uint64_t* outSize, bool allowBeyondEnd, bool noWait);
    int seek(FileHandle handle, std::int64_t offset, int origin, std::uint64_t* position,
             bool allowBeyondEnd);
    int flush(FileHandle handle, bool noWait);
    int cancel(FileHandle handle, bool noWait);
    int clearError(FileHandle handle);
    int getState(FileHandle handle, int* error);
    int waitForCompletion(FileHandle handle, int* state);
    std::uint64_t getSize(FileHandle handle);
    std::uint64_t getPosition(FileHandle handle);
    int getPriority(FileHandle handle);
    int setPriority(FileHandle handle, int priority);
    int getHandleInfo(FileHandle handle, S_FILE_INFO* info);
    // Suspended files (file_reopen.cpp): suspend closes the native file of an idle, read-only
    // plain file and keeps its path; getOpenState then answers 8 (else 0, or -16 for an invalid
    // handle) until reopen opens it again (0 also for a file that is not suspended). Transfers
    // of a suspended file fail.
    int suspend(FileHandle handle);
    int getOpenState(FileHandle handle);
    int reopen(FileHandle handle);
    int findFirst(const char* pattern, std::uint32_t flags, int priority, S_FILE_INFO* info,
                  FileHandle* out, bool noWait);
    int findNext(FileHandle handle, S_FILE_INFO* info, bool noWait);
    int findClose(FileHandle* handle, bool noWait);
    int abortFind(FileHandle handle);

    // ---- disc cache (file_disc_cache.cpp)
    int openDiscCache(const char* path, std::uint64_t size);
    int closeDiscCache();
    int queryDiscCache(const char* path, std::uint64_t* held, bool touch);
    int queryDiscCacheByHandle(FileHandle handle, std::uint64_t* held, bool touch);

    // ---- internal, for the devices and caches
    CFileBlockCache* blockCache() const { return m_blockCache; }
    // Device of the handle's file: 0 CD-ROM, 1 local, 2 remote; -1 for an invalid handle.
    int deviceIndexOf(FileHandle handle);
    CFileDiscCache* discCache() const { return m_discCache; }

private:
    friend class CFileDevice;
    friend class CFileDiscCache;
    friend struct FileSystemAccess;  // the implementation's helpers and tests

    CFileSystem() = default;
    ~CFileSystem() = default;

    int m_state = 0;  // 0 uninitialised, 1 initialised
    CFileDescriptor* m_descriptors = nullptr;
    int m_descriptorCount = 0;
    CFileRequest* m_requests = nullptr;
    int m_requestCount = 0;
    CFileMount* m_mounts = nullptr;
    int m_mountCount = 0;
    CFileMount* m_freeMounts = nullptr;
    CFileMount* m_mountedList = nullptr;  // newest first
    CFileDevice* m_devices[3] = {};       // CD-ROM, local, remote
    bool m_slashNames = false;
    bool m_nativePaths = false;
    CFileMount* m_currentMount = nullptr;
    CFileBlockCache* m_blockCache = nullptr;
    CFileDiscCache* m_discCache = nullptr;
    win32::CRITICAL_SECTION m_lock;
    void* m_block = nullptr;
    CFileSystem* m_nextLive = nullptr;  // process-wide list of initialised objects
};

}  // namespace mgfx
