// The default-costume check: a character without a slot always wears its default; one with a
// slot wears it exactly while the slot's costume is the record's default.
#include "dollmake/costume/costume_wear.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "dollmake/costume/costume_tables.h"
#include "save/image/system_data.h"

namespace {

TEST(CostumeWearTest, OnlyASlotWearingAnotherCostumeIsNotTheDefault) {
    const CharaCostumeRecord* record = getCharaCostumeRecord(0);
    ASSERT_NE(record, nullptr);
    const std::int32_t slot = costumeSlotOf(record->character);
    ASSERT_EQ(slot, 0);
    const std::int32_t saved = getSlotCostume(slot);
    const std::int32_t other = record->defaultCostume + 1;

    struct Case {
        std::int32_t worn;
        std::int32_t character;
        bool wearingDefault;
    };
    const Case cases[] = {
        {record->defaultCostume, record->character, true},
        {other, record->character, false},
        // A character without a slot, whatever slot 0 wears.
        {other, record->character + 1, true},
        {other, -1, true},
    };
    for (const Case& c : cases) {
        setSlotCostume(slot, c.worn);
        EXPECT_EQ(isWearingDefaultCostume(c.character), c.wearingDefault)
            << "character " << c.character << " with slot 0 wearing " << c.worn;
    }
    setSlotCostume(slot, saved);
}

}  // namespace
