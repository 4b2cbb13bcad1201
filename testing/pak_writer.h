// Writer of pak archives for tests and the fuzz corpus.
//
// Layout: a 16-byte header {0, count, 0, flags} (flags bit 0: data is key-combined), count
// directory entries of 160 bytes {name 128, size, key 20, data offset, state 0}, then the data
// of every entry in order. Names, and the data when combined, are XORed with the entry's key
// byte by byte (byte i with key[i mod 20]). Functions keep no state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace z64test {

using PakKey = std::array<std::uint8_t, 20>;

struct PakEntry {
    std::string name;  // at most 127 bytes
    std::vector<std::uint8_t> data;
    PakKey key;
};

// A key of 20 bytes that differ from each other, different for different seeds.
PakKey pakKey(std::uint32_t seed);
// The archive's bytes.
std::vector<std::uint8_t> pakFile(const std::vector<PakEntry>& entries, bool combineData);

// Offsets in the written bytes, for tests that break a field.
constexpr std::size_t kPakHeaderBytes = 16;
constexpr std::size_t kPakEntryBytes = 160;
constexpr std::size_t pakEntryAt(std::size_t index) {
    return kPakHeaderBytes + index * kPakEntryBytes;
}
constexpr std::size_t kPakSizeField = 128;
constexpr std::size_t kPakKeyField = 132;
constexpr std::size_t kPakOffsetField = 152;
// Stores a little-endian 32-bit word.
void putPakWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value);

}  // namespace z64test
