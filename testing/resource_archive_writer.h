// Writer of resource archives ("VARC") for tests and fuzz corpora, plain or compressed.
//
// An archive is the 28-byte header (B = 28, C = the table size, A = the data length), one entry
// per item (40 bytes in version 0, 56 otherwise) and the items' data in order. An item with no
// data is an absent entry. Names longer than the field are cut to it (then unterminated).
// Functions keep no state.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace z64test {

struct ResourceItem {
    std::string name;
    std::vector<std::uint8_t> data;
    std::uint32_t word = 0;  // the entry's first word, not read by the engine
};

inline constexpr std::uint32_t kResourceArchiveTagWord = 0x56415243u;  // "CRAV"

std::vector<std::uint8_t> resourceArchive(const std::vector<ResourceItem>& items,
                                          std::uint32_t version = 1, std::uint32_t extra = 0);
// The bytes as a chunk stream of 20480-byte chunks, as compressed resource files are.
std::vector<std::uint8_t> resourceChunkStream(std::span<const std::uint8_t> bytes);
// The bytes as one gzip member (RFC 1952): not a chunk stream.
std::vector<std::uint8_t> gzipOf(std::span<const std::uint8_t> bytes);
// Overwrites the 32-bit little-endian word at offset (the vector grows when needed).
void putWord(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t word);

}  // namespace z64test
