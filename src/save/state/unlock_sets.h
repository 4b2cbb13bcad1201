// The unlock sets of the system group: pictures seen, music heard, movies seen and one further
// unlock, as bit sets (bit n is bit n % 8 of byte n / 8), with the new-game reset. Game thread
// only.
#pragma once

#include <cstdint>

constexpr std::int32_t kUnlockPictureBits = 197;
constexpr std::int32_t kUnlockMusicBits = 213;
constexpr std::int32_t kUnlockMovieBits = 11;
constexpr std::int32_t kUnlockExtraBits = 1;

// The "system" group's sets as the save kind writes and reads them.
struct UnlockSetsBlock {
    std::uint8_t ipu[32];
    std::uint8_t bgm[32];
    std::uint8_t movie[4];
    std::uint8_t buc[4];
};

UnlockSetsBlock& unlockSetsBlock();

// The seen-picture set: sets (flag true) or clears one bit; numbers outside 0..196 are ignored.
void setIpuPictureSeen(std::int32_t number, bool flag = true);
bool isIpuPictureSeen(std::int32_t number);

// New game: the used bits of each set cleared (197, 213, 11 and 1); the bits beyond are kept.
void resetUnlockSets();
