// Resource archives: the "VARC" file layout and the stream each loading channel opens files with.
//
// Layout (little-endian): a 28-byte header, count entries of 56 bytes (40 in version 0), then
// the data of every present entry in table order. The data window runs from B + C to A + B + C
// and must begin right after the entry table. A name containing ".vantor" is an archive; one
// containing ".gz" is a zlib chunk stream (chunks of 20480 bytes) unless, for an archive, the
// file itself starts with the tag and version 0 or 1. Other names are handed on as they are.
// Every count, offset and size is checked against the bytes there (for an inflated archive,
// against what the inflating stream delivers): a header or table cut short, a wrong tag, an
// overflowing or inconsistent window, entry sizes beyond the payload, or more entries than
// kResourceArchiveMaxEntries (refused before any entry is stored, so an inflating source cannot
// grow the table without limit) fail the open, which then leaves the state with no entries and
// the stream closed; so does a table the memory cannot hold. Nothing is read outside a buffer.
// One VNResourceInputStream per loading channel; it and the state it fills belong to that
// channel's thread while a file is open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"

namespace mgfx {
class CZlibDecompressInputStream;
}

namespace vantor {

class VNBufferedFileInputStreamMemory;

// The bytes "CRAV" read as one little-endian word.
inline constexpr std::uint32_t kResourceArchiveTag = 0x56415243u;
inline constexpr std::uint32_t kResourceArchiveHeaderBytes = 28;
inline constexpr std::uint32_t kResourceArchiveEntryBytes = 56;
inline constexpr std::uint32_t kResourceArchiveEntryBytesV0 = 40;
inline constexpr std::uint32_t kResourceArchiveNameBytes = 48;
inline constexpr std::uint32_t kResourceArchiveNameBytesV0 = 32;
// The most entries an archive may list (their records take 3.5 MiB).
inline constexpr std::uint32_t kResourceArchiveMaxEntries = 0x10000;
// Chunk size of compressed resource files, and the inflating stream's chunk limit.
inline constexpr std::uint32_t kResourceChunkBytes = 0x5000;
inline constexpr std::uint32_t kResourceMaxChunkBytes = 0x8000;

struct VNResourceArchiveHeader {
    std::uint32_t tag = 0;
    std::uint32_t version = 0;
    std::uint32_t payloadSize = 0;     // A: bytes of entry data
    std::uint32_t payloadOffset = 0;   // B
    std::uint32_t payloadOffset2 = 0;  // C: the data begin at B + C
    std::uint32_t entryCount = 0;
    std::uint32_t extra = 0;  // carried, not interpreted
};
static_assert(sizeof(VNResourceArchiveHeader) == kResourceArchiveHeaderBytes);

struct VNResourceArchiveEntry {
    std::uint32_t word = 0;                     // carried, not interpreted
    std::uint32_t size = 0;                     // 0: the entry is absent
    char name[kResourceArchiveNameBytes] = {};  // zero-padded, not always terminated
};
static_assert(sizeof(VNResourceArchiveEntry) == kResourceArchiveEntryBytes);

// The entry's name up to its first zero byte, never past the 48-byte field.
std::string_view resourceEntryName(const VNResourceArchiveEntry& entry);

// The archive part of a resource handle. The loading service sets 'compressed' (".gz" in the
// name) and 'archive' (".vantor"); open clears 'compressed' for a stored archive and fills the
// header and entries.
struct VNResourceArchiveState {
    bool compressed = false;
    bool archive = false;
    VNResourceArchiveHeader header;
    std::vector<VNResourceArchiveEntry> entries;
};

// Whether a name marks an archive (".vantor") or a compressed file (".gz").
bool isResourceArchiveName(std::string_view name);
bool isCompressedResourceName(std::string_view name);

// True when the bytes begin with the tag and version 0 or 1: such a file is read as stored.
bool isStoredResourceArchive(const std::uint8_t* data, std::size_t size);

// Reads the header and entry table from source into state (header and entries replaced).
// availableBytes: the bytes the source holds from here on, or kUnknownSize for an inflating
// source (each read is then checked as it comes). False, with no entries, on any fault above.
inline constexpr std::uint64_t kUnknownSize = ~std::uint64_t{0};
bool readResourceArchive(mgfx::IInputStream& source, std::uint64_t availableBytes,
                         VNResourceArchiveState& state);

// The stream a loading channel opens resource files with. Reads through it stay inside the
// archive's data window; creation callbacks read from source() directly.
class VNResourceInputStream : public mgfx::IInputStream {
public:
    static constexpr std::uint32_t kClosedTag = 0x7FFFFFFF;

    VNResourceInputStream() = default;
    ~VNResourceInputStream() override;

    // Reads the file whole into 'file', inflates it through 'inflater' (opened with one worker
    // from 'heap', null: the system allocator) when state.compressed holds after recognition,
    // and for archives fills state. True with source() positioned after the entry table (at 0
    // for other files); false with both streams closed.
    bool open(const char* path, VNResourceArchiveState& state,
              VNBufferedFileInputStreamMemory& file, mgfx::CZlibDecompressInputStream& inflater,
              mgfx::IMemoryAllocator* heap = nullptr);
    // Closes the source (an inflating source closes its file too) and forgets it.
    void close() override;
    // Skips on the source without bound; the position saturates.
    std::uint32_t skip(std::uint32_t count) override;
    std::uint32_t readByte(std::uint8_t& out) override;
    std::uint32_t read(void* buffer, std::uint32_t offset, std::uint32_t size) override;

    // The inflating stream or the buffered file; null when closed.
    mgfx::IInputStream* source() const { return m_source; }
    std::uint32_t tagWord() const { return m_tag; }
    std::uint32_t position() const { return m_position; }
    std::uint32_t windowEnd() const { return m_end; }
    // Whether the inflating source met a chunk it could not read whole (a file cut short or
    // damaged past what open read), since the last open.
    bool damaged() const;

private:
    std::uint32_t m_tag = kClosedTag;
    std::uint32_t m_zero = 0;
    std::uint32_t m_position = 0;
    std::uint32_t m_end = 0;
    mgfx::IInputStream* m_source = nullptr;
    const mgfx::CZlibDecompressInputStream* m_inflater = nullptr;
};

}  // namespace vantor
