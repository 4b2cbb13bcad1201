// The graphics library's byte streams: interfaces, file streams, the memory stream, the locked
// slot.
//
// Sizes and counts are 32-bit unsigned; reads and writes answer the bytes moved, never a
// negative value (an error counts as 0). File streams hold one file-system handle (0 when
// closed) and reach the file system through getSystem(); they close it when destroyed.
// A stream carries no lock: one thread uses it at a time. S_LOCKED_STREAM may be shared by two
// threads; every access to its stream pointer holds its critical section.
#pragma once

#include <cstddef>
#include <cstdint>

#include "system/fs/file_system.h"

namespace mgfx {

class CDX9CriticalSection;

class IInputStream {
public:
    IInputStream() = default;
    IInputStream(const IInputStream&) = delete;
    IInputStream& operator=(const IInputStream&) = delete;
    virtual ~IInputStream() = default;

    virtual void close() {}
    // Consumes up to count bytes; answers how many were consumed.
    virtual std::uint32_t skip(std::uint32_t count);
    // 1 with the next byte in out, 0 at the end or on error.
    virtual std::uint32_t readByte(std::uint8_t& out) = 0;
    // Stores up to size bytes at buffer + offset; answers how many were stored.
    virtual std::uint32_t read(void* buffer, std::uint32_t offset, std::uint32_t size);
};

class IOutputStream {
public:
    IOutputStream() = default;
    IOutputStream(const IOutputStream&) = delete;
    IOutputStream& operator=(const IOutputStream&) = delete;
    virtual ~IOutputStream() = default;

    virtual void close() {}
    // 1 when the byte was written, 0 on error.
    virtual std::uint32_t writeByte(std::uint8_t byte) = 0;
    // Writes up to size bytes from buffer + offset; answers how many were written.
    virtual std::uint32_t write(const void* buffer, std::uint32_t offset, std::uint32_t size);
};

// Reads a file of the graphics library's file system, waiting for every transfer.
class CSimpleFileInputStream : public IInputStream {
public:
    CSimpleFileInputStream() = default;
    ~CSimpleFileInputStream() override;

    // Closes first, then opens with read access added. False (and no handle) on failure.
    bool open(const char* path, std::uint32_t flags, int priority, bool noWait);
    // Closes first, then opens a read-only region of an open file.
    bool openRegion(FileHandle base, std::uint64_t offset, std::uint64_t size, std::uint32_t flags,
                    int priority);
    void close() override { closeHandle(); }
    // close with the file system's result (0 when nothing was open).
    int closeHandle();

    std::uint32_t skip(std::uint32_t count) override;
    std::uint32_t readByte(std::uint8_t& out) override;
    std::uint32_t read(void* buffer, std::uint32_t offset, std::uint32_t size) override;

    // Moves to an absolute position, clamped to the size; answers the position reached, which
    // is the position held before when the seek fails (0 without a handle).
    std::uint64_t setPosition(std::uint64_t position);
    std::uint64_t getPosition() const;
    std::uint64_t getSize() const;
    FileHandle getHandle() const { return m_handle; }

private:
    FileHandle m_handle = 0;
};

// Writes a file of the graphics library's file system, waiting for every transfer. A failed
// write clears the handle's error state so that the next write is attempted again.
class CSimpleFileOutputStream : public IOutputStream {
public:
    CSimpleFileOutputStream() = default;
    ~CSimpleFileOutputStream() override;

    // Closes first, then opens with write access and create added.
    bool open(const char* path, std::uint32_t flags, int priority, bool noWait);
    void close() override { closeHandle(); }
    int closeHandle();

    std::uint32_t writeByte(std::uint8_t byte) override;
    std::uint32_t write(const void* buffer, std::uint32_t offset, std::uint32_t size) override;

    FileHandle getHandle() const { return m_handle; }

private:
    FileHandle m_handle = 0;
};

// Reads bytes it does not own. Invariant: position <= length.
class CByteArrayInputStream : public IInputStream {
public:
    CByteArrayInputStream() = default;

    // False for null data (nothing changes); otherwise reads from data + offset, length bytes.
    bool setBuffer(const void* data, std::uint32_t offset, std::uint32_t length);
    void reset();

    std::uint32_t skip(std::uint32_t count) override;
    std::uint32_t readByte(std::uint8_t& out) override;
    std::uint32_t read(void* buffer, std::uint32_t offset, std::uint32_t size) override;

    // Clamped to the length; answers the new position.
    std::uint32_t setPosition(std::uint32_t position);
    std::uint32_t getPosition() const { return m_position; }
    std::uint32_t getLength() const { return m_length; }

private:
    const std::uint8_t* m_start = nullptr;
    std::uint32_t m_length = 0;
    std::uint32_t m_position = 0;
};

// A stream slot shared by two threads, carrying 16-byte records: a 32-bit little-endian word,
// then 12 bytes of payload. One stream is attached at a time, for reading or for writing.
// A plain record: releaseLock must be called before the graphics system goes.
struct S_LOCKED_STREAM {
    static constexpr std::size_t kPayloadBytes = 12;

    // A critical section from the graphics system; true when it was created.
    bool createLock();
    // Releases the critical section and clears the stream pointer.
    void releaseLock();

    // Replaces the attached stream; null detaches.
    void attach(IInputStream* stream);
    void attach(IOutputStream* stream);
    void attach(std::nullptr_t);
    bool isAttached();

    // Reads one record into payload (12 bytes); the word is not checked. True when 16 bytes
    // came; false without an input stream.
    bool readRecord(std::uint8_t* payload);
    // Writes one record; true when 16 bytes were written; false without an output stream.
    bool writeRecord(std::uint32_t word, const std::uint8_t* payload);

    CDX9CriticalSection* lock = nullptr;
    IInputStream* input = nullptr;
    IOutputStream* output = nullptr;
};

}  // namespace mgfx
