// The world map's event services: the mode's record, record 0 of the point table, the field map
// of a point's first link, and the neutral answers once uninstalled.
#include "worldmap/world_map_event_services.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "worldmap/world_map_links.h"
#include "worldmap/world_map_places.h"

namespace world_map_event_services_test {

// Exercises the services both through the installed global and as local objects. The mode's
// record, the point records and the links are file-wide and outlive a test, so the fixture empties
// all three before and after each one. Tests therefore set up just the rows they need and may rely
// on everything else being absent.
class WorldMapEventServicesTest : public ::testing::Test {
protected:
    void SetUp() override { clearAll(); }
    void TearDown() override { clearAll(); }
    static void clearAll() {
        clearWorldMapModeRecord();
        clearWorldPlaceRecords();
        clearWorldMapLinks();
    }
};

TEST_F(WorldMapEventServicesTest, AnswersFromTheModesRecordAndNeutralOnceUninstalled) {
    setWorldMapModePosition(6, 2, 11);
    {
        // The queries go through eventWorldMapServices() and not the object itself, so the
        // installation is tested along with the answers. It ends with this block.
        const ScopedEventWorldMapServices installed(&worldMapEventServices());
        EXPECT_EQ(eventWorldMapServices().currentPointId(), 6);
        EXPECT_EQ(eventWorldMapServices().currentPointArea(), 2);
        EXPECT_EQ(eventWorldMapServices().currentRouteId(), 11);
        // The record is cleared while the services are still installed, which shows that they read
        // it at each call and keep no copy.
        clearWorldMapModeRecord();
        EXPECT_EQ(eventWorldMapServices().currentPointId(), -1);
        EXPECT_EQ(eventWorldMapServices().currentPointArea(), -1);
        EXPECT_EQ(eventWorldMapServices().currentRouteId(), -1);
        // The record is filled again before the block ends, so the -1 for the point below cannot
        // come from an empty record.
        setWorldMapModePosition(6, 2, 11);
    }
    // With this record and the link below, the world map's own services would answer true for
    // point 0 and 3 for point 6; false and -1 therefore show the neutral ones.
    setWorldPlaceRecord(0, WorldPlaceRecord{});
    setWorldPointLink(6, 0, 3);
    EventWorldMapServices& neutral = eventWorldMapServices();
    EXPECT_NE(&neutral, &worldMapEventServices());
    EXPECT_EQ(neutral.currentPointId(), -1);
    EXPECT_FALSE(neutral.isFirstWorldMapPoint(0));
    EXPECT_EQ(neutral.linkedFieldMap(6), -1);
}

TEST_F(WorldMapEventServicesTest, OnlyAStoredRecordZeroIsTheFirstPoint) {
    WorldMapEventServices services;
    // Point 0 without a record is no first point.
    EXPECT_EQ(getWorldMapPointRecord(0), nullptr);
    // Here the lookup of record 0 is itself null, the case where a bare pointer comparison would
    // say true.
    EXPECT_FALSE(services.isFirstWorldMapPoint(0));

    setWorldPlaceRecord(0, WorldPlaceRecord{-1, {"Harbour", ""}});
    setWorldPlaceRecord(5, WorldPlaceRecord{-1, {"Ford", ""}});
    struct Case {
        std::int32_t point;
        bool hasRecord, first;
    };
    // Point 5 has a record but is not record 0, point 1 is in range but empty, and -1 and
    // kWorldPlaceCount (40) lie just outside the table at either end.
    const Case cases[] = {{0, true, true},
                          {5, true, false},
                          {1, false, false},
                          {-1, false, false},
                          {kWorldPlaceCount, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(getWorldMapPointRecord(c.point) != nullptr, c.hasRecord) << c.point;
        EXPECT_EQ(services.isFirstWorldMapPoint(c.point), c.first) << c.point;
    }
    EXPECT_FALSE(isFirstWorldMapPoint(nullptr));
}

TEST_F(WorldMapEventServicesTest, TheLinkedFieldMapIsThePointsFirstLink) {
    setWorldPointLink(4, 0, 17);
    // A different map on link 1 makes a wrong choice of link visible: the answer would be 99, not
    // 17.
    setWorldPointLink(4, 1, 99);
    setWorldPointLink(8, 2, 50);
    WorldMapEventServices services;
    EXPECT_EQ(services.linkedFieldMap(4), 17);
    EXPECT_EQ(services.linkedFieldMap(8), -1);  // only a later link
    EXPECT_EQ(services.linkedFieldMap(5), -1);
    EXPECT_EQ(services.linkedFieldMap(-1), -1);
}

TEST_F(WorldMapEventServicesTest, ThePlaceTableHasTheWorkshopAndTheLinkTargetIsTheFirstPoint) {
    WorldMapEventServices services;
    EventWorldMapServices::Place place;
    ASSERT_TRUE(services.placeOfMap(0, place));
    EXPECT_EQ(place.kind, 0);
    EXPECT_EQ(place.id, 0);
    EXPECT_EQ(place.facing, 0.0f);
    EXPECT_EQ(place.position[0], 0.0f);
    EXPECT_EQ(place.position[1], 0.0f);
    EXPECT_EQ(place.position[2], 2.5f);
    // No row has this id, so a failed lookup that wrote to place would show in the check below.
    place.id = 77;
    EXPECT_FALSE(services.placeOfMap(20, place));
    EXPECT_FALSE(services.placeOfMap(-1, place));
    EXPECT_EQ(place.id, 77) << "untouched without a record";
    ASSERT_TRUE(services.placeAt(0, place));
    EXPECT_EQ(place.id, 0);
    EXPECT_FALSE(services.placeAt(-1, place));
    // The count is one past the last row, the first index that must fail.
    EXPECT_FALSE(services.placeAt(placeCount(), place));

    // Point order first, then link order; a map no link leads to has none.
    setWorldPointLink(9, 0, 20);
    // The links are stored out of point order on purpose. Their keys are 9 x 4 + 0 = 36, 3 x 4 + 2
    // = 14 and 3 x 4 + 1 = 13, so the search for map 20 meets 14 before 36 and answers 14 / 4 = 3.
    setWorldPointLink(3, 2, 20);
    setWorldPointLink(3, 1, 21);
    EXPECT_EQ(services.findMapLinkTarget(20), 3);
    EXPECT_EQ(services.findMapLinkTarget(21), 3);
    EXPECT_EQ(services.findMapLinkTarget(22), -1);
    EXPECT_EQ(services.findMapLinkTarget(-1), -1);
    EXPECT_EQ(eventWorldMapServices().findMapLinkTarget(20), -1) << "neutral when not installed";
}

}  // namespace world_map_event_services_test
