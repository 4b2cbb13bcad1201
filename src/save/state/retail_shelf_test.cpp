// The retail shelf: slots and quantities by the point total, deliveries with their points and
// the store achievement, the weekly refill, the offers and the equipped-item refill check.
#include "save/state/retail_shelf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/items/item_box.h"
#include "data/items/item_instance.h"
#include "data/party/party_member.h"
#include "save/achievement/achievement_bridge.h"
#include "save/state/user_data_item.h"
#include "save/state/user_data_party.h"

namespace {

// Drives the process-wide retail shelf through its free functions, with the fixture resetting the
// shelf and the unlocked achievements around each test so that no state leaks. Deliveries fill
// slots and earn points, and the point total decides how many slots are open and which quantity a
// refill writes. Free-slot counts, refills and offers look at the open slots alone. Several tests
// write slots directly through retailShelf() to reach states that a delivery refuses, such as a
// filled slot beyond the open ones.
class RetailShelfTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetRetailShelf();
        AchievementBridge::clearUnlocked();
    }
    void TearDown() override {
        resetRetailShelf();
        AchievementBridge::clearUnlocked();
    }
    // An item unit of the quality (rank from the quality alone: no traits).
    static vantor::ItemInstance unitOf(std::int32_t itemId, float quality) {
        vantor::ItemInstance unit;
        unit.itemId = static_cast<std::int16_t>(itemId);
        // Any serial other than -1 would do: the delivery test checks that the stored copy loses
        // it.
        unit.serial = 12;
        unit.count = 1;
        unit.quality = quality;
        return unit;
    }
};

TEST_F(RetailShelfTest, SlotsAndQuantityFollowThePointTotal) {
    struct Case {
        std::int32_t points, slots, quantity;
    };
    // The totals sit on both sides of the steps: slots grow at 1, 10, 25 and 50 points, the
    // quantity at 10, 20, 30, 40 and 50. So 24 points give 6 slots and 25 give 7, both with
    // quantity 5. A negative total counts like 0.
    const Case cases[] = {{-5, 4, 3}, {0, 4, 3},  {1, 5, 3},  {9, 5, 3},  {10, 6, 4},
                          {19, 6, 4}, {20, 6, 5}, {24, 6, 5}, {25, 7, 5}, {29, 7, 5},
                          {30, 7, 6}, {39, 7, 6}, {40, 7, 8}, {49, 7, 8}, {50, 8, 10}};
    for (const Case& c : cases) {
        setRetailPointTotal(c.points);
        EXPECT_EQ(retailSlotCount(), c.slots) << c.points;
        EXPECT_EQ(retailQuantity(), c.quantity) << c.points;
    }
}

TEST_F(RetailShelfTest, DeliveriesEarnPointsByRankAndUnlockTheStoreAchievement) {
    struct Case {
        float quality;
        std::int32_t rank, points;
    };
    const Case cases[] = {{999.0f, 5, 5}, {150.0f, 4, 3}, {100.0f, 3, 1}, {50.0f, 1, 0}};
    for (const Case& c : cases) {
        // Without this reset a case would start with the points and the unlock of the case before
        // it.
        resetRetailShelf();
        AchievementBridge::clearUnlocked();
        const vantor::ItemInstance unit = unitOf(40, c.quality);
        // The expected points rest on the rank, so a wrong rank stops the test here.
        ASSERT_EQ(unit.rank(), c.rank) << c.quality;
        deliverToRetail(2, unit);
        EXPECT_EQ(getRetailPointTotal(), c.points) << c.quality;
        // Holds for the quality 50 unit too: a delivery that earns no points still unlocks the
        // achievement.
        EXPECT_TRUE(AchievementBridge::isUnlocked(kRetailStoreAchievement));
        const vantor::ItemInstance* stored = getRetailSlotItem(2);
        EXPECT_EQ(stored->itemId, 40);
        // The unit came with serial 12; the shelf keeps its quality but not its serial.
        EXPECT_EQ(stored->serial, -1);
        EXPECT_EQ(stored->quality, c.quality);
        // A first delivery stores 1, not the refill quantity that the point total would give.
        EXPECT_EQ(getRetailSlotQuantity(2), 1);
    }

    // Beyond the open slots: nothing.
    resetRetailShelf();
    AchievementBridge::clearUnlocked();
    // With 0 points slots 0 to 3 are open, so 4 is the first closed one. A refused delivery must
    // leave points, slot and achievement alone, though this quality would earn 5 points.
    deliverToRetail(4, unitOf(40, 999.0f));
    deliverToRetail(-1, unitOf(40, 999.0f));
    EXPECT_EQ(getRetailPointTotal(), 0);
    EXPECT_EQ(getRetailSlotItem(4)->itemId, -1);
    EXPECT_FALSE(AchievementBridge::isUnlocked(kRetailStoreAchievement));
}

TEST_F(RetailShelfTest, FreeSlotsCountFromTheFirstEmptyOne) {
    // Units of quality 10 earn nothing here, so four slots stay open throughout.
    EXPECT_EQ(retailFreeSlots(), 4);
    EXPECT_EQ(deliverToFirstFreeRetailSlot(unitOf(1, 10.0f)), 0);
    EXPECT_EQ(deliverToFirstFreeRetailSlot(unitOf(2, 10.0f)), 1);
    EXPECT_EQ(retailFreeSlots(), 2);
    retailShelf().slots[0].item.itemId = -1;
    // Slot 1 is still filled, yet the count is 4 and not 3: it is the open slots minus the index
    // of the first empty one, 4 - 0.
    EXPECT_EQ(retailFreeSlots(), 4);
    EXPECT_EQ(deliverToFirstFreeRetailSlot(unitOf(3, 10.0f)), 0);
    // Slot 1 is still taken, so the search passes over it to 2.
    EXPECT_EQ(deliverToFirstFreeRetailSlot(unitOf(4, 10.0f)), 2);
    EXPECT_EQ(deliverToFirstFreeRetailSlot(unitOf(5, 10.0f)), 3);
    EXPECT_EQ(retailFreeSlots(), 0);
    EXPECT_EQ(deliverToFirstFreeRetailSlot(unitOf(6, 10.0f)), -1);  // the four open are full
    EXPECT_EQ(getRetailSlotItem(4)->itemId, -1);

    // Filled slots beyond the open ones leave no free slot, not a negative count.
    for (std::int32_t slot = 0; slot < 6; ++slot) retailShelf().slots[slot].item.itemId = 9;
    // Six filled slots against four open ones would give 4 - 6 = -2 without the floor at 0.
    EXPECT_EQ(retailFreeSlots(), 0);
}

TEST_F(RetailShelfTest, TheShelfRefillsAfterSixDays) {
    setRetailPointTotal(24);  // 6 slots, quantity 5
    // Slots 0 to 5 are open: 0 and 2 are filled, 1 stays empty, and 6 is the first closed slot.
    for (std::int32_t slot : {0, 2, 6}) {
        retailShelf().slots[slot].item.itemId = 7;
        retailShelf().slots[slot].quantity = 1;
    }
    advanceRetailShelf(6);
    // Six days are counted but do not refill yet; the seventh does and sets the counter back to 0.
    EXPECT_EQ(retailShelf().dayCounter, 6);
    EXPECT_EQ(getRetailSlotQuantity(0), 1);
    advanceRetailShelf(1);
    EXPECT_EQ(retailShelf().dayCounter, 0);
    EXPECT_EQ(getRetailSlotQuantity(0), 5);
    EXPECT_EQ(getRetailSlotQuantity(2), 5);
    EXPECT_EQ(getRetailSlotQuantity(1), -1);  // empty
    EXPECT_EQ(getRetailSlotQuantity(6), 1);   // beyond the open slots
    // An advance of no days changes nothing, which matters because resetShops() ends with one.
    advanceRetailShelf(0);
    EXPECT_EQ(retailShelf().dayCounter, 0);
}

TEST_F(RetailShelfTest, OffersListTheOpenFilledSlots) {
    // The held count reads the basket and the container, which the fixture does not reset, so the
    // test clears them before and after.
    resetItemBlock();
    vantor::ItemInstance held = unitOf(7, 50.0f);
    vantor::itemBasket().add(held, 2, false);
    vantor::itemContainer().add(held, 3, false);
    const vantor::ItemInstance unit = unitOf(7, 80.0f);
    deliverToRetail(1, unit);
    retailShelf().slots[1].quantity = 4;
    retailShelf().slots[5].item = unit;  // beyond the four open slots
    std::vector<ShopOfferEntry> offers;
    collectRetailOffers(offers);
    ASSERT_EQ(offers.size(), 1u);
    // Slot 1 is listed as 101; the stock accessors in shop_state.cpp likewise map goods indices
    // from kRetailGoodsBase up to shelf slots.
    EXPECT_EQ(offers[0].index, 101);
    EXPECT_EQ(offers[0].item.itemId, 7);
    EXPECT_EQ(offers[0].quantity, 4);
    // 2 in the basket plus 3 in the container; the shelf's own 4 do not count.
    EXPECT_EQ(offers[0].heldCount, 5);
    EXPECT_EQ(offers[0].price, 2 * unit.price());
    resetItemBlock();
}

TEST_F(RetailShelfTest, RefillCheckNeedsTheSecondFlagAndAnActiveMember) {
    vantor::PartyMember& member = *getPartyData(3);
    // The member is shared party data, so it is copied here and put back at the end. The checks
    // between use EXPECT, which carries on after a failure, so the restore is still reached.
    const vantor::PartyMember saved = member;
    member.joined = 1;
    vantor::ItemInstance& unit = member.items[5];
    unit.itemId = 30;
    unit.uses = 2;
    unit.baseUses = 2;
    unit.bonusUses = 1;
    // The full count is baseUses + bonusUses = 3, so 2 uses leave one to refill, but the flag is
    // still off.
    EXPECT_FALSE(anyEquippedItemNeedsRefill());
    setRetailFlag(1, 1);
    EXPECT_TRUE(anyEquippedItemNeedsRefill());
    unit.uses = 3;
    EXPECT_FALSE(anyEquippedItemNeedsRefill());
    // With no uses left the item does need a refill, so the false below can only come from the
    // member.
    unit.uses = 0;
    member.joined = 0;  // not in the party
    EXPECT_FALSE(anyEquippedItemNeedsRefill());
    member = saved;
}

}  // namespace
