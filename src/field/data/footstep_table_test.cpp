// The footstep areas' read: grouping by map in row order, names that do not convert, a missing
// or damaged table.
#include "field/data/footstep_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "data/tables/tag_converters.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"
#include "testing/known_answer.h"

namespace fm_footstep_table_test {

// Writes coded table files under the test's root folder and reads them through the shared
// FootstepTable. That table outlives a single test, so TearDown frees it; otherwise the areas of
// one test would still be there in the next.
class FootstepTableTest : public z64test::RootFolderTest {
protected:
    void TearDown() override {
        FootstepTable::destroy();
        z64test::RootFolderTest::TearDown();
    }
    void writeTable(const std::vector<z64test::XmlRow>& rows) {
        z64test::writeCodedFile(folder, FootstepTable::kFile,
                                z64test::xmlTableText(rows, "footstep", "Data"));
    }
    static z64test::XmlRow row(const std::string& map, const std::string& x,
                               const std::string& se = "SE_AURA01") {
        // Only the map, pos_x and the sound vary, so posX tells the rows apart in the order
        // checks. The fractions 45.5, -3.25 and 5.5 are exact in binary, which lets the tests
        // compare floats with EXPECT_EQ.
        return {{"field_map_tag", map}, {"form", "1"},      {"odir", "45.5"}, {"pos_x", x},
                {"pos_y", "2"},         {"pos_z", "-3.25"}, {"size_x", "4"},  {"size_y", "5.5"},
                {"size_z", "6"},        {"se", se}};
    }
};

TEST_F(FootstepTableTest, GroupsInterleavedRowsByMapInFileOrder) {
    // Rows 1, 3 and 5 belong to map 0 and rows 2 and 4 to map 335. The second map's positions fall
    // from 9 to 8, so sorting by position instead of keeping file order would show.
    writeTable({row("FIELDMAP_T01_TOWN_01", "1"), row("FIELDMAP_EX_POINT10", "9"),
                row("FIELDMAP_T01_TOWN_01", "2"), row("FIELDMAP_EX_POINT10", "8"),
                row("FIELDMAP_T01_TOWN_01", "3", "SE_MIX_CARD_MOVE01")});
    FootstepTable* table = FootstepTable::instance();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->load());
    EXPECT_TRUE(table->isRead());

    ASSERT_EQ(table->areas().size(), 2u);
    // The keys are checked with count() before areasOf() is used, since areasOf() would make a
    // missing key and hide the failure.
    ASSERT_EQ(table->areas().count(0), 1u);
    ASSERT_EQ(table->areas().count(335), 1u);
    EXPECT_EQ(table->areas().count(1), 0u);  // no rows, no key
    const std::vector<FieldFootstepArea>& town = table->areasOf(0);
    ASSERT_EQ(town.size(), 3u);
    EXPECT_EQ(town[0].posX, 1.0f);
    EXPECT_EQ(town[1].posX, 2.0f);
    EXPECT_EQ(town[2].posX, 3.0f);
    EXPECT_EQ(table->areasOf(335)[0].posX, 9.0f);
    EXPECT_EQ(table->areasOf(335)[1].posX, 8.0f);

    const FieldFootstepArea& a = town[0];
    EXPECT_EQ(a.form, 1);
    EXPECT_EQ(a.odir, 45.5f);
    EXPECT_EQ(a.posY, 2.0f);
    EXPECT_EQ(a.posZ, -3.25f);
    EXPECT_EQ(a.sizeX, 4.0f);
    EXPECT_EQ(a.sizeY, 5.5f);
    EXPECT_EQ(a.sizeZ, 6.0f);
    // Index 0 is a real sound, the default SE_AURA01 of row(); no sound would be -1.
    EXPECT_EQ(a.se, 0);
    EXPECT_EQ(town[2].se, 383);
}

TEST_F(FootstepTableTest, NamesThatDoNotConvertKeepTheirRows) {
    // One row each for a map name without its prefix, an empty map name, an unknown sound, and a
    // row that has no column but the map.
    writeTable({row("T01_TOWN_01", "1"),
                row("", "2"),
                row("FIELDMAP_T01_TOWN_01", "3", "SE_NO"),
                {{"field_map_tag", "FIELDMAP_T01_TOWN_01"}}});
    FootstepTable* table = FootstepTable::instance();
    ASSERT_TRUE(table->load());
    // Without the prefix or empty: under -1, which no map uses.
    ASSERT_EQ(table->areas().count(-1), 1u);
    // Both unusable names share the one key, again in file order: posX 1 comes from the name
    // without its prefix, and the empty name follows it.
    ASSERT_EQ(table->areasOf(-1).size(), 2u);
    EXPECT_EQ(table->areasOf(-1)[0].posX, 1.0f);
    const std::vector<FieldFootstepArea>& town = table->areasOf(0);
    ASSERT_EQ(town.size(), 2u);
    EXPECT_EQ(town[0].se, -1);  // unknown sound, the area stays
    // Missing columns: zeros and no sound.
    EXPECT_EQ(town[1].form, 0);
    EXPECT_EQ(town[1].odir, 0.0f);
    EXPECT_EQ(town[1].sizeY, 0.0f);
    EXPECT_EQ(town[1].se, -1);
}

TEST_F(FootstepTableTest, AMissingOrDamagedTableLeavesNoAreas) {
    FootstepTable* table = FootstepTable::instance();
    // Nothing has been written to the folder yet, so this is the missing file.
    EXPECT_FALSE(table->load());
    EXPECT_TRUE(table->areas().empty());

    writeTable({row("FIELDMAP_T01_TOWN_01", "1")});
    // A good load comes first so that the failing ones below have an area and a set flag to clear.
    ASSERT_TRUE(table->load());
    ASSERT_EQ(table->areas().size(), 1u);
    // A later load that fails empties what the earlier one read.
    for (const char* text : {"<?xml version=\"1.0\"?>\n", "<footstep><Data form="}) {
        // The first text has an XML declaration but no root element; the second breaks off inside
        // an attribute.
        z64test::writeCodedFile(folder, FootstepTable::kFile, std::string(text));
        EXPECT_FALSE(table->load()) << text;
        EXPECT_FALSE(table->isRead());
        EXPECT_TRUE(table->areas().empty());
    }
}

TEST_F(FootstepTableTest, AreasOfAMapWithoutRowsIsAnEmptyList) {
    FootstepTable* table = FootstepTable::instance();
    // No load is needed for this call: areasOf() works on the empty table and inserts the key it
    // was asked for.
    EXPECT_TRUE(table->areasOf(7).empty());
    // The key now exists although no row named map 7, so a count of keys after such a lookup is
    // not a count of maps with rows.
    EXPECT_EQ(table->areas().count(7), 1u);
    // The next load starts from an empty map.
    writeTable({});
    // A table with no rows is still a table, so the load succeeds, and the key made for map 7 is
    // gone.
    ASSERT_TRUE(table->load());
    EXPECT_TRUE(table->areas().empty());
}

TEST_F(FootstepTableTest, TheSampleFileHoldsTwoAreasOfTheFirstMapAndOneBesideMapTwentysEntry) {
    std::filesystem::path name(FootstepTable::kFile);
    // The += appends to the file name without adding a folder level, giving footstep.xml.e; the
    // same relative name serves the sample folder and the test folder.
    name += ".e";
    // copy_file does not make folders, so the target's parents must exist first.
    std::filesystem::create_directories((folder / name).parent_path());
    std::filesystem::copy_file(z64test::sourceRoot() / "sample-data" / name, folder / name);
    FootstepTable* table = FootstepTable::instance();
    ASSERT_TRUE(table->load());
    // Two keys, maps 0 and 20; a row with an unknown map name would add -1 as a third.
    ASSERT_EQ(table->areas().size(), 2u);
    const std::vector<FieldFootstepArea>& areas = table->areasOf(0);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].form, 1);
    // Form 1 is the cylinder, so any other value here means the box.
    EXPECT_NE(areas[1].form, 1);
    EXPECT_GE(areas[0].se, 0);
    EXPECT_GE(areas[1].se, 0);
    // Map 20's: a 4 m square box round (17, 0, 5) m, beside the entry at (20, 0, 10) m and clear
    // of the chest's 2 m footprint round (12, 0, 8) m, with a step of its own (sound 274, not
    // the map's 273).
    const std::vector<FieldFootstepArea>& plain = table->areasOf(20);
    ASSERT_EQ(plain.size(), 1u);
    const FieldFootstepArea& area = plain[0];
    EXPECT_NE(area.form, 1);
    EXPECT_EQ(area.odir, 0.0f);
    EXPECT_EQ(area.posX, 17.0f);
    EXPECT_EQ(area.posZ, 5.0f);
    EXPECT_EQ(area.sizeX, 4.0f);
    EXPECT_EQ(area.sizeZ, 4.0f);
    EXPECT_EQ(area.se, 274);
    // The area's centre is 3 m and 5 m from the entry along x and z, about 5.8 m in all, inside
    // the 8 m limit.
    EXPECT_LT(std::hypot(area.posX - 20.0f, area.posZ - 10.0f), 8.0f);
    // The centres are 5 m apart along x and the half widths add up to (4 + 2) / 2 = 3 m. A gap
    // along one axis is enough to keep the two from overlapping.
    EXPECT_GT(std::fabs(area.posX - 12.0f), (area.sizeX + 2.0f) / 2);
}

}  // namespace fm_footstep_table_test
