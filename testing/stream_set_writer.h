// "_L9V" stream sets for tests and the fuzz corpus: a header naming each stream by its byte
// offset, with the streams in a file of their own or following the header in one file. Sizes,
// the count and the offsets are computed; the optional fields override them so that tests can
// write sets that must be refused. Pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace z64test {

using StreamSetBytes = std::vector<std::uint8_t>;

struct StreamSetDesc {
    std::vector<StreamSetBytes> streams;
    bool following = false;       // the streams follow the header in one file
    std::uint32_t alignment = 1;  // each stream starts at a multiple of this (zero padding)
    std::uint32_t word = 0;       // the header's word after the header size
    std::optional<std::uint32_t> totalSize, headerSize, count;
    std::optional<std::string> tag, version;  // four bytes each
    std::vector<std::uint32_t> extraOffsets;  // written after the computed ones
};

struct StreamSetFiles {
    // The header file; with following, the whole set (header then streams).
    StreamSetBytes header;
    // The streams' file when apart (empty with following).
    StreamSetBytes streams;
    // Each stream's offset: in the streams' file, or from the first byte of the whole set.
    std::vector<std::uint32_t> offsets;
};

// Total size is the header's bytes plus the streams' (with padding), in both layouts.
StreamSetFiles streamSetFiles(const StreamSetDesc& desc);

// Three short streams of distinct patterns (7, 300 and 64 bytes).
std::vector<StreamSetBytes> sampleStreamSetStreams();

struct StreamSetCorpusFile {
    std::string name;
    StreamSetBytes bytes;  // a whole set (streams following the header)
    bool valid = false;
    StreamSetBytes payload;  // valid: each stream's bytes, in order
};
std::vector<StreamSetCorpusFile> streamSetCorpus();

}  // namespace z64test
