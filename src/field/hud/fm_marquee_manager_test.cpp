// The ticker queue: posting through the kind's event window, the priority order, notices and
// the line text.
#include "field/hud/fm_marquee_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "field/data/marquee_table.h"
#include "save/state/event_state.h"
#include "testing/engine_heaps.h"

namespace fm_marquee_manager_test {

class FMMarqueeManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetEventProgress();
        table = MarqueeTable::instance();
        ASSERT_NE(table, nullptr);
    }
    void TearDown() override {
        MarqueeTable::destroy();
        resetEventProgress();
    }
    void setKind(std::int32_t kind, std::int32_t num, std::int32_t start = -1,
                 std::int32_t end = -1, const std::string& message = "m") {
        table->entryOf(kind) = {start, end, message, num};
    }
    std::vector<std::int32_t> values() const {
        std::vector<std::int32_t> out;
        for (const FMMarqueeManager::Message& m : ticker.queue()) out.push_back(m.value);
        return out;
    }

    z64test::ScopedEngineHeaps heaps{1u << 20};
    MarqueeTable* table = nullptr;
    FMMarqueeManager ticker;
};

TEST_F(FMMarqueeManagerTest, IsTheSingletonWhileItLives) {
    EXPECT_EQ(FMMarqueeManager::instance(), &ticker);
}

TEST_F(FMMarqueeManagerTest, PostsOnlyInsideTheKindsEventWindow) {
    setKind(0, 1);          // no events: always posted
    setKind(1, 1, 10, 20);  // from event 10 until event 20
    setKind(2, 1, -1, 30);  // until event 30
    EXPECT_TRUE(ticker.post(0, 100, 0));
    EXPECT_FALSE(ticker.post(1, 101, 1));
    EXPECT_TRUE(ticker.post(2, 102, 0));
    setEventExecuted(10, true);
    EXPECT_TRUE(ticker.post(1, 103, 1));
    setEventExecuted(20, true);
    setEventExecuted(30, true);
    EXPECT_FALSE(ticker.post(1, 104, 1));
    EXPECT_FALSE(ticker.post(2, 105, 0));
    EXPECT_TRUE(ticker.post(0, 106, 0));
    EXPECT_EQ(ticker.queue().size(), 4u);
    ASSERT_FALSE(ticker.queue().empty());
    EXPECT_EQ(ticker.queue().front().kind, 0);
    EXPECT_EQ(ticker.queue().front().value, 106);
}

TEST_F(FMMarqueeManagerTest, KindsBelowZeroAreNeverQueued) {
    setKind(-1, 50);
    EXPECT_FALSE(ticker.post(-1, 1, 0));
    EXPECT_FALSE(ticker.push({-1, 2, 0}));
    EXPECT_FALSE(ticker.pushNotice(-1, 3, 4));
    EXPECT_TRUE(ticker.queue().empty());
}

TEST_F(FMMarqueeManagerTest, HigherNumFirstAndNewestFirstAmongEquals) {
    setKind(0, 5);
    setKind(1, 10);
    setKind(2, 5);
    ASSERT_TRUE(ticker.push({0, 1, 0}));  // num 5
    ASSERT_TRUE(ticker.push({1, 2, 0}));  // num 10 goes in front
    ASSERT_TRUE(ticker.push({0, 3, 0}));  // num 5, newest of its num
    ASSERT_TRUE(ticker.push({2, 4, 0}));  // another kind of num 5
    ASSERT_TRUE(ticker.push({1, 5, 0}));  // num 10, newest of its num
    EXPECT_EQ(values(), (std::vector<std::int32_t>{5, 2, 4, 3, 1}));
    ticker.clear();
    EXPECT_TRUE(ticker.queue().empty());
}

TEST_F(FMMarqueeManagerTest, AKindWithoutARowIsPostedWithNoText) {
    // A lookup makes the entry zeroed: no events, num 0, empty message.
    EXPECT_TRUE(ticker.post(3, 7, 2));
    ASSERT_NE(table->find(3), nullptr);
    EXPECT_EQ(table->find(3)->num, 0);
    EXPECT_EQ(FMMarqueeManager::lineOf(3, "name"), "");
}

TEST_F(FMMarqueeManagerTest, NoticesNeedAnEntryAndSkipTheWindow) {
    EXPECT_FALSE(ticker.pushNotice(4, 12, 4));
    EXPECT_EQ(table->find(4), nullptr);  // a notice makes no entry
    setKind(4, 2, 99);                   // window not open
    ASSERT_TRUE(ticker.pushNotice(4, 12, 4));
    ASSERT_EQ(ticker.queue().size(), 1u);
    const FMMarqueeManager::Message& m = ticker.queue().front();
    EXPECT_EQ(m.kind, 4);
    EXPECT_EQ(m.value, 12);
    EXPECT_EQ(m.nameKind, 4);
}

TEST_F(FMMarqueeManagerTest, TheLineFillsOnlyTheFirstNameSlotAndIsCut) {
    setKind(0, 0, -1, -1, "Quest %s cleared! %s %d %n");
    EXPECT_EQ(FMMarqueeManager::lineOf(0, "Wolves"), "Quest Wolves cleared! %s %d %n");
    setKind(1, 0, -1, -1, "no slot");
    EXPECT_EQ(FMMarqueeManager::lineOf(1, "x"), "no slot");
    setKind(2, 0, -1, -1, "%s");
    const std::string line = FMMarqueeManager::lineOf(2, std::string(500, 'n'));
    EXPECT_EQ(line, std::string(FMMarqueeManager::kLineBytes - 1, 'n'));
    EXPECT_EQ(FMMarqueeManager::lineOf(4, "x"), "");  // no entry
}

}  // namespace fm_marquee_manager_test
