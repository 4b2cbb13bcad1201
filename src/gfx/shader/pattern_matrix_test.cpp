// The pattern texture matrix: ground positions shifted along the light, scaled and offset, with
// a light parallel to the ground handled and worked values checked by hand.
#include "gfx/shader/pattern_matrix.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gfx/shader/shader_state_manager.h"

namespace {

// The view the field's pattern map uses: from (0, 1000, 0) down to the origin, up +z.
void patternTestView(float view[16]) {
    const float eye[3] = {0.0f, 1000.0f, 0.0f};
    const float target[3] = {0.0f, 0.0f, 0.0f};
    const float up[3] = {0.0f, 0.0f, 1.0f};
    mgfx::makeLookAt(view, eye, target, up);
}

// (u, v) of a world point through the matrix.
void patternTestApply(const float m[16], float x, float y, float z, float& u, float& v) {
    u = x * m[0] + y * m[4] + z * m[8] + m[12];
    v = x * m[1] + y * m[5] + z * m[9] + m[13];
}

TEST(PatternMatrix, StraightDownScalesAndOffsetsGroundPositions) {
    float view[16];
    patternTestView(view);
    const float down[4] = {0.0f, -1.0f, 0.0f, 0.0f};
    float m[16];
    mgfx::makePatternTextureMatrix(m, down, view, 100.0f, 50.0f, 0.25f, 0.0f);
    struct Case {
        float x, y, z, u, v;
    };
    // The view maps world x to view -x and world z to view y; the projection mirrors both, so
    // u = x / 100 + 0.75 and v = -z / 50 + 0.5, whatever the height.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0.75f, 0.5f},
        {100.0f, 0.0f, 0.0f, 1.75f, 0.5f},
        {0.0f, 0.0f, 50.0f, 0.75f, -0.5f},
        {20.0f, 300.0f, -25.0f, 0.95f, 1.0f},
    };
    for (const Case& c : cases) {
        float u = 0.0f;
        float v = 0.0f;
        patternTestApply(m, c.x, c.y, c.z, u, v);
        EXPECT_NEAR(u, c.u, 1e-5f) << c.x << " " << c.y << " " << c.z;
        EXPECT_NEAR(v, c.v, 1e-5f) << c.x << " " << c.y << " " << c.z;
    }
}

TEST(PatternMatrix, ASlantedLightShiftsHigherPointsAlongIt) {
    float view[16];
    patternTestView(view);
    // Down and toward +x at 45 degrees: a point 10 up casts its pattern 10 further along +x.
    // The projection plane is the view's z = 0, 1000 above the ground: the shear of those 1000
    // moves every u by -1000.
    const float slant[4] = {1.0f, -1.0f, 0.0f, 0.0f};
    float m[16];
    mgfx::makePatternTextureMatrix(m, slant, view, 1.0f, 1.0f, -0.5f, -0.5f);
    float groundU = 0.0f;
    float groundV = 0.0f;
    float raisedU = 0.0f;
    float raisedV = 0.0f;
    patternTestApply(m, 3.0f, 0.0f, 4.0f, groundU, groundV);
    patternTestApply(m, -7.0f, 10.0f, 4.0f, raisedU, raisedV);
    EXPECT_NEAR(groundU, 3.0f - 1000.0f, 1e-3f);
    EXPECT_NEAR(groundV, -4.0f, 1e-4f);
    EXPECT_NEAR(raisedU, groundU, 1e-3f);
    EXPECT_NEAR(raisedV, groundV, 1e-4f);
}

TEST(PatternMatrix, ALightParallelToTheGroundOrAZeroAreaStaysFinite) {
    float view[16];
    patternTestView(view);
    const float flat[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (const float* direction : {flat, none}) {
        float m[16];
        mgfx::makePatternTextureMatrix(m, direction, view, 0.0f, 10.0f, 0.0f, 0.0f);
        for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(m[i])) << i;
        float u = 0.0f;
        float v = 0.0f;
        patternTestApply(m, 123.0f, 45.0f, 20.0f, u, v);
        EXPECT_FLOAT_EQ(u, 0.5f);  // width 0: the axis is scaled by 0
        EXPECT_NEAR(v, -1.5f, 1e-5f);
    }
}

}  // namespace
