// The world map's tables: route candidates filtered by their event window, gimmick keys and
// point links.
#include "worldmap/world_map_links.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "save/state/event_state.h"

namespace {

// Checks the route filter against event progress, and the key and link lookups for known, unknown
// and out-of-range input. Both the tables and the event progress are global, so the fixture resets
// them around each test.
class WorldMapLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        clearWorldMapLinks();
        resetEventProgress();
    }
    void TearDown() override {
        clearWorldMapLinks();
        resetEventProgress();
    }
};

TEST_F(WorldMapLinksTest, RouteCandidatesNeedAnOpenEventWindow) {
    addRouteGimmickRow({3, {30, 1, 7}, -1, -1});
    // The inner braces fill the candidate: weight 40, kind 2, table index 8, as the checks at the
    // end read them.
    addRouteGimmickRow({3, {40, 2, 8}, 100, -1});  // opens with event 100
    addRouteGimmickRow({3, {50, 0, 9}, -1, 101});  // closes with event 101
    addRouteGimmickRow({4, {60, 0, 10}, -1, -1});

    std::vector<RouteGimmickCandidate> list;
    // No event has run yet, so row 8 is still waiting for event 100, while row 9 is open until
    // event 101. Row 10 belongs to route 4.
    collectRouteGimmickCandidates(list, 3);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].tableIndex, 7);
    EXPECT_EQ(list[1].tableIndex, 9);

    // Running both events opens row 8 and closes row 9. The count stays at two, so only the table
    // indices show the change.
    eventProgress().execFlag[100] = 1;
    eventProgress().execFlag[101] = 1;
    // The collector appends, so without this the second call would bring the list to four.
    list.clear();
    collectRouteGimmickCandidates(list, 3);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].tableIndex, 7);
    EXPECT_EQ(list[1].tableIndex, 8);
    EXPECT_EQ(list[1].weight, 40);
    EXPECT_EQ(list[1].kind, 2);
}

TEST_F(WorldMapLinksTest, KeysAndLinksAnswerMinusOneWhenUnknown) {
    setGimmickKeyIndex(1234, 17);
    EXPECT_EQ(gimmickKeyToIndex(1234), 17);
    EXPECT_EQ(gimmickKeyToIndex(1235), -1);

    setWorldPointLink(5, 3, 120);
    setWorldPointLink(40, 0, 1);  // ignored
    setWorldPointLink(5, 4, 1);   // ignored
    EXPECT_EQ(resolveMapLinkPlace(5, 3), 120);
    EXPECT_EQ(resolveMapLinkPlace(5, 0), -1);
    EXPECT_EQ(resolveMapLinkPlace(40, 0), -1);
    EXPECT_EQ(resolveMapLinkPlace(5, 4), -1);
    EXPECT_EQ(resolveMapLinkPlace(-1, 0), -1);
}

}  // namespace
