// The debug-log mask: on by default, set, muted and restored.
#include "system/mgfx/debug_log.h"

#include <gtest/gtest.h>

namespace {

TEST(DebugLogMaskTest, StartsFullAndKeepsWhatIsSetUntilRestored) {
    const std::uint32_t saved = mgfx::getDebugLogMask();
    EXPECT_EQ(saved, mgfx::kDebugLogAll);
    for (std::uint32_t mask : {0u, 0x5u, 0x80000000u}) {
        mgfx::setDebugLogMask(mask);
        EXPECT_EQ(mgfx::getDebugLogMask(), mask);
    }
    mgfx::setDebugLogMask(saved);
    EXPECT_EQ(mgfx::getDebugLogMask(), mgfx::kDebugLogAll);
}

}  // namespace
