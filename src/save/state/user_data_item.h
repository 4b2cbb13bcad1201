// The user data's item block: the slot arrays of the player's boxes, the acquisition serial
// counter and new-item threshold, and the five explore-equipment units with the movement speed
// they give. The boxes' capacities live in the global box objects. One block per process in
// static storage (5,700 records are too large for a stack). Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "data/items/item_box.h"
#include "data/items/item_instance.h"

struct ItemStateBlock {
    vantor::ItemInstance basket[vantor::kBasketSlots];                    // m_unitKago
    vantor::ItemInstance container[vantor::kContainerSlots];              // m_unitContainer
    vantor::ItemInstance basketImportant[vantor::kBasketImportantSlots];  // m_unitKagoImportant
    vantor::ItemInstance
        containerImportant[vantor::kContainerImportantSlots];         // m_unitContainerImportant
    vantor::ItemInstance material[vantor::kMaterialSlots];            // m_unitMaterial
    vantor::ItemInstance tempContainer[vantor::kTempContainerSlots];  // m_unitTempContainer
    std::int16_t itemSerial = 0;
    std::int16_t itemNewThreshold = 0;
};

constexpr std::int32_t kExploreUnits = 5;
// The basket's capacity in a new game and without the basket-enlarging explore unit.
constexpr std::int32_t kBasketBaseCapacity = 60;
// Explore units with an effect of their own: faster movement and a larger basket.
constexpr std::int32_t kExploreSpeedItem = 362;
constexpr std::int32_t kExploreBasketItem = 363;
constexpr std::int32_t kExploreSpeedAction = 336;
constexpr std::int32_t kExploreBasketAction = 225;
// The speed left behind when the speed unit is taken off (the float nearest 100 / 1.3).
constexpr float kExploreSpeedAfterRemoval = 76.92308f;

// The block.
ItemStateBlock& userDataItem();

// The current serial; the counter advances by one, except that when 0x7fff is returned the
// counter and the new-item threshold both become 0x3fff.
std::int16_t nextItemSerial();
// Items whose serial is at least this count as new.
std::int16_t newItemThreshold();
void setNewItemThreshold(std::int16_t threshold);

// Binds the global boxes to the block's arrays at their full capacities and clears them, the
// overflow (ghost) box included.
void setupItemBoxes();
// New game: basket and container cleared, basket capacity 60, temporary container cleared,
// serial and threshold 0, overflow box cleared.
void resetItemBoxes();

// Gives every unit of the save (the six boxes, the explore units, every member's nine item
// slots) a new serial, densely from 0 in the order of the old serials; units sharing an old
// serial are numbered one after another in that walk order. Units with a negative serial keep
// it. The threshold becomes the number of units whose old serial was at or below the old
// threshold; the counter the number of units renumbered.
void rebuildItemUnitIndex();
// The container's count of the item plus the basket's (sub-boxes included).
std::int32_t countItemInBoxes(std::int32_t itemId);

// Explore-equipment unit 0..4 (an empty one has item id -1); null outside.
vantor::ItemInstance* getExploreUnit(std::int32_t i);
// Appends all five units; the units that hold an item.
void collectExploreEquipment(std::vector<vantor::ItemInstance*>& list);
void collectExploreItems(std::vector<vantor::ItemInstance*>& list);
// Puts unit (null: an empty slot) into slot i and hands the old unit back through old; taking
// off or putting on the speed or basket unit changes the movement speed or the basket capacity.
// For i outside 0..4 nothing is stored and old receives a copy of unit (empty for null).
void setExploreUnit(vantor::ItemInstance& old, const vantor::ItemInstance* unit, std::int32_t i);
// The player's field movement speed in percent (100 in a new game and after every load).
float exploreSpeedPercent();
void setExploreSpeedPercent(float percent);
// The field move speed percent the explore-equipment user data sets: the same value, under the
// name the player brain's top speed reads it by.
inline float fieldMoveSpeedPercent() { return exploreSpeedPercent(); }
inline void setFieldMoveSpeedPercent(float percent) { setExploreSpeedPercent(percent); }
// New game: the five units empty, speed 100.
void resetExploreEquipment();

// Set-up and new game of the whole block: boxes bound and reset, explore equipment reset.
void resetItemBlock();
