// Item conditions: items used (kind 9), obtained (kind 10) and held in the workshop container
// and the basket, and the equipment-experience conditions that never complete.
#pragma once

#include <cstdint>

#include "save/achievement/achievement_base.h"

// Uses passing the filters, each skipped when -1: effect Prm1, trait Prm2, item id Prm3,
// character Prm4 among the targets; goal Prm5.
class ACItemUseItemExCount : public AchievementNormalCount {
public:
    ACItemUseItemExCount() : AchievementNormalCount(4) {}
    bool onEvent(const AchievementEvent& event) override;
};

// As ACItemUseItemExCount with Prm3 a category the item belongs to.
class ACItemUseCategoryExCount : public AchievementNormalCount {
public:
    ACItemUseCategoryExCount() : AchievementNormalCount(4) {}
    bool onEvent(const AchievementEvent& event) override;
};

// Obtained counts of item Prm1 summed; goal Prm2.
class ACItemGetItemCount : public AchievementNormalCount {
public:
    ACItemGetItemCount() : AchievementNormalCount(1) {}
    bool onEvent(const AchievementEvent& event) override;
};

// Obtained counts of items of category Prm1 summed; goal Prm2.
class ACItemGetCategoryCount : public AchievementNormalCount {
public:
    ACItemGetCategoryCount() : AchievementNormalCount(1) {}
    bool onEvent(const AchievementEvent& event) override;
};

// The quantity of item Prm1 in the container and the basket against Prm2.
class ACItemHaveCheck : public AchievementFlagCheck {
public:
    void progress(std::int32_t& current, std::int32_t& maximum) const override;
};

// The quantity of the items of category Prm1 in the container and the basket against Prm2.
class ACItemCategoryHaveCheck : public AchievementFlagCheck {
public:
    void progress(std::int32_t& current, std::int32_t& maximum) const override;
};

// Equipment experience: nothing is measured; these never complete.
class ACExpEquiped : public AchievementFlagCheck {
public:
    void progress(std::int32_t&, std::int32_t&) const override {}
};
class ACExpEquipedNum : public AchievementFlagCheck {
public:
    void progress(std::int32_t&, std::int32_t&) const override {}
};

// Whether the item is in the category (false for a negative one).
bool isItemInCategory(std::int32_t item, std::int32_t category);
