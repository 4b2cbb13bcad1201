// The achievement manager: build, dispatch and evaluation.
#include "save/achievement/achievement_manager.h"

#include "app/memory/memory_allocator.h"
#include "save/achievement/achievement_conditions.h"
#include "save/achievement/achievement_records.h"
#include "save/state/event_state.h"
#include "save/state/seam_call_log.h"

namespace {
// Null until instance() first succeeds and again after destroy(); the next instance() call then
// builds a new manager.
AchievementManager* g_manager = nullptr;
mgfx::IMemoryAllocator* g_managerHeap = nullptr;

// The heap the manager came from is going: the manager goes first.
void retireAchievementManager(mgfx::IMemoryAllocator* heap) {
    // Only the heap the manager was allocated from matters; when another heap retires, the manager
    // stays.
    if (g_manager != nullptr && g_managerHeap == heap) AchievementManager::destroy();
}
}  // namespace

AchievementManager& AchievementManager::instance() {
    if (g_manager == nullptr) {
        vantor::addHeapRetireHook(&retireAchievementManager);
        g_manager = vantor::defaultHeapNew<AchievementManager>(g_managerHeap);
        // When allocation fails, callers still get a valid reference, to a suppressed manager
        // without achievements. g_manager stays null, so the next call tries the heap again.
        if (g_manager == nullptr) {
            static AchievementManager inert;
            inert.suppressed = true;
            return inert;
        }
        // Runs after g_manager is set, so a call to instance() during the build finds this object
        // and does not start a second one.
        g_manager->rebuild();
    }
    return *g_manager;
}

// Creates nothing, so the caller must handle null.
AchievementManager* AchievementManager::existing() { return g_manager; }

void AchievementManager::destroy() {
    AchievementManager* manager = g_manager;
    // Cleared before the destructor runs, so existing() already answers null while the
    // achievements are being deleted.
    g_manager = nullptr;
    vantor::defaultHeapDestroy(manager, g_managerHeap);
    g_managerHeap = nullptr;
}

AchievementManager::~AchievementManager() { destroyAll(); }

void AchievementManager::destroyAll() {
    // The lists only borrow pointers that m_achievements owns, so they are emptied before the
    // objects are deleted.
    m_mainListeners.clear();
    m_freeListeners.clear();
    for (AchievementBase* achievement : m_achievements) deleteAchievementCondition(achievement);
    m_achievements.clear();
}

void AchievementManager::rebuild() {
    suppressed = false;
    destroyAll();
    const AchievementTable* table = AchievementTable::instance();
    m_achievements.reserve(kAchievementCount);
    for (std::int32_t id = 0; id < kAchievementCount; ++id) {
        const std::int32_t type = table != nullptr ? table->row(id).workCond : -1;
        AchievementBase* achievement = createAchievementCondition(type);
        if (achievement == nullptr) {
            // Without an object for every id nothing is dispatched or evaluated.
            destroyAll();
            return;
        }
        // Binding comes before eventKind() is read and the object is listed. Ids are added in
        // ascending order, so index equals id and listeners run in id order.
        achievement->bind(id);
        m_achievements.push_back(achievement);
        // An achievement without an event kind listens to nothing, not even an event whose
        // kind was never set.
        const std::int32_t kind = achievement->eventKind();
        if (kind < 0) continue;
        const bool isMain = table != nullptr && table->row(id).isMain != 0;
        (isMain ? m_mainListeners : m_freeListeners)[kind].push_back(achievement);
    }
}

AchievementBase* AchievementManager::achievement(std::int32_t id) const {
    // After a failed build the vector is empty, so each id answers null.
    if (id < 0 || static_cast<std::size_t>(id) >= m_achievements.size()) return nullptr;
    return m_achievements[static_cast<std::size_t>(id)];
}

void AchievementManager::dispatchEvent(const AchievementEvent& event) {
    ++m_dispatched;
    // Counted and kept even when suppressed. Pointer parameters are copied as addresses only, so
    // do not follow them through m_last after the dispatch.
    m_last = event;
    recordSeamCall("dispatchEvent", event.kind);
    if (suppressed) return;
    // The lists are not changed during a dispatch: a nested one only reads them.
    if (auto it = m_mainListeners.find(event.kind); it != m_mainListeners.end())
        for (AchievementBase* achievement : it->second) achievement->handleEvent(event);
    // Read after the main listeners have run, so a change they make to the flag already decides
    // whether the free ones get this same event.
    if (getEventFlag(kEventFlagIsMainMission) != 0) return;
    if (auto it = m_freeListeners.find(event.kind); it != m_freeListeners.end())
        for (AchievementBase* achievement : it->second) achievement->handleEvent(event);
}

void AchievementManager::evaluateAll() {
    ++m_evaluations;
    recordSeamCall("evaluateAll", 0);
    // The call above is counted even if suppression stops the evaluation here.
    if (suppressed) return;
    for (AchievementBase* achievement : m_achievements) achievement->evaluate();
}

// Resets only the counters and the last event; achievements, listener lists and suppression stay
// as they are.
void AchievementManager::clearEvents() {
    m_dispatched = 0;
    m_evaluations = 0;
    m_last = AchievementEvent{};
}
