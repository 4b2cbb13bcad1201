// The user data's item block, the acquisition serials and the explore equipment.
#include "save/state/user_data_item.h"

#include <algorithm>
#include <cstddef>

#include "data/party/party_member.h"
#include "data/party/party_services.h"
#include "save/state/user_data_party.h"

namespace {

// Owns the slot arrays behind the item boxes, the counter that numbers acquired items, and the
// explore units with their effects on speed and basket size. The global boxes must be bound to the
// arrays before they are reset, which is the order resetItemBlock keeps. Serials are handed out
// one by one from the counter; the rebuild renumbers the units and then sets counter and threshold
// to match. Speed and capacity follow an explore unit only when it is changed through
// setExploreUnit, not through a pointer from the getters.
ItemStateBlock g_itemBlock;
vantor::ItemInstance g_exploreUnits[kExploreUnits];
float g_exploreSpeedPercent = 100.0f;

constexpr std::int16_t kSerialLast = 0x7fff;
constexpr std::int16_t kSerialRestart = 0x3fff;

template <std::size_t N>
void itemIndexAppend(std::vector<vantor::ItemInstance*>& units, vantor::ItemInstance (&array)[N]) {
    for (vantor::ItemInstance& unit : array) units.push_back(&unit);
}

}  // namespace

ItemStateBlock& userDataItem() { return g_itemBlock; }

std::int16_t nextItemSerial() {
    const std::int16_t serial = g_itemBlock.itemSerial;
    // One more than 0x7fff does not fit in 16 bits and would become negative, a serial the rebuild
    // skips. The threshold moves along with the counter so that the serials handed out next still
    // count as new.
    if (serial == kSerialLast) {
        g_itemBlock.itemSerial = kSerialRestart;
        g_itemBlock.itemNewThreshold = kSerialRestart;
    } else {
        g_itemBlock.itemSerial = static_cast<std::int16_t>(serial + 1);
    }
    return serial;
}

std::int16_t newItemThreshold() { return g_itemBlock.itemNewThreshold; }

void setNewItemThreshold(std::int16_t threshold) { g_itemBlock.itemNewThreshold = threshold; }

void setupItemBoxes() {
    vantor::ItemBoxArrays arrays{};
    arrays.basket = g_itemBlock.basket;
    arrays.basketImportant = g_itemBlock.basketImportant;
    arrays.container = g_itemBlock.container;
    arrays.containerImportant = g_itemBlock.containerImportant;
    arrays.material = g_itemBlock.material;
    arrays.tempContainer = g_itemBlock.tempContainer;
    vantor::initItemBoxes(arrays);
}

void resetItemBoxes() {
    vantor::itemBasket().clear();
    vantor::itemContainer().clear();
    // setupItemBoxes leaves the basket at the full size of its array, so the starting capacity has
    // to be set after it.
    vantor::itemBasket().setCapacity(kBasketBaseCapacity);
    vantor::itemTempContainer().clear();
    g_itemBlock.itemSerial = 0;
    g_itemBlock.itemNewThreshold = 0;
    vantor::itemBoxGhost().clear();
}

void rebuildItemUnitIndex() {
    // Pointers rather than copies, so the new serials are written into the units where they lie.
    std::vector<vantor::ItemInstance*> units;
    itemIndexAppend(units, g_itemBlock.basket);
    itemIndexAppend(units, g_itemBlock.container);
    itemIndexAppend(units, g_itemBlock.basketImportant);
    itemIndexAppend(units, g_itemBlock.containerImportant);
    itemIndexAppend(units, g_itemBlock.material);
    itemIndexAppend(units, g_itemBlock.tempContainer);
    itemIndexAppend(units, g_exploreUnits);
    for (std::int32_t m = 0; m < vantor::kPartyMembers; ++m) {
        if (vantor::PartyMember* member = getPartyData(m)) itemIndexAppend(units, member->items);
    }
    std::erase_if(units, [](const vantor::ItemInstance* unit) { return unit->serial < 0; });
    // Stable: units sharing an old serial keep their walk order and get consecutive numbers.
    std::stable_sort(units.begin(), units.end(),
                     [](const vantor::ItemInstance* a, const vantor::ItemInstance* b) {
                         return a->serial < b->serial;
                     });
    const std::int16_t oldThreshold = g_itemBlock.itemNewThreshold;
    std::int32_t belowThreshold = 0;
    std::int32_t next = 0;
    for (vantor::ItemInstance* unit : units) {
        // The old serial has to be compared before the next line overwrites it. Old serials 3, 7,
        // 7, 12 with threshold 7 become 0, 1, 2, 3; three were at or below 7, so the threshold
        // becomes 3 and the counter 4.
        if (unit->serial <= oldThreshold) ++belowThreshold;
        unit->serial = static_cast<std::int16_t>(next++);
    }
    g_itemBlock.itemNewThreshold = static_cast<std::int16_t>(belowThreshold);
    g_itemBlock.itemSerial = static_cast<std::int16_t>(next);
}

std::int32_t countItemInBoxes(std::int32_t itemId) {
    return vantor::itemContainer().countItemId(itemId) + vantor::itemBasket().countItemId(itemId);
}

vantor::ItemInstance* getExploreUnit(std::int32_t i) {
    if (i < 0 || i >= kExploreUnits) return nullptr;
    return &g_exploreUnits[i];
}

void collectExploreEquipment(std::vector<vantor::ItemInstance*>& list) {
    for (vantor::ItemInstance& unit : g_exploreUnits) list.push_back(&unit);
}

void collectExploreItems(std::vector<vantor::ItemInstance*>& list) {
    for (vantor::ItemInstance& unit : g_exploreUnits) {
        if (unit.itemId != -1) list.push_back(&unit);
    }
}

void setExploreUnit(vantor::ItemInstance& old, const vantor::ItemInstance* unit, std::int32_t i) {
    // A copy first: old may be the unit given.
    const bool given = unit != nullptr;
    vantor::ItemInstance incoming = given ? *unit : old;
    // The copy of old only supplied an object to empty; its contents are not used.
    if (!given) incoming.clear();
    vantor::ItemInstance* slot = getExploreUnit(i);
    if (slot == nullptr) {
        old = incoming;
        return;
    }
    old = *slot;
    // The outgoing unit's effect is undone before the incoming one's is applied; the other way
    // round, swapping one speed unit for another would end at the removal speed.
    if (old.itemId == kExploreSpeedItem) g_exploreSpeedPercent = kExploreSpeedAfterRemoval;
    if (old.itemId == kExploreBasketItem) vantor::itemBasket().setCapacity(kBasketBaseCapacity);
    if (!given) {
        slot->clear();
        return;
    }
    *slot = incoming;
    if (incoming.itemId == kExploreSpeedItem) {
        // Counted from 100, not from the speed that removal leaves behind: an effect sum of 30
        // gives 130.
        g_exploreSpeedPercent =
            100.0f + static_cast<float>(incoming.sumEffectParam(kExploreSpeedAction, 0));
    } else if (incoming.itemId == kExploreBasketItem) {
        // Added to the base of 60, not to the current capacity, so repeated swaps do not pile up;
        // a sum of 20 gives 80.
        vantor::itemBasket().setCapacity(kBasketBaseCapacity +
                                         incoming.sumEffectParam(kExploreBasketAction, 0));
    }
}

float exploreSpeedPercent() { return g_exploreSpeedPercent; }

void setExploreSpeedPercent(float percent) { g_exploreSpeedPercent = percent; }

void resetExploreEquipment() {
    for (vantor::ItemInstance& unit : g_exploreUnits) unit.clear();
    // Clearing the units directly bypasses setExploreUnit, so the speed is restored by hand. The
    // basket capacity is not touched here; resetItemBoxes restores that.
    g_exploreSpeedPercent = 100.0f;
}

void resetItemBlock() {
    setupItemBoxes();
    resetItemBoxes();
    resetExploreEquipment();
}
