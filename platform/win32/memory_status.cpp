// GlobalMemoryStatusEx and GetProcessMemoryInfo from the host's memory and process status.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/win32/win32.h"

namespace win32 {
namespace {

// The user address space of x86-64 with 4-level paging (47 bits).
constexpr std::uint64_t kUserAddressSpace = std::uint64_t{1} << 47;

std::mutex g_memoryOverrideLock;
bool g_memoryOverridden = false;
MEMORYSTATUSEX g_memoryOverride{};

// A small text file of the host, read with plain system calls; empty when it cannot be read.
struct StatusText {
    // The last byte is kept for the terminator, so at most 8191 bytes are read; a line beyond that
    // counts as missing.
    char text[8192];
    explicit StatusText(const char* path) {
        text[0] = '\0';
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        std::size_t used = 0;
        // A read may return less than was asked for, so it repeats until the end of the file, an
        // error or a full buffer. After an error the part already read is still used.
        while (used < sizeof text - 1) {
            const ssize_t got = ::read(fd, text + used, sizeof text - 1 - used);
            if (got <= 0) break;
            used += static_cast<std::size_t>(got);
        }
        ::close(fd);
        text[used] = '\0';
    }

    // The value of a "Name:   123 kB" line in bytes; 'found' tells whether the line exists.
    std::uint64_t kilobytes(const char* name, bool* found = nullptr) const {
        const std::size_t length = std::strlen(name);
        for (const char* line = text; *line != '\0';) {
            // The name must start the line and be followed directly by the colon, so a name that
            // is only the beginning of a longer one does not match. strtoull skips the blanks and
            // stops at the unit: "MemTotal:   16 kB" gives 16 * 1024 = 16384.
            if (std::strncmp(line, name, length) == 0 && line[length] == ':') {
                if (found != nullptr) *found = true;
                return std::strtoull(line + length + 1, nullptr, 10) * 1024;
            }
            const char* next = std::strchr(line, '\n');
            if (next == nullptr) break;
            line = next + 1;
        }
        // A missing line and a line with value 0 both return 0; only this flag tells them apart.
        if (found != nullptr) *found = false;
        return 0;
    }
};

MEMORYSTATUSEX hostStatus() {
    MEMORYSTATUSEX status{};
    const StatusText memory("/proc/meminfo");
    status.ullTotalPhys = memory.kilobytes("MemTotal");
    bool haveAvailable = false;
    status.ullAvailPhys = memory.kilobytes("MemAvailable", &haveAvailable);
    // Falls back on whether the line exists, not on its value, so a reported 0 stays 0.
    if (!haveAvailable) status.ullAvailPhys = memory.kilobytes("MemFree");
    // Keeps the unsigned subtraction for the load below from wrapping.
    if (status.ullAvailPhys > status.ullTotalPhys) status.ullAvailPhys = status.ullTotalPhys;
    // The commit figures of the original count memory and page file together.
    status.ullTotalPageFile = status.ullTotalPhys + memory.kilobytes("SwapTotal");
    status.ullAvailPageFile = status.ullAvailPhys + memory.kilobytes("SwapFree");
    // Without a total the load stays 0, which also avoids a division by zero. With 16000 in total
    // and 4000 available the load is 12000 * 100 / 16000 = 75.
    if (status.ullTotalPhys > 0) {
        status.dwMemoryLoad = static_cast<DWORD>((status.ullTotalPhys - status.ullAvailPhys) * 100 /
                                                 status.ullTotalPhys);
    }

    status.ullTotalVirtual = kUserAddressSpace;
    rlimit limit{};
    // A limit on the process's address space counts only when it is lower than what the processor
    // offers.
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < kUserAddressSpace) {
        status.ullTotalVirtual = limit.rlim_cur;
    }
    const std::uint64_t mapped = StatusText("/proc/self/status").kilobytes("VmSize");
    // Clamped at 0, since the mapped size is read separately from the limit and an unsigned
    // difference would wrap.
    status.ullAvailVirtual = mapped < status.ullTotalVirtual ? status.ullTotalVirtual - mapped : 0;
    status.ullAvailExtendedVirtual = 0;
    return status;
}

HANDLE currentProcessHandle() {
    // Never a real kernel object: the value -1 of the original's pseudo handle.
    return reinterpret_cast<HANDLE>(~std::uintptr_t{0});
}

}  // namespace

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status) {
    // The caller must fill in dwLength before the call; any other size is refused and the
    // structure stays untouched.
    if (status == nullptr || status->dwLength != sizeof(MEMORYSTATUSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    {
        // The lock covers only the override; the host's files are read after it is released.
        std::lock_guard lock(g_memoryOverrideLock);
        if (g_memoryOverridden) {
            *status = g_memoryOverride;
            // The override's own dwLength was not checked when it was set, so the right size is
            // written here.
            status->dwLength = sizeof(MEMORYSTATUSEX);
            return TRUE;
        }
    }
    *status = hostStatus();
    status->dwLength = sizeof(MEMORYSTATUSEX);
    return TRUE;
}

void setMemoryStatusOverride(const MEMORYSTATUSEX* status) {
    std::lock_guard lock(g_memoryOverrideLock);
    g_memoryOverridden = status != nullptr;
    // Null only clears the flag; the old figures stay behind but are not used while it is off.
    if (status != nullptr) g_memoryOverride = *status;
}

HANDLE GetCurrentProcess() { return currentProcessHandle(); }

BOOL GetProcessMemoryInfo(HANDLE process, PROCESS_MEMORY_COUNTERS* counters, DWORD cb) {
    // Only the pseudo handle from GetCurrentProcess is accepted. A larger cb passes too, but just
    // the size of PROCESS_MEMORY_COUNTERS is written.
    if (process != currentProcessHandle() || counters == nullptr ||
        cb < sizeof(PROCESS_MEMORY_COUNTERS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // All four figures come from one reading of the file; a line that is missing gives 0.
    const StatusText status("/proc/self/status");
    PROCESS_MEMORY_COUNTERS out{};
    out.cb = sizeof(PROCESS_MEMORY_COUNTERS);
    out.WorkingSetSize = static_cast<std::size_t>(status.kilobytes("VmRSS"));
    out.PeakWorkingSetSize = static_cast<std::size_t>(status.kilobytes("VmHWM"));
    out.PagefileUsage = static_cast<std::size_t>(status.kilobytes("VmSize"));
    out.PeakPagefileUsage = static_cast<std::size_t>(status.kilobytes("VmPeak"));
    *counters = out;
    return TRUE;
}

}  // namespace win32
