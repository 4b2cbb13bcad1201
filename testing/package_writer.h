// Writer of package files for tests and fuzz corpora: header, 56-byte entries, data back to
// back; compressed packages are the image as a chunk stream of 16384-byte chunks.
// Functions keep no state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace z64test {

struct PackageEntry {
    std::string name;  // cut to 47 bytes
    std::vector<std::uint8_t> data;
    std::uint32_t word = 0;  // the entry's first word, which the reader ignores
};

// The image: header words 0 but the count at 20, the table, then the data in entry order.
std::vector<std::uint8_t> packageImage(const std::vector<PackageEntry>& entries);
std::vector<std::uint8_t> compressedPackage(const std::vector<PackageEntry>& entries);

}  // namespace z64test
