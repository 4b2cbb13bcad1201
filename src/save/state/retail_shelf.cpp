// The retail shelf of the shop group.
#include "save/state/retail_shelf.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "data/party/party_member.h"
#include "save/achievement/achievement_bridge.h"
#include "save/state/party_accessors.h"
#include "save/state/user_data_item.h"

namespace {

// Runs the retail shelf as a small cycle around one static record. Deliveries put units into open
// slots and add points, and the points decide how many slots are open and how far a refill goes.
// Passing days trigger the refill, and filled open slots are turned into shop offers. A slot
// counts as filled by its item id alone, so one with quantity 0 keeps its place and can be
// refilled.
RetailShelf g_retailShelf;

// Battle-item slots of a member.
constexpr std::int32_t kRetailBattleSlotFirst = 4;
constexpr std::int32_t kRetailBattleSlotLast = 8;

// Covers all stored slots, including those the point total has not opened yet.
bool retailSlotValid(std::int32_t slot) { return slot >= 0 && slot < kRetailSlots; }

// Does no range check, so callers must stay within 0..7; the loops below do, as retailSlotCount is
// at most 8.
bool retailSlotFilled(std::int32_t slot) { return g_retailShelf.slots[slot].item.itemId != -1; }

std::int32_t retailPointsOfRank(std::int32_t rank) {
    switch (rank) {
        case 3:
            return 1;
        case 4:
            return 3;
        case 5:
            return 5;
        default:
            return 0;
    }
}

}  // namespace

RetailShelf& retailShelf() { return g_retailShelf; }

const vantor::ItemInstance* getRetailSlotItem(std::int32_t slot) {
    return retailSlotValid(slot) ? &g_retailShelf.slots[slot].item : nullptr;
}

std::int32_t getRetailSlotQuantity(std::int32_t slot) {
    return retailSlotValid(slot) ? g_retailShelf.slots[slot].quantity : 0;
}

void setRetailSlotQuantity(std::int32_t slot, std::int32_t quantity) {
    if (retailSlotValid(slot)) g_retailShelf.slots[slot].quantity = quantity;
}

std::uint8_t getRetailFlag(std::int32_t i) { return i >= 0 && i < 2 ? g_retailShelf.flags[i] : 0; }

void setRetailFlag(std::int32_t i, std::uint8_t value) {
    if (i >= 0 && i < 2) g_retailShelf.flags[i] = value;
}

std::int32_t getRetailPointTotal() { return g_retailShelf.pointTotal; }

void setRetailPointTotal(std::int32_t points) { g_retailShelf.pointTotal = points; }

// Derived from the points on each call, so a changed total takes effect at once: 9 points open 5
// slots and 10 open 6.
std::int32_t retailSlotCount() {
    const std::int32_t p = g_retailShelf.pointTotal;
    if (p >= 50) return 8;
    if (p >= 25) return 7;
    if (p >= 10) return 6;
    if (p >= 1) return 5;
    return 4;
}

// Its steps differ from those of the slot count: 25 points open a seventh slot but leave the
// refill at 5.
std::int32_t retailQuantity() {
    const std::int32_t p = g_retailShelf.pointTotal;
    if (p >= 50) return 10;
    if (p >= 40) return 8;
    if (p >= 30) return 6;
    if (p >= 20) return 5;
    if (p >= 10) return 4;
    return 3;
}

std::int32_t retailFreeSlots() {
    for (std::int32_t slot = 0; slot < kRetailSlots; ++slot) {
        // With 10 points 6 slots are open, so a first empty slot 2 gives 4. The lower bound covers
        // a first empty slot beyond the open ones, which would give a negative number.
        if (!retailSlotFilled(slot)) return std::max(0, retailSlotCount() - slot);
    }
    return 0;
}

void deliverToRetail(std::int32_t slot, const vantor::ItemInstance& unit) {
    if (slot < 0 || slot >= retailSlotCount()) return;
    // Points are added after the slot check, so a refused delivery earns nothing. They can open a
    // slot for the next delivery: a rank 3 unit lifts 9 points to 10 and opens the sixth.
    g_retailShelf.pointTotal += retailPointsOfRank(unit.rank());
    // Whatever the slot held is replaced; deliverToFirstFreeRetailSlot is the way to avoid that.
    RetailSlot& target = g_retailShelf.slots[slot];
    target.item = unit;
    target.item.serial = -1;
    target.quantity = 1;
    AchievementBridge::unlock(kRetailStoreAchievement);
}

std::int32_t deliverToFirstFreeRetailSlot(const vantor::ItemInstance& unit) {
    const std::int32_t count = retailSlotCount();
    for (std::int32_t slot = 0; slot < count; ++slot) {
        if (retailSlotFilled(slot)) continue;
        deliverToRetail(slot, unit);
        return slot;
    }
    return -1;
}

void advanceRetailShelf(std::int32_t days) {
    g_retailShelf.dayCounter += days;
    // Six days are not yet enough; the seventh triggers the refill. A long jump refills once and
    // drops the surplus days, so 5 + 10 leaves the counter at 0.
    if (g_retailShelf.dayCounter <= kRetailRefillDays) return;
    g_retailShelf.dayCounter = 0;
    const std::int32_t count = retailSlotCount();
    const std::int32_t quantity = retailQuantity();
    for (std::int32_t slot = 0; slot < count; ++slot) {
        // Sets the quantity rather than adding to it, so leftover units do not pile up.
        if (retailSlotFilled(slot)) g_retailShelf.slots[slot].quantity = quantity;
    }
}

void collectRetailOffers(std::vector<ShopOfferEntry>& list) {
    const std::int32_t count = retailSlotCount();
    for (std::int32_t slot = 0; slot < count; ++slot) {
        if (!retailSlotFilled(slot)) continue;
        const RetailSlot& source = g_retailShelf.slots[slot];
        ShopOfferEntry offer;
        offer.index = 100 + slot;
        offer.item = source.item;
        offer.quantity = source.quantity;
        // Doubled in 64 bits and then capped: a price of 1,500,000,000 would give 3,000,000,000
        // and becomes 2,147,483,647.
        offer.price = static_cast<std::int32_t>(
            std::min<std::int64_t>(2 * static_cast<std::int64_t>(source.item.price()), INT32_MAX));
        offer.heldCount = countItemInBoxes(source.item.itemId);
        list.push_back(offer);
    }
}

bool anyEquippedItemNeedsRefill() {
    // While the flag is off the party is not examined at all.
    if (g_retailShelf.flags[1] == 0) return false;
    std::vector<vantor::PartyMember*> members;
    collectActivePartyMembers(members);
    for (const vantor::PartyMember* member : members) {
        for (std::int32_t s = kRetailBattleSlotFirst; s <= kRetailBattleSlotLast; ++s) {
            const vantor::ItemInstance& unit = member->items[s];
            if (unit.itemId == -1) continue;
            // One unit below its full number of uses settles the answer. With 3 base and 2 bonus
            // uses, 4 left is enough for true and 5 is not.
            if (unit.uses < unit.baseUses + unit.bonusUses) return true;
        }
    }
    return false;
}

void resetRetailShelf() {
    for (RetailSlot& slot : g_retailShelf.slots) {
        slot.item.clear();
        // An emptied slot has quantity -1, which tells it apart from a filled slot that has run
        // down to 0.
        slot.quantity = -1;
    }
    std::memset(g_retailShelf.flags, 0, sizeof g_retailShelf.flags);
    std::memset(g_retailShelf.kept, 0, sizeof g_retailShelf.kept);
    g_retailShelf.dayCounter = 0;
    g_retailShelf.pointTotal = 0;
}
