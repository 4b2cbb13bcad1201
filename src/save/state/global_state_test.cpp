// The global block: the save point, the saturating totals, the synthesis uses held in 0..10,
// the named words and the new-game values.
#include "save/state/global_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

constexpr std::int32_t kGlobalTestMax = std::numeric_limits<std::int32_t>::max();

// The block is shared by the whole process, so each test starts from the new-game values and
// leaves them behind.
class GlobalStateTest : public ::testing::Test {
protected:
    void SetUp() override { resetGlobalBlock(); }
    void TearDown() override { resetGlobalBlock(); }
};

TEST_F(GlobalStateTest, NewGameValues) {
    // 55 is none of the expected values, so a word the reset missed would show.
    for (std::int32_t w = 0; w < kGlobalWords; ++w) setGlobalWord(w, 55);
    resetGlobalBlock();
    for (std::int32_t w = 0; w < kGlobalWords; ++w) {
        std::int32_t expected = 0;
        if (w == 0 || w == 1) expected = -1;
        if (w == 18) expected = 10;
        if (w == 19) expected = 1000;
        EXPECT_EQ(getGlobalWord(w), expected) << w;
    }
}

TEST_F(GlobalStateTest, SavePointsCopyTheirPositionAndKeepWordSix) {
    setGlobalWord(6, 4242);
    // The words differ from each other, so a shifted copy is noticed. 0x3F800000 holds the bits of
    // 1.0f, and the 99 in position word 5 must not arrive: global word 6 stays 4242.
    const SavePointPosition field{{12, 0x3F800000, 3, 4, 5, 99, 7}};
    storeFieldSavePoint(field);
    SavePoint point = loadSavePoint();
    const std::int32_t expectedField[8] = {0, 12, 0x3F800000, 3, 4, 5, 4242, 7};
    for (std::int32_t i = 0; i < 8; ++i) EXPECT_EQ(point.words[i], expectedField[i]) << i;

    const SavePointPosition other{{-1, 0, 0, 0, 0, 0, 9}};
    storeSavePointRecord(other);
    point = loadSavePoint();
    const std::int32_t expectedOther[8] = {1, -1, 0, 0, 0, 0, 4242, 9};
    for (std::int32_t i = 0; i < 8; ++i) EXPECT_EQ(point.words[i], expectedOther[i]) << i;
    EXPECT_EQ(getGlobalWord(8), 0);  // nothing beyond the record
}

TEST_F(GlobalStateTest, TotalsStayBetweenZeroAndTheLargestInt) {
    struct Case {
        std::int32_t word, start, delta, result;
    };
    // The rows cover a plain sum, both limits, and sums that do not fit in 32 bits, such as the
    // largest value added to itself. 7 - 7 reaches 0 exactly, without help from the clamp.
    const Case cases[] = {
        {8, 5, 3, 8},
        {8, kGlobalTestMax - 1, 5, kGlobalTestMax},
        {9, 10, -30, 0},
        {10, kGlobalTestMax, kGlobalTestMax, kGlobalTestMax},
        {11, 2, std::numeric_limits<std::int32_t>::min(), 0},
        {11, 7, -7, 0},
    };
    for (const Case& c : cases) {
        setGlobalWord(c.word, c.start);
        addGlobalTotal(c.word, c.delta);
        EXPECT_EQ(getGlobalWord(c.word), c.result) << c.word << " " << c.start << " " << c.delta;
    }
    // Only words 8..11 are totals.
    setGlobalWord(7, 1);
    // 7 and 12 are the neighbours of the accepted range, while -1 and 21 would lie outside the
    // array.
    setGlobalWord(12, 1);
    addGlobalTotal(7, 5);
    addGlobalTotal(12, 5);
    addGlobalTotal(-1, 5);
    addGlobalTotal(21, 5);
    EXPECT_EQ(getGlobalWord(7), 1);
    EXPECT_EQ(getGlobalWord(12), 1);

    setGlobalWord(8, 0);
    addBattleCount(4);
    // 4 - 10 stops at 0 and the shortfall is not remembered, so adding 3 afterwards gives 3 and
    // not -3.
    addBattleCount(-10);
    EXPECT_EQ(getBattleCount(), 0);
    addBattleCount(3);
    EXPECT_EQ(getBattleCount(), 3);
}

TEST_F(GlobalStateTest, FieldSynthesisUsesAreHeldBetweenZeroAndTen) {
    EXPECT_EQ(getFieldMixUses(), 10);
    addFieldMixUses(1);
    EXPECT_EQ(getFieldMixUses(), 10);
    // The use refused at the limit is lost, so 10 + 1 - 4 gives 6, not 7.
    addFieldMixUses(-4);
    EXPECT_EQ(getFieldMixUses(), 6);
    addFieldMixUses(-7);
    EXPECT_EQ(getFieldMixUses(), 0);
    addFieldMixUses(std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(getFieldMixUses(), 0);
    setFieldMixUses(10);
    // 10 plus the largest int overflows 32 bits; the result is still 10.
    addFieldMixUses(kGlobalTestMax);
    EXPECT_EQ(getFieldMixUses(), 10);
    EXPECT_EQ(getGlobalWord(kGlobalFieldMixUses), 10);
}

TEST_F(GlobalStateTest, NamedWordsAndWordsOutsideTheBlock) {
    setAwayFromCorvell(true);
    EXPECT_TRUE(isAwayFromCorvell());
    // Reading the raw word ties the named accessor to its number, which matters because the block
    // is saved by position.
    EXPECT_EQ(getGlobalWord(12), 1);
    setAwayFromCorvell(false);
    EXPECT_FALSE(isAwayFromCorvell());
    setWorkshopDepartureDay(57);
    EXPECT_EQ(getWorkshopDepartureDay(), 57);
    EXPECT_EQ(getGlobalWord(13), 57);
    setFieldEntryParam(-3);
    EXPECT_EQ(getFieldEntryParam(), -3);
    EXPECT_EQ(getGlobalWord(14), -3);
    setLastFieldEntryDay(321);
    EXPECT_EQ(getLastFieldEntryDay(), 321);
    EXPECT_EQ(getGlobalWord(16), 321);

    // 20 is the last valid word. The writes to 21 and -1 are dropped, and reading them gives 0,
    // not the 8.
    setGlobalWord(20, 8);
    setGlobalWord(21, 8);
    setGlobalWord(-1, 8);
    EXPECT_EQ(getGlobalWord(20), 8);
    EXPECT_EQ(getGlobalWord(21), 0);
    EXPECT_EQ(getGlobalWord(-1), 0);
}

}  // namespace
