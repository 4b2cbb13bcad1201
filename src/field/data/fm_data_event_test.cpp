// The field event records as given and their lookups: the log notice, the talk icon, the
// map link and the place marker after its event.
#include "field/data/fm_data_event.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/memory/text.h"
#include "save/state/event_state.h"

namespace fm_data_event_test {

// Checks the loaded event records field by field and the keys their lookups answer to. The fixture
// owns one table, loaded anew for each test. Execution flag 0 of the save data is shared state:
// the place marker depends on it, so SetUp keeps its value and clears it, and TearDown puts it
// back. Lists are passed in both empty and filled, because the lookups append and return the size
// of the whole list.
class FMDataEventTest : public ::testing::Test {
protected:
    void SetUp() override {
        kept = eventProgress().execFlag[0];
        eventProgress().execFlag[0] = 0;
        table.load();
    }
    void TearDown() override { eventProgress().execFlag[0] = kept; }
    FMDataEvent table;
    std::uint8_t kept = 0;
};

TEST_F(FMDataEventTest, TheLogEventRecordExistsOnlyAtIndexZero) {
    EXPECT_EQ(FMDataEvent::instance(), &table);
    const FieldLogEventRecord* record = table.getLogEventRecord(0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->kind, 4);
    EXPECT_EQ(record->count, 1);
    for (const std::int32_t event : record->events) EXPECT_EQ(event, -1);
    EXPECT_EQ(vantor::shiftJisToUtf8(record->texts[0].title), "材料変異");
    EXPECT_EQ(vantor::shiftJisToUtf8(record->texts[0].message),
              "不思議な道具の入った木箱を発見した！<CR>中に入っていた錬金術の道具は…");
    EXPECT_EQ(vantor::shiftJisToUtf8(record->texts[1].title), "材料変異");
    EXPECT_EQ(vantor::shiftJisToUtf8(record->texts[1].message), "を<CR>発見した！");
    for (const std::int32_t index : {1, -1, 2})
        EXPECT_EQ(table.getLogEventRecord(index), nullptr) << index;
}

TEST_F(FMDataEventTest, TalkAndMapLinkRecordsAnswerOnlyTheirKey) {
    // The null entry stands for something the caller already had; it must stay in front and is
    // counted in the result 2.
    std::vector<const FieldTalkEvent*> talks = {nullptr};
    EXPECT_EQ(table.collectTalkEvents(0, talks), 2);
    ASSERT_EQ(talks.size(), 2u);
    const FieldTalkEvent* talk = talks[1];
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->reserved, 0);
    EXPECT_EQ(talk->event, 0);
    EXPECT_EQ(talk->value, 10);
    EXPECT_EQ(talk->reservedTail[0], 0);
    EXPECT_EQ(talk->reservedTail[1], 0);
    // Neither 5 nor -1 matches, so nothing is added and the size stays 2; -1 is no wildcard here.
    EXPECT_EQ(table.collectTalkEvents(5, talks), 2);
    EXPECT_EQ(table.collectTalkEvents(-1, talks), 2);

    for (const std::int32_t map : {-1, 1, 20, 335}) {
        std::vector<const FieldMapLinkEvent*> links;
        EXPECT_EQ(table.collectMapLinkEvents(map, links), 0) << map;
    }
    std::vector<const FieldMapLinkEvent*> links;
    ASSERT_EQ(table.collectMapLinkEvents(0, links), 1);
    EXPECT_EQ(links[0]->reserved, 0);
    EXPECT_EQ(links[0]->map, 0);
    EXPECT_EQ(links[0]->values[0], 10);
    EXPECT_EQ(links[0]->values[1], 100);
}

TEST_F(FMDataEventTest, ThePlaceMarkerShowsOnlyAfterItsEvent) {
    std::vector<const FieldPlaceEvent*> places;
    // The key matches, but event 0 has not run yet, so the marker stays out.
    EXPECT_EQ(table.collectPlaceEvents(0, places), 0);
    eventProgress().execFlag[0] = 1;
    // Now the event has run and only the key is wrong, which shows that both conditions are
    // needed.
    EXPECT_EQ(table.collectPlaceEvents(1, places), 0);
    ASSERT_EQ(table.collectPlaceEvents(0, places), 1);
    const FieldPlaceEvent* place = places[0];
    EXPECT_EQ(place->reserved, 0);
    EXPECT_EQ(place->required[0], 0);
    EXPECT_EQ(place->required[1], -1);
    EXPECT_EQ(place->required[2], -1);
    for (const std::int32_t event : place->forbidden) EXPECT_EQ(event, -1);
    EXPECT_EQ(place->markerKind, 10);
    EXPECT_EQ(place->placeKey, 0);
    EXPECT_EQ(place->reservedTail, 0);
}

}  // namespace fm_data_event_test
