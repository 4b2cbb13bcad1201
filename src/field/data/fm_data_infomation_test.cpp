// The field-map information table: the fixed areas, footsteps and shortcut, the telling map
// rows, the content's shape and bounds, the arrivals clear of the ways back, the workshop and
// its portal, and the lookups at and beyond the edges.
#include "field/data/fm_data_infomation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/tables/tag_converters.h"

namespace fm_data_infomation_test {

// Each test gets its own freshly constructed and loaded table. The static lookups take no table,
// so they answer from whichever instance is registered, which during most tests is this member.
class FMDataInfomationTest : public ::testing::Test {
protected:
    void SetUp() override { table.load(); }
    FMDataInfomation table;
};

// Constructing a table makes it the instance, and a later one takes over. When that later one is
// destroyed the instance becomes null; it does not fall back to the earlier table, even though the
// fixture's is still alive and loaded.
TEST_F(FMDataInfomationTest, TheSingletonLivesWithTheTable) {
    EXPECT_EQ(FMDataInfomation::instance(), &table);
    {
        FMDataInfomation other;
        EXPECT_EQ(FMDataInfomation::instance(), &other);
    }
    EXPECT_EQ(FMDataInfomation::instance(), nullptr);
    // With no instance the static lookups must return false. The 7 still standing in the first
    // word shows that a failed call leaves the caller's array alone.
    std::int32_t placement[3] = {7, 8, 9};
    EXPECT_FALSE(FMDataInfomation::getDefaultEntryPlacement(3, placement));
    // Map 0 answers true while a loaded table is registered, so this false comes from the missing
    // instance and not from the map's kind.
    EXPECT_FALSE(FMDataInfomation::isFieldMapKind19to21(0));
    EXPECT_EQ(placement[0], 7);
}

TEST_F(FMDataInfomationTest, AnUnloadedTableHasNoRows) {
    // This table is constructed but never loaded. The fixture's loaded table exists beside it, so
    // the nulls below show that rows are reached through each object's own loaded state.
    FMDataInfomation empty;
    EXPECT_EQ(empty.getMapEntry(0), nullptr);
    EXPECT_EQ(empty.getMapInfo(0), nullptr);
    EXPECT_EQ(empty.getAreaKind(0), -1);
    EXPECT_EQ(empty.getFootstepSet(0), nullptr);
    EXPECT_EQ(empty.getArea(0), nullptr);
    EXPECT_TRUE(empty.shortcuts().empty());
    std::vector<std::int32_t> list;
    empty.collectMapsOfArea(19, list, false);
    EXPECT_TRUE(list.empty());
}

TEST_F(FMDataInfomationTest, TheAreasFootstepsAndShortcutAreExact) {
    // The position in this list is the area kind: index 18 is "Near Town" and 19 is "Tarnholm".
    // Inserting a name in the middle would shift each later kind. Kinds without a real area still
    // have a row, named "DUMMY".
    const char* const names[kFieldAreaCount] = {"DUMMY",
                                                "Plains",
                                                "Cave",
                                                "Waterside",
                                                "Mountain",
                                                "Shallow Forest",
                                                "Deep Forest",
                                                "Ruins",
                                                "Eternal Forest",
                                                "Forgotten Land",
                                                "Endless Spring",
                                                "Steep Land",
                                                "Windy Fields",
                                                "Scattered Ruins",
                                                "Soul Space",
                                                "Temple",
                                                "Underground Lake",
                                                "Rumored Land",
                                                "Near Town",
                                                "Tarnholm",
                                                "DUMMY",
                                                "DUMMY",
                                                "DUMMY",
                                                "DUMMY",
                                                "DUMMY"};
    ASSERT_EQ(table.areas().size(), static_cast<std::size_t>(kFieldAreaCount));
    for (std::int32_t kind = 0; kind < kFieldAreaCount; ++kind) {
        // An ASSERT, since the next line dereferences the row; an EXPECT would carry on into a
        // null pointer.
        ASSERT_NE(table.getArea(kind), nullptr);
        EXPECT_STREQ(table.getArea(kind)->name, names[kind]) << kind;
    }
    EXPECT_EQ(table.getArea(-1), nullptr);
    EXPECT_EQ(table.getArea(kFieldAreaCount), nullptr);
    // The area kind is the index of its tag.
    EXPECT_EQ(vantor::fieldAreaTagToIndex("FIELDAREA_TOWN1"), kFieldAreaKindTown);
    EXPECT_EQ(vantor::fieldAreaTagToIndex("FIELDAREA_SHIP"), kFieldAreaKindSpecial);

    // Indexed by footstep set, not by map. The numbers skip 274 and 280, so a sound can't be
    // worked out by adding the set to 272.
    const std::int32_t sounds[kFieldFootstepCount] = {272, 273, 275, 276, 277,
                                                      278, 279, 281, 282, 283};
    for (std::int32_t map = 0; map < kFieldMapCount; ++map) {
        // The lookup takes a map number and goes through that map's footstepSet. Map 3 has set 1,
        // for example, so each sound in its row must be 273.
        const FMFootstepRow* row = table.getFootstepSet(map);
        ASSERT_NE(row, nullptr) << map;
        const std::int32_t set = table.getMapInfo(map)->footstepSet;
        for (const std::int32_t sound : row->sounds) EXPECT_EQ(sound, sounds[set]) << map;
    }
    // Map 0 uses set 9, the last one, which gives 283.
    const FMFootstepRow* workshop = table.getFootstepSet(0);
    for (const std::int32_t sound : workshop->sounds) EXPECT_EQ(sound, 283);
    EXPECT_EQ(table.getFootstepSet(-1), nullptr);
    EXPECT_EQ(table.getFootstepSet(kFieldMapCount), nullptr);

    ASSERT_EQ(table.shortcuts().size(), 1u);
    EXPECT_EQ(table.shortcuts()[0].map, 0);
    EXPECT_EQ(table.shortcuts()[0].destination, 73);
    EXPECT_EQ(table.shortcuts()[0].requiredEvent, 0);
}

TEST_F(FMDataInfomationTest, TheTellingRowsAreAsGiven) {
    // The rows below fill this by position, so the order of the fields matters: swapping two of
    // the integers would still compile and compare the wrong columns.
    struct Telling {
        std::int32_t map;
        const char* entryName;
        std::int32_t indoor, areaKind, dayMusic, nightMusic, crossFade, dayAmbient;
        float dayVolume;
        std::int32_t nightAmbient;
        float nightVolume;
        std::int32_t footstepSet, battleStage, remarks, gatherCount, enemyLimit;
    };
    // Read a row against the struct: map 20 is outdoors (0), of area kind 18, with music 20 by day
    // and 17 by night, no cross-fade, ambient loops 796 and 797 at volume 0.3, footstep set 1 and
    // battle stage 2.
    const Telling rows[] = {
        {0, "T01_TOWN_01", 1, 19, 0, 0, 1, 784, 0.0f, 784, 0.0f, 9, -1, 0, 0, 0},
        {3, "T01_TOWN_04", 0, 19, 4, 10, 1, 784, 0.1f, 785, 0.07f, 1, -1, 1, 1, 1},
        {20, "S01_PLAIN_01", 0, 18, 20, 17, 0, 796, 0.3f, 797, 0.3f, 1, 2, 1, 6, 5},
        {100, "BF_POINT00", 0, 21, 0, 0, 0, 784, 0.0f, 784, 0.0f, 2, -1, 1, 3, 3},
    };
    for (const Telling& t : rows) {
        const FMMapEntryRow* entry = table.getMapEntry(t.map);
        const FMMapInfoRow* info = table.getMapInfo(t.map);
        ASSERT_NE(entry, nullptr) << t.map;
        ASSERT_NE(info, nullptr) << t.map;
        EXPECT_STREQ(entry->name, t.entryName);
        EXPECT_EQ(entry->indoor, t.indoor) << t.map;
        EXPECT_EQ(info->areaKind, t.areaKind) << t.map;
        EXPECT_EQ(info->dayMusic, t.dayMusic) << t.map;
        EXPECT_EQ(info->nightMusic, t.nightMusic) << t.map;
        EXPECT_EQ(info->musicCrossFade, t.crossFade) << t.map;
        EXPECT_EQ(info->dayAmbient, t.dayAmbient) << t.map;
        // Exact comparison works for these volumes as long as the table holds the same float
        // literal; a value that was computed could differ in its last bit.
        EXPECT_EQ(info->dayAmbientVolume, t.dayVolume) << t.map;
        EXPECT_EQ(info->nightAmbient, t.nightAmbient) << t.map;
        EXPECT_EQ(info->nightAmbientVolume, t.nightVolume) << t.map;
        EXPECT_EQ(info->footstepSet, t.footstepSet) << t.map;
        EXPECT_EQ(info->battleStage, t.battleStage) << t.map;
        EXPECT_EQ(info->remarks, t.remarks) << t.map;
        EXPECT_EQ(info->gatherCount, t.gatherCount) << t.map;
        EXPECT_EQ(info->enemyLimit, t.enemyLimit) << t.map;
    }
    // The five plains maps share their music, ambient loops and battle stage.
    for (std::int32_t map = 20; map < 25; ++map) {
        const FMMapInfoRow* info = table.getMapInfo(map);
        EXPECT_EQ(info->areaKind, 18) << map;
        EXPECT_EQ(info->dayMusic, 20) << map;
        EXPECT_EQ(info->nightMusic, 17) << map;
        EXPECT_EQ(info->dayAmbient, 796) << map;
        EXPECT_EQ(info->nightAmbient, 797) << map;
        EXPECT_EQ(info->battleStage, 2) << map;
    }
    // The title's town square: four sky sets.
    for (const char* sky : table.getMapEntry(3)->skySets) EXPECT_NE(sky, nullptr);
}

TEST_F(FMDataInfomationTest, EveryMapRowIsOfTheStatedShapeAndBounds) {
    std::vector<std::int32_t> gimmickMaps;
    for (std::int32_t map = 0; map < kFieldMapCount; ++map) {
        // Adds the map number to each failure message in this pass, which is why most checks here
        // don't stream it themselves.
        SCOPED_TRACE(map);
        const FMMapEntryRow* entry = table.getMapEntry(map);
        const FMMapInfoRow* info = table.getMapInfo(map);
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(info, nullptr);
        ASSERT_NE(entry->name, nullptr);
        EXPECT_GT(std::strlen(entry->name), 0u);
        ASSERT_NE(info->name, nullptr);
        EXPECT_GT(std::strlen(info->name), 0u);
        EXPECT_EQ(entry->slopeLimit, 75.0f);
        EXPECT_TRUE(entry->indoor == 0 || entry->indoor == 1);
        EXPECT_GT(entry->minimapScale, 0.0f);
        EXPECT_TRUE(info->musicCrossFade == 0 || info->musicCrossFade == 1);
        EXPECT_TRUE(info->dayAmbientVolume >= 0.0f && info->dayAmbientVolume <= 1.0f);
        EXPECT_TRUE(info->nightAmbientVolume >= 0.0f && info->nightAmbientVolume <= 1.0f);
        EXPECT_TRUE(info->footstepSet >= 0 && info->footstepSet < kFieldFootstepCount);
        EXPECT_LE(info->remarks, 1);

        // Kinds: the town and its spare maps 19, exploration fields 8..13, 17 and 18, the rest
        // special; 20 and 22..24 belong to no map.
        const std::int32_t kind = info->areaKind;
        // The town covers maps 0..19 and the spare block 199..227, 20 + 29 = 49 maps in all. The
        // collecting test further down builds its expected list from the same two ranges.
        const bool town = map < 20 || (map >= 199 && map <= 227);
        if (town) {
            EXPECT_EQ(kind, kFieldAreaKindTown);
        } else {
            EXPECT_TRUE((kind >= 8 && kind <= 13) || kind == 17 || kind == 18 ||
                        kind == kFieldAreaKindSpecial)
                << kind;
        }
        if (map >= 199 && map <= 227) {
            EXPECT_STREQ(info->name, "DUMMY");
        }
        // The static lookup takes a map number and must agree with the kind in that map's row. It
        // is checked here for each map, not just for samples.
        EXPECT_EQ(FMDataInfomation::isFieldMapKind19to21(map), kind >= 19 && kind <= 21);

        // Gimmick lists: kinds 0..68 up to the end record, targets within the maps.
        if (info->gimmicks == nullptr) continue;
        // Reached only for maps that have a list; a null pointer is the accepted way to say a map
        // has no gimmicks.
        gimmickMaps.push_back(map);
        std::int32_t count = 0;
        for (const FMGimmickPlacement* p = info->gimmicks; p->kind != -1; ++p, ++count) {
            // Stops the walk if the end record is missing. A list may hold up to 34 placements,
            // with count running from 0 to 33, before its record of kind -1.
            ASSERT_LT(count, 34);
            EXPECT_TRUE(p->kind >= 0 && p->kind <= 68) << p->kind;
            EXPECT_TRUE(p->chance > 0 && p->chance <= 100);
            EXPECT_EQ(p->reserved0, 0);
            EXPECT_EQ(p->reserved1, 0);
            if (p->target != nullptr) {
                // A target map of -1 is allowed here, so code that follows targets has to test for
                // it before looking the map up.
                EXPECT_TRUE(p->target->map >= -1 && p->target->map < kFieldMapCount);
                EXPECT_EQ(p->target->reserved, 0);
                EXPECT_TRUE(p->target->worldMapLocation >= 0 && p->target->worldMapLocation <= 3);
            }
            if (p->texts != nullptr) {
                // Pages form a null-terminated array. The limit allows 15 pages and ends the loop
                // if the terminator is missing, while a list that starts with null fails the check
                // after it.
                std::int32_t pages = 0;
                while (p->texts[pages] != nullptr) ASSERT_LT(++pages, 16);
                EXPECT_GT(pages, 0);
            }
        }
        // A list holding only its end record fails: a map without gimmicks must have a null
        // pointer instead.
        EXPECT_GT(count, 0);
    }
    EXPECT_FALSE(gimmickMaps.empty());
    EXPECT_LE(gimmickMaps.size(), 96u);
}

// The player's collision radius (the party rows' FMrad), metres.
constexpr float kPlayerRadius = 0.3f;
// The gimmick kinds that change the map on contact or by the button.
bool changesMap(std::int32_t kind) {
    // A hand-kept list that the arrival test filters by. A new map-changing kind has to be added
    // here too, or arrivals standing on it would go unnoticed.
    return kind == 3 || kind == 4 || kind == 12 || kind == 28 || kind == 29 || kind == 30 ||
           kind == 50 || kind == 51;
}

// Whether a point (metres) stands within the player's radius of the gimmick's footprint, as the
// gimmicks test it: a vertical cylinder, or a box turned by the gimmick's rotation.
bool reaches(const FMGimmickPlacement& g, float x, float z) {
    // Only the ground plane counts; the height in position[1] is ignored, so a gimmick above or
    // below the point still counts as reached.
    const float dx = x - g.position[0], dz = z - g.position[2];
    // Shape 1 is the cylinder, with size[0] as its diameter. A size of 2.0 gives a reach of 1.0 +
    // 0.3 = 1.3 metres from the centre.
    if (g.shape == 1) return std::hypot(dx, dz) < g.size[0] * 0.5f + kPlayerRadius;
    // Degrees to radians, negated so that the point is turned into the box's own axes. With a
    // rotation of 90, an offset of dx 0 and dz 2 becomes lx 2 and lz 0, and so is measured against
    // size[0] rather than size[2].
    const float a = -g.rotation * 0.017453292f;
    const float lx = dx * std::cos(a) - dz * std::sin(a);
    const float lz = dx * std::sin(a) + dz * std::cos(a);
    // Each side is pushed out by the radius and the corners stay square, so near a corner this
    // reaches slightly farther than a round player would. That errs towards reporting an overlap.
    return std::fabs(lx) <= g.size[0] * 0.5f + kPlayerRadius &&
           std::fabs(lz) <= g.size[2] * 0.5f + kPlayerRadius;
}

TEST_F(FMDataInfomationTest, EveryArrivalStandsClearOfTheWaysOutOfItsMap) {
    // Counted so that the test can't pass merely because no targets were found; the check at the
    // end wants at least five.
    std::int32_t arrivals = 0;
    for (std::int32_t map = 0; map < kFieldMapCount; ++map) {
        const FMGimmickPlacement* from = table.getMapInfo(map)->gimmicks;
        for (; from != nullptr && from->kind != -1; ++from) {
            // Records without a target, or with map -1, lead nowhere. Skipping them also keeps the
            // lookup of the destination map below from returning null and being dereferenced.
            if (from->target == nullptr || from->target->map < 0) continue;
            ++arrivals;
            const FMMapChangeTarget& to = *from->target;
            const FMGimmickPlacement* there = table.getMapInfo(to.map)->gimmicks;
            for (; there != nullptr && there->kind != -1; ++there) {
                // Only gimmicks that change the map matter, since arriving on one could send the
                // player straight off again. Those with a negative first size are left out.
                if (!changesMap(there->kind) || there->size[0] < 0.0f) continue;
                EXPECT_FALSE(reaches(*there, to.position[0], to.position[2]))
                    << "map " << map << " kind " << from->kind << " arrives on map " << to.map
                    << " at the way out of kind " << there->kind;
            }
        }
    }
    EXPECT_GE(arrivals, 5);
}

TEST_F(FMDataInfomationTest, TheWorkshopAndThePlainsPortalLeadToEachOther) {
    // Returns the first placement of a kind in list order, or null if the map has none or has no
    // list. Further placements of the same kind are not looked at.
    const auto find = [this](std::int32_t map, std::int32_t kind) -> const FMGimmickPlacement* {
        for (const FMGimmickPlacement* g = table.getMapInfo(map)->gimmicks;
             g != nullptr && g->kind != -1; ++g)
            if (g->kind == kind) return g;
        return nullptr;
    };
    // The portal on map 20: by the button, 30 minutes' travel, into the workshop.
    const FMGimmickPlacement* portal = find(20, 29);
    ASSERT_NE(portal, nullptr);
    ASSERT_NE(portal->target, nullptr);
    EXPECT_EQ(portal->target->map, 0);
    ASSERT_NE(portal->paramsA, nullptr);
    // Only the low byte of each word is compared. The first holds the hours and the second the
    // minutes: 0 and 30 here, 1 and 0 for the way to the world map below.
    EXPECT_EQ(portal->paramsA[0] & 0xff, 0);
    EXPECT_EQ(portal->paramsA[1] & 0xff, 30);
    // The workshop's door, a map change walked into, leads back to map 20 a few steps from its
    // way to the world map (by the button, an hour's travel), clear of it.
    const FMGimmickPlacement* door = find(0, 3);
    ASSERT_NE(door, nullptr);
    ASSERT_NE(door->target, nullptr);
    EXPECT_EQ(door->target->map, 20);
    const FMGimmickPlacement* exit = find(20, 4);
    ASSERT_NE(exit, nullptr);
    ASSERT_NE(exit->paramsA, nullptr);
    EXPECT_EQ(exit->paramsA[0] & 0xff, 1);
    EXPECT_EQ(exit->paramsA[1] & 0xff, 0);
    // Distance on the ground between where the door sets the player down and the centre of the
    // exit. It must lie between 1.5 and 5 metres: near the exit without touching it.
    const float apart = std::hypot(door->target->position[0] - exit->position[0],
                                   door->target->position[2] - exit->position[2]);
    EXPECT_LT(apart, 5.0f);
    EXPECT_GT(apart, 1.5f);
    // The workshop's furniture: cauldron, calendar, save point, container, the desk, a sign of two
    // pages and a barrel without parameters (its message the barrels' default).
    for (const std::int32_t kind : {9, 21, 11, 36, 40, 5, 22}) EXPECT_NE(find(0, kind), nullptr);
    const FMGimmickPlacement* sign = find(0, 5);
    ASSERT_NE(sign, nullptr);
    ASSERT_NE(sign->texts, nullptr);
    // The first two pages are asserted before the third entry is read. Were either of them the
    // terminator, reading texts[2] could run past the end of the array.
    ASSERT_NE(sign->texts[0], nullptr);
    ASSERT_NE(sign->texts[1], nullptr);
    EXPECT_EQ(sign->texts[2], nullptr);
    EXPECT_EQ(find(0, 22)->paramsA, nullptr);
}

TEST_F(FMDataInfomationTest, LookupsOutsideTheMapsAnswerNothing) {
    // The nearest invalid number on each side: one below the first map and one past the last.
    for (const std::int32_t map : {-1, kFieldMapCount}) {
        EXPECT_EQ(table.getAreaKind(map), -1) << map;
        EXPECT_EQ(table.getMapEntry(map), nullptr) << map;
        EXPECT_EQ(table.getMapInfo(map), nullptr) << map;
        EXPECT_FALSE(FMDataInfomation::isFieldMapKind19to21(map)) << map;
        // Non-zero values, so that a lookup which cleared the array before failing would be
        // caught.
        std::int32_t placement[3] = {1, 2, 3};
        EXPECT_FALSE(FMDataInfomation::getDefaultEntryPlacement(map, placement)) << map;
        EXPECT_EQ(placement[0], 1);
    }

    struct Case {
        std::int32_t map;
        bool kind19to21;
    };
    // The argument is a map, not a kind. Map 20 gives false although 20 lies between 19 and 21,
    // because its area kind is 18; map 100 gives true because its kind is 21.
    for (const Case c : {Case{0, true}, Case{100, true}, Case{20, false}, Case{-1, false}})
        EXPECT_EQ(FMDataInfomation::isFieldMapKind19to21(c.map), c.kind19to21) << c.map;

    EXPECT_STREQ(FMDataInfomation::getMapTagName(0), "FIELDMAP_T01_TOWN_01");
    const char* last = FMDataInfomation::getMapTagName(335);
    ASSERT_NE(last, nullptr);
    // The tag must lead back to the index it came from, so the names and the converter agree at
    // the last map as well.
    EXPECT_EQ(vantor::fieldMapTagToIndex(last), 335);
    EXPECT_EQ(FMDataInfomation::getMapTagName(336), nullptr);
    EXPECT_EQ(FMDataInfomation::getMapTagName(-1), nullptr);
}

TEST_F(FMDataInfomationTest, CollectMapsOfAreaAppendsInIndexOrder) {
    std::vector<std::int32_t> town;
    for (std::int32_t map = 0; map < 20; ++map) town.push_back(map);
    for (std::int32_t map = 199; map <= 227; ++map) town.push_back(map);

    // The leftover 0 tells the two modes apart. With true the list is emptied first and the result
    // starts 0, 1, 2; without that it would start 0, 0, 1.
    std::vector<std::int32_t> list{0};
    table.collectMapsOfArea(kFieldAreaKindTown, list, true);
    EXPECT_EQ(list, town);

    list = {0};
    table.collectMapsOfArea(kFieldAreaKindTown, list, false);
    // With false the old content stays in front, so 0 appears twice and the list has 50 entries
    // instead of 49. Duplicates are not removed.
    std::vector<std::int32_t> twice{0};
    twice.insert(twice.end(), town.begin(), town.end());
    EXPECT_EQ(list, twice);

    // Kinds that no map has add nothing.
    for (const std::int32_t kind : {-1, 20, 22, 24, 25}) {
        // Needed on each pass because the call with false leaves earlier entries in place; one
        // stray match would otherwise fail the kinds after it as well.
        list.clear();
        table.collectMapsOfArea(kind, list, false);
        EXPECT_TRUE(list.empty()) << kind;
    }
}

TEST_F(FMDataInfomationTest, LoadingTwiceGivesTheSameRowsAndTheEntryPlacementIsItsWords) {
    // The names are copied into strings, so the comparison doesn't depend on pointers taken before
    // the second load.
    std::vector<std::string> before;
    for (std::int32_t map = 0; map < kFieldMapCount; ++map)
        before.push_back(std::string(table.getMapEntry(map)->name) + "/" +
                         table.getMapInfo(map)->name);
    table.load();
    // A load that appended instead of replacing would double these counts.
    ASSERT_EQ(table.areas().size(), static_cast<std::size_t>(kFieldAreaCount));
    ASSERT_EQ(table.shortcuts().size(), 1u);
    for (std::int32_t map = 0; map < kFieldMapCount; ++map) {
        EXPECT_EQ(std::string(table.getMapEntry(map)->name) + "/" + table.getMapInfo(map)->name,
                  before[static_cast<std::size_t>(map)]);
        // Compares addresses, not contents: the table must hand out the constant gimmick list
        // itself, also after a second load.
        EXPECT_EQ(table.getMapInfo(map)->gimmicks,
                  fm_data_infomation_rows::kFMMapInfoRows[map].gimmicks);
    }

    const float* entry = table.getMapEntry(3)->entryPosition;
    std::int32_t placement[3] = {};
    // A static call answered through the registered instance, here the fixture's table, so it
    // should match the row read just above.
    ASSERT_TRUE(FMDataInfomation::getDefaultEntryPlacement(3, placement));
    for (int n = 0; n < 3; ++n) {
        // The placement carries the bits of each float, not its rounded value: a coordinate of
        // 1.0f would come out as 1065353216, not 1. Copying the bytes reads those bits without an
        // invalid pointer cast.
        std::int32_t word;
        std::memcpy(&word, &entry[n], sizeof word);
        EXPECT_EQ(placement[n], word) << n;
    }
}

}  // namespace fm_data_infomation_test
