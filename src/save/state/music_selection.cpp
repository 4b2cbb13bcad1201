// The music selections and their backup copy.
#include "save/state/music_selection.h"

#include <algorithm>
#include <iterator>

#include "platform/win32/win32.h"
#include "save/state/clock_services.h"

namespace {

// Keeps the live music selections and one backup copy of the whole block. Counting, searching,
// adding and picking share one test for a filled pair, so a pair with a single -1 is treated as
// empty. Functions that edit or restore the live copy end by resetting the field music cache; a
// write through musicSelectionBlock() does not, and its caller has to see to that.
constexpr MusicPair kEmptyMusicPair{-1, -1};

// Every pair empty, also before the first new game.
MusicSelectionBlock emptyMusicSelections() {
    MusicSelectionBlock block;
    for (auto& slot : block.musicSelections)
        std::fill(std::begin(slot), std::end(slot), kEmptyMusicPair);
    return block;
}

// Both copies start equal, so musicSelectionsChanged() answers false before the first backup.
MusicSelectionBlock g_music = emptyMusicSelections();
MusicSelectionBlock g_musicBackup = emptyMusicSelections();

bool musicSlotValid(std::int32_t slot) { return slot >= 0 && slot < kMusicSlots; }
bool musicPairValid(std::int32_t pair) { return pair >= 0 && pair < kMusicPairs; }
bool musicPairFilled(const MusicPair& pair) { return pair.track != -1 && pair.variant != -1; }
bool musicPairsEqual(const MusicPair& a, const MusicPair& b) {
    return a.track == b.track && a.variant == b.variant;
}

void resetMusicCache() { clockWorldServices().resetFieldMusicCache(); }

// Expects a checked slot and leaves the cache alone, so that clearing all 100 slots resets it
// once.
void clearMusicSlotPairs(std::int32_t slot) {
    std::fill(std::begin(g_music.musicSelections[slot]), std::end(g_music.musicSelections[slot]),
              kEmptyMusicPair);
}

}  // namespace

MusicSelectionBlock& musicSelectionBlock() { return g_music; }

const MusicPair* getMusicSlot(std::int32_t slot) {
    return musicSlotValid(slot) ? g_music.musicSelections[slot] : nullptr;
}

bool isMusicPairFilled(std::int32_t slot, std::int32_t pair) {
    return musicSlotValid(slot) && musicPairValid(pair) &&
           musicPairFilled(g_music.musicSelections[slot][pair]);
}

bool musicSlotHasSelection(std::int32_t slot) { return countMusicSelections(slot) > 0; }

bool anyMusicSelection() {
    for (std::int32_t slot = 0; slot < kMusicSlots; ++slot) {
        if (musicSlotHasSelection(slot)) return true;
    }
    return false;
}

bool hasMusicSelection(std::int32_t slot, std::int32_t track, std::int32_t variant) {
    if (!musicSlotValid(slot)) return false;
    const MusicPair wanted{track, variant};
    for (const MusicPair& pair : g_music.musicSelections[slot]) {
        if (musicPairFilled(pair) && musicPairsEqual(pair, wanted)) return true;
    }
    return false;
}

std::int32_t countMusicSelections(std::int32_t slot) {
    if (!musicSlotValid(slot)) return 0;
    const MusicPair* pairs = g_music.musicSelections[slot];
    return static_cast<std::int32_t>(std::count_if(pairs, pairs + kMusicPairs, musicPairFilled));
}

bool isMusicSlotEmpty(std::int32_t slot) { return countMusicSelections(slot) == 0; }

bool addMusicSelection(std::int32_t slot, std::int32_t track, std::int32_t variant) {
    const MusicPair added{track, variant};
    if (!musicSlotValid(slot) || !musicPairFilled(added)) return false;
    // Without this check a repeated pair would be counted twice and picked more often.
    if (hasMusicSelection(slot, track, variant)) return false;
    for (MusicPair& pair : g_music.musicSelections[slot]) {
        // The first free place may lie between filled ones: with pairs 0, 1, 2 and 4 filled, the
        // new pair goes to 3. A half-filled pair such as (7, -1) is overwritten.
        if (musicPairFilled(pair)) continue;
        pair = added;
        resetMusicCache();
        return true;
    }
    return false;
}

const MusicPair* pickMusicSelection(std::int32_t slot) {
    if (!musicSlotValid(slot)) return nullptr;
    // Collects pointers because filled pairs may have gaps between them. The result points into
    // the live block, so later edits of the slot show through it.
    const MusicPair* filled[kMusicPairs];
    std::int32_t count = 0;
    for (const MusicPair& pair : g_music.musicSelections[slot]) {
        if (musicPairFilled(pair)) filled[count++] = &pair;
    }
    if (count == 0) return nullptr;
    // A single pair is returned without a draw, which leaves the generator's sequence untouched.
    if (count == 1) return filled[0];
    return filled[win32::rand() % count];
}

bool removeMusicSelection(std::int32_t slot, std::int32_t track, std::int32_t variant) {
    if (!hasMusicSelection(slot, track, variant)) return false;
    MusicPair* pairs = g_music.musicSelections[slot];
    const MusicPair removed{track, variant};
    // Survivors are gathered in a copy and written back from the front, with (-1, -1) behind them.
    // Removing (2, 0) from a slot filled at 0, 2, 3 and 5 leaves the other three at 0, 1 and 2.
    // Half-filled pairs are dropped as well.
    MusicPair kept[kMusicPairs];
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < kMusicPairs; ++i) {
        if (musicPairFilled(pairs[i]) && !musicPairsEqual(pairs[i], removed))
            kept[count++] = pairs[i];
    }
    for (std::int32_t i = 0; i < kMusicPairs; ++i) pairs[i] = i < count ? kept[i] : kEmptyMusicPair;
    resetMusicCache();
    return true;
}

// Leaves a gap where the pair was; later pairs do not move up as they do in removeMusicSelection.
void clearMusicPair(std::int32_t slot, std::int32_t pair) {
    if (!musicSlotValid(slot) || !musicPairValid(pair)) return;
    g_music.musicSelections[slot][pair] = kEmptyMusicPair;
    resetMusicCache();
}

void clearMusicSlot(std::int32_t slot) {
    if (!musicSlotValid(slot)) return;
    clearMusicSlotPairs(slot);
    resetMusicCache();
}

void clearAllMusicSelections() {
    for (std::int32_t slot = 0; slot < kMusicSlots; ++slot) clearMusicSlotPairs(slot);
    resetMusicCache();
}

void removeTrackEverywhere(std::int32_t track) {
    bool changed = false;
    for (auto& slot : g_music.musicSelections) {
        for (MusicPair& pair : slot) {
            // Compares the track alone, so half-filled pairs of the track are cleared too. The
            // second test matters for track -1: pairs that are already empty must not count as a
            // change.
            if (pair.track != track || musicPairsEqual(pair, kEmptyMusicPair)) continue;
            pair = kEmptyMusicPair;
            changed = true;
        }
    }
    if (changed) resetMusicCache();
}

void backupMusicSelections() { g_musicBackup = g_music; }

void restoreMusicSelections() {
    g_music = g_musicBackup;
    resetMusicCache();
}

bool musicSelectionsChanged() {
    for (std::int32_t slot = 0; slot < kMusicSlots; ++slot) {
        for (std::int32_t i = 0; i < kMusicPairs; ++i) {
            // Compared place by place, so the same pairs in another order count as changed.
            if (!musicPairsEqual(g_music.musicSelections[slot][i],
                                 g_musicBackup.musicSelections[slot][i]))
                return true;
        }
    }
    return false;
}
