// Quest, shop, money, rumor and party-parameter conditions: quests ended (kind 27), purchases
// (kind 28), sales (kind 29), money (kind 34), rumors bought (kind 32) and LP lowered (kind 31).
#pragma once

#include <cstdint>

#include "save/achievement/achievement_base.h"

// Quests cleared; quests failed; goal Prm1.
class ACQuestClearTotalCount : public AchievementNormalCount {
public:
    bool onEvent(const AchievementEvent& event) override;
};
class ACQuestFailedTotalCount : public AchievementNormalCount {
public:
    bool onEvent(const AchievementEvent& event) override;
};

// The quests of Prm1..Prm5 cleared.
class ACQuestClearKind : public AchievementBitFieldCount {
public:
    bool onEvent(const AchievementEvent& event) override;
};

// Quest money received, summed; goal Prm1.
class ACQuestGetMoneyCount : public AchievementNormalCount {
public:
    bool onEvent(const AchievementEvent& event) override;
};

// The quest reputation (kept in work0 at each quest end); goal Prm1.
class ACQuestVekPoint : public AchievementNormalCount {
public:
    bool onEvent(const AchievementEvent& event) override;
};

// The items of Prm1..Prm5 bought.
class ACShopBuyKind : public AchievementBitFieldCount {
public:
    bool onEvent(const AchievementEvent& event) override;
};

// Bought counts of item Prm1, held to the goal Prm2.
class ACShopBuyItemCount : public AchievementNormalCount {
public:
    ACShopBuyItemCount() : AchievementNormalCount(1) {}
    bool onEvent(const AchievementEvent& event) override;
};

// Money spent, summed; goal Prm1.
class ACShopBoughtMoney : public AchievementNormalCount {
public:
    bool onEvent(const AchievementEvent& event) override;
};

// Money spent in shop Prm1, summed; goal Prm2.
class ACShopBoughtMoneyShopKind : public AchievementNormalCount {
public:
    ACShopBoughtMoneyShopKind() : AchievementNormalCount(1) {}
    bool onEvent(const AchievementEvent& event) override;
};

// The items of Prm1..Prm5 sold.
class ACShopSellKind : public AchievementBitFieldCount {
public:
    bool onEvent(const AchievementEvent& event) override;
};

// Sold quantities of item Prm1; goal Prm2.
class ACShopSellItemCount : public AchievementNormalCount {
public:
    ACShopSellItemCount() : AchievementNormalCount(1) {}
    bool onEvent(const AchievementEvent& event) override;
};

// Money received for sales, summed; goal Prm1.
class ACShopSoldMoney : public AchievementNormalCount {
public:
    bool onEvent(const AchievementEvent& event) override;
};

// The money compared with Prm1.
class ACMoneyValue : public AchievementValueCheck {
public:
    explicit ACMoneyValue(std::int32_t mode) : AchievementValueCheck(mode) {}
    void progress(std::int32_t& current, std::int32_t& maximum) const override;
};

// Prm1 money gained over the base; complete at the money cap.
class ACMoneyPlus : public AchievementRelativeCount {
public:
    void progress(std::int32_t& current, std::int32_t& maximum) const override;
    std::int32_t currentValue() const override;
};

// Money spent on rumors, summed; goal Prm1.
class ACRumorBoughtMoneyCount : public AchievementNormalCount {
public:
    bool onEvent(const AchievementEvent& event) override;
};

// The rumors of Prm1..Prm5 bought (indices 0..493).
class ACRumorBuyKind : public AchievementBitFieldCount {
public:
    bool onEvent(const AchievementEvent& event) override;
};

// LP lost by character Prm1, summed; goal Prm2.
class ACParamChangeLPUseCount : public AchievementNormalCount {
public:
    ACParamChangeLPUseCount() : AchievementNormalCount(1) {}
    bool onEvent(const AchievementEvent& event) override;
};

// Times character Prm1's LP fell to 0 or below; goal Prm2.
class ACParamChangeLPZeroCount : public AchievementNormalCount {
public:
    ACParamChangeLPZeroCount() : AchievementNormalCount(1) {}
    bool onEvent(const AchievementEvent& event) override;
};
