/*
 * Replaces a file by writing the new contents to a sibling path ending in ".tmp" and moving that
 * over the target. The target is left alone until the data has been written and flushed and the
 * handle closed. If opening, writing, flushing, closing or replacing fails, the temporary file is
 * deleted and the error returned.
 */
#include "system/fs/replacing_write.h"

#include <cstdio>

#include "system/fs/handle_call.h"

namespace mgfx {

int writeFileReplacing(const char* path, const void* data, std::uint64_t size, int priority,
                       void (*midway)()) {
    if (path == nullptr || (data == nullptr && size != 0)) return FS_ERR_INVALID_ARGUMENT;
    CFileSystem* fs = systemFileSystem();
    if (fs == nullptr) return FS_ERR_NOT_INITIALISED;
    char temp[CFileSystem::kPathBytes];
    const int length = std::snprintf(temp, sizeof temp, "%s.tmp", path);
    if (length < 0 || length >= static_cast<int>(sizeof temp)) return FS_ERR_TOO_LONG;

    fs->createDirectories(path);  // the folders before the file name
    FileHandle handle = 0;
    int result = fs->open(temp, FS_OPEN_WRITE | FS_OPEN_CREATE, priority, &handle, 0, false);
    if (result >= 0) {
        // With a callback, 5 bytes are split into 2 and 3, and the first part is flushed before
        // the callback runs.
        const std::uint64_t first = midway != nullptr ? size / 2 : size;
        std::uint64_t written = 0;
        result = fs->write(handle, data, first, &written, false);
        if (result >= 0 && written != first) result = FS_ERR_SHORT_TRANSFER;
        if (result >= 0) result = fs->flush(handle, false);
        if (result >= 0 && midway != nullptr) {
            midway();
            std::uint64_t rest = 0;
            result = fs->write(handle, static_cast<const std::uint8_t*>(data) + first, size - first,
                               &rest, false);
            if (result >= 0 && rest != size - first) result = FS_ERR_SHORT_TRANSFER;
            if (result >= 0) result = fs->flush(handle, false);
        }
        // The handle is closed even after a failed write, and before the replace. An earlier error
        // takes precedence over the close's.
        const int closed = closeHeldHandle(handle);
        if (result >= 0 && closed < 0) result = closed;
        if (result >= 0) result = fs->replaceFile(temp, path);
    }
    if (result < 0) {
        fs->deleteFile(temp);
        return result;
    }
    return 0;
}

}  // namespace mgfx
