// The explore equipment's battle bonus over effect records and explore units set up in code.
#include "app/framework/battle_request.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_records.h"
#include "save/state/user_data_item.h"

namespace battle_request_test {

class ExploreBonusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The item data is made anew for each test, so effect records written by one test cannot
        // add to the sums of the next. The explore units live outside it and need their own reset.
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        resetExploreEquipment();
    }
    void TearDown() override {
        resetExploreEquipment();
        vantor::ItemData::destroy();
    }
    // Effect id with one entry of the action per line (act -1: no line), each of a fixed value.
    static void effect(std::int32_t id, std::int32_t act, std::int32_t value,
                       std::int32_t act2 = -1, std::int32_t value2 = 0) {
        std::vector<vantor::ItemEffectRecord>& effects = vantor::itemData().effects;
        // The table only grows: id 3 in an empty table gives four records, and a later id 1 keeps
        // them. The reference below is taken after the resize, which may move the records.
        if (effects.size() <= static_cast<std::size_t>(id)) effects.resize(id + 1);
        vantor::ItemEffectRecord& record = effects[static_cast<std::size_t>(id)];
        record.actTag = act;
        // Equal minimum and maximum leave no spread, so the expected sums are exact. The second
        // action takes its value from the pair numbered 3.
        record.min_1 = record.max_1 = value;
        record.actTag2 = act2;
        record.min_3 = record.max_3 = value2;
    }
    // Explore unit i holds the item with the effects.
    static void unit(std::int32_t i, std::int32_t itemId, std::vector<std::int16_t> effects) {
        vantor::ItemInstance& held = *getExploreUnit(i);
        held.itemId = static_cast<std::int16_t>(itemId);
        // All four slots are written, those past the list with -1, so a second call for the same
        // unit leaves none of its earlier effects behind.
        for (std::int32_t n = 0; n < 4; ++n)
            held.effects[n] = n < static_cast<std::int32_t>(effects.size()) ? effects[n] : -1;
    }
};

TEST_F(ExploreBonusTest, KindsTwoAndThreeReadTheFirstUnitAndKindFiveTheSecond) {
    effect(1, 331, 10, 330, 4);
    effect(2, 228, 25, 331, 100);
    // Unit 0 gives 10 + 7 = 17 for parameter 331. The 1000 here and the 100 of effect 2 are
    // decoys: either would show in a result if the wrong unit were read.
    effect(3, 331, 7, 228, 1000);
    unit(0, 40, {1, 3});
    unit(1, 41, {2});
    // A third unit with parameter 228 twice would raise kind 5 above 25 if units after the second
    // were counted.
    unit(2, 42, {2, 2});
    struct Case {
        const char* name;
        std::int32_t kind;
        std::int32_t bonus;
    };
    const Case cases[] = {
        {"kind 2: parameter 331 of both effects of unit 0", 2, 17},
        {"kind 3: parameter 330 of unit 0", 3, 4},
        {"kind 5: parameter 228 of unit 1 only", 5, 25},
        {"kind 0", 0, 0},
        {"kind 1", 1, 0},
        {"kind 4", 4, 0},
        {"kind 6", 6, 0},
        {"kind -1", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exploreEquipmentBonus(c.kind), c.bonus);
        EXPECT_EQ(exploreEquipmentBonus(c.kind, 99), c.bonus);
    }
    // A unit without an item gives nothing, whatever its effect slots hold.
    unit(0, -1, {1, 3});
    EXPECT_EQ(exploreEquipmentBonus(2), 0);
    EXPECT_EQ(exploreEquipmentBonus(3), 0);
    EXPECT_EQ(exploreEquipmentBonus(5), 25);
    unit(1, -1, {2});
    EXPECT_EQ(exploreEquipmentBonus(5), 0);
    // Item id 0 is still an item, so effect 1 alone gives 10.
    unit(0, 0, {1});
    EXPECT_EQ(exploreEquipmentBonus(2), 10);
}

TEST_F(ExploreBonusTest, NewGameUnitsGiveNoBonus) {
    // Effect 1 exists with both parameters, so a reset unit that still pointed at it would give 10
    // for kinds 2 and 5.
    effect(1, 331, 10, 228, 10);
    for (std::int32_t kind : {2, 3, 5}) EXPECT_EQ(exploreEquipmentBonus(kind), 0) << kind;
}

}  // namespace battle_request_test
