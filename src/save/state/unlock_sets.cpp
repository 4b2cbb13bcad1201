// The unlock sets and their new-game reset.
#include "save/state/unlock_sets.h"

namespace {

UnlockSetsBlock g_unlockSets{};

// Works bit by bit so that the unused high bits of the last byte survive: 197 bits cover bytes
// 0..23 and bits 0..4 of byte 24, leaving bits 5..7 as they were.
void unlockClearLowBits(std::uint8_t* set, std::int32_t bits) {
    for (std::int32_t bit = 0; bit < bits; ++bit)
        set[bit / 8] = static_cast<std::uint8_t>(set[bit / 8] & ~(1u << (bit % 8)));
}

}  // namespace

UnlockSetsBlock& unlockSetsBlock() { return g_unlockSets; }

void setIpuPictureSeen(std::int32_t number, bool flag) {
    if (number < 0 || number >= kUnlockPictureBits) return;
    const auto bit = static_cast<std::uint8_t>(1u << (number % 8));
    // Picture 13 is bit 5 of byte 1, mask 0x20; its neighbours in the byte are preserved.
    std::uint8_t& byte = g_unlockSets.ipu[number / 8];
    byte = static_cast<std::uint8_t>(flag ? (byte | bit) : (byte & ~bit));
}

bool isIpuPictureSeen(std::int32_t number) {
    if (number < 0 || number >= kUnlockPictureBits) return false;
    // The shift binds tighter than the mask, so the wanted bit is moved down first.
    return (g_unlockSets.ipu[number / 8] >> (number % 8) & 1u) != 0;
}

void resetUnlockSets() {
    unlockClearLowBits(g_unlockSets.ipu, kUnlockPictureBits);
    unlockClearLowBits(g_unlockSets.bgm, kUnlockMusicBits);
    unlockClearLowBits(g_unlockSets.movie, kUnlockMovieBits);
    unlockClearLowBits(g_unlockSets.buc, kUnlockExtraBits);
}
