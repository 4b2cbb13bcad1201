// The choice groups file: read whole once, kept until freed, and group 0 unchanged by it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "system/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"
#include "testing/known_answer.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/choice/balloon_select_data.h"

namespace {

class BalloonSelectDataTest : public z64test::RootFolderTest {
protected:
    void TearDown() override {
        freeBalloonSelectData();
        z64test::RootFolderTest::TearDown();
    }
    void writeData(const std::vector<std::uint8_t>& bytes) {
        z64test::writeHostFile(folder, "Event/balloonsel/balloonseldata.bsb", bytes);
    }
};

TEST_F(BalloonSelectDataTest, LoadsOnceAndFreesTheBuffer) {
    EXPECT_FALSE(loadBalloonSelectData());
    EXPECT_FALSE(isBalloonSelectDataLoaded());
    EXPECT_EQ(balloonSelectDataSize(), 0u);

    writeData({1, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(loadBalloonSelectData());
    EXPECT_TRUE(isBalloonSelectDataLoaded());
    EXPECT_EQ(balloonSelectDataSize(), 8u);
    // Kept: a second load reads nothing.
    writeData({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(loadBalloonSelectData());
    EXPECT_EQ(balloonSelectDataSize(), 8u);
    // Group 0 stays the built-in question.
    const char* const* yesNo = getBalloonSelectGroup(0);
    ASSERT_NE(yesNo[0], nullptr);
    EXPECT_STREQ(yesNo[0], "Yes");

    freeBalloonSelectData();
    EXPECT_FALSE(isBalloonSelectDataLoaded());
    EXPECT_EQ(balloonSelectDataSize(), 0u);
    freeBalloonSelectData();
    ASSERT_TRUE(loadBalloonSelectData());
    EXPECT_EQ(balloonSelectDataSize(), 12u);
}

TEST_F(BalloonSelectDataTest, TheSampleFileLoads) {
    const std::vector<std::uint8_t> bytes =
        z64test::readKnownAnswer("sample-data/Event/balloonsel/balloonseldata.bsb");
    ASSERT_FALSE(bytes.empty());
    writeData(bytes);
    ASSERT_TRUE(loadBalloonSelectData());
    EXPECT_EQ(balloonSelectDataSize(), bytes.size());
}

}  // namespace
