// Stored-block zlib streams and chunk streams of them.
#include "testing/stored_zlib.h"

#include <algorithm>

#include "testing/chunk_stream_writer.h"

namespace z64test {

// Wraps bytes in zlib framing without compressing them, and cuts longer data into pieces that each
// become such a stream before chunkStreamOf joins them.
std::vector<std::uint8_t> storedZlibStream(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out{0x78, 0x01};
    std::size_t at = 0;
    // The body runs at least once, so empty input still yields a final block of length 0; 65536
    // bytes give blocks of 65535 and 1.
    do {
        const std::size_t n = std::min<std::size_t>(65535, bytes.size() - at);
        const bool final = at + n == bytes.size();
        out.push_back(final ? 1 : 0);
        out.push_back(static_cast<std::uint8_t>(n));
        out.push_back(static_cast<std::uint8_t>(n >> 8));
        // The length's one's complement follows it, low byte first: n = 300 gives 2C 01 D3 FE.
        out.push_back(static_cast<std::uint8_t>(~n));
        out.push_back(static_cast<std::uint8_t>(~n >> 8));
        out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                   bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < bytes.size());
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : bytes) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    const std::uint32_t adler = b << 16 | a;
    // The checksum goes out high byte first, unlike the block lengths.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(adler >> shift));
    return out;
}

std::vector<std::uint8_t> storedChunkStream(std::span<const std::uint8_t> data,
                                            std::uint32_t chunkSize) {
    std::vector<std::vector<std::uint8_t>> chunks;
    // chunkSize must not be 0, or the offset never advances; empty data gives an empty chunk list.
    for (std::size_t at = 0; at < data.size(); at += chunkSize)
        chunks.push_back(
            storedZlibStream(data.subspan(at, std::min<std::size_t>(chunkSize, data.size() - at))));
    return chunkStreamOf(chunks, true);
}

}  // namespace z64test
