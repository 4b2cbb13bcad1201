// The quest board's completion-mark requests.
#include "quest/quest_board.h"

#include <gtest/gtest.h>

namespace {

// Sends three requests and checks that each one is counted and that the last id wins. The counters
// are static and shared, so the test clears them first.
TEST(QuestBoard, RefreshRequestsAreCountedWithTheLastItem) {
    QuestBoard::clearRefreshes();
    EXPECT_EQ(QuestBoard::refreshCount(), 0);
    EXPECT_EQ(QuestBoard::lastRefreshedItem(), -1);
    QuestBoard::refreshCompletionMarks(12);
    // The id for every item counts as one request like any other.
    QuestBoard::refreshCompletionMarks(-1);
    QuestBoard::refreshCompletionMarks(305);
    EXPECT_EQ(QuestBoard::refreshCount(), 3);
    EXPECT_EQ(QuestBoard::lastRefreshedItem(), 305);
    QuestBoard::clearRefreshes();
    EXPECT_EQ(QuestBoard::refreshCount(), 0);
}

}  // namespace
