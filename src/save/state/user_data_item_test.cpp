// The item block: new-game box reset, serial renumbering over every unit of the save, the box
// count, and the explore units that change movement speed and basket capacity.
#include "save/state/user_data_item.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_records.h"
#include "data/party/party_member.h"
#include "data/party/party_services.h"
#include "save/state/user_data_party.h"

namespace {

using vantor::ItemData;
using vantor::ItemInstance;

// Effect 10 raises speed by 30 (action 336), effect 11 the basket by 20 (action 225).
class UserDataItemTest : public ::testing::Test {
protected:
    // The item store, the item block and the party's item slots live outside the fixture, so they
    // are emptied here before a test and can't carry over units, serials or basket capacity from
    // the one before.
    void SetUp() override {
        ItemData::destroy();
        ItemData::create();
        vantor::itemData().items.resize(947);
        std::vector<vantor::ItemEffectRecord>& effects = vantor::itemData().effects;
        effects.resize(12);
        effects[10].actTag = kExploreSpeedAction;
        // With equal bounds the effect has a single possible value, so the expected 130 percent
        // and 80 places below are exact.
        effects[10].min_1 = effects[10].max_1 = 30;
        effects[11].actTag = kExploreBasketAction;
        effects[11].min_1 = effects[11].max_1 = 20;
        installPartySaveServices();
        resetItemBlock();
        for (std::int32_t m = 0; m < vantor::kPartyMembers; ++m)
            getPartyData(m)->destroyItemSlots();
    }
    void TearDown() override {
        uninstallPartySaveServices();
        resetItemBlock();
        ItemData::destroy();
    }

    // Id and serial are narrowed to 16 bits, which makes 0x7fff the highest serial a test can
    // pass. Serial -1 stands for a unit without one, and effect -1 leaves the first effect slot
    // empty.
    static ItemInstance unit(std::int32_t id, std::int32_t serial, std::int16_t effect = -1) {
        ItemInstance item;
        item.itemId = static_cast<std::int16_t>(id);
        item.serial = static_cast<std::int16_t>(serial);
        item.effects[0] = effect;
        item.count = 1;
        return item;
    }
};

TEST_F(UserDataItemTest, NewGameBoxesHaveABasketOfSixtyAndSerialsFromZero) {
    // Both start above zero so that the reset to 0 further down is a visible change.
    userDataItem().itemSerial = 40;
    userDataItem().itemNewThreshold = 30;
    vantor::itemBasket().add(unit(5, -1), 2, false);
    vantor::itemContainer().add(unit(6, -1), 1, false);
    vantor::itemTempContainer().add(unit(7, -1), 1, false);
    vantor::itemBoxGhost().add(unit(8, -1), 1, false);
    EXPECT_EQ(countItemInBoxes(5), 2);
    EXPECT_EQ(countItemInBoxes(6), 1);
    EXPECT_EQ(countItemInBoxes(7), 0);  // the temporary container is not counted

    resetItemBoxes();
    EXPECT_EQ(vantor::itemBasket().capacity(), 60);
    EXPECT_EQ(vantor::itemContainer().capacity(), 5000);
    EXPECT_EQ(vantor::itemBasket().usedCount(), 0);
    EXPECT_EQ(vantor::itemContainer().usedCount(), 0);
    EXPECT_EQ(vantor::itemTempContainer().usedCount(), 0);
    EXPECT_EQ(vantor::itemBoxGhost().usedCount(), 0);
    EXPECT_EQ(userDataItem().itemSerial, 0);
    EXPECT_EQ(newItemThreshold(), 0);

    // At the top of the 16-bit range the call still hands out 0x7fff, but the counter continues
    // from 0x3fff instead of 0x8000, which would not fit. The threshold moves from 0 to 0x3fff
    // with it.
    userDataItem().itemSerial = 0x7fff;
    EXPECT_EQ(nextItemSerial(), 0x7fff);
    EXPECT_EQ(userDataItem().itemSerial, 0x3fff);
    EXPECT_EQ(newItemThreshold(), 0x3fff);
}

TEST_F(UserDataItemTest, RenumberingGivesEveryUnitItsOwnSerialInOldSerialOrder) {
    ItemStateBlock& block = userDataItem();
    // Units are spread over the basket, both containers, an explore slot and a party member's
    // slots, because all of them draw on one serial sequence. Sorted by old serial they are 2, 5,
    // 5, 5, 7, 0x7fff and become 0 to 5. The three that share 5 keep a fixed order: basket slot 0,
    // basket slot 1, then the party member.
    block.basket[0] = unit(5, 5);
    block.basket[1] = unit(6, 5);  // shares serial 5 with the unit before it
    block.basket[2] = unit(7, -1);
    block.container[0] = unit(8, 2);
    block.tempContainer[0] = unit(9, 0x7fff);
    *getExploreUnit(3) = unit(364, 7);
    getPartyData(4)->items[5] = unit(10, 5);
    block.itemNewThreshold = 5;
    block.itemSerial = 0x7fff;

    rebuildItemUnitIndex();
    EXPECT_EQ(block.container[0].serial, 0);
    EXPECT_EQ(block.basket[0].serial, 1);
    EXPECT_EQ(block.basket[1].serial, 2);
    EXPECT_EQ(getPartyData(4)->items[5].serial, 3);
    EXPECT_EQ(getExploreUnit(3)->serial, 4);
    EXPECT_EQ(block.tempContainer[0].serial, 5);
    // A unit without a serial takes no number, so it leaves no gap in 0 to 5.
    EXPECT_EQ(block.basket[2].serial, -1);
    // The new threshold is the number of units whose old serial was at or below the old threshold
    // of 5.
    EXPECT_EQ(block.itemNewThreshold, 4);  // old serials 2, 5, 5, 5
    // The counter ends one past the highest serial given, so the next new unit can't collide with
    // these six.
    EXPECT_EQ(block.itemSerial, 6);

    // No two units share a serial, and a second pass changes nothing.
    const std::set<std::int32_t> serials = {
        block.container[0].serial,        block.basket[0].serial,    block.basket[1].serial,
        getPartyData(4)->items[5].serial, getExploreUnit(3)->serial, block.tempContainer[0].serial};
    // A set drops duplicates, so a size of 6 proves that the six serials differ.
    EXPECT_EQ(serials.size(), 6u);
    rebuildItemUnitIndex();
    EXPECT_EQ(block.basket[1].serial, 2);
    // The serials stay put, but the threshold is counted afresh: five units are at or below 4, so
    // it goes from 4 to 5.
    EXPECT_EQ(block.itemNewThreshold, 5);  // serials 0..4
    EXPECT_EQ(block.itemSerial, 6);
}

TEST_F(UserDataItemTest, ExploreUnitsChangeSpeedAndBasketCapacityBothWays) {
    ItemInstance old;
    EXPECT_FLOAT_EQ(exploreSpeedPercent(), 100.0f);

    const ItemInstance boots = unit(kExploreSpeedItem, 1, 10);
    // The first argument receives whatever the slot held before; slot 0 was empty, so its id comes
    // back as -1.
    setExploreUnit(old, &boots, 0);
    EXPECT_EQ(old.itemId, -1);
    EXPECT_FLOAT_EQ(exploreSpeedPercent(), 130.0f);
    setExploreUnit(old, nullptr, 0);
    EXPECT_EQ(old.itemId, kExploreSpeedItem);
    EXPECT_EQ(getExploreUnit(0)->itemId, -1);
    // 76.92308 is 100 / 1.3, the base percentage divided by the factor the boots stand for.
    EXPECT_FLOAT_EQ(exploreSpeedPercent(), 76.92308f);

    const ItemInstance bag = unit(kExploreBasketItem, 2, 11);
    setExploreUnit(old, &bag, 4);
    EXPECT_EQ(vantor::itemBasket().capacity(), 80);
    // Replacing it hands the bag back and returns the basket to 60.
    const ItemInstance plain = unit(364, 3);
    setExploreUnit(old, &plain, 4);
    EXPECT_EQ(old.itemId, kExploreBasketItem);
    EXPECT_EQ(getExploreUnit(4)->itemId, 364);
    EXPECT_EQ(vantor::itemBasket().capacity(), 60);

    // Outside 0..4 the given unit comes straight back and nothing changes.
    setExploreUnit(old, &bag, 5);
    EXPECT_EQ(old.itemId, kExploreBasketItem);
    EXPECT_EQ(vantor::itemBasket().capacity(), 60);
    // With no unit given there is nothing to hand back, so the bag that `old` still held is
    // overwritten by an empty unit.
    setExploreUnit(old, nullptr, -1);
    EXPECT_EQ(old.itemId, -1);

    // The old unit may be the one given.
    ItemInstance swap = boots;
    // Input and output are the same object here, so the given unit has to be read before the old
    // one is written; otherwise slot 1 would receive its own empty content.
    setExploreUnit(swap, &swap, 1);
    EXPECT_EQ(getExploreUnit(1)->itemId, kExploreSpeedItem);
    EXPECT_EQ(swap.itemId, -1);

    std::vector<ItemInstance*> all;
    std::vector<ItemInstance*> held;
    collectExploreEquipment(all);
    collectExploreItems(held);
    // The first list has all five slots, empty ones included; the second has just the occupied
    // ones, in slot order. Both hold pointers to the live slots, which is why addresses are
    // compared.
    EXPECT_EQ(all.size(), 5u);
    EXPECT_EQ(held, (std::vector<ItemInstance*>{getExploreUnit(1), getExploreUnit(4)}));
    // Member 0's slots 9..13 are the explore units.
    EXPECT_EQ(getPartyData(0)->getItemSlot(10), getExploreUnit(1));

    resetExploreEquipment();
    EXPECT_FLOAT_EQ(exploreSpeedPercent(), 100.0f);
    EXPECT_EQ(getExploreUnit(1)->itemId, -1);
}

}  // namespace
