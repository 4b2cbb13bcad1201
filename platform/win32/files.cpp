// File handles: CreateFileA with sharing between this process's handles, transfers, sizes and
// times, the thread's last error and the fault hook.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <map>
#include <new>
#include <string>

#include "platform/win32/host_file.h"
#include "platform/win32/kernel_object.h"
#include "platform/win32/native_path.h"
#include "platform/win32/win32_paths.h"

namespace win32 {
namespace {

// Maps Win32 file handles onto Linux descriptors. CreateFileA resolves the name, opens a
// descriptor, checks sharing against the Files already open on the same inode, and enters a new
// File in a process-wide table; the destructor of File removes the entry and closes the
// descriptor. The other handle calls acquire the File, use it and release it on every path. The
// table's mutex makes opening one step, and deleting and moving borrow it through OpenFilesLock. A
// File's own mutex guards its pointer during transfers. Failures leave their code in the thread's
// last error.
thread_local DWORD t_lastError = ERROR_SUCCESS;
std::atomic<FileFaultHook> g_faultHook{nullptr};

struct File;

// Every open file of the process by host device and inode, for the sharing checks.
struct OpenFiles : platform::CrtObject {
    using Key = std::pair<dev_t, ino_t>;
    std::mutex mutex;
    // A multimap, because one file can be open through several handles, each with an entry of its
    // own. The pointers are not owned: a File takes its entry out when it is destroyed.
    std::multimap<Key, File*, std::less<Key>, platform::CrtAllocator<std::pair<const Key, File*>>>
        files;
};

OpenFiles& openFiles() {
    static OpenFiles* table = new OpenFiles;  // never destroyed: handles may outlive main
    return *table;
}

// Owns the descriptor from construction on. Device and inode are fixed at the open and form the
// table key, so the entry is found again even if the file has been renamed or deleted since.
struct File final : KernelObject {
    File(int f, const detail::HostStat& stat, DWORD a, DWORD s)
        : KernelObject(Kind::File, true, true),
          fd(f),
          device(stat.device),
          inode(stat.inode),
          access(a),
          share(s) {}
    ~File() override {
        OpenFiles& table = openFiles();
        {
            // The entry goes before the descriptor is closed. While the descriptor is open the
            // host cannot give the inode number to another file, so a key in the table cannot come
            // to mean a different one.
            std::lock_guard lock(table.mutex);
            auto [first, last] = table.files.equal_range({device, inode});
            for (auto it = first; it != last; ++it) {
                // Other handles on the same file have the same key, so only the pointer tells
                // which entry is this one.
                if (it->second == this) {
                    table.files.erase(it);
                    break;
                }
            }
        }
        ::close(fd);
    }

    const int fd;
    const dev_t device;
    const ino_t inode;
    const DWORD access;
    const DWORD share;
    LONGLONG pointer = 0;  // object lock; every transfer on the handle holds it
};

// Whether a new handle may open a file that 'held' already has open. As on the original
// platform, a handle without read or write access neither checks nor records sharing.
bool compatible(const File& held, DWORD access, DWORD share) {
    constexpr DWORD kData = GENERIC_READ | GENERIC_WRITE;
    if ((held.access & kData) == 0 || (access & kData) == 0) return true;
    // Sharing is tested both ways: first whether the older handle permits what the new one wants,
    // then whether the new one permits what the older one has. If the file is held with
    // GENERIC_READ and FILE_SHARE_READ, a new GENERIC_WRITE handle fails at the second test,
    // whatever it shares itself.
    if ((access & GENERIC_READ) != 0 && (held.share & FILE_SHARE_READ) == 0) return false;
    if ((access & GENERIC_WRITE) != 0 && (held.share & FILE_SHARE_WRITE) == 0) return false;
    if ((held.access & GENERIC_READ) != 0 && (share & FILE_SHARE_READ) == 0) return false;
    if ((held.access & GENERIC_WRITE) != 0 && (share & FILE_SHARE_WRITE) == 0) return false;
    return true;
}

HANDLE failHandle(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

// Null if the handle is not an open file. A non-null answer must be given back with
// detail::release.
File* acquireFile(HANDLE handle) {
    return static_cast<File*>(detail::acquire(handle, KernelObject::Kind::File));
}

// One ReadFile or WriteFile on an acquired file: the error, and the bytes moved in 'moved'.
DWORD transfer(File& file, HANDLE handle, bool write, char* buffer, DWORD bytes, DWORD& moved,
               const OVERLAPPED* overlapped) {
    if ((file.access & (write ? GENERIC_WRITE : GENERIC_READ)) == 0) return ERROR_ACCESS_DENIED;
    // A null buffer is accepted only for a transfer of 0 bytes.
    if (buffer == nullptr && bytes != 0) return ERROR_INVALID_PARAMETER;
    std::uint64_t offset = 0;
    if (overlapped != nullptr) {
        // The two halves form one 64-bit offset: OffsetHigh 1 and Offset 16 give 4294967312.
        // Values above INT64_MAX are refused, since the file pointer and the host's offsets are
        // signed.
        offset = std::uint64_t{overlapped->OffsetHigh} << 32 | overlapped->Offset;
        if (offset > static_cast<std::uint64_t>(INT64_MAX)) return ERROR_INVALID_PARAMETER;
    }
    DWORD allow = 0;
    DWORD fault = ERROR_SUCCESS;
    // The hook runs before the file's lock is taken. If it answers an error, 'allow' says how many
    // bytes still go through: of 100 bytes with 'allow' 40, 40 are moved and the error is then
    // reported. Without an error 'allow' is ignored.
    if (FileFaultHook hook = g_faultHook.load()) fault = hook(write, handle, bytes, &allow);
    const DWORD limit = fault != ERROR_SUCCESS ? std::min(allow, bytes) : bytes;

    std::lock_guard lock(file.mutex);
    const LONGLONG start = overlapped != nullptr ? static_cast<LONGLONG>(offset) : file.pointer;
    DWORD error = ERROR_SUCCESS;
    // The host may move fewer bytes than asked, so the loop goes on from where the last step
    // ended. It relies on 'moved' coming in as 0.
    while (moved < limit) {
        const std::size_t count = limit - moved;
        const off_t at = static_cast<off_t>(start + moved);
        const ssize_t n = write ? ::pwrite(file.fd, buffer + moved, count, at)
                                : ::pread(file.fd, buffer + moved, count, at);
        // A signal interrupted the call before it moved anything; the same step is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = detail::errorFromErrno(errno, write ? ERROR_WRITE_FAULT : ERROR_READ_FAULT);
            break;
        }
        if (n == 0) {  // a read at the end of the file; a write that makes no progress
            if (write) error = ERROR_WRITE_FAULT;
            break;
        }
        moved += static_cast<DWORD>(n);
    }
    // The pointer ends behind the last byte moved, also after an error and also when OVERLAPPED
    // gave the start: offset 100 with 20 bytes moved leaves 120.
    file.pointer = start + moved;
    // A real host error takes precedence over the fault of the hook.
    return error != ERROR_SUCCESS ? error : fault;
}

BOOL transferCall(HANDLE handle, bool write, char* buffer, DWORD bytes, DWORD* done,
                  const OVERLAPPED* overlapped) {
    // Cleared before the handle is checked, so a refused call reports 0 bytes. After a transfer it
    // gets the true count, which can be above 0 even when the call fails.
    if (done != nullptr) *done = 0;
    File* file = acquireFile(handle);
    if (file == nullptr) return detail::fail(ERROR_INVALID_HANDLE);
    DWORD moved = 0;
    const DWORD error = transfer(*file, handle, write, buffer, bytes, moved, overlapped);
    detail::release(file);
    if (done != nullptr) *done = moved;
    return error == ERROR_SUCCESS ? TRUE : detail::fail(error);
}

}  // namespace

namespace detail {

// The fallback serves codes that are not listed. EIO, for example, becomes ERROR_READ_FAULT in a
// read, because transfer passes that as its fallback.
DWORD errorFromErrno(int error, DWORD fallback) {
    switch (error) {
        case 0:
            return ERROR_SUCCESS;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
        case ELOOP:
            return ERROR_PATH_NOT_FOUND;
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case EBUSY:
            return ERROR_ACCESS_DENIED;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case EINVAL:
        case EFBIG:
        case EOVERFLOW:
            return ERROR_INVALID_PARAMETER;
        case ENAMETOOLONG:
        case EILSEQ:  // a name code page 932 cannot hold
            return ERROR_INVALID_NAME;
        case EXDEV:
            return ERROR_NOT_SAME_DEVICE;
        default:
            return fallback;
    }
}

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// The mutex is not recursive. While a thread holds this lock it must neither open a file nor drop
// the last reference to a File, since CreateFileA and the destructor of File take the same mutex.
OpenFilesLock::OpenFilesLock() { openFiles().mutex.lock(); }
OpenFilesLock::~OpenFilesLock() { openFiles().mutex.unlock(); }

// The caller must hold an OpenFilesLock, because the table is walked here without locking. A
// single handle that does not share deletion is enough to answer true.
bool openWithoutDeleteSharing(dev_t device, ino_t inode) {
    auto [first, last] = openFiles().files.equal_range({device, inode});
    for (auto it = first; it != last; ++it) {
        if ((it->second->share & FILE_SHARE_DELETE) == 0) return true;
    }
    return false;
}

}  // namespace detail

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD error) { t_lastError = error; }

void setFileFaultHook(FileFaultHook hook) { g_faultHook.store(hook); }

FileFaultHook detail::fileFaultHook() { return g_faultHook.load(); }

HANDLE CreateFileA(const char* fileName, DWORD desiredAccess, DWORD shareMode, void* security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile) {
    (void)security;
    (void)flagsAndAttributes;  // attributes of new files and caching hints are not kept
    (void)templateFile;
    const DWORD disposition = creationDisposition;
    // The range test relies on the dispositions being consecutive numbers from CREATE_NEW to
    // TRUNCATE_EXISTING.
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
        return failHandle(ERROR_INVALID_PARAMETER);
    }
    // Only TRUNCATE_EXISTING demands write access. CREATE_ALWAYS may empty a file without it,
    // which is why the truncation below has a second way.
    if (disposition == TRUNCATE_EXISTING && (desiredAccess & GENERIC_WRITE) == 0) {
        return failHandle(ERROR_INVALID_PARAMETER);
    }
    const bool reads = (desiredAccess & GENERIC_READ) != 0;
    const bool writes = (desiredAccess & GENERIC_WRITE) != 0;

    using Status = detail::HostPath::Status;
    const detail::HostPath path = detail::resolveNative(fileName);
    // LastMissing is let through because the call may be about to create the file; the disposition
    // decides that below.
    if (path.status != Status::Found && path.status != Status::LastMissing) {
        return failHandle(path.missingError());
    }
    const bool exists = path.status == Status::Found;
    if (exists && path.stat.directory) return failHandle(ERROR_ACCESS_DENIED);
    if (exists && disposition == CREATE_NEW) return failHandle(ERROR_FILE_EXISTS);
    if (!exists && (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING)) {
        return failHandle(ERROR_FILE_NOT_FOUND);
    }
    const bool truncate =
        exists && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING);

    OpenFiles& table = openFiles();
    // Held to the end of the call, so that the sharing check, the truncation and the new table
    // entry are one step. Otherwise two opens that exclude each other could both pass the check
    // before either was entered.
    std::lock_guard lock(table.mutex);
    int flags = O_CLOEXEC | (reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY);
    if (!exists) {
        // With O_EXCL the open fails if the name has appeared since it was resolved, so a file
        // made by someone else in between is not taken for a new one.
        flags |= O_CREAT | O_EXCL;
    } else if (!reads && !writes && !truncate) {
        // O_PATH needs no read permission on the file and still lets hostStat query the
        // descriptor. A handle that is to empty the file is kept out of this branch and opened for
        // reading.
        flags = O_CLOEXEC | O_PATH;  // attribute queries only
    }
    const int fd = ::open(path.host.c_str(), flags, 0666);
    if (fd < 0) {
        const int error = errno;
        // The general table turns EEXIST into ERROR_ALREADY_EXISTS, but CREATE_NEW reports an
        // existing file as ERROR_FILE_EXISTS, the same code as in the earlier check.
        return failHandle(error == EEXIST && disposition == CREATE_NEW
                              ? ERROR_FILE_EXISTS
                              : detail::errorFromErrno(error));
    }
    auto failOpen = [fd](DWORD error) {
        ::close(fd);
        return failHandle(error);
    };
    detail::HostStat stat;
    // Asked of the descriptor and not of the path, so the key belongs to the file that was really
    // opened, even if the name has changed hands since it was resolved.
    if (!detail::hostStat(fd, nullptr, stat)) return failOpen(detail::errorFromErrno(errno));
    if (stat.directory) return failOpen(ERROR_ACCESS_DENIED);
    // Replacing the contents counts as writing for the handles that already hold the file.
    const DWORD checkedAccess = desiredAccess | (truncate ? GENERIC_WRITE : 0);
    auto [first, last] = table.files.equal_range({stat.device, stat.inode});
    for (auto it = first; it != last; ++it) {
        if (!compatible(*it->second, checkedAccess, shareMode)) {
            return failOpen(ERROR_SHARING_VIOLATION);
        }
    }
    // Emptying waits until sharing has been checked, which is why O_TRUNC is not among the open
    // flags: a refused open must leave the contents alone. Without write access the descriptor is
    // read-only and ftruncate would fail, so the path is used.
    if (truncate) {
        const int result = writes ? ::ftruncate(fd, 0) : ::truncate(path.host.c_str(), 0);
        if (result != 0) return failOpen(detail::errorFromErrno(errno));
    }
    // Once this succeeds the File owns the descriptor, and failOpen must not be used any more, as
    // the descriptor would be closed twice.
    auto* file = new (std::nothrow) File(fd, stat, desiredAccess, shareMode);
    if (file == nullptr) return failOpen(ERROR_NOT_ENOUGH_MEMORY);
    table.files.emplace(std::pair{stat.device, stat.inode}, file);
    HANDLE handle = detail::registerObject(file, 0);
    const bool opensExisting = disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    // The last error is set on success too. CREATE_ALWAYS and OPEN_ALWAYS return a valid handle
    // together with ERROR_ALREADY_EXISTS when the file was there before, and that is how a caller
    // learns it.
    SetLastError(exists && opensExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead,
              OVERLAPPED* overlapped) {
    return transferCall(file, false, static_cast<char*>(buffer), bytesToRead, bytesRead,
                        overlapped);
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD bytesToWrite, DWORD* bytesWritten,
               OVERLAPPED* overlapped) {
    return transferCall(file, true, static_cast<char*>(const_cast<void*>(buffer)), bytesToWrite,
                        bytesWritten, overlapped);
}

BOOL GetFileSizeEx(HANDLE handle, LONGLONG* size) {
    if (size == nullptr) return detail::fail(ERROR_INVALID_PARAMETER);
    File* file = acquireFile(handle);
    if (file == nullptr) return detail::fail(ERROR_INVALID_HANDLE);
    detail::HostStat stat;
    const bool ok = detail::hostStat(file->fd, nullptr, stat);
    // Saved before the release, which may close the descriptor and change errno.
    const int error = errno;
    detail::release(file);
    if (!ok) return detail::fail(detail::errorFromErrno(error));
    *size = static_cast<LONGLONG>(stat.size);
    return TRUE;
}

BOOL GetFileTime(HANDLE handle, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) {
    File* file = acquireFile(handle);
    if (file == nullptr) return detail::fail(ERROR_INVALID_HANDLE);
    detail::HostStat stat;
    const bool ok = detail::hostStat(file->fd, nullptr, stat);
    // Kept for the same reason as in GetFileSizeEx: the release may overwrite errno.
    const int error = errno;
    detail::release(file);
    if (!ok) return detail::fail(detail::errorFromErrno(error));
    if (creation != nullptr) *creation = stat.created;
    if (lastAccess != nullptr) *lastAccess = stat.accessed;
    if (lastWrite != nullptr) *lastWrite = stat.written;
    return TRUE;
}

// The creation time cannot be set on Linux and is ignored. A null time, or one of 0 (and of
// all ones, as on the original platform), leaves that time as it is.
BOOL SetFileTime(HANDLE handle, const FILETIME* creation, const FILETIME* lastAccess,
                 const FILETIME* lastWrite) {
    (void)creation;
    timespec times[2];
    // Access first, then modification, is the order futimens expects. Both times are converted
    // before the handle is acquired, so an invalid one can return without a File to release.
    const FILETIME* given[2] = {lastAccess, lastWrite};
    for (int i = 0; i < 2; ++i) {
        const FILETIME* t = given[i];
        // UTIME_OMIT makes futimens leave this time alone; it stays in place unless a usable time
        // follows.
        times[i] = timespec{0, UTIME_OMIT};
        if (t == nullptr || detail::ticksOf(*t) == 0 || detail::ticksOf(*t) == -1) continue;
        std::int64_t seconds;
        long nanoseconds;
        if (!detail::hostFromFileTime(*t, seconds, nanoseconds)) {
            return detail::fail(ERROR_INVALID_PARAMETER);
        }
        times[i] = timespec{static_cast<time_t>(seconds), nanoseconds};
    }
    File* file = acquireFile(handle);
    if (file == nullptr) return detail::fail(ERROR_INVALID_HANDLE);
    DWORD error = ERROR_SUCCESS;
    if ((file->access & GENERIC_WRITE) == 0) {
        error = ERROR_ACCESS_DENIED;
    } else if (::futimens(file->fd, times) != 0) {
        // errno is translated here, before the release can change it.
        error = detail::errorFromErrno(errno);
    }
    detail::release(file);
    return error == ERROR_SUCCESS ? TRUE : detail::fail(error);
}

BOOL FlushFileBuffers(HANDLE handle) {
    File* file = acquireFile(handle);
    if (file == nullptr) return detail::fail(ERROR_INVALID_HANDLE);
    DWORD error = ERROR_SUCCESS;
    if ((file->access & GENERIC_WRITE) == 0) {
        error = ERROR_ACCESS_DENIED;
    } else if (::fsync(file->fd) != 0) {
        // An unlisted errno from fsync, such as EIO, is reported as a write fault.
        error = detail::errorFromErrno(errno, ERROR_WRITE_FAULT);
    }
    detail::release(file);
    return error == ERROR_SUCCESS ? TRUE : detail::fail(error);
}

HANDLE CreateFileW(const char16_t* fileName, DWORD desiredAccess, DWORD shareMode, void* security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile) {
    std::string narrow;
    if (fileName != nullptr) {
        // A length of -1 includes the ending null in the count, so an empty name gives 1 and 0 can
        // only mean failure. This call measures; the next one fills the buffer.
        const int length = WideCharToMultiByte(CP_SHIFT_JIS, fileName, -1, nullptr, 0);
        if (length <= 0) return failHandle(ERROR_INVALID_NAME);
        narrow.assign(static_cast<std::size_t>(length), '\0');
        if (WideCharToMultiByte(CP_SHIFT_JIS, fileName, -1, narrow.data(), length) <= 0) {
            return failHandle(ERROR_INVALID_NAME);
        }
    }
    // A null name is passed on as null, so CreateFileA decides the error for it.
    return CreateFileA(fileName != nullptr ? narrow.c_str() : nullptr, desiredAccess, shareMode,
                       security, creationDisposition, flagsAndAttributes, templateFile);
}

}  // namespace win32
