// The reward bundles' services over the item templates and the field's gimmick core.
#include "app/entry/reward_services_impl.h"

#include <cstdint>
#include <vector>

#include "app/framework/item_templates.h"
#include "field/gimmick/gimmick_core.h"

namespace {
// Adapts item templates and the field's gimmick core to the reward interface, and does nothing on
// a refresh while no core exists.
RewardServicesImpl g_rewardServices;
}  // namespace

bool RewardServicesImpl::giveTemplateItem(std::int32_t id, std::vector<vantor::ItemInstance>& items,
                                          std::vector<std::int32_t>&) {
    std::vector<FMCollectEntry> entries;
    // A failed template returns before the caller's list is touched; a successful one appends to
    // what is already there.
    if (!vantor::giveTemplateItem(id, entries)) return false;
    for (const FMCollectEntry& entry : entries) items.push_back(entry.item);
    return true;
}

void RewardServicesImpl::refreshAllGimmicks() {
    if (FMGimmickCore* core = FMGimmickCore::instance()) core->rebuild(-1);
}

void installRewardServices() { setRewardServices(&g_rewardServices); }

void uninstallRewardServices() {
    // Removes only this object, so other services installed in the meantime stay.
    if (rewardServicesInstalled()) setRewardServices(nullptr);
}

bool rewardServicesInstalled() { return &rewardServices() == &g_rewardServices; }
