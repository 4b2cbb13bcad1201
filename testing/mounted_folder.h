// A graphics system in its own block with a fresh host folder mounted under a name, for tests
// and fuzz targets. The folder is removed and the system released when the object goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mgfx {
class CDX9System;
class CFileSystem;
}  // namespace mgfx

namespace z64test {

class MountedFolder {
public:
    MountedFolder(const char* mountName, int mountSlots, std::size_t blockBytes = 4u << 20);
    ~MountedFolder();
    MountedFolder(const MountedFolder&) = delete;
    MountedFolder& operator=(const MountedFolder&) = delete;

    // The system exists and the folder is mounted.
    bool ok() const { return m_mounted; }
    mgfx::CDX9System* system() const { return m_system; }
    mgfx::CFileSystem* fileSystem() const { return m_fs; }
    const std::filesystem::path& folder() const { return m_folder; }

    // "Z:\..." of a host path (the Linux root is drive Z:).
    static std::string nativeOf(const std::filesystem::path& host);

private:
    std::string m_name;
    std::vector<unsigned char> m_block;
    mgfx::CDX9System* m_system = nullptr;
    mgfx::CFileSystem* m_fs = nullptr;
    std::filesystem::path m_folder;
    bool m_mounted = false;
};

}  // namespace z64test
