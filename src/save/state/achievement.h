// Achievement events and the manager that receives them. For now the manager counts the events
// it is sent and keeps the last one; the achievement checks come later. Game thread only.
#pragma once

#include <cstdint>

struct AchievementEvent {
    static constexpr std::int32_t kItemAdded = 10;
    static constexpr std::int32_t kItemObtained = 15;
    static constexpr std::int32_t kMoneyChanged = 34;
    static constexpr std::int32_t kDaysPassed = 35;

    std::int32_t kind = 0;
    std::int32_t item = -1;
    std::int32_t count = 0;

    // Kind 10: the item id and the count added.
    void setItemAdded(std::int32_t itemId, std::int32_t added);
    // Kind 15: the item brought home (count 0).
    void setItemObtained(std::int32_t itemId);
    // Kind 34: the money changed (no parameters).
    void setMoneyChanged();
    // Kind 35: days passed (the count, at least 1).
    void setDaysPassed(std::int32_t days);
};

class AchievementManager {
public:
    static AchievementManager& instance();

    void dispatchEvent(const AchievementEvent& event);

    std::int32_t dispatchedCount() const { return m_dispatched; }
    // The last event sent (a default event before the first).
    const AchievementEvent& lastEvent() const { return m_last; }
    // Forgets the events sent (tests).
    void clearEvents();

private:
    std::int32_t m_dispatched = 0;
    AchievementEvent m_last;
};
