// The installed reward services.
#include "save/achievement/reward_services.h"

namespace {
RewardServices g_neutralRewardServices;
// Not null at any time, so rewardServices() needs no check; an installed object is not owned and
// must outlive its installation.
RewardServices* g_rewardServices = &g_neutralRewardServices;
}  // namespace

RewardServices& rewardServices() { return *g_rewardServices; }

void setRewardServices(RewardServices* services) {
    g_rewardServices = services != nullptr ? services : &g_neutralRewardServices;
}
