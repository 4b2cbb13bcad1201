// The stream file: a source of bytes with a 64-bit size, backed by a file handle or by a
// memory block, that the stream readers read at absolute offsets.
//
// Results are the stream-file codes below. Opening by path gives the kind of the file's drive
// (CD-ROM 1, fixed disk 3, anything else 5); a memory block is kind 2. Every optional
// last-error out argument receives 0 first, then the Win32 last error of a failing call. The
// use count (addUse/releaseUse) is interlocked and calls onFirstUse and onLastRelease; derived
// files override the virtual operations. Opening and closing belong to one thread at a time;
// reads of an open file and the use count may run on any thread.
#pragma once

#include <cstdint>

#include "platform/win32/win32.h"

namespace msnd {

// Results of the stream files.
enum : std::int32_t {
    MSND_STRFILE_OK = 0,
    MSND_STRFILE_E_NOT_OPEN = -3,  // not open, or a memory file without memory
    MSND_STRFILE_E_INVALID_ARG = -5,
    MSND_STRFILE_E_ALREADY_OPEN = -8,
    MSND_STRFILE_E_OPEN_FAILED = -9,
    MSND_STRFILE_E_READ_FAILED = -10,  // a failed or short read
    MSND_STRFILE_E_NOT_SUPPORTED = -11,
};

// Kinds of stream files.
enum : std::int32_t {
    MSND_STRFILE_CLOSED = 0,
    MSND_STRFILE_CDROM = 1,
    MSND_STRFILE_MEMORY = 2,
    MSND_STRFILE_FIXED = 3,
    MSND_STRFILE_OTHER = 5,
};

class CMsndStrFile {
public:
    CMsndStrFile() = default;
    virtual ~CMsndStrFile();
    CMsndStrFile(const CMsndStrFile&) = delete;
    CMsndStrFile& operator=(const CMsndStrFile&) = delete;

    virtual std::int32_t openFromMemory(const void* memory, std::uint32_t byteCount,
                                        std::uint32_t* lastError);
    virtual std::int32_t openW(const char16_t* path, std::uint32_t* lastError);
    virtual std::int32_t openA(const char* path, std::uint32_t* lastError);
    virtual std::int32_t close(std::uint32_t* lastError);
    virtual std::int32_t read(void* buffer, std::uint32_t byteCount, std::uint64_t offset,
                              std::uint32_t* lastError);
    virtual std::uint64_t getSize() const;
    // The block's bytes from 'offset' for a memory file (null past its end), else null.
    virtual const void* getPointer(std::uint64_t offset) const;
    virtual std::int32_t getKind() const;
    virtual bool isOpen() const;
    virtual bool isInUse() const;
    virtual bool isMemory() const;
    virtual std::int32_t getStatus();  // 2: ready
    virtual bool reservedQuery();
    virtual std::int32_t setPriority(std::int32_t level);
    virtual std::int32_t reservedOperation(std::int32_t argument);
    virtual void onFirstUse();
    virtual void onLastRelease();

    // The new use count.
    std::int32_t addUse();
    std::int32_t releaseUse();

protected:
    std::uint64_t m_size = 0;
    const std::uint8_t* m_memory = nullptr;
    std::int32_t m_kind = MSND_STRFILE_CLOSED;
    win32::HANDLE m_handle = win32::INVALID_HANDLE_VALUE;
    volatile win32::LONG m_useCount = 0;

private:
    // Keeps an open handle and its size, then asks the drive of 'fullPath' (the answer of
    // GetFullPathName for 260 characters, 'fullLength' as answered) for the kind.
    std::int32_t adoptHandle(win32::HANDLE handle, std::uint32_t* lastError);
    void setKindFromFullPath(const char* fullPath, win32::DWORD fullLength);
};

}  // namespace msnd
