// The quest board's completion-mark requests, day-change refreshes and defeated monsters.
#include "quest/quest_board.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {
// Records what other systems report to the board: counters and the last item for the refresh
// requests, and a fixed array with a fill count for the defeated monsters. The two groups are
// independent, and each has its own clear function. All of it is static state, so it lasts until
// it is cleared.
std::int32_t g_refreshCount = 0;
std::int32_t g_lastRefreshedItem = -1;
std::int32_t g_newDayRefreshCount = 0;
std::array<std::int32_t, QuestBoard::kDefeatedKept> g_boardDefeated{};
std::size_t g_boardDefeatedCount = 0;
}  // namespace

void QuestBoard::refreshCompletionMarks(std::int32_t itemId) {
    ++g_refreshCount;
    g_lastRefreshedItem = itemId;
}

void QuestBoard::refreshForNewDay() { ++g_newDayRefreshCount; }

std::int32_t QuestBoard::newDayRefreshCount() { return g_newDayRefreshCount; }

std::int32_t QuestBoard::refreshCount() { return g_refreshCount; }

// A request for every item also stores -1, so only refreshCount() tells that from no request at
// all.
std::int32_t QuestBoard::lastRefreshedItem() { return g_lastRefreshedItem; }

void QuestBoard::clearRefreshes() {
    g_refreshCount = 0;
    g_lastRefreshedItem = -1;
    g_newDayRefreshCount = 0;
}

void QuestBoard::countDefeatedMonster(std::int32_t monsterRow) {
    // When the record is full, the oldest row makes room: after rows 1 to 17 are reported, rows 2
    // to 17 remain.
    if (g_boardDefeatedCount == kDefeatedKept) {
        // The ranges overlap, which std::copy allows here because the destination begins before
        // the source.
        std::copy(g_boardDefeated.begin() + 1, g_boardDefeated.end(), g_boardDefeated.begin());
        --g_boardDefeatedCount;
    }
    // After a shift the count is 15, so the new row lands in the last slot and the count returns
    // to 16.
    g_boardDefeated[g_boardDefeatedCount++] = monsterRow;
}

// The caller gets its own copy, oldest row first, which later reports do not change.
std::vector<std::int32_t> QuestBoard::defeatedMonsters() {
    return {g_boardDefeated.begin(),
            g_boardDefeated.begin() + static_cast<std::ptrdiff_t>(g_boardDefeatedCount)};
}

// The old rows stay in the array, but readers stop at the count and new reports overwrite them.
void QuestBoard::clearDefeatedMonsters() { g_boardDefeatedCount = 0; }
