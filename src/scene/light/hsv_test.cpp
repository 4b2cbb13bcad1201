// Hue, saturation and value conversion: the named colours, every sector, and hues out of range.
#include "scene/light/hsv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One row of the table: hue, saturation, value and alpha going in, then the colour expected. Alpha
// has no expected field because the conversion passes it through.
struct HsvCase {
    const char* what;
    float h, s, v, a;
    float r, g, b;
};

// Sector cases use s = 0.5, v = 1 and a fraction of 0.25: p = 0.5, q = 0.875, t = 0.625.
const HsvCase kHsvCases[] = {
    {"red", 0.0f, 1.0f, 1.0f, 0.25f, 1.0f, 0.0f, 0.0f},
    {"cyan", 0.5f, 1.0f, 1.0f, 0.5f, 0.0f, 1.0f, 1.0f},
    {"grey, hue ignored", 0.3f, 0.0f, 0.5f, 1.0f, 0.5f, 0.5f, 0.5f},
    {"hue 1 is red", 1.0f, 1.0f, 1.0f, 0.75f, 1.0f, 0.0f, 0.0f},
    {"half value", 1.0f / 3.0f, 1.0f, 0.5f, 1.0f, 0.0f, 0.5f, 0.0f},
    {"sector 0", 0.25f / 6.0f, 0.5f, 1.0f, 1.0f, 1.0f, 0.625f, 0.5f},
    {"sector 1", 1.25f / 6.0f, 0.5f, 1.0f, 1.0f, 0.875f, 1.0f, 0.5f},
    {"sector 2", 2.25f / 6.0f, 0.5f, 1.0f, 1.0f, 0.5f, 1.0f, 0.625f},
    {"sector 3", 3.25f / 6.0f, 0.5f, 1.0f, 1.0f, 0.5f, 0.875f, 1.0f},
    {"sector 4", 4.25f / 6.0f, 0.5f, 1.0f, 1.0f, 0.625f, 0.5f, 1.0f},
    {"sector 5", 5.25f / 6.0f, 0.5f, 1.0f, 1.0f, 1.0f, 0.5f, 0.875f},
    // Above 1: no fraction, sector from the whole part (9 mod 6 = 3).
    {"hue 1.5", 1.5f, 0.5f, 1.0f, 1.0f, 0.5f, 1.0f, 1.0f},
    {"negative hue", -0.2f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f},
    {"NaN hue", std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f},
    {"infinite hue", std::numeric_limits<float>::infinity(), 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f},
};

TEST(HsvToRgb, ConvertsByTable) {
    for (const HsvCase& c : kHsvCases) {
        // Names the failing row, since the rows share the checks below.
        SCOPED_TRACE(c.what);
        const Vector4 rgb = vantor::hsvToRgb(c.h, c.s, c.v, c.a);
        // The tolerance covers hues such as 1.25 / 6, which a float cannot hold exactly. Alpha is
        // copied without arithmetic, so it is compared exactly.
        EXPECT_NEAR(rgb.x, c.r, 1e-5f);
        EXPECT_NEAR(rgb.y, c.g, 1e-5f);
        EXPECT_NEAR(rgb.z, c.b, 1e-5f);
        EXPECT_EQ(rgb.w, c.a);
    }
}

TEST(HsvToRgb, HugeHueStaysInRange) {
    // 6e30 is finite but far outside int, so the sector has to be reduced modulo 6 before its
    // conversion. Which sector results depends on float rounding, hence checks on the range and
    // not on a colour.
    const Vector4 rgb = vantor::hsvToRgb(1e30f, 1.0f, 1.0f, 1.0f);
    for (float channel : {rgb.x, rgb.y, rgb.z}) {
        EXPECT_GE(channel, 0.0f);
        EXPECT_LE(channel, 1.0f);
    }
}

}  // namespace
