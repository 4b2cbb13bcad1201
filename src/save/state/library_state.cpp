// The user data's encyclopedia bookmarks and mark sets.
#include "save/state/library_state.h"

#include <cstring>

namespace {

// Keeps the bookmark records and two bit sets in one global block and gives range-checked access
// to them. Both mark functions go through one lookup that turns a set number into its bytes and
// bit count, so reading and writing accept the same range. userDataLibrary() hands out the block
// itself, past these checks.
LibraryStateBlock g_libraryState;

// The bytes and size of mark set 0 or 1; null outside.
std::uint8_t* libraryMarkBytes(std::int32_t set, std::int32_t& bits) {
    if (set == 0) {
        bits = kLibraryFirstMarkBits;
        return g_libraryState.firstMarks;
    }
    if (set == 1) {
        bits = kLibrarySecondMarkBits;
        return g_libraryState.secondMarks;
    }
    bits = 0;
    return nullptr;
}

}  // namespace

LibraryStateBlock& userDataLibrary() { return g_libraryState; }

LibraryClipRecord* getLibraryClip(std::int32_t i) {
    if (i < 0 || i >= kLibraryClips) return nullptr;
    return &g_libraryState.clipData[i];
}

bool isLibraryMarkSet(std::int32_t set, std::int32_t bit) {
    std::int32_t bits = 0;
    const std::uint8_t* bytes = libraryMarkBytes(set, bits);
    if (bytes == nullptr || bit < 0 || bit >= bits) return false;
    // Bit 0 is the lowest bit of byte 0, so bit 78 of set 0 is bit 6 of byte 9. The shift binds
    // tighter than the &.
    return (bytes[bit / 8] >> (bit % 8) & 1) != 0;
}

void setLibraryMark(std::int32_t set, std::int32_t bit, bool value) {
    std::int32_t bits = 0;
    std::uint8_t* bytes = libraryMarkBytes(set, bits);
    if (bytes == nullptr || bit < 0 || bit >= bits) return;
    const auto mask = static_cast<std::uint8_t>(1u << (bit % 8));
    if (value) {
        bytes[bit / 8] = static_cast<std::uint8_t>(bytes[bit / 8] | mask);
    } else {
        bytes[bit / 8] = static_cast<std::uint8_t>(bytes[bit / 8] & ~mask);
    }
}

void resetLibrary() {
    // Filling with 0xff makes the signed fields of a record read as -1.
    std::memset(g_libraryState.clipData, 0xff, sizeof g_libraryState.clipData);
    std::memset(g_libraryState.firstMarks, 0, sizeof g_libraryState.firstMarks);
    std::memset(g_libraryState.secondMarks, 0, sizeof g_libraryState.secondMarks);
}
