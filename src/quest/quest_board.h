// The quest board, as the item boxes and the clock see it: after every change the boxes ask it to
// re-check the completion marks of the accepted quests for the changed item, and a day change
// on an even day refreshes its offers. Provisional: the board counts the requests and keeps the
// last item id; the quests come later. Game thread only.
#pragma once

#include <cstdint>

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
};
