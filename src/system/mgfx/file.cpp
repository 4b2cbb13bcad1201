// CNormalFile: the file-system handle operations behind one held handle.
#include "system/mgfx/file.h"

#include "system/fs/handle_call.h"

namespace mgfx {

// Forwards each file operation to the file system for the one handle kept in m_handle, where 0
// means none is held. Most operations go through callWithHandle, which is given the answer for the
// case without a handle and a lambda for the real call. The two open methods and setHandle first
// ask holdsOpenHandle, which also forgets a handle the file system no longer reports as open. A
// handle leaves the object by close, abortClose or takeHandle; one still held at destruction is
// aborted and closed.
CNormalFile::~CNormalFile() {
    if (m_handle != 0) abortClose();
}

// Changes the object as well as answering: a handle whose state is not above 0 is dropped, and so
// is one held while there is no file system.
bool CNormalFile::holdsOpenHandle() {
    if (m_handle == 0) return false;
    CFileSystem* fs = systemFileSystem();
    int error = 0;
    if (fs != nullptr && fs->getState(m_handle, &error) > 0) return true;
    m_handle = 0;
    return false;
}

int CNormalFile::close(bool noWait) {
    return callWithHandle(m_handle, FS_ERR_NOT_OPEN, [&](CFileSystem& fs) {
        // Passes the address of m_handle, so the file system itself can clear it. The next line
        // covers a handle it does not know, which would otherwise be kept and fail again on each
        // later call.
        const int result = fs.close(&m_handle, noWait);
        if (result == FS_ERR_INVALID_HANDLE) m_handle = 0;
        return result;
    });
}

int CNormalFile::abortClose() {
    return callWithHandle(m_handle, FS_ERR_NOT_OPEN, [&](CFileSystem& fs) {
        const int result = fs.abortClose(m_handle);
        // The handle went in by value, so it has to be cleared here. After other errors it stays
        // held and the call can be repeated.
        if (result == 0 || result == FS_ERR_INVALID_HANDLE) m_handle = 0;
        return result;
    });
}

int CNormalFile::read(void* buffer, std::uint64_t size, std::uint64_t* count, bool noWait) {
    return callWithHandle(m_handle, FS_ERR_NOT_OPEN, [&](CFileSystem& fs) {
        std::uint64_t local = 0;
        return fs.read(m_handle, buffer, size, count != nullptr ? count : &local, noWait);
    });
}

int CNormalFile::write(const void* buffer, std::uint64_t size, std::uint64_t* count, bool noWait) {
    return callWithHandle(m_handle, FS_ERR_NOT_OPEN, [&](CFileSystem& fs) {
        std::uint64_t local = 0;
        return fs.write(m_handle, buffer, size, count != nullptr ? count : &local, noWait);
    });
}

int CNormalFile::cancel(bool noWait) {
    return callWithHandle(m_handle, FS_ERR_NOT_OPEN,
                      [&](CFileSystem& fs) { return fs.cancel(m_handle, noWait); });
}

int CNormalFile::clearError() {
    return callWithHandle(m_handle, FS_ERR_NOT_OPEN,
                      [&](CFileSystem& fs) { return fs.clearError(m_handle); });
}

int CNormalFile::getState(int* error) {
    // Answers 0 instead of an error without a handle, which fits the test in holdsOpenHandle,
    // where just a state above 0 counts as open.
    return callWithHandle(m_handle, 0, [&](CFileSystem& fs) {
        int local = 0;
        return fs.getState(m_handle, error != nullptr ? error : &local);
    });
}

int CNormalFile::waitForCompletion(int* state) {
    return callWithHandle(m_handle, FS_ERR_NOT_OPEN, [&](CFileSystem& fs) {
        int local = 0;
        return fs.waitForCompletion(m_handle, state != nullptr ? state : &local);
    });
}

int CNormalFile::seek(std::int64_t offset, int origin, std::uint64_t* position) {
    return callWithHandle(m_handle, FS_ERR_NOT_OPEN, [&](CFileSystem& fs) {
        // position may be null, as rewind and seekToEnd pass it; the local then takes the value,
        // which is dropped.
        std::uint64_t local = 0;
        return fs.seek(m_handle, offset, origin, position != nullptr ? position : &local, false);
    });
}

int CNormalFile::setPriority(int priority) {
    return callWithHandle(m_handle, FS_ERR_NOT_OPEN,
                      [&](CFileSystem& fs) { return fs.setPriority(m_handle, priority); });
}

// 0 also stands for no handle and for no file system, so an empty file cannot be told from these
// by its size alone.
std::uint64_t CNormalFile::getSize() {
    CFileSystem* fs = systemFileSystem();
    return m_handle != 0 && fs != nullptr ? fs->getSize(m_handle) : 0;
}

std::uint64_t CNormalFile::getPosition() {
    CFileSystem* fs = systemFileSystem();
    return m_handle != 0 && fs != nullptr ? fs->getPosition(m_handle) : 0;
}

int CNormalFile::getPriority() {
    return callWithHandle(m_handle, 2, [&](CFileSystem& fs) { return fs.getPriority(m_handle); });
}

int CNormalFile::open(const char* path, std::uint32_t flags, int priority, bool noWait,
                      std::uint32_t extra) {
    CFileSystem* fs = systemFileSystem();
    if (fs == nullptr) return FS_ERR_NOT_INITIALISED;
    // Comes after the file-system check, so a held handle is not dropped merely because the file
    // system is missing. On a refusal the open file stays as it was.
    if (holdsOpenHandle()) return FS_ERR_ALREADY_OPEN;
    return fs->open(path, flags, priority, &m_handle, extra, noWait);
}

int CNormalFile::openRegion(const CNormalFile& base, std::uint64_t offset, std::uint64_t size,
                            std::uint32_t flags, int priority, std::uint32_t /*extra*/) {
    CFileSystem* fs = systemFileSystem();
    if (fs == nullptr) return FS_ERR_NOT_INITIALISED;
    if (holdsOpenHandle()) return FS_ERR_ALREADY_OPEN;
    // base's handle is passed on unchecked, so a base without an open file hands over 0 and the
    // file system decides the answer.
    return fs->openRegion(base.m_handle, offset, size, flags, priority, &m_handle);
}

int CNormalFile::flush(bool noWait) {
    return callWithHandle(m_handle, FS_ERR_NOT_OPEN,
                      [&](CFileSystem& fs) { return fs.flush(m_handle, noWait); });
}

int CNormalFile::getHandleInfo(S_FILE_INFO* info) {
    return callWithHandle(m_handle, FS_ERR_NOT_OPEN,
                      [&](CFileSystem& fs) { return fs.getHandleInfo(m_handle, info); });
}

int CNormalFile::queryDiscCache(std::uint64_t* held, bool touch) {
    return callWithHandle(m_handle, FS_ERR_NOT_OPEN, [&](CFileSystem& fs) {
        // held goes through as given; no local takes the place of a null here.
        return fs.queryDiscCacheByHandle(m_handle, held, touch);
    });
}

// On 0 the object owns handle and will close it in its destructor; on FS_ERR_ALREADY_OPEN it stays
// with the caller. The new handle itself is not checked.
int CNormalFile::setHandle(FileHandle handle) {
    if (holdsOpenHandle()) return FS_ERR_ALREADY_OPEN;
    m_handle = handle;
    return 0;
}

FileHandle CNormalFile::takeHandle() {
    // Read before the member is cleared. From then on the caller has to close it, as the
    // destructor finds nothing to do.
    const FileHandle handle = holdsOpenHandle() ? m_handle : 0;
    m_handle = 0;
    return handle;
}

}  // namespace mgfx
