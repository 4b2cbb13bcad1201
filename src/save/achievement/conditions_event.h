// Event and clock conditions: events run, event work flags, days since an event, days passed
// and the recipe ideas learned.
#pragma once

#include <cstdint>

#include "save/achievement/achievement_base.h"

// The events of Prm1..Prm5 that have run.
class ACEventExecKind : public AchievementFlagCheck {
public:
    void progress(std::int32_t& current, std::int32_t& maximum) const override;
};

// Event work flag Prm1 compared with Prm2.
class ACEventFlagValue : public AchievementValueCheck {
public:
    explicit ACEventFlagValue(std::int32_t mode) : AchievementValueCheck(mode) {}
    void progress(std::int32_t& current, std::int32_t& maximum) const override;
};

// Event work flag Prm1 (kept in work0 when it changes) against Prm2.
class ACEventFlagValueCount : public AchievementFlagCheck {
public:
    void progress(std::int32_t& current, std::int32_t& maximum) const override;
    bool onEvent(const AchievementEvent& event) override;
};

// Days since event Prm1 last ran (0 before it has) against Prm2.
class ACEventClock : public AchievementFlagCheck {
public:
    void progress(std::int32_t& current, std::int32_t& maximum) const override;
};

// Complete once Prm1 days have passed (summed in work0).
class ACManaClockMove : public AchievementNormalCount {
public:
    void progress(std::int32_t& current, std::int32_t& maximum) const override;
    bool onEvent(const AchievementEvent& event) override;
};

// Complete once Prm1 recipe ideas are learned.
class ACRecipeLearnCount : public AchievementFlagCheck {
public:
    void progress(std::int32_t& current, std::int32_t& maximum) const override;
};
