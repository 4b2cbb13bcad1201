// MoveFileExA: moves that may replace an existing file, the last step of every safe save.
#include "platform/win32/host_file.h"
#include "platform/win32/native_path.h"

namespace win32 {

// Chooses between a plain MoveFileA and a rename over an existing target. Both names are resolved
// to host paths first, and the rename branch runs only when the target exists, replacing was asked
// for and the two device and inode pairs differ. In that branch the sharing checks and the rename
// happen under one lock.
BOOL MoveFileExA(const char* existingName, const char* newName, DWORD flags) {
    using Status = detail::HostPath::Status;
    if ((flags & ~(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) != 0) {
        return detail::fail(ERROR_INVALID_PARAMETER);
    }
    const bool durable = (flags & MOVEFILE_WRITE_THROUGH) != 0;
    const detail::HostPath from = detail::resolveNative(existingName);
    if (from.status != Status::Found) return detail::fail(from.missingError());
    const detail::HostPath to = detail::resolveNative(newName);
    const bool replacing = to.status == Status::Found && (flags & MOVEFILE_REPLACE_EXISTING) != 0 &&
                           (to.stat.device != from.stat.device || to.stat.inode != from.stat.inode);
    if (!replacing) {
        // Nothing to replace (or a new letter case of the same file): a plain move.
        if (!MoveFileA(existingName, newName)) return FALSE;
        if (durable) {
            // Resolved again after the move, because the earlier lookup of the new name may have
            // found nothing there.
            const detail::HostPath moved = detail::resolveNative(newName);
            if (moved.status == Status::Found) detail::flushHostFolder(moved.host);
        }
        return TRUE;
    }
    if (from.atRoot || from.stat.directory || to.stat.directory || to.stat.readOnly) {
        return detail::fail(ERROR_ACCESS_DENIED);
    }
    // Held until return, so the table of open files cannot change between the two checks and the
    // rename.
    detail::OpenFilesLock lock;
    if (detail::openWithoutDeleteSharing(from.stat.device, from.stat.inode) ||
        detail::openWithoutDeleteSharing(to.stat.device, to.stat.inode)) {
        return detail::fail(ERROR_SHARING_VIOLATION);
    }
    const DWORD error = detail::renameOverHost(from.host, to.host, durable);
    return error == ERROR_SUCCESS ? TRUE : detail::fail(error);
}

}  // namespace win32
