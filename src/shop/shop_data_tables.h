// The shops' tables as the game state reads them: the goods table (one row per goods, the rows
// of one shop together) and the item-list table (rows of list name, item id and random-item
// template). Provisional: the tables start empty and tests fill the rows; the load checks that
// the four shop files read as tables, and reading their rows comes with the shops.
// The holder is made on first use by whichever thread asks first (the loading step may meet a
// user that came earlier) and freed by the game data's release; its rows are read on the game
// thread once loading is over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "save/state/world_state_records.h"

constexpr std::int32_t kShopTableShops = 7;

class ShopDataTables {
public:
    // In the order the load reads them.
    static constexpr const char* kFiles[] = {
        "Saves/shop/ShopList.xml",
        "Saves/shop/ShopData.xml",
        "Saves/shop/ShopCmd.xml",
        "Saves/shop/ShopRandomSpace.xml",
    };

    // The holder, made when there is none; an empty stand-in when it cannot be made.
    static ShopDataTables& instance();
    // The holder, made when there is none; null only when out of memory.
    static ShopDataTables* create();
    // The holder when it exists, else null.
    static ShopDataTables* existing();
    // Frees the holder; the next use makes an empty one.
    static void destroy();

    std::vector<ShopGoodsDefinition> goods;
    std::vector<ShopItemTemplate> itemLists;

    void clear();
    // Reads the shop files in order and stops at the first that cannot be read; true when all
    // were.
    bool load();
    // The last load read every file.
    bool isRead() const { return m_read; }

private:
    bool m_read = false;
};

// Loader step 5: makes the holder when needed and loads it.
bool loadShopTablesStep();
// The release that matches the step: frees the holder.
void releaseShopTablesStep();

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
