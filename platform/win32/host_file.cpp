// Reading and atomically replacing small host files.
#include "platform/win32/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

DWORD replaceHostFile(const std::string& path, const std::string& bytes, mode_t mode) {
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return errorFromErrno(errno);
    std::size_t done = 0;
    DWORD error = ERROR_SUCCESS;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            error = errorFromErrno(put < 0 ? errno : ENOSPC, ERROR_WRITE_FAULT);
            break;
        }
        done += static_cast<std::size_t>(put);
    }
    if (error == ERROR_SUCCESS && (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)) {
        error = errorFromErrno(errno, ERROR_WRITE_FAULT);
    }
    if (::close(fd) != 0 && error == ERROR_SUCCESS) error = ERROR_WRITE_FAULT;
    if (error == ERROR_SUCCESS && ::rename(temp.c_str(), path.c_str()) != 0) {
        error = errorFromErrno(errno);
    }
    if (error != ERROR_SUCCESS) ::unlink(temp.c_str());
    return error;
}

}  // namespace win32::detail
