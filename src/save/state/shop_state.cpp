// The shop group: goods accessors, the daily restock and the goods item roll.
#include "save/state/shop_state.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <vector>

#include "app/memory/random.h"
#include "data/items/item_data.h"
#include "save/state/clock_services.h"
#include "save/state/day_change_seams.h"
#include "save/state/event_state.h"
#include "save/state/retail_shelf.h"

namespace {

// Holds the goods of all shops in one global block and moves them on by days. advanceShops()
// passes each shop to restockShop(), which checks the goods against the definitions from the clock
// world services, adds stock when the interval is up and rolls a new item through
// fillGoodsFromDefinition(). The stock accessors send indices from kRetailGoodsBase up to the
// retail shelf. The other goods accessors know only this block: outside its range they read as 0,
// false or null and ignore writes.
ShopBlock g_shops{};

bool shopValid(std::int32_t shop) { return shop >= 0 && shop < kShops; }

ShopGoods* shopGoodsRecord(std::int32_t shop, std::int32_t goods) {
    // The bounds check that the goods accessors share; they must handle the null it returns.
    if (!shopValid(shop) || goods < 0 || goods >= kShopGoods) return nullptr;
    return &g_shops.shopData[shop].goods[goods];
}

// A value field of a goods record, read and written through its member pointer.
std::int32_t shopGoodsField(std::int32_t shop, std::int32_t goods, std::int32_t ShopGoods::*field) {
    const ShopGoods* record = shopGoodsRecord(shop, goods);
    return record != nullptr ? record->*field : 0;
}

void setShopGoodsField(std::int32_t shop, std::int32_t goods, std::int32_t ShopGoods::*field,
                       std::int32_t value) {
    if (ShopGoods* record = shopGoodsRecord(shop, goods)) record->*field = value;
}

// The goods' row window: skipped before its begin event has run or once its end event has run.
bool shopRowWindowClosed(const ShopGoodsDefinition& row) {
    // An event of -1 sets no limit on its side, so a row with -1 for both is always open.
    return (row.beginEvent != -1 && !isEventExecuted(row.beginEvent)) ||
           (row.endEvent != -1 && isEventExecuted(row.endEvent));
}

void rollGoodsTraits(ShopGoods& goods, const ShopItemTemplate& tmpl) {
    std::vector<std::int32_t> candidates;
    vantor::ItemData::collectTraitsByLevel(candidates, goods.itemId, tmpl.traitLevelMin,
                                           tmpl.traitLevelMax, true);
    std::int32_t n =
        tmpl.traitCountMin + vantor::randomIntFrom1(tmpl.traitCountMax - tmpl.traitCountMin);
    // Caps the count at the candidates there are. As each turn removes at most one, the list is
    // never empty when a pick is drawn.
    n = std::min(n, static_cast<std::int32_t>(candidates.size()));
    // Goods have three trait slots, so a higher count is cut here.
    for (std::int32_t i = 0; i < n && i < 3; ++i) {
        const std::int32_t pick = vantor::randomInt(static_cast<std::int32_t>(candidates.size()));
        // A slot filled by a preset keeps it but still uses up a turn: with n = 2 and a preset in
        // slot 0, only slot 1 can get a rolled trait.
        if (goods.traits[i] != -1) continue;
        goods.traits[i] = candidates[static_cast<std::size_t>(pick)];
        // Removing the pick keeps one candidate from being drawn twice.
        candidates.erase(candidates.begin() + pick);
    }
}

}  // namespace

ShopBlock& shopBlock() { return g_shops; }

std::int32_t getGoodsStock(std::int32_t shop, std::int32_t goods) {
    // The shelf is not tied to a shop, so the shop argument plays no part for these indices.
    if (goods >= kRetailGoodsBase) return getRetailSlotQuantity(goods - kRetailGoodsBase);
    return shopGoodsField(shop, goods, &ShopGoods::stock);
}

void setGoodsStock(std::int32_t shop, std::int32_t goods, std::int32_t stock) {
    if (goods >= kRetailGoodsBase) {
        setRetailSlotQuantity(goods - kRetailGoodsBase, stock);
        return;
    }
    setShopGoodsField(shop, goods, &ShopGoods::stock, stock);
}

void decreaseGoodsStock(std::int32_t shop, std::int32_t goods, std::int32_t n) {
    // Goes through the two accessors above, so it works for shelf slots as well as for shop goods.
    setGoodsStock(shop, goods, getGoodsStock(shop, goods) - n);
}

std::int32_t getGoodsRestockState(std::int32_t shop, std::int32_t goods) {
    return shopGoodsField(shop, goods, &ShopGoods::restockState);
}

void setGoodsRestockState(std::int32_t shop, std::int32_t goods, std::int32_t state) {
    setShopGoodsField(shop, goods, &ShopGoods::restockState, state);
}

std::int32_t getGoodsFirstValue(std::int32_t shop, std::int32_t goods) {
    return shopGoodsField(shop, goods, &ShopGoods::firstValue);
}

void setGoodsFirstValue(std::int32_t shop, std::int32_t goods, std::int32_t value) {
    setShopGoodsField(shop, goods, &ShopGoods::firstValue, value);
}

std::int32_t getGoodsSecondValue(std::int32_t shop, std::int32_t goods) {
    return shopGoodsField(shop, goods, &ShopGoods::secondValue);
}

void setGoodsSecondValue(std::int32_t shop, std::int32_t goods, std::int32_t value) {
    setShopGoodsField(shop, goods, &ShopGoods::secondValue, value);
}

std::int32_t getGoodsExtraWord(std::int32_t shop, std::int32_t goods) {
    return shopGoodsField(shop, goods, &ShopGoods::extraWord);
}

void setGoodsExtraWord(std::int32_t shop, std::int32_t goods, std::int32_t value) {
    setShopGoodsField(shop, goods, &ShopGoods::extraWord, value);
}

std::int32_t getGoodsKindWord(std::int32_t shop, std::int32_t goods) {
    return shopGoodsField(shop, goods, &ShopGoods::kindWord);
}

void setGoodsKindWord(std::int32_t shop, std::int32_t goods, std::int32_t value) {
    setShopGoodsField(shop, goods, &ShopGoods::kindWord, value);
}

// Points into the live record, so writing through it changes the goods directly.
std::int32_t* goodsEffects(std::int32_t shop, std::int32_t goods) {
    ShopGoods* record = shopGoodsRecord(shop, goods);
    return record != nullptr ? record->effects : nullptr;
}

std::int32_t* goodsTraits(std::int32_t shop, std::int32_t goods) {
    ShopGoods* record = shopGoodsRecord(shop, goods);
    return record != nullptr ? record->traits : nullptr;
}

bool goodsHasItemList(std::int32_t shop, std::int32_t goods) {
    const ShopGoods* record = shopGoodsRecord(shop, goods);
    return record != nullptr && record->hasItemList != 0;
}

void setGoodsHasItemList(std::int32_t shop, std::int32_t goods, bool value) {
    // Stored as exactly 0 or 1, because restockShop() compares it with such a value to notice a
    // change.
    if (ShopGoods* record = shopGoodsRecord(shop, goods)) record->hasItemList = value ? 1 : 0;
}

std::int32_t getGoodsItemId(std::int32_t shop, std::int32_t goods) {
    return shopGoodsField(shop, goods, &ShopGoods::itemId);
}

void setGoodsItemId(std::int32_t shop, std::int32_t goods, std::int32_t item) {
    setShopGoodsField(shop, goods, &ShopGoods::itemId, item);
}

std::uint8_t getShopByte(std::int32_t shop, std::int32_t i) {
    if (!shopValid(shop) || i < 0 || i >= kShopFlagBytes) return 0;
    return g_shops.shopData[shop].flags[i];
}

void setShopByte(std::int32_t shop, std::int32_t i, std::uint8_t value) {
    if (shopValid(shop) && i >= 0 && i < kShopFlagBytes) g_shops.shopData[shop].flags[i] = value;
}

std::int32_t getShopSavedValue(std::int32_t shop) {
    return shopValid(shop) ? g_shops.shopData[shop].savedValue : 0;
}

void setShopSavedValue(std::int32_t shop, std::int32_t value) {
    if (shopValid(shop)) g_shops.shopData[shop].savedValue = value;
}

// Picks one item from the definition's list at random and rolls its values, traits and effects
// from the matching template. Goods without an item list are left as they are.
void fillGoodsFromDefinition(ShopGoods& goods, const ShopGoodsDefinition& definition) {
    if (goods.hasItemList == 0) return;
    ClockWorldServices& services = clockWorldServices();
    std::vector<std::int32_t> candidates;
    services.parseShopItemList(definition.itemList, candidates);
    // An empty list leaves the previous item and its values in place.
    if (candidates.empty()) return;
    const std::int32_t pick = vantor::randomInt(static_cast<std::int32_t>(candidates.size()));
    goods.itemId = candidates[static_cast<std::size_t>(pick)];
    const ShopItemTemplate* tmpl = services.findShopItemTemplate(definition.itemList, goods.itemId);
    if (tmpl == nullptr) return;

    goods.firstValue = tmpl->valueMin + vantor::randomIntFrom1(tmpl->valueMax - tmpl->valueMin);
    // A minimum below 1 means that the template sets no range for the second value, so the
    // definition's default is used.
    if (tmpl->secondMin < 1) {
        goods.secondValue = definition.defaultValue;
    } else {
        goods.secondValue =
            tmpl->secondMin + vantor::randomIntFrom1(tmpl->secondMax - tmpl->secondMin);
    }
    goods.kindWord = tmpl->kindWord;
    goods.extraWord = tmpl->extraWord;
    // The presets must go in before the roll, which fills only slots that read -1. The copy also
    // replaces the traits of the item rolled before.
    std::copy(std::begin(tmpl->traitPresets), std::end(tmpl->traitPresets), goods.traits);
    rollGoodsTraits(goods, *tmpl);
    // Each effect has its own chance; a miss stores -1, which clears what an earlier roll left
    // there.
    for (std::int32_t k = 0; k < 4; ++k)
        goods.effects[k] = vantor::chancePercent(tmpl->effectChance[k]) ? tmpl->effectId[k] : -1;
}

// Moves the goods of one shop on by the given days. Every goods entry can leave the loop early, so
// the order of the checks decides whether its days are counted at all.
void restockShop(std::int32_t shop, std::int32_t days) {
    if (!shopValid(shop)) return;
    ClockWorldServices& services = clockWorldServices();
    ShopRecord& record = g_shops.shopData[shop];
    const std::int32_t firstRow = services.shopFirstRow(shop);
    for (std::int32_t i = 0; i < kShopGoods; ++i) {
        // A negative first row means that there are no rows to check, so no goods are held back by
        // events.
        if (firstRow >= 0) {
            const ShopGoodsDefinition* row = services.shopRow(firstRow + i);
            // Skipped before the days are added, so the restock interval does not run while the
            // window is closed.
            if (row != nullptr && shopRowWindowClosed(*row)) continue;
        }
        const ShopGoodsDefinition* definition = services.shopGoods(shop, i);
        // The first missing definition ends the pass for this shop; later goods are not looked at.
        if (definition == nullptr) return;
        ShopGoods& goods = record.goods[i];

        // Goods with no restock amount never gain stock here; only their state moves on to seen.
        // Coming from pending also raises the restocked flag.
        if (definition->restockAmount == 0) {
            if (goods.restockState == kGoodsRestockNone) {
                goods.restockState = kGoodsRestockSeen;
            } else if (goods.restockState == kGoodsRestockPending) {
                goods.restockState = kGoodsRestockSeen;
                record.flags[kShopFlagRestocked] = 1;
            }
            continue;
        }

        const std::uint8_t listed = definition->itemList.empty() ? 0 : 1;
        // The definition has gained or lost its item list since the last pass. A gained list is
        // rolled at once instead of waiting for the interval; for a lost one the fill returns
        // without doing anything.
        if (goods.hasItemList != listed) {
            goods.hasItemList = listed;
            fillGoodsFromDefinition(goods, *definition);
        }

        // Full goods stop here without counting days. Goods with an item list go on even when
        // full, because their item is rolled anew at each interval.
        if (goods.stock >= definition->stockMax && goods.hasItemList == 0) {
            if (goods.restockState == kGoodsRestockPending) {
                goods.restockState = kGoodsRestockNone;
                record.flags[kShopFlagRestocked] = 1;
            }
            continue;
        }

        goods.days += days;
        // With an interval of 3 and 2 days counted, one more day gives 3 - 3 = 0 and the restock
        // is due. A jump of 10 days still brings one restock, as the counter then goes to 0 and
        // the surplus is dropped.
        if (definition->restockInterval - goods.days > 0) continue;
        // Must read the state before the next line overwrites it.
        if (goods.restockState == kGoodsRestockPending) record.flags[kShopFlagRestocked] = 1;
        goods.restockState = kGoodsRestockNone;
        goods.days = 0;
        // Added in 64 bits so that the sum cannot overflow before it is capped: stock 8 plus 5
        // with a maximum of 10 gives 10.
        const std::int64_t stocked =
            static_cast<std::int64_t>(goods.stock) + definition->restockAmount;
        goods.stock =
            static_cast<std::int32_t>(std::min<std::int64_t>(stocked, definition->stockMax));
        if (vantor::chancePercent(definition->restockChance)) {
            if (goods.hasItemList == 0) record.flags[kShopFlagStocked] = 1;
        } else {
            // A failed chance empties the goods, including the units left from before.
            goods.stock = 0;
        }
        // Runs whether or not the chance succeeded, so an item list gives a new item even with
        // stock 0.
        fillGoodsFromDefinition(goods, *definition);
    }
}

void advanceShops(std::int32_t days) {
    // Noted before any shop changes, so the step comes ahead of whatever the restocks note
    // themselves.
    noteDayChangeStep(DayChangeStep::shopAdvance, days);
    for (std::int32_t shop = 0; shop < kShops; ++shop) restockShop(shop, days);
    advanceRetailShelf(days);
}

void resetShopStock(std::int32_t shop) {
    if (!shopValid(shop)) return;
    ClockWorldServices& services = clockWorldServices();
    ShopRecord& record = g_shops.shopData[shop];
    // Clears the shop's flags and saved value as well. Goods without a definition stay zero
    // throughout, so their item id is 0 and not -1.
    std::memset(&record, 0, sizeof record);
    for (std::int32_t i = 0; i < kShopGoods; ++i) {
        const ShopGoodsDefinition* definition = services.shopGoods(shop, i);
        if (definition == nullptr) continue;
        ShopGoods& goods = record.goods[i];
        goods.stock = definition->initialStock;
        goods.days = 0;
        // Any state but -1 starts as pending, which makes a later restockShop() raise the
        // restocked flag when it moves the goods on.
        goods.restockState = definition->state == -1 ? kGoodsRestockNone : kGoodsRestockPending;
        goods.secondValue = definition->defaultValue;
        goods.kindWord = 0;
        // Must be set before the fill below, which returns at once while it is 0.
        goods.hasItemList = definition->itemList.empty() ? 0 : 1;
        // The -1 values mark no item, effects or traits, and they remain if the fill finds nothing
        // to roll.
        goods.itemId = -1;
        std::fill(std::begin(goods.effects), std::end(goods.effects), -1);
        std::fill(std::begin(goods.traits), std::end(goods.traits), -1);
        fillGoodsFromDefinition(goods, *definition);
    }
}

void resetShops() {
    for (std::int32_t shop = 0; shop < kShops; ++shop) resetShopStock(shop);
    resetRetailShelf();
    // Adds no days, but lets restockShop() settle the starting states, for example from pending to
    // none for goods already at full stock. It has to follow the resets, which set those states.
    advanceShops(0);
}
