// Packed lists for tests, the fuzz corpus and the sample sound generator: the data file (".fp")
// holding entries back to back, and its index (".fpl": u32 count, then u32 size and u32 offset
// per entry, little-endian). An entry may share the data of an earlier one. Pure functions
// apart from the file saver.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace z64test {

using PackedBytes = std::vector<std::uint8_t>;

struct PackedListItem {
    PackedBytes bytes;  // the entry's data (ignored when sameAs is set)
    int sameAs = -1;    // >= 0: this entry names the data of that earlier entry
};

struct PackedListSpan {
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
};

struct PackedListFiles {
    PackedBytes data;   // ".fp"
    PackedBytes index;  // ".fpl"
    std::vector<PackedListSpan> spans;
};

// Entries with their own data are laid out in order, each starting at a multiple of alignment
// (zero padding); a sharing entry (sameAs at or past its own position is treated as empty data
// of its own) repeats the earlier entry's span.
PackedListFiles packedList(const std::vector<PackedListItem>& items, std::uint32_t alignment = 1);

// An index of the given spans; count overrides the entry count written (the spans are written
// as given, so tests can write an index whose count the bytes cannot back).
PackedBytes packedListIndex(const std::vector<PackedListSpan>& spans,
                            std::optional<std::uint32_t> count = std::nullopt);

// Writes <base>.fp and <base>.fpl (folders made as needed).
bool savePackedList(const PackedListFiles& files, const std::filesystem::path& base);

// The data file the packed-list fuzz target looks every entry up in (1024 bytes, fixed).
PackedBytes packedListFuzzData();

}  // namespace z64test
