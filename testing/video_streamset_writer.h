// Writer of video stream-set headers ("SV9V"), for tests and the fuzz corpus. Written on its own,
// apart from the reader.
// A header is 24 little-endian bytes ("SV9V", "0000", total size, header size, a word, entry
// count), padding up to the header size, the entries (two words each) and, for a set that holds
// its movie, the data after the entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace z64test {

struct VideoStreamsetEntry {
    std::uint32_t base = 0;
    std::uint32_t second = 0;
};

struct VideoStreamsetDesc {
    std::vector<VideoStreamsetEntry> entries;
    std::vector<std::uint8_t> data;
    std::uint32_t headerSize = 24;
    std::uint32_t word = 0;
    // Overrides that make broken headers.
    std::string tag = "SV9V";
    std::string version = "0000";
    std::optional<std::uint32_t> totalSize;  // in place of header size + 8 x entries + data
    std::optional<std::uint32_t> count;      // in place of entries.size()
};

std::vector<std::uint8_t> videoStreamsetFile(const VideoStreamsetDesc& set);

// What an accepted set holding its movie answers: its entries (two words each) and its data.
std::vector<std::uint8_t> videoStreamsetPayload(const VideoStreamsetDesc& set);

// Seeds of the fuzz corpus: (name, file, payload); valid ones have a payload, the others none.
struct VideoStreamsetSeed {
    std::string name;
    std::vector<std::uint8_t> file;
    std::optional<std::vector<std::uint8_t>> payload;
};
std::vector<VideoStreamsetSeed> videoStreamsetSeeds();

}  // namespace z64test
