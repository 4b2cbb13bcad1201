// Native (drive-letter) paths onto host paths, and the helpers the file calls share (private).
//
// A native path is made absolute by fullNativePath, then mapped onto the host by resolveNative:
// the drive letter names a host folder and each component, turned from code page 932 into the
// host's UTF-8, is taken exactly when it exists, else matched without regard to ASCII case in
// its folder (host names that code page 932 cannot hold never match). All walking of path
// text steps by ANSI (code page 932) characters, so a trail byte is never taken for a separator.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/win32/win32.h"

namespace win32::detail {

// The absolute native form of 'path': "." and ".." applied, '\' separators, repeated
// separators collapsed, a trailing separator kept. A null or empty path is the current
// directory. False with errno set when the current directory cannot be read or named.
bool fullNativePath(const char* path, std::string& out);

// Host names are UTF-8, native names code page 932; ASCII text passes unchanged. False when
// the text is not valid in its own code or the other code cannot hold one of its characters.
bool nativeFromHost(const std::string& host, std::string& native);
bool hostFromNative(const std::string& native, std::string& host);

// The native form of a host path: "/a/b" is "Z:\a\b". False when code page 932 cannot hold it.
bool hostToNative(const std::string& hostPath, std::string& native);
// The current directory in native form; false with errno set (EILSEQ: code page 932 cannot
// hold its name).
bool currentNativeDirectory(std::string& native);

// What the host knows of a file or folder.
struct HostStat {
    bool directory = false;
    bool readOnly = false;
    std::uint64_t size = 0;
    dev_t device = 0;
    ino_t inode = 0;
    FILETIME created{}, accessed{}, written{};
};
// statx of an open descriptor (path "") or a path; false with errno set on failure.
bool hostStat(int fd, const char* path, HostStat& out);
DWORD attributesOf(const HostStat& stat);

struct HostPath {
    enum class Status {
        Found,        // 'host' exists; 'stat' describes it
        LastMissing,  // the folder exists, the last component does not: 'host' ends in it as given
        PathMissing,  // a folder on the way is missing or is not a folder
        BadName,      // wildcards in a name, or a name that is not valid code page 932
        NoDrive,      // undeclared drive letter or a network path
        Error,        // the host refused a lookup: 'error' says why
    };
    Status status = Status::NoDrive;
    std::string host;     // best effort also when not found: found prefix, then the names as given
    bool atRoot = false;  // the path is a drive's root
    HostStat stat;
    DWORD error = 0;
    // The Win32 error for a lookup that needs the entry to exist.
    DWORD missingError() const;
};
HostPath resolveNative(const char* nativePath);

// The folder of a host path ("/a/b" -> "/a", "/a" -> "/").
std::string hostParent(const std::string& hostPath);

// Name comparison of the platform: ASCII letters of single-byte characters fold, nothing else.
bool sameNameIgnoringCase(const std::string& a, const std::string& b);
// The same over texts ending at their first null; allocates nothing.
bool sameNameIgnoringCase(const char* a, const char* b);
// '*' any run, '?' one character, case folded as above; at the end of the name a rest made
// only of '.' and '*' matches, so "*.*" takes names without a dot as the platform does.
bool matchesPattern(const std::string& pattern, const std::string& name);
bool hasWildcards(const std::string& name);

// The Win32 error for an errno; 'fallback' for the ones without a closer code.
DWORD errorFromErrno(int error, DWORD fallback = ERROR_ACCESS_DENIED);
// Sets the thread's last error and answers FALSE, for one-line failure returns.
BOOL fail(DWORD error);

// Sharing of open files (files.cpp): true when a handle of this process holds the file open
// without FILE_SHARE_DELETE. 'hold' keeps the table locked across a check and the deletion.
class OpenFilesLock {
public:
    OpenFilesLock();
    ~OpenFilesLock();
    OpenFilesLock(const OpenFilesLock&) = delete;
    OpenFilesLock& operator=(const OpenFilesLock&) = delete;
};
bool openWithoutDeleteSharing(dev_t device, ino_t inode);  // caller holds OpenFilesLock

// FILETIME and host time stamps.
LONGLONG ticksOf(const FILETIME& time);
FILETIME fileTimeOf(LONGLONG ticks);
FILETIME fileTimeFromHost(std::int64_t seconds, std::uint32_t nanoseconds);
// False when the time lies before the host's range.
bool hostFromFileTime(const FILETIME& time, std::int64_t& seconds, long& nanoseconds);

}  // namespace win32::detail
