// The quest board's completion-mark requests, day-change refreshes and defeated monsters.
#include "quest/quest_board.h"

namespace {
std::int32_t g_refreshCount = 0;
std::int32_t g_lastRefreshedItem = -1;
std::int32_t g_newDayRefreshCount = 0;
std::vector<std::int32_t> g_boardDefeatedMonsters;
}  // namespace

void QuestBoard::refreshCompletionMarks(std::int32_t itemId) {
    ++g_refreshCount;
    g_lastRefreshedItem = itemId;
}

void QuestBoard::refreshForNewDay() { ++g_newDayRefreshCount; }

std::int32_t QuestBoard::newDayRefreshCount() { return g_newDayRefreshCount; }

std::int32_t QuestBoard::refreshCount() { return g_refreshCount; }

std::int32_t QuestBoard::lastRefreshedItem() { return g_lastRefreshedItem; }

void QuestBoard::clearRefreshes() {
    g_refreshCount = 0;
    g_lastRefreshedItem = -1;
    g_newDayRefreshCount = 0;
}

void QuestBoard::countDefeatedMonster(std::int32_t monsterRow) {
    g_boardDefeatedMonsters.push_back(monsterRow);
}

const std::vector<std::int32_t>& QuestBoard::defeatedMonsters() { return g_boardDefeatedMonsters; }

void QuestBoard::clearDefeatedMonsters() { g_boardDefeatedMonsters.clear(); }
