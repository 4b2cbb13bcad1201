// The gimmick manager exists only between create and destroy and records its refreshes.
#include "field/world/gimmick_core.h"

#include <gtest/gtest.h>

namespace {

TEST(GimmickCore, ExistsBetweenCreateAndDestroyAndRecordsRefreshes) {
    FMGimmickCore::destroy();
    EXPECT_EQ(FMGimmickCore::instance(), nullptr);
    FMGimmickCore::create();
    FMGimmickCore* core = FMGimmickCore::instance();
    ASSERT_NE(core, nullptr);
    core->refresh(3);
    core->refresh(-1);
    EXPECT_EQ(core->refreshCount(), 2);
    EXPECT_EQ(core->lastRefreshGroup(), -1);
    FMGimmickCore::create();  // keeps the existing one
    EXPECT_EQ(FMGimmickCore::instance(), core);
    FMGimmickCore::destroy();
    EXPECT_EQ(FMGimmickCore::instance(), nullptr);
}

}  // namespace
