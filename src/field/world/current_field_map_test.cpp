// The current field map's tests: no field world, the area kinds 19 to 21 and map 0.
#include "field/world/current_field_map.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Sets the record to one map index and area kind after another and checks that the kind test
// follows the kind alone and the zero test the index alone, with both false while no field world
// is set.
TEST(CurrentFieldMap, KindAndMapZeroTestsNeedAFieldWorld) {
    clearCurrentFieldMap();
    EXPECT_FALSE(currentFieldMap().exists);
    EXPECT_FALSE(isCurrentFieldMapKind19to21());
    EXPECT_FALSE(isCurrentFieldMapZero());

    struct Case {
        std::int32_t map, kind;
        bool town, zero;
    };
    // Map 3 with kind 19 and map 0 with kind 22 each pass just one of the two tests; kinds 18 and
    // 22 lie right outside the accepted range.
    const Case cases[] = {
        {0, 19, true, true},    {3, 19, true, false}, {100, 21, true, false}, {5, 20, true, false},
        {20, 18, false, false}, {0, 22, false, true}, {7, -1, false, false},  {7, 0, false, false},
    };
    for (const Case& c : cases) {
        setCurrentFieldMap(c.map, c.kind);
        EXPECT_EQ(isCurrentFieldMapKind19to21(), c.town) << c.map << " kind " << c.kind;
        EXPECT_EQ(isCurrentFieldMapZero(), c.zero) << c.map << " kind " << c.kind;
    }
    clearCurrentFieldMap();
    EXPECT_FALSE(isCurrentFieldMapKind19to21());
    EXPECT_FALSE(isCurrentFieldMapZero());
}

}  // namespace
