// Shared by the objects that hold one file-system handle: reaching the file system and the
// common answers when there is no handle or no file system.
#pragma once

#include "system/fs/file_system.h"
#include "system/mgfx/system.h"

namespace mgfx {

// The graphics system's file system, or null.
inline CFileSystem* systemFileSystem() {
    CDX9System* system = getSystem();
    return system != nullptr ? system->getFileSystem() : nullptr;
}

// Runs op on the file system: noHandle without a handle, -12 without a file system.
template <class Op>
int callWithHandle(FileHandle handle, int noHandle, Op op) {
    if (handle == 0) return noHandle;
    CFileSystem* fs = systemFileSystem();
    return fs != nullptr ? op(*fs) : FS_ERR_NOT_INITIALISED;
}

// Closes a held handle, waiting, and clears it. A close refused while a request is pending
// aborts instead, so that the record is not lost with the handle. Answers the close's result.
inline int closeHeldHandle(FileHandle& handle) {
    if (handle == 0) return 0;
    CFileSystem* fs = systemFileSystem();
    if (fs == nullptr) {
        handle = 0;
        return FS_ERR_NOT_INITIALISED;
    }
    const int result = fs->close(&handle, false);
    if (result != 0 && result != FS_ERR_INVALID_HANDLE && handle != 0) fs->abortClose(handle);
    handle = 0;
    return result;
}

}  // namespace mgfx
