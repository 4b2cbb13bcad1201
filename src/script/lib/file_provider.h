// The files scripts reach through the io library: an interface the host supplies when it
// registers io, and a provider that keeps its files in memory (tests, the conformance runner).
//
// Provider streams are the host's objects; the library holds one per file object and closes it
// (FileProvider::close) when the object goes, by counting, by the collector or at VM release.
// The provider and its files must outlive every VM that uses them. Not thread-safe: a provider
// serves the thread that runs the VM.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace sq {

class VM;
class Table;

// The three origins of the library's seek: start, current position, end.
enum class SeekOrigin { Begin, Current, End };

class FileStream {
public:
    virtual ~FileStream() = default;
    // Reads up to size bytes into out and answers how many it read. A provider whose reads are
    // all-or-nothing (partialReads() false) answers size or 0.
    virtual std::size_t read(void* out, std::size_t size) = 0;
    virtual bool partialReads() const = 0;
    // Writes size bytes; false when it could not (a read-only stream refuses every write).
    virtual bool write(const void* data, std::size_t size) = 0;
    virtual bool readOnly() const = 0;
    // False when the position would leave 0..length (the position is then unchanged).
    virtual bool seek(std::int64_t offset, SeekOrigin origin) = 0;
    virtual std::int64_t tell() const = 0;
    virtual std::int64_t length() const = 0;
    virtual bool atEnd() const = 0;
    virtual bool flush() = 0;
};

class FileProvider {
public:
    virtual ~FileProvider() = default;
    // A stream on path, or null when it cannot be opened. mode is a C fopen mode string; a
    // provider may honour or ignore it.
    virtual FileStream* open(const char* path, const char* mode) = 0;
    // Releases a stream open() gave (once).
    virtual void close(FileStream* stream) = 0;
};

// Files held in memory by name. Modes: "r" reads an existing file; "w" creates or empties it;
// "a" appends (creating it); "+" adds the other direction; 'b' and other letters are ignored.
// With readOnly set every open is for reading and every write is refused. partialReads chooses
// the read behaviour of its streams (tests cover both).
class MemoryFileProvider final : public FileProvider {
public:
    explicit MemoryFileProvider(bool readOnly = false, bool partialReads = true)
        : m_readOnly(readOnly), m_partialReads(partialReads) {}
    ~MemoryFileProvider() override;

    void setFile(const std::string& path, const std::string& bytes) { m_files[path] = bytes; }
    // The file's bytes (empty when missing); has() tells which.
    std::string file(const std::string& path) const;
    bool has(const std::string& path) const { return m_files.count(path) != 0; }
    // Streams open now (for tests of release).
    int openStreams() const { return m_open; }

    FileStream* open(const char* path, const char* mode) override;
    void close(FileStream* stream) override;

private:
    friend class MemoryFileStream;
    std::map<std::string, std::string> m_files;
    bool m_readOnly;
    bool m_partialReads;
    int m_open = 0;
};

// The io library with the file class under a type name (what `typeof` gives to files and to the
// standard streams) and a type tag of the host's choice; registerIoLibrary (std_libs.h) uses
// "file" and kDefaultFileTypeTag. False when memory fails or the tag is 0 or one the library
// keeps for blobs and standard streams.
constexpr std::uintptr_t kDefaultFileTypeTag = 0x53510F11u;
bool registerIoLibraryAs(VM& vm, Table* into, FileProvider* files, const char* typeName,
                         std::uintptr_t fileTag);

}  // namespace sq
