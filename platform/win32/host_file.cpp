// Reading and atomically replacing small host files.
#include "platform/win32/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/win32/native_path.h"

namespace win32::detail {

std::optional<std::string> readHostFile(const std::string& path, std::size_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
            ::close(fd);
            if (got == 0) return bytes;
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

namespace {

// Writes all the bytes, or as many as a scripted fault allows; the error, or ERROR_SUCCESS.
DWORD writeAllHost(int fd, const std::string& bytes) {
    std::size_t limit = bytes.size();
    DWORD fault = ERROR_SUCCESS;
    if (FileFaultHook hook = fileFaultHook()) {
        DWORD allow = 0;
        const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 0xFFFFFFFFu));
        fault = hook(true, nullptr, asked, &allow);
        if (fault != ERROR_SUCCESS) limit = std::min<std::size_t>(allow, bytes.size());
    }
    std::size_t done = 0;
    while (done < limit) {
        const ssize_t put = ::write(fd, bytes.data() + done, limit - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return errorFromErrno(put < 0 ? errno : ENOSPC, ERROR_WRITE_FAULT);
        done += static_cast<std::size_t>(put);
    }
    return fault;
}

}  // namespace

void flushHostFolder(const std::string& hostPath) {
    // The file is in place whatever happens here; a folder that cannot be flushed only loses
    // the durability of the name, so it is not reported as a failed replacement.
    const int folder = ::open(hostParent(hostPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
}

DWORD renameOverHost(const std::string& from, const std::string& to, bool durable) {
    if (::rename(from.c_str(), to.c_str()) != 0) return errorFromErrno(errno);
    if (durable) flushHostFolder(to);
    return ERROR_SUCCESS;
}

DWORD replaceHostFile(const std::string& path, const std::string& bytes, mode_t mode) {
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return errorFromErrno(errno);
    DWORD error = writeAllHost(fd, bytes);
    if (error == ERROR_SUCCESS && (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)) {
        error = errorFromErrno(errno, ERROR_WRITE_FAULT);
    }
    if (::close(fd) != 0 && error == ERROR_SUCCESS) error = ERROR_WRITE_FAULT;
    if (error == ERROR_SUCCESS) error = renameOverHost(temp, path, true);
    if (error != ERROR_SUCCESS) ::unlink(temp.c_str());
    return error;
}

}  // namespace win32::detail
