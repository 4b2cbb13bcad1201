// Directory listing through the graphics library's file system: one listing handle and its entry.
//
// findFirst opens a listing (FS_ERR_ALREADY_OPEN while one is open) and fills the entry; findNext
// moves to the next one (FS_ERR_NO_MORE_ENTRIES at the end); finish or close ends the listing,
// and the destructor closes one left open. Handle operations answer FS_ERR_NOT_OPEN without a
// listing and FS_ERR_NOT_INITIALISED without a file system; other codes pass through unchanged.
// The entry accessors answer null, false or 0 while no entry has been found (kind 0).
// One thread uses an object at a time.
#pragma once

#include <cstdint>

#include "system/fs/file_system.h"

namespace mgfx {

class CFileFind {
public:
    CFileFind();
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;
    ~CFileFind();

    int findFirst(const char* pattern, std::uint32_t flags, int priority, bool noWait);
    int findNext(bool noWait);
    // Closes the listing (waiting unless noWait); the handle is dropped on success.
    int finish(bool noWait);
    // Aborts the listing; the handle is dropped on 0 and on a stale handle.
    int close();
    int cancel(bool noWait);
    int getState(int* error);
    // state is written only on success.
    int waitForCompletion(int* state);
    int setPriority(int priority);
    int getPriority();

    // The entry's '/'-separated path.
    const char* getPath() const;
    // The part of the path after its last '/', null when it has none.
    const char* getFileName() const;
    bool isDirectory() const;
    // The file name is "." or "..".
    bool isDotEntry() const;
    // Bit 2 of the entry's kind (no kind of the file system sets it).
    bool isKindBit2() const;
    std::uint64_t getSize() const;
    const S_FILE_INFO* getEntry() const;
    FileHandle getHandle() const { return m_handle; }

private:
    bool hasEntry() const { return m_entry.kind != 0; }

    FileHandle m_handle = 0;
    S_FILE_INFO m_entry;
};

}  // namespace mgfx
