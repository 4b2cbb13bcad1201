// Conditions over other achievements: Prm1..Prm5 name achievement ids. An id outside 0..1022
// counts as not given (like -1): never unlocked, no progress, nothing to close. Progress read
// from another achievement is computed fresh from its progress operation; a chain of such
// references deeper than a few links (a loop in the table) reads as no progress.
#pragma once

#include <cstdint>

#include "save/achievement/achievement_base.h"

// Maximum: the achievements given; current: those unlocked.
class ACAchievementClear : public AchievementFlagCheck {
public:
    void progress(std::int32_t& current, std::int32_t& maximum) const override;
};

// Complete when any given achievement is unlocked; unlocking closes (state 4) the given ones
// not unlocked.
class ACAchievementClearOr : public AchievementFlagCheck {
public:
    void progress(std::int32_t& current, std::int32_t& maximum) const override;
    void unlock() override;
};

// The given achievements' shares c x 100 / m summed against 100; one whose maximum is 0 or
// less adds nothing. Unlocking closes the given ones not unlocked.
class ACAchievementClearOr2 : public AchievementFlagCheck {
public:
    void progress(std::int32_t& current, std::int32_t& maximum) const override;
    void unlock() override;
};

// Achievement Prm1's current count compared with Prm2; nothing reported without Prm1.
class ACAchievementValue : public AchievementValueCheck {
public:
    explicit ACAchievementValue(std::int32_t mode) : AchievementValueCheck(mode) {}
    void progress(std::int32_t& current, std::int32_t& maximum) const override;
};

// Achievement Prm1's percent (c x 10000 / m / 100, 0 when m is 0) compared with Prm2.
class ACAchievementProgress : public ACAchievementValue {
public:
    explicit ACAchievementProgress(std::int32_t mode) : ACAchievementValue(mode) {}
    void progress(std::int32_t& current, std::int32_t& maximum) const override;
};

// Whether id names an achievement (0..1022).
bool isAchievementIdGiven(std::int32_t id);
// The progress operation of achievement id into (current, maximum); false, leaving both alone,
// when the id is not given, the manager has no object for it, or the chain is too deep.
bool referencedAchievementProgress(std::int32_t id, std::int32_t& current, std::int32_t& maximum);
