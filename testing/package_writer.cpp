// The package writer.
#include "testing/package_writer.h"

#include <algorithm>
#include <cstring>

#include "testing/chunk_stream_writer.h"

namespace z64test {
namespace {

// Builds a package image as a zero-filled header and entry table, patched in place through
// little-endian words, with the data appended behind. The compressed form is that same image
// passed through chunkStream.
void putWord(std::uint8_t* p, std::uint32_t word) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(word >> (8 * i));
}

}  // namespace

std::vector<std::uint8_t> packageImage(const std::vector<PackageEntry>& entries) {
    constexpr std::size_t kHeader = 28;
    constexpr std::size_t kEntry = 56;
    // Zero-filled, so header words and name padding left unwritten below stay 0.
    std::vector<std::uint8_t> image(kHeader + kEntry * entries.size());
    putWord(image.data() + 20, static_cast<std::uint32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::uint8_t* entry = image.data() + kHeader + kEntry * i;
        putWord(entry, entries[i].word);
        putWord(entry + 4, static_cast<std::uint32_t>(entries[i].data.size()));
        // The name field has 48 bytes (8 to 55); stopping at 47 keeps a terminating zero.
        const std::size_t nameBytes = std::min<std::size_t>(entries[i].name.size(), 47);
        std::memcpy(entry + 8, entries[i].name.data(), nameBytes);
    }
    // Appending can reallocate the image, so it follows the last use of the entry pointers. With
    // two entries, data starts at 28 + 2 x 56 = 140.
    for (const PackageEntry& e : entries) image.insert(image.end(), e.data.begin(), e.data.end());
    return image;
}

std::vector<std::uint8_t> compressedPackage(const std::vector<PackageEntry>& entries) {
    return chunkStream(packageImage(entries), 16384);
}

}  // namespace z64test
