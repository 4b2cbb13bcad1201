// The music selections of the play-through: per music slot 0..99 up to ten (track, variant)
// pairs, (-1, -1) empty, with a backup copy to tell whether they changed. A pair is filled when
// neither value is -1. Every change resets the field world's cached music values. Slots outside
// 0..99 and pairs outside 0..9 are ignored. Game thread only.
#pragma once

#include <cstdint>

constexpr std::int32_t kMusicSlots = 100;
constexpr std::int32_t kMusicPairs = 10;

struct MusicPair {
    std::int32_t track;
    std::int32_t variant;
};

// The "dlcbgm" group as the save kind writes and reads it.
struct MusicSelectionBlock {
    MusicPair musicSelections[kMusicSlots][kMusicPairs];
};

MusicSelectionBlock& musicSelectionBlock();

// The slot's ten pairs; null outside.
const MusicPair* getMusicSlot(std::int32_t slot);
bool isMusicPairFilled(std::int32_t slot, std::int32_t pair);
bool musicSlotHasSelection(std::int32_t slot);
bool anyMusicSelection();
bool hasMusicSelection(std::int32_t slot, std::int32_t track, std::int32_t variant);
std::int32_t countMusicSelections(std::int32_t slot);
// True for slots outside 0..99 and for slots without a selection.
bool isMusicSlotEmpty(std::int32_t slot);

// Into the first empty pair; false when present, when the slot is full or outside, or when the
// pair would not count as filled.
bool addMusicSelection(std::int32_t slot, std::int32_t track, std::int32_t variant);
// One of the filled pairs: the only one, or the one at rand() mod count; null when none.
const MusicPair* pickMusicSelection(std::int32_t slot);
// Clears the pair and moves the slot's filled pairs to the front in their order; false when
// absent.
bool removeMusicSelection(std::int32_t slot, std::int32_t track, std::int32_t variant);
void clearMusicPair(std::int32_t slot, std::int32_t pair);
void clearMusicSlot(std::int32_t slot);
void clearAllMusicSelections();
// Every pair of the track cleared, in every slot.
void removeTrackEverywhere(std::int32_t track);

void backupMusicSelections();
void restoreMusicSelections();
// True when some pair differs from the backup copy.
bool musicSelectionsChanged();
