// The user data's item block: the slot arrays of the player's boxes, the basket's usable
// capacity, the acquisition serial counter and new-item threshold, and the five explore-equipment
// records. One block per process in static storage (5,700 records are too large for a stack).
// Game thread only.
#pragma once

#include <cstdint>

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
    std::int32_t limitSize = vantor::kBasketSlots;  // the basket's usable capacity
    std::int16_t itemSerial = 0;
    std::int16_t itemNewThreshold = 0;
};

constexpr std::int32_t kExploreUnits = 5;

// The block.
ItemStateBlock& userDataItem();

// The current serial; the counter advances by one, except that when 0x7fff is returned the
// counter and the new-item threshold both become 0x3fff.
std::int16_t nextItemSerial();
// Items whose serial is at least this count as new.
std::int16_t newItemThreshold();
void setNewItemThreshold(std::int16_t threshold);

// Binds the global boxes to the block's arrays and clears them (item_box.h initItemBoxes);
// limitSize follows the basket's capacity.
void setupItemBoxes();

// Explore-equipment record 0..4 (an empty one has item id -1); null outside.
vantor::ItemInstance* getExploreUnit(std::int32_t i);

// New game: the boxes set up and cleared, serial and threshold 0, the explore records empty.
void resetItemBlock();
