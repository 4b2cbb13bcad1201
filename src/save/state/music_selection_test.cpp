// The music selections: filling the first empty pair, removing with compaction, the pick by the
// runtime generator, the backup copy and the field cache reset on every change; and the unlock
// sets' new-game reset.
#include "save/state/music_selection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/win32/win32.h"
#include "save/state/unlock_sets.h"
#include "save/state/world_state_test_support.h"

namespace {

// Tests the global music selections with a services object that counts cache resets, and checks
// the unlock sets' reset bit by bit. Fixture tests start with both copies empty and a count of 0,
// so the expected counts are exact. Some write straight into the block to lay out gaps and
// half-filled pairs, which adds nothing to the count.
class MusicSelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clearing comes before the backup so that both copies end up empty. The clear itself
        // resets the cache, so the counter is zeroed last.
        clearAllMusicSelections();
        backupMusicSelections();
        services.musicCacheResets = 0;
    }
    void TearDown() override {
        clearAllMusicSelections();
        backupMusicSelections();
    }
    // Needs a slot in 0..99, since getMusicSlot returns null outside and the result is indexed
    // unchecked.
    static MusicPair pairAt(std::int32_t slot, std::int32_t pair) {
        return getMusicSlot(slot)[pair];
    }
    TableWorldServices services;
};

TEST_F(MusicSelectionTest, AddFillsTheFirstEmptyPair) {
    // Pairs 0, 1, 2 and 4 are filled, which makes the gap at 3 the first free place.
    MusicPair* pairs = musicSelectionBlock().musicSelections[4];
    pairs[0] = {1, 0};
    pairs[1] = {2, 0};
    pairs[2] = {3, 1};
    pairs[4] = {5, 5};
    EXPECT_TRUE(addMusicSelection(4, 9, 2));
    EXPECT_EQ(pairAt(4, 3).track, 9);
    EXPECT_EQ(pairAt(4, 3).variant, 2);
    EXPECT_EQ(services.musicCacheResets, 1);
    EXPECT_EQ(countMusicSelections(4), 5);

    EXPECT_FALSE(addMusicSelection(4, 9, 2));  // present
    pairs[5] = {7, -1};                        // half a pair counts as empty
    EXPECT_TRUE(addMusicSelection(4, 9, 3));
    EXPECT_EQ(pairAt(4, 5).variant, 3);
    // Pairs 0 to 5 are filled by now; 6 to 9 bring the slot to ten.
    for (std::int32_t i = 6; i < kMusicPairs; ++i) pairs[i] = {20 + i, 0};
    EXPECT_FALSE(addMusicSelection(4, 30, 0));  // full
    EXPECT_FALSE(addMusicSelection(100, 1, 1));
    EXPECT_FALSE(addMusicSelection(5, -1, 1));
    // Two adds succeeded, and the refused ones did not touch the cache.
    EXPECT_EQ(services.musicCacheResets, 2);
}

TEST_F(MusicSelectionTest, RemoveCompactsTheFilledPairsInOrder) {
    MusicPair* pairs = musicSelectionBlock().musicSelections[0];
    // Filled at 0, 2, 3 and 5, so the removal has to close old gaps as well as its own.
    pairs[0] = {1, 0};
    pairs[2] = {2, 0};
    pairs[3] = {3, 0};
    pairs[5] = {4, 0};
    EXPECT_FALSE(removeMusicSelection(0, 9, 9));
    EXPECT_EQ(services.musicCacheResets, 0);
    EXPECT_TRUE(removeMusicSelection(0, 2, 0));
    EXPECT_EQ(pairAt(0, 0).track, 1);
    EXPECT_EQ(pairAt(0, 1).track, 3);
    EXPECT_EQ(pairAt(0, 2).track, 4);
    for (std::int32_t i = 3; i < kMusicPairs; ++i) EXPECT_FALSE(isMusicPairFilled(0, i)) << i;
    EXPECT_EQ(services.musicCacheResets, 1);
    EXPECT_FALSE(hasMusicSelection(0, 2, 0));
    EXPECT_TRUE(hasMusicSelection(0, 4, 0));
}

TEST_F(MusicSelectionTest, PickUsesRandModuloTheFilledCount) {
    EXPECT_EQ(pickMusicSelection(2), nullptr);
    EXPECT_EQ(pickMusicSelection(100), nullptr);
    addMusicSelection(2, 11, 0);
    win32::srand(3);
    const int before = win32::rand();
    win32::srand(3);
    ASSERT_NE(pickMusicSelection(2), nullptr);
    EXPECT_EQ(pickMusicSelection(2)->track, 11);
    // Seeded again so that the rand() after the pick gives the first value of seed 3, unless the
    // pick has drawn it.
    win32::srand(3);
    pickMusicSelection(2);
    EXPECT_EQ(win32::rand(), before);  // a single pair draws nothing

    addMusicSelection(2, 12, 0);
    addMusicSelection(2, 13, 0);
    for (unsigned seed = 1; seed <= 12; ++seed) {
        win32::srand(seed);
        // The same seed makes the pick draw the same value; tracks 11, 12 and 13 lie in order, so
        // index 2 means track 13.
        const std::int32_t index = win32::rand() % 3;
        win32::srand(seed);
        const MusicPair* picked = pickMusicSelection(2);
        ASSERT_NE(picked, nullptr);
        EXPECT_EQ(picked->track, 11 + index) << seed;
    }
}

TEST_F(MusicSelectionTest, SlotQueriesAndClears) {
    EXPECT_FALSE(anyMusicSelection());
    EXPECT_TRUE(isMusicSlotEmpty(7));
    EXPECT_TRUE(isMusicSlotEmpty(100));
    EXPECT_EQ(getMusicSlot(100), nullptr);
    EXPECT_EQ(getMusicSlot(-1), nullptr);
    addMusicSelection(7, 1, 1);
    addMusicSelection(7, 2, 1);
    addMusicSelection(8, 1, 2);
    EXPECT_TRUE(anyMusicSelection());
    EXPECT_TRUE(musicSlotHasSelection(7));
    EXPECT_FALSE(isMusicSlotEmpty(7));
    EXPECT_EQ(countMusicSelections(7), 2);

    services.musicCacheResets = 0;
    // This removes (2, 1) from slot 7. The next call clears track 1 in slots 7 and 8 whatever the
    // variant, and resets the cache once for both, which gives two resets in all.
    clearMusicPair(7, 1);
    EXPECT_EQ(countMusicSelections(7), 1);
    removeTrackEverywhere(1);
    EXPECT_FALSE(anyMusicSelection());
    EXPECT_EQ(services.musicCacheResets, 2);
    removeTrackEverywhere(1);  // nothing left to change
    EXPECT_EQ(services.musicCacheResets, 2);

    addMusicSelection(9, 4, 4);
    clearMusicSlot(9);
    EXPECT_TRUE(isMusicSlotEmpty(9));
    addMusicSelection(9, 4, 4);
    clearAllMusicSelections();
    EXPECT_FALSE(anyMusicSelection());
    EXPECT_EQ(pairAt(9, 0).track, -1);
    EXPECT_EQ(pairAt(9, 0).variant, -1);
}

TEST_F(MusicSelectionTest, TheBackupTellsWhetherAnythingChanged) {
    addMusicSelection(50, 3, 3);
    EXPECT_TRUE(musicSelectionsChanged());
    backupMusicSelections();
    EXPECT_FALSE(musicSelectionsChanged());
    // Added after the backup, so the restore drops slot 99 and keeps slot 50.
    addMusicSelection(99, 1, 0);
    EXPECT_TRUE(musicSelectionsChanged());
    restoreMusicSelections();
    EXPECT_FALSE(musicSelectionsChanged());
    EXPECT_FALSE(musicSlotHasSelection(99));
    EXPECT_TRUE(hasMusicSelection(50, 3, 3));
}

TEST(UnlockSets, NewGameClearsOnlyTheUsedBits) {
    UnlockSetsBlock& sets = unlockSetsBlock();
    // Starting from all ones shows which bits the reset leaves untouched.
    std::memset(&sets, 0xFF, sizeof sets);
    resetUnlockSets();
    // ipu: bits 0..196 cleared, 197..255 kept (byte 24 holds 192..199).
    for (std::int32_t i = 0; i < 24; ++i) EXPECT_EQ(sets.ipu[i], 0) << i;
    // Bits 192 to 196 are the low five of this byte, so 0xFF becomes 0xE0.
    EXPECT_EQ(sets.ipu[24], 0xE0);
    EXPECT_EQ(sets.ipu[31], 0xFF);
    // bgm: 0..212 (byte 26 holds 208..215).
    EXPECT_EQ(sets.bgm[25], 0);
    EXPECT_EQ(sets.bgm[26], 0xE0);
    EXPECT_EQ(sets.bgm[27], 0xFF);
    // movie: 0..10.
    EXPECT_EQ(sets.movie[0], 0);
    // Bits 8 to 10 are the low three of this byte, so 0xFF becomes 0xF8.
    EXPECT_EQ(sets.movie[1], 0xF8);
    EXPECT_EQ(sets.movie[2], 0xFF);
    // buc: bit 0.
    EXPECT_EQ(sets.buc[0], 0xFE);
    EXPECT_EQ(sets.buc[1], 0xFF);
    // The block is global, so it is zeroed again for tests that run later.
    std::memset(&sets, 0, sizeof sets);
}

}  // namespace
