// The effect marker records as given and the first-match name lookup.
#include "field/data/fm_data_effect.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace fm_data_effect_test {

// Checks the table through its lookup against a separate list of the patterns, so a changed or
// reordered pattern in the table fails here. The fixture loads a new table for each of its tests
// and turns found pointers into record indices, while the last test uses a table that was never
// loaded.
const char* const kPatterns[22] = {
    "_xEffect",    "xxTorchLxx",   "xxTorchRxx",   "xxCANDLExx",  "xxFIREPLACExx",
    "xxELExx",     "xxVolBangAxx", "xxVolBangBxx", "xxVolDustxx", "xxBP7LEAFxx",
    "xxBP9STxx",   "xxBP09WPxx",   "xxBP09WPBxx",  "xxTO07VOLxx", "xxKAMAAxx",
    "xxKAMABxx",   "xxSNOWxx",     "xxLAINGxx",    "xxLAINGGxx",  "xxEFF_POINT_001xx",
    "xxl21_objxx", "xx05yukaxx",
};

class FMDataEffectTest : public ::testing::Test {
protected:
    void SetUp() override { table.load(); }
    // The record index of a found record, -1 for null.
    std::int32_t indexOf(const char* name) const {
        // The records lie in one array and kPatterns[0] finds record 0, so the pointer difference
        // is the index: xxTorchRxx gives 2.
        const FieldEffectRecord* record = table.findByName(name);
        const FieldEffectRecord* first = table.findByName(kPatterns[0]);
        return record == nullptr ? -1 : static_cast<std::int32_t>(record - first);
    }
    FMDataEffect table;
};

TEST_F(FMDataEffectTest, EveryPatternFindsItsOwnRecordWithTheCommonValues) {
    EXPECT_EQ(FMDataEffect::instance(), &table);
    for (std::int32_t n = 0; n < 22; ++n) {
        // This also shows that no pattern contains an earlier one, which would take the match.
        EXPECT_EQ(indexOf(kPatterns[n]), n) << kPatterns[n];
        const FieldEffectRecord* record = table.findByName(kPatterns[n]);
        // ASSERT ends the test here, before a null record is dereferenced below.
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->namePattern, kPatterns[n]);
        EXPECT_EQ(record->emitLimit, -1.0f);
        EXPECT_EQ(record->preroll, 0.0f);
        for (const float channel : record->channels) EXPECT_EQ(channel, 1.0f);
        EXPECT_EQ(record->spare, -1);
        EXPECT_EQ(record->groupFlag, 1);
        EXPECT_EQ(record->startEvent, -1);
        EXPECT_EQ(record->endEvent, -1);
    }
}

TEST_F(FMDataEffectTest, TheFirstPatternInRecordOrderWins) {
    struct Case {
        const char* name;
        std::int32_t index;
    };
    // Several names hold two patterns. In xxVolBangAxxVolDustxx they share the middle xx, and
    // record 6 wins over record 8.
    const Case cases[] = {
        {"st01_xxTorchRxx_003", 2},
        {"_xEffect_xxSNOWxx", 0},
        {"xxSNOWxx_a_xEffect", 0},  // wherever it stands
        {"mk_xxLAINGGxx", 18},
        {"mk_xxLAINGxx", 17},
        {"xxVolBangAxxVolDustxx", 6},
        {"st01_marker", -1},
        {"xxtorchrxx", -1},  // case-sensitive
        {"", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(indexOf(c.name), c.index) << c.name;
    EXPECT_EQ(table.findByName(nullptr), nullptr);
}

TEST(FMDataEffectBeforeLoad, FindsNothing) {
    const FMDataEffect table;
    EXPECT_EQ(table.findByName("_xEffect"), nullptr);
}

}  // namespace fm_data_effect_test
