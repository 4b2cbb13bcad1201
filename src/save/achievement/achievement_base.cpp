// The achievement cycle and the six achievement kinds.
#include "save/achievement/achievement_base.h"

#include "save/achievement/achievement_conditions.h"
#include "save/achievement/achievement_manager.h"
#include "save/achievement/achievement_records.h"
#include "save/achievement/conditions_common.h"
#include "save/achievement/reward_bundles.h"
#include "save/state/clock_services.h"
#include "save/state/event_state.h"

namespace {
// Progress is stored in ten-thousandths, so a full count is 10000 and the unlock test, being above
// 9999, needs the whole of it.
constexpr std::int32_t kProgressFull = 10000;
constexpr std::int32_t kUnlockAbove = 9999;
// Bit 31 marks a recorded base. Bits 0 to 30 hold any value from 0 up, so the mark does not
// disturb it.
constexpr std::uint32_t kBaseMark = 0x80000000u;
}  // namespace

// ---- AchievementBase ------------------------------------------------------------------------

void AchievementBase::bind(std::int32_t id) {
    // The id must be set first, because row() looks the condition up by it.
    m_id = id;
    setAchievementValue4(id, eventKindOfCondition(row().workCond));
}

// Without a table it returns a static default row, so the reference, and the pointer params()
// takes from it, stay valid.
const AchievementRow& AchievementBase::row() const {
    static const AchievementRow kNoRow;
    const AchievementTable* table = AchievementTable::instance();
    return table != nullptr ? table->row(m_id) : kNoRow;
}

std::int32_t AchievementBase::getState() const { return getAchievementState(m_id); }
void AchievementBase::setState(std::int32_t state) { setAchievementState(m_id, state); }
std::int32_t AchievementBase::getProgress() const { return getAchievementProgress(m_id); }
std::int32_t AchievementBase::getWork(std::int32_t i) const { return getAchievementValue(m_id, i); }
void AchievementBase::setWork(std::int32_t i, std::int32_t value) {
    setAchievementValue(m_id, i, value);
}
std::int32_t AchievementBase::eventKind() const { return eventKindOfCondition(row().workCond); }

// A gate of -1 is no gate. The world is checked before its map or area is read, so a row with a
// place gate fails while no field world exists, and a row without one still passes.
bool AchievementBase::passesPlaceGates() const {
    const AchievementRow& r = row();
    ClockWorldServices& world = clockWorldServices();
    if (r.map != -1 && (!world.fieldWorldExists() || world.currentFieldMapId() != r.map))
        return false;
    if (r.area != -1 && (!world.fieldWorldExists() || world.currentFieldAreaIndex() != r.area))
        return false;
    return true;
}

// Each gate can only close the achievement, so their order does not affect the result. A pending
// achievement still counts as open here, since just the unlocked state is refused.
bool AchievementBase::isOpen() const {
    const AchievementRow& r = row();
    if (getState() == kAchievementUnlocked) return false;
    if (r.startEv != -1 && !isEventExecuted(r.startEv)) return false;
    if (r.endEv != -1 && isEventExecuted(r.endEv)) return false;
    // An achievement id outside the table names no gate.
    const auto named = [](std::int32_t id) { return id >= 0 && id < kAchievementCount; };
    if (named(r.condAc) && getAchievementState(r.condAc) != kAchievementUnlocked) return false;
    if (named(r.condAcNot) && getAchievementState(r.condAcNot) == kAchievementUnlocked)
        return false;
    return true;
}

bool AchievementBase::isActive() const { return passesPlaceGates() && isOpen(); }

// The change is reported before evaluate, so listeners hear of it ahead of an unlock made by that
// evaluate. An inactive achievement is left without even an evaluation.
void AchievementBase::handleEvent(const AchievementEvent& event) {
    if (!isActive()) return;
    if (onEvent(event)) {
        AchievementEvent changed;
        changed.setChanged();
        AchievementManager::instance().dispatchEvent(changed);
    }
    evaluate();
}

// Both values start at 0 because progress may leave them alone; that case gives 0 x 10000 / 1 = 0.
// Division rounds down, so 3 of 7 is stored as 4285 and 19999 of 20000 as 9999, which does not
// unlock yet.
void AchievementBase::storeProgress() {
    std::int32_t current = 0;
    std::int32_t maximum = 0;
    progress(current, maximum);
    if (maximum <= 0) maximum = 1;
    // Widened first, because a 32-bit product would overflow from a current value of 214749 on.
    const std::int64_t value = static_cast<std::int64_t>(current) * kProgressFull / maximum;
    setAchievementProgress(m_id, static_cast<std::int32_t>(value));
}

void AchievementBase::evaluate() {
    const std::int32_t state = getState();
    if (state == kAchievementPending) {
        unlock();
        return;
    }
    if (state != kAchievementOpen && state != kAchievementOpenAgain) return;
    if (isActive()) storeProgress();
    if (getProgress() > kUnlockAbove) unlock();
}

// The state is written before the dispatch, so anything the dispatch leads to finds this
// achievement unlocked: handleEvent stops at isOpen and evaluate does nothing. That keeps the
// reward from being applied a second time.
void AchievementBase::unlock() {
    setState(kAchievementUnlocked);
    AchievementEvent unlocked;
    unlocked.setUnlocked();
    AchievementManager::instance().dispatchEvent(unlocked);
    if (row().bonus != -1) applyBonus(row().bonus);
}

bool AchievementBase::onEvent(const AchievementEvent&) {
    // Counters stop at the largest value, as the global counters do.
    setWork(0, achievement_conditions::saturatingSum(getWork(0), 1));
    return true;
}

// ---- Kinds ----------------------------------------------------------------------------------

void AchievementNormalCount::progress(std::int32_t& current, std::int32_t& maximum) const {
    // goalIndex picks one of the five parameters, so 0 to 4 are valid; otherwise both values stay
    // 0 and the progress is 0.
    if (goalIndex < 0 || goalIndex > 4) return;
    current = getWork(0);
    maximum = params()[goalIndex];
    // The counter itself keeps growing; the cap applies to the reported value. A counter of 12
    // with a goal of 10 reports 10 of 10, which stores exactly 10000.
    if (maximum < current) current = maximum;
}

void AchievementNormalCount::addWork(std::int32_t amount, std::int32_t i) {
    setWork(i, achievement_conditions::saturatingSum(getWork(i), amount));
}

// A negative wanted value accepts every key.
bool AchievementNormalCount::countIfKey(std::int32_t key, std::int32_t wanted,
                                        std::int32_t amount) {
    if (wanted >= 0 && wanted != key) return false;
    addWork(amount, 0);
    return true;
}

void AchievementExistCheck::progress(std::int32_t& current, std::int32_t& maximum) const {
    current = getWork(0);
    maximum = 1;
}

void AchievementBitFieldCount::progress(std::int32_t& current, std::int32_t& maximum) const {
    maximum = 0;
    current = 0;
    const std::uint32_t bits = static_cast<std::uint32_t>(getWork(0));
    for (int i = 0; i < 5; ++i) {
        // An unused parameter counts in neither value. With three parameters in use and two of
        // their bits set, the result is 2 of 3, stored as 6666.
        if (params()[i] < 0) continue;
        ++maximum;
        if ((bits >> i & 1u) != 0) ++current;
    }
}

// Starts from the old bits, so earlier matches are kept. With parameters 12, 40, 12 and key 12,
// bits 0 and 2 are set and work0 becomes 5; the same key again changes nothing and returns false.
bool AchievementBitFieldCount::matchKey(std::int32_t key) {
    const std::uint32_t old = static_cast<std::uint32_t>(getWork(0));
    std::uint32_t bits = old;
    for (int i = 0; i < 5; ++i)
        if (params()[i] != -1 && params()[i] == key) bits |= 1u << i;
    setWork(0, static_cast<std::int32_t>(bits));
    return bits != old;
}

// Evaluates here to have a new progress to compare. If that unlocks the achievement, the evaluate
// that follows in handleEvent finds it unlocked and does nothing.
bool AchievementFlagCheck::onEvent(const AchievementEvent&) {
    const std::int32_t before = getProgress();
    evaluate();
    return getProgress() != before;
}

std::int32_t AchievementValueCheck::compare(std::int32_t value, std::int32_t target) const {
    switch (compareMode) {
        case 0:
            return value >= target ? 1 : 0;
        case 1:
            return value == target ? 1 : 0;
        case 2:
            return value < target ? 1 : 0;
        // An unknown mode is never met.
        default:
            return 0;
    }
}

// The mark tells a recorded base of 0 from a counter that was not written: 0 is stored as
// 0x80000000, and 500 as 0x800001F4, from which baseValue takes 500 again.
void AchievementRelativeCount::setBase(std::int32_t value) {
    if (value < 0) value = 0;
    setWork(1, static_cast<std::int32_t>(static_cast<std::uint32_t>(value) | kBaseMark));
    setWork(0, value);
}

std::int32_t AchievementRelativeCount::baseValue() const {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(getWork(1)) & ~kBaseMark);
}

bool AchievementRelativeCount::hasBase() const {
    return (static_cast<std::uint32_t>(getWork(1)) & kBaseMark) != 0;
}

// The base is recorded before the common evaluation, so a progress worked out from baseValue
// already finds it there. A base that exists is kept.
void AchievementRelativeCount::evaluate() {
    const std::int32_t state = getState();
    if ((state == kAchievementOpen || state == kAchievementOpenAgain) && isActive() && !hasBase())
        setBase(currentValue());
    AchievementBase::evaluate();
}

bool AchievementRelativeCount::onEvent(const AchievementEvent&) {
    const std::int32_t value = currentValue();
    // Writes work1 alone and not through setBase, which would also set work0 to the new value; the
    // comparison below would then find no change on the first event.
    if (!hasBase())
        setWork(1, static_cast<std::int32_t>(static_cast<std::uint32_t>(value) | kBaseMark));
    const std::int32_t old = getWork(0);
    setWork(0, value);
    return value != old;
}
