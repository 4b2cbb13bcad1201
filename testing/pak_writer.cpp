// The pak archive writer.
#include "testing/pak_writer.h"

#include <algorithm>

namespace z64test {

// Builds an archive image in one buffer whose full size pakFile works out first, so each part is
// written at a computed position. putPakWord stores the numeric fields, and pakKey turns a seed
// into a repeatable key with wrapping unsigned arithmetic.
PakKey pakKey(std::uint32_t seed) {
    PakKey key{};
    std::uint32_t state = seed * 2654435761u + 0x9E3779B9u;
    for (std::size_t i = 0; i < key.size(); ++i) {
        state = state * 1103515245u + 12345u;
        key[i] = static_cast<std::uint8_t>((state >> 16) ^ (i * 37u) ^ 0x5Au);
    }
    return key;
}

// Does not grow the buffer: at + 4 must lie within it.
void putPakWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::vector<std::uint8_t> pakFile(const std::vector<PakEntry>& entries, bool combineData) {
    const std::size_t dataStart = pakEntryAt(entries.size());
    std::size_t total = dataStart;
    for (const PakEntry& entry : entries) total += entry.data.size();
    std::vector<std::uint8_t> bytes(total, 0);
    putPakWord(bytes, 4, static_cast<std::uint32_t>(entries.size()));
    putPakWord(bytes, 12, combineData ? 1u : 0u);

    std::size_t offset = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const PakEntry& entry = entries[i];
        const std::size_t at = pakEntryAt(i);
        // The cap leaves at least one zero byte in the 128-byte name field.
        const std::size_t nameLength = std::min<std::size_t>(entry.name.size(), 127);
        std::copy_n(entry.name.begin(), nameLength,
                    bytes.begin() + static_cast<std::ptrdiff_t>(at));
        // Runs after the copy and over the whole field, so the padding is masked too and unused
        // name bytes hold plain key bytes.
        for (std::size_t b = 0; b < 128; ++b) bytes[at + b] ^= entry.key[b % entry.key.size()];
        putPakWord(bytes, at + kPakSizeField, static_cast<std::uint32_t>(entry.data.size()));
        std::copy(entry.key.begin(), entry.key.end(),
                  bytes.begin() + static_cast<std::ptrdiff_t>(at + kPakKeyField));
        // Counts from dataStart, not from the archive's start. With entries of 10 and 6 bytes,
        // dataStart is 336 and the second entry stores 10 for data at 346.
        putPakWord(bytes, at + kPakOffsetField, static_cast<std::uint32_t>(offset));
        for (std::size_t b = 0; b < entry.data.size(); ++b) {
            const std::uint8_t mask = combineData ? entry.key[b % entry.key.size()] : 0;
            bytes[dataStart + offset + b] = entry.data[b] ^ mask;
        }
        offset += entry.data.size();
    }
    return bytes;
}

}  // namespace z64test
