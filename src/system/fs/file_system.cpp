// The file system's creation, destruction and current directory (minimal form).
#include "system/fs/file_system.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace mgfx {
namespace {

constexpr std::size_t kObjectAlignment = 64;
constexpr std::int32_t kDeviceFlags = FS_FLAG_CDROM | FS_FLAG_LOCAL | FS_FLAG_REMOTE;
constexpr int kInvalidArgument = -1;
constexpr int kTooLong = -15;

}  // namespace

std::size_t CFileSystem::getRequiredMemory(const S_FILE_SYSTEM_CONFIG*) {
    return sizeof(CFileSystem) + kObjectAlignment - 1;
}

int CFileSystem::create(CFileSystem** out, const S_FILE_SYSTEM_CONFIG* config, void* block,
                        std::size_t blockSize) {
    if (out == nullptr || config == nullptr || block == nullptr ||
        blockSize < getRequiredMemory(config) || (config->flags & kDeviceFlags) == 0) {
        return kInvalidArgument;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t place =
        (start + kObjectAlignment - 1) / kObjectAlignment * kObjectAlignment;
    auto* fileSystem = new (reinterpret_cast<void*>(place)) CFileSystem();
    fileSystem->m_block = block;
    *out = fileSystem;
    return 0;
}

void* CFileSystem::destroy(CFileSystem* fileSystem) {
    if (fileSystem == nullptr) return nullptr;
    void* block = fileSystem->m_block;
    fileSystem->~CFileSystem();
    return block;
}

int CFileSystem::changeDirectory(const char* path) {
    if (path == nullptr) return kInvalidArgument;
    const std::size_t length = std::strlen(path);
    if (length >= kPathBytes) return kTooLong;
    for (std::size_t i = 0; i <= length; ++i) {
        m_currentDirectory[i] = path[i] == '\\' ? '/' : path[i];
    }
    if (length != 0 && m_currentDirectory[length - 1] == '/') m_currentDirectory[length - 1] = '\0';
    return 0;
}

}  // namespace mgfx
