// The shop group of the play-through: the stock and state of the 100 goods of each of the 7
// shops, with their accessors, the daily restock, the roll of a goods' item from its item list
// and the new-game reset. The goods definitions, item lists and templates come from the shops'
// tables through the clock services. Shops outside 0..6 and goods outside 0..99 are ignored by
// setters and answered with 0 or null by getters; goods 100 and up name retail shelf slots
// where the stock is concerned. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "save/state/world_state_records.h"

constexpr std::int32_t kShops = 7;
constexpr std::int32_t kShopGoods = 100;
constexpr std::int32_t kShopFlagBytes = 4;
// Flag bytes the restock sets as notices.
constexpr std::int32_t kShopFlagRestocked = 2;
constexpr std::int32_t kShopFlagStocked = 3;
// Goods index of retail shelf slot 0.
constexpr std::int32_t kRetailGoodsBase = 100;

// Restock states.
constexpr std::int32_t kGoodsRestockNone = -1;
constexpr std::int32_t kGoodsRestockSeen = 1;
constexpr std::int32_t kGoodsRestockPending = 3;

struct ShopGoods {
    std::int32_t stock;         // +0
    std::int32_t days;          // +4 days since the last restock
    std::int32_t restockState;  // +8 -1 none, 1, 3
    std::int32_t firstValue;    // +12 rolled in the template's first range
    std::int32_t secondValue;   // +16 rolled in its second range, or the definition's default
    std::int32_t extraWord;     // +20 the template's further word
    std::int32_t kindWord;      // +24 the template's kind word
    std::int32_t effects[4];    // +28 effect ids, -1 none
    std::int32_t traits[3];     // +44 trait ids, -1 none
    std::uint8_t hasItemList;   // +56
    std::uint8_t kept57[3];     // +57
    std::int32_t itemId;        // +60 the item rolled from the item list, -1 none
};
static_assert(sizeof(ShopGoods) == 64);
static_assert(offsetof(ShopGoods, firstValue) == 12);
static_assert(offsetof(ShopGoods, kindWord) == 24);
static_assert(offsetof(ShopGoods, effects) == 28);
static_assert(offsetof(ShopGoods, traits) == 44);
static_assert(offsetof(ShopGoods, hasItemList) == 56);
static_assert(offsetof(ShopGoods, itemId) == 60);

struct ShopRecord {
    std::uint8_t flags[kShopFlagBytes];  // +0
    ShopGoods goods[kShopGoods];         // +4
    std::int32_t savedValue;             // +6404
};
static_assert(sizeof(ShopRecord) == 6408);
static_assert(offsetof(ShopRecord, goods) == 4);
static_assert(offsetof(ShopRecord, savedValue) == 6404);

// The "shop" group's shop records as the save kind writes and reads them.
struct ShopBlock {
    ShopRecord shopData[kShops];
};

ShopBlock& shopBlock();

// Goods 0..99: the stock; goods 100..107: the retail shelf slot's quantity (any shop).
std::int32_t getGoodsStock(std::int32_t shop, std::int32_t goods);
void setGoodsStock(std::int32_t shop, std::int32_t goods, std::int32_t stock);
// Goods 0..99: stock -= n; goods 100..107: the shelf slot's quantity -= n.
void decreaseGoodsStock(std::int32_t shop, std::int32_t goods, std::int32_t n);

std::int32_t getGoodsRestockState(std::int32_t shop, std::int32_t goods);
void setGoodsRestockState(std::int32_t shop, std::int32_t goods, std::int32_t state);
std::int32_t getGoodsFirstValue(std::int32_t shop, std::int32_t goods);
void setGoodsFirstValue(std::int32_t shop, std::int32_t goods, std::int32_t value);
std::int32_t getGoodsSecondValue(std::int32_t shop, std::int32_t goods);
void setGoodsSecondValue(std::int32_t shop, std::int32_t goods, std::int32_t value);
std::int32_t getGoodsExtraWord(std::int32_t shop, std::int32_t goods);
void setGoodsExtraWord(std::int32_t shop, std::int32_t goods, std::int32_t value);
std::int32_t getGoodsKindWord(std::int32_t shop, std::int32_t goods);
void setGoodsKindWord(std::int32_t shop, std::int32_t goods, std::int32_t value);
// The four effect words and the three trait words.
std::int32_t* goodsEffects(std::int32_t shop, std::int32_t goods);
std::int32_t* goodsTraits(std::int32_t shop, std::int32_t goods);
bool goodsHasItemList(std::int32_t shop, std::int32_t goods);
void setGoodsHasItemList(std::int32_t shop, std::int32_t goods, bool value);
std::int32_t getGoodsItemId(std::int32_t shop, std::int32_t goods);
void setGoodsItemId(std::int32_t shop, std::int32_t goods, std::int32_t item);

// Flag byte 0..3.
std::uint8_t getShopByte(std::int32_t shop, std::int32_t i);
void setShopByte(std::int32_t shop, std::int32_t i, std::uint8_t value);
std::int32_t getShopSavedValue(std::int32_t shop);
void setShopSavedValue(std::int32_t shop, std::int32_t value);

// With the item-list flag set: one item of the definition's list is chosen and its random-item
// template rolls the goods' values, traits and effects. Without candidates nothing changes; with
// a chosen item but no template only the item id is stored.
void fillGoodsFromDefinition(ShopGoods& goods, const ShopGoodsDefinition& definition);
// The restock of the shop's goods after the days (0 when an event ran).
void restockShop(std::int32_t shop, std::int32_t days);
// restockShop for every shop, then the retail shelf's advance.
void advanceShops(std::int32_t days);

// New game of one shop: the record cleared, then each goods present in the table from its
// definition.
void resetShopStock(std::int32_t shop);
// New game: every shop's stock, the retail shelf emptied, then advanceShops(0).
void resetShops();
