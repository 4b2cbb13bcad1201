// Field conditions: maps entered (kind 13), gimmicks (kind 14), gathering (kinds 15, 16, 20),
// symbols defeated, first attacks and jumps (kinds 17, 18, 19), the sky (kind 21), field events
// (kind 22) and NPC messages (kind 23).
#pragma once

#include <cstdint>

#include "save/achievement/achievement_base.h"

// Field maps entered; goal Prm1.
class ACFieldEnter : public AchievementNormalCount {};

// The maps of Prm1..Prm5 entered (only while a field world exists).
class ACFieldEnterKind : public AchievementBitFieldCount {
public:
    bool onEvent(const AchievementEvent& event) override;
};

// Maps cleared of every monster symbol; goal Prm1.
class ACFieldKillAllSymbolCount : public AchievementNormalCount {};

// Gimmicks of type / enum / effect Prm1 used; goal Prm2.
class ACFieldGimmickTypeCount : public AchievementNormalCount {
public:
    ACFieldGimmickTypeCount() : AchievementNormalCount(1) {}
    bool onEvent(const AchievementEvent& event) override;
};
class ACFieldGimmickEnumCount : public AchievementNormalCount {
public:
    ACFieldGimmickEnumCount() : AchievementNormalCount(1) {}
    bool onEvent(const AchievementEvent& event) override;
};
class ACFieldGimmickEffectCount : public AchievementNormalCount {
public:
    ACFieldGimmickEffectCount() : AchievementNormalCount(1) {}
    bool onEvent(const AchievementEvent& event) override;
};

// The items of Prm1..Prm5 gathered.
class ACFieldGatherItemKind : public AchievementBitFieldCount {
public:
    bool onEvent(const AchievementEvent& event) override;
};

// Maps gathered out; items gathered; goal Prm1.
class ACFieldGatherAll : public AchievementNormalCount {};
class ACFieldGatherCount : public AchievementNormalCount {};

// Items of category Prm1 (any when negative) gathered; goal Prm2.
class ACFieldGatherCategoryCount : public AchievementNormalCount {
public:
    ACFieldGatherCategoryCount() : AchievementNormalCount(1) {}
    bool onEvent(const AchievementEvent& event) override;
};

// Items of level Prm1 or more gathered; goal Prm2.
class ACFieldGatherLevelCount : public AchievementNormalCount {
public:
    ACFieldGatherLevelCount() : AchievementNormalCount(1) {}
    bool onEvent(const AchievementEvent& event) override;
};

// Field events; goal Prm1.
class ACFieldEventTotalCount : public AchievementNormalCount {};

// Field events of key Prm1; goal Prm2.
class ACFieldEventCount : public AchievementNormalCount {
public:
    ACFieldEventCount() : AchievementNormalCount(1) {}
    bool onEvent(const AchievementEvent& event) override;
};

// First attacks; jumps; goal Prm1.
class ACFieldFirstAttack : public AchievementNormalCount {};
class ACFieldJumpCount : public AchievementNormalCount {};

// The NPC messages of Prm1..Prm5 shown.
class ACFieldNpcTalkKind : public AchievementFlagCheck {
public:
    void progress(std::int32_t& current, std::int32_t& maximum) const override;
};

// The number of NPC messages shown (kept in work0 at each message) against Prm1.
class ACFieldNpcTalkKindCountTotal : public AchievementFlagCheck {
public:
    void progress(std::int32_t& current, std::int32_t& maximum) const override;
    bool onEvent(const AchievementEvent& event) override;
};

// Gathering levels of Prm1 or more reached; goal Prm2.
class ACFieldLevelUp : public AchievementNormalCount {
public:
    ACFieldLevelUp() : AchievementNormalCount(1) {}
    bool onEvent(const AchievementEvent& event) override;
};

// Changes to sky Prm1; goal Prm2.
class ACFieldSkyChange : public AchievementNormalCount {
public:
    ACFieldSkyChange() : AchievementNormalCount(1) {}
    bool onEvent(const AchievementEvent& event) override;
};
