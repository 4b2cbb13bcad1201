// Dynamics validity lists: rows read into entries (defaults, later rows replacing earlier ones,
// unknown motions under -1), the cloth and chain answers, and the folder walk with its bases,
// shared tables and damaged files.
#include "data/tables/dynamics_validity.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data/tables/tag_converters.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"

namespace {

using vantor::DynamicsValidityEntry;
using vantor::DynamicsValidityTable;
using vantor::DynamicsValidityXml;
using z64test::XmlRow;

// Checks the validity lists in two stages. The first tests parse XML text straight into a table
// and query its entries, with no instance or files involved. The folder tests then write real
// files below a mounted test folder and run load on the singleton, looking at which base each file
// went to and what a failed file leaves behind. The fixture creates the singleton before each test
// and destroys it afterwards, so no lists pass from one test to the next.
std::string dynamicsText(const std::vector<XmlRow>& rows) {
    return z64test::xmlTableText(rows, "DynamicsValidity", "Data");
}

bool dynamicsParse(const std::string& text, DynamicsValidityTable& table) {
    return DynamicsValidityXml::parseText(text.data(), text.size(), table);
}

std::int32_t dynamicsMotion(const char* tag) { return vantor::motionTagToIndex(tag); }

TEST(DynamicsValidityRows, ARowWithoutNumbersGivesFortyMinusOnesAndLeavesTheDefault) {
    DynamicsValidityTable table;
    ASSERT_TRUE(dynamicsParse(dynamicsText({{{"motion_tag", "WAIT"}}}), table));
    const DynamicsValidityEntry* entry =
        DynamicsValidityXml::findMotion(&table, dynamicsMotion("MOTION_WAIT"));
    ASSERT_NE(entry, nullptr);
    for (std::int32_t i = 0; i < DynamicsValidityEntry::kSlots; ++i) {
        EXPECT_EQ(entry->enableCloth[i], -1);
        EXPECT_EQ(entry->disableCloth[i], -1);
        EXPECT_EQ(entry->enableString[i], -1);
        EXPECT_EQ(entry->disableString[i], -1);
    }
    // Number 0 finds nothing because unused slots hold -1, not 0.
    EXPECT_EQ(DynamicsValidityXml::checkCloth(*entry, 0), 0);
    // A start value that is no valid answer shows that the position is written even when nothing
    // matches.
    std::int32_t position = -5;
    EXPECT_EQ(DynamicsValidityXml::checkString(*entry, 3, &position), 0);
    EXPECT_EQ(position, 10);
    // A motion without a row gives null and not an entry of defaults, so callers must check for
    // it.
    EXPECT_EQ(DynamicsValidityXml::findMotion(&table, dynamicsMotion("MOTION_RUN")), nullptr);
    EXPECT_EQ(DynamicsValidityXml::findMotion(nullptr, 0), nullptr);
}

TEST(DynamicsValidityRows, ClothAndChainAnswersScanPositionByPosition) {
    DynamicsValidityTable table;
    // Numbers 5, 7 and 3 each stand in both an enable and a disable list, at positions chosen so
    // that the scan order decides the answer.
    ASSERT_TRUE(dynamicsParse(dynamicsText({{{"motion_tag", "WALK"},
                                             {"enable_cno_02", "5"},
                                             {"disable_cno_01", "5"},
                                             {"enable_cno_09", "6"},
                                             {"disable_cno_00", "8"},
                                             {"enable_sno_04", "7"},
                                             {"disable_sno_04", "7"},
                                             {"disable_sno_09", "3"},
                                             {"enable_sno_07", "3"}}}),
                              table));
    const DynamicsValidityEntry* entry =
        DynamicsValidityXml::findMotion(&table, dynamicsMotion("MOTION_WALK"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->enableCloth[2], 5);
    EXPECT_EQ(entry->disableString[9], 3);
    struct ClothCase {
        std::int32_t number, answer;
    };
    // 5 is met in disable slot 1 before enable slot 2, so it is off. 6 is found only in the last
    // enable slot, 8 in the first disable slot, and 9 nowhere. -1 equals the unused enable slot 0,
    // so it answers 1.
    for (const ClothCase c : {ClothCase{5, 2}, {6, 1}, {8, 2}, {9, 0}, {-1, 1}}) {
        EXPECT_EQ(DynamicsValidityXml::checkCloth(*entry, c.number), c.answer) << c.number;
    }
    struct ChainCase {
        std::int32_t number, answer, position;
    };
    // 7 stands in slot 4 of both lists and the enable list is asked first. 3 is met in enable slot
    // 7 before disable slot 9. 4 is in neither, so the position is 10.
    for (const ChainCase c : {ChainCase{7, 1, 4}, {3, 1, 7}, {4, 0, 10}}) {
        std::int32_t position = -1;
        EXPECT_EQ(DynamicsValidityXml::checkString(*entry, c.number, &position), c.answer)
            << c.number;
        EXPECT_EQ(position, c.position) << c.number;
    }
    EXPECT_EQ(DynamicsValidityXml::checkString(*entry, 7, nullptr), 1);
}

TEST(DynamicsValidityRows, LaterRowsReplaceEarlierOnesAndUnknownMotionsGoUnderMinusOne) {
    DynamicsValidityTable table;
    // Four rows give two keys: both WAIT rows share one, and the unknown and the missing motion
    // share -1.
    ASSERT_TRUE(dynamicsParse(dynamicsText({{{"motion_tag", "WAIT"}, {"enable_cno_00", "1"}},
                                            {{"motion_tag", "NO_SUCH"}, {"enable_cno_00", "2"}},
                                            {{"enable_cno_00", "3"}},
                                            {{"motion_tag", "WAIT"}, {"disable_cno_00", "4"}}}),
                              table));
    ASSERT_EQ(table.size(), 2u);
    const DynamicsValidityEntry& wait = table.at(dynamicsMotion("MOTION_WAIT"));
    // The later row replaces the whole entry and is not merged into it: the 1 from the first WAIT
    // row is gone.
    EXPECT_EQ(wait.enableCloth[0], -1);
    EXPECT_EQ(wait.disableCloth[0], 4);
    // An unknown tag and a missing one (bare "MOTION_") both land under -1, the later winning.
    EXPECT_EQ(table.at(-1).enableCloth[0], 3);

    // Text that does not parse leaves the table as it was; a parse replaces it whole.
    EXPECT_FALSE(dynamicsParse("<DynamicsValidity><Data motion_tag=", table));
    EXPECT_FALSE(dynamicsParse("", table));
    EXPECT_EQ(table.size(), 2u);
    ASSERT_TRUE(dynamicsParse(dynamicsText({{{"motion_tag", "RUN"}}}), table));
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.count(dynamicsMotion("MOTION_RUN")), 1u);
}

// The folder under a "ROOT:" mount and the singleton.
class DynamicsValidityFolderTest : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        z64test::RootFolderTest::SetUp();
        // The tests use lists without a null check, so a failed creation has to stop the test
        // here.
        ASSERT_NE(DynamicsValidityXml::create(), nullptr);
        lists = DynamicsValidityXml::instance();
    }
    void TearDown() override {
        DynamicsValidityXml::destroy();
        // create returns any instance it finds, so one that survived would carry its tables into
        // the next test.
        EXPECT_EQ(DynamicsValidityXml::instance(), nullptr);
        z64test::RootFolderTest::TearDown();
    }
    void writeList(const std::string& name, const std::string& text) {
        std::string path = DynamicsValidityXml::kFolder;
        path += "/";
        path += name;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        // Written as plain bytes, without the coding the hint table's tests use, because load
        // parses these files as they stand.
        z64test::writeHostFile(folder, path, std::vector<std::uint8_t>(bytes, bytes + text.size()));
    }
    static std::string oneRow(const char* motion, const char* cloth) {
        return dynamicsText({{{"motion_tag", motion}, {"enable_cno_00", cloth}}});
    }

    DynamicsValidityXml* lists = nullptr;
    const std::int32_t wait = dynamicsMotion("MOTION_WAIT");
    const std::int32_t run = dynamicsMotion("MOTION_RUN");
};

TEST_F(DynamicsValidityFolderTest, EachFileLoadsUnderItsBaseAndUnknownBasesShareOneTable) {
    const std::int32_t pc = vantor::charaBaseTagToIndex("CHARA_BASE_PC00A");
    // With an unknown tag pc would be -1, and the lookups below would hit the shared table without
    // anyone noticing.
    ASSERT_GE(pc, 0);
    writeList("PC00A.xml", oneRow("WAIT", "11"));
    // Listed in name order: Nobody.xml, then a.xml.bak (base "a.xml"); both unknown.
    writeList("Nobody.xml", oneRow("WAIT", "21"));
    // The name contains ".xml" without ending in it, so the file is loaded; "notes.txt" below does
    // not and is ignored.
    writeList("a.xml.bak", oneRow("RUN", "31"));
    writeList("notes.txt", oneRow("WAIT", "41"));
    // A directory whose name matches must be skipped; if it were kept, reading it as a file would
    // make load answer false.
    std::filesystem::create_directories(folder / DynamicsValidityXml::kFolder / "dir.xml");
    ASSERT_TRUE(lists->load());
    // Three files but two tables: one for PC00A and one under -1 for both unknown bases.
    EXPECT_EQ(lists->tableCount(), 2u);

    const DynamicsValidityTable* own = lists->find(pc);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(DynamicsValidityXml::findMotion(own, wait), nullptr);
    EXPECT_EQ(DynamicsValidityXml::findMotion(own, wait)->enableCloth[0], 11);
    // The later file replaced the content of the shared table.
    const DynamicsValidityTable* unknown = lists->find(-1);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->size(), 1u);
    ASSERT_NE(DynamicsValidityXml::findMotion(unknown, run), nullptr);
    EXPECT_EQ(DynamicsValidityXml::findMotion(unknown, run)->enableCloth[0], 31);
    // Asking for a base without a file gives null; find does not add a table.
    EXPECT_EQ(lists->find(pc + 1), nullptr);
}

TEST_F(DynamicsValidityFolderTest, ADamagedFileLeavesItsSharedTableAsItWas) {
    writeList("Nobody.xml", oneRow("WAIT", "21"));
    writeList("a.xml.bak", "<DynamicsValidity><Data motion_tag=");
    // An empty file does not parse, so two of the three files fail. load answers false but still
    // goes through all of them.
    writeList("PC00A.xml", "");
    EXPECT_FALSE(lists->load());
    // The second file of base -1 reused the table and failed: the first file's rows stay.
    const DynamicsValidityTable* unknown = lists->find(-1);
    ASSERT_NE(unknown, nullptr);
    ASSERT_NE(DynamicsValidityXml::findMotion(unknown, wait), nullptr);
    EXPECT_EQ(DynamicsValidityXml::findMotion(unknown, wait)->enableCloth[0], 21);
    // The empty file's base has a table, and nothing in it.
    const DynamicsValidityTable* own = lists->find(vantor::charaBaseTagToIndex("CHARA_BASE_PC00A"));
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->empty());
}

TEST_F(DynamicsValidityFolderTest, LoadStartsAfreshAndAMissingFolderFails) {
    writeList("PC00A.xml", oneRow("WAIT", "11"));
    ASSERT_TRUE(lists->load());
    EXPECT_EQ(lists->tableCount(), 1u);
    // With the folder gone the listing itself fails, and since load clears first, the table from
    // the earlier load is gone too.
    std::filesystem::remove_all(folder / "Saves");
    EXPECT_FALSE(lists->load());
    EXPECT_EQ(lists->tableCount(), 0u);
    // The folder is still missing here: reload answers true whatever load found.
    EXPECT_TRUE(lists->reload());
    // A second create keeps the instance.
    EXPECT_EQ(DynamicsValidityXml::create(), lists);
    lists->clear();
    EXPECT_EQ(lists->find(0), nullptr);
}

}  // namespace
