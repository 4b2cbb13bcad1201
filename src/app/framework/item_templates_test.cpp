// The item templates: rows with fixed values, quality drawn above the minimum, effects and fixed
// traits, and template numbers outside the table.
#include "app/framework/item_templates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_instance.h"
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
        std::vector<ItemInstance> list;
        ASSERT_TRUE(vantor::giveTemplateItem(c.id, list));
        ASSERT_EQ(list.size(), 1u);
        const ItemInstance& item = list[0];
        EXPECT_EQ(item.itemId, c.item);
        EXPECT_EQ(item.count, c.count);
        EXPECT_EQ(item.size, c.size);
        EXPECT_EQ(item.quality, c.quality);
        for (std::size_t e = 0; e < 4; ++e) {
            EXPECT_EQ(item.effects[e], e < c.effects.size() ? c.effects[e] : -1) << e;
        }
        for (const std::int16_t trait : item.traits) EXPECT_LT(trait, 0);
    }
}

TEST_F(ItemTemplatesTest, QualityIsDrawnAboveTheMinimum) {
    bool sawTop = false;
    for (int n = 0; n < 200; ++n) {
        std::vector<ItemInstance> list;
        ASSERT_TRUE(vantor::giveTemplateItem(32, list));
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].itemId, 421);
        EXPECT_GE(list[0].quality, 61.0f);
        EXPECT_LE(list[0].quality, 70.0f);
        sawTop = sawTop || list[0].quality == 70.0f;
    }
    EXPECT_TRUE(sawTop);
}

TEST_F(ItemTemplatesTest, NumbersOutsideTheTableGiveNothing) {
    for (const std::int32_t id : {-1, 78, 1000}) {
        std::vector<ItemInstance> list;
        EXPECT_EQ(vantor::pickTemplateRow(id), -1) << id;
        EXPECT_FALSE(vantor::giveTemplateItem(id, list)) << id;
        EXPECT_FALSE(vantor::createItemFromTemplate(id, list)) << id;
        EXPECT_TRUE(list.empty());
    }
    EXPECT_EQ(vantor::pickTemplateRow(77), 77);
}

}  // namespace
