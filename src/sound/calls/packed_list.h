// Index of a packed list (".fpl"): the entries of a packed data file (".fp") whose entries are
// whole sounds. Little-endian: u32 entry count, then per entry u32 byte size and u32 byte offset
// into the data file. Pure functions; safe on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantor {

struct PackedListEntry {
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
};

// Reads an index into entries (replacing what they held). Refuses (false, entries empty) bytes
// too short for the count they start with, so the count never drives a read past the bytes;
// bytes after the last entry are ignored.
bool parsePackedList(const std::uint8_t* bytes, std::size_t byteCount,
                     std::vector<PackedListEntry>* entries);

// Entry index of the list when it lies inside a data file of dataFileSize bytes: writes its
// size and offset and answers true. A negative index, one at or past the count, or an entry
// reaching past the data file's end is refused (false, nothing written).
bool packedListEntry(std::int32_t index, const std::vector<PackedListEntry>& entries,
                     std::uint64_t dataFileSize, std::uint32_t* size, std::uint32_t* offset);

}  // namespace vantor
