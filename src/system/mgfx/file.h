// The graphics library's file object: IFile and CNormalFile, one file-system handle each.
//
// Every operation passes the held handle to the file system (through getSystem()) and answers
// its code unchanged; without a handle the answer is FS_ERR_NOT_OPEN (getSize and getPosition
// 0, getPriority 2, getState 0), without a file system FS_ERR_NOT_INITIALISED. An object holds
// at most one open handle: open refuses with FS_ERR_ALREADY_OPEN while it is still open. The
// destructor aborts and closes a held handle. One thread uses an object at a time.
#pragma once

#include <cstdint>

#include "system/fs/file_system.h"

namespace mgfx {

class IFile {
public:
    IFile() = default;
    IFile(const IFile&) = delete;
    IFile& operator=(const IFile&) = delete;
    virtual ~IFile() = default;

    virtual int close(bool noWait) = 0;
    virtual int abortClose() = 0;
    virtual int read(void* buffer, std::uint64_t size, std::uint64_t* count, bool noWait) = 0;
    virtual int write(const void* buffer, std::uint64_t size, std::uint64_t* count,
                      bool noWait) = 0;
    virtual int cancel(bool noWait) = 0;
    virtual int clearError() = 0;
    virtual int getState(int* error) = 0;
    virtual int waitForCompletion(int* state) = 0;
    // origin: 0 begin, 1 current, 2 end.
    virtual int seek(std::int64_t offset, int origin, std::uint64_t* position) = 0;
    virtual int rewind() { return seek(0, 0, nullptr); }
    virtual int seekToEnd() { return seek(0, 2, nullptr); }
    virtual int setPriority(int priority) = 0;
    virtual std::uint64_t getSize() = 0;
    virtual std::uint64_t getPosition() = 0;
    virtual int getPriority() = 0;
};

class CNormalFile : public IFile {
public:
    CNormalFile() = default;
    ~CNormalFile() override;

    int close(bool noWait) override;
    int abortClose() override;
    int read(void* buffer, std::uint64_t size, std::uint64_t* count, bool noWait) override;
    int write(const void* buffer, std::uint64_t size, std::uint64_t* count, bool noWait) override;
    int cancel(bool noWait) override;
    int clearError() override;
    int getState(int* error) override;
    int waitForCompletion(int* state) override;
    int seek(std::int64_t offset, int origin, std::uint64_t* position) override;
    int setPriority(int priority) override;
    std::uint64_t getSize() override;
    std::uint64_t getPosition() override;
    int getPriority() override;

    // extra is passed to the file system's spare word.
    int open(const char* path, std::uint32_t flags, int priority, bool noWait, std::uint32_t extra);
    // A read-only region of base's open file; extra is not used.
    int openRegion(const CNormalFile& base, std::uint64_t offset, std::uint64_t size,
                   std::uint32_t flags, int priority, std::uint32_t extra);
    int flush(bool noWait);
    int getHandleInfo(S_FILE_INFO* info);
    int queryDiscCache(std::uint64_t* held, bool touch);

    // FS_ERR_ALREADY_OPEN while the held handle is still open; otherwise adopts handle, 0.
    int setHandle(FileHandle handle);
    // The held handle when it is still open, else 0; the object holds none afterwards.
    FileHandle takeHandle();
    FileHandle getHandle() const { return m_handle; }

private:
    // Whether the held handle still names an open record (drops a stale one).
    bool holdsOpenHandle();

    FileHandle m_handle = 0;
};

}  // namespace mgfx
