// GetSystemInfo with its test override, the processor-feature query, GetCurrentDirectoryA and
// the whole-block write hint.
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/cpu/cpu.h"
#include "platform/win32/native_path.h"

namespace win32 {
namespace {

// Answers queries about the host's page size, processors, processor features and current
// directory, and passes a memory hint to the kernel. Test hooks share state with two of the
// queries: the system figures come from a record guarded by a mutex when one is set, and the
// features pass through an atomic mask that can turn a feature off but never on.
std::mutex g_overrideLock;
bool g_overridden = false;
SYSTEM_INFO g_override{};

SYSTEM_INFO hostInfo() {
    // sysconf answers -1 when it cannot tell; 4096 and 1 are used then, so callers do not get a
    // zero or wrapped figure.
    long page = sysconf(_SC_PAGESIZE);
    long processors = sysconf(_SC_NPROCESSORS_ONLN);
    SYSTEM_INFO info{};
    info.dwPageSize = page > 0 ? static_cast<DWORD>(page) : 4096;
    info.dwAllocationGranularity = 65536;  // as on the original platform, whatever the page
    info.dwNumberOfProcessors = processors > 0 ? static_cast<DWORD>(processors) : 1;
    return info;
}

std::atomic<std::uint64_t> g_deniedFeatures{0};

bool bit(std::uint32_t word, int index) { return ((word >> index) & 1u) != 0; }

bool hostHasFeature(DWORD feature) {
    if (!cpu::hasIdentification()) return false;
    if (feature == PF_3DNOW_INSTRUCTIONS_AVAILABLE) {
        // Extended leaves have their own maximum, reported in eax of 0x80000000; the feature leaf
        // is read only when that maximum reaches it.
        if (cpu::identify(0x80000000u, 0).eax < 0x80000001u) return false;
        return bit(cpu::identify(0x80000001u, 0).edx, 31);
    }
    if (cpu::identify(0, 0).eax < 1) return false;
    const cpu::Registers features = cpu::identify(1, 0);
    switch (feature) {
        case PF_MMX_INSTRUCTIONS_AVAILABLE:
            return bit(features.edx, 23);
        case PF_XMMI_INSTRUCTIONS_AVAILABLE:
            return bit(features.edx, 25);
        case PF_XMMI64_INSTRUCTIONS_AVAILABLE:
            return bit(features.edx, 26);
        case PF_SSE3_INSTRUCTIONS_AVAILABLE:
            return bit(features.ecx, 0);
        default:
            return false;
    }
}

}  // namespace

BOOL IsProcessorFeaturePresent(DWORD feature) {
    // The range test comes first because shifting a 64-bit value by 64 or more is undefined.
    if (feature < 64 && ((g_deniedFeatures.load() >> feature) & 1u) != 0) return FALSE;
    return hostHasFeature(feature) ? TRUE : FALSE;
}

void setProcessorFeatureDenied(DWORD feature, bool denied) {
    if (feature >= 64) return;
    const std::uint64_t mask = std::uint64_t{1} << feature;
    if (denied) {
        g_deniedFeatures.fetch_or(mask);
    } else {
        g_deniedFeatures.fetch_and(~mask);
    }
}

void GetSystemInfo(SYSTEM_INFO* info) {
    if (info == nullptr) return;
    {
        // Held across the copy, so a concurrent setSystemInfoOverride cannot produce a
        // half-changed record.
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
    // For Z:\home\a the length is 9: a 10-byte buffer gets the text and the answer is 9; a 9-byte
    // buffer is left alone and the answer is 10.
    if (buffer != nullptr && bufferLength > length) {
        std::memcpy(buffer, native.c_str(), length + 1);
        return static_cast<DWORD>(length);
    }
    return static_cast<DWORD>(length + 1);
}

void adviseWholeBlockWrite(void* block, std::size_t size) {
    // Large pages cover aligned 2 MiB runs inside the block; the kernel may ignore the advice.
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    // The start rounds up and the end down, so memory outside the block is not advised. A 6 MiB
    // block at address 3 MiB gives the run from 4 to 8 MiB; a 2 MiB block at 1 MiB gives none.
    const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (begin + size) & ~(kLargePage - 1);
    if (block != nullptr && last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace win32
