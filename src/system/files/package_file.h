// Package files: a header, a table of 56-byte entries and the entries' data back to back,
// optionally stored whole as a zlib chunk stream (chunk size 16384).
//
// Image (words 32-bit little-endian): 20 unused header bytes, the entry count at 20, an unused
// word at 24, the entries from 28; each entry is an unused word, the data size (0: no data) and
// a 48-byte name. Data follows the table in entry order.
// The parse checks the header, the table and every entry's data against the bytes it has and
// reads nothing outside them; a failing parse adds no items. Each item is a copy the caller owns
// (new[]; releasePackageItems frees them). Compressed images inflate on one worker thread of
// the graphics system through a chunk stream whose block comes from the default engine heap.
// A reader object belongs to one thread.
#pragma once

#include <cstdint>
#include <vector>

namespace mgfx {

struct S_PACKAGE_ITEM {
    std::uint8_t* data;
    std::uint32_t size;
};

class CPackageFile {
public:
    static constexpr std::uint32_t kHeaderBytes = 28;
    static constexpr std::uint32_t kEntryBytes = 56;
    static constexpr std::uint32_t kNameBytes = 48;
    static constexpr std::uint32_t kChunkSize = 16384;
    // A compressed image may inflate to at most this many times its length.
    static constexpr std::uint32_t kInflateFactor = 48;

    // Appends one item per entry with data, in entry order. False for a damaged or truncated
    // image (or one whose chunk stream is damaged), with nothing appended.
    bool parsePackage(const void* data, std::uint32_t length, bool compressed,
                      std::vector<S_PACKAGE_ITEM>& items);
    // Reads the file whole and parses it, compressed when the path contains ".gz". Prints a
    // line to the standard output on opening, or when the file cannot be opened (false).
    bool loadPackageFile(const char* path, std::vector<S_PACKAGE_ITEM>& items);

    bool isCompressed() const { return m_compressed != 0; }

private:
    std::uint8_t m_compressed = 0;
};

// The block loadPackageFile reads a file of fileSize bytes into: the size and one spare byte,
// counted without wrapping; 0 for a file larger than an image can be (over 4 GiB - 1 bytes).
std::uint64_t packageReadBlockBytes(std::uint64_t fileSize);

// Frees every item's copy and empties the list.
void releasePackageItems(std::vector<S_PACKAGE_ITEM>& items);

}  // namespace mgfx
