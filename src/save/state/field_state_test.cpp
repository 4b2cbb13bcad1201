// The field-map and field-effect groups: gimmick records, map flags, music-intro keys, the
// gathering count, the field-map words, the effects' visibility and animation, and the new-game
// resets.
#include "save/state/field_state.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "save/state/day_change_seams.h"
#include "save/state/field_effects.h"
#include "save/state/world_state_test_support.h"

namespace {

// Checks the field-map and field-effect groups through their public functions and, where the
// stored layout matters, through the raw blocks. Both groups are global, so each test begins with
// a field-map reset and ends by resetting both groups, which keeps one test's values out of the
// next. The services member is built before SetUp and destroyed after TearDown, so it still exists
// while the last effect reset runs.
class FieldStateTest : public ::testing::Test {
protected:
    void SetUp() override { resetFieldMap(); }
    void TearDown() override {
        resetFieldMap();
        resetFieldEffects();
    }
    TableWorldServices services;
};

TEST_F(FieldStateTest, GimmickRecordsStoreTheMiddleValuesCrossed) {
    // The last valid map and gimmick are used, so the upper edge of both ranges is covered along
    // with the swapped order.
    setFieldGimmick(335, 31, 1, 2, 3, 4);
    const FieldGimmickRecord* record = getFieldGimmick(335, 31);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->values[0], 1);
    EXPECT_EQ(record->values[1], 3);
    EXPECT_EQ(record->values[2], 2);
    EXPECT_EQ(record->values[3], 4);
    EXPECT_EQ(getFieldGimmick(336, 0), nullptr);
    EXPECT_EQ(getFieldGimmick(0, 32), nullptr);
    EXPECT_EQ(getFieldGimmick(-1, 0), nullptr);
    setFieldGimmick(0, 32, 9, 9, 9, 9);  // ignored, next map untouched
    // 1 is the reset value. A 9 here would mean that index 32 of map 0 had landed in record 0 of
    // map 1, which follows it directly in memory.
    EXPECT_EQ(getFieldGimmick(1, 0)->values[0], 1);
}

TEST_F(FieldStateTest, MapFlagsAreSixteenGroupsOfSixteenAndStopAt255) {
    setFieldMapBit(7, 2, 3, true);  // flag 35: byte 4, bit 3
    EXPECT_TRUE(getFieldMapBit(7, 2, 3));
    // Reading the raw byte pins down the stored layout, which a set and get pair alone would not:
    // 35 / 8 is 4, 35 % 8 is 3, and 1 << 3 is 0x08.
    EXPECT_EQ(fieldMapBlock().fieldMapBits[7][4], 0x08);
    EXPECT_TRUE(getFieldMapBit(7, 0, 35));  // the same flag by another pair
    EXPECT_FALSE(getFieldMapBit(8, 2, 3));

    setFieldMapBit(7, 15, 15, true);  // flag 255, the last one
    EXPECT_TRUE(getFieldMapBit(7, 0, 255));
    // Flag 255 is bit 7 of byte 31, the highest bit of the map's last byte.
    EXPECT_EQ(fieldMapBlock().fieldMapBits[7][31], 0x80);

    setFieldMapBit(7, 16, 0, true);  // flag 256
    // Group 15 is valid, but 16 * 15 + 16 is again 256.
    setFieldMapBit(7, 15, 16, true);
    setFieldMapBit(7, 0, -1, true);
    // The folded number would be -16 + 20 = 4, a valid flag, so this call is refused only because
    // the group is checked on its own.
    setFieldMapBit(7, -1, 20, true);
    setFieldMapBit(336, 0, 0, true);
    EXPECT_FALSE(getFieldMapBit(7, 16, 0));
    EXPECT_EQ(fieldMapBlock().fieldMapBits[8][0], 0);  // nothing spilled into the next map
    std::int32_t set = 0;
    // Counting all set bits shows that none of the refused calls touched another flag of map 7;
    // only 35 and 255 remain.
    for (std::uint8_t byte : fieldMapBlock().fieldMapBits[7]) set += __builtin_popcount(byte);
    EXPECT_EQ(set, 2);

    setFieldMapBit(7, 2, 3, false);
    EXPECT_FALSE(getFieldMapBit(7, 2, 3));
    EXPECT_TRUE(getFieldMapBit(7, 15, 15));
}

TEST_F(FieldStateTest, MusicIntroFlagsFollowTheKeyTable) {
    EXPECT_EQ(bgmIntroIndex(0), 0);
    EXPECT_EQ(bgmIntroIndex(10), 5);
    EXPECT_EQ(bgmIntroIndex(3), -1);
    EXPECT_EQ(bgmIntroIndex(-1), -1);  // the table's filler is no key
    setBgmIntroPlayed(8);
    setBgmIntroPlayed(3);
    setBgmIntroPlayed(-1);
    EXPECT_TRUE(isBgmIntroPlayed(8));
    EXPECT_FALSE(isBgmIntroPlayed(3));
    // Key 8 is the fifth table entry, so its flag sits at index 4.
    EXPECT_EQ(fieldMapBlock().bgmIntroPlayed[4], 1);
    std::int32_t set = 0;
    for (std::uint8_t flag : fieldMapBlock().bgmIntroPlayed) set += flag;
    // A total of 1 shows that keys 3 and -1 wrote nothing, even in the slots behind the filler
    // entries.
    EXPECT_EQ(set, 1);

    // The log is emptied first so that the count below covers only the one clear that follows.
    clearDayChangeSeamLog();
    clearBgmIntroPlayed();
    EXPECT_FALSE(isBgmIntroPlayed(8));
    EXPECT_EQ(dayChangeSeamLog().bgmIntroClears, 1);
    clearDayChangeSeamLog();
}

TEST_F(FieldStateTest, TheGatheringCountStopsNearItsLimit) {
    addCollectCount(3);
    EXPECT_EQ(getCollectCount(), 3u);
    // Writing the block directly places the count one step below the limit, so the next add lands
    // exactly on it.
    fieldMapBlock().collectCount = 0xFFFFFFFDu;
    addCollectCount(1);
    EXPECT_EQ(getCollectCount(), 0xFFFFFFFEu);
    addCollectCount(1);  // at the limit: no more
    EXPECT_EQ(getCollectCount(), 0xFFFFFFFEu);
    // The count is still under the limit, so the add is accepted; a 32-bit sum would wrap to 84.
    fieldMapBlock().collectCount = 0xFFFFFFF0u;
    addCollectCount(100);  // does not wrap
    EXPECT_EQ(getCollectCount(), 0xFFFFFFFFu);
}

TEST_F(FieldStateTest, WordsAndTheStartRecord) {
    fieldMapBlock().fieldMapData[0] = 5;
    clearFieldMapWordIfMap(227);
    EXPECT_EQ(getFieldMapWord(0), 5);
    clearFieldMapWordIfMap(228);
    EXPECT_EQ(getFieldMapWord(0), 0);
    setFieldMapWord7(42);
    EXPECT_EQ(getFieldMapWord(7), 42);
    EXPECT_EQ(getFieldMapWord(8), 0);
    // The record starts at word 2, so its index 3 is word 5.
    fieldMapRecordWords()[3] = 6;
    EXPECT_EQ(getFieldMapWord(5), 6);
    const SavePointPosition start = getFieldStartRecord();
    EXPECT_EQ(start.words[0], 228);
    for (std::int32_t i = 1; i < 7; ++i) EXPECT_EQ(start.words[i], 0);
}

TEST_F(FieldStateTest, NewGameValues) {
    // Each part of the group is given a value other than its reset value first, so the checks
    // after the reset cannot pass on untouched data.
    setFieldMapBit(3, 1, 1, true);
    setFieldGimmick(3, 4, 9, 9, 9, 9);
    addCollectCount(4);
    setBgmIntroPlayed(2);
    fieldMapBlock().fieldMapData[6] = 3;
    resetFieldMap();
    const std::int32_t words[kFieldMapWords] = {0, -1, 0, 0, 0, 0, 0, -1};
    for (std::int32_t i = 0; i < kFieldMapWords; ++i) EXPECT_EQ(getFieldMapWord(i), words[i]);
    EXPECT_EQ(getCollectCount(), 0u);
    EXPECT_FALSE(getFieldMapBit(3, 1, 1));
    EXPECT_FALSE(isBgmIntroPlayed(2));
    // Maps 0 and 335 are the ends of the range, and map 3 holds the gimmick that was changed
    // above.
    for (std::int32_t map : {0, 3, 335}) {
        const FieldGimmickRecord* record = getFieldGimmick(map, 4);
        EXPECT_EQ(record->values[0], 1);
        EXPECT_EQ(record->values[1], 0);
        EXPECT_EQ(record->values[2], 1);
        EXPECT_EQ(record->values[3], 0);
    }
}

TEST_F(FieldStateTest, EffectsStartFromTheAnimationTable) {
    services.animationVisibility[3] = 0;
    services.animationVisibility[4] = 1;
    // With all flags off beforehand, a visible effect after the reset can only have come from the
    // reset.
    for (std::int32_t i = 0; i < kFieldEffects; ++i) setEffectVisible(i, false);
    resetFieldEffects();
    for (std::int32_t i = 0; i < kFieldEffects; ++i) EXPECT_EQ(isEffectVisible(i), i != 3) << i;

    setEffectVisible(3, true);
    // Effect 14 is one past the last, so the call must be ignored.
    setEffectVisible(14, true);
    EXPECT_TRUE(isEffectVisible(3));
    EXPECT_FALSE(isEffectVisible(14));
    EXPECT_FALSE(isEffectVisible(-1));
}

TEST_F(FieldStateTest, OnlyAnimationZeroIsKept) {
    resetFieldEffects();
    EXPECT_EQ(getEffectAnimation(0), nullptr);
    setEffectAnimation(1, 1.0f, 2.0f, 3.0f, 4);
    // Still null: the call for animation 1 did not activate the record.
    EXPECT_EQ(getEffectAnimation(0), nullptr);
    setEffectAnimation(0, 1.5f, -2.0f, 3.25f, 7);
    const FieldEffectAnimation* animation = getEffectAnimation(0);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->active, 1);
    EXPECT_EQ(animation->mode, 7);
    EXPECT_EQ(animation->position[0], 1.5f);
    EXPECT_EQ(animation->position[1], -2.0f);
    EXPECT_EQ(animation->position[2], 3.25f);
    EXPECT_EQ(getEffectAnimation(1), nullptr);
    resetFieldEffects();
    EXPECT_EQ(getEffectAnimation(0), nullptr);
    // The getter returns null by now, so the mode is read from the block to show that the whole
    // record was cleared and not just its active byte.
    EXPECT_EQ(fieldEffectBlock().effectAnimation.mode, 0);
}

}  // namespace
