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

}  // namespace mgfx
