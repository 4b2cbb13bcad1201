// Field sound tables: point and line rows kept per map in file order, unknown tags under -1,
// missing columns at their defaults, the group lookup, and the load order of the two files.
#include "field/data/fm_sound_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data/tables/tag_converters.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"

namespace fm_sound_table_test {

using z64test::XmlRow;

// Uses the same converters as the load, so the expected keys follow the tag lists.
std::int32_t mapOf(const char* tag) { return vantor::fieldMapTagToIndex(tag); }
std::int32_t seOf(const char* tag) { return vantor::seTagToIndex(tag); }

// Gives each test a root folder to write coded files into and a table that starts empty. The table
// is shared by the whole process, so it has to be destroyed after each test or its rows and read
// flags would carry over into the next.
class FMSoundTableTest : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        z64test::RootFolderTest::SetUp();
        table = FMSoundTable::instance();
        ASSERT_NE(table, nullptr);
    }
    void TearDown() override {
        // The table member dangles from here on. existing() is used for the check because
        // instance() would make a new table.
        FMSoundTable::destroy();
        EXPECT_EQ(FMSoundTable::existing(), nullptr);
        z64test::RootFolderTest::TearDown();
    }
    // Writes to the path that loadPointSounds() reads, replacing what an earlier call wrote.
    void writePoints(const std::vector<XmlRow>& rows) {
        z64test::writeCodedFile(folder, FMSoundTable::kPointFile,
                                z64test::xmlTableText(rows, "FMSound", "Data"));
    }
    void writeLines(const std::vector<XmlRow>& rows) {
        z64test::writeCodedFile(folder, FMSoundTable::kLineFile,
                                z64test::xmlTableText(rows, "FMSoundLine", "Data"));
    }
    // The coded file lies on disk under the table's name with ".e" added, so removing the plain
    // name would find nothing.
    void removeCoded(const char* name) {
        ASSERT_TRUE(std::filesystem::remove(folder / (std::string(name) + ".e")));
    }
    // Sets just four columns; the rest stay absent and load as defaults.
    static XmlRow lineRow(const char* map, const char* se, const char* group, const char* start) {
        return {{"mapTag", map}, {"seTag", se}, {"groupNo", group}, {"startPos", start}};
    }

    FMSoundTable* table = nullptr;
    // Resolved once per test object. This one is 0 and lastMap is 335, the two ends of the map
    // list.
    const std::int32_t town = mapOf("FIELDMAP_T01_TOWN_01");
    const std::int32_t town2 = mapOf("FIELDMAP_T01_TOWN_02");
    const std::int32_t lastMap = mapOf("FIELDMAP_EX_POINT10");
    const std::int32_t aura = seOf("SE_AURA01");
    const std::int32_t lastSe = seOf("SE_MIX_CARD_MOVE01");
};

// The 336 map tags and the 384 sound-effect tags the tables convert.
TEST(FMSoundTableTags, MapAndSoundListsRunToTheirLastTags) {
    EXPECT_EQ(mapOf("FIELDMAP_T01_TOWN_01"), 0);
    // Indexes start at 0, so 336 tags end at 335, and 384 sounds at 383.
    EXPECT_EQ(mapOf("FIELDMAP_EX_POINT10"), 335);
    EXPECT_EQ(seOf("SE_AURA01"), 0);
    EXPECT_EQ(seOf("SE_MIX_CARD_MOVE01"), 383);
}

TEST_F(FMSoundTableTest, PointRowsOfOneMapGatherInFileOrderWithTheirColumns) {
    // Six rows: the first and fifth share a map with others between them, the third and fourth
    // have no valid map, and the last uses the final tag of both lists.
    writePoints({
        {{"mapTag", "FIELDMAP_T01_TOWN_01"},
         {"objectName", "fountain"},
         {"offset", "1.5,-2,3.25"},
         {"seTag", "SE_AURA01"},
         {"maxDistance", "40"},
         {"minDistance", "2.5"},
         {"volume", "0.75"}},
        {{"mapTag", "FIELDMAP_T01_TOWN_02"}, {"seTag", "SE_AURA01"}},
        {{"mapTag", "NOT_A_MAP"}, {"seTag", "SE_AURA01"}},
        {{"mapTag", ""}, {"seTag", "SE_AURA01"}},
        // Far from the first row, every column but the map missing or unknown.
        {{"mapTag", "FIELDMAP_T01_TOWN_01"}, {"seTag", "SE_NOT_A_SOUND"}},
        {{"mapTag", "FIELDMAP_EX_POINT10"}, {"seTag", "SE_MIX_CARD_MOVE01"}},
    });
    ASSERT_TRUE(table->loadPointSounds());
    EXPECT_TRUE(table->arePointSoundsRead());

    const FMPointSoundList* sounds = table->findPointSounds(town);
    ASSERT_NE(sounds, nullptr);
    // Rows one and five, gathered although three rows of other maps stand between them.
    ASSERT_EQ(sounds->size(), 2u);
    const FMPointSound& first = (*sounds)[0];
    EXPECT_EQ(first.objectName, "fountain");
    EXPECT_FLOAT_EQ(first.offset.x, 1.5f);
    EXPECT_FLOAT_EQ(first.offset.y, -2.0f);
    EXPECT_FLOAT_EQ(first.offset.z, 3.25f);
    EXPECT_EQ(first.seIndex, aura);
    EXPECT_FLOAT_EQ(first.maxDistance, 40.0f);
    EXPECT_FLOAT_EQ(first.minDistance, 2.5f);
    EXPECT_FLOAT_EQ(first.volume, 0.75f);
    const FMPointSound& second = (*sounds)[1];
    // The unknown sound tag did not drop the row; it only left the index at -1.
    EXPECT_EQ(second.seIndex, -1);
    EXPECT_EQ(second.objectName, "");
    EXPECT_EQ(second.offset.x, 0.0f);
    EXPECT_EQ(second.offset.z, 0.0f);
    EXPECT_EQ(second.maxDistance, 0.0f);
    EXPECT_EQ(second.volume, 0.0f);

    ASSERT_NE(table->findPointSounds(town2), nullptr);
    // One row only: the neighbouring map's sounds do not mix in.
    EXPECT_EQ(table->findPointSounds(town2)->size(), 1u);
    ASSERT_NE(table->findPointSounds(lastMap), nullptr);
    EXPECT_EQ(table->findPointSounds(lastMap)->front().seIndex, lastSe);
    // The unknown and the empty map tag share key -1.
    ASSERT_NE(table->findPointSounds(-1), nullptr);
    EXPECT_EQ(table->findPointSounds(-1)->size(), 2u);
    // A map without rows has no list at all.
    EXPECT_EQ(table->findPointSounds(mapOf("FIELDMAP_T01_TOWN_03")), nullptr);
    // 336 is one past the last map index. No range check is involved; the key is simply absent.
    EXPECT_EQ(table->findPointSounds(336), nullptr);
}

TEST_F(FMSoundTableTest, LineSegmentsKeyByMapAndSoundAndGroupsCollectInFileOrder) {
    // The one row with every column filled; the others leave several out.
    XmlRow full = lineRow("FIELDMAP_T01_TOWN_01", "SE_AURA01", "3", "1,2,3");
    full.push_back({"endPos", "4,5,6"});
    full.push_back({"objectName", "river"});
    full.push_back({"maxDistance", "30"});
    full.push_back({"minDistance", "1"});
    full.push_back({"volume", "0.5"});
    writeLines({
        full,
        lineRow("FIELDMAP_T01_TOWN_01", "SE_AURA01", "0", "10,0,0"),
        lineRow("FIELDMAP_T01_TOWN_02", "SE_AURA01", "3", "20,0,0"),
        lineRow("FIELDMAP_T01_TOWN_01", "SE_MIX_CARD_MOVE01", "3", "30,0,0"),
        lineRow("FIELDMAP_T01_TOWN_01", "SE_AURA01", "3", "40,0,0"),
        lineRow("FIELDMAP_T01_TOWN_01", "SE_UNKNOWN", "3", "50,0,0"),
        {{"mapTag", "FIELDMAP_T01_TOWN_01"}, {"seTag", "SE_AURA01"}},  // group 0 when absent
    });
    ASSERT_TRUE(table->loadLineSounds());

    const FMMapLineSounds* lines = table->findMapLines(town);
    ASSERT_NE(lines, nullptr);
    // Seven rows give three sound keys here: one row belongs to the other town, and four of the
    // remaining six share the aura sound.
    EXPECT_EQ(lines->size(), 3u);  // aura, the last sound, and -1
    ASSERT_EQ(lines->count(-1), 1u);
    // The x values 10 to 50 differ from row to row, so each one tells which row a segment came
    // from.
    EXPECT_FLOAT_EQ(lines->at(-1).front().startPos.x, 50.0f);
    EXPECT_EQ(table->findMapLines(mapOf("FIELDMAP_T01_TOWN_03")), nullptr);

    FMLineSoundList out(4);  // what it held goes
    table->collectLineGroup(town, aura, 3, out);
    // Rows one and five match. Row two has another group, row three another map, row four another
    // sound, and row six an unknown sound.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].objectName, "river");
    EXPECT_FLOAT_EQ(out[0].startPos.x, 1.0f);
    EXPECT_FLOAT_EQ(out[0].startPos.z, 3.0f);
    EXPECT_FLOAT_EQ(out[0].endPos.y, 5.0f);
    // The file gives three numbers for a vector, and w ends as 0.
    EXPECT_EQ(out[0].endPos.w, 0.0f);
    EXPECT_EQ(out[0].groupNo, 3);
    EXPECT_FLOAT_EQ(out[0].maxDistance, 30.0f);
    EXPECT_FLOAT_EQ(out[0].minDistance, 1.0f);
    EXPECT_FLOAT_EQ(out[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(out[1].startPos.x, 40.0f);

    // Reuses the filled list, so the two segments of group 3 have to be gone from the result.
    table->collectLineGroup(town, aura, 0, out);
    // One segment states group 0 and the other has no groupNo column; both belong to the same
    // group.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_FLOAT_EQ(out[0].startPos.x, 10.0f);
    // The row without a groupNo has no startPos either, so its x is the default 0.
    EXPECT_FLOAT_EQ(out[1].startPos.x, 0.0f);

    // No segment of that group, sound or map: the list ends empty.
    struct EmptyCase {
        std::int32_t map, se, group;
    };
    // Each case misses at a different point. The first and third find a segment list but no
    // matching group, the second has no such sound on the map, and the fourth has no lines for the
    // map at all.
    for (const EmptyCase c : {EmptyCase{town, aura, 1},
                              {town, aura + 1, 3},
                              {town2, aura, 0},
                              {mapOf("FIELDMAP_T01_TOWN_03"), aura, 3}}) {
        // Plants one entry, so an empty result proves that the list was cleared and not merely
        // left alone.
        out.resize(1);
        table->collectLineGroup(c.map, c.se, c.group, out);
        EXPECT_TRUE(out.empty()) << c.map << " " << c.se << " " << c.group;
    }
}

TEST_F(FMSoundTableTest, AMissingPointFileKeepsTheLineFileUnreadAndTheStepAnswersFalse) {
    writePoints({{{"mapTag", "FIELDMAP_T01_TOWN_01"}, {"seTag", "SE_AURA01"}}});
    writeLines({lineRow("FIELDMAP_T01_TOWN_01", "SE_AURA01", "0", "1,0,0")});
    // A first complete load fills both tables, giving the failing load below something to keep or
    // to lose.
    ASSERT_TRUE(loadFieldSoundTables());
    ASSERT_NE(table->findMapLines(town), nullptr);

    // The line file changes, but it is not read again: the lines stay as they were.
    removeCoded(FMSoundTable::kPointFile);
    // The only line moves to the other town, so a second read would show: town would lose its
    // lines and town2 would gain some.
    writeLines({lineRow("FIELDMAP_T01_TOWN_02", "SE_AURA01", "0", "1,0,0")});
    EXPECT_FALSE(table->load());
    EXPECT_FALSE(table->arePointSoundsRead());
    // The points were emptied before the read failed, so the rows of the first load are gone.
    EXPECT_EQ(table->findPointSounds(town), nullptr);
    // The lines of the first load survive, because load() gave up before reaching them.
    EXPECT_NE(table->findMapLines(town), nullptr);
    EXPECT_EQ(table->findMapLines(town2), nullptr);
    // The free function uses the same table and passes the failure on.
    EXPECT_FALSE(loadFieldSoundTables());
}

TEST_F(FMSoundTableTest, ADamagedLineFileEmptiesTheLinesAndKeepsThePoints) {
    writePoints({{{"mapTag", "FIELDMAP_T01_TOWN_01"}, {"seTag", "SE_AURA01"}}});
    writeLines({lineRow("FIELDMAP_T01_TOWN_01", "SE_AURA01", "0", "1,0,0")});
    ASSERT_TRUE(table->load());
    // The text breaks off inside an attribute, so the file is present but its table cannot be
    // read.
    z64test::writeCodedFile(folder, FMSoundTable::kLineFile, std::string("<FMSoundLine><Data a="));
    // False although the points were read: both files have to succeed.
    EXPECT_FALSE(loadFieldSoundTables());
    EXPECT_TRUE(table->arePointSoundsRead());
    EXPECT_FALSE(table->areLineSoundsRead());
    // The point file was read again in this load and still holds its row.
    EXPECT_NE(table->findPointSounds(town), nullptr);
    // Unlike a failed point file, a failed line file empties the lines, since their own load was
    // reached and clears first.
    EXPECT_EQ(table->findMapLines(town), nullptr);

    // A load replaces the content: rows of the old file do not stay.
    writePoints({{{"mapTag", "FIELDMAP_T01_TOWN_02"}, {"seTag", "SE_AURA01"}}});
    // A table without rows is still readable: the load succeeds, but no map has lines.
    writeLines({});
    EXPECT_TRUE(table->load());
    // The new point file names only the other town, so this map's list must be gone and not just
    // empty.
    EXPECT_EQ(table->findPointSounds(town), nullptr);
    EXPECT_NE(table->findPointSounds(town2), nullptr);
    EXPECT_EQ(table->findMapLines(town), nullptr);
}

}  // namespace fm_sound_table_test
