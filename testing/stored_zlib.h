// Writer of zlib streams made only of stored blocks, built by hand without deflate: cheap enough
// for the fuzz targets' round trips, which run thousands of times a second.
// Functions keep no state.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace z64test {

// A zlib stream (header, stored blocks of at most 65535 bytes, Adler-32) holding the bytes.
std::vector<std::uint8_t> storedZlibStream(std::span<const std::uint8_t> bytes);
// The data cut into chunks of chunkSize bytes, each a stored zlib stream behind its length
// word, closed by the 0 word.
std::vector<std::uint8_t> storedChunkStream(std::span<const std::uint8_t> data,
                                            std::uint32_t chunkSize);

}  // namespace z64test
