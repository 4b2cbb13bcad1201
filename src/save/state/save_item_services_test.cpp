// The save data's item state: acquisition serials, the boxes bound to the user data's arrays,
// and the installed services that the boxes reach (knowledge, books and the item-added event).
#include "save/state/save_item_services.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_records.h"
#include "data/items/item_services.h"
#include "data/items/recipe_table.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/mix_state.h"
#include "save/state/user_data_item.h"
#include "save/state/user_data_knowledge.h"

namespace {

using vantor::ItemData;

// A field that says whether the current map is a town map.
class SaveItemTownWorld : public vantor::ItemWorldServices {
public:
    // Returns a flag that a test can flip while the object is installed, as the box test does
    // between two basket adds.
    bool isCurrentFieldMapKind19to21() override { return town; }
    bool town = false;
};

// Items 0..49 with no category; book 0's item is 30 and lists item 31.
class SaveItemStateTest : public ::testing::Test {
protected:
    // The item tables are built before the item state is reset and the services go in last;
    // TearDown removes the services first and destroys the tables last. The world services are
    // reached through a pointer to a fixture member, so they must be removed before the fixture
    // goes away.
    void SetUp() override {
        vantor::setRecipeRecordsForTest(nullptr, 0);
        ItemData::destroy();
        ItemData::create();
        vantor::itemData().items.resize(50);
        std::vector<vantor::ItemBookRecord>& books = vantor::itemData().books;
        books.resize(1);
        books[0].BookTag = 30;
        books[0].ItemTag = 31;
        resetItemState();
        AchievementManager::instance().clearEvents();
        installSaveItemServices();
        vantor::setItemWorldServices(&world);
    }
    void TearDown() override {
        vantor::setItemWorldServices(nullptr);
        uninstallSaveItemServices();
        resetItemState();
        AchievementManager::instance().clearEvents();
        ItemData::destroy();
    }

    SaveItemTownWorld world;
};

TEST_F(SaveItemStateTest, SerialCounterWrapsToTheRestartValueWithTheThreshold) {
    EXPECT_EQ(nextItemSerial(), 0);
    EXPECT_EQ(nextItemSerial(), 1);
    // The counter holds the next serial to give out, so after 0 and 1 it reads 2.
    EXPECT_EQ(userDataItem().itemSerial, 2);
    EXPECT_EQ(newItemThreshold(), 0);

    // One below the largest 16-bit value: the first call shows that the wrap does not come early.
    userDataItem().itemSerial = 0x7ffe;
    EXPECT_EQ(nextItemSerial(), 0x7ffe);
    EXPECT_EQ(newItemThreshold(), 0);
    EXPECT_EQ(nextItemSerial(), 0x7fff);
    // The call that returns 0x7fff already stores the restart value, so the counter never
    // overflows. The threshold moves to the same 0x3fff in that call.
    EXPECT_EQ(userDataItem().itemSerial, 0x3fff);
    EXPECT_EQ(newItemThreshold(), 0x3fff);
    EXPECT_EQ(nextItemSerial(), 0x3fff);
    EXPECT_EQ(nextItemSerial(), 0x4000);

    resetItemState();
    EXPECT_EQ(userDataItem().itemSerial, 0);
    EXPECT_EQ(newItemThreshold(), 0);
    // Through the installed services.
    EXPECT_EQ(vantor::itemSaveServices().nextItemSerial(), 0);
    // A reset leaves 0, so reading 7 shows that the service returns the stored threshold.
    setNewItemThreshold(7);
    EXPECT_EQ(vantor::itemSaveServices().newItemThreshold(), 7);
}

TEST_F(SaveItemStateTest, SetupBindsEveryBoxToItsArrayWithItsKindAndCapacity) {
    // A changed capacity and a stray item give the setup something to undo: the basket must come
    // back with 120 slots and slot 3 empty.
    vantor::itemBasket().setCapacity(60);
    userDataItem().basket[3].itemId = 5;
    setupItemBoxes();
    struct Case {
        const char* name;
        // Held by reference, so the checks look at the live boxes and not at copies.
        const vantor::ItemBox& box;
        std::int32_t kind;
        std::int32_t slots;
        const vantor::ItemInstance* array;
    };
    const ItemStateBlock& block = userDataItem();
    // The boxes work on arrays of the user data block, except the ghost box, whose slots are its
    // own records.
    const Case cases[] = {
        {"basket", vantor::itemBasket(), 0, 120, block.basket},
        {"basket important", vantor::itemBasket().important, 2, 100, block.basketImportant},
        {"container", vantor::itemContainer(), 1, 5000, block.container},
        {"container important", vantor::itemContainer().important, 3, 100,
         block.containerImportant},
        {"material", vantor::itemContainer().material, 4, 200, block.material},
        {"temporary", vantor::itemTempContainer(), 10, 100, block.tempContainer},
        {"ghost", vantor::itemBoxGhost(), 7, 100, vantor::itemBoxGhost().records},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.box.kind(), c.kind) << c.name;
        EXPECT_EQ(c.box.capacity(), c.slots) << c.name;
        EXPECT_EQ(c.box.slotCount(), c.slots) << c.name;
        // Compares addresses: a box must use the array itself, so that what it adds is in the save
        // data at once.
        EXPECT_EQ(c.box.slots(), c.array) << c.name;
        EXPECT_EQ(c.box.usedCount(), 0) << c.name;
    }
    EXPECT_EQ(block.basket[3].itemId, -1);
}

TEST_F(SaveItemStateTest, ExploreUnitsAreFiveEmptyRecords) {
    for (std::int32_t i = 0; i < kExploreUnits; ++i) {
        // An ASSERT, because the next line writes through the pointer. The id written there gives
        // the reset something to clear.
        ASSERT_NE(getExploreUnit(i), nullptr) << i;
        getExploreUnit(i)->itemId = 364;
    }
    EXPECT_EQ(getExploreUnit(-1), nullptr);
    // Valid indices are 0 to 4; one past the end gives null, as a negative index does.
    EXPECT_EQ(getExploreUnit(5), nullptr);
    resetItemState();
    for (std::int32_t i = 0; i < kExploreUnits; ++i) EXPECT_EQ(getExploreUnit(i)->itemId, -1) << i;
}

TEST_F(SaveItemStateTest, BoxAddsReachTheSaveDataThroughTheInstalledServices) {
    // The checks below need the box calls to reach the save data, so the test stops here if they
    // cannot.
    ASSERT_TRUE(saveItemServicesInstalled());
    vantor::ItemInstance item;
    item.itemId = 12;
    // With an effect and a trait set, recording this unit touches three kinds of knowledge: item
    // 12, effect 200 and trait 3.
    item.effects[0] = 200;
    item.traits[0] = 3;

    // The basket outside a town records nothing but reports the add once.
    EXPECT_EQ(vantor::itemBasket().add(item, 1, false), 0);
    EXPECT_EQ(getItemKnowledge(12), 0);
    EXPECT_EQ(AchievementManager::instance().dispatchedCount(), 1);
    const AchievementEvent& event = AchievementManager::instance().lastEvent();
    EXPECT_EQ(event.kind, AchievementEvent::kItemAdded);
    // The event carries the item in p1 and the count in p2.
    EXPECT_EQ(event.p1, 12);
    EXPECT_EQ(event.p2, 1);

    // In a town the basket records level 3.
    world.town = true;
    EXPECT_EQ(vantor::itemBasket().add(item, 1, false), 1);
    EXPECT_EQ(getItemKnowledge(12), 3);
    // The unit's effect and trait are recorded at the same level as the item itself.
    EXPECT_EQ(getEffectKnowledge(200), 3);
    EXPECT_EQ(getPotentialKnowledge(3), 3);
    EXPECT_EQ(AchievementManager::instance().dispatchedCount(), 2);

    // The container gives serials, records level 10 and learns the book the item stands for.
    vantor::ItemInstance book;
    book.itemId = 30;
    EXPECT_EQ(vantor::itemContainer().add(book, 1, false), 0);
    // The two basket adds drew no serial, so the book gets 0, the first one, and the counter moves
    // to 1.
    EXPECT_EQ(userDataItem().container[0].serial, 0);
    EXPECT_EQ(userDataItem().itemSerial, 1);
    EXPECT_EQ(getItemKnowledge(30), 10);
    EXPECT_EQ(getBookKnowledge(0), 3);
    // Book 0 lists item 31, so learning the book makes that item known at level 1 although no unit
    // of it was added.
    EXPECT_EQ(getItemKnowledge(31), 1);

    // The services forward the remaining calls.
    vantor::ItemSaveServices& services = vantor::itemSaveServices();
    // Trait 9 is not used above, so the level read back can only come from this call.
    EXPECT_TRUE(services.setPotentialKnowledge(9, 4, false));
    EXPECT_EQ(services.traitKnowledge(9), 4);
    setMixLevel(0, 17);
    EXPECT_EQ(services.alchemyLevel(), 17);
    // Called directly, without a box, so the event must carry exactly these two numbers.
    services.itemAdded(44, 6);
    EXPECT_EQ(AchievementManager::instance().lastEvent().p1, 44);
    EXPECT_EQ(AchievementManager::instance().lastEvent().p2, 6);

    // TearDown uninstalls once more, which does nothing because these services are no longer the
    // installed ones.
    uninstallSaveItemServices();
    EXPECT_FALSE(saveItemServicesInstalled());
    // The 0 is the neutral services' answer; level 4 for trait 9 was set in the save data above.
    EXPECT_EQ(vantor::itemSaveServices().traitKnowledge(9), 0);
}

}  // namespace
