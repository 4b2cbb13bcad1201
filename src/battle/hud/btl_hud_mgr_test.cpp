// The battle HUD manager's layouts, parts and passes.
#include "battle/hud/btl_hud_mgr.h"

#include <gtest/gtest.h>

#include "battle/hud/btl_hud.h"
#include "battle/hud/btl_hud_test_support.h"

namespace btl_hud_mgr_test {
namespace {

using btl_hud_test::BtlHudTest;
using btl_hud_test::el;

TEST_F(BtlHudTest, PartsWithoutLayoutsAreRootless) {
    BtlHudMgr hud(&battle);
    hud.createParts();
    for (int i = 0; i < BtlHudMgr::kParts; ++i) {
        ASSERT_NE(hud.part(i), nullptr) << i;
        EXPECT_EQ(hud.part(i)->root, nullptr) << i;
    }
}

}  // namespace
}  // namespace btl_hud_mgr_test
