// The shops' goods and item-list tables.
#include "shop/shop_data_tables.h"

#include <iterator>

#include "app/memory/lazy_object.h"
#include "system/files/data/table_file_check.h"

namespace {
// Keeps one holder of goods and item-list rows, made on first use, and answers lookups by scanning
// the rows in order. The lookups go through instance(), so one that runs before the loader step
// makes an empty holder. The loader step records whether the files are readable but adds no rows.
// Returned row pointers point into the holder's vectors, so they end when the rows change or the
// holder is destroyed.
vantor::LazyObject<ShopDataTables> g_shopDataTables;
}  // namespace

ShopDataTables& ShopDataTables::instance() {
    if (ShopDataTables* tables = create()) return *tables;
    // Out of memory: the queries see no rows.
    static ShopDataTables none;
    none.clear();
    return none;
}

ShopDataTables* ShopDataTables::create() { return g_shopDataTables.get(); }

ShopDataTables* ShopDataTables::existing() { return g_shopDataTables.existing(); }

void ShopDataTables::destroy() { g_shopDataTables.destroy(); }

bool ShopDataTables::load() {
    m_read = vantor::areCodedXmlTablesReadable(kFiles, std::size(kFiles));
    return m_read;
}

bool loadShopTablesStep() {
    ShopDataTables* tables = ShopDataTables::create();
    return tables != nullptr && tables->load();
}

void releaseShopTablesStep() { ShopDataTables::destroy(); }

void ShopDataTables::clear() {
    goods.clear();
    itemLists.clear();
}

std::int32_t shopFirstGoodsRow(std::int32_t shop) {
    if (shop < 0 || shop >= kShopTableShops) return -1;
    const std::vector<ShopGoodsDefinition>& rows = ShopDataTables::instance().goods;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (rows[row].shop == shop) return static_cast<std::int32_t>(row);
    }
    return -1;
}

const ShopGoodsDefinition* shopGoodsRow(std::int32_t row) {
    const std::vector<ShopGoodsDefinition>& rows = ShopDataTables::instance().goods;
    // The sign is tested before the cast, which would turn a negative row into a huge index.
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return nullptr;
    return &rows[static_cast<std::size_t>(row)];
}

const ShopGoodsDefinition* getShopGoods(std::int32_t shop, std::int32_t goods) {
    const std::int32_t first = shopFirstGoodsRow(shop);
    if (first < 0 || goods < 0) return nullptr;
    // With shop 2 starting at row 2, goods 2 is row 4; shopGoodsRow checks only the table's end,
    // not the row's shop.
    return shopGoodsRow(first + goods);
}

const ShopItemTemplate* findShopItemTemplate(const std::string& list, std::int32_t item) {
    for (const ShopItemTemplate& row : ShopDataTables::instance().itemLists) {
        if (row.listName == list && row.itemId == item) return &row;
    }
    return nullptr;
}

void parseShopItemList(const std::string& list, std::vector<std::int32_t>& items) {
    items.clear();
    for (const ShopItemTemplate& row : ShopDataTables::instance().itemLists) {
        // An item id listed twice is added twice.
        if (row.listName == list) items.push_back(row.itemId);
    }
}
