// Path-level calls: attributes, folders, deleting and moving.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/win32/native_path.h"

namespace win32 {
namespace {

using Status = detail::HostPath::Status;

// The last name of a native path as the caller spelled it.
std::string givenLastName(const char* nativePath) {
    std::string full;
    if (!detail::fullNativePath(nativePath, full)) return {};
    while (!full.empty() && full.back() == '\\') full.pop_back();
    std::size_t cut = 0;
    // CharNextA moves by a whole character, which can take two bytes, and the second byte may have
    // the value of a backslash. Only a backslash that is a one-byte step counts as a separator.
    // For C:\ab\cd the last one stands at 5, so the cut is 6 and the name is "cd".
    for (const char* p = full.c_str(); *p != '\0';) {
        const char* next = CharNextA(p);
        if (next == p + 1 && *p == '\\') cut = static_cast<std::size_t>(p - full.c_str()) + 1;
        p = next;
    }
    return full.substr(cut);
}

// rename that never replaces an existing target.
int renameNoReplace(const char* from, const char* to) {
    // With this flag the kernel checks and renames in one step, so a target that appears in the
    // meantime is refused with EEXIST and not overwritten.
    int result = ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the flag: check, then rename.
        struct stat existing {};
        // lstat looks at the name itself, so a symbolic link whose target is gone still counts as
        // existing.
        if (::lstat(to, &existing) == 0) {
            // The same errno that the flag gives, so that MoveFileA reports ERROR_ALREADY_EXISTS
            // either way.
            errno = EEXIST;
            return -1;
        }
        result = ::rename(from, to);
    }
    return result;
}

}  // namespace

DWORD GetFileAttributesA(const char* fileName) {
    const detail::HostPath path = detail::resolveNative(fileName);
    if (path.status != Status::Found) {
        SetLastError(path.missingError());
        return INVALID_FILE_ATTRIBUTES;
    }
    return detail::attributesOf(path.stat);
}

BOOL CreateDirectoryA(const char* pathName, void* security) {
    (void)security;
    const detail::HostPath path = detail::resolveNative(pathName);
    if (path.status == Status::Found) return detail::fail(ERROR_ALREADY_EXISTS);
    // Only the last name may be absent. A missing parent fails here, as mkdir makes a single
    // level.
    if (path.status != Status::LastMissing) return detail::fail(path.missingError());
    if (::mkdir(path.host.c_str(), 0777) != 0) {
        return detail::fail(detail::errorFromErrno(errno));
    }
    return TRUE;
}

BOOL RemoveDirectoryA(const char* pathName) {
    const detail::HostPath path = detail::resolveNative(pathName);
    if (path.status != Status::Found) return detail::fail(path.missingError());
    if (!path.stat.directory) return detail::fail(ERROR_DIRECTORY);
    if (::rmdir(path.host.c_str()) != 0) {
        const int error = errno;
        // A folder with contents may be reported as ENOTEMPTY or as EEXIST. Both are caught here,
        // because errorFromErrno would turn EEXIST into ERROR_ALREADY_EXISTS.
        return detail::fail(error == ENOTEMPTY || error == EEXIST ? ERROR_DIR_NOT_EMPTY
                                                                  : detail::errorFromErrno(error));
    }
    return TRUE;
}

// As on the original platform, a file that a handle holds without FILE_SHARE_DELETE can be
// neither deleted nor moved.
BOOL DeleteFileA(const char* fileName) {
    const detail::HostPath path = detail::resolveNative(fileName);
    if (path.status != Status::Found) return detail::fail(path.missingError());
    if (path.stat.directory) return detail::fail(ERROR_ACCESS_DENIED);
    // Held until the return. CreateFileA takes the same mutex, so no handle of this process can
    // open the file between the check and the unlink.
    detail::OpenFilesLock lock;
    if (detail::openWithoutDeleteSharing(path.stat.device, path.stat.inode)) {
        return detail::fail(ERROR_SHARING_VIOLATION);
    }
    if (::unlink(path.host.c_str()) != 0) return detail::fail(detail::errorFromErrno(errno));
    return TRUE;
}

// Never replaces an existing target; renaming a file to another case of its own name works.
BOOL MoveFileA(const char* existingName, const char* newName) {
    const detail::HostPath from = detail::resolveNative(existingName);
    if (from.status != Status::Found) return detail::fail(from.missingError());
    if (from.atRoot) return detail::fail(ERROR_ACCESS_DENIED);
    const detail::HostPath to = detail::resolveNative(newName);
    std::string target;
    if (to.status == Status::Found) {
        // When only the case differs, the new name resolves to the file being moved. Equal device
        // and inode numbers tell that from another file in the way.
        const bool same = to.stat.device == from.stat.device && to.stat.inode == from.stat.inode;
        if (!same) return detail::fail(ERROR_ALREADY_EXISTS);
        std::string lastName;
        if (!detail::hostFromNative(givenLastName(newName), lastName)) {
            return detail::fail(ERROR_INVALID_NAME);
        }
        // The target is built from the caller's spelling, because to.host names the file as it was
        // found. Moving save.dat to SAVE.DAT thus gives the parent folder plus SAVE.DAT.
        target = detail::hostParent(to.host) + '/' + lastName;
        // A parent of "/" makes the joined path start with two slashes; one is dropped so that the
        // comparison with from.host works.
        if (target.rfind("//", 0) == 0) target.erase(0, 1);
        // The spelling is already the wanted one. Going on would fail, since a rename that never
        // replaces finds the file itself at the target.
        if (target == from.host) return TRUE;
    } else if (to.status == Status::LastMissing) {
        target = to.host;
    } else {
        return detail::fail(to.missingError());
    }
    detail::OpenFilesLock lock;
    if (detail::openWithoutDeleteSharing(from.stat.device, from.stat.inode)) {
        return detail::fail(ERROR_SHARING_VIOLATION);
    }
    if (renameNoReplace(from.host.c_str(), target.c_str()) != 0) {
        return detail::fail(detail::errorFromErrno(errno));
    }
    return TRUE;
}

}  // namespace win32
