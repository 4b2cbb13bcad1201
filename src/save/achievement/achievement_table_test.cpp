// The achievement table: both coded files read in order with their tags converted, a failed file
// adding nothing while the other is still read, rows past id 1022 dropped, and the start-up step.
#include "save/achievement/achievement_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data/tables/tag_tables.h"
#include "save/achievement/achievement_records.h"
#include "save/achievement/achievement_table_test_support.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"

namespace {

using achievement_test::AchievementFixture;
using achievement_test::achievementTag;
using achievement_test::tagOf;
using achievement_test::workCondTag;

// Drops the table before and after each test, as the singleton would otherwise carry rows from one
// test into the next.
class AchievementTableTest : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        AchievementTable::destroy();
        z64test::RootFolderTest::SetUp();
    }
    void TearDown() override {
        AchievementTable::destroy();
        z64test::RootFolderTest::TearDown();
    }
    // Makes an empty table when there is none, so a test can ask for rows before or after a load.
    AchievementTable& table() { return *AchievementTable::instance(); }
    // Replaces a file with 64 junk bytes that cannot be decoded. The .e ending is added because
    // the loader looks for the coded file under that name.
    void damage(const char* file) {
        const std::vector<std::uint8_t> junk(64, 0xA5);
        std::string name = file;
        name += ".e";
        z64test::writeHostFile(folder, name, junk);
    }
};

TEST_F(AchievementTableTest, ReadsTheMainThenTheFreeFileWithEveryColumnConverted) {
    AchievementFixture fixture;
    auto& main = fixture[1];
    main.name = "First steps & more";
    main.cntPavin = "4";
    main.cntDunvo = "-2";
    main.startEv = tagOf(vantor::TagList::Event, 12);
    main.endEv = tagOf(vantor::TagList::Event, 1314);
    main.condAc = achievementTag(0);
    main.condAcNot = achievementTag(1022);
    main.map = tagOf(vantor::TagList::FieldMap, 335);
    main.area = tagOf(vantor::TagList::FieldArea, 24);
    main.bonus = tagOf(vantor::TagList::Bonus, 91);
    main.workCond = workCondTag(99);
    main.prm[0] = "42";
    main.prm[1] = "-7";
    main.prm[2] = achievementTag(17);
    main.prm[3] = tagOf(vantor::TagList::Monster, 5);
    // A word that is neither a number nor a known tag, to show that a parameter falls back to -1.
    main.prm[4] = "NOT_A_KNOWN_TAG";
    // Unknown tags in the tag columns of a free row.
    auto& free = fixture[700];
    free.workCond = "ACHIEVEMENT_WORK_COND_NONE";
    free.bonus = "BONUS_NONE";
    free.startEv = "EVENT_NONE";
    free.map = "FIELDMAP_NONE";
    // The first three rows (0 to 2) go to the main file and the rest to the free file, so row 3 is
    // the first with isMain 0.
    fixture.write(folder, 3);

    ASSERT_TRUE(table().load());
    ASSERT_EQ(table().size(), static_cast<std::size_t>(kAchievementCount));
    const AchievementRow& r = table().row(1);
    EXPECT_EQ(r.name, "First steps & more");
    EXPECT_EQ(r.isMain, 1);
    EXPECT_EQ(r.cntPavin, 4);
    EXPECT_EQ(r.cntDunvo, -2);
    EXPECT_EQ(r.startEv, 12);
    EXPECT_EQ(r.endEv, 1314);
    EXPECT_EQ(r.condAc, 0);
    EXPECT_EQ(r.condAcNot, 1022);
    EXPECT_EQ(r.map, 335);
    EXPECT_EQ(r.area, 24);
    EXPECT_EQ(r.bonus, 91);
    EXPECT_EQ(r.workCond, 99);
    // In order: two plain numbers, an achievement tag, a monster tag and the unknown word.
    const std::int32_t prms[5] = {42, -7, 17, 5, -1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r.prm[i], prms[i]) << i;

    // Main rows first, each file in order; empty and unknown columns read -1.
    EXPECT_EQ(table().row(2).isMain, 1);
    // The first free row, the one with the NONE tags and the last id. Tags that name nothing and
    // columns left empty must read alike.
    for (const std::int32_t id : {3, 700, 1022}) {
        const AchievementRow& row = table().row(id);
        EXPECT_EQ(row.isMain, 0) << id;
        EXPECT_EQ(row.name, "") << id;
        EXPECT_EQ(row.cntPavin, 0) << id;
        for (const std::int32_t value : {row.startEv, row.endEv, row.condAc, row.condAcNot, row.map,
                                         row.area, row.bonus, row.workCond, row.prm[0], row.prm[4]})
            EXPECT_EQ(value, -1) << id;
    }
    // A second load starts from an empty table.
    ASSERT_TRUE(table().load());
    // Without the clearing in load the full table would have no room, and the old rows would stay.
    EXPECT_EQ(table().size(), static_cast<std::size_t>(kAchievementCount));
}

TEST_F(AchievementTableTest, AFailedFileAddsNothingAndTheOtherIsStillRead) {
    AchievementFixture fixture;
    fixture[0].workCond = workCondTag(13);
    fixture[500].workCond = workCondTag(14);
    fixture.write(folder, 400);

    enum class Fault { Missing, Damaged, NotXml };
    struct Case {
        const char* what;
        const char* broken;
        Fault fault;
        std::size_t rows;
        std::int32_t firstType;
        std::int32_t firstIsMain;
    };
    // With the main file broken the 623 free rows (1023 - 400) move up to id 0, so row 0 is the
    // fixture's row 400, which has no condition: hence -1 and isMain 0. With the free file broken
    // the 400 main rows keep their ids and row 0 keeps type 13.
    const Case cases[] = {
        {"main missing", AchievementTable::kMainFile, Fault::Missing, 623, -1, 0},
        {"free damaged", AchievementTable::kFreeFile, Fault::Damaged, 400, 13, 1},
        {"main not XML", AchievementTable::kMainFile, Fault::NotXml, 623, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written again for each case, which repairs the file that the case before broke.
        fixture.write(folder, 400);
        if (c.fault == Fault::NotXml) {
            // Properly coded, but the closing tag is cut short, so decoding works and the XML
            // parser is what fails.
            z64test::writeCodedFile(folder, c.broken, std::string("<Table><Row a=\"1\"></Table"));
        } else if (c.fault == Fault::Missing) {
            std::filesystem::remove(folder / (std::string(c.broken) + ".e"));
        } else {
            damage(c.broken);
        }
        EXPECT_FALSE(table().load());
        EXPECT_EQ(table().size(), c.rows);
        EXPECT_EQ(table().row(0).workCond, c.firstType);
        EXPECT_EQ(table().row(0).isMain, c.firstIsMain);
        // A missing row reads as all -1.
        EXPECT_EQ(table().row(kAchievementCount - 1).workCond, -1);
    }
    // readFile alone: a failure appends nothing to rows already read.
    fixture.write(folder, 400);
    // Emptied by hand, because readFile appends and does not clear.
    table().clear();
    ASSERT_TRUE(table().readFile(AchievementTable::kMainFile, true));
    damage(AchievementTable::kFreeFile);
    EXPECT_FALSE(table().readFile(AchievementTable::kFreeFile, false));
    EXPECT_EQ(table().size(), 400u);
}

TEST_F(AchievementTableTest, RowsPastTheLastIdAreNotKept) {
    // 1100 rows in all: 1000 go to the main file and 100 to the free file, of which 23 still fit.
    AchievementFixture fixture(kAchievementCount + 77);
    fixture[kAchievementCount - 1].workCond = workCondTag(50);
    fixture[kAchievementCount].workCond = workCondTag(51);
    fixture.write(folder, 1000);
    ASSERT_TRUE(table().load());
    ASSERT_EQ(table().size(), static_cast<std::size_t>(kAchievementCount));
    // Type 50 marks the last row that fits and 51 the first one dropped, so an error of one in the
    // limit would show.
    EXPECT_EQ(table().row(kAchievementCount - 1).workCond, 50);
    EXPECT_EQ(table().row(999).isMain, 1);
    EXPECT_EQ(table().row(1000).isMain, 0);
    // A full table takes no more rows from a further file.
    EXPECT_TRUE(table().readFile(AchievementTable::kMainFile, true));
    // Having no room is not a failure: the file is read with success and adds nothing.
    EXPECT_EQ(table().size(), static_cast<std::size_t>(kAchievementCount));
}

TEST_F(AchievementTableTest, TheStartUpStepMakesTheTableAndLoadsItOnce) {
    // No files exist yet, so the load fails, but the table has been made and is left empty.
    EXPECT_FALSE(loadAchievementTableStep());
    ASSERT_NE(AchievementTable::instance(), nullptr);
    EXPECT_EQ(table().size(), 0u);
    AchievementFixture fixture;
    fixture[3].workCond = workCondTag(64);
    fixture.write(folder, 10);
    // Dropped so that the second call has to make the table again as well as load it.
    AchievementTable::destroy();
    EXPECT_TRUE(loadAchievementTableStep());
    // Ten rows came from the main file and the other 1013 from the free file.
    EXPECT_EQ(table().size(), static_cast<std::size_t>(kAchievementCount));
    EXPECT_EQ(table().row(3).workCond, 64);
}

}  // namespace
