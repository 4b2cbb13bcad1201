// The file system's memory figure, creation (carving the block, starting the devices) and
// shut-down.
#include "system/fs/file_system.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

#include "system/fs/block_cache.h"
#include "system/fs/disc_cache.h"
#include "system/fs/file_system_records.h"
#include "system/mgfx/system.h"

namespace mgfx {
namespace {

constexpr std::size_t kAlignment = 64;
constexpr std::int32_t kDeviceFlags = FS_FLAG_CDROM | FS_FLAG_LOCAL | FS_FLAG_REMOTE;
constexpr unsigned kWorkerStack = 128 * 1024;
constexpr std::size_t kBlockCacheBlockSize = 0x8000;

// Rounds up to a multiple of 64: 0 stays 0, 1 and 64 give 64, 65 gives 128. The size figure and
// the carving both use it, so they advance by the same steps.
std::size_t pad(std::size_t bytes) { return (bytes + kAlignment - 1) / kAlignment * kAlignment; }
std::size_t count(std::int32_t value) { return value > 0 ? static_cast<std::size_t>(value) : 0; }

bool wantsBlockCache(const S_FILE_SYSTEM_CONFIG& c) {
    return (c.flags & FS_FLAG_BLOCK_CACHE) != 0 && c.blockCacheBytes > 0;
}
bool wantsDiscCache(const S_FILE_SYSTEM_CONFIG& c) {
    return (c.flags & FS_FLAG_DISC_CACHE) != 0 && c.discCacheEntries > 0;
}
// One slot more than requested when the current drive is to be mounted, so that mount does not use
// up one of the caller's: a count of 0 with the flag still gives 1.
std::size_t mountSlots(const S_FILE_SYSTEM_CONFIG& c) {
    return count(c.mountCount) + ((c.flags & FS_FLAG_MOUNT_CURRENT) != 0 ? 1 : 0);
}

// Initialised objects of the process: a second create over a live object is refused.
std::mutex g_liveLock;
// Head of a list linked through m_nextLive; read and changed under g_liveLock.
CFileSystem* g_live = nullptr;

}  // namespace

// Compares addresses and reads only objects already in the list, so fs may point at raw memory. It
// takes no lock itself: the caller holds g_liveLock, which is not recursive.
bool FileSystemAccess::isLive(const CFileSystem* fs) {
    for (CFileSystem* f = g_live; f != nullptr; f = f->m_nextLive) {
        if (f == fs) return true;
    }
    return false;
}

void FileSystemAccess::unlink(CFileSystem* fs) {
    std::lock_guard guard(g_liveLock);
    // Walks the links rather than the objects, so removing the head needs no special case; an
    // object that is not listed leaves the list as it is.
    for (CFileSystem** link = &g_live; *link != nullptr; link = &(*link)->m_nextLive) {
        if (*link == fs) {
            *link = fs->m_nextLive;
            break;
        }
    }
}

// Builds the descriptor, request and mount tables one after another from cursor and returns the
// first free byte behind them. Each table's step has to equal its term in getRequiredMemory(), or
// the devices carved afterwards could run past the block.
unsigned char* FileSystemAccess::carveTables(CFileSystem* fs, const S_FILE_SYSTEM_CONFIG& c,
                                             unsigned char* cursor) {
    const std::size_t handles = count(c.handleCount);
    fs->m_descriptors = reinterpret_cast<CFileDescriptor*>(cursor);
    fs->m_descriptorCount = static_cast<int>(handles);
    for (std::size_t i = 0; i < handles; ++i) {
        auto* d = new (&fs->m_descriptors[i]) CFileDescriptor();
        win32::InitializeCriticalSection(&d->lock);
        d->native = win32::INVALID_HANDLE_VALUE;
    }
    cursor += pad(handles * sizeof(CFileDescriptor));

    fs->m_requests = reinterpret_cast<CFileRequest*>(cursor);
    fs->m_requestCount = static_cast<int>(handles);
    for (std::size_t i = 0; i < handles; ++i) {
        auto* r = new (&fs->m_requests[i]) CFileRequest();
        r->slot = static_cast<int>(i);
        r->kind = RECORD_NONE;
        r->priority = kDefaultPriority;
        r->queueIndex = -1;
        win32::InitializeCriticalSection(&r->lock);
        // Manual-reset and signalled from the start, so that stopDevices(), which waits on every
        // slot, is not held up by one that was never used. The second event starts unsignalled and
        // resets itself when a wait succeeds.
        r->completion = win32::CreateEventA(win32::TRUE, win32::TRUE, nullptr);
        r->discCacheWait = win32::CreateEventA(win32::FALSE, win32::FALSE, nullptr);
    }
    cursor += pad(handles * sizeof(CFileRequest));

    const std::size_t slots = mountSlots(c);
    fs->m_mounts = reinterpret_cast<CFileMount*>(cursor);
    fs->m_mountCount = static_cast<int>(slots);
    for (std::size_t i = 0; i < slots; ++i) {
        auto* m = new (&fs->m_mounts[i]) CFileMount();
        m->slot = static_cast<int>(i);
        win32::InitializeCriticalSection(&m->lock);
        m->next = fs->m_freeMounts;  // the last slot is taken first
        fs->m_freeMounts = m;
    }
    return cursor + pad(slots * sizeof(CFileMount));
}

// Cancels whatever is pending, waits for the workers to fail it and stops them; repeats
// while a device still has work queued.
void FileSystemAccess::stopDevices(CFileSystem* fs) {
    for (;;) {
        bool any = false;
        {
            FsLock lock(&fs->m_lock);
            for (int i = 0; i < fs->m_requestCount; ++i) {
                CFileRequest* r = &fs->m_requests[i];
                FsLock recordLock(&r->lock);
                // Relies on the pending states being numbered without gaps between these two. A
                // request already marked for cancel is included, so it is waited for as well.
                if (r->state >= FS_STATE_OPENING && r->state <= FS_STATE_CANCEL_REQUESTED) {
                    r->state = FS_STATE_CANCEL_REQUESTED;
                    any = true;
                }
            }
        }
        // Both locks are released before the wake-up and the wait; a worker that needs one of them
        // to fail its request could not get on otherwise.
        for (CFileDevice* device : fs->m_devices) {
            if (device != nullptr) device->wake();
        }
        if (any) {
            for (int i = 0; i < fs->m_requestCount; ++i) {
                win32::WaitForSingleObject(fs->m_requests[i].completion, win32::INFINITE);
            }
        }
        bool stopped = true;
        for (CFileDevice* device : fs->m_devices) {
            if (device != nullptr && device->stop() != FS_OK) stopped = false;
        }
        if (stopped) return;
    }
}

// Takes the object apart in dependency order: workers first, so that they no longer use the
// records when handles are released and locks deleted. Serves destroy() and a create() whose
// device start failed; both run the destructor afterwards.
void FileSystemAccess::shutdown(CFileSystem* fs) {
    stopDevices(fs);
    {
        FsLock lock(&fs->m_lock);
        for (int i = 0; i < fs->m_requestCount; ++i) {
            CFileRequest* r = &fs->m_requests[i];
            if (r->handle != 0) FileSystemAccess::release(*fs, r);
        }
    }
    for (int i = 0; i < fs->m_requestCount; ++i) {
        CFileRequest* r = &fs->m_requests[i];
        win32::DeleteCriticalSection(&r->lock);
        if (r->completion != nullptr) win32::CloseHandle(r->completion);
        if (r->discCacheWait != nullptr) win32::CloseHandle(r->discCacheWait);
    }
    for (int i = 0; i < fs->m_descriptorCount; ++i) {
        win32::DeleteCriticalSection(&fs->m_descriptors[i].lock);
    }
    for (int i = 0; i < fs->m_mountCount; ++i) {
        win32::DeleteCriticalSection(&fs->m_mounts[i].lock);
    }
    fs->m_mountedList = fs->m_freeMounts = fs->m_currentMount = nullptr;
    // The reference lets the loop clear the array entry itself. Devices live in the caller's
    // block, so they are cleaned up but not freed.
    for (CFileDevice*& device : fs->m_devices) {
        if (device != nullptr) device->cleanup();
        device = nullptr;
    }
    if (fs->m_discCache != nullptr) fs->m_discCache->shutdown();
    if (fs->m_blockCache != nullptr) fs->m_blockCache->shutdown();
    fs->m_discCache = nullptr;
    fs->m_blockCache = nullptr;
    unlink(fs);
    win32::DeleteCriticalSection(&fs->m_lock);
}

void FileSystemAccess::mountCurrentDrive(CFileSystem* fs) {
    char directory[kFsPathBytes];
    const win32::DWORD length = win32::GetCurrentDirectoryA(sizeof directory, directory);
    // 0 means the call failed, a length of at least the buffer size that the path did not fit, and
    // a missing colon a path without a drive letter, such as a network share. Nothing is mounted
    // then, and create() still succeeds.
    if (length == 0 || length >= sizeof directory || directory[1] != ':') return;
    const char root[3] = {directory[0], ':', '\0'};
    // For C:\games the root is "C:" and the slash name "/C".
    const char slashName[3] = {'/', directory[0], '\0'};
    fs->mount(root, fs->m_slashNames ? slashName : root);
}

std::size_t CFileSystem::getRequiredMemory(const S_FILE_SYSTEM_CONFIG* config) {
    if (config == nullptr) return 0;
    const S_FILE_SYSTEM_CONFIG& c = *config;
    // The 63 spare bytes cover the loss when create() aligns the block: one that starts at 0x1001
    // is used from 0x1040.
    std::size_t total = kAlignment - 1 + pad(sizeof(CFileSystem));
    if (wantsBlockCache(c)) {
        total += pad(sizeof(CFileBlockCache)) + pad(count(c.blockCacheBytes));
    }
    if (wantsDiscCache(c)) {
        total +=
            pad(sizeof(CFileDiscCache)) + pad(CFileDiscCache::requiredMemory(c.discCacheEntries));
    }
    const std::size_t handles = count(c.handleCount);
    total += pad(handles * sizeof(CFileDescriptor)) + pad(handles * sizeof(CFileRequest));
    total += pad(mountSlots(c) * sizeof(CFileMount));
    for (std::int32_t bit : {FS_FLAG_CDROM, FS_FLAG_LOCAL, FS_FLAG_REMOTE}) {
        if ((c.flags & bit) != 0) total += pad(sizeof(CFileDevice));
    }
    return total;
}

// Validates, registers the object, then carves and starts everything under its lock. *out is
// written only on success; after a failure the block is the caller's again.
int CFileSystem::create(CFileSystem** out, const S_FILE_SYSTEM_CONFIG* config, void* block,
                        std::size_t blockSize) {
    if (out == nullptr || config == nullptr || block == nullptr ||
        blockSize < getRequiredMemory(config)) {
        return FS_ERR_INVALID_ARGUMENT;
    }
    const S_FILE_SYSTEM_CONFIG& c = *config;
    if (c.handleCount < 1 || mountSlots(c) < 1 || (c.flags & kDeviceFlags) == 0 ||
        c.workerPriority < -2 || c.workerPriority > 2) {
        return FS_ERR_INVALID_ARGUMENT;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    auto* place =
        reinterpret_cast<unsigned char*>((start + kAlignment - 1) / kAlignment * kAlignment);

    CFileSystem* fs = nullptr;
    {
        // One lock covers the checks and the insertion, so two calls for the same block cannot
        // both find it free.
        std::lock_guard guard(g_liveLock);
        CDX9System* system = getSystem();
        if (system != nullptr && system->getFileSystem() != nullptr) return FS_ERR_EXISTS;
        if (FileSystemAccess::isLive(reinterpret_cast<CFileSystem*>(place))) return FS_ERR_IN_USE;
        fs = new (place) CFileSystem();
        win32::InitializeCriticalSection(&fs->m_lock);
        // Keeps the pointer as passed in, which may lie before the aligned object; destroy() hands
        // it back.
        fs->m_block = block;
        fs->m_nextLive = g_live;
        g_live = fs;
    }

    int result = FS_OK;
    {
        FsLock lock(&fs->m_lock);
        unsigned char* cursor = place + pad(sizeof(CFileSystem));
        if (wantsBlockCache(c)) {
            auto* cache = new (cursor) CFileBlockCache();
            unsigned char* memory = cursor + pad(sizeof(CFileBlockCache));
            const std::size_t budget = count(c.blockCacheBytes);
            if (cache->setup(memory, budget, kBlockCacheBlockSize)) {
                fs->m_blockCache = cache;
                cursor = memory + pad(budget);
            } else {
                cache->~CFileBlockCache();  // its memory goes to the tables
            }
        }
        if (wantsDiscCache(c)) {
            auto* cache = new (cursor) CFileDiscCache();
            unsigned char* memory = cursor + pad(sizeof(CFileDiscCache));
            cache->setup(fs, c.discCacheEntries, memory);
            fs->m_discCache = cache;
            cursor = memory + pad(CFileDiscCache::requiredMemory(c.discCacheEntries));
        }
        cursor = FileSystemAccess::carveTables(fs, c, cursor);
        // Indexed by device type, so the order has to follow the DEVICE_ constants.
        const std::int32_t bits[DEVICE_COUNT] = {FS_FLAG_CDROM, FS_FLAG_LOCAL, FS_FLAG_REMOTE};
        for (int type = 0; type < DEVICE_COUNT; ++type) {
            if ((c.flags & bits[type]) == 0) continue;
            auto* device = new (cursor) CFileDevice();
            device->init(fs, type);
            fs->m_devices[type] = device;
            cursor += pad(sizeof(CFileDevice));
        }
        // Starting waits until all devices are carved and initialised. After the first failure the
        // rest are left unstarted but stay in m_devices, so shutdown() reaches them too.
        for (CFileDevice* device : fs->m_devices) {
            if (device != nullptr && result == FS_OK) {
                result = device->start(c.workerPriority, kWorkerStack);
            }
        }
        if (result == FS_OK) {
            fs->m_slashNames = (c.flags & FS_FLAG_SLASH_NAMES) != 0;
            fs->m_nativePaths = (c.flags & FS_FLAG_NATIVE_PATHS) != 0;
            fs->m_state = 1;
            notePathsChange();
        }
    }
    // Runs after the lock's scope has ended, because shutdown() deletes that lock.
    if (result != FS_OK) {
        FileSystemAccess::shutdown(fs);
        fs->~CFileSystem();
        return result;
    }
    // Left until the state is 1 and m_slashNames is set, as the mounted name depends on that
    // setting.
    if ((c.flags & FS_FLAG_MOUNT_CURRENT) != 0) FileSystemAccess::mountCurrentDrive(fs);
    *out = fs;
    return FS_OK;
}

void* CFileSystem::destroy(CFileSystem* fileSystem) {
    if (fileSystem == nullptr) return nullptr;
    {
        std::lock_guard guard(g_liveLock);
        // The guard ends with this block: shutdown() locks the same mutex again in unlink(), and
        // holding it until then would deadlock.
        if (!FileSystemAccess::isLive(fileSystem)) return nullptr;
    }
    {
        FsLock lock(&fileSystem->m_lock);
        fileSystem->m_state = 0;
        notePathsChange();
    }
    FileSystemAccess::shutdown(fileSystem);
    // Read before the destructor ends the object's life.
    void* block = fileSystem->m_block;
    fileSystem->~CFileSystem();
    return block;
}

}  // namespace mgfx
