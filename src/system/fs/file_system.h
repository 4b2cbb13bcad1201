// The graphics library's file system: for now only what the system object's start-up needs.
//
// create places the object in a caller-supplied block and destroy hands the block back.
// changeDirectory stores the path with '/' separators. Calls are made by the system object
// during start-up and shut-down only; the object takes no lock yet.
#pragma once

#include <cstddef>

#include "system/fs/file_system_config.h"

namespace mgfx {

// Minimal stand-in until the full file system (mounts, devices, handles) replaces it.
class CFileSystem {
public:
    static constexpr std::size_t kPathBytes = 1024;

    // Bytes that create needs for this configuration.
    static std::size_t getRequiredMemory(const S_FILE_SYSTEM_CONFIG* config);
    // 0, or -1 for a null pointer, a block smaller than getRequiredMemory or a configuration
    // without any device bit (0-2).
    static int create(CFileSystem** out, const S_FILE_SYSTEM_CONFIG* config, void* block,
                      std::size_t blockSize);
    // Ends the object; answers the block given to create, for the caller to free.
    static void* destroy(CFileSystem* fileSystem);

    // Stores path ('\\' turned into '/', one trailing '/' removed): 0; -1 for null, -15 when
    // too long.
    int changeDirectory(const char* path);
    const char* currentDirectory() const { return m_currentDirectory; }

private:
    CFileSystem() = default;
    ~CFileSystem() = default;

    void* m_block = nullptr;
    char m_currentDirectory[kPathBytes] = {};
};

}  // namespace mgfx
