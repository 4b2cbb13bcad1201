// The least cast table and the event services' cast answers over it.
#include "event/event_cast_table.h"

#include <gtest/gtest.h>

#include "event/widget_services.h"

namespace {

// Checks the cast table through the process-wide instance, then the event services' answers drawn
// from it. That instance outlives each test, so the fixture resets it before and after, and
// entries left by one test cannot change another's lookups.
class EventCastTableTest : public ::testing::Test {
protected:
    void SetUp() override { eventCastTable().reset(); }
    void TearDown() override { eventCastTable().reset(); }
};

TEST_F(EventCastTableTest, MappedIdAnswersTheAssignedCharacterElseTheIdItself) {
    EventCastTable& table = eventCastTable();
    EXPECT_EQ(table.mappedId(10026), 10026);
    EXPECT_EQ(table.mappedId(500), 500);
    table.assign(10026, 12);
    // 10026 and 10078 are the first and last ids, entries 0 and 52, so both ends of the array are
    // used.
    table.assign(10078, 3);
    EXPECT_EQ(table.mappedId(10026), 12);
    EXPECT_EQ(table.mappedId(10078), 3);
    EXPECT_EQ(table.findCastId(12), 10026);
    EXPECT_EQ(table.findCastId(3), 10078);
    EXPECT_EQ(table.findCastId(-1), -1);  // unassigned entries name nobody
    // The first entry wins.
    table.assign(10040, 12);
    EXPECT_EQ(table.findCastId(12), 10026);
    // Outside the range nothing is stored.
    for (std::int32_t id : {10025, 10079, -1}) {
        table.assign(id, 44);
        EXPECT_EQ(table.mappedId(id), id);
    }
    // mappedId returns an out-of-range id without looking at the entries, so only this search
    // would show a 44 written into one of them.
    EXPECT_EQ(table.findCastId(44), -1);
    table.reset();
    EXPECT_EQ(table.mappedId(10026), 10026);
}

TEST_F(EventCastTableTest, ValuesAreKeptInRangeAndZeroOutside) {
    EventCastTable& table = eventCastTable();
    const float value[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    table.setValue(10050, value);
    table.setValue(10079, value);
    float out[4] = {9.0f, 9.0f, 9.0f, 9.0f};
    table.getValue(10050, out);
    EXPECT_EQ(out[3], 4.0f);
    // The buffer still holds 1, 2, 3, 4 from the read of 10050, so the zeros must come from this
    // call.
    table.getValue(10079, out);
    for (float v : out) EXPECT_EQ(v, 0.0f);
}

TEST_F(EventCastTableTest, TheEventServicesReadTheTable) {
    vantor::EventWidgetServices services;
    eventCastTable().assign(10030, 7);
    const float value[4] = {0.5f, 0.0f, 0.0f, 2.0f};
    eventCastTable().setValue(10030, value);
    EXPECT_EQ(services.castMappedId(10030), 7);
    EXPECT_EQ(services.castMappedId(10031), 10031);
    EXPECT_EQ(services.castFindId(7), 10030);
    float out[4] = {};
    services.castValue(10030, out);
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[3], 2.0f);
}

}  // namespace
