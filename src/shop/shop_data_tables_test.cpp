// The shops' tables: goods rows counted from a shop's first row, item lists and templates.
#include "shop/shop_data_tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Fills the shared holder with a small known table before each test and empties it afterwards, so
// no rows reach the next test. Each row carries its own index in a spare field, which lets a test
// tell exactly which row a lookup returned. The tests cover the row arithmetic and its limits,
// then the order and first-match rules of the item lists.
class ShopDataTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ShopDataTables& tables = ShopDataTables::instance();
        tables.clear();
        // Shop 0 gets rows 0 and 1, shop 2 gets rows 2 to 4, and shop 1 stays without any.
        for (std::int32_t shop : {0, 0, 2, 2, 2}) {
            ShopGoodsDefinition row;
            row.shop = shop;
            // The size before push_back is the index this row will have.
            row.stockMax = static_cast<std::int32_t>(tables.goods.size());
            tables.goods.push_back(row);
        }
        for (std::int32_t item : {5, 7, 5, 9}) {
            ShopItemTemplate row;
            row.listName = item == 9 ? "OTHER" : "LIST";
            row.itemId = item;
            row.kindWord = static_cast<std::int32_t>(tables.itemLists.size());
            tables.itemLists.push_back(row);
        }
    }
    void TearDown() override { ShopDataTables::instance().clear(); }
};

TEST_F(ShopDataTablesTest, GoodsCountFromTheShopsFirstRowAndRunOn) {
    EXPECT_EQ(shopFirstGoodsRow(0), 0);
    EXPECT_EQ(shopFirstGoodsRow(2), 2);
    EXPECT_EQ(shopFirstGoodsRow(1), -1);
    EXPECT_EQ(shopFirstGoodsRow(7), -1);
    EXPECT_EQ(shopFirstGoodsRow(-1), -1);

    ASSERT_NE(getShopGoods(0, 1), nullptr);
    EXPECT_EQ(getShopGoods(0, 1)->stockMax, 1);
    // The rows after the shop's own are taken as they come.
    ASSERT_NE(getShopGoods(0, 3), nullptr);
    EXPECT_EQ(getShopGoods(0, 3)->shop, 2);
    EXPECT_EQ(getShopGoods(2, 2)->stockMax, 4);
    // First row 2 plus goods 3 is row 5, and the table has five rows, 0 to 4.
    EXPECT_EQ(getShopGoods(2, 3), nullptr);  // past the end
    EXPECT_EQ(getShopGoods(1, 0), nullptr);  // no row
    EXPECT_EQ(getShopGoods(0, -1), nullptr);
    EXPECT_EQ(shopGoodsRow(5), nullptr);
    EXPECT_EQ(shopGoodsRow(-1), nullptr);
}

TEST_F(ShopDataTablesTest, ItemListsKeepTableOrderAndTemplatesTheFirstMatch) {
    // The old 99 must vanish, as the list is replaced and not extended.
    std::vector<std::int32_t> items{99};
    parseShopItemList("LIST", items);
    EXPECT_EQ(items, (std::vector<std::int32_t>{5, 7, 5}));
    parseShopItemList("NONE", items);
    EXPECT_TRUE(items.empty());

    ASSERT_NE(findShopItemTemplate("LIST", 5), nullptr);
    // Item 5 stands in rows 0 and 2 of the list; 0 shows that the first one won.
    EXPECT_EQ(findShopItemTemplate("LIST", 5)->kindWord, 0);
    EXPECT_EQ(findShopItemTemplate("OTHER", 9)->kindWord, 3);
    EXPECT_EQ(findShopItemTemplate("LIST", 9), nullptr);
}

}  // namespace
