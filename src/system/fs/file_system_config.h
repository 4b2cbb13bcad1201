// Configuration record of the graphics library's file system.
#pragma once

#include <cstdint>

namespace mgfx {

struct S_FILE_SYSTEM_CONFIG {
    std::int32_t flags;           // device and naming flags
    std::int32_t handleCount;     // descriptors and request records (at least 1)
    std::int32_t mountCount;      // mount slots (flag bit 17 adds one)
    std::int32_t workerPriority;  // Win32 priority of the device workers, -2..2
    std::int32_t blockCacheBytes;
    std::int32_t discCacheEntries;
};

enum : std::int32_t {
    FS_FLAG_CDROM = 1 << 0,
    FS_FLAG_LOCAL = 1 << 1,
    FS_FLAG_REMOTE = 1 << 2,
    FS_FLAG_SLASH_NAMES = 1 << 16,
    FS_FLAG_MOUNT_CURRENT = 1 << 17,
    FS_FLAG_NATIVE_PATHS = 1 << 18,
    FS_FLAG_BLOCK_CACHE = 1 << 19,
    FS_FLAG_DISC_CACHE = 1 << 20,
};

}  // namespace mgfx
