// The item, explore-equipment and party kinds: round trips through an image, the stored byte
// layout, older layouts, and missing, short and over-long data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "app/memory/byte_buffer.h"
#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_records.h"
#include "data/party/party_member.h"
#include "data/party/party_services.h"
#include "save/image/kinds_test_support.h"
#include "save/image/save_image.h"
#include "save/image/user_data_base.h"
#include "save/image/user_data_kinds.h"
#include "save/state/user_data_item.h"
#include "save/state/user_data_party.h"
#include "testing/engine_heaps.h"

namespace {

using vantor::ItemInstance;

// Offset of the first byte after "key" and its terminator, searched from 'from'; 0 when absent.
std::uint32_t itemKindsTestFind(const ByteBuffer& image, const char* key, std::uint32_t from = 32) {
    // A key such as "Party" occurs once per member, so a search can go on from the previous hit:
    // the returned offset is a valid next 'from'.
    const std::uint8_t* data = image.getData();
    const std::size_t n = std::strlen(key) + 1;
    const std::uint8_t* end = data + image.getLength();
    const auto* keyBytes = reinterpret_cast<const std::uint8_t*>(key);
    const std::uint8_t* at = std::search(data + from, end, keyBytes, keyBytes + n);
    return at == end ? 0 : static_cast<std::uint32_t>(at - data + n);
}

std::vector<std::uint8_t> itemKindsTestBytes(const ByteBuffer& image, std::uint32_t at,
                                             std::uint32_t n) {
    // Nothing is checked here: at must come from a key that was found, and at + n must lie within
    // the image.
    return {image.getData() + at, image.getData() + at + n};
}

ItemInstance itemKindsTestUnit(std::int32_t id, std::int32_t serial, float quality) {
    // Traits and effects not set here stay at the empty value -1, which the item test sees as
    // stored 0xff bytes. The serials and ids with two different bytes reveal a missed swap.
    ItemInstance unit;
    unit.itemId = static_cast<std::int16_t>(id);
    unit.serial = static_cast<std::int16_t>(serial);
    unit.quality = quality;
    unit.traits[0] = 0x0123;
    unit.effects[3] = 0x0456;
    unit.size = 3;
    unit.shapeMask = 0xabcd;
    unit.count = 4;
    unit.word36 = -2;
    unit.strengthenBonus[0] = 5;
    unit.newSign = 1;
    return unit;
}

void itemKindsTestExpectSame(const ItemInstance& a, const ItemInstance& b, const char* where) {
    // The whole record is compared bit by bit, so quality must match exactly and a field added to
    // the record is covered without a change here.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << where;
}

// Effect 10 raises speed by 30 (action 336), effect 11 the basket by 20 (action 225).
class ItemKindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Destroying first gives a new item table even if one was left behind. TearDown works the
        // other way round: it resets the state while the services and the item data are still
        // there.
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        vantor::itemData().items.resize(947);
        std::vector<vantor::ItemEffectRecord>& effects = vantor::itemData().effects;
        effects.resize(12);
        effects[10].actTag = kExploreSpeedAction;
        effects[10].min_1 = effects[10].max_1 = 30;
        effects[11].actTag = kExploreBasketAction;
        effects[11].min_1 = effects[11].max_1 = 20;
        installPartySaveServices();
        resetItemBlock();
        resetPartyState();
    }
    void TearDown() override {
        resetItemBlock();
        resetPartyState();
        uninstallPartySaveServices();
        vantor::ItemData::destroy();
    }

    // Writes the kind's block into a fresh image.
    void writeBlock(UserDataBase& kind) {
        // A failed ASSERT leaves this helper but not the calling test, which would go on with an
        // unfinished image.
        ASSERT_TRUE(kinds_test::writeKindsImage(image, {&kind}));
        finishSaveImage(image);
    }
    // Starts a hand-written block 'key'; finishBlock ends it and pads the image.
    void beginBlock(const char* key) {
        // The writer is bound after the image has begun and before the block opens. Each call
        // starts the shared image again, which lets the loops below write one block per case.
        ASSERT_TRUE(beginSaveImage(image, kUserImageSize));
        writer.bindForWrite(image);
        writer.beginBlock(key);
    }
    void finishBlock() {
        writer.endBlock();
        finishSaveImage(image);
    }

    z64test::ScopedEngineHeaps heaps{8u << 20};
    ByteBuffer image;
    SaveImageCursor writer;
};

// ---- "item" ----

TEST_F(ItemKindsTest, ItemBlockComesBackWholeAndStoresFieldsBigEndian) {
    ItemStateBlock& state = userDataItem();
    state.basket[0] = itemKindsTestUnit(5, 0x0102, 1.5f);
    state.basket[1] = itemKindsTestUnit(6, 3, 77.0f);
    state.container[0] = itemKindsTestUnit(7, 4, 10.0f);
    state.container[0].count = 0;  // an empty stack: compacted away on reading
    state.container[1] = itemKindsTestUnit(8, 5, 20.0f);
    state.basketImportant[0] = itemKindsTestUnit(9, 6, 30.0f);
    state.containerImportant[0] = itemKindsTestUnit(10, 7, 40.0f);
    state.material[0] = itemKindsTestUnit(11, 8, 50.0f);
    state.tempContainer[0] = itemKindsTestUnit(12, 9, 60.0f);
    state.itemSerial = 1234;
    state.itemNewThreshold = 1000;
    vantor::itemBasket().setCapacity(75);
    // The container alone takes 5000 x 56 = 280000 bytes, so the copy goes on the heap instead of
    // the stack.
    const auto kept = std::make_unique<ItemStateBlock>(state);
    const ItemStateBlock& saved = *kept;

    UserDataItem kind;
    writeBlock(kind);
    // The records are left as they were.
    itemKindsTestExpectSame(state.basket[0], saved.basket[0], "after writing");

    const std::uint32_t version = itemKindsTestFind(image, "version");
    ASSERT_NE(version, 0u);
    EXPECT_EQ(itemKindsTestBytes(image, version, 2), (std::vector<std::uint8_t>{0x00, 0x02}));
    // The length checked below is 120 slots of 56 bytes: the whole basket is stored, empty slots
    // included.
    const std::uint32_t kago = itemKindsTestFind(image, "m_unitKago");
    ASSERT_NE(kago, 0u);
    EXPECT_EQ(itemKindsTestBytes(image, kago, 4),
              (std::vector<std::uint8_t>{0x00, 0x00, 0x1a, 0x40}));  // 6720 bytes
    // serial, id, quality 1.5, trait 0, traits 1..2, effects 0..2, effect 3, size, shape mask.
    const std::vector<std::uint8_t> head = {0x01, 0x02, 0x00, 0x05, 0x3f, 0xc0, 0x00, 0x00, 0x01,
                                            0x23, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                            0xff, 0xff, 0x04, 0x56, 0x00, 0x03, 0xab, 0xcd};
    // The 4 skips the array's length. Quality 1.5 is 0x3fc00000 and goes out as one 32-bit value,
    // while the ids and the mask are turned in pairs of bytes.
    EXPECT_EQ(itemKindsTestBytes(image, kago + 4, 26), head);
    // At offset 42 lies strengthenBonus[0], at 50 newSign; single bytes have no order to convert.
    EXPECT_EQ(image.getData()[kago + 4 + 42], 5);  // the byte fields as they lie
    EXPECT_EQ(image.getData()[kago + 4 + 50], 1);
    const std::uint32_t limit = itemKindsTestFind(image, "limitSize");
    EXPECT_EQ(itemKindsTestBytes(image, limit, 8),
              (std::vector<std::uint8_t>{0, 0, 0, 75, 0, 0, 0x13, 0x88}));
    const std::uint32_t id = itemKindsTestFind(image, "ID");
    EXPECT_EQ(itemKindsTestBytes(image, id, 4),
              (std::vector<std::uint8_t>{0x04, 0xd2, 0x03, 0xe8}));

    resetItemBlock();
    EXPECT_EQ(readKindBlock(kind, image), KindReadResult::read);
    itemKindsTestExpectSame(state.basket[0], saved.basket[0], "basket 0");
    itemKindsTestExpectSame(state.basket[1], saved.basket[1], "basket 1");
    // Slot 0 was stored with count 0, so the unit from slot 1 moves down and slot 1 becomes empty.
    itemKindsTestExpectSame(state.container[0], saved.container[1], "container, compacted");
    EXPECT_EQ(state.container[1].itemId, -1);
    itemKindsTestExpectSame(state.basketImportant[0], saved.basketImportant[0], "important");
    itemKindsTestExpectSame(state.containerImportant[0], saved.containerImportant[0], "c.imp.");
    itemKindsTestExpectSame(state.material[0], saved.material[0], "material");
    itemKindsTestExpectSame(state.tempContainer[0], saved.tempContainer[0], "temporary");
    EXPECT_EQ(state.basket[2].itemId, -1);
    EXPECT_EQ(state.itemSerial, 1234);
    EXPECT_EQ(state.itemNewThreshold, 1000);
    EXPECT_EQ(vantor::itemBasket().capacity(), 75);
    EXPECT_EQ(vantor::itemContainer().capacity(), 5000);
}

// A layout 1 unit as its writer stored it: the quality's halves exchanged, then the record
// written with 16-bit elements.
ItemInstance itemKindsTestLayout1(const ItemInstance& unit) {
    // For 123.25 = 0x42f68000, writing 16-bit elements alone would store 80 00 42 f6; with the
    // halves exchanged first the image has 42 f6 80 00. The work is done on a copy because the
    // test compares the result with the unconverted unit.
    ItemInstance copy = unit;
    copy.fixSavedByteOrder(2);
    return copy;
}

// A layout 1 block: no "version", 16-bit unit arrays, no "m_unitMaterial", a short container
// array and limitSize (80, 4000).
TEST_F(ItemKindsTest, OlderLayoutAndMissingOrShortData) {
    ItemStateBlock& state = userDataItem();
    // These stale units check the clearing: the block has no material list and a single basket
    // unit, yet no old unit may remain after the read.
    for (ItemInstance& unit : state.material) unit = itemKindsTestUnit(20, 1, 1.0f);
    state.basket[5] = itemKindsTestUnit(21, 1, 1.0f);
    vantor::itemContainer().setCapacity(100);

    const ItemInstance old = itemKindsTestUnit(300, 0x0203, 123.25f);
    const ItemInstance second = itemKindsTestUnit(301, 9, 2.0f);
    const ItemInstance storedOld = itemKindsTestLayout1(old);
    const ItemInstance storedSecond = itemKindsTestLayout1(second);
    beginBlock("item");
    writer.beginBlock("m_unitKago");
    // Just one unit of 56 bytes goes into the basket array, so the reader has to empty slots 1 to
    // 119 itself.
    writer.writeArray(&storedOld, sizeof storedOld, 2);
    writer.endBlock();
    // The container's array claims 5000 units but its sub-block ends inside the second.
    writer.beginBlock("m_unitContainer");
    // This is 5000 units x 56 bytes, but the sub-block then holds 76 bytes of data: one whole unit
    // and 20 bytes of the next. The reader has to go by the sub-block's end and not by this
    // length.
    const std::uint32_t claimed = 280000;
    writer.writeRaw(&claimed, 4, 4);
    writer.writeRaw(&storedSecond, sizeof storedSecond, 2);
    writer.writeRaw(&storedSecond, 20, 2);
    writer.endBlock();
    // The 80 is taken over for the basket; the container ends at 5000, neither the 4000 stored
    // here nor the 100 set before.
    const std::int32_t limits[2] = {80, 4000};
    writer.writeNamedRaw("limitSize", limits, sizeof limits, 4);
    finishBlock();

    // The fixture holds serial 0x0203, id 300 and quality 123.25 (0x42f68000) as 16-bit units.
    const std::uint32_t kago = itemKindsTestFind(image, "m_unitKago");
    EXPECT_EQ(itemKindsTestBytes(image, kago + 4, 8),
              (std::vector<std::uint8_t>{0x02, 0x03, 0x01, 0x2c, 0x42, 0xf6, 0x80, 0x00}));

    UserDataItem kind;
    EXPECT_EQ(readKindBlock(kind, image), KindReadResult::read);
    EXPECT_EQ(state.basket[0].quality, 123.25f);
    itemKindsTestExpectSame(state.basket[0], old, "layout 1 unit");
    for (std::int32_t i = 1; i < vantor::kBasketSlots; ++i) ASSERT_EQ(state.basket[i].itemId, -1);
    itemKindsTestExpectSame(state.container[0], second, "short array, whole unit");
    EXPECT_EQ(state.container[1].itemId, -1);  // the partial unit is cleared
    for (const ItemInstance& unit : state.material) ASSERT_EQ(unit.itemId, -1);
    EXPECT_EQ(vantor::itemBasket().capacity(), 80);
    EXPECT_EQ(vantor::itemContainer().capacity(), 5000);
}

// ---- "explore_equip" ----

TEST_F(ItemKindsTest, ExploreUnitsSetSpeedAndBasketCapacityWhenRead) {
    struct Case {
        const char* name;
        std::int32_t item;
        std::int16_t effect;
        bool present;
        float speed;
        std::int32_t basket;
    };
    // The base values are 100 percent and a basket of 60. A matching unit adds its effect sum: 60
    // + 20 = 80 or 100 + 30 = 130. The third case carries the speed effect on a different item and
    // changes nothing.
    const Case cases[] = {
        {"basket unit, effect-225 sum 20", kExploreBasketItem, 11, true, 100.0f, 80},
        {"speed unit, effect-336 sum 30", kExploreSpeedItem, 10, true, 130.0f, 60},
        {"another item", 5, 10, true, 100.0f, 60},
        {"no unit array", kExploreBasketItem, 11, false, 100.0f, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetItemBlock();
        ItemInstance units[kExploreUnits];
        units[2] = itemKindsTestUnit(c.item, 3, 50.0f);
        units[2].effects[0] = c.effect;
        // The helper puts 0x0456 in this slot, which is past the end of the twelve-entry effect
        // table; clearing it leaves effects[0] as the single effect.
        units[2].effects[3] = -1;
        beginBlock("explore_equip");
        const std::int16_t version = 2;
        writer.writeNamedRaw("version", &version, 2, 2);
        if (c.present) {
            // Stored with each field big-endian (the writer's own conversion).
            for (ItemInstance& unit : units) unit.fixSavedByteOrder(1);
            // Element size 1 stores the bytes untouched, since the units were converted
            // beforehand; a larger size would swap them a second time.
            writer.writeNamedArray("exploreItem", units, sizeof units, 1);
            // Converting a second time undoes the first, so the array is back in memory order.
            for (ItemInstance& unit : units) unit.fixSavedByteOrder(1);
        }
        finishBlock();

        *getExploreUnit(4) = itemKindsTestUnit(9, 1, 1.0f);
        // The stale unit in slot 4 and the speed of 76 match no expected result, so both must be
        // replaced by the read, even when the block has no unit array.
        setExploreSpeedPercent(76.0f);
        UserDataExploreEquip kind;
        EXPECT_EQ(readKindBlock(kind, image), KindReadResult::read);
        EXPECT_EQ(exploreSpeedPercent(), c.speed);
        EXPECT_EQ(vantor::itemBasket().capacity(), c.basket);
        EXPECT_EQ(getExploreUnit(4)->itemId, -1);
        EXPECT_EQ(getExploreUnit(2)->itemId, c.present ? c.item : -1);
    }
}

TEST_F(ItemKindsTest, ExploreUnitsComeBackWhole) {
    *getExploreUnit(0) = itemKindsTestUnit(40, 11, 33.5f);
    *getExploreUnit(4) = itemKindsTestUnit(41, 12, 44.5f);
    const ItemInstance first = *getExploreUnit(0);
    const ItemInstance last = *getExploreUnit(4);
    UserDataExploreEquip kind;
    writeBlock(kind);
    resetExploreEquipment();
    EXPECT_EQ(readKindBlock(kind, image), KindReadResult::read);
    itemKindsTestExpectSame(*getExploreUnit(0), first, "unit 0");
    itemKindsTestExpectSame(*getExploreUnit(4), last, "unit 4");
    EXPECT_EQ(getExploreUnit(1)->itemId, -1);
}

// ---- "party" ----

void itemKindsTestExpectSameMember(const vantor::PartyMember& a, const vantor::PartyMember& b,
                                   std::int32_t i) {
    // Fields are compared one at a time so that a failure names the field, and the trace adds the
    // member's number. The two arrays go through memcmp over their full size.
    SCOPED_TRACE(i);
    EXPECT_EQ(a.index, b.index);
    EXPECT_EQ(a.level, b.level);
    EXPECT_EQ(a.exp, b.exp);
    EXPECT_EQ(std::memcmp(a.params, b.params, sizeof a.params), 0);
    EXPECT_EQ(std::memcmp(a.items, b.items, sizeof a.items), 0);
    EXPECT_EQ(a.reserved, b.reserved);
    EXPECT_EQ(a.levelsGained, b.levelsGained);
    EXPECT_EQ(a.fieldCounter, b.fieldCounter);
    EXPECT_EQ(a.newMark, b.newMark);
    EXPECT_EQ(a.joined, b.joined);
}

TEST_F(ItemKindsTest, PartyComesBackWholeWithTheFlagBytesInOrder) {
    PartyStateBlock& state = userDataParty();
    vantor::PartyMember& third = state.members[3];
    third.level = 42;
    third.exp = 99999;
    third.params[5] = 1234;
    third.params[107] = -7;
    third.items[2] = itemKindsTestUnit(500, 21, 88.5f);
    third.items[8] = itemKindsTestUnit(501, 22, 8.5f);
    third.reserved = 5;
    third.levelsGained = 6;
    third.fieldCounter = 7;
    // Member 3 has newMark 1 and joined 0, member 0 the reverse. The two bytes are neighbours in
    // the image, so the opposite patterns reveal an exchange.
    third.newMark = 1;
    third.joined = 0;
    state.members[0].newMark = 0;
    state.members[0].joined = 1;
    state.words.roster[0] = 0;
    state.words.roster[1] = 3;
    state.words.formation[1] = 3;
    std::vector<vantor::PartyMember> saved(std::begin(state.members), std::end(state.members));
    const vantor::RosterWords savedWords = state.words;

    UserDataParty kind;
    writeBlock(kind);
    const std::uint32_t version = itemKindsTestFind(image, "version");
    // The raw member count follows the version sub-block.
    EXPECT_EQ(itemKindsTestBytes(image, version + 2, 4), (std::vector<std::uint8_t>{0, 0, 0, 9}));
    // Each sub-block: 12 bytes of words, 436 of parameters, 508 of units, 12 of words, then the
    // new mark and the joined flag.
    std::uint32_t member = 0;
    std::vector<std::vector<std::uint8_t>> flags;
    for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) {
        // Each search starts behind the previous key, so the nine sub-blocks are met in order. The
        // outer key "party" does not match because of its small p.
        member = itemKindsTestFind(image, "Party", member);
        ASSERT_NE(member, 0u);
        EXPECT_EQ(itemKindsTestBytes(image, member, 4),
                  (std::vector<std::uint8_t>{0, 0, 0, static_cast<std::uint8_t>(i)}));
        // 436 is 4 bytes of length plus 108 x 4, and 508 is 4 plus 9 x 56. With the two groups of
        // three words, the flags begin 968 bytes into the sub-block.
        flags.push_back(itemKindsTestBytes(image, member + 12 + 436 + 508 + 12, 2));
    }
    EXPECT_EQ(flags[0], (std::vector<std::uint8_t>{0, 1}));
    EXPECT_EQ(flags[3], (std::vector<std::uint8_t>{1, 0}));
    EXPECT_EQ(flags[8], (std::vector<std::uint8_t>{0, 0}));

    for (vantor::PartyMember& m : state.members) {
        m.index = 77;
        m.level = 1;
        m.items[2].clear();
        m.joined = 0;
    }
    std::fill(std::begin(state.words.roster), std::end(state.words.roster), -1);
    EXPECT_EQ(readKindBlock(kind, image), KindReadResult::read);
    for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i)
        itemKindsTestExpectSameMember(state.members[i], saved[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(std::memcmp(&state.words, &savedWords, sizeof savedWords), 0);
}

// A "party" block by hand: the count, 'blocks' member sub-blocks (member i at level 50 + i and
// field counter 9), then a full squad (places v := v mod 9) and a line-up (1, 2, 3, 4).
void itemKindsTestPartyBlock(SaveImageCursor& writer, std::int32_t count, std::int32_t blocks) {
    // The count has no key of its own, so it must directly follow the version. 'count' and
    // 'blocks' are separate so that a test can make the count disagree with the members that
    // follow.
    const std::int16_t version = 2;
    writer.writeNamedRaw("version", &version, 2, 2);
    writer.writeRaw(&count, 4, 4);
    for (std::int32_t i = 0; i < blocks; ++i) {
        // The remainder keeps the index within 0 to 8 when twelve blocks are written; level 50 + i
        // shows which block a member was read from.
        const std::int32_t words[3] = {i % 9, 50 + i, 1000};
        std::int32_t params[vantor::kPartyParams] = {};
        ItemInstance units[vantor::kPartyItemSlots];
        const std::int32_t after[3] = {0, 0, 9};
        const std::uint8_t marks[2] = {0, 1};
        writer.beginBlock("Party");
        writer.writeRaw(words, sizeof words, 4);
        writer.writeArray(params, sizeof params, 4);
        for (ItemInstance& unit : units) unit.fixSavedByteOrder(1);
        writer.writeArray(units, sizeof units, 1);
        writer.writeRaw(after, sizeof after, 4);
        writer.writeRaw(marks, 2, 1);
        writer.endBlock();
    }
    std::int32_t squad[vantor::kRosterSlots];
    for (std::int32_t v = 0; v < vantor::kRosterSlots; ++v) squad[v] = v % 9;
    writer.writeNamedArray("m_squad", squad, sizeof squad, 4);
    const std::int32_t line[4] = {1, 2, 3, 4};
    writer.writeNamedArray("m_battleMember", line, sizeof line, 4);
}

TEST_F(ItemKindsTest, PartyMemberCountsReadInitialiseOrSkipMembers) {
    // Per member: 'r' read from its sub-block, 'i' given its initial record, 'k' kept.
    struct Case {
        std::int32_t count;
        std::int32_t blocks;
        const char* members;
    };
    // Members below the count are read, the rest get the initial record, and spare sub-blocks are
    // passed over. (7, 9) therefore reads 0 to 6, initialises 7 and 8 and skips two blocks. With
    // (9, 8) the last member is counted but has no sub-block and is kept. A huge count ends with
    // the data, and a negative one reads no member.
    const Case cases[] = {
        {9, 9, "rrrrrrrrr"},          {7, 7, "rrrrrrrii"},
        {7, 9, "rrrrrrrii"},          {12, 12, "rrrrrrrrr"},
        {9, 8, "rrrrrrrrk"},          {-1, 9, "iiiiiiiii"},
        {0x7fffffff, 9, "rrrrrrrrr"}, {-2147483647 - 1, 2, "iiiiiiiii"},
    };
    PartyStateBlock& state = userDataParty();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        beginBlock("party");
        itemKindsTestPartyBlock(writer, c.count, c.blocks);
        finishBlock();
        // Index 77 and counter 555 occur in no stored or initial record, so afterwards they tell
        // the three outcomes apart. Other fields carry over from case to case; the joined flags
        // read in the first case are what the later initial records have to clear.
        for (vantor::PartyMember& m : state.members) {
            m.index = 77;
            m.fieldCounter = 555;
        }
        std::fill(std::begin(state.words.roster), std::end(state.words.roster), -1);

        UserDataParty kind;
        EXPECT_EQ(readKindBlock(kind, image), KindReadResult::read);
        for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) {
            const vantor::PartyMember& m = state.members[i];
            switch (c.members[i]) {
                case 'r':
                    EXPECT_EQ(m.level, 50 + i) << i;
                    EXPECT_EQ(m.fieldCounter, 9) << i;
                    EXPECT_EQ(m.joined, 1) << i;
                    break;
                // The initial record sets the index and clears joined but leaves the field
                // counter, so 555 has to survive.
                case 'i':
                    EXPECT_EQ(m.index, i) << i;
                    EXPECT_EQ(m.fieldCounter, 555) << i;
                    EXPECT_EQ(m.joined, 0) << i;
                    break;
                default:
                    EXPECT_EQ(m.index, 77) << i;
                    break;
            }
        }
        // The squad after the member sub-blocks is still found.
        for (std::int32_t v = 0; v < vantor::kRosterSlots; ++v)
            EXPECT_EQ(state.words.roster[v], v % 9) << v;
        // The line-up lies last in the block, so finding it shows that the squad was passed
        // correctly as well.
        EXPECT_EQ(state.words.formation[3], 4);
    }
}

TEST_F(ItemKindsTest, SquadAndBattleLineUpFillWhatIsShort) {
    struct Case {
        const char* name;
        const char* key;
        std::vector<std::int32_t> values;
        std::uint32_t claimed;  // the stored length; the values' bytes when 0
        std::vector<std::int32_t> expected;
    };
    const std::vector<std::int32_t> squad20 = {8, 7, 6, 5, 4};
    // A short squad is filled with -1, a short line-up with 0. When the block ends before the
    // claimed length, slots within that length keep their old 3 and later ones get 0: 40 bytes
    // claim slots 0 to 9, five are read, 5 to 9 stay, 10 and 11 become 0. A complete line-up has
    // the out-of-range 9 turned into -1, while the 12 in the cut one stays.
    const Case cases[] = {
        {"20 bytes of squad", "m_squad", squad20, 0, {8, 7, 6, 5, 4, -1, -1, -1, -1, -1, -1, -1}},
        {"40 bytes of squad cut short by its block",
         "m_squad",
         squad20,
         40,
         {8, 7, 6, 5, 4, 3, 3, 3, 3, 3, 0, 0}},
        {"line-up (2, 9, -1, 4)", "m_battleMember", {2, 9, -1, 4}, 0, {2, -1, -1, 4}},
        {"8 bytes of line-up", "m_battleMember", {3, 1}, 0, {3, 1, 0, 0}},
        {"line-up cut short by its block", "m_battleMember", {3, 12}, 16, {3, 12, 3, 3}},
    };
    PartyStateBlock& state = userDataParty();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        beginBlock("party");
        const std::int16_t version = 2;
        writer.writeNamedRaw("version", &version, 2, 2);
        // A count of 0 means that no member sub-block follows, so the reader goes straight to the
        // named squad or line-up.
        const std::int32_t count = 0;
        writer.writeRaw(&count, 4, 4);
        const auto bytes = static_cast<std::uint32_t>(c.values.size() * 4);
        writer.beginBlock(c.key);
        const std::uint32_t length = c.claimed != 0 ? c.claimed : bytes;
        writer.writeRaw(&length, 4, 4);
        writer.writeRaw(c.values.data(), bytes, 4);
        writer.endBlock();
        finishBlock();
        std::fill(std::begin(state.words.roster), std::end(state.words.roster), 3);
        std::fill(std::begin(state.words.formation), std::end(state.words.formation), 3);

        UserDataParty kind;
        EXPECT_EQ(readKindBlock(kind, image), KindReadResult::read);
        // The key tells which of the two arrays was stored; the expected list has 12 entries for
        // the squad and 4 for the line-up, and that many are compared.
        const bool isSquad = std::strcmp(c.key, "m_squad") == 0;
        const std::int32_t* got = isSquad ? state.words.roster : state.words.formation;
        const std::vector<std::int32_t> actual(got, got + c.expected.size());
        EXPECT_EQ(actual, c.expected);
    }
}

}  // namespace
