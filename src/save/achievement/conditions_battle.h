// Battle conditions: monsters defeated (kind 2), battle results (kind 3), skills (kind 4),
// breaks, weak hits and bursts (kinds 5, 7, 6), damage (kind 8) and the player's and party's
// levels.
#pragma once

#include <cstdint>

#include "save/achievement/achievement_base.h"

// Defeats of monster Prm1 (any when empty); goal Prm2.
class ACBattleMonsterKillCount : public AchievementNormalCount {
public:
    ACBattleMonsterKillCount() : AchievementNormalCount(1) {}
    bool onEvent(const AchievementEvent& event) override;
};

// Defeats of race Prm1; goal Prm2.
class ACBattleRaceKillCount : public AchievementNormalCount {
public:
    ACBattleRaceKillCount() : AchievementNormalCount(1) {}
    bool onEvent(const AchievementEvent& event) override;
};

// The monsters of Prm1..Prm5 defeated.
class ACBattleMonsterKillKind : public AchievementBitFieldCount {
public:
    bool onEvent(const AchievementEvent& event) override;
};

// The races of Prm1..Prm5 defeated.
class ACBattleRaceKillKind : public AchievementBitFieldCount {
public:
    bool onEvent(const AchievementEvent& event) override;
};

// Battles ended, whatever the result; goal Prm1.
class ACBattleCount : public AchievementNormalCount {};

// Battles won (result 0); goal Prm1.
class ACBattleWinCount : public AchievementNormalCount {
public:
    bool onEvent(const AchievementEvent& event) override;
};

// Battles lost (result 2); goal Prm1.
class ACBattleLoseCount : public AchievementNormalCount {
public:
    bool onEvent(const AchievementEvent& event) override;
};

// Battles escaped (result 3); goal Prm1.
class ACBattleEscapeCount : public AchievementNormalCount {
public:
    bool onEvent(const AchievementEvent& event) override;
};

// Battles ended in a pinch; goal Prm1.
class ACBattlePinchCount : public AchievementNormalCount {
public:
    bool onEvent(const AchievementEvent& event) override;
};

// A battle of encounter Prm1 won.
class ACBattleWinTargetEncount : public AchievementExistCheck {
public:
    bool onEvent(const AchievementEvent& event) override;
};

// The player character's level against Prm1.
class ACBattleGEMasterAdvLv : public AchievementFlagCheck {
public:
    void progress(std::int32_t& current, std::int32_t& maximum) const override;
};

// The average level of the members in the party against Prm1.
class ACBattleGEPartyAdvLv : public AchievementFlagCheck {
public:
    void progress(std::int32_t& current, std::int32_t& maximum) const override;
};

// Prm1 levels gained by the player character from the base (the goal held to 99).
class ACBattleUPMasterAdvLv : public AchievementRelativeCount {
public:
    void progress(std::int32_t& current, std::int32_t& maximum) const override;
    std::int32_t currentValue() const override;
};

// Uses of skill Prm1; goal Prm2.
class ACBattleUseSkillCount : public AchievementNormalCount {
public:
    ACBattleUseSkillCount() : AchievementNormalCount(1) {}
    bool onEvent(const AchievementEvent& event) override;
};

// Breaks, weak hits and bursts; goal Prm1.
class ACBattleBreakCount : public AchievementNormalCount {};
class ACBattleWeakCount : public AchievementNormalCount {};
class ACBattleBurstCount : public AchievementNormalCount {};

// A hit of at least Prm1 damage, by either side.
class ACBattleMaxDamage : public AchievementExistCheck {
public:
    bool onEvent(const AchievementEvent& event) override;
};

// Damage dealt by the party, summed; goal Prm1.
class ACBattleDamageTotalCount : public AchievementNormalCount {
public:
    bool onEvent(const AchievementEvent& event) override;
};

// Damage dealt to the party by monsters, summed; goal Prm1.
class ACBattleDamagePartyTotalCount : public AchievementNormalCount {
public:
    bool onEvent(const AchievementEvent& event) override;
};

// The level of the player character (0 without a record).
std::int32_t playerCharacterLevel();
