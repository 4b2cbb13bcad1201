// The user data's encyclopedia state: the 30 bookmark (clip) records that the "library" kind
// saves, and two mark sets of 79 and 66 bits that no kind saves. Indices outside their ranges:
// getters answer null or false, setters do nothing. Game thread only.
#pragma once

#include <cstdint>

// One bookmark; all bytes 0xff when empty.
struct LibraryClipRecord {
    std::uint8_t byte0;
    std::uint8_t byte1;
    std::int16_t value16;
    std::int32_t value32;
    std::int64_t value64;
};
static_assert(sizeof(LibraryClipRecord) == 16);

constexpr std::int32_t kLibraryClips = 30;
constexpr std::int32_t kLibraryMarkSets = 2;
constexpr std::int32_t kLibraryFirstMarkBits = 79;
constexpr std::int32_t kLibrarySecondMarkBits = 66;

struct LibraryStateBlock {
    LibraryClipRecord clipData[kLibraryClips];
    std::uint8_t firstMarks[(kLibraryFirstMarkBits + 7) / 8];
    std::uint8_t secondMarks[(kLibrarySecondMarkBits + 7) / 8];
};

LibraryStateBlock& userDataLibrary();

// Bookmark 0..29; null outside.
LibraryClipRecord* getLibraryClip(std::int32_t i);
// Mark 'bit' of set 0 (79 bits) or set 1 (66 bits).
bool isLibraryMarkSet(std::int32_t set, std::int32_t bit);
void setLibraryMark(std::int32_t set, std::int32_t bit, bool value);

// New game: every bookmark empty, both mark sets cleared.
void resetLibrary();
