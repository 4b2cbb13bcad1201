// The alpha fill draws the full-screen sprite with blend word 0 from the first fill on, between
// alpha-only and all-channel colour writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/prim2d/prim2d_test_support.h"
#include "ui/database/ui_database.h"

namespace vantor {
namespace uidb_fill_test {

class UIDbFillTest : public prim2d_test::Prim2DTest {};

TEST_F(UIDbFillTest, EveryFillDrawsWithBlendWordZero) {
    makeRoleShaders();
    UIDataBase db;
    db.clear(true);
    for (int fill = 0; fill < 2; ++fill) {
        SCOPED_TRACE(fill);
        device->setBlendMode(VNPrimBase2D::kDefaultBlendWord);
        clearLog();
        db.fillAlpha(device);
        std::vector<std::string> seen;
        for (const std::string& line : log()) {
            if (line.rfind("SetRenderState(168,", 0) == 0 || line.rfind("Draw", 0) == 0)
                seen.push_back(
                    line.substr(0, line.find('(')) +
                    (line.rfind("SetRenderState", 0) == 0 ? line.substr(line.find(',')) : ""));
        }
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[0], "SetRenderState,8)");
        EXPECT_EQ(seen[1].rfind("Draw", 0), 0u);
        EXPECT_EQ(seen[2], "SetRenderState,15)");
        EXPECT_EQ(device->getCachedBlend(), 0u);
    }
}

}  // namespace uidb_fill_test
}  // namespace vantor
