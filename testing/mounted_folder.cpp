// A mounted temporary folder on its own graphics system.
#include "testing/mounted_folder.h"

#include <unistd.h>

#include <atomic>

#include "system/fs/file_system.h"
#include "system/mgfx/system.h"

namespace z64test {

// The constructor builds a graphics system inside the object's own memory block, then creates a
// temporary folder and mounts it under the given name. A failure on the way leaves m_mounted
// false, and the destructor undoes only what was reached.
MountedFolder::MountedFolder(const char* mountName, int mountSlots, std::size_t blockBytes)
    : m_name(mountName), m_block(blockBytes) {
    mgfx::S_SYSTEM_CONFIG config = mgfx::defaultSystemConfig();
    config.fileSystem.mountCount = mountSlots;
    m_system = mgfx::createSystemInBlock(m_block.data(), m_block.size(), &config);
    if (m_system == nullptr || (m_fs = m_system->getFileSystem()) == nullptr) return;
    static std::atomic<int> counter{0};
    // Process id plus counter keeps folders apart, both between processes running side by side and
    // between objects within one process.
    m_folder = std::filesystem::temp_directory_path() /
               ("z64-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    m_mounted = !error && m_fs->mount(nativeOf(m_folder).c_str(), mountName) == 0;
}

MountedFolder::~MountedFolder() {
    // Unmounting comes first because m_fs was obtained from the system released next.
    if (m_mounted) m_fs->unmount(m_name.c_str());
    if (m_system != nullptr) m_system->release();
    std::error_code ignored;
    // The path is still empty if the constructor returned early.
    if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
}

std::string MountedFolder::nativeOf(const std::filesystem::path& host) {
    std::string native = "Z:" + host.string();
    // "/tmp/a" becomes "Z:\tmp\a".
    for (char& c : native) c = c == '/' ? '\\' : c;
    return native;
}

}  // namespace z64test
