// The player's retail shelf in the shop group: 8 slots of an item unit and a quantity, two flag
// bytes, a day counter and a point total. The point total decides how many slots are open and
// how many units a slot is refilled to each week; a delivery earns points by the unit's rank and
// unlocks the store achievement. Slots outside 0..7 are ignored. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/items/item_instance.h"
#include "save/state/world_state_records.h"

constexpr std::int32_t kRetailSlots = 8;
// The store achievement a delivery unlocks.
constexpr std::int32_t kRetailStoreAchievement = 29;
// The shelf refills once its day counter passes this.
constexpr std::int32_t kRetailRefillDays = 6;

struct RetailSlot {
    vantor::ItemInstance item;  // item id -1: empty
    std::int32_t quantity;
};
static_assert(sizeof(RetailSlot) == 60);

// The "shop" group's retail shelf as the save kind writes and reads it.
struct RetailShelf {
    RetailSlot slots[kRetailSlots];
    std::uint8_t flags[2];  // the second enables the refill check of equipped items
    std::uint8_t kept[2];
    std::int32_t dayCounter;
    std::int32_t pointTotal;
};
static_assert(sizeof(RetailShelf) == 492);
static_assert(offsetof(RetailShelf, flags) == 480);
static_assert(offsetof(RetailShelf, dayCounter) == 484);
static_assert(offsetof(RetailShelf, pointTotal) == 488);

RetailShelf& retailShelf();

// The slot's unit (null outside) and quantity (0 outside).
const vantor::ItemInstance* getRetailSlotItem(std::int32_t slot);
std::int32_t getRetailSlotQuantity(std::int32_t slot);
void setRetailSlotQuantity(std::int32_t slot, std::int32_t quantity);
std::uint8_t getRetailFlag(std::int32_t i);
void setRetailFlag(std::int32_t i, std::uint8_t value);
std::int32_t getRetailPointTotal();
void setRetailPointTotal(std::int32_t points);

// Open slots by the point total: 8 from 50, 7 from 25, 6 from 10, 5 from 1, else 4.
std::int32_t retailSlotCount();
// Refill quantity by the point total: 10 from 50, 8 from 40, 6 from 30, 5 from 20, 4 from 10,
// else 3.
std::int32_t retailQuantity();
// The open slots from the first empty one on (0 when none is empty or it lies beyond them).
std::int32_t retailFreeSlots();

// Into an open slot: points by rank (3: 1, 4: 3, 5: 5), the unit without serial and with
// quantity 1, and the store achievement unlocked.
void deliverToRetail(std::int32_t slot, const vantor::ItemInstance& unit);
// Into the first empty open slot; the slot, or -1 when none is free.
std::int32_t deliverToFirstFreeRetailSlot(const vantor::ItemInstance& unit);
// The day counter rises by the days; past 6 days it restarts and every filled open slot is
// refilled to retailQuantity.
void advanceRetailShelf(std::int32_t days);
// Appends an offer for every filled open slot: index 100 + slot, the unit, its quantity, twice
// its price and how many of the item the container and basket hold.
void collectRetailOffers(std::vector<ShopOfferEntry>& list);
// With the second flag set: whether an active member's battle item has fewer uses than its base
// and bonus uses.
bool anyEquippedItemNeedsRefill();

// Every slot emptied (item -1, quantity -1), flags, day counter and point total 0.
void resetRetailShelf();
