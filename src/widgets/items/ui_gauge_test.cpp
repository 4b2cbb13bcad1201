// The bar gauge: clamping, the bar's width offset at and between the limits, an empty range, and
// a gauge without a bar.
#include "widgets/items/ui_gauge.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/database/ui_database.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"

namespace {

class UIGaugeTest : public vantor::testing::UILayoutTest {
protected:
    void SetUp() override {
        UILayoutTest::SetUp();
        if (HasFatalFailure()) return;
        writeLayout("uis_gauge_test.xml",
                    "<root><image name=\"bar200\" texture=\"ui/gauge_test.v9t\" "
                    "uvwh=\"0,0,200,10\"/>"
                    "<image name=\"whole\" texture=\"ui/gauge_test.v9t\"/></root>");
        writeLayout("uil_gauge_test.xml",
                    "<root><command load_style=\"Saves/ui/uis_gauge_test.xml\"/>"
                    "<image name=\"bar\" style=\"bar200\" size_wh=\"200,10\"/>"
                    "<image name=\"plain\" style=\"whole\" size_wh=\"64,8\"/></root>");
        ASSERT_TRUE(db.load(layoutPath("uil_gauge_test.xml").c_str()));
        bar = image("bar");
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(bar->getStyle(), nullptr);
    }
    void TearDown() override {
        db.unload();
        UILayoutTest::TearDown();
    }
    vantor::UIImage* image(const char* name) {
        vantor::UINode* node = db.getRoot()->findNode(name);
        return node != nullptr ? node->asImage() : nullptr;
    }

    vantor::UIDataBase db;
    vantor::UIImage* bar = nullptr;
};

TEST_F(UIGaugeTest, OffsetFollowsTheValueBetweenTheLimits) {
    struct Case {
        float value, min, max;
        float stored;  // the value after clamping
        float offset;  // the bar's width offset
    };
    const Case cases[] = {
        {100, 0, 100, 100, 0},   // full at max
        {0, 0, 100, 0, -200},    // empty at min
        {25, 0, 100, 25, -150},  // a quarter
        {150, 0, 100, 100, 0},   // above max: stored as max, full
        {-5, 0, 100, 0, -200},   // below min: stored as min, empty
        {1500, 1000, 3000, 1500, -150},
        {5, 10, 0, 10, 0},  // min above max: the value is min, the bar full
        {3, 3, 3, 3, 0},    // equal bounds: full, no division by zero
        {7, 3, 3, 3, 0},
    };
    for (const Case& c : cases) {
        UIGauge gauge(bar);
        EXPECT_FLOAT_EQ(gauge.width(), 200.0f);
        gauge.setRange(c.value, c.min, c.max);
        EXPECT_FLOAT_EQ(gauge.value(), c.stored) << c.value << " " << c.min << " " << c.max;
        EXPECT_FLOAT_EQ(gauge.offset(), c.offset) << c.value << " " << c.min << " " << c.max;
        const vantor::UIStyleRect& uvwh = bar->getImageParams().offsetUvwh;
        EXPECT_FLOAT_EQ(uvwh.x, 0.0f);
        EXPECT_FLOAT_EQ(uvwh.y, 0.0f);
        EXPECT_FLOAT_EQ(uvwh.z, c.offset) << c.value << " " << c.min << " " << c.max;
        EXPECT_FLOAT_EQ(uvwh.w, 0.0f);
        EXPECT_FLOAT_EQ(bar->getWidth(), 200.0f + c.offset);
    }
}

TEST_F(UIGaugeTest, IntegerRangeAndSetValueClampIntoTheStoredRange) {
    UIGauge gauge(bar);
    gauge.setRange(40, 0, 80);
    EXPECT_FLOAT_EQ(gauge.offset(), -100.0f);
    gauge.setValue(80);
    EXPECT_FLOAT_EQ(bar->getImageParams().offsetUvwh.z, 0.0f);
    gauge.setValue(1000);
    EXPECT_FLOAT_EQ(gauge.value(), 80.0f);
    gauge.setValue(-1000);
    EXPECT_FLOAT_EQ(gauge.value(), 0.0f);
    EXPECT_FLOAT_EQ(bar->getImageParams().offsetUvwh.z, -200.0f);
}

TEST_F(UIGaugeTest, WithoutABarOnlyTheNumbersAreKept) {
    // The constructor keeps the numbers unclamped and touches nothing.
    UIGauge loose(nullptr, 500.0f, 0.0f, 100.0f);
    EXPECT_FLOAT_EQ(loose.width(), 0.0f);
    EXPECT_FLOAT_EQ(loose.value(), 500.0f);
    loose.setValue(500.0f);
    EXPECT_FLOAT_EQ(loose.value(), 100.0f);
    EXPECT_FLOAT_EQ(loose.offset(), 0.0f);

    UIGauge bound(bar, 500.0f, 0.0f, 100.0f);
    EXPECT_FLOAT_EQ(bound.value(), 500.0f);
    EXPECT_FLOAT_EQ(bar->getImageParams().offsetUvwh.z, 0.0f);

    // Attaching takes the new bar's width; a whole-texture style falls back to the node's width.
    UIGauge later;
    later.attach(image("plain"));
    EXPECT_FLOAT_EQ(later.width(), 64.0f);
    later.setRange(0, 0, 10);
    EXPECT_FLOAT_EQ(image("plain")->getImageParams().offsetUvwh.z, -64.0f);
    later.attach(nullptr);
    EXPECT_FLOAT_EQ(later.width(), 0.0f);
    later.setRange(5, 0, 10);
    EXPECT_FLOAT_EQ(image("plain")->getImageParams().offsetUvwh.z, -64.0f);
}

}  // namespace
