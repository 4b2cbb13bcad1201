// The fuzz targets' engine file layer over a temporary folder.
#include "testing/fuzz_engine_folder.h"

#include <unistd.h>

#include <fstream>
#include <string>
#include <system_error>

#include "system/files/engine_files.h"
#include "system/fs/file_system.h"
#include "system/mgfx/system.h"
#include "testing/fuzz_support.h"
#include "testing/mounted_folder.h"

namespace z64test {

FuzzEngineFolder::FuzzEngineFolder(const char* name, std::size_t heapBytes) : m_block(4u << 20) {
    // The process id keeps several runs of one target out of each other's folder.
    m_folder = std::filesystem::temp_directory_path() /
               ("z64-" + std::string(name) + "-fuzz-" + std::to_string(::getpid()));
    std::error_code error;
    // Makes the root on the way to Data/Win32, so both mounts below have a folder to point at;
    // folders that already exist are no error.
    std::filesystem::create_directories(resourceFolder(), error);
    fuzzCheck(!error);
    mgfx::S_SYSTEM_CONFIG config = mgfx::defaultSystemConfig();
    config.fileSystem.mountCount = 4;
    config.fileSystem.handleCount = 24;
    m_system = mgfx::createSystemInBlock(m_block.data(), m_block.size(), &config);
    fuzzCheck(m_system != nullptr);
    // The heaps come before the file layer, which is handed the main one.
    m_heaps = std::make_unique<ScopedEngineHeaps>(heapBytes);
    fuzzCheck(vantor::initFileSystem(&m_heaps->main()));
    vantor::mountPathAlias(MountedFolder::nativeOf(m_folder).c_str(), "ROOT:");
    vantor::mountPathAlias(MountedFolder::nativeOf(resourceFolder()).c_str(), "RES:");
}

FuzzEngineFolder::~FuzzEngineFolder() {
    // The file layer was given the main heap, so it shuts down while m_heaps still stands; the
    // unmounts go through m_system and so precede its release.
    vantor::shutdownFileSystem();
    m_system->getFileSystem()->unmount("ROOT:");
    m_system->getFileSystem()->unmount("RES:");
    m_heaps.reset();
    m_system->release();
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

void FuzzEngineFolder::write(const std::filesystem::path& relative, const void* data,
                             std::size_t size) const {
    // With a missing parent the open fails, the write does nothing and the check aborts.
    // Truncating keeps a shorter input from leaving the tail of a longer one.
    std::ofstream out(m_folder / relative, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    fuzzCheck(out.good());
}

void FuzzEngineFolder::remove(const std::filesystem::path& relative) const {
    std::error_code ignored;
    std::filesystem::remove(m_folder / relative, ignored);
}

}  // namespace z64test
