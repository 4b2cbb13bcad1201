// The plain records the world map and the shops hand to the game state through the clock
// services: a route's gimmick candidate, a row of the shops' goods table, a random-item template
// of their item lists, and an entry of a shop's offer list. The owning areas fill them from
// their tables; the game state only reads them.
#pragma once

#include <cstdint>
#include <string>

#include "data/items/item_instance.h"

// A gimmick that may spawn on a world-map route: its weight (out of at least 100), its kind (kind
// 2 is lightened by the explore equipment) and its index in the world map's gimmick table.
struct RouteGimmickCandidate {
    std::int32_t weight = 0;
    std::int32_t kind = 0;
    std::int32_t tableIndex = -1;
};

// One row of the goods table: the goods of one shop lie in consecutive rows.
struct ShopGoodsDefinition {
    std::int32_t shop = -1;
    std::int32_t beginEvent = -1;  // goods offered once this event has run (-1: always)
    std::int32_t endEvent = -1;    // and until this one has run (-1: never ends)
    std::int32_t stockMax = 0;
    std::int32_t restockAmount = 0;
    std::int32_t restockInterval = 0;  // days
    std::int32_t initialStock = 0;
    std::int32_t state = 0;            // -1: the goods starts without a pending restock
    std::int32_t defaultValue = 0;     // the goods' second value when its template has none
    std::string itemList;              // name of its item list; empty: a single fixed item
    std::int32_t restockChance = 100;  // percent chance that a restock stays stocked
};

// The random-item template of one item of an item list.
struct ShopItemTemplate {
    std::string listName;
    std::int32_t itemId = -1;
    std::int32_t valueMin = 0, valueMax = 0;
    std::int32_t secondMin = 0, secondMax = 0;
    std::int32_t kindWord = 0;
    std::int32_t extraWord = 0;
    std::int32_t traitPresets[3] = {-1, -1, -1};
    std::int32_t traitLevelMin = 0, traitLevelMax = 0;
    std::int32_t traitCountMin = 0, traitCountMax = 0;
    std::int32_t effectChance[4] = {0, 0, 0, 0};  // percent
    std::int32_t effectId[4] = {-1, -1, -1, -1};
};

// One entry of a shop's offer list.
struct ShopOfferEntry {
    std::int32_t index = -1;  // goods index; 100 and up: retail shelf slot index - 100
    vantor::ItemInstance item;
    std::int32_t quantity = 0;
    std::int32_t heldCount = 0;  // held in the container and the basket
    std::int32_t price = 0;
    std::int32_t extra = 0;
    std::uint8_t flag = 0;
};
