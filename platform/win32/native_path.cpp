// Drive letters over host folders, and native paths resolved onto host paths.
#include "platform/win32/native_path.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/crt/crt_alloc.h"

namespace win32 {
namespace detail {
namespace {

// Maps drive letters onto host folders and turns native paths into host paths. setDrive fills a
// slot of the drive table under a mutex and findDrive copies it out under the same mutex, so a
// lookup goes on with its own copy. resolveNative makes the path absolute, splits and converts its
// names, and asks the host for the exact spelling first. Only when that fails does it walk name by
// name, searching a folder for a name that differs in case.
struct Drive {
    bool declared = false;
    platform::CrtString folder;  // host folder without a trailing '/'; empty for the host root
    UINT type = DRIVE_NO_ROOT_DIR;
};

// Guards g_drives. The slot for Z: stays unused, since findDrive answers that letter itself and
// setDrive ignores it.
std::mutex g_drivesLock;
Drive g_drives[26];

int driveIndex(char letter) {
    if (letter >= 'a' && letter <= 'z') return letter - 'a';
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    return -1;
}

// The Linux root is always Z:, a fixed drive.
bool findDrive(char letter, Drive& out) {
    int index = driveIndex(letter);
    if (index < 0) return false;
    if (index == 'Z' - 'A') {
        out = Drive{true, "", DRIVE_FIXED};
        return true;
    }
    std::lock_guard lock(g_drivesLock);
    out = g_drives[index];
    return out.declared;
}

// The entry of 'folder' whose native name equals 'nativeName' without regard to case; the
// first host name in byte order when several do. Empty when none does.
std::string findIgnoringCase(const std::string& folder, const std::string& nativeName) {
    DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
    if (dir == nullptr) return {};
    std::string best, candidateNative;
    while (dirent* entry = readdir(dir)) {
        std::string candidate = entry->d_name;
        if (candidate == "." || candidate == "..") continue;
        if (!nativeFromHost(candidate, candidateNative)) continue;
        // readdir promises no order, so keeping the smallest name makes the choice repeatable:
        // between "save" and "Save", "Save" wins.
        if (sameNameIgnoringCase(candidateNative, nativeName) &&
            (best.empty() || candidate < best)) {
            best = candidate;
        }
    }
    closedir(dir);
    return best;
}

// Splits the part after "X:\" of a full native path into its names.
std::vector<std::string> namesOf(const char* text) {
    std::vector<std::string> names;
    std::string current;
    for (const char* p = text; *p != '\0';) {
        const char* next = CharNextA(p);
        if (next == p + 1 && *p == '\\') {
            // Empty names are dropped, so a trailing separator adds nothing and a bare drive root
            // gives an empty list, which resolveNative reads as atRoot.
            if (!current.empty()) names.push_back(current);
            current.clear();
        } else {
            current.append(p, next);
        }
        p = next;
    }
    if (!current.empty()) names.push_back(current);
    return names;
}

}  // namespace

DWORD HostPath::missingError() const {
    switch (status) {
        case Status::Found:
            return ERROR_SUCCESS;
        case Status::LastMissing:
            return ERROR_FILE_NOT_FOUND;
        case Status::BadName:
            return ERROR_INVALID_NAME;
        case Status::Error:
            return error;
        case Status::PathMissing:
        case Status::NoDrive:
            break;
    }
    return ERROR_PATH_NOT_FOUND;
}

std::string hostParent(const std::string& hostPath) {
    std::size_t slash = hostPath.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return hostPath.substr(0, slash);
}

HostPath resolveNative(const char* nativePath) {
    HostPath result;
    std::string full;
    if (nativePath == nullptr || nativePath[0] == '\0') {
        result.status = HostPath::Status::PathMissing;
        return result;
    }
    if (!fullNativePath(nativePath, full)) {
        result.status = HostPath::Status::Error;
        result.error = errorFromErrno(errno);
        return result;
    }
    Drive drive;
    // The result starts out as NoDrive, so returning it unchanged reports that. Network paths end
    // here too, as their second character is a backslash and not a colon.
    if (full.size() < 3 || full[1] != ':' || !findDrive(full[0], drive)) return result;  // NoDrive

    const std::vector<std::string> names = namesOf(full.c_str() + 3);
    std::vector<std::string> hostNames(names.size());
    // All names are checked before the host is asked, so a bad name is reported even when a folder
    // before it is missing.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (hasWildcards(names[i]) || !hostFromNative(names[i], hostNames[i])) {
            result.status = HostPath::Status::BadName;
            return result;
        }
    }
    result.atRoot = names.empty();

    // With D: over /data, "D:\a\b" is tried as "/data/a/b". When that spelling exists, one lookup
    // is enough and no folder is read.
    std::string exact(drive.folder.data(), drive.folder.size());
    for (const std::string& name : hostNames) exact += '/' + name;
    if (exact.empty()) exact = "/";
    if (hostStat(-1, exact.c_str(), result.stat)) {
        result.status = HostPath::Status::Found;
        result.host = exact;
        return result;
    }

    if (names.empty()) {  // a drive over a folder that is gone
        result.status = HostPath::Status::PathMissing;
        return result;
    }
    std::string current(drive.folder.data(), drive.folder.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        std::string candidate = current + '/' + hostNames[i];
        bool found = hostStat(-1, candidate.c_str(), result.stat);
        // Saved at once, because the calls in findIgnoringCase can change errno.
        const int error = found ? 0 : errno;
        // Only ENOENT leads to a search of the folder. ENOTDIR falls through as not found, and
        // other errors end the walk as Error.
        if (error == ENOENT) {
            std::string actual = findIgnoringCase(current, names[i]);
            if (!actual.empty()) {
                std::string other = current + '/' + actual;
                if (hostStat(-1, other.c_str(), result.stat)) {
                    candidate = other;
                    found = true;
                }
            }
        } else if (!found && error != ENOTDIR) {
            result.status = HostPath::Status::Error;
            result.error = errorFromErrno(error);
            return result;
        }
        if (!found || (!last && !result.stat.directory)) {
            // LastMissing takes both the final name and ENOENT; a gap earlier in the path, or
            // ENOTDIR, gives PathMissing.
            result.status = last && !found && error == ENOENT ? HostPath::Status::LastMissing
                                                              : HostPath::Status::PathMissing;
            result.host = candidate;
            // The names after the gap are added unchecked: with "b" missing in "/a/b/c", host
            // still ends up as "/a/b/c".
            for (std::size_t j = i + 1; j < names.size(); ++j) result.host += '/' + hostNames[j];
            return result;
        }
        // The walk goes on from the spelling found on the host, so the next name is looked up in
        // the real folder.
        current = candidate;
    }
    result.status = HostPath::Status::Found;
    result.host = current.empty() ? "/" : current;
    return result;
}

}  // namespace detail

UINT GetDriveTypeA(const char* rootPath) {
    if (rootPath == nullptr) return DRIVE_FIXED;  // the current directory's drive, Z:
    if (detail::driveIndex(rootPath[0]) < 0 || rootPath[1] != ':') return DRIVE_NO_ROOT_DIR;
    const char* rest = rootPath + 2;
    // One separator may follow the colon: "D:" and "D:\" pass, while "D:\x" is not a root.
    if (*rest == '\\' || *rest == '/') ++rest;
    if (*rest != '\0') return DRIVE_NO_ROOT_DIR;
    detail::Drive drive;
    return detail::findDrive(rootPath[0], drive) ? drive.type : DRIVE_NO_ROOT_DIR;
}

// A null folder removes the drive. Trailing slashes are cut because resolveNative puts a '/'
// before each name; a folder of "/" therefore becomes empty, which stands for the host root.
void setDrive(char letter, const char* hostFolder, UINT driveType) {
    int index = detail::driveIndex(letter);
    if (index < 0 || index == 'Z' - 'A') return;
    std::lock_guard lock(detail::g_drivesLock);
    detail::Drive& drive = detail::g_drives[index];
    if (hostFolder == nullptr) {
        drive = detail::Drive{};
        return;
    }
    platform::CrtString folder(hostFolder);
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    drive = detail::Drive{true, std::move(folder), driveType};
}

bool toHostPath(const char* nativePath, char* buffer, std::size_t size) {
    using Status = detail::HostPath::Status;
    const detail::HostPath path = detail::resolveNative(nativePath);
    if (path.status != Status::Found && path.status != Status::LastMissing &&
        path.status != Status::PathMissing) {
        return false;
    }
    // The size must include the terminating null. A path that does not fit is refused whole and
    // the buffer stays untouched.
    if (buffer == nullptr || path.host.size() + 1 > size) return false;
    std::memcpy(buffer, path.host.c_str(), path.host.size() + 1);
    return true;
}

}  // namespace win32
