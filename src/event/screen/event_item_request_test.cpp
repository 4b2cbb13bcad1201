// The item selection's request records, field by field, and the indices without a record.
#include "event/screen/event_item_request.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace event_item_request_test {

// Compares each record with a second copy of the values kept here, then asks for indices outside
// the table. A change to the table must be made in both places.
TEST(EventItemRequest, TheThreeRecordsAndNoOthers) {
    struct Expected {
        std::int32_t kind;
        std::int32_t count;
        std::int32_t itemIds[3];
        std::int32_t value;
    };
    const Expected expected[] = {
        {0, 1, {0, -1, -1}, -1},
        {0, 0, {0, 0, 0}, 0},
        {0, 0, {0, 0, 0}, 0},
    };
    for (std::int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const EventItemRequest* record = getEventItemRequest(i);
        // Fatal, because the checks below read through the pointer.
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->kind, expected[i].kind);
        EXPECT_EQ(record->count, expected[i].count);
        for (std::int32_t k = 0; k < 3; ++k) EXPECT_EQ(record->itemIds[k], expected[i].itemIds[k]);
        EXPECT_EQ(record->value, expected[i].value);
    }
    // -1 and 3 lie just outside 0..2 and catch a bound that is off by one; the two limits catch
    // index arithmetic that wraps.
    for (const std::int32_t index : {-1, 3, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max()}) {
        EXPECT_EQ(getEventItemRequest(index), nullptr) << index;
    }
}

}  // namespace event_item_request_test
