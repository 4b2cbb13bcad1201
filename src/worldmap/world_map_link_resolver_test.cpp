// The least map-link resolver: the way home to the workshop, nothing elsewhere, and the last
// location it leaves.
#include "worldmap/world_map_link_resolver.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "app/framework/last_location.h"
#include "worldmap/world_map_places.h"

namespace world_map_link_resolver_test {
namespace {

// Checks the resolver against the place table it reads and against the last location it may
// change. The first test walks the four slots that resolve and a list of destinations that do not;
// the second separates resolving from applying.
TEST(WorldMapLinkResolverTest, PointZeroLeadsIntoTheWorkshopAtItsPlaceAndNothingElseResolves) {
    const EventWorldMapServices::Place* workshop = findPlaceOfMap(0);
    ASSERT_NE(workshop, nullptr);
    for (std::int32_t slot = 0; slot < 4; ++slot) {
        WorldMapLinkPlace place;
        ASSERT_TRUE(resolveWorldMapLink(place, 1, 0, slot, false)) << slot;
        EXPECT_EQ(place.kind, 0);
        EXPECT_EQ(place.mapIndex, 0);
        EXPECT_EQ(place.facing, workshop->facing);
        // The expected values come from the place row and not from literals, so the test still
        // holds when the workshop's entry is moved.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(place.position[i], workshop->position[i]);
        EXPECT_EQ(place.point, 0);
    }
    struct Case {
        std::int32_t kind, id, point;
    };
    // Field exits (kind 0), other points, other slots and town locations lead nowhere yet.
    const Case nowhere[] = {{0, 20, 1}, {0, 0, 0},  {1, 11, 1}, {1, 0, 4},
                            {1, 0, -1}, {2, 17, 0}, {3, 0, 0},  {-1, 0, 0}};
    for (const Case& c : nowhere) {
        WorldMapLinkPlace place;
        // A stale kind is planted so that the -1 below proves the resolver cleared the result and
        // did not just leave a default alone.
        place.kind = 5;
        EXPECT_FALSE(resolveWorldMapLink(place, c.kind, c.id, c.point, true))
            << c.kind << " " << c.id << " " << c.point;
        EXPECT_EQ(place.kind, -1);
        EXPECT_EQ(place.mapIndex, -1);
    }
}

TEST(WorldMapLinkResolverTest, ApplyingAResolvedDestinationMakesItTheLastLocation) {
    // The starting location differs from (1, 0, 2) in each field, so an unwanted write would show.
    setLastLocation(0, 20, 3);
    WorldMapLinkPlace place;
    ASSERT_TRUE(resolveWorldMapLink(place, 1, 0, 2, false));
    EXPECT_EQ(lastLocation().kind, 0) << "not applied";
    // Here apply is true but no row matches, so the earlier location, id 20, must survive.
    ASSERT_FALSE(resolveWorldMapLink(place, 0, 20, 1, true));
    EXPECT_EQ(lastLocation().id, 20) << "nothing resolved";
    ASSERT_TRUE(resolveWorldMapLink(place, 1, 0, 2, true));
    EXPECT_EQ(lastLocation().kind, 1);
    EXPECT_EQ(lastLocation().id, 0);
    // The flag carries the destination's point, here route slot 2.
    EXPECT_EQ(lastLocation().flag, 2);
    // The last location is global state and there is no fixture to reset it.
    clearLastLocation();
}

}  // namespace
}  // namespace world_map_link_resolver_test
