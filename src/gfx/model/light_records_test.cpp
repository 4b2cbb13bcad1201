// Spot light cone terms and the light parameter block setters.
#include "gfx/model/light_records.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gfx/model/gfx_math.h"

namespace {

// Checks the cone terms against double-precision cosines, and that each parameter setter fills its
// own fields while the rest keep their values.
TEST(LightRecordsSpotCone, ScaleAndOffsetFromTheHalfAngles) {
    struct Case {
        float inner, outer;
    };
    // Inner 0.5 and outer 1.0: cos(0.5) < cos(0.25), so the scale is negative.
    const Case cases[] = {{0.5f, 1.0f}, {1.0f, 0.5f}, {0.2f, 2.4f}, {0.0f, 3.0f}};
    for (const Case& c : cases) {
        mgfx::S_SPOT_LIGHT light;
        light.setConeAngles(c.inner, c.outer);
        EXPECT_EQ(light.innerConeAngle, c.inner);
        EXPECT_EQ(light.outerConeAngle, c.outer);
        const double cosOuter = std::cos(c.outer / 2.0);
        const double scale = 1.0 / (cosOuter - std::cos(c.inner / 2.0));
        // The tolerance is relative to the scale, since the expected value uses std::cos while the
        // code under test uses fastCos.
        EXPECT_NEAR(light.coneScale, scale, 1e-3 * std::fabs(scale)) << c.inner << " " << c.outer;
        // Exact equality holds here because the same fastCos argument and product are computed
        // again.
        EXPECT_EQ(light.coneOffset, light.coneScale * mgfx::fastCos(c.outer * 0.5f));
        // Inner 1.0 and outer 0.5 give about 1 / (0.969 - 0.878), a positive scale near 11.
        EXPECT_EQ(light.coneScale < 0, c.inner < c.outer);
    }
}

TEST(LightRecordsParam, SetAndSetVectorFillTheirFields) {
    mgfx::S_LIGHT_PARAM param;
    const float colourA[3] = {0.1f, 0.2f, 0.3f};
    const float colourB[3] = {0.4f, 0.5f, 0.6f};
    // The r value comes last in the argument list, behind both scalars, so 3.0 lands in r and 7.0
    // and 8.0 in the fourth colour slots.
    param.set(1.0f, 2.0f, colourA, colourB, 7.0f, 8.0f, 3.0f);
    EXPECT_EQ(param.kind, 4);
    EXPECT_EQ(param.p, 1.0f);
    EXPECT_EQ(param.q, 2.0f);
    EXPECT_EQ(param.r, 3.0f);
    const float wantA[4] = {0.1f, 0.2f, 0.3f, 7.0f};
    const float wantB[4] = {0.4f, 0.5f, 0.6f, 8.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(param.colourA[i], wantA[i]);
        EXPECT_EQ(param.colourB[i], wantB[i]);
    }
    const float v[4] = {9, 10, 11, 12};
    param.setVector(2, 5.0f, 6.0f, v);
    EXPECT_EQ(param.kind, 2);
    EXPECT_EQ(param.p, 5.0f);
    EXPECT_EQ(param.q, 6.0f);
    EXPECT_EQ(param.r, 3.0f);  // kept
    for (int i = 0; i < 4; ++i) EXPECT_EQ(param.vector[i], v[i]);
    EXPECT_EQ(param.colourA[3], 7.0f);  // kept
}

}  // namespace
