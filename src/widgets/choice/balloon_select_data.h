// The choice groups: numbered lists of option texts read from the choice groups file
// "ROOT:Event/balloonsel/balloonseldata.bsb".
//
// File (little-endian): int32 group count, then per group an int32 entry count and per entry an
// int32 field length and the field (UTF-8 text ended by a zero byte inside the field; a zero
// first byte is an empty entry). Texts are kept in code page 932 in a pool of 10,000 slots of 256
// bytes; 15 groups of at most 11 texts are kept. The reader never writes outside the table or the
// pool: groups and entries past the limits are read past, a full pool stops reading, and a count
// or length past the file or a field without its zero byte stops reading with what was read
// kept. A text that does not convert, or converts to more than 255 bytes, is kept empty.
//
// Threading: loading runs on the loading thread before any screen reads the groups; afterwards
// the groups are only read, on the game thread.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::int32_t kBalloonSelectGroups = 15;
inline constexpr std::int32_t kBalloonSelectGroupTexts = 11;
inline constexpr std::int32_t kBalloonSelectPoolSlots = 10000;
inline constexpr std::size_t kBalloonSelectSlotBytes = 256;

// The null-terminated option texts of a group 0..14 (code page 932); any other number gives a
// fixed list of one error text. Before the first load group 0 is a built-in "Yes", "No" (screens
// and their tests that run without the data), the others are empty.
const char* const* getBalloonSelectGroup(std::int32_t group);
// The error text that a group outside 0..14 lists (code page 932).
const char* balloonSelectErrorText();

// Reads the file into a buffer kept until freeBalloonSelectData and fills the groups. A second
// call while the buffer exists does nothing and answers true. A missing file leaves every group
// empty and answers false. quitting (optional) is asked after every entry: when it answers true
// reading stops at once, keeping what was read.
bool loadBalloonSelectData(bool (*quitting)() = nullptr);
// Frees the file buffer; the groups keep their texts.
void freeBalloonSelectData();
bool isBalloonSelectDataLoaded();
// Bytes of the kept file (0 when none).
std::size_t balloonSelectDataSize();
// Pool slots in use.
std::int32_t balloonSelectTextCount();
// Tests: frees the buffer and returns the groups to their state before the first load.
void resetBalloonSelectData();
