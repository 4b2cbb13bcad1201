// The achievement manager: one object per achievement id 0..1022 built from the table, the main
// and free listener lists by event kind, event dispatch with its place and order gates, and the
// evaluation of all achievements. Dispatch is synchronous and re-entrant (an unlock dispatches
// kind 0, a change kind 1, from inside another dispatch). One instance for the run, made on
// first use from the default heap (tag 45) and freed by destroy at shutdown (or when its heap
// retires). Game thread only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "save/achievement/achievement_base.h"
#include "save/achievement/achievement_event.h"

class AchievementManager {
public:
    // The manager, made and built on the first call. When it cannot be allocated an inert
    // manager answers (no achievements, nothing dispatched).
    static AchievementManager& instance();
    // The manager when one exists, else null.
    static AchievementManager* existing();
    // Deletes the manager and its achievements.
    static void destroy();

    AchievementManager() = default;
    ~AchievementManager();
    AchievementManager(const AchievementManager&) = delete;
    AchievementManager& operator=(const AchievementManager&) = delete;

    // Clears suppressed and builds the 1023 objects from the table; when an object cannot be
    // allocated the build fails and the manager holds none.
    void rebuild();
    // Delivers one event to the main listeners of its kind, then, while work flag 7 is 0, to
    // the free ones.
    void dispatchEvent(const AchievementEvent& event);
    // Evaluates achievements 0..1022 in id order.
    void evaluateAll();
    // Empties both lists and deletes every achievement.
    void destroyAll();

    const std::vector<AchievementBase*>& achievements() const { return m_achievements; }
    // The achievement of an id, null outside 0..1022 or without a build.
    AchievementBase* achievement(std::int32_t id) const;

    // While set, dispatch and evaluateAll do nothing.
    bool suppressed = false;

    // What the manager was asked, for tests: events dispatched and evaluations of all (counted
    // also while suppressed), and the last event.
    std::int32_t dispatchedCount() const { return m_dispatched; }
    const AchievementEvent& lastEvent() const { return m_last; }
    std::int32_t evaluationCount() const { return m_evaluations; }
    void clearEvents();

private:
    std::vector<AchievementBase*> m_achievements;
    std::map<std::int32_t, std::vector<AchievementBase*>> m_mainListeners;
    std::map<std::int32_t, std::vector<AchievementBase*>> m_freeListeners;
    std::int32_t m_dispatched = 0;
    std::int32_t m_evaluations = 0;
    AchievementEvent m_last;
};
