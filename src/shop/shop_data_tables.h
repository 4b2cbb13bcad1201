// The shops' tables as the game state reads them: the goods table (one row per goods, the rows
// of one shop together) and the item-list table (rows of list name, item id and random-item
// template). Provisional: the tables start empty and tests fill the rows; reading them from the
// shop data comes with the shops. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "save/state/world_state_records.h"

constexpr std::int32_t kShopTableShops = 7;

class ShopDataTables {
public:
    static ShopDataTables& instance();

    std::vector<ShopGoodsDefinition> goods;
    std::vector<ShopItemTemplate> itemLists;

    void clear();
};

// The row of shop 0..6's goods index, counted from the shop's first row (the rows after it are
// taken as they come); null without a first row, for a negative index or past the table's end.
const ShopGoodsDefinition* getShopGoods(std::int32_t shop, std::int32_t goods);
// The shop's first row in the goods table; -1 when it has none.
std::int32_t shopFirstGoodsRow(std::int32_t shop);
// Any row of the goods table; null outside.
const ShopGoodsDefinition* shopGoodsRow(std::int32_t row);
// The first item-list row of the list name and item id; null when none.
const ShopItemTemplate* findShopItemTemplate(const std::string& list, std::int32_t item);
// Replaces the list with the item ids of the list's rows, in table order.
void parseShopItemList(const std::string& list, std::vector<std::int32_t>& items);
