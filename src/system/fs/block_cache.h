// Block cache of file contents: 32 KiB windows of recently read and written bytes, by file key.
//
// Laid over a budget given at setup; never allocates afterwards. Write-through: the caller
// writes the file as well. Keys are the mount root followed by the '/'-separated path (or a
// native full path). Every operation takes the cache's own lock and no other.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/win32.h"

namespace mgfx {

class CFileBlockCache {
public:
    // Bytes of a block record (for the file system's memory figure).
    static std::size_t recordBytes();

    // Only while inactive. blockSize is raised to a multiple of 64. False when not even one
    // block and its record fit in the budget (the cache stays inactive).
    bool setup(void* memory, std::size_t budget, std::size_t blockSize);
    bool isActive() const { return m_memory != nullptr; }
    // The whole length or 0.
    std::size_t lookup(const char* key, std::uint64_t offset, void* buffer, std::size_t length);
    void store(const char* key, std::uint64_t offset, const void* data, std::size_t length,
               bool written);
    void dropFile(const char* key);
    // Drops every block whose key begins with prefix followed by '/'.
    void dropPrefix(const char* prefix);
    void clear();
    // Inactive again; answers the memory given to setup.
    void* shutdown();

    // The key hash used to filter candidates (also used by the disc cache).
    static std::uint32_t hashKey(const char* key);

    // For tests: blocks on the used list and the scan length.
    int usedBlockCount();
    int freeBlockCount();
    int scanLength() const { return m_scanLength; }
    std::size_t blockSize() const { return m_blockSize; }

private:
    struct Block;
    void* m_memory = nullptr;
    Block* m_usedHead = nullptr;  // most recently used
    Block* m_usedTail = nullptr;
    Block* m_free = nullptr;
    std::size_t m_blockSize = 0;
    int m_scanLength = 0;
    bool m_lockReady = false;
    win32::CRITICAL_SECTION m_lock;
};

}  // namespace mgfx
