// Named mutexes as advisory file locks in the user's runtime folder, and the security
// descriptor calls that go with them.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/win32/kernel_object.h"
#include "platform/win32/native_path.h"

namespace win32 {
namespace {

// One open, locked file per name for the whole process, shared by every mutex object of that
// name, so closing one object while another of the name is created never drops the lock.
struct LockFiles : platform::CrtObject {
    struct Entry {
        int fd;
        int users;
    };
    std::mutex mutex;
    platform::CrtMap<platform::CrtString, Entry> held;
    bool folderOverridden = false;
    platform::CrtString folder;
};

LockFiles& lockFiles() {
    static LockFiles* files = new LockFiles;
    return *files;
}

struct Mutex final : KernelObject {
    Mutex() : KernelObject(Kind::Mutex, true, true) {}
    ~Mutex() override;
    platform::CrtString lockName;  // set while this object holds a share of the file lock
};

void releaseLockFile(const platform::CrtString& name) {
    LockFiles& files = lockFiles();
    std::lock_guard lock(files.mutex);
    auto it = files.held.find(name);
    if (it == files.held.end() || --it->second.users > 0) return;
    ::close(it->second.fd);  // drops the lock
    files.held.erase(it);
}

Mutex::~Mutex() {
    if (!lockName.empty()) releaseLockFile(lockName);
}

// Why $XDG_RUNTIME_DIR cannot hold lock files; null when it can.
const char* runtimeFolderFault(const char* folder) {
    if (folder[0] != '/') return "not an absolute path";
    struct stat info {};
    if (::stat(folder, &info) != 0) return "missing";
    if (!S_ISDIR(info.st_mode)) return "not a folder";
    if (info.st_uid != ::geteuid()) return "not owned by this user";
    if (::faccessat(AT_FDCWD, folder, W_OK | X_OK, AT_EACCESS) != 0) return "not writable";
    return nullptr;
}

// <temporary folder>/z64-<uid>, made with mode 0700 when missing. Empty, with the reason, unless
// it is a real folder of ours that nobody else may enter: anyone who could would be able to
// remove a lock and let a second copy run.
std::string privateTempFolder(std::string& fault) {
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error || temp.empty()) {
        fault = "there is no temporary folder";
        return {};
    }
    const std::string folder = (temp / ("z64-" + std::to_string(::geteuid()))).string();
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        fault = folder + " cannot be made";
        return {};
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        fault = folder + " is not a folder";
    } else if (info.st_uid != ::geteuid()) {
        fault = folder + " is not owned by this user";
    } else if ((info.st_mode & 077) != 0) {
        fault = folder + " is open to other users";
    } else {
        return folder;
    }
    return {};
}

void tellDebugger(const std::string& line) {
    OutputDebugStringA(("Instance lock: " + line + "\n").c_str());
}

// The folder for lock files, or empty when there is no safe one. Caller holds the lock.
std::string runtimeFolder(const LockFiles& files) {
    if (files.folderOverridden) return std::string(files.folder.data(), files.folder.size());
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string unusable;
    if (runtime != nullptr && runtime[0] != '\0') {
        const char* fault = runtimeFolderFault(runtime);
        if (fault == nullptr) return runtime;
        unusable = std::string("XDG_RUNTIME_DIR (") + runtime + ") is " + fault + "; ";
    }
    std::string fault;
    const std::string folder = privateTempFolder(fault);
    if (folder.empty()) {
        tellDebugger(unusable + fault + "; no lock file can be used, the mutex is refused");
    } else if (!unusable.empty()) {
        tellDebugger(unusable + "lock files go to " + folder);
    }
    return folder;
}

// The lock file's name: the mutex name with unusual bytes written as %XX.
std::string fileNameOf(std::string_view name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out + ".lock";
}

enum class LockResult { Held, HeldElsewhere, Unavailable, TooLong };

// Takes a share of the name's file lock for this process.
LockResult takeLockFile(const platform::CrtString& name) {
    LockFiles& files = lockFiles();
    std::lock_guard lock(files.mutex);
    auto it = files.held.find(name);
    if (it != files.held.end()) {
        ++it->second.users;
        return LockResult::Held;
    }
    const std::string fileName = fileNameOf(name);
    if (fileName.size() > NAME_MAX) return LockResult::TooLong;
    const std::string folder = runtimeFolder(files);
    if (folder.empty()) return LockResult::Unavailable;
    const std::string path = folder + "/" + fileName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat info {};
    if (fd >= 0 &&
        (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())) {
        ::close(fd);
        tellDebugger(path + " is not a file of this user; the mutex is refused");
        return LockResult::Unavailable;
    }
    if (fd < 0) {
        tellDebugger(path + " cannot be opened; the mutex is refused");
        return LockResult::Unavailable;
    }
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const bool elsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        return elsewhere ? LockResult::HeldElsewhere : LockResult::Unavailable;
    }
    files.held.emplace(name, LockFiles::Entry{fd, 1});
    return LockResult::Held;
}

}  // namespace

BOOL InitializeSecurityDescriptor(void* descriptor, DWORD revision) {
    if (descriptor == nullptr) return detail::fail(ERROR_INVALID_PARAMETER);
    if (revision != SECURITY_DESCRIPTOR_REVISION) return detail::fail(ERROR_UNKNOWN_REVISION);
    return TRUE;
}

BOOL SetSecurityDescriptorDacl(void* descriptor, BOOL /*daclPresent*/, void* /*dacl*/,
                               BOOL /*daclDefaulted*/) {
    if (descriptor == nullptr) return detail::fail(ERROR_INVALID_PARAMETER);
    return TRUE;
}

HANDLE CreateMutexA(SECURITY_ATTRIBUTES* /*attributes*/, BOOL /*initialOwner*/, const char* name) {
    if (name == nullptr || name[0] == '\0') {
        HANDLE handle = detail::registerObject(new Mutex, 0);
        SetLastError(ERROR_SUCCESS);
        return handle;
    }
    const platform::CrtString key(name);
    if (key.size() > MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    auto* fresh = new Mutex;
    HANDLE handle = detail::openOrRegisterNamed(fresh, key.c_str());
    if (handle != fresh) {
        // 'fresh' is gone; the name's object is answered with one more handle.
        if (handle->kind != KernelObject::Kind::Mutex) {
            CloseHandle(handle);
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        SetLastError(ERROR_ALREADY_EXISTS);
        return handle;
    }
    switch (takeLockFile(key)) {
        case LockResult::Held: {
            std::lock_guard lock(fresh->mutex);
            fresh->lockName = key;
            SetLastError(ERROR_SUCCESS);
            return handle;
        }
        case LockResult::HeldElsewhere:
            SetLastError(ERROR_ALREADY_EXISTS);
            return handle;
        case LockResult::TooLong:
            CloseHandle(handle);
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return nullptr;
        case LockResult::Unavailable:
            break;
    }
    // Without a lock file nothing would stop a second copy: refuse rather than run unguarded.
    CloseHandle(handle);
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
}

void setInstanceLockFolder(const char* hostFolder) {
    LockFiles& files = lockFiles();
    std::lock_guard lock(files.mutex);
    files.folderOverridden = hostFolder != nullptr;
    files.folder.assign(hostFolder != nullptr ? hostFolder : "");
}

}  // namespace win32
