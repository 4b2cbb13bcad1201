// Little-endian appends shared by the writers of our binary formats.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace z64test {

// Appends 32-bit words, 16-bit halves and floats to the end of a byte vector, lowest byte first,
// with floats passing through the word form as raw bits.
inline void appendWord(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline void appendHalf(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void appendFloat(std::vector<std::uint8_t>& out, float value) {
    std::uint32_t bits = 0;
    // Copies the bits instead of converting the number: 1.0f is 0x3F800000 and goes out as 00 00
    // 80 3F.
    std::memcpy(&bits, &value, 4);
    appendWord(out, bits);
}

}  // namespace z64test
