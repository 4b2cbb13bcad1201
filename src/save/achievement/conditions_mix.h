// Synthesis conditions: products finished (kind 11, the product unit as p1), synthesis skills
// used (kind 12) and the alchemy level.
#pragma once

#include <cstdint>

#include "save/achievement/achievement_base.h"

// Syntheses finished; goal Prm1.
class ACMixCount : public AchievementNormalCount {};

// Products of item Prm1; goal Prm2.
class ACMixItemCount : public AchievementNormalCount {
public:
    ACMixItemCount() : AchievementNormalCount(1) {}
    bool onEvent(const AchievementEvent& event) override;
};

// Products of category Prm1; goal Prm2.
class ACMixCategoryCount : public AchievementNormalCount {
public:
    ACMixCategoryCount() : AchievementNormalCount(1) {}
    bool onEvent(const AchievementEvent& event) override;
};

// The items of Prm1..Prm5 made.
class ACMixItemKind : public AchievementBitFieldCount {
public:
    bool onEvent(const AchievementEvent& event) override;
};

// The effects of Prm1..Prm5 seen on products.
class ACMixEffectKind : public AchievementBitFieldCount {
public:
    bool onEvent(const AchievementEvent& event) override;
};

// The traits of Prm1..Prm5 seen on products.
class ACMixPotentialKind : public AchievementBitFieldCount {
public:
    bool onEvent(const AchievementEvent& event) override;
};

// Item Prm1 made with every effect of Prm2..Prm5 that is given.
class ACMixEffectItem : public AchievementExistCheck {
public:
    bool onEvent(const AchievementEvent& event) override;
};

// Item Prm1 made with every trait of Prm2..Prm4 that is given.
class ACMixPotentialItem : public AchievementExistCheck {
public:
    bool onEvent(const AchievementEvent& event) override;
};

// The alchemy level against Prm1.
class ACMixGEMasterMixLv : public AchievementFlagCheck {
public:
    void progress(std::int32_t& current, std::int32_t& maximum) const override;
};

// Prm1 alchemy levels gained from the base (the goal held to 50).
class ACMixUPMasterMixLv : public AchievementRelativeCount {
public:
    void progress(std::int32_t& current, std::int32_t& maximum) const override;
    std::int32_t currentValue() const override;
};

// Uses of synthesis skill Prm1; goal Prm2.
class ACMixUseSkillCount : public AchievementNormalCount {
public:
    ACMixUseSkillCount() : AchievementNormalCount(1) {}
    bool onEvent(const AchievementEvent& event) override;
};

// Uses of synthesis skills of type Prm1 (a skill without data counts nothing); goal Prm2.
class ACMixUseSkillTypeCount : public AchievementNormalCount {
public:
    ACMixUseSkillTypeCount() : AchievementNormalCount(1) {}
    bool onEvent(const AchievementEvent& event) override;
};

// The different products of category Prm1, one bit per recipe of the category in recipe order
// (the first 64: work0 bits 0..31, work1 bits 32..63), against Prm2. A product without a
// recipe counts nothing.
class ACMixCategoryKindCount : public AchievementBase {
public:
    void progress(std::int32_t& current, std::int32_t& maximum) const override;
    bool onEvent(const AchievementEvent& event) override;
};
