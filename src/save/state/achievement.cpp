// Achievement events and their manager.
#include "save/state/achievement.h"

void AchievementEvent::setItemAdded(std::int32_t itemId, std::int32_t added) {
    kind = kItemAdded;
    item = itemId;
    count = added;
}

AchievementManager& AchievementManager::instance() {
    static AchievementManager manager;
    return manager;
}

void AchievementManager::dispatchEvent(const AchievementEvent& event) {
    ++m_dispatched;
    m_last = event;
}

void AchievementManager::clearEvents() {
    m_dispatched = 0;
    m_last = AchievementEvent{};
}
