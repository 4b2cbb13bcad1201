// Reward bundles as the achievements apply them on unlock. Provisional: an application is
// recorded (and noted in the seam call log) for tests; the bundles and their entries come later.
// Game thread only.
#pragma once

#include <cstdint>
#include <vector>

// Applies bundle 0..91 (other values do nothing).
void applyBonus(std::int32_t bundle);
// The bundles applied, oldest first (the last 64), for tests.
const std::vector<std::int32_t>& appliedBonuses();
void clearAppliedBonuses();
