// GetSystemInfo with its test override, and GetCurrentDirectoryA.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/win32/native_path.h"

namespace win32 {
namespace {

std::mutex g_overrideLock;
bool g_overridden = false;
SYSTEM_INFO g_override{};

SYSTEM_INFO hostInfo() {
    long page = sysconf(_SC_PAGESIZE);
    long processors = sysconf(_SC_NPROCESSORS_ONLN);
    SYSTEM_INFO info{};
    info.dwPageSize = page > 0 ? static_cast<DWORD>(page) : 4096;
    info.dwAllocationGranularity = 65536;  // as on the original platform, whatever the page
    info.dwNumberOfProcessors = processors > 0 ? static_cast<DWORD>(processors) : 1;
    return info;
}

}  // namespace

void GetSystemInfo(SYSTEM_INFO* info) {
    if (info == nullptr) return;
    {
        std::lock_guard lock(g_overrideLock);
        if (g_overridden) {
            *info = g_override;
            return;
        }
    }
    *info = hostInfo();
}

void setSystemInfoOverride(const SYSTEM_INFO* info) {
    std::lock_guard lock(g_overrideLock);
    g_overridden = info != nullptr;
    if (info != nullptr) g_override = *info;
}

DWORD GetCurrentDirectoryA(DWORD bufferLength, char* buffer) {
    std::string native;
    if (!detail::currentNativeDirectory(native)) {
        SetLastError(detail::errorFromErrno(errno, ERROR_PATH_NOT_FOUND));
        return 0;
    }
    const std::size_t length = native.size();
    if (length + 1 > 0xFFFFFFFFu) return 0;
    if (buffer != nullptr && bufferLength > length) {
        std::memcpy(buffer, native.c_str(), length + 1);
        return static_cast<DWORD>(length);
    }
    return static_cast<DWORD>(length + 1);
}

}  // namespace win32
