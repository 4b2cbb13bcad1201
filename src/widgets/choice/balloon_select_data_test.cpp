// The choice groups file: its groups, the limits and faults the reader stops on, the quit flag,
// a single load while the buffer lives, and the sample data's file.
#include "widgets/choice/balloon_select_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "system/files/data/coded_file_test_support.h"
#include "testing/balloon_select_writer.h"
#include "testing/coded_file_writer.h"
#include "testing/known_answer.h"

namespace {

using z64test::BalloonSelectWriterFile;
using Groups = std::vector<std::vector<std::string>>;

std::vector<std::string> bsdTexts(std::int32_t group) {
    std::vector<std::string> out;
    for (const char* const* list = getBalloonSelectGroup(group); *list != nullptr; ++list)
        out.emplace_back(*list);
    return out;
}

class BalloonSelectDataTest : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        z64test::RootFolderTest::SetUp();
        resetBalloonSelectData();
    }
    void TearDown() override {
        resetBalloonSelectData();
        z64test::RootFolderTest::TearDown();
    }
    void writeData(const std::vector<std::uint8_t>& bytes) {
        z64test::writeHostFile(folder, "Event/balloonsel/balloonseldata.bsb", bytes);
    }
    // Loads the bytes afresh and answers every group 0..14.
    Groups load(const std::vector<std::uint8_t>& bytes) {
        resetBalloonSelectData();
        writeData(bytes);
        EXPECT_TRUE(loadBalloonSelectData());
        Groups out;
        for (std::int32_t g = 0; g < kBalloonSelectGroups; ++g) out.push_back(bsdTexts(g));
        return out;
    }
};

TEST_F(BalloonSelectDataTest, GroupsOfTheFileAndTheErrorTextOutside) {
    const Groups groups = load(z64test::balloonSelectGroupsFile({{"Go on", "Rest"}, {"Leave"}}));
    EXPECT_EQ(groups[0], (std::vector<std::string>{"Go on", "Rest"}));
    EXPECT_EQ(groups[1], (std::vector<std::string>{"Leave"}));
    for (std::int32_t g = 2; g < kBalloonSelectGroups; ++g) EXPECT_TRUE(groups[g].empty()) << g;
    EXPECT_EQ(balloonSelectTextCount(), 3);

    // Outside 0..14: the one error text, in code page 932.
    const std::string error =
        "\x82\xB1\x82\xCC\x91\x49\x91\xF0\x8E\x88\x82\xAA\x8F\x6F\x82\xC4"
        "\x82\xAB\x82\xBD\x82\xE7\x83\x47\x83\x89\x81\x5B\x82\xC5\x82\xB7";
    for (std::int32_t group : {15, -1, 1000}) {
        SCOPED_TRACE(group);
        EXPECT_EQ(bsdTexts(group), std::vector<std::string>{error});
    }
    EXPECT_STREQ(balloonSelectErrorText(), error.c_str());
}

TEST_F(BalloonSelectDataTest, TextsAreKeptInCodePage932) {
    const Groups groups = load(z64test::balloonSelectGroupsFile(
        {{"\xE3\x81\xAF\xE3\x81\x84", "\xE3\x81\x84\xE3\x81\x84\xE3\x81\x88"}}));
    EXPECT_EQ(groups[0],
              (std::vector<std::string>{"\x82\xCD\x82\xA2", "\x82\xA2\x82\xA2\x82\xA6"}));
}

// Each file and what the reader keeps of it: it never stores past the table, and it stops at a
// count, length or field the file cannot back, keeping what came before.
TEST_F(BalloonSelectDataTest, ReadsPastLimitsAndStopsAtFaults) {
    using Entry = z64test::BalloonSelectWriterEntry;
    struct Case {
        const char* name;
        BalloonSelectWriterFile file;
        Groups expected;  // groups 0.. (the rest empty)
        std::int32_t texts;
    };
    BalloonSelectWriterFile overfull;
    for (int g = 0; g < 16; ++g) overfull.groups.push_back({{{"g" + std::to_string(g)}}});
    for (int j = 1; j < 12; ++j) overfull.groups[3].entries.push_back({"x" + std::to_string(j)});
    Groups overfullKept;
    for (int g = 0; g < 15; ++g) overfullKept.push_back({"g" + std::to_string(g)});
    for (int j = 1; j < 11; ++j) overfullKept[3].push_back("x" + std::to_string(j));
    // Texts after the twelfth of group 3 and group 15 are read past: group 15's text is not kept.
    overfull.groups[15].entries.push_back({"last"});

    const std::vector<Case> cases = {
        {"empty entry ends the list", {{{{{"A"}, {""}, {"C"}}}, {{{"D"}}}}}, {{"A"}, {"D"}}, 3},
        {"past the table", overfull, overfullKept, 25},
        {"length past the file", {{{{{"A"}, {"B", 100}}}, {{{"C"}}}}}, {{"A"}}, 1},
        {"negative length", {{{{{"A"}, {"B", -1}}}}}, {{"A"}}, 1},
        {"zero length", {{{{{"A"}, {"", 0, false}}}}}, {{"A"}}, 1},
        {"no zero byte", {{{{{"A"}, {"B", std::nullopt, false}}}, {{{"C"}}}}}, {{"A"}}, 1},
        // Five entries cannot fit in what is left; three can, and the third length is the next
        // group's count, whose field holds no zero byte.
        {"entry count past the file", {{{{{"A"}}, 5}, {{{"C"}}}}}, {}, 0},
        {"entry count into the next group", {{{{{"A"}}, 3}, {{{"C"}}}}}, {{"A"}}, 1},
        {"huge entry count", {{{{{"A"}}, 0x7FFFFFFF}}}, {}, 0},
        {"negative entry count", {{{{{"A"}}, -2}}}, {}, 0},
        {"group count past the file", {{{{{"A"}}}}, 40}, {}, 0},
        {"group count one too many", {{{{{"A"}}}}, 2}, {{"A"}}, 1},
        {"negative group count", {{{{{"A"}}}}, -1}, {}, 0},
        {"padding inside the field",
         {{{{Entry{"A", std::nullopt, true, 9}, {"B"}}}}},
         {{"A", "B"}},
         2},
        {"unfit texts kept empty",
         {{{{{std::string(256, 'x')}, {"\xFF\xFE"}, {"ok"}}}}},
         {{"", "", "ok"}},
         3},
        {"255 bytes fit", {{{{{std::string(255, 'y')}}}}}, {{std::string(255, 'y')}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Groups groups = load(z64test::balloonSelectFile(c.file));
        Groups expected = c.expected;
        expected.resize(kBalloonSelectGroups);
        EXPECT_EQ(groups, expected);
        EXPECT_EQ(balloonSelectTextCount(), c.texts);
    }
}

bool g_bsdQuitAfter2 = false;
int g_bsdQuitAsked = 0;
bool bsdQuitting() { return g_bsdQuitAfter2 && ++g_bsdQuitAsked >= 2; }

TEST_F(BalloonSelectDataTest, TheQuitFlagStopsTheLoad) {
    writeData(z64test::balloonSelectGroupsFile({{"A", "B", "C"}, {"D"}}));
    g_bsdQuitAfter2 = true;
    g_bsdQuitAsked = 0;
    EXPECT_TRUE(loadBalloonSelectData(&bsdQuitting));
    g_bsdQuitAfter2 = false;
    EXPECT_EQ(g_bsdQuitAsked, 2);
    EXPECT_EQ(bsdTexts(0), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(bsdTexts(1).empty());
    EXPECT_EQ(balloonSelectTextCount(), 2);
}

TEST_F(BalloonSelectDataTest, LoadsOnceAndFreesTheBuffer) {
    // Before any load group 0 is the built-in question; a missing file empties every group.
    EXPECT_EQ(bsdTexts(0), (std::vector<std::string>{"Yes", "No"}));
    EXPECT_FALSE(loadBalloonSelectData());
    EXPECT_FALSE(isBalloonSelectDataLoaded());
    EXPECT_EQ(balloonSelectDataSize(), 0u);
    EXPECT_TRUE(bsdTexts(0).empty());

    writeData(z64test::balloonSelectGroupsFile({{"A"}}));
    ASSERT_TRUE(loadBalloonSelectData());
    EXPECT_TRUE(isBalloonSelectDataLoaded());
    EXPECT_EQ(balloonSelectDataSize(), 14u);
    // Kept: a second load reads nothing.
    writeData(z64test::balloonSelectGroupsFile({{"B", "C"}}));
    EXPECT_TRUE(loadBalloonSelectData());
    EXPECT_EQ(balloonSelectDataSize(), 14u);
    EXPECT_EQ(bsdTexts(0), std::vector<std::string>{"A"});

    // Freeing keeps the groups; the next load reads the file again.
    freeBalloonSelectData();
    EXPECT_FALSE(isBalloonSelectDataLoaded());
    EXPECT_EQ(balloonSelectDataSize(), 0u);
    EXPECT_EQ(bsdTexts(0), std::vector<std::string>{"A"});
    freeBalloonSelectData();
    ASSERT_TRUE(loadBalloonSelectData());
    EXPECT_EQ(balloonSelectDataSize(), 20u);
    EXPECT_EQ(bsdTexts(0), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(balloonSelectTextCount(), 2);

    resetBalloonSelectData();
    EXPECT_EQ(bsdTexts(0), (std::vector<std::string>{"Yes", "No"}));
}

TEST_F(BalloonSelectDataTest, TheSampleFileLoads) {
    const std::vector<std::uint8_t> bytes =
        z64test::readKnownAnswer("sample-data/Event/balloonsel/balloonseldata.bsb");
    ASSERT_FALSE(bytes.empty());
    writeData(bytes);
    ASSERT_TRUE(loadBalloonSelectData());
    EXPECT_EQ(balloonSelectDataSize(), bytes.size());
    EXPECT_EQ(bsdTexts(0), (std::vector<std::string>{"Yes", "No"}));
    EXPECT_TRUE(bsdTexts(1).empty());
    EXPECT_EQ(bsdTexts(3), (std::vector<std::string>{"Open the calendar", "Not now"}));
}

}  // namespace
