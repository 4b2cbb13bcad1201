// DataFileStream: a two-way stream for binary cache files the game writes once and reads back.
//
// Reading: loadFile takes the whole file (through the in-memory file stream) into a buffer of
// its size plus 10 zero bytes from the default heap; values come little-endian from a cursor.
// Every read is checked against the loaded size: one that would pass it yields 0 (or an empty
// string, or a zero-filled destination), moves nothing and sets failed(); after a failure every
// read yields 0. A missing or empty file gives 0 loaded bytes.
// Writing: openForWrite opens a temporary file beside "ROOT:" + name; the writes collect bytes
// in a buffer (0x40000 bytes reserved when the first file opens) that goes to the file once it
// holds more than 0x20000 bytes, and at flush/finish; finish flushes the file and moves it over
// "ROOT:" + name. A failed open, write, close or move is reported (false, and writeFailed()
// until finish): the file at the name is then untouched and the temporary file removed. Bytes written with no file open are a failed write.
// Strings in the file are a 32-bit byte count and that many UTF-8 bytes, no terminator; in
// memory they are code page 932.
// A stream belongs to one thread; its file writes wait for completion.
#pragma once

#include <cstdint>
#include <string>

#include "app/memory/std_allocator.h"
#include "system/fs/file_system.h"
#include "system/mgfx/allocator.h"

class DataFileStream {
public:
    static constexpr std::uint32_t kSpareBytes = 10;
    static constexpr std::size_t kReservedBytes = 0x40000;
    static constexpr std::size_t kWriteThreshold = 0x20000;
    static constexpr std::uint32_t kMaxStringBytes = 4095;

    DataFileStream();
    // finish (a written file is kept when nothing failed).
    ~DataFileStream();
    DataFileStream(const DataFileStream&) = delete;
    DataFileStream& operator=(const DataFileStream&) = delete;

    // ---- reading
    // Replaces any loaded buffer with the file's bytes; the read position stays where it was.
    void loadFile(const char* path);
    // The same from size bytes in memory (copied), for data already at hand.
    void loadBytes(const void* data, std::uint32_t size);
    std::uint8_t readU8();
    std::uint32_t readU32();
    float readFloat();
    // n bytes to destination (zeros on failure).
    void readBytes(void* destination, std::uint32_t n);
    // A 32-bit count (at most 4095) and that many UTF-8 bytes, as code page 932 text.
    std::string readString();
    bool failed() const { return m_failed; }
    std::uint32_t readPosition() const { return m_readPosition; }
    std::uint32_t loadedSize() const { return m_loadedSize; }

    // ---- writing
    // Finishes a file being written, then opens the new one; false when it cannot be opened.
    bool openForWrite(const char* name);
    void writeBytes(const void* data, std::size_t n);
    void writeU8(std::uint8_t value);
    void writeU32(std::uint32_t value);
    // Code page 932 text, stored as UTF-8.
    void writeString(const char* text);
    // Writes the collected bytes to the file (none: no write) and empties the buffer; false
    // when this or an earlier write of the file failed (the bytes are then dropped).
    bool flush();
    // flush, flush and close the file and move it over its name (or remove it after a
    // failure), free the read buffer. False when the file being written was not kept; the
    // failure is then cleared for the next file.
    bool finish();
    bool writeFailed() const { return m_writeFailed; }

private:
    // The n bytes at the read position, advancing it; null (and failed) when they pass the end.
    const std::uint8_t* take(std::uint32_t n);
    // Closes the file being written and keeps it (moved over its name) unless a step failed.
    bool finishWrite();

    mgfx::FileHandle m_handle = 0;
    std::uint8_t* m_readBuffer = nullptr;
    std::uint32_t m_readPosition = 0;
    vantor::Vector<std::uint8_t> m_writeBuffer;
    std::uint32_t m_loadedSize = 0;
    mgfx::IMemoryAllocator* m_readHeap = nullptr;  // the heap the read buffer goes back to
    bool m_failed = false;
    bool m_writeFailed = false;
    std::string m_writePath;  // "ROOT:" + name of the file being written
};
