// The reward bundles' services: the gift templates of the game-wide item template table (which
// list no recipe books) and the field's gimmick refresh. The program's entry installs them for
// the run. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "data/items/item_instance.h"
#include "save/achievement/reward_services.h"

class RewardServicesImpl : public RewardServices {
public:
    bool giveTemplateItem(std::int32_t id, std::vector<vantor::ItemInstance>& items,
                          std::vector<std::int32_t>& books) override;
    void refreshAllGimmicks() override;
};

// Installs the process's RewardServicesImpl; uninstall restores the neutral services.
void installRewardServices();
void uninstallRewardServices();
bool rewardServicesInstalled();

class ScopedRewardServices {
public:
    ScopedRewardServices() { installRewardServices(); }
    ~ScopedRewardServices() { uninstallRewardServices(); }
    ScopedRewardServices(const ScopedRewardServices&) = delete;
    ScopedRewardServices& operator=(const ScopedRewardServices&) = delete;
};
