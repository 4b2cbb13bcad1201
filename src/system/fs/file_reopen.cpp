// Suspended files: the native file of an open handle closed and opened again later.
#include <cstring>

#include "system/fs/file_system_records.h"

namespace mgfx {
namespace {

// The handle's plain file, or null with the refusal in *error.
CFileRequest* suspendableFile(CFileSystem& fs, FileHandle handle, int* error) {
    CFileRequest* r = FileSystemAccess::find(fs, handle);
    if (r == nullptr) {
        *error = FS_ERR_INVALID_HANDLE;
        return nullptr;
    }
    // A listing or a caller-implemented file is refused, since reopen can only bring back a file
    // through CreateFileA.
    if (r->kind != RECORD_FILE || r->descriptor == nullptr) {
        *error = FS_ERR_WRONG_KIND;
        return nullptr;
    }
    return r;
}

}  // namespace

// Gives up the native file but keeps the handle, the path and the mount, which reopen needs. A
// second call returns FS_OK and does nothing.
int CFileSystem::suspend(FileHandle handle) {
    FsLock lock(&m_lock);
    if (m_state != 1) return FS_ERR_NOT_INITIALISED;
    int error = FS_OK;
    CFileRequest* r = suspendableFile(*this, handle, &error);
    if (r == nullptr) return error;
    if (FileSystemAccess::stateOf(r) != FS_STATE_IDLE) return FS_ERR_BUSY;
    // reopen asks for GENERIC_READ only, so write access could not be restored.
    if ((r->flags & FS_OPEN_WRITE) != 0) return FS_ERR_NOT_READABLE;
    CFileDescriptor* d = r->descriptor;
    win32::HANDLE native;
    {
        FsLock descriptorLock(&d->lock);
        if (d->suspended) return FS_OK;
        native = d->native;
        if (native == win32::INVALID_HANDLE_VALUE) return FS_ERR_NOT_OPEN;
        // The descriptor drops the handle under its lock before CloseHandle runs, so nobody
        // reading it under that lock gets a handle that is already closed.
        d->native = win32::INVALID_HANDLE_VALUE;
        d->suspended = true;
    }
    win32::CloseHandle(native);
    return FS_OK;
}

int CFileSystem::getOpenState(FileHandle handle) {
    FsLock lock(&m_lock);
    if (m_state != 1) return FS_ERR_NOT_INITIALISED;
    CFileRequest* r = FileSystemAccess::find(*this, handle);
    if (r == nullptr) return FS_ERR_INVALID_HANDLE;
    CFileDescriptor* d = r->descriptor;
    if (d == nullptr) return 0;
    FsLock descriptorLock(&d->lock);
    // The mark belongs to the descriptor, so a file and the regions opened on it report the same
    // state.
    return d->suspended ? FS_OPEN_STATE_SUSPENDED : 0;
}

int CFileSystem::reopen(FileHandle handle) {
    FsLock lock(&m_lock);
    if (m_state != 1) return FS_ERR_NOT_INITIALISED;
    int error = FS_OK;
    CFileRequest* r = suspendableFile(*this, handle, &error);
    if (r == nullptr) return error;
    CFileDescriptor* d = r->descriptor;
    char path[kPathBytes];
    CFileMount* mount;
    {
        FsLock descriptorLock(&d->lock);
        if (!d->suspended) return FS_OK;
        mount = d->mount;
        // Copied under the lock because building the native path and opening the file happen after
        // it is released.
        std::memcpy(path, d->path, sizeof path);
    }
    char native[kPathBytes];
    const int built = FileSystemAccess::nativePath(mount, path, native, sizeof native);
    if (built != FS_OK) return built;
    win32::HANDLE file =
        win32::CreateFileA(native, win32::GENERIC_READ, win32::FILE_SHARE_READ, nullptr,
                           win32::OPEN_EXISTING, win32::FILE_ATTRIBUTE_NORMAL, nullptr);
    // The descriptor is still marked suspended at this point, so a failed attempt can be repeated.
    if (file == win32::INVALID_HANDLE_VALUE) return win32Failure();
    FsLock descriptorLock(&d->lock);
    d->native = file;
    d->suspended = false;
    return FS_OK;
}

}  // namespace mgfx
