// The quest board, as the item boxes, the clock and the battle see it: after every change the
// boxes ask it to re-check the completion marks of the accepted quests for the changed item, a
// day change on an even day refreshes its offers, and a battle reports each monster defeated.
// Provisional: the board counts the requests and keeps the last item id and the defeated
// monsters; the quests come later. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class QuestBoard {
public:
    // The item id whose count changed, or -1 for every item.
    static void refreshCompletionMarks(std::int32_t itemId);

    // The day-change refresh of the offers.
    static void refreshForNewDay();

    static std::int32_t refreshCount();
    static std::int32_t newDayRefreshCount();
    // The last item id asked about; -1 before the first request.
    static std::int32_t lastRefreshedItem();
    // Forgets the requests (tests).
    static void clearRefreshes();

    // A monster defeated in battle, for the slaying quests. Provisional: the last
    // kDefeatedKept rows are kept in order (no heap: a fixed record); the quests' targets come
    // with the quests.
    static constexpr std::size_t kDefeatedKept = 16;
    static void countDefeatedMonster(std::int32_t monsterRow);
    static std::vector<std::int32_t> defeatedMonsters();
    // Forgets them (tests).
    static void clearDefeatedMonsters();
};
