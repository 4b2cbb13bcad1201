// The achievement objects: AchievementBase with the evaluation cycle (event step, evaluation,
// unlock) and the six kinds that fix how the counters of the per-achievement record become a
// current value and a maximum. An object holds only its id; all changing state lives in the
// records, so loads and new games change what the objects see without rebuilding them.
// Game thread only.
#pragma once

#include <cstdint>

#include "save/achievement/achievement_event.h"
#include "save/achievement/achievement_table.h"

namespace mgfx {
class IMemoryAllocator;
}

class AchievementBase {
public:
    AchievementBase() = default;
    virtual ~AchievementBase() = default;
    AchievementBase(const AchievementBase&) = delete;
    AchievementBase& operator=(const AchievementBase&) = delete;

    // Current value and maximum; both are 0 when called and may be left untouched.
    virtual void progress(std::int32_t& current, std::int32_t& maximum) const = 0;
    // State 0 or 3: when active, progress := current x 10000 / maximum (a maximum of 0 or less
    // counts as 1); then, active or not, a stored progress above 9999 unlocks. State 1 unlocks
    // without a gate. Other states: nothing.
    virtual void evaluate();
    // State 2, kind 0 dispatched, then the row's reward bundle applied.
    virtual void unlock();
    // Default: work0 += 1, changed.
    virtual bool onEvent(const AchievementEvent& event);

    // Binds the id and writes the record's eventKind (the event kind of the row's condition).
    void bind(std::int32_t id);
    std::int32_t id() const { return m_id; }
    const AchievementRow& row() const;
    // Prm1..Prm5 of the row as params()[0..4].
    const std::int32_t* params() const { return row().prm; }
    std::int32_t getState() const;
    void setState(std::int32_t state);
    std::int32_t getProgress() const;
    std::int32_t getWork(std::int32_t i) const;
    void setWork(std::int32_t i, std::int32_t value);
    std::int32_t eventKind() const;

    // The event step: the place gates, the open gates, onEvent, a kind-1 report when it
    // changed, then evaluate.
    void handleEvent(const AchievementEvent& event);
    // Place gates (map and area against the field world) and isOpen.
    bool isActive() const;
    // Not unlocked, start event run, end event not run, condAc unlocked, condAcNot not.
    bool isOpen() const;
    bool passesPlaceGates() const;

    // The heap the object came from (null: the C runtime), for its deletion.
    mgfx::IMemoryAllocator* heap() const { return m_heap; }
    void setHeap(mgfx::IMemoryAllocator* heap) { m_heap = heap; }

protected:
    // The progress of the record from the progress operation.
    void storeProgress();

private:
    std::int32_t m_id = -1;
    mgfx::IMemoryAllocator* m_heap = nullptr;
};

// Counts into work0; the maximum is Prm[goalIndex + 1] and the count is capped at it; nothing is
// reported when goalIndex is negative.
class AchievementNormalCount : public AchievementBase {
public:
    explicit AchievementNormalCount(std::int8_t goal = 0) : goalIndex(goal) {}
    void progress(std::int32_t& current, std::int32_t& maximum) const override;
    // Counter i += amount.
    void addWork(std::int32_t amount, std::int32_t i);
    // False (nothing counted) when wanted is 0 or more and differs from key; else work0 +=
    // amount and true.
    bool countIfKey(std::int32_t key, std::int32_t wanted, std::int32_t amount);

    std::int8_t goalIndex;
};

// work0 of 1 or more completes it: current work0 (not capped), maximum 1.
class AchievementExistCheck : public AchievementNormalCount {
public:
    AchievementExistCheck() = default;
    void progress(std::int32_t& current, std::int32_t& maximum) const override;
};

// work0 bits 0..4 stand for Prm1..Prm5; a bit once set stays set.
class AchievementBitFieldCount : public AchievementBase {
public:
    // Maximum: parameters 0 or more; current: those whose bit is set.
    void progress(std::int32_t& current, std::int32_t& maximum) const override;
    // Sets the bit of every parameter (not -1) equal to key; true when work0 changed.
    virtual bool matchKey(std::int32_t key);
};

// Measures game state; an event re-evaluates and reports whether the stored progress moved.
class AchievementFlagCheck : public AchievementBase {
public:
    bool onEvent(const AchievementEvent& event) override;
};

// Compares a measured value with a target: mode 0 at least, 1 equal, 2 below.
class AchievementValueCheck : public AchievementFlagCheck {
public:
    explicit AchievementValueCheck(std::int32_t mode) : compareMode(mode) {}
    // 1 when value compares true with target, else 0.
    std::int32_t compare(std::int32_t value, std::int32_t target) const;

    std::int32_t compareMode;
};

// Watches a game value from a base recorded the first time it is evaluated while active or hears
// an event: work0 the value last seen, work1 the base with bit 31 set once recorded.
class AchievementRelativeCount : public AchievementBase {
public:
    void evaluate() override;
    bool onEvent(const AchievementEvent& event) override;
    virtual std::int32_t currentValue() const = 0;

    // work1 := value (negative counts as 0) with bit 31 set, work0 := value.
    void setBase(std::int32_t value);
    std::int32_t baseValue() const;
    bool hasBase() const;
};
