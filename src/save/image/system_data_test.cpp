// The system data: its block's exact layout and size, reading short, long and missing items, the
// defaults from the costume tables, the costume accessors, the clear-data gate of the events
// ever run, and the merge of a playthrough's unlocks.
#include "save/image/system_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/memory/byte_buffer.h"
#include "save/image/save_image.h"
#include "save/image/system_data_services.h"
#include "save/image/user_data_base.h"
#include "save/image/user_data_kinds.h"
#include "save/state/event_state.h"
#include "save/state/mix_state.h"
#include "save/state/party_accessors.h"
#include "save/state/recipe_idea_copy.h"
#include "save/state/unlock_sets.h"
#include "save/state/user_data_knowledge.h"
#include "save/state/user_data_party.h"
#include "testing/engine_heaps.h"

namespace {

// Block sizes in the image are little-endian, unlike the values and array lengths, which
// sysTestBe32 reads. Building the number from bytes works on any host.
std::uint32_t sysTestLe32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

std::uint32_t sysTestBe32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
}

// The offset of the sibling block with the key among the blocks from 'at' up to 'end'; 0 when
// none has it.
std::uint32_t sysTestFind(const std::uint8_t* data, std::uint32_t at, std::uint32_t end,
                          const char* key) {
    // Stops unless a full 4-byte size still fits before the end.
    while (at + 4 <= end) {
        const std::uint32_t size = sysTestLe32(data + at);
        // A size of 0 would never advance the offset, so the search ends there instead of looping
        // for good.
        if (size == 0) break;
        if (std::strcmp(reinterpret_cast<const char*>(data + at + 4), key) == 0) return at;
        // A block's size counts its own size field and key, so adding it lands on the next
        // sibling; nested blocks are stepped over unseen.
        at += size;
    }
    // 0 can stand for not found because no block starts there: the first one follows the 32-byte
    // header.
    return 0;
}

// The first item of a block: after its size and its key.
std::uint32_t sysTestBody(const std::uint8_t* data, std::uint32_t block) {
    // For the block at 32 with the key "system_data" this is 32 + 4 + 11 + 1 = 48, the last 1
    // being the key's terminating zero.
    return block + 4 +
           static_cast<std::uint32_t>(
               std::strlen(reinterpret_cast<const char*>(data + block + 4))) +
           1;
}

// Costume tables for a test: records and slots as set.
class SysTestCostumes : public SystemDataServices {
public:
    bool costumeRecordField(std::int32_t index, std::int32_t& field) override {
        // Clearing the vector makes every record missing, which is how a test turns the costume
        // table off.
        if (index < 0 || index >= static_cast<std::int32_t>(costumes.size())) return false;
        field = costumes[static_cast<std::size_t>(index)];
        return true;
    }
    bool headAccessoryRecordField(std::int32_t index, std::int32_t& field) override {
        if (index != 0 || !hasHead) return false;
        field = head;
        return true;
    }
    bool faceAccessoryRecordField(std::int32_t index, std::int32_t& field) override {
        if (index != 0 || !hasFace) return false;
        field = face;
        return true;
    }
    bool charaCostumeRecord(std::int32_t index, CharaCostumeDefaults& record) override {
        if (index != 0 || !hasChara) return false;
        record = chara;
        return true;
    }
    // Only the character of the costume record has a slot, and it is slot 0; with the values below
    // that is character 7.
    std::int32_t costumeSlotOf(std::int32_t character) override {
        return character == chara.character ? 0 : -1;
    }

    // With 0 meaning owned, the first three give the flags 1, 0, 1. The fourth is also 0, so its
    // flag would turn 1 if the defaults asked for more than three.
    std::vector<std::int32_t> costumes = {0, 1, 0, 0};  // the fourth is past the three tested
    bool hasHead = true;
    std::int32_t head = 0;
    bool hasFace = true;
    // Not 0, so the face accessory record exists but is not owned from the start.
    std::int32_t face = 3;
    bool hasChara = true;
    // Character 7 wearing costume 2, head accessory 5 and face accessory 6: different numbers, so
    // a mix-up of the three fields would show.
    CharaCostumeDefaults chara{7, 2, 5, 6};
};

// The record and the playthrough's state are process-wide, so each test starts and ends with them
// reset, and the party's joined flags are put back as they were found.
class SystemDataTest : public ::testing::Test {
protected:
    SystemDataTest() {
        // Saved first, because resetSysTestPlaythrough below clears these flags.
        for (std::int32_t m = 0; m < kSystemPartyCount; ++m) joined[m] = getPartyData(m)->joined;
        setSystemDataServices(nullptr);
        ensureSystemDataDefaults();  // so that no kind built here resets the record
        // Needed besides the call above, which does nothing from the second test on; this one
        // clears the record for every test.
        setSystemDataDefaults();
        resetSysTestPlaythrough();
    }
    ~SystemDataTest() override {
        // Must come before the defaults are set again: a test's own services are local to its body
        // and already destroyed here, and setSystemDataDefaults asks the installed ones.
        setSystemDataServices(nullptr);
        resetSysTestPlaythrough();
        setSystemDataDefaults();
        for (std::int32_t m = 0; m < kSystemPartyCount; ++m) getPartyData(m)->joined = joined[m];
    }

    // Clears each source that mergeUnlocksIntoSystemData reads, so a merge right after it finds
    // nothing to raise.
    static void resetSysTestPlaythrough() {
        resetUnlockSets();
        std::memset(eventProgress().execFlag, 0, sizeof(eventProgress().execFlag));
        std::memset(eventProgress().eventFlag, 0, sizeof(eventProgress().eventFlag));
        resetKnowledge();
        std::memset(&userDataRecipeIdea(), 0, sizeof(RecipeIdeaCopy));
        std::memset(userDataMix().recipeEffectFound, 0, sizeof(userDataMix().recipeEffectFound));
        for (std::int32_t m = 0; m < kSystemPartyCount; ++m) getPartyData(m)->joined = 0;
    }

    // The system data's block alone after the header.
    void writeBlock() {
        // A new kind for each call; its constructor leaves the record alone because the defaults
        // have already been set in this run.
        SystemData kind;
        // A failed ASSERT leaves only this helper, so the calling test goes on and its own checks
        // then fail.
        ASSERT_TRUE(beginSaveImage(image, kSystemImageSize));
        ASSERT_TRUE(writeKindBlock(kind, image));
    }
    // Reads the image held by the fixture, which a test may have edited in between.
    KindReadResult readBlock() {
        SystemData kind;
        return readKindBlock(kind, image);
    }
    const std::uint8_t* bytes() const { return image.getData(); }
    // The first element byte of a top-level named array of the block, and its stored length.
    std::uint32_t arrayAt(const char* key, std::uint32_t* length = nullptr) const {
        // The block starts at 32 and its size includes itself, so this is the offset just past its
        // last byte.
        const std::uint32_t end = 32 + sysTestLe32(bytes() + 32);
        const std::uint32_t block = sysTestFind(bytes(), sysTestBody(bytes(), 32), end, key);
        // An EXPECT, since the fatal ASSERT forms cannot be used in a function that returns a
        // value.
        EXPECT_NE(block, 0u) << key;
        const std::uint32_t body = sysTestBody(bytes(), block);
        if (length) *length = sysTestBe32(bytes() + body);
        // Steps over the 4-byte big-endian length to the first element.
        return body + 4;
    }

    // Declared before the image, so it is destroyed after it.
    z64test::ScopedEngineHeaps heaps{8u << 20};
    ByteBuffer image;
    std::uint8_t joined[kSystemPartyCount] = {};
};

TEST_F(SystemDataTest, AFreshRecordWritesItsExactBlock) {
    writeBlock();
    // The exact total: any added, dropped or resized item changes this number.
    EXPECT_EQ(sysTestLe32(bytes() + 32), 37251u);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes() + 36), "system_data");
    // The first item: "ipu" as a named array of 25 zero bytes.
    const std::uint8_t ipuHead[] = {37, 0, 0, 0, 'i', 'p', 'u', 0, 0, 0, 0, 25};
    // 37 is 4 for the size, 4 for "ipu" and its zero, 4 for the length and 25 for the data. The
    // size has its low byte first, the length its low byte last.
    EXPECT_EQ(std::memcmp(bytes() + 48, ipuHead, sizeof ipuHead), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes() + 60, bytes() + 85),
              std::vector<std::uint8_t>(25, 0));

    std::uint32_t length = 0;
    const std::uint32_t party = arrayAt("party", &length);
    // Nine members of 4 bytes each.
    ASSERT_EQ(length, 36u);
    for (std::uint32_t m = 0; m < 9; ++m)
        EXPECT_EQ(sysTestBe32(bytes() + party + 4 * m), m == 0 ? 1u : 0u) << m;

    // The expected lengths are bytes, not elements: 1315 events of 4 bytes make 5260, 947 items
    // make 3788, and 8 slots make 32.
    const struct {
        const char* key;
        std::uint32_t length;
    } sizes[] = {{"bgm", 27},           {"movie", 2},           {"buc", 1},
                 {"eventData", 5260},   {"eventFlag", 604},     {"item", 3788},
                 {"eff", 5924},         {"costumeFlag", 64},    {"accFaceFlag", 32},
                 {"newCostumeFlag", 1}, {"currentAccFace", 32}, {"openCostume", 1}};
    for (const auto& s : sizes) {
        arrayAt(s.key, &length);
        EXPECT_EQ(length, s.length) << s.key;
    }

    // "m_recipeData": the raw count 738, then 738 arrays of 10 bytes.
    const std::uint32_t end = 32 + 37251;
    const std::uint32_t recipes =
        sysTestFind(bytes(), sysTestBody(bytes(), 32), end, "m_recipeData");
    ASSERT_NE(recipes, 0u);
    // The size, the key with its zero (13), the count, then 738 rows of a 4-byte length and 10
    // bytes.
    EXPECT_EQ(sysTestLe32(bytes() + recipes), 4u + 13u + 4u + 738u * 14u);
    EXPECT_EQ(sysTestBe32(bytes() + sysTestBody(bytes(), recipes)), 738u);
}

TEST_F(SystemDataTest, TheSystemImageHoldsBothBlocksAndZerosAfterThem) {
    const UserDataKindList kinds = createSystemKindList();
    ASSERT_EQ(kinds.size(), kSystemKindCount);
    ASSERT_TRUE(writeSaveImage(kinds, image, kSystemImageSize));
    ASSERT_EQ(image.getLength(), kSystemImageSize);
    EXPECT_EQ(sysTestLe32(bytes() + 32), 37251u);
    // The second block starts directly where the first ends, at 32 + 37251 = 37283.
    EXPECT_EQ(sysTestLe32(bytes() + 32 + 37251), 56u);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes() + 32 + 37251 + 4), "option");
    std::uint32_t nonZero = 0;
    // 37283 + 56 = 37339 is the first byte after both blocks; from there to the image's end all
    // must be 0.
    for (std::uint32_t i = 37339; i < kSystemImageSize; ++i) nonZero += bytes()[i] != 0;
    EXPECT_EQ(nonZero, 0u);
}

TEST_F(SystemDataTest, EverythingComesBackAfterAWriteAndARead) {
    SystemDataRecord& d = systemDataRecord();
    auto* raw = reinterpret_cast<std::uint8_t*>(&d);
    // Fills every byte of the record with a pattern that differs between neighbours and repeats
    // only after 256 bytes, so a swapped or shifted field does not go unnoticed.
    for (std::size_t i = 0; i < sizeof d; ++i) raw[i] = static_cast<std::uint8_t>(i * 7 + 3);
    // A copy taken before the reset below, because d refers to the live record.
    const SystemDataRecord before = d;

    writeBlock();
    // Bits past the sets' sizes are written as 0.
    EXPECT_EQ(bytes()[arrayAt("ipu") + 24], before.ipu[24] & 0x1F);
    EXPECT_EQ(bytes()[arrayAt("buc")], before.buc[0] & 0x01);
    const std::vector<std::uint8_t> first(bytes(), bytes() + image.getLength());
    // Wipes the record so that the values checked below can only have come from the image.
    setSystemDataDefaults();
    EXPECT_EQ(readBlock(), KindReadResult::read);
    writeBlock();
    // Writing again must give the same bytes, which covers the items that are not compared one by
    // one below.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes(), bytes() + image.getLength()), first);

    EXPECT_EQ(std::memcmp(d.eventData, before.eventData, sizeof d.eventData), 0);
    EXPECT_EQ(std::memcmp(d.ideaBonusParam, before.ideaBonusParam, sizeof d.ideaBonusParam), 0);
    EXPECT_EQ(
        std::memcmp(d.recipeEffectFound, before.recipeEffectFound, sizeof d.recipeEffectFound), 0);
    EXPECT_EQ(std::memcmp(d.currentAccFace, before.currentAccFace, sizeof d.currentAccFace), 0);
    EXPECT_EQ(d.clearDataSaved, before.clearDataSaved);
    EXPECT_EQ(d.flagReserved, before.flagReserved);
    EXPECT_EQ(d.clearReserved[1], before.clearReserved[1]);
    EXPECT_EQ(d.newCostumeFlag, before.newCostumeFlag);
    EXPECT_EQ(d.openCostume, before.openCostume);
    EXPECT_EQ(d.ipu[24], before.ipu[24] & 0x1F);
    // 213 bits leave 5 in byte 26, and the 11 movie bits on the next line leave 3 in byte 1.
    EXPECT_EQ(d.bgm[26], before.bgm[26] & 0x1F);
    EXPECT_EQ(d.movie[1], before.movie[1] & 0x07);
    EXPECT_EQ(d.buc[0], before.buc[0] & 0x01);
    EXPECT_EQ(d.ipu[0], before.ipu[0]);
}

TEST_F(SystemDataTest, PictureBitsBeyondTheSetAreNeitherMergedNorRead) {
    // 0xF0 sets bits 4 to 7 of byte 24; only bit 4, number 196, belongs to the set, so 0x10 is
    // what remains.
    unlockSetsBlock().ipu[24] = 0xF0;  // bit 196 and three bits past the 197
    EXPECT_TRUE(mergeUnlocksIntoSystemData());
    writeBlock();
    EXPECT_EQ(bytes()[arrayAt("ipu") + 24], 0x10);

    // A stored byte with the high bits set reads without them.
    image.getData()[arrayAt("ipu") + 24] = 0xFF;
    image.getData()[arrayAt("movie") + 1] = 0xFF;
    EXPECT_EQ(readBlock(), KindReadResult::read);
    EXPECT_EQ(systemDataRecord().ipu[24], 0x1F);
    EXPECT_EQ(systemDataRecord().movie[1], 0x07);
}

// A system-data block written by hand: some items, each as the test gives.
class SysTestHandBlock : public UserDataBase {
public:
    // The same key as the real kind, so readBlock finds this block and treats it as system data.
    const char* keyName() const override { return "system_data"; }
    void write() override { body(*this); }
    bool read() override { return true; }
    // A plain function pointer, so only lambdas without captures fit. It must be set before the
    // block is written.
    void (*body)(SaveImageCursor&) = nullptr;
};

TEST_F(SystemDataTest, RecipeRecordCountsAreCutPaddedAndNeverOverrun) {
    struct Case {
        const char* name;
        std::uint32_t count;    // the stored count
        std::uint32_t written;  // the arrays actually present
    };
    // Static because the lambda below may not capture anything, yet needs the values of the
    // current case.
    static std::uint32_t s_written = 0;
    static std::uint32_t s_count = 0;
    // The count and the arrays really present differ on purpose in two cases, to show that the
    // reader trusts neither a huge nor a negative count.
    const Case cases[] = {{"more", 740, 740},
                          {"fewer", 5, 5},
                          {"a huge count over three arrays", 0x7FFFFFFFu, 3},
                          {"a negative count", 0xFFFFFFFFu, 3},
                          {"exact", 738, 738}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_written = c.written;
        s_count = c.count;
        SysTestHandBlock hand;
        hand.body = [](SaveImageCursor& w) {
            w.beginBlock("m_recipeData");
            w.writeRaw(&s_count, 4, 4);
            for (std::uint32_t r = 0; r < s_written; ++r) {
                std::uint8_t record[10] = {};
                for (std::uint8_t s = 0; s < 10; ++s)
                    record[s] = static_cast<std::uint8_t>(r % 200 + s + 1);
                w.writeArray(record, 10, 1);
            }
            w.endBlock();
            // An item written after the recipes. Reading it correctly shows that the reader left
            // "m_recipeData" at the right place despite the odd counts.
            std::uint8_t owned[64] = {};
            owned[63] = 9;
            owned[1] = 4;
            w.writeNamedArray("costumeFlag", owned, 64, 1);
        };
        ASSERT_TRUE(beginSaveImage(image, kSystemImageSize));
        ASSERT_TRUE(writeKindBlock(hand, image));
        // A value no row writes, so a row that was neither read nor cleared would stand out.
        std::memset(systemDataRecord().recipeEffectFound, 0xEE,
                    sizeof(systemDataRecord().recipeEffectFound));

        EXPECT_EQ(readBlock(), KindReadResult::read);
        // A count above 0x7FFFFFFF is negative once read as signed and keeps no row. Otherwise the
        // rows present decide, up to 738: 740 keeps 738, and the huge count keeps its 3.
        const std::uint32_t kept = c.count > 0x7FFFFFFFu ? 0 : std::min(c.written, 738u);
        for (std::uint32_t r = 0; r < 738; ++r) {
            const std::uint8_t want = r < kept ? static_cast<std::uint8_t>(r % 200 + 1) : 0;
            ASSERT_EQ(systemDataRecord().recipeEffectFound[r][0], want) << r;
            // Slot 9 is checked as well as slot 0, to see that a row arrives over its full width.
            ASSERT_EQ(systemDataRecord().recipeEffectFound[r][9],
                      r < kept ? static_cast<std::uint8_t>(want + 9) : 0)
                << r;
        }
        EXPECT_EQ(getCostumeFlag(1), 4);
        EXPECT_EQ(getCostumeFlag(63), 9);
        EXPECT_EQ(getCostumeFlag(0), 0);
    }
}

TEST_F(SystemDataTest, MissingItemsStayShortOnesAreZeroFilledAndTheFlagsAreRead) {
    // These values are set before the read, so the checks can tell an untouched item from one that
    // was replaced or zeroed.
    SystemDataRecord& d = systemDataRecord();
    d.item[0] = 11;
    d.item[946] = 12;
    d.eventFlag[150] = 13;
    d.ideaRecipeState[3] = 14;
    d.ipu[0] = 0x05;
    d.flagReserved = 7;
    d.clearReserved[1] = 8;

    SysTestHandBlock hand;
    hand.body = [](SaveImageCursor& w) {
        // One byte where the set has 27, and below two items where the record has 947.
        const std::uint8_t bgm[1] = {0x81};
        w.writeNamedArray("bgm", bgm, 1, 1);
        const std::int32_t items[2] = {21, 22};
        w.writeNamedArray("item", items, sizeof items, 4);
        const std::uint8_t flag[2] = {1, 3};
        // Holds the two flag bytes but no "CLEAR" block inside.
        w.beginBlock("FLAG");
        w.writeRaw(flag, 2, 1);
        w.endBlock();
    };
    ASSERT_TRUE(beginSaveImage(image, kSystemImageSize));
    ASSERT_TRUE(writeKindBlock(hand, image));
    EXPECT_EQ(readBlock(), KindReadResult::read);

    EXPECT_EQ(d.ipu[0], 0x05);  // no "ipu": unchanged
    EXPECT_EQ(d.bgm[0], 0x81);  // a short set: the rest cleared
    EXPECT_EQ(d.item[0], 21);   // a short array: the rest zeroed
    EXPECT_EQ(d.item[1], 22);
    EXPECT_EQ(d.item[946], 0);
    EXPECT_EQ(d.eventFlag[150], 13);      // missing: unchanged
    EXPECT_EQ(d.ideaRecipeState[3], 14);  // no "recipeIdea": unchanged
    EXPECT_TRUE(isClearDataSaved());
    EXPECT_EQ(d.flagReserved, 3);
    EXPECT_EQ(d.clearReserved[1], 8);  // no "CLEAR": unchanged
    // There is no "party" in the block either, so the default from the fixture remains.
    EXPECT_EQ(d.party[0], 1);
}

TEST_F(SystemDataTest, DefaultsComeFromTheCostumeTables) {
    SysTestCostumes costumes;
    setSystemDataServices(&costumes);
    // A leftover value, to show that setting the defaults also clears what was there.
    systemDataRecord().eventData[3] = 1;
    setSystemDataDefaults();

    const SystemDataRecord& d = systemDataRecord();
    EXPECT_EQ(d.eventData[3], 0);
    EXPECT_EQ(std::vector<std::int32_t>(d.party, d.party + 9),
              (std::vector<std::int32_t>{1, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Flag 3 stays 0 although its record's field is 0, because just the first three records are
    // asked.
    EXPECT_EQ(std::vector<int>(d.costumeFlag, d.costumeFlag + 4), (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(d.accHeadFlag[0], 1);
    EXPECT_EQ(d.accFaceFlag[0], 0);  // its first field is not 0
    // The three values come from the character costume record and land in slot 0.
    EXPECT_EQ(d.currentCostume[0], 2);
    EXPECT_EQ(d.currentAccHead[0], 5);
    EXPECT_EQ(d.currentAccFace[0], 6);

    // Without records nothing is owned or worn.
    costumes.costumes.clear();
    costumes.hasHead = false;
    costumes.hasChara = false;
    // The installed object is changed in place, so setting the defaults again sees the emptied
    // tables without a new installation.
    setSystemDataDefaults();
    EXPECT_EQ(d.costumeFlag[0] + d.accHeadFlag[0] + d.currentCostume[0] + d.currentAccHead[0], 0);
    EXPECT_EQ(d.party[0], 1);
}

TEST_F(SystemDataTest, CostumeAccessorsGoThroughTheCharactersSlot) {
    SysTestCostumes costumes;
    setSystemDataServices(&costumes);
    // Written through character 7 and read back through slot 0, so the mapping between the two is
    // tested and not just a matching pair of accessors.
    setCurrentCostume(7, 40);
    setCurrentAccHead(7, 41);
    setCurrentAccFace(7, 42);
    EXPECT_EQ(getSlotCostume(0), 40);
    EXPECT_EQ(getCurrentAccHead(7), 41);
    EXPECT_EQ(getCurrentAccFace(7), 42);
    // A character without a slot reads 0 and changes nothing.
    setCurrentCostume(3, 50);
    EXPECT_EQ(getCurrentCostume(3), 0);
    EXPECT_EQ(getSlotCostume(0), 40);
    // Indices outside their arrays.
    setSlotCostume(8, 1);
    setCostumeFlag(64, 1);
    setAccFaceFlag(32, 1);
    EXPECT_EQ(getSlotCostume(8) + getSlotCostume(-1) + getCostumeFlag(64) + getAccFaceFlag(32) +
                  getAccHeadFlag(-1),
              0);
    // The last valid index still works, so the limits are not one too small.
    setAccFaceFlag(31, 1);
    EXPECT_EQ(getAccFaceFlag(31), 1);
    setCostumeOpen(1);
    EXPECT_EQ(isCostumeOpen(), 1);
}

TEST_F(SystemDataTest, EventsEverRunCountOnlyOnceClearDataWasSaved) {
    // The first and the last event, to cover both ends of the range.
    systemDataRecord().eventData[0] = 1;
    systemDataRecord().eventData[1314] = 1;
    // All three are false although two are recorded, because no clear data has been saved yet.
    for (std::int32_t e : {0, 1, 1314}) EXPECT_FALSE(wasEventEverExecuted(e)) << e;
    setClearDataSaved(true);
    EXPECT_TRUE(wasEventEverExecuted(0));
    // Event 1 was not recorded, so opening the gate alone does not make an event count as run.
    EXPECT_FALSE(wasEventEverExecuted(1));
    EXPECT_TRUE(wasEventEverExecuted(1314));
    EXPECT_FALSE(wasEventEverExecuted(1315));
    EXPECT_FALSE(wasEventEverExecuted(-1));
}

TEST_F(SystemDataTest, MergingRaisesEveryGroupOnceAndNeverLowers) {
    SystemDataRecord& d = systemDataRecord();
    // 0x31 sets bits 208, 212 and 213. The set ends at 212, so 0x11 is merged.
    unlockSetsBlock().bgm[26] = 0x31;  // bit 212 and one past the set
    unlockSetsBlock().buc[0] = 0x03;
    // Most of the entries below use the last index of their array, so a count that is one too
    // small would miss them.
    eventProgress().execFlag[1314] = 1;
    eventProgress().eventFlag[150] = 9;
    eventProgress().eventFlag[3] = 2;
    d.eventFlag[3] = 6;  // higher already: kept
    userDataKnowledge().eff[1480] = 4;
    userDataKnowledge().book[98] = 1;
    d.item[5] = 3;
    // Lower than the 3 already in the record, so the merge must leave the 3.
    userDataKnowledge().item[5] = 2;
    userDataRecipeIdea().groupStates[4] = 1;
    userDataRecipeIdea().ideaStates[555] = 5;
    userDataRecipeIdea().bonusStates[504] = 2;
    userDataRecipeIdea().bonusParam[0] = 30;
    getPartyData(8)->joined = 1;
    userDataMix().recipeEffectFound[737][9] = 99;

    EXPECT_TRUE(mergeUnlocksIntoSystemData());
    EXPECT_EQ(d.bgm[26], 0x11);
    EXPECT_EQ(d.buc[0], 0x01);
    EXPECT_EQ(d.eventData[1314], 1);
    EXPECT_EQ(d.eventFlag[150], 9);
    EXPECT_EQ(d.eventFlag[3], 6);
    EXPECT_EQ(d.eff[1480], 4);
    EXPECT_EQ(d.book[98], 1);
    EXPECT_EQ(d.item[5], 3);
    EXPECT_EQ(d.ideaGroupState[4], 1);
    EXPECT_EQ(d.ideaRecipeState[555], 5);
    EXPECT_EQ(d.ideaBonusState[504], 2);
    EXPECT_EQ(d.ideaBonusParam[0], 30);
    EXPECT_EQ(d.party[8], 1);
    EXPECT_EQ(d.recipeEffectFound[737][9], 99);

    // The raw bytes of the whole record, so the comparison below also catches a change in a field
    // that no single check covers.
    const std::vector<std::uint8_t> after(reinterpret_cast<const std::uint8_t*>(&d),
                                          reinterpret_cast<const std::uint8_t*>(&d) + sizeof d);
    // The same playthrough again: everything has been reached already, so nothing counts as a
    // change.
    EXPECT_FALSE(mergeUnlocksIntoSystemData());
    EXPECT_EQ(std::memcmp(after.data(), &d, sizeof d), 0);

    // A lowered playthrough leaves the system data as it was.
    resetSysTestPlaythrough();
    EXPECT_FALSE(mergeUnlocksIntoSystemData());
    EXPECT_EQ(d.eff[1480], 4);
    // Each group on its own reports a change.
    userDataMix().recipeEffectFound[0][0] = 1;
    EXPECT_TRUE(mergeUnlocksIntoSystemData());
    // One more than the 30 merged before; an equal value would report no change.
    userDataRecipeIdea().bonusParam[0] = 31;
    EXPECT_TRUE(mergeUnlocksIntoSystemData());
    eventProgress().execFlag[0] = 1;
    EXPECT_TRUE(mergeUnlocksIntoSystemData());
}

TEST_F(SystemDataTest, OnlyTheFirstKindInTheRunSetsTheDefaults) {
    { SystemData first; }
    // Both values differ from the defaults, false and 1, so a second run of the defaults would be
    // noticed. The fixture has already used up the one run, so neither kind here may reset the
    // record.
    setClearDataSaved(true);
    systemDataRecord().party[0] = 0;
    { SystemData second; }
    EXPECT_TRUE(isClearDataSaved());
    EXPECT_EQ(systemDataRecord().party[0], 0);
}

}  // namespace
