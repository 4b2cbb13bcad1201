// The growth, knowledge, library, alchemy-level and recipe kinds: round trips, stored bytes, the
// older library layout, defaults for what a block lacks and counted recipe lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/memory/byte_buffer.h"
#include "data/party/party_services.h"
#include "save/image/kinds_test_support.h"
#include "save/image/save_image.h"
#include "save/image/user_data_base.h"
#include "save/image/user_data_kinds.h"
#include "save/state/grow_state.h"
#include "save/state/library_state.h"
#include "save/state/mix_state.h"
#include "save/state/user_data_knowledge.h"
#include "save/state/user_data_party.h"
#include "testing/engine_heaps.h"

namespace {

// Offset of the first byte after "key" and its terminator, searched from offset 32; 0 when absent.
std::uint32_t growthLibraryKindsTestFind(const ByteBuffer& image, const char* key) {
    // What follows the returned offset depends on how the value was written: an array begins with
    // a 4-byte big-endian length, a raw value begins at once.
    const std::uint8_t* data = image.getData();
    // Counting the terminator stops a longer key that merely begins with this text from matching;
    // a key that ends with it would still match.
    const std::size_t n = std::strlen(key) + 1;
    const std::uint8_t* end = data + image.getLength();
    const auto* keyBytes = reinterpret_cast<const std::uint8_t*>(key);
    const std::uint8_t* at = std::search(data + 32, end, keyBytes, keyBytes + n);
    return at == end ? 0 : static_cast<std::uint32_t>(at - data + n);
}

std::vector<std::uint8_t> growthLibraryKindsTestBytes(const ByteBuffer& image, std::uint32_t at,
                                                      std::uint32_t n) {
    return {image.getData() + at, image.getData() + at + n};
}

class GrowthLibraryKindsTest : public ::testing::Test {
protected:
    // The state under test is reached through free functions and outlives the fixture, so it is
    // cleared before and after a test; otherwise one test's values could satisfy the next one's
    // checks.
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
    static void resetAll() {
        resetGrow();
        resetKnowledge();
        resetLibrary();
        resetMixRecipes();
        std::memset(&userDataMix(), 0, sizeof(MixStateBlock));
    }

    void writeBlock(UserDataBase& kind) {
        ASSERT_TRUE(kinds_test::writeKindsImage(image, {&kind}));
        finishSaveImage(image);
    }
    void beginBlock(const char* key) {
        // The image is begun first, then the writer is bound to it, then the block opens. Each
        // call starts the shared image afresh, so one test can write several blocks in turn.
        ASSERT_TRUE(beginSaveImage(image, kUserImageSize));
        writer.bindForWrite(image);
        writer.beginBlock(key);
    }
    void finishBlock() {
        writer.endBlock();
        finishSaveImage(image);
    }

    // Members are destroyed in reverse order, so the 8 MiB of heaps declared first outlive the
    // image and the writer. SetUp and TearDown also run while they exist.
    z64test::ScopedEngineHeaps heaps{8u << 20};
    ByteBuffer image;
    SaveImageCursor writer;
};

// ---- "grow" ----

TEST_F(GrowthLibraryKindsTest, GrowthBoardsComeBackWholeWithPairsPerMember) {
    vantor::GrowthWords& grow = userDataPartyValues().grow;
    grow.entryLevel[0] = 3;
    grow.entryLevel[479] = -2;
    grow.entryMark[17] = 1;
    for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) {
        grow.usedPoints[i] = static_cast<std::int16_t>(100 + i);
        grow.earnedPoints[i] = static_cast<std::int16_t>(200 + i);
        grow.accumulator[i] = static_cast<std::int16_t>(2000 + i);
    }
    const vantor::GrowthWords saved = grow;
    UserDataGrow kind;
    writeBlock(kind);
    // (used, earned) of member 0, then of member 1, each big-endian.
    const std::uint32_t pairs = growthLibraryKindsTestFind(image, "party_grow_data");
    // The first four bytes are the array's length: 9 members x 2 values x 2 bytes = 36. Used and
    // earned points are separate arrays in memory but alternate in the image.
    EXPECT_EQ(growthLibraryKindsTestBytes(image, pairs, 12),
              (std::vector<std::uint8_t>{0, 0, 0, 36, 0, 100, 0, 200, 0, 101, 0, 201}));

    resetGrow();
    EXPECT_EQ(readKindBlock(kind, image), KindReadResult::read);
    EXPECT_EQ(std::memcmp(&grow, &saved, sizeof saved), 0);
}

TEST_F(GrowthLibraryKindsTest, GrowthDefaultsForWhatIsNotRead) {
    vantor::GrowthWords& grow = userDataPartyValues().grow;
    // Eight bytes hold (7, 8) for member 0 and (9, 11) for member 1, and the experience array
    // covers member 0 alone; the level and mark sub-blocks are left out altogether.
    const std::int16_t twoPairs[4] = {7, 8, 9, 11};
    const std::int16_t oneExp[1] = {1500};
    beginBlock("grow");
    writer.writeNamedArray("party_grow_data", twoPairs, sizeof twoPairs, 2);
    writer.writeNamedArray("party_grow_exp", oneExp, sizeof oneExp, 2);
    finishBlock();
    std::fill(std::begin(grow.entryLevel), std::end(grow.entryLevel), std::int8_t{4});
    std::fill(std::begin(grow.entryMark), std::end(grow.entryMark), std::uint8_t{1});
    std::fill(std::begin(grow.usedPoints), std::end(grow.usedPoints), std::int16_t{5});
    std::fill(std::begin(grow.earnedPoints), std::end(grow.earnedPoints), std::int16_t{5});
    std::fill(std::begin(grow.accumulator), std::end(grow.accumulator), std::int16_t{5});

    UserDataGrow kind;
    EXPECT_EQ(readKindBlock(kind, image), KindReadResult::read);
    EXPECT_EQ(grow.entryLevel[0], 0);  // missing sub-blocks: new-game values
    EXPECT_EQ(grow.entryLevel[479], 0);
    EXPECT_EQ(grow.entryMark[200], 0);
    EXPECT_EQ(grow.usedPoints[0], 7);
    EXPECT_EQ(grow.earnedPoints[0], 8);
    EXPECT_EQ(grow.usedPoints[1], 9);
    EXPECT_EQ(grow.earnedPoints[1], 11);
    // Members past the end of the pair array start with 0 used and 10 earned points, so the
    // default is not simply zero.
    for (std::int32_t i = 2; i < vantor::kPartyMembers; ++i) {
        EXPECT_EQ(grow.usedPoints[i], 0) << i;
        EXPECT_EQ(grow.earnedPoints[i], 10) << i;
    }
    EXPECT_EQ(grow.accumulator[0], 1500);
    EXPECT_EQ(grow.accumulator[1], 0);
}

// ---- "knowledge" ----

TEST_F(GrowthLibraryKindsTest, KnowledgeComesBackAndAMissingArrayKeepsItsLevels) {
    KnowledgeBlock& k = userDataKnowledge();
    // One entry in each of the seven arrays, all with different values, so that an array read into
    // the wrong place fails the comparison.
    k.item[946] = 3;
    k.recipe[0] = 10;
    k.book[98] = 2;
    k.fieldMap[335] = 1;
    k.monster[176] = 7;
    k.potential[732] = 4;
    k.eff[1480] = 9;
    const KnowledgeBlock saved = k;
    UserDataKnowledge kind;
    writeBlock(kind);
    // The length 0x1724 is 5924 bytes, or 1481 elements of 4 bytes, which makes eff[1480] the last
    // one.
    const std::uint32_t eff = growthLibraryKindsTestFind(image, "eff");
    EXPECT_EQ(growthLibraryKindsTestBytes(image, eff, 4),
              (std::vector<std::uint8_t>{0, 0, 0x17, 0x24}));
    resetKnowledge();
    EXPECT_EQ(readKindBlock(kind, image), KindReadResult::read);
    EXPECT_EQ(std::memcmp(&k, &saved, sizeof saved), 0);

    // The second image is read over the state the first one left, with no reset between: item[946]
    // is still 3 and eff[1480] still 9 here, which lets the checks tell zeroing from keeping.
    beginBlock("knowledge");
    const std::int32_t items[2] = {5, 6};
    writer.writeNamedArray("item", items, sizeof items, 4);
    finishBlock();
    EXPECT_EQ(readKindBlock(kind, image), KindReadResult::read);
    EXPECT_EQ(k.item[0], 5);
    EXPECT_EQ(k.item[1], 6);
    EXPECT_EQ(k.item[946], 0);  // shorter array: the rest zero
    EXPECT_EQ(k.eff[1480], 9);  // missing array: kept
}

// ---- "library" ----

TEST_F(GrowthLibraryKindsTest, LibraryResetEmptiesBookmarksAndMarks) {
    setLibraryMark(0, 78, true);
    setLibraryMark(1, 65, true);
    EXPECT_TRUE(isLibraryMarkSet(0, 78));
    setLibraryMark(0, 79, true);  // outside the set
    EXPECT_FALSE(isLibraryMarkSet(0, 79));
    getLibraryClip(4)->value32 = 3;
    EXPECT_EQ(getLibraryClip(30), nullptr);
    resetLibrary();
    EXPECT_FALSE(isLibraryMarkSet(0, 78));
    EXPECT_FALSE(isLibraryMarkSet(1, 65));
    const LibraryClipRecord& clip = *getLibraryClip(4);
    EXPECT_EQ(clip.byte0, 255);
    EXPECT_EQ(clip.byte1, 255);
    EXPECT_EQ(clip.value16, -1);
    EXPECT_EQ(clip.value32, -1);
    EXPECT_EQ(clip.value64, -1);
}

TEST_F(GrowthLibraryKindsTest, LibraryBookmarksComeBackFieldByField) {
    LibraryClipRecord& first = *getLibraryClip(0);
    first = {1, 2, 0x0304, 0x05060708, 0x090a0b0c0d0e0f10};
    *getLibraryClip(29) = {9, 8, -7, -6, -5};
    const LibraryStateBlock saved = userDataLibrary();
    UserDataLibrary kind;
    writeBlock(kind);
    const std::uint32_t version = growthLibraryKindsTestFind(image, "saveVersion");
    // This value is stored as an array: the length 4 first, then the number 1. Its presence is
    // what separates this layout from the older one.
    EXPECT_EQ(growthLibraryKindsTestBytes(image, version, 8),
              (std::vector<std::uint8_t>{0, 0, 0, 4, 0, 0, 0, 1}));
    const std::uint32_t clips = growthLibraryKindsTestFind(image, "clipData");
    // Each field is an array of its own with a length in front: 1, 1, 2, 4 and 8 bytes of data
    // plus five 4-byte lengths give 36 bytes a record, against 16 in the older layout.
    const std::vector<std::uint8_t> record = {0, 0, 0, 1, 1, 0,  0,  0,  1,  2,  0,  0,
                                              0, 2, 3, 4, 0, 0,  0,  4,  5,  6,  7,  8,
                                              0, 0, 0, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(growthLibraryKindsTestBytes(image, clips, static_cast<std::uint32_t>(record.size())),
              record);

    resetLibrary();
    EXPECT_EQ(readKindBlock(kind, image), KindReadResult::read);
    EXPECT_EQ(std::memcmp(userDataLibrary().clipData, saved.clipData, sizeof saved.clipData), 0);
}

TEST_F(GrowthLibraryKindsTest, LibraryWithoutSaveVersionReadsTheOlderWholeArray) {
    // The older layout: one 480-byte array of 32-bit elements.
    std::vector<std::uint8_t> bytes(480, 0xee);
    // Read as the big-endian word 0x00112207, the first four bytes give byte0 from the lowest byte
    // (0x07), byte1 from the next (0x22) and value16 from the upper half (0x0011).
    const std::uint8_t firstRecord[16] = {0x00, 0x11, 0x22, 0x07,   // bytes 0..3 as one word
                                          0x01, 0x02, 0x03, 0x04,   // the 32-bit value
                                          0x00, 0x00, 0x00, 0x05,   // low word of the 64-bit one
                                          0x00, 0x00, 0x00, 0x06};  // its high word
    std::copy(std::begin(firstRecord), std::end(firstRecord), bytes.begin());
    beginBlock("library");
    writer.beginBlock("clipData");
    const std::uint32_t length = 480;
    // The length is written by hand as a 32-bit element and the data with element size 1, which
    // keeps the bytes in the order given above.
    writer.writeRaw(&length, 4, 4);
    writer.writeRaw(bytes.data(), 480, 1);
    writer.endBlock();
    finishBlock();

    UserDataLibrary kind;
    EXPECT_EQ(readKindBlock(kind, image), KindReadResult::read);
    const LibraryClipRecord& clip = *getLibraryClip(0);
    EXPECT_EQ(clip.byte0, 0x07);
    EXPECT_EQ(clip.byte1, 0x22);
    EXPECT_EQ(clip.value16, 0x0011);
    EXPECT_EQ(clip.value32, 0x01020304);
    EXPECT_EQ(clip.value64, 0x0000000600000005);
    EXPECT_EQ(getLibraryClip(29)->value32, static_cast<std::int32_t>(0xeeeeeeee));
}

// ---- "mix_lv" and "mix_recipe" ----

TEST_F(GrowthLibraryKindsTest, AlchemyLevelAndExperienceOfTheFirstEntry) {
    MixStateBlock& mix = userDataMix();
    mix.mixLevel[0] = 23;
    mix.mixExp[0] = 45678;
    mix.mixLevel[1] = 9;
    UserDataMixLv kind;
    writeBlock(kind);
    EXPECT_EQ(growthLibraryKindsTestBytes(image, growthLibraryKindsTestFind(image, "m_lv"), 4),
              (std::vector<std::uint8_t>{0, 0, 0, 23}));
    mix.mixLevel[0] = 1;
    mix.mixExp[0] = 0;
    mix.mixLevel[1] = 2;
    EXPECT_EQ(readKindBlock(kind, image), KindReadResult::read);
    EXPECT_EQ(mix.mixLevel[0], 23);
    EXPECT_EQ(mix.mixExp[0], 45678);
    EXPECT_EQ(mix.mixLevel[1], 2);  // not saved

    beginBlock("mix_lv");
    const std::int32_t exp = 5;
    writer.writeNamedRaw("m_exp", &exp, 4, 4);
    finishBlock();
    EXPECT_EQ(readKindBlock(kind, image), KindReadResult::read);
    EXPECT_EQ(mix.mixLevel[0], 23);  // missing: kept
    EXPECT_EQ(mix.mixExp[0], 5);
}

TEST_F(GrowthLibraryKindsTest, RecipeDiscoveriesAndTutorialsComeBackWhole) {
    // Seven bytes have room for 56 marks, lowest bit first: mark 0 is bit 0 of byte 0 (0x01) and
    // mark 55 is bit 7 of byte 6 (0x80).
    setMixTutorialSeen(0, true);
    setMixTutorialSeen(55, true);
    MixStateBlock& mix = userDataMix();
    mix.recipeEffectFound[0][0] = 1;
    mix.recipeEffectFound[737][9] = 99;
    const MixStateBlock saved = mix;
    UserDataMixRecipe kind;
    writeBlock(kind);
    const std::uint32_t tutorial = growthLibraryKindsTestFind(image, "mix_tutorial");
    // The 7 bytes of marks, then the raw count 738 outside any sub-block.
    EXPECT_EQ(growthLibraryKindsTestBytes(image, tutorial, 15),
              (std::vector<std::uint8_t>{0, 0, 0, 7, 1, 0, 0, 0, 0, 0, 0x80, 0, 0, 2, 0xe2}));
    resetMixRecipes();
    EXPECT_EQ(readKindBlock(kind, image), KindReadResult::read);
    EXPECT_TRUE(isMixTutorialSeen(55));
    EXPECT_EQ(std::memcmp(&mix, &saved, sizeof saved), 0);
}

TEST_F(GrowthLibraryKindsTest, RecipeCountsReadSkipAndClear) {
    struct Case {
        std::int32_t count;
        std::int32_t arrays;  // arrays present after the count
        std::int32_t lastRead;
    };
    // The count decides which recipes are zeroed, the arrays present decide which are read. With a
    // count of 738 and 600 arrays, 0 to 599 are read, none is zeroed and 600 to 737 keep the
    // filler.
    const Case cases[] = {
        {800, 800, 737},         // 738 read, 62 passed over
        {500, 500, 499},         // 500 read, the rest 0
        {-5, 738, -1},           // no recipe read, all 0
        {0x7fffffff, 740, 737},  // the skipping stops at the block's end
        {738, 600, 599},         // arrays missing: those recipes keep their counts
    };
    MixStateBlock& mix = userDataMix();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        beginBlock("mix_recipe");
        writer.writeRaw(&c.count, 4, 4);
        for (std::int32_t r = 0; r < c.arrays; ++r) {
            // The first byte runs from 1 to 200, so it is never 0 and fits a byte. For r = 49 it
            // equals the filler 50; the 2 in the last byte still proves that the array was read.
            const std::uint8_t found[10] = {
                static_cast<std::uint8_t>(r % 200 + 1), 0, 0, 0, 0, 0, 0, 0, 0, 2};
            writer.writeArray(found, sizeof found, 1);
        }
        finishBlock();
        for (auto& found : mix.recipeEffectFound) std::fill(std::begin(found), std::end(found), 50);

        UserDataMixRecipe kind;
        EXPECT_EQ(readKindBlock(kind, image), KindReadResult::read);
        // Clamping turns the count into the first zeroed recipe: -5 gives 0, so all are cleared;
        // 500 gives 500; 800 gives 738, so none is.
        const std::int32_t cleared = std::clamp(c.count, 0, kMixRecipes);
        for (std::int32_t r = 0; r < kMixRecipes; ++r) {
            const std::uint8_t first = mix.recipeEffectFound[r][0];
            // Being read is tested first, then being past the count; what remains is a recipe that
            // was counted but had no array.
            if (r <= c.lastRead) {
                ASSERT_EQ(first, r % 200 + 1) << r;
                ASSERT_EQ(mix.recipeEffectFound[r][9], 2) << r;
            } else if (r >= cleared) {
                ASSERT_EQ(first, 0) << r;
            } else {
                ASSERT_EQ(first, 50) << r;
            }
        }
    }
}

}  // namespace
