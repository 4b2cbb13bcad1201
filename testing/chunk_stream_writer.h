// Writer of zlib chunk streams for tests and fuzz corpora: data cut into chunks, each chunk its
// own zlib stream behind its 32-bit little-endian compressed length, closed by a 0 word.
// Functions keep no state.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace z64test {

// One complete zlib stream of the bytes (level 0..9).
std::vector<std::uint8_t> zlibStream(std::span<const std::uint8_t> bytes, int level = 6);
// Chunks given as compressed bytes, each behind its length word; the 0 word when terminated.
std::vector<std::uint8_t> chunkStreamOf(const std::vector<std::vector<std::uint8_t>>& chunks,
                                        bool terminated = true);
// The data cut into chunks of chunkSize bytes (the last may be shorter), each compressed.
std::vector<std::uint8_t> chunkStream(std::span<const std::uint8_t> data, std::uint32_t chunkSize,
                                      bool terminated = true, int level = 6);
// Reproducible bytes: 'runs' of repeated values mixed with noise (compressible, not trivially).
std::vector<std::uint8_t> patternBytes(std::size_t size, std::uint32_t seed);

}  // namespace z64test
