// The field-map, field-effect, world-map, shop and quest kinds: a round trip of every group, the
// bytes they write, the older layouts, short and missing data, and counted lists whose counts run
// past their block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/memory/byte_buffer.h"
#include "data/items/item_instance.h"
#include "platform/win32/win32.h"
#include "save/image/kinds_test_support.h"
#include "save/image/save_image.h"
#include "save/image/user_data_base.h"
#include "save/image/user_data_kinds.h"
#include "save/state/clock_services.h"
#include "save/state/field_effects.h"
#include "save/state/field_state.h"
#include "save/state/quest_state.h"
#include "save/state/retail_shelf.h"
#include "save/state/shop_state.h"
#include "save/state/world_state.h"
#include "testing/engine_heaps.h"

namespace {

// The shops' table holds one goods row (shop 3, goods 0); the field animation table answers
// effect 5 hidden and has no other entries.
class WorldKindsTables : public ClockWorldServices {
public:
    // The stock 5 and default value 11 are what a shop reset gives goods 0 of shop 3. The tests
    // look for these two numbers to tell a refilled shop from one that was read.
    WorldKindsTables() {
        goods.shop = 3;
        goods.initialStock = 5;
        goods.state = -1;
        goods.defaultValue = 11;
    }
    // The pointer refers to this object's own member, so it is valid only while the fixture's
    // tables exist. Null means that the table has no such goods.
    const ShopGoodsDefinition* shopGoods(std::int32_t shop, std::int32_t index) override {
        return shop == 3 && index == 0 ? &goods : nullptr;
    }
    // Row 0 is the single row and -1 means that the shop has none, which agrees with shopRow,
    // where only row 0 gives a result.
    std::int32_t shopFirstRow(std::int32_t shop) override { return shop == 3 ? 0 : -1; }
    const ShopGoodsDefinition* shopRow(std::int32_t row) override {
        return row == 0 ? &goods : nullptr;
    }
    // 0 hides effect 5, while -1 stands for no entry. Effects without an entry end up visible, as
    // the checks on effects 3 and 13 show.
    std::int32_t animationInitialVisibility(std::int32_t index) override {
        return index == 5 ? 0 : -1;
    }
    ShopGoodsDefinition goods;
};

// World map and shops are zeroed here instead of being given their new-game values. Shop 3 then
// has no stock at the start, so a stock of 5 after a read must have been put there by that read.
void worldKindsResetAll() {
    resetFieldMap();
    resetFieldEffects();
    std::memset(&worldMapBlock(), 0, sizeof(WorldMapBlock));
    std::memset(&shopBlock(), 0, sizeof(ShopBlock));
    resetRetailShelf();
    resetQuests();
}

// Searches the raw image for the key with its terminator and gives the offset just behind it, or 0
// if it is absent; a real hit is never 0, since the key's own length is included. The first match
// counts, and a longer name ending in the key would match as well, so the key must first occur as
// the wanted block's name.
std::uint32_t worldKindsItemsOf(const ByteBuffer& image, const char* key) {
    const std::string name = std::string(key) + '\0';
    const auto* data = image.getData();
    const auto* end = data + image.getLength();
    const auto* at = std::search(data, end, name.begin(), name.end());
    return at == end ? 0 : static_cast<std::uint32_t>(at - data + name.size());
}

// The range must lie within the image, since nothing is checked here. A caller with an offset from
// worldKindsItemsOf should first know that it is not 0.
std::vector<std::uint8_t> worldKindsBytes(const ByteBuffer& image, std::uint32_t at,
                                          std::uint32_t n) {
    return std::vector<std::uint8_t>(image.getData() + at, image.getData() + at + n);
}

class WorldKindsTest : public ::testing::Test {
protected:
    WorldKindsTest() {
        // The tables are installed before the resets because filling in initial visibility
        // consults them. The fixed seed keeps random draws the same from run to run.
        setClockWorldServices(&tables);
        win32::srand(5);
        worldKindsResetAll();
    }
    ~WorldKindsTest() override {
        // The resets come first, while the tables are still installed; the pointer is then taken
        // back before the member it refers to is destroyed.
        worldKindsResetAll();
        setClockWorldServices(nullptr);
    }

    void writeKinds(const UserDataKindList& kinds) {
        ASSERT_TRUE(kinds_test::writeKindsImage(image, kinds));
    }

    // Replaces the image with one that holds a single block. The content callback runs while that
    // block is open, so the named writes it makes become sub-blocks of it. This allows older,
    // short or missing data that the kinds' own write would not produce.
    template <class Content>
    void handBlock(const char* key, Content content) {
        ASSERT_TRUE(kinds_test::writeHandBlock(image, key, content));
    }

    // Declared before the image so that the heaps outlive the buffer.
    z64test::ScopedEngineHeaps heaps{4u << 20};
    WorldKindsTables tables;
    ByteBuffer image;
};

// The list's order is the order of the blocks in the written image.
UserDataKindList worldKindsList() {
    UserDataKindList kinds;
    kinds.push_back(makeUserDataKind<UserDataFMap>());
    kinds.push_back(makeUserDataKind<UserDataFMapEffect>());
    kinds.push_back(makeUserDataKind<UserDataWMap>());
    kinds.push_back(makeUserDataKind<UserDataShop>());
    kinds.push_back(makeUserDataKind<UserDataQuest>());
    return kinds;
}

// Distinct values in every field of the shops and the retail shelf.
void worldKindsFillShops() {
    // Each goods entry gets its own thousand: goods 3 of shop 2 has base 203000 and stock 203001.
    // The offsets added below stay under 1000, so a value landing in the wrong field or entry is
    // noticed. The flag bytes of shop 2 become 9 to 12, which a later test checks.
    for (std::int32_t s = 0; s < kShops; ++s) {
        ShopRecord& record = shopBlock().shopData[s];
        for (std::int32_t i = 0; i < kShopFlagBytes; ++i)
            record.flags[i] = static_cast<std::uint8_t>(s * 4 + i + 1);
        for (std::int32_t g = 0; g < kShopGoods; ++g) {
            ShopGoods& goods = record.goods[g];
            const std::int32_t base = (s * 100 + g) * 1000;
            goods.stock = base + 1;
            goods.days = base + 2;
            goods.restockState = g % 2 == 0 ? -1 : 3;
            goods.firstValue = -base;
            // The added 0x01000000 sets the top byte, so a swap that missed the outer bytes of the
            // word would show.
            goods.secondValue = base + 0x01000000;
            goods.extraWord = base + 5;
            goods.kindWord = base + 6;
            for (std::int32_t i = 0; i < 4; ++i) goods.effects[i] = base + 10 + i;
            for (std::int32_t i = 0; i < 3; ++i) goods.traits[i] = base + 20 + i;
            // This byte and the three after it are bytes 56 to 59 of the goods entry, which are
            // saved without reversal. Four different values reveal a reversal made by mistake.
            goods.hasItemList = 1;
            goods.kept57[0] = 0xA1;
            goods.kept57[1] = 0xA2;
            goods.kept57[2] = 0xA3;
            goods.itemId = g;
        }
        record.savedValue = 0x7A000000 + s;
    }
    RetailShelf& shelf = retailShelf();
    for (std::int32_t i = 0; i < kRetailSlots; ++i) {
        vantor::ItemInstance& unit = shelf.slots[i].item;
        unit.serial = static_cast<std::int16_t>(i + 1);
        unit.itemId = static_cast<std::int16_t>(300 + i);
        unit.quality = 12.5f * static_cast<float>(i + 1);
        unit.traits[0] = 7;
        unit.effects[3] = 400;
        unit.shapeMask = 0x8421;
        unit.count = 3;
        unit.strengthenBonus[6] = -4;
        shelf.slots[i].quantity = 10 + i;
    }
    // The two flag bytes and the two kept bytes form one group of four that is saved as it lies,
    // so they too get different values.
    shelf.flags[0] = 0x10;
    shelf.flags[1] = 0x01;
    shelf.kept[0] = 0x22;
    shelf.kept[1] = 0x33;
    shelf.dayCounter = 4;
    shelf.pointTotal = 0x00012345;
}

// Fills each group with values unlike those of a new game, saves, resets and reads back. The
// references below point into the live blocks, while the saved... copies hold what the comparison
// needs.
TEST_F(WorldKindsTest, EveryGroupComesBackAfterANewGame) {
    FieldMapBlock& field = fieldMapBlock();
    for (std::int32_t w = 0; w < kFieldMapWords; ++w) field.fieldMapData[w] = w * -3 + 1;
    field.collectCount = 0xFFFFFFF0u;
    for (std::int32_t m = 0; m < kFieldMaps; ++m) {
        // Map 7, gimmick 3 becomes (7, 3, -10, 0x10007). The last value is at least 0x10000, so no
        // record can be mistaken for the new-game record 1, 0, 1, 0.
        for (std::int32_t g = 0; g < kFieldGimmicksPerMap; ++g)
            field.fieldGimmicks[m][g] = FieldGimmickRecord{{m, g, -m - g, 0x10000 + m}};
        for (std::int32_t b = 0; b < kFieldMapBitBytes; ++b)
            field.fieldMapBits[m][b] = static_cast<std::uint8_t>(m + b);
    }
    field.bgmIntroPlayed[9] = 1;

    FieldEffectBlock& effects = fieldEffectBlock();
    for (std::int32_t e = 0; e < kFieldEffects; ++e) {
        effects.effectVisible[e].visible = static_cast<std::uint8_t>(e % 2);
        effects.effectVisible[e].kept[2] = static_cast<std::uint8_t>(e);
        // The four bytes of this value differ, which makes its byte order visible. The kept byte
        // above must come back without conversion.
        effects.effectVisible[e].value = 0x01020300 + e;
    }
    setEffectAnimation(0, 1.5f, -2.25f, 1000.0f, 3);
    effects.effectAnimation.kept[0] = 0x44;
    effects.effectAnimation.values[0] = -1;
    effects.effectAnimation.values[1] = 0x0A0B0C0D;

    WorldMapBlock& world = worldMapBlock();
    for (std::int32_t r = 0; r < kWorldRoutes; ++r) {
        // Routes run from -1 to 4, so a negative state is part of the round trip.
        world.knowledgeRoute[r] = r % 6 - 1;
        for (std::int32_t w = 0; w < kRouteSpawnWords; ++w)
            world.routeSpawnGimmicks[r][w] = r * 7 + w;
    }
    for (std::int32_t p = 0; p < kWorldPoints; ++p) world.knowledgePointer[p] = p % 16;
    world.charaPoint = 12;
    world.charaRoute = -1;
    world.worldGimmick = 1;
    for (std::int32_t i = 0; i < kRespawnGimmickDates; ++i) world.respawnGimmickDateTbl[i] = i * 3;

    worldKindsFillShops();

    QuestBlock& quest = questBlock();
    for (std::int32_t c = 0; c < kQuestCounters; ++c) {
        QuestCounter& counter = quest.questCounter[c];
        counter.key = static_cast<std::int16_t>(c + 40);
        counter.value2 = -2;
        counter.group = static_cast<std::int16_t>(c % 2);
        counter.flags = 0xFF01;
        for (std::int32_t e = 0; e < kQuestCounterEntries; ++e) {
            QuestCounterEntry& entry = counter.entries[e];
            entry.key = static_cast<std::int16_t>(e);
            // This value is stored as two 16-bit halves, while value8 and value12 are whole 32-bit
            // words. All of them pass through the same array of width 2, so the latter need their
            // halves exchanged when saved and again when read.
            entry.setValue(0x00010002 + e);
            entry.value6 = -7;
            entry.value8 = 0x11223344;
            entry.value12 = -123456789;
        }
    }
    quest.questSeed[0] = 0xDEADBEEFu;
    quest.questSeed[1] = 42;
    quest.questPoint = 37.25f;
    quest.numOfTickets = 3;
    quest.carryOverOfTickets = 1;
    for (std::int32_t i = 0; i < kQuests; ++i) {
        quest.questAccept[i] = i % 3;
        quest.questClear[i] = i * 2;
    }
    quest.questNear[0] = 17;
    quest.questNear[1] = 1299;
    quest.penaltyCount = 2;
    quest.countOfCleared = 640;

    // Copies by value, taken before writing. The names field, effects, world and quest stay bound
    // to the live blocks and change with the resets and reads below.
    const FieldMapBlock savedField = field;
    const FieldEffectBlock savedEffects = effects;
    const WorldMapBlock savedWorld = world;
    const ShopBlock savedShops = shopBlock();
    const RetailShelf savedShelf = retailShelf();
    const QuestBlock savedQuest = quest;

    const UserDataKindList kinds = worldKindsList();
    writeKinds(kinds);
    // Writing leaves the state as it was.
    EXPECT_EQ(std::memcmp(&shopBlock(), &savedShops, sizeof savedShops), 0);
    // The writer exchanges the halves of the quest words in a copy. If it worked on the live
    // counters, this comparison would fail.
    EXPECT_EQ(std::memcmp(&quest, &savedQuest, sizeof savedQuest), 0);

    // Without these resets the comparisons could pass on data that was never read back.
    resetFieldMap();
    resetFieldEffects();
    resetWorldMap();
    resetShops();
    resetQuests();
    for (const UserDataKindPtr& kind : kinds)
        EXPECT_EQ(readKindBlock(*kind, image), KindReadResult::read) << kind->keyName();

    // Comparing whole blocks also covers the kept bytes that no named check looks at.
    EXPECT_EQ(std::memcmp(&field, &savedField, sizeof savedField), 0);
    EXPECT_EQ(std::memcmp(&effects, &savedEffects, sizeof savedEffects), 0);
    EXPECT_EQ(std::memcmp(&world, &savedWorld, sizeof savedWorld), 0);
    EXPECT_EQ(std::memcmp(&shopBlock(), &savedShops, sizeof savedShops), 0);
    EXPECT_EQ(std::memcmp(&retailShelf(), &savedShelf, sizeof savedShelf), 0);
    EXPECT_EQ(std::memcmp(&quest, &savedQuest, sizeof savedQuest), 0);
    // Puts the two halves together through the accessor, which shows that they came back in the
    // right order.
    EXPECT_EQ(quest.questCounter[5].entries[0].value(), 0x00010002);
}

TEST_F(WorldKindsTest, BlocksHoldTheirExactBytes) {
    worldKindsFillShops();
    QuestCounterEntry& entry = questBlock().questCounter[0].entries[0];
    entry.key = 0x0102;
    entry.setValue(0x00010002);
    entry.value6 = 0x0304;
    entry.value8 = 0x11223344;
    entry.value12 = -2;
    fieldEffectBlock().effectVisible[0] = FieldEffectVisibility{1, {2, 3, 4}, 0x05060708};
    writeKinds(worldKindsList());

    // A quest counter entry: 16-bit key, the value as two halves low first, 16-bit, then two
    // whole big-endian words.
    const std::uint32_t counter = worldKindsItemsOf(image, "counter");
    ASSERT_NE(counter, 0u);
    // The array starts with its length, 0x0228 = 552 bytes, high byte first.
    EXPECT_EQ(worldKindsBytes(image, counter, 4), (std::vector<std::uint8_t>{0, 0, 2, 0x28}));
    // Skips the 4-byte length and the 12 bytes of the counter in front of its entries. 0x00010002
    // appears as 00 02 00 01, but 0x11223344 in its natural order, thanks to the exchanged halves.
    EXPECT_EQ(worldKindsBytes(image, counter + 4 + 12, 16),
              (std::vector<std::uint8_t>{0x01, 0x02, 0x00, 0x02, 0x00, 0x01, 0x03, 0x04, 0x11, 0x22,
                                         0x33, 0x44, 0xFF, 0xFF, 0xFF, 0xFE}));

    // A visibility record: three bytes as they lie, then a big-endian word.
    const std::uint32_t visible = worldKindsItemsOf(image, "m_visibleData");
    EXPECT_EQ(worldKindsBytes(image, visible, 12),
              (std::vector<std::uint8_t>{0, 0, 0, 112, 1, 2, 3, 4, 5, 6, 7, 8}));

    // The shop block: its version, then record 0's flag bytes as they lie and its stock
    // big-endian; goods bytes 56..59 as they lie.
    const std::uint32_t shop = worldKindsItemsOf(image, "shop");
    // The sub-block's size word is low byte first: 4 + 8 for "version" and its terminator + 2 =
    // 14. The version itself is a 16-bit big-endian 2.
    EXPECT_EQ(worldKindsBytes(image, shop, 14),
              (std::vector<std::uint8_t>{14, 0, 0, 0, 'v', 'e', 'r', 's', 'i', 'o', 'n', 0, 0, 2}));
    const std::uint32_t records = worldKindsItemsOf(image, "shop_data");
    // The length 0xAF38 is 44856 bytes, seven records of 6408. After the four flag bytes comes the
    // stock of goods 0, stored as a big-endian 1.
    EXPECT_EQ(worldKindsBytes(image, records, 12),
              (std::vector<std::uint8_t>{0, 0, 0xAF, 0x38, 1, 2, 3, 4, 0, 0, 0, 1}));
    // The offset skips the array length, the record's flag bytes and the 56 bytes of reversed
    // words. What follows is the unreversed group and then the item id, 0 for goods 0.
    EXPECT_EQ(worldKindsBytes(image, records + 4 + 4 + 56, 8),
              (std::vector<std::uint8_t>{1, 0xA1, 0xA2, 0xA3, 0, 0, 0, 0}));
    // The shelf: slot 0's unit with its serial and item id big-endian; the point total last.
    const std::uint32_t shelf = worldKindsItemsOf(image, "shop_retail_data");
    // 0x01EC is 492 bytes: 480 for the slots and 12 for the flags, day counter and point total
    // checked below. Slot 0 has serial 1 and item id 300, which is 0x012C.
    EXPECT_EQ(worldKindsBytes(image, shelf, 8),
              (std::vector<std::uint8_t>{0, 0, 0x01, 0xEC, 0, 1, 0x01, 0x2C}));
    EXPECT_EQ(worldKindsBytes(image, shelf + 4 + 480, 12),
              (std::vector<std::uint8_t>{0x10, 0x01, 0x22, 0x33, 0, 0, 0, 4, 0, 1, 0x23, 0x45}));
}

TEST_F(WorldKindsTest, OlderLayoutsAreConvertedOrLeftOut) {
    // A first-layout shop block: no version, records and shelf written with width 4.
    worldKindsFillShops();
    const ShopBlock savedShops = shopBlock();
    const RetailShelf savedShelf = retailShelf();
    // Width 4 reverses each group of four, flag bytes included. Without a "version" the reader
    // uses the same width and skips the field-by-field conversion, so the two reversals cancel
    // out.
    handBlock("shop", [&](SaveImageCursor& c) {
        c.writeNamedArray("shop_data", &savedShops, sizeof savedShops, 4);
        c.writeNamedArray("shop_retail_data", &savedShelf, sizeof savedShelf, 4);
    });
    worldKindsResetAll();
    UserDataShop shopKind;
    EXPECT_EQ(readKindBlock(shopKind, image), KindReadResult::read);
    EXPECT_EQ(std::memcmp(&shopBlock(), &savedShops, sizeof savedShops), 0);
    EXPECT_EQ(std::memcmp(&retailShelf(), &savedShelf, sizeof savedShelf), 0);
    EXPECT_EQ(getShopByte(2, 0), 9);  // flag bytes as they were written
    EXPECT_EQ(getShopByte(2, 3), 12);

    // A first-layout shop block holding one record: the other shops get their new-game stock.
    handBlock("shop", [&](SaveImageCursor& c) {
        // One record of 6408 bytes gives a count of one whole record on reading, so shops 1 to 6
        // take the reset path.
        c.writeNamedArray("shop_data", &savedShops, sizeof(ShopRecord), 4);
    });
    worldKindsResetAll();
    // A flag byte that the reset has to clear; without it the 0 expected below would hold before
    // the read as well.
    setShopByte(3, 0, 9);
    EXPECT_EQ(readKindBlock(shopKind, image), KindReadResult::read);
    EXPECT_EQ(std::memcmp(&shopBlock().shopData[0], &savedShops.shopData[0], sizeof(ShopRecord)),
              0);
    EXPECT_EQ(getGoodsStock(3, 0), 5);
    EXPECT_EQ(getGoodsSecondValue(3, 0), 11);
    EXPECT_EQ(getShopByte(3, 0), 0);
    // Shop 1 has no row in the table, so its reset leaves no stock.
    EXPECT_EQ(getGoodsStock(1, 0), 0);

    // A world map block without "version": routes and points read, spawn and respawn cleared.
    handBlock("worldmap", [](SaveImageCursor& c) {
        std::vector<std::int32_t> routes(kWorldRoutes, 5);
        std::vector<std::int32_t> points(kWorldPoints, 15);
        // The spawn and respawn values are stored non-zero on purpose: the reader takes them in
        // and then clears both tables because no version was found.
        std::vector<std::int32_t> spawn(kWorldRoutes * kRouteSpawnWords, 9);
        c.writeNamedArray("knowledgeRoute", routes.data(), kWorldRoutes * 4, 4);
        c.writeNamedArray("knowledgePointer", points.data(), kWorldPoints * 4, 4);
        c.writeNamedArray("routeSpawnGimmicks", spawn.data(), kWorldRoutes * kRouteSpawnWords * 4,
                          4);
        const std::int32_t chara[2] = {3, 4};
        c.writeNamedRaw("chara", chara, 8, 4);
        std::vector<std::int32_t> respawn(kRespawnGimmickDates, 77);
        c.writeNamedRaw("respawnGimmickDateTbl", respawn.data(), kRespawnGimmickDates * 4, 4);
    });
    worldKindsResetAll();
    // Set after the reset, since the block has no "gimmick" entry and the value must survive the
    // read.
    worldMapBlock().worldGimmick = 1;
    UserDataWMap worldKind;
    EXPECT_EQ(readKindBlock(worldKind, image), KindReadResult::read);
    const WorldMapBlock& w = worldMapBlock();
    EXPECT_EQ(w.knowledgeRoute[42], 5);
    EXPECT_EQ(w.knowledgePointer[39], 15);
    EXPECT_EQ(getWorldMapCharaLocation().point, 3);
    EXPECT_EQ(getWorldMapCharaLocation().route, 4);
    EXPECT_EQ(w.worldGimmick, 1);  // "gimmick" absent: kept
    for (std::int32_t r = 0; r < kWorldRoutes; ++r)
        for (std::int32_t i = 0; i < kRouteSpawnWords; ++i)
            ASSERT_EQ(w.routeSpawnGimmicks[r][i], 0);
    for (std::int32_t i = 0; i < kRespawnGimmickDates; ++i)
        ASSERT_EQ(w.respawnGimmickDateTbl[i], 0);
}

// Writes a counted list: the count, then the arrays.
void worldKindsCountedList(SaveImageCursor& c, const char* key, std::uint32_t count,
                           const std::vector<std::vector<std::uint8_t>>& arrays,
                           std::uint32_t elementSize) {
    c.beginBlock(key);
    // The count is written as given and need not match the number of arrays. The tests use this to
    // store counts that promise more than the block holds.
    c.writeRaw(&count, 4, 4);
    for (const std::vector<std::uint8_t>& a : arrays)
        c.writeArray(a.data(), static_cast<std::uint32_t>(a.size()), elementSize);
    c.endBlock();
}

// The first 'bytes' bytes of a gimmick map as stored: records (m, g, 2, 3), big-endian.
std::vector<std::uint8_t> worldKindsGimmickBytes(std::int32_t m, std::uint32_t bytes) {
    // Each 16 bytes are one record: offset 20 belongs to record 1 and to its value 1, which is the
    // record number. The values are already big-endian, so the result must be written with width
    // 1. Bytes after the last whole value stay zero.
    std::vector<std::uint8_t> out(bytes);
    for (std::uint32_t i = 0; i + 4 <= bytes; i += 4) {
        const std::uint32_t g = i / 16;
        const std::uint32_t values[4] = {static_cast<std::uint32_t>(m), g, 2, 3};
        const std::uint32_t v = values[(i / 4) % 4];
        out[i] = static_cast<std::uint8_t>(v >> 24);
        out[i + 1] = static_cast<std::uint8_t>(v >> 16);
        out[i + 2] = static_cast<std::uint8_t>(v >> 8);
        out[i + 3] = static_cast<std::uint8_t>(v);
    }
    return out;
}

TEST_F(WorldKindsTest, CountedListsFillShortMapsAndMissingMapsWithTheirNewGameValues) {
    // 300 maps of gimmicks, map 7 only 100 bytes; 3 maps of flags, map 1 only 3 bytes.
    handBlock("fieldmap", [](SaveImageCursor& c) {
        std::vector<std::vector<std::uint8_t>> gimmicks;
        // A full map is 32 records of 16 bytes, hence 512. The short map ends inside record 6.
        for (std::int32_t m = 0; m < 300; ++m)
            gimmicks.push_back(worldKindsGimmickBytes(m, m == 7 ? 100 : 512));
        worldKindsCountedList(c, "m_userDataFMGimmick", 300, gimmicks, 1);
        worldKindsCountedList(
            c, "m_userDataFMMap", 3,
            {std::vector<std::uint8_t>(32, 0xFF), {1, 2, 3}, std::vector<std::uint8_t>(40, 0x0F)},
            1);
    });
    FieldMapBlock& field = fieldMapBlock();
    // Values that are neither stored nor new-game ones, so each entry the read fails to fill
    // stands out. The flag bytes get 0xEE for the same reason.
    for (auto& map : field.fieldGimmicks)
        for (FieldGimmickRecord& record : map) record = FieldGimmickRecord{{9, 9, 9, 9}};
    std::memset(field.fieldMapBits, 0xEE, sizeof field.fieldMapBits);
    field.collectCount = 6;

    UserDataFMap kind;
    EXPECT_EQ(readKindBlock(kind, image), KindReadResult::read);
    const FieldGimmickRecord fresh{{1, 0, 1, 0}};
    auto same = [](const FieldGimmickRecord& a, const FieldGimmickRecord& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    // The last record of the last stored map, which also shows that the short map 7 did not shift
    // the maps behind it.
    EXPECT_TRUE(same(field.fieldGimmicks[299][31], FieldGimmickRecord{{299, 31, 2, 3}}));
    for (std::int32_t m = 300; m < kFieldMaps; ++m)
        for (const FieldGimmickRecord& record : field.fieldGimmicks[m])
            ASSERT_TRUE(same(record, fresh)) << m;
    // 100 bytes: records 0..5 whole, 6 incomplete.
    for (std::int32_t g = 0; g < 6; ++g)
        EXPECT_TRUE(same(field.fieldGimmicks[7][g], FieldGimmickRecord{{7, g, 2, 3}})) << g;
    // 100 / 16 gives 6 whole records. The first value of record 6 was stored too, but a partly
    // stored record is replaced as a whole.
    for (std::int32_t g = 6; g < kFieldGimmicksPerMap; ++g)
        EXPECT_TRUE(same(field.fieldGimmicks[7][g], fresh)) << g;

    EXPECT_EQ(field.fieldMapBits[0][31], 0xFF);
    EXPECT_EQ(field.fieldMapBits[1][2], 3);
    // Map 1 stored three bytes, so zeros start at index 3 instead of the 0xEE put there before.
    EXPECT_EQ(field.fieldMapBits[1][3], 0);
    EXPECT_EQ(field.fieldMapBits[2][31], 0x0F);  // the excess skipped
    for (std::int32_t m = 3; m < kFieldMaps; ++m)
        for (std::uint8_t b : field.fieldMapBits[m]) ASSERT_EQ(b, 0) << m;
    EXPECT_EQ(field.collectCount, 6u);  // absent: kept
}

TEST_F(WorldKindsTest, ACountedListCountBeyondItsArraysStopsAtTheEndOfItsBlock) {
    // Counts of 2^32 - 1 with two arrays each, then the blocks that follow.
    handBlock("fieldmap", [](SaveImageCursor& c) {
        // The reader limits the count to the maps it has room for. Two arrays exist, and the
        // second holds only one whole record; the maps after them find the block used up and get
        // their fill with 0 bytes copied.
        worldKindsCountedList(c, "m_userDataFMGimmick", 0xFFFFFFFFu,
                              {worldKindsGimmickBytes(0, 512), worldKindsGimmickBytes(1, 16)}, 1);
        // Two arrays more than there are maps. The surplus is skipped one by one until no bytes
        // are left in the block, which ends the loop long before the stored count would.
        std::vector<std::vector<std::uint8_t>> flags(kFieldMaps + 2,
                                                     std::vector<std::uint8_t>(32, 0x5A));
        worldKindsCountedList(c, "m_userDataFMMap", 0xFFFFFFFFu, flags, 1);
        const std::uint32_t collect = 1234;
        c.writeNamedArray("m_userDataFMCollect", &collect, 4, 4);
    });
    UserDataFMap kind;
    EXPECT_EQ(readKindBlock(kind, image), KindReadResult::read);
    const FieldMapBlock& field = fieldMapBlock();
    EXPECT_EQ(field.fieldGimmicks[0][31].values[0], 0);
    EXPECT_EQ(field.fieldGimmicks[0][31].values[1], 31);
    EXPECT_EQ(field.fieldGimmicks[1][0].values[2], 2);
    EXPECT_EQ(field.fieldGimmicks[1][1].values[0], 1);  // from the short map's first gap on
    EXPECT_EQ(field.fieldGimmicks[2][0].values[0], 1);  // missing maps: new-game records
    EXPECT_EQ(field.fieldMapBits[kFieldMaps - 1][0], 0x5A);
    // This block follows both lists, so its value arrives only if the cursor stopped correctly at
    // their ends.
    EXPECT_EQ(field.collectCount, 1234u);
}

TEST_F(WorldKindsTest, ShortAndMissingEffectShopAndQuestDataAreFilledAsStated) {
    // Three visibility records and half an animation record.
    handBlock("fieldmap_effect", [](SaveImageCursor& c) {
        // Three records of 8 bytes with the big-endian values 9, 256 and -1. Effects 3 to 13 are
        // not covered.
        const std::uint8_t visible[24] = {0, 1, 1, 1, 0, 0, 0, 9, 1,    0,    0,    0,
                                          0, 0, 1, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
        c.writeNamedArray("m_visibleData", visible, sizeof visible, 1);
        // 12 of the 24 bytes of an animation record. The position starts with 0x3F800000, a 1.0,
        // so the 0 expected below shows that it was cleared and not read.
        const std::uint8_t animation[12] = {1, 2, 3, 4, 0x3F, 0x80, 0, 0, 0, 0, 0, 0};
        c.writeNamedArray("m_animationData", animation, sizeof animation, 1);
    });
    FieldEffectBlock& effects = fieldEffectBlock();
    // 7 is neither 0 nor 1, so flags left untouched by the read would be noticed.
    for (FieldEffectVisibility& record : effects.effectVisible) record.visible = 7;
    setEffectAnimation(0, 1.0f, 2.0f, 3.0f, 2);
    effects.effectAnimation.kept[0] = 0x66;
    UserDataFMapEffect effectKind;
    EXPECT_EQ(readKindBlock(effectKind, image), KindReadResult::read);
    EXPECT_EQ(effects.effectVisible[0].visible, 0);
    EXPECT_EQ(effects.effectVisible[0].value, 9);
    EXPECT_EQ(effects.effectVisible[1].visible, 1);
    EXPECT_EQ(effects.effectVisible[1].value, 256);
    EXPECT_EQ(effects.effectVisible[2].value, -1);
    EXPECT_EQ(effects.effectVisible[3].visible, 1);  // not covered: the table's flag or 1
    EXPECT_EQ(effects.effectVisible[5].visible, 0);
    EXPECT_EQ(effects.effectVisible[13].visible, 1);
    // For an effect without a stored record only the visible flag is refilled; the value keeps the
    // 0 it had before the read.
    EXPECT_EQ(effects.effectVisible[13].value, 0);
    // No whole animation record: cleared but for the two bytes after the mode.
    EXPECT_EQ(getEffectAnimation(0), nullptr);
    EXPECT_EQ(effects.effectAnimation.mode, 0);
    // The stored byte 3 replaces the 0x66 set above. The kept bytes take what the short record
    // held, although the rest is cleared.
    EXPECT_EQ(effects.effectAnimation.kept[0], 3);
    EXPECT_EQ(effects.effectAnimation.position[0], 0.0f);

    // A shop block without records: every shop's new-game stock; the shelf kept when absent.
    handBlock("shop", [](SaveImageCursor& c) {
        const std::int16_t version = 2;
        c.writeNamedRaw("version", &version, 2, 2);
    });
    // Filled after the block was written, so the old stocks and saved values must be gone after
    // the read while the shelf must be unchanged.
    worldKindsFillShops();
    const RetailShelf savedShelf = retailShelf();
    UserDataShop shopKind;
    EXPECT_EQ(readKindBlock(shopKind, image), KindReadResult::read);
    EXPECT_EQ(getGoodsStock(3, 0), 5);
    EXPECT_EQ(getGoodsStock(0, 0), 0);
    EXPECT_EQ(getShopSavedValue(6), 0);
    EXPECT_EQ(std::memcmp(&retailShelf(), &savedShelf, sizeof savedShelf), 0);

    // A quest block with a short "accept" and no counters: the new game's quests underneath.
    handBlock("quest", [](SaveImageCursor& c) {
        const std::int32_t accept[2] = {2, 1};
        c.writeNamedArray("accept", accept, sizeof accept, 4);
    });
    QuestBlock& quest = questBlock();
    // These values are there to be lost: the quest read begins with a full reset and then lays the
    // stored entries over it. Hence quest 5, beyond the two stored values, reads 0 and counter 2
    // has its key back at -1.
    quest.questCounter[2].key = 8;
    quest.questAccept[5] = 1;
    quest.countOfCleared = 9;
    UserDataQuest questKind;
    EXPECT_EQ(readKindBlock(questKind, image), KindReadResult::read);
    EXPECT_EQ(getQuestAccept(0), 2);
    EXPECT_EQ(getQuestAccept(1), 1);
    EXPECT_EQ(getQuestAccept(5), 0);
    EXPECT_EQ(quest.questCounter[2].key, -1);
    EXPECT_EQ(quest.questCounter[2].entries[4].key, -1);
    EXPECT_EQ(quest.questCounter[2].flags, 0xFF00);
    EXPECT_EQ(getCountOfCleared(), 0);
}

}  // namespace
