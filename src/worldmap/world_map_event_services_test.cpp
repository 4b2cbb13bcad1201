// The world map's event services: the mode's record, record 0 of the point table, the field map
// of a point's first link, and the neutral answers once uninstalled.
#include "worldmap/world_map_event_services.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "worldmap/world_map_links.h"

namespace world_map_event_services_test {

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
        const ScopedEventWorldMapServices installed(&worldMapEventServices());
        EXPECT_EQ(eventWorldMapServices().currentPointId(), 6);
        EXPECT_EQ(eventWorldMapServices().currentPointArea(), 2);
        EXPECT_EQ(eventWorldMapServices().currentRouteId(), 11);
        clearWorldMapModeRecord();
        EXPECT_EQ(eventWorldMapServices().currentPointId(), -1);
        EXPECT_EQ(eventWorldMapServices().currentPointArea(), -1);
        EXPECT_EQ(eventWorldMapServices().currentRouteId(), -1);
        setWorldMapModePosition(6, 2, 11);
    }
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
    EXPECT_FALSE(services.isFirstWorldMapPoint(0));

    setWorldPlaceRecord(0, WorldPlaceRecord{-1, {"Harbour", ""}});
    setWorldPlaceRecord(5, WorldPlaceRecord{-1, {"Ford", ""}});
    struct Case {
        std::int32_t point;
        bool hasRecord, first;
    };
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
    setWorldPointLink(4, 1, 99);
    setWorldPointLink(8, 2, 50);
    WorldMapEventServices services;
    EXPECT_EQ(services.linkedFieldMap(4), 17);
    EXPECT_EQ(services.linkedFieldMap(8), -1);  // only a later link
    EXPECT_EQ(services.linkedFieldMap(5), -1);
    EXPECT_EQ(services.linkedFieldMap(-1), -1);
}

}  // namespace world_map_event_services_test
