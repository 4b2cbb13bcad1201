// Safe-area figures at several screen sizes, and the point-to-line distance.
#include "app/memory/screen.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/framework/framework.h"

namespace {

TEST(SafeArea, ScreenFormsFollowTheBackBufferAndBaseFormsTheLayout) {
    struct Case {
        int width, height;
        int left, right, top, bottom;
    } cases[] = {
        {1280, 720, 32, 1248, 18, 702},
        {1920, 1080, 48, 1872, 27, 1053},
        {640, 480, 16, 624, 12, 468},
        {0, 0, 0, 0, 0, 0},
    };
    vantor::VNFramework framework;
    for (const Case& c : cases) {
        framework.setScreenSize(c.width, c.height);
        EXPECT_EQ(vantor::getSafeLeft(), c.left) << c.width;
        EXPECT_EQ(vantor::getSafeRight(), c.right) << c.width;
        EXPECT_EQ(vantor::getSafeTop(), c.top) << c.height;
        EXPECT_EQ(vantor::getSafeBottom(), c.bottom) << c.height;
        EXPECT_EQ(vantor::getSafeLeftBase(), 32);
        EXPECT_EQ(vantor::getSafeRightBase(), 1248);
        EXPECT_EQ(vantor::getSafeTopBase(), 18);
        EXPECT_EQ(vantor::getSafeBottomBase(), 702);
    }
}

TEST(Geometry, DistanceToLine) {
    using vantor::Vec4;
    const Vec4 a{0, 0, 0, 9};
    const Vec4 b{2, 0, 0, -9};
    struct Case {
        Vec4 point;
        float expected;
    } cases[] = {
        {{1, 3, 0, 0}, 3.0f},       // above the segment
        {{7, 0, -4, 0}, 4.0f},      // beyond b: measured to the line
        {{0, 0, 5, 0}, 5.0f},       // level with a
        {{1, 0, 0, 0}, 0.0f},       // on the line
        {{-0.5f, 1, 0, 0}, -1.0f},  // behind a
        {{1, 1, 1, 100}, std::sqrt(2.0f)},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(vantor::distanceToLine(c.point, a, b), c.expected, 1e-6f)
            << c.point.x << "," << c.point.y << "," << c.point.z;
    }
    // No line through one point: the distance to it.
    EXPECT_NEAR(vantor::distanceToLine({3, 4, 0, 0}, a, a), 5.0f, 1e-6f);
}

}  // namespace
