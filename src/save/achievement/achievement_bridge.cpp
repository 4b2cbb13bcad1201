// Store achievement unlocks, the completion rule and the bridge's start and stop.
#include "save/achievement/achievement_bridge.h"

#include "save/achievement/store_bridge.h"
#include "save/state/event_bridge_services.h"

namespace {

// Holds no memory of its own: unlocks come during frames, on the engine heaps that must be back
// to their start-up usage at shut-down.
struct StoreBridgeState {
    CSteamAchievements* bound = nullptr;
    bool requested[AchievementBridge::kCount] = {};
    // Filled up to orderCount in the order of the requests. The requested flags keep a number from
    // entering twice, so kCount places are enough.
    std::int32_t order[AchievementBridge::kCount] = {};  // the requested numbers, each once
    std::int32_t orderCount = 0;
    bool completionDone = false;
    bool suspended = false;
    int clearCalls = 0;
    int resetReportedCalls = 0;
};

// Every caller in this file holds storeBridgeLock while it uses the returned state.
StoreBridgeState& storeBridgeState() {
    static StoreBridgeState state;
    return state;
}

// Flags and count are cleared together, since a flag left set would block its number while the
// list no longer showed it. Old numbers in order are simply overwritten later.
void forgetStoreRequests(StoreBridgeState& s) {
    for (bool& flag : s.requested) flag = false;
    s.orderCount = 0;
}

}  // namespace

// The object is bound before the check, which returns at once without one. The check takes the
// lock again while init holds it, so the lock must be one that the same thread can take
// repeatedly. When an exit is already requested, nothing is changed.
void AchievementBridge::init() {
    const std::lock_guard lock(storeBridgeLock());
    if (eventBridgeServices().exitRequested()) return;
    StoreBridgeState& s = storeBridgeState();
    s.bound = CSteamAchievements::instance();
    setStoreBridgeHook(&AchievementBridge::checkAllButOne);
    s.suspended = false;
    checkAllButOne();
}

void AchievementBridge::shutdown() {
    const std::lock_guard lock(storeBridgeLock());
    storeBridgeState().bound = nullptr;
    // Removes the hook only while it is still this class's own, so a hook set by someone else
    // stays.
    if (storeBridgeHook() == &AchievementBridge::checkAllButOne) setStoreBridgeHook(nullptr);
}

// A request made while suspended is dropped, not queued, so it has to be made again afterwards. A
// repeated number does not reach the store a second time until the requests are forgotten.
void AchievementBridge::unlock(std::int32_t n) {
    const std::lock_guard lock(storeBridgeLock());
    if (n < 0 || n >= kCount) return;
    StoreBridgeState& s = storeBridgeState();
    if (s.suspended || s.requested[n]) return;
    // Recorded before the store is looked at, so isUnlocked and unlocked also report it when no
    // store object is bound.
    s.requested[n] = true;
    s.order[s.orderCount++] = n;
    // The object may have been deleted by the platform's shut-down since init.
    if (s.bound && s.bound == CSteamAchievements::instance()) {
        s.bound->setAchievement(s.bound->getAchievementName(n));
    }
}

// Once forgotten, the same numbers can be requested and sent again. What the store holds and
// completionDone are untouched.
void AchievementBridge::clearUnlockRequests() {
    const std::lock_guard lock(storeBridgeLock());
    StoreBridgeState& s = storeBridgeState();
    forgetStoreRequests(s);
    ++s.clearCalls;
}

void AchievementBridge::resetReported() {
    const std::lock_guard lock(storeBridgeLock());
    StoreBridgeState& s = storeBridgeState();
    forgetStoreRequests(s);
    ++s.resetReportedCalls;
}

void AchievementBridge::setUnlocksSuspended(bool suspended) {
    const std::lock_guard lock(storeBridgeLock());
    storeBridgeState().suspended = suspended;
}

bool AchievementBridge::unlocksSuspended() {
    const std::lock_guard lock(storeBridgeLock());
    return storeBridgeState().suspended;
}

// Counts what the store itself reports as achieved, not the requests noted here. When all but one
// are held, number 0 is granted as the completion achievement. Either final case sets
// completionDone, and later calls then return without counting.
void AchievementBridge::checkAllButOne() {
    const std::lock_guard lock(storeBridgeLock());
    StoreBridgeState& s = storeBridgeState();
    if (s.completionDone) return;
    CSteamAchievements* object = s.bound;
    if (!object || object != CSteamAchievements::instance()) return;
    const std::int32_t count = object->getNumAchievements();
    // An empty list leaves completionDone unset, so a later call tries again.
    if (count <= 0) return;
    std::int32_t held = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        if (object->isAchieved(object->getAchievementName(i))) ++held;
    }
    if (held == kCount) {
        s.completionDone = true;
    } else if (held == kCount - 1) {
        object->setAchievement(object->getAchievementName(0));
        s.completionDone = true;
    }
}

bool AchievementBridge::completionDone() {
    const std::lock_guard lock(storeBridgeLock());
    return storeBridgeState().completionDone;
}

bool AchievementBridge::isUnlocked(std::int32_t n) {
    const std::lock_guard lock(storeBridgeLock());
    return n >= 0 && n < kCount && storeBridgeState().requested[n];
}

// Returns a copy, which the caller can read after the lock is released.
std::vector<std::int32_t> AchievementBridge::unlocked() {
    const std::lock_guard lock(storeBridgeLock());
    const StoreBridgeState& s = storeBridgeState();
    return std::vector<std::int32_t>(s.order, s.order + s.orderCount);
}

void AchievementBridge::clearUnlocked() {
    const std::lock_guard lock(storeBridgeLock());
    forgetStoreRequests(storeBridgeState());
}

int AchievementBridge::clearUnlockRequestsCalls() {
    const std::lock_guard lock(storeBridgeLock());
    return storeBridgeState().clearCalls;
}

int AchievementBridge::resetReportedCalls() {
    const std::lock_guard lock(storeBridgeLock());
    return storeBridgeState().resetReportedCalls;
}

// Replaces the whole state, including the bound object and completionDone, but carries both call
// counters over, so their totals keep running across resets. A new init is needed before the store
// is reached again.
void AchievementBridge::resetForTests() {
    const std::lock_guard lock(storeBridgeLock());
    StoreBridgeState& s = storeBridgeState();
    const int clearCalls = s.clearCalls;
    const int resetReportedCalls = s.resetReportedCalls;
    s = StoreBridgeState();
    s.clearCalls = clearCalls;
    s.resetReportedCalls = resetReportedCalls;
    if (storeBridgeHook() == &AchievementBridge::checkAllButOne) setStoreBridgeHook(nullptr);
}
