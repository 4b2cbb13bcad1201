// The item templates: rows with fixed values, quality drawn above the minimum, drawn and fixed
// traits, the item-gain entry appended, and template numbers outside the table.
#include "app/framework/item_templates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_queries.h"
#include "data/items/item_records.h"
#include "data/items/item_services_test_support.h"
#include "platform/win32/win32.h"

namespace {

using vantor::ItemInstance;

class ItemTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        win32::srand(11);
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        vantor::itemData().items.resize(947);
    }
    void TearDown() override { vantor::ItemData::destroy(); }

    vantor::testing_support::RecordingItemServices services;
    vantor::testing_support::ScopedItemServices scope{services};
};

TEST_F(ItemTemplatesTest, FixedRowsGiveTheirItem) {
    struct Case {
        std::int32_t id, item, count, size;
        float quality;
        std::vector<std::int16_t> effects;
    };
    const Case cases[] = {
        {0, 42, 1, 2, 20.0f, {}},
        {3, 42, 5, 2, 30.0f, {}},
        {4, 509, 1, 2, 10.0f, {1264, 1257, 1261}},
        {5, 142, 2, 2, 30.0f, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::vector<FMCollectEntry> list;
        ASSERT_TRUE(vantor::giveTemplateItem(c.id, list));
        ASSERT_EQ(list.size(), 1u);
        const ItemInstance& item = list[0].item;
        EXPECT_EQ(item.itemId, c.item);
        EXPECT_EQ(item.count, c.count);
        EXPECT_EQ(item.size, c.size);
        EXPECT_EQ(item.quality, c.quality);
        for (std::size_t e = 0; e < 4; ++e) {
            EXPECT_EQ(item.effects[e], e < c.effects.size() ? c.effects[e] : -1) << e;
        }
        for (const std::int16_t trait : item.traits) EXPECT_LT(trait, 0);
        // Row 0's one use (the uses are recomputed from the item data at the end).
        if (c.id == 0) {
            EXPECT_EQ(item.uses, 1);
        }
    }
}

// The entry after the 56-byte item: count 1 and a zero word (32-bit, little-endian here), then two
// flag bytes set to 1.
TEST_F(ItemTemplatesTest, TheItemGainEntryFollowsTheItem) {
    std::vector<FMCollectEntry> list;
    ASSERT_TRUE(vantor::giveTemplateItem(0, list));
    ASSERT_EQ(list.size(), 1u);
    unsigned char bytes[sizeof(FMCollectEntry)];
    std::memcpy(bytes, &list[0], sizeof bytes);
    const unsigned char tail[10] = {1, 0, 0, 0, 0, 0, 0, 0, 1, 1};
    EXPECT_EQ(std::memcmp(bytes + ItemInstance::kSavedSize, tail, sizeof tail), 0);
    ItemInstance item;
    std::memcpy(&item, bytes, sizeof item);
    EXPECT_EQ(item.itemId, 42);
}

TEST_F(ItemTemplatesTest, QualityIsDrawnAboveTheMinimum) {
    bool sawTop = false;
    for (int n = 0; n < 200; ++n) {
        std::vector<FMCollectEntry> list;
        ASSERT_TRUE(vantor::giveTemplateItem(32, list));
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].item.itemId, 421);
        EXPECT_GE(list[0].item.quality, 61.0f);
        EXPECT_LE(list[0].item.quality, 70.0f);
        sawTop = sawTop || list[0].item.quality == 70.0f;
    }
    EXPECT_TRUE(sawTop);
}

// A drawn trait comes from the item's candidates in the row's level range; a fixed trait takes
// the pick's place. Both are marked known.
TEST_F(ItemTemplatesTest, TraitsAreDrawnInTheLevelRangeOrFixed) {
    vantor::ItemData& data = vantor::itemData();
    const std::int32_t kind = vantor::traitFlagItemKind(0);
    data.items[62].base = kind;
    data.items[34].base = kind;
    data.traits.resize(200);
    auto trait = [&data](std::int32_t id, std::int32_t level, bool allowed) {
        data.traits[static_cast<std::size_t>(id)].potLv = level;
        data.traits[static_cast<std::size_t>(id)].mix = allowed;
    };
    trait(0, 5, true);     // row 10's only candidate (levels 1..10)
    trait(1, 15, true);    // above row 10's range
    trait(2, 5, false);    // not allowed on the item
    trait(3, 1, true);     // row 49's candidate (level 1)
    trait(190, 30, true);  // row 49's fixed trait

    std::vector<FMCollectEntry> list;
    ASSERT_TRUE(vantor::giveTemplateItem(10, list));
    ASSERT_TRUE(vantor::giveTemplateItem(49, list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].item.traits[0], 0);
    EXPECT_EQ(list[0].item.traits[1], -1);
    EXPECT_EQ(list[1].item.traits[0], 190);
    EXPECT_EQ(list[1].item.traits[1], -1);
    EXPECT_GE(services.traitKnowledge(0), 10);
    EXPECT_GE(services.traitKnowledge(190), 10);
    EXPECT_EQ(services.traitKnowledge(3), 0);
}

TEST_F(ItemTemplatesTest, NumbersOutsideTheTableGiveNothing) {
    for (const std::int32_t id : {-1, 78, 1000}) {
        std::vector<FMCollectEntry> list;
        EXPECT_EQ(vantor::pickTemplateRow(id), -1) << id;
        EXPECT_FALSE(vantor::giveTemplateItem(id, list)) << id;
        EXPECT_FALSE(vantor::createItemFromTemplate(id, list)) << id;
        EXPECT_TRUE(list.empty());
    }
    EXPECT_EQ(vantor::pickTemplateRow(77), 77);
}

}  // namespace
