// The file system's disc-cache operations: open and close the cache file, ask what it holds.
#include "system/fs/disc_cache.h"
#include "system/fs/file_system.h"
#include "system/fs/file_system_records.h"

namespace mgfx {

// Connects the disc cache with the file system: it wakes devices on the cache's behalf and passes
// the public operations on to it. Each public operation first checks, under the object lock, that
// the system is initialised and the cache enabled. Opening and closing then drop that lock, while
// the two queries keep it, because they go on to use mounts and requests that it guards.
void CFileDiscCache::wakeDevice(int deviceIndex) {
    if (deviceIndex < 0 || deviceIndex >= DEVICE_COUNT) return;
    if (CFileDevice* device = FileSystemAccess::device(m_fileSystem, deviceIndex)) device->wake();
}

namespace {

// 0 when the object is initialised and has an enabled disc cache.
int enabledCache(int state, const CFileDiscCache* cache) {
    if (state != 1 || cache == nullptr || !cache->isEnabled()) return FS_ERR_NOT_INITIALISED;
    return FS_OK;
}

}  // namespace

int CFileSystem::openDiscCache(const char* path, std::uint64_t size) {
    {
        FsLock locked(&m_lock);
        const int result = enabledCache(m_state, m_discCache);
        if (result != FS_OK) return result;
    }
    // The object lock covers only the check. Workers reading from the disc cache take it as well,
    // so they are not held up while the cache file is opened.
    return m_discCache->open(path, size);
}

int CFileSystem::closeDiscCache() {
    {
        FsLock locked(&m_lock);
        const int result = enabledCache(m_state, m_discCache);
        if (result != FS_OK) return result;
    }
    return m_discCache->close();
}

int CFileSystem::queryDiscCache(const char* path, std::uint64_t* held, bool touch) {
    // Set before any check, so the caller reads 0 after every failure.
    if (held != nullptr) *held = 0;
    FsLock locked(&m_lock);
    int result = enabledCache(m_state, m_discCache);
    if (result != FS_OK) return result;
    if (held == nullptr || path == nullptr) return FS_ERR_INVALID_ARGUMENT;
    CFileMount* mount = nullptr;
    char resolved[kFsPathBytes];
    result = FileSystemAccess::resolve(*this, path, '/', &mount, resolved);
    if (result != FS_OK) return result;
    if (mount == nullptr || mount->device == nullptr) return FS_ERR_BAD_PATH;
    char key[kFsPathBytes];
    // A path that yields no key cannot be in the cache, which is a valid answer of 0 bytes and not
    // an error.
    if (!FileSystemAccess::keyOf(mount, resolved, false, key)) return FS_OK;
    // Without a size the lookup takes the file under any size it was mirrored with.
    S_DISC_CACHE_SOURCE source{};
    source.key = key;
    source.isPlainFile = true;
    source.deviceIndex = mount->device->m_type;
    *held = m_discCache->query(source, touch);
    return FS_OK;
}

// Unlike the query by path, this one describes the open request in full, with its size and region.
int CFileSystem::queryDiscCacheByHandle(FileHandle handle, std::uint64_t* held, bool touch) {
    if (held != nullptr) *held = 0;
    FsLock locked(&m_lock);
    int result = enabledCache(m_state, m_discCache);
    if (result != FS_OK) return result;
    if (held == nullptr) return FS_ERR_INVALID_ARGUMENT;
    CFileRequest* request = FileSystemAccess::find(*this, handle);
    // Listings and caller-implemented files have handles too, but only plain files are accepted
    // here.
    if (request == nullptr || request->kind != RECORD_FILE) return FS_ERR_INVALID_HANDLE;
    char key[kFsPathBytes];
    S_DISC_CACHE_SOURCE source{};
    if (!discCacheSource(request, key, &source)) return FS_OK;
    *held = m_discCache->query(source, touch);
    return FS_OK;
}

}  // namespace mgfx
