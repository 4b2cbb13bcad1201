// Reward bundles, recorded.
#include "save/achievement/reward_bundles.h"

#include "save/state/seam_call_log.h"

namespace {
constexpr std::int32_t kRewardBundles = 92;
constexpr std::size_t kKeptBonuses = 64;

std::vector<std::int32_t>& bonusLog() {
    static std::vector<std::int32_t> log;
    return log;
}
}  // namespace

void applyBonus(std::int32_t bundle) {
    if (bundle < 0 || bundle >= kRewardBundles) return;
    std::vector<std::int32_t>& log = bonusLog();
    if (log.size() >= kKeptBonuses) log.erase(log.begin());
    log.push_back(bundle);
    recordSeamCall("applyBonus", bundle);
}

const std::vector<std::int32_t>& appliedBonuses() { return bonusLog(); }

void clearAppliedBonuses() { bonusLog().clear(); }
