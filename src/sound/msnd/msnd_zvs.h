// The ".zvs" stream file: a 32-byte header before an Ogg Vorbis payload whose first 256 bytes
// are stored combined (XOR) with a byte sequence that depends on the position alone. The reader
// and every writer of such files use these definitions.
#pragma once

#include <cstddef>
#include <cstdint>

namespace msnd::zvs {

constexpr char kMagic[4] = {'Z', 'Q', 'V', 'S'};
constexpr std::size_t kHeaderBytes = 32;
constexpr std::uint32_t kScrambledBytes = 256;

// Header fields (offsets) and flags.
constexpr std::size_t kPayloadSizeOffset = 4;
constexpr std::size_t kLoopStartOffset = 8;
constexpr std::size_t kChannelMaskOffset = 12;
constexpr std::size_t kFlagsOffset = 16;
constexpr std::size_t kTrackCountOffset = 20;
enum : std::uint32_t {
    FLAG_NO_LOOP = 0x1,
    FLAG_VORBIS_ORDER = 0x10,
    FLAG_TRACK_COUNT = 0x100,
};

// The byte combined with the payload byte at this position (below kScrambledBytes).
constexpr std::uint8_t scrambleByte(std::uint32_t position) {
    const std::uint32_t x = position * 0x9Du + 0x5Bu;
    return static_cast<std::uint8_t>(x ^ (x >> 5) ^ 0xA7u);
}

// Combines the part of [position, position + count) that lies below kScrambledBytes; applying it
// twice restores the bytes.
inline void scramble(std::uint8_t* bytes, std::uint64_t position, std::size_t count) {
    for (std::size_t i = 0; i < count && position + i < kScrambledBytes; ++i)
        bytes[i] ^= scrambleByte(static_cast<std::uint32_t>(position + i));
}

}  // namespace msnd::zvs
