// CFileFind: a directory listing over the graphics library's file system.
#include "system/fs/file_find.h"

#include <cstring>

#include "system/fs/handle_call.h"

namespace mgfx {

// Wraps one listing handle and the entry last found. The file system writes directly into m_entry
// and m_handle, so with noWait the object must stay alive and in place until the operation is
// done. Every operation after findFirst goes through callWithHandle, whose second argument is the
// answer given when no listing is open.
CFileFind::CFileFind() : m_entry{} {}

CFileFind::~CFileFind() {
    if (m_handle != 0) close();
}

int CFileFind::findFirst(const char* pattern, std::uint32_t flags, int priority, bool noWait) {
    // Starting again would overwrite the handle and leave the first listing with no owner to close
    // it.
    if (m_handle != 0) return FS_ERR_ALREADY_OPEN;
    CFileSystem* fs = systemFileSystem();
    if (fs == nullptr) return FS_ERR_NOT_INITIALISED;
    // An entry of an earlier listing must not pass for one of this listing.
    m_entry = S_FILE_INFO{};
    return fs->findFirst(pattern, flags, priority, &m_entry, &m_handle, noWait);
}

int CFileFind::findNext(bool noWait) {
    return callWithHandle(m_handle, FS_ERR_NOT_OPEN,
                       [&](CFileSystem& fs) { return fs.findNext(m_handle, &m_entry, noWait); });
}

int CFileFind::finish(bool noWait) {
    return callWithHandle(m_handle, FS_ERR_NOT_OPEN, [&](CFileSystem& fs) {
        const int result = fs.findClose(&m_handle, noWait);
        // If finishing fails the handle is kept, so the caller can try again or use close.
        if (result == 0) m_handle = 0;
        return result;
    });
}

int CFileFind::close() {
    return callWithHandle(m_handle, FS_ERR_NOT_OPEN, [&](CFileSystem& fs) {
        const int result = fs.abortFind(m_handle);
        // A stale handle has nothing left to close, so it is dropped as well and the object can be
        // reused. Any other error keeps it.
        if (result == 0 || result == FS_ERR_INVALID_HANDLE) m_handle = 0;
        return result;
    });
}

int CFileFind::cancel(bool noWait) {
    return callWithHandle(m_handle, FS_ERR_NOT_OPEN,
                       [&](CFileSystem& fs) { return fs.cancel(m_handle, noWait); });
}

int CFileFind::getState(int* error) {
    return callWithHandle(m_handle, 0, [&](CFileSystem& fs) {
        // Stands in for a null argument, so the file system always gets a valid pointer.
        int local = 0;
        return fs.getState(m_handle, error != nullptr ? error : &local);
    });
}

int CFileFind::waitForCompletion(int* state) {
    return callWithHandle(m_handle, FS_ERR_NOT_OPEN, [&](CFileSystem& fs) {
        int local = 0;
        const int result = fs.waitForCompletion(m_handle, &local);
        if (result == 0 && state != nullptr) *state = local;
        return result;
    });
}

int CFileFind::setPriority(int priority) {
    return callWithHandle(m_handle, FS_ERR_NOT_OPEN,
                       [&](CFileSystem& fs) { return fs.setPriority(m_handle, priority); });
}

int CFileFind::getPriority() {
    // Without a listing the answer is priority 2, not an error code.
    return callWithHandle(m_handle, 2, [&](CFileSystem& fs) { return fs.getPriority(m_handle); });
}

const char* CFileFind::getPath() const { return hasEntry() ? m_entry.path : nullptr; }

const char* CFileFind::getFileName() const {
    if (!hasEntry()) return nullptr;
    const char* slash = std::strrchr(m_entry.path, '/');
    // The result points into m_entry, so it changes with the next entry found; copy it to keep it.
    return slash != nullptr ? slash + 1 : nullptr;
}

// No separate check for an entry is needed: with kind 0 the bit is clear and the answer is false.
bool CFileFind::isDirectory() const { return (m_entry.kind & 2u) != 0; }

bool CFileFind::isDotEntry() const {
    const char* name = getFileName();
    return name != nullptr && (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0);
}

bool CFileFind::isKindBit2() const { return (m_entry.kind & 4u) != 0; }

std::uint64_t CFileFind::getSize() const { return hasEntry() ? m_entry.size : 0; }

const S_FILE_INFO* CFileFind::getEntry() const { return hasEntry() ? &m_entry : nullptr; }

}  // namespace mgfx
