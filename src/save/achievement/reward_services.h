// What the reward bundles ask of the areas above the save data: the gift templates' items and
// recipe books, and the field's gimmick refresh. The program's entry installs the areas'
// implementation for the run; tests install their own. Until then, and after a null install, the
// neutral services answer: no template, no gimmick manager. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "data/items/item_instance.h"

class RewardServices {
public:
    virtual ~RewardServices() = default;

    // Appends the items and the recipe books of gift template id; false (nothing appended) when
    // the template number is unknown.
    virtual bool giveTemplateItem(std::int32_t, std::vector<vantor::ItemInstance>&,
                                  std::vector<std::int32_t>&) {
        return false;
    }
    // When the field's gimmick manager exists, it rebuilds every gimmick of the current map.
    virtual void refreshAllGimmicks() {}
};

RewardServices& rewardServices();
// Null restores the neutral services.
void setRewardServices(RewardServices* services);
