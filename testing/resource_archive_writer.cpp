// The resource archive writer.
#include "testing/resource_archive_writer.h"

#include <zlib.h>

#include <algorithm>

#include "testing/byte_writer.h"
#include "testing/chunk_stream_writer.h"

namespace z64test {

// Growth zero-fills the gap: on a 6-byte vector, offset 4 extends it to 8 bytes before the word is
// stored, low byte first.
void putWord(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t word) {
    if (bytes.size() < offset + 4) bytes.resize(offset + 4);
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(word >> (8 * i));
}

std::vector<std::uint8_t> resourceArchive(const std::vector<ResourceItem>& items,
                                          std::uint32_t version, std::uint32_t extra) {
    // With the two words before it, the name field gives entries of 8 + 32 = 40 or 8 + 48 = 56
    // bytes.
    const std::uint32_t nameBytes = version == 0 ? 32 : 48;
    const auto count = static_cast<std::uint32_t>(items.size());
    // Summed ahead because the header, which holds the total, is written before any data.
    std::uint32_t dataBytes = 0;
    for (const auto& item : items) dataBytes += static_cast<std::uint32_t>(item.data.size());

    std::vector<std::uint8_t> out;
    appendWord(out, kResourceArchiveTagWord);
    appendWord(out, version);
    appendWord(out, dataBytes);
    appendWord(out, 28);
    // Two items in version 1 give a table of 112 bytes, so data starts at 28 + 112 = 140.
    appendWord(out, count * (8 + nameBytes));
    appendWord(out, count);
    appendWord(out, extra);
    for (const auto& item : items) {
        appendWord(out, item.word);
        appendWord(out, static_cast<std::uint32_t>(item.data.size()));
        // Zeros pad a short name; one that fills the field leaves no terminator.
        std::vector<std::uint8_t> name(nameBytes, 0);
        std::copy_n(item.name.begin(), std::min<std::size_t>(item.name.size(), nameBytes),
                    name.begin());
        out.insert(out.end(), name.begin(), name.end());
    }
    // Entries hold sizes but no offsets, so the data must follow in entry order without padding.
    for (const auto& item : items) out.insert(out.end(), item.data.begin(), item.data.end());
    return out;
}

std::vector<std::uint8_t> resourceChunkStream(std::span<const std::uint8_t> bytes) {
    return chunkStream(bytes, 0x5000);
}

std::vector<std::uint8_t> gzipOf(std::span<const std::uint8_t> bytes) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    if (deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // The bound leaves room for a single deflate call to finish.
    std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 32);
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    // An empty result means failure, since even empty input yields a gzip header and trailer.
    return result == Z_STREAM_END ? out : std::vector<std::uint8_t>{};
}

}  // namespace z64test
