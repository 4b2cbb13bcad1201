// Achievement events and the manager that receives them. For now the manager counts the events
// it is sent and the evaluations asked of it, keeps the last event and notes both calls in the
// seam call log; the achievement checks come later. Game thread only.
#pragma once

#include <cstdint>

struct AchievementEvent {
    static constexpr std::int32_t kItemAdded = 10;
    static constexpr std::int32_t kItemObtained = 15;
    static constexpr std::int32_t kMoneyChanged = 34;
    static constexpr std::int32_t kEventExecuted = 25;
    static constexpr std::int32_t kEventFlagChanged = 26;
    static constexpr std::int32_t kDaysPassed = 35;

    std::int32_t kind = 0;
    std::int32_t item = -1;  // the first parameter: an item id, an event or a work flag
    std::int32_t count = 0;

    // Kind 10: the item id and the count added.
    void setItemAdded(std::int32_t itemId, std::int32_t added);
    // Kind 15: the item brought home (count 0).
    void setItemObtained(std::int32_t itemId);
    // Kind 34: the money changed (no parameters).
    void setMoneyChanged();
    // Kind 35: days passed (the count, at least 1).
    void setDaysPassed(std::int32_t days);
    // Kind 25: the event marked executed.
    void setEventExecuted(std::int32_t event);
    // Kind 26: the work flag changed.
    void setEventFlagChanged(std::int32_t flag);
};

class AchievementManager {
public:
    static AchievementManager& instance();

    void dispatchEvent(const AchievementEvent& event);
    // Every achievement evaluated again.
    void evaluateAll();

    std::int32_t dispatchedCount() const { return m_dispatched; }
    // The last event sent (a default event before the first).
    const AchievementEvent& lastEvent() const { return m_last; }
    std::int32_t evaluationCount() const { return m_evaluations; }
    // Forgets the events sent and the evaluations (tests).
    void clearEvents();

private:
    std::int32_t m_dispatched = 0;
    std::int32_t m_evaluations = 0;
    AchievementEvent m_last;
};
