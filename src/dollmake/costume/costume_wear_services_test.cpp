// The default-costume question as the event area asks it: through doll making's installed
// services over the worn costumes, and the neutral answer without them.
#include <gtest/gtest.h>

#include <cstdint>

#include "dollmake/costume/costume_event_services.h"
#include "dollmake/costume/costume_tables.h"
#include "save/image/system_data.h"

namespace costume_wear_services_test {

TEST(CostumeWearServices, TheEventAreaHearsWhetherCharacterZeroWearsItsDefault) {
    const SystemDataRecord saved = systemDataRecord();
    const CharaCostumeRecord* record = getCharaCostumeRecord(0);
    ASSERT_NE(record, nullptr);
    const std::int32_t character = record->character;
    const std::int32_t other = record->defaultCostume == 0 ? 1 : 0;
    {
        const ScopedEventDollMakeServices installed(&costumeEventServices());
        setSlotCostume(0, record->defaultCostume);
        EXPECT_TRUE(eventDollMakeServices().isWearingDefaultCostume(character));
        setSlotCostume(0, other);
        EXPECT_FALSE(eventDollMakeServices().isWearingDefaultCostume(character));
        // A character without a costume slot always wears its default.
        EXPECT_TRUE(eventDollMakeServices().isWearingDefaultCostume(character + 1000));
    }
    EXPECT_TRUE(eventDollMakeServices().isWearingDefaultCostume(character));
    systemDataRecord() = saved;
}

}  // namespace costume_wear_services_test
