// The chunk stream writer.
#include "testing/chunk_stream_writer.h"

#include <zlib.h>

#include <algorithm>

#include "testing/byte_writer.h"

namespace z64test {
// Compresses data into chunk streams and makes repeatable bytes to fill them. chunkStream slices
// the data, sends each slice through zlibStream and lets chunkStreamOf add the length words; a
// caller with chunk bytes of its own can use chunkStreamOf directly. zlibStream answers an empty
// vector when compression fails.
std::vector<std::uint8_t> zlibStream(std::span<const std::uint8_t> bytes, int level) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<std::uint8_t> out(size);
    // compress2 takes size as the buffer's capacity and stores the real length in it, which the
    // resize below needs.
    if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), level) !=
        Z_OK) {
        return {};
    }
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> chunkStreamOf(const std::vector<std::vector<std::uint8_t>>& chunks,
                                        bool terminated) {
    std::vector<std::uint8_t> out;
    for (const auto& chunk : chunks) {
        // An empty chunk would write the same 0 word that closes a stream.
        appendWord(out, static_cast<std::uint32_t>(chunk.size()));
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    if (terminated) appendWord(out, 0);
    return out;
}

std::vector<std::uint8_t> chunkStream(std::span<const std::uint8_t> data, std::uint32_t chunkSize,
                                      bool terminated, int level) {
    std::vector<std::vector<std::uint8_t>> chunks;
    // chunkSize must be above 0 for the loop to advance. Ten bytes in chunks of 4 give 4, 4 and 2;
    // empty data gives no chunks.
    for (std::size_t at = 0; at < data.size(); at += chunkSize) {
        const std::size_t n = std::min<std::size_t>(chunkSize, data.size() - at);
        chunks.push_back(zlibStream(data.subspan(at, n), level));
    }
    return chunkStreamOf(chunks, terminated);
}

std::vector<std::uint8_t> patternBytes(std::size_t size, std::uint32_t seed) {
    std::vector<std::uint8_t> out;
    out.reserve(size);
    std::uint32_t state = seed * 2654435761u + 1;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    while (out.size() < size) {
        const std::uint32_t r = next();
        const std::size_t run = std::min<std::size_t>(1 + (r & 15), size - out.size());
        const auto value = static_cast<std::uint8_t>(r >> 8);
        for (std::size_t i = 0; i < run; ++i) {
            // Bit 16 of r picks between repeating one value and drawing a fresh byte at each step.
            out.push_back((r & 0x10000) != 0 ? value : static_cast<std::uint8_t>(next()));
        }
    }
    return out;
}

}  // namespace z64test
