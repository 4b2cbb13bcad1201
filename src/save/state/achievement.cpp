// Achievement events and their manager.
#include "save/state/achievement.h"

#include "save/state/seam_call_log.h"

// Fills events by kind and passes them to one shared manager, which counts each, keeps a copy of
// the latest and logs its kind. Every setter writes all three fields, so a reused event carries
// nothing over from its earlier kind.
void AchievementEvent::setItemAdded(std::int32_t itemId, std::int32_t added) {
    kind = kItemAdded;
    item = itemId;
    count = added;
}

void AchievementEvent::setMoneyChanged() {
    kind = kMoneyChanged;
    item = -1;
    count = 0;
}

void AchievementEvent::setDaysPassed(std::int32_t days) {
    kind = kDaysPassed;
    item = -1;
    count = days;
}

void AchievementEvent::setItemObtained(std::int32_t itemId) {
    kind = kItemObtained;
    item = itemId;
    count = 0;
}

void AchievementEvent::setEventExecuted(std::int32_t event) {
    kind = kEventExecuted;
    item = event;
    count = 0;
}

void AchievementEvent::setEventFlagChanged(std::int32_t flag) {
    kind = kEventFlagChanged;
    item = flag;
    count = 0;
}

AchievementManager& AchievementManager::instance() {
    static AchievementManager manager;
    return manager;
}

// Copies the event, so the caller may reuse or drop its own afterwards.
void AchievementManager::dispatchEvent(const AchievementEvent& event) {
    ++m_dispatched;
    m_last = event;
    recordSeamCall("dispatchEvent", event.kind);
}

void AchievementManager::evaluateAll() {
    ++m_evaluations;
    recordSeamCall("evaluateAll", 0);
}

// Resets only the manager's own counts and last event; entries already made in the seam call log
// stay.
void AchievementManager::clearEvents() {
    m_dispatched = 0;
    m_evaluations = 0;
    m_last = AchievementEvent{};
}
