// For fuzz targets that load through the engine's files: a graphics system in its own 4 MiB block
// whose file system sees a fresh temporary folder as "ROOT:" and the folder's Data/Win32 as
// "RES:", engine heaps, and the engine file layer on the main heap; sleeps return at once while
// it lives. Anything that cannot be made stops the run. The object goes in the reverse order:
// the file layer, both mounts, the heaps, the system, then the folder. A target makes its own
// services (device, resource service, loaders) after it and lets them go before it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <vector>

#include "testing/engine_heaps.h"
#include "testing/platform_hooks.h"

namespace mgfx {
class CDX9System;
}

namespace z64test {

class FuzzEngineFolder {
public:
    // The folder is named after the target ("z64-<name>-fuzz-<process id>"); each engine heap
    // holds heapBytes.
    FuzzEngineFolder(const char* name, std::size_t heapBytes);
    ~FuzzEngineFolder();
    FuzzEngineFolder(const FuzzEngineFolder&) = delete;
    FuzzEngineFolder& operator=(const FuzzEngineFolder&) = delete;

    mgfx::CDX9System* system() const { return m_system; }
    ScopedEngineHeaps& heaps() { return *m_heaps; }
    // The host folder behind "ROOT:", and the one behind "RES:".
    const std::filesystem::path& folder() const { return m_folder; }
    std::filesystem::path resourceFolder() const { return m_folder / "Data" / "Win32"; }

    // Writes a file at a path relative to the folder (its parent must exist), replacing what
    // was there; stops the run when it cannot.
    void write(const std::filesystem::path& relative, const void* data, std::size_t size) const;
    // Removes a file relative to the folder, if there is one.
    void remove(const std::filesystem::path& relative) const;

private:
    InstantSleep m_instantSleep;
    std::vector<unsigned char> m_block;
    mgfx::CDX9System* m_system = nullptr;
    std::unique_ptr<ScopedEngineHeaps> m_heaps;
    std::filesystem::path m_folder;
};

}  // namespace z64test
