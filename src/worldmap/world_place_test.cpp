// The world-map place records: lookups by index and the text chosen by the place's event.
#include "worldmap/world_place.h"

#include <gtest/gtest.h>

#include "save/state/event_state.h"

namespace {

// Checks the text choice on local records and the table's bounds on stored ones. Both tests touch
// global state, event progress in one and the place table in the other, and clear it themselves at
// start and end.
TEST(WorldPlace, TheSecondTextNamesThePlaceOnceItsEventHasRun) {
    resetEventProgress();
    setEventExecuted(7, true, -1);
    struct Case {
        std::int32_t event;
        const char* expected;
    };
    // Event 7 has run; 8 is valid but has not; -1 and kEventCount lie just outside the valid range
    // and must fall back to the first text.
    const Case cases[] = {{7, "after"}, {8, "before"}, {-1, "before"}, {kEventCount, "before"}};
    for (const Case& c : cases) {
        const WorldPlaceRecord record{c.event, {"before", "after"}};
        EXPECT_STREQ(pickTextByEventFlag(record), c.expected) << c.event;
    }
    resetEventProgress();
}

TEST(WorldPlace, OnlyStoredPlacesInsideTheTableHaveRecords) {
    clearWorldPlaceRecords();
    setWorldPlaceRecord(0, WorldPlaceRecord{-1, {"Harbour", ""}});
    // One past the last place: the store is ignored, and the lookup of the same index below stays
    // null.
    setWorldPlaceRecord(kWorldPlaceCount, WorldPlaceRecord{-1, {"nowhere", ""}});
    ASSERT_NE(worldPlaceRecord(0), nullptr);
    EXPECT_EQ(worldPlaceRecord(0)->texts[0], "Harbour");
    EXPECT_EQ(worldPlaceRecord(1), nullptr);
    EXPECT_EQ(worldPlaceRecord(-1), nullptr);
    EXPECT_EQ(worldPlaceRecord(kWorldPlaceCount), nullptr);
    clearWorldPlaceRecords();
    EXPECT_EQ(worldPlaceRecord(0), nullptr);
}

}  // namespace
