// Frustum planes from a camera and the oriented-box test: each side, rotation, reversed depth,
// unit planes and input that must never cull.
#include "gfx/collision/shape/frustum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "gfx/model/camera.h"

namespace {

constexpr float kFrustumTestPi = 3.14159265f;

// Eye (0, 0, 10) looking at the origin; 90 degrees vertically, aspect 2, near 1, far 100. At
// view depth t the visible half height is t and the half width 2t.
mgfx::CFrustum frustumOfTestCamera(bool reversed, std::uint32_t option) {
    mgfx::CCamera camera;
    if (reversed) camera.flags |= mgfx::S_CAMERA::kReversedDepth;
    const float eye[4] = {0, 0, 10, 1};
    const float target[4] = {0, 0, 0, 1};
    camera.setup(eye, target, mgfx::getDefaultUpVector(), 0.0f, kFrustumTestPi / 2, 1.0f, 100.0f,
                 2.0f, 1.0f);
    mgfx::CFrustum frustum;
    frustum.setFromMatrix(camera.viewProjection,
                          (camera.flags & mgfx::S_CAMERA::kReversedDepth) != 0, option);
    return frustum;
}

mgfx::SCollisionBox frustumTestBox(float x, float y, float z, float hx, float hy, float hz) {
    mgfx::SCollisionBox box;
    const Vector4 rows[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    box.set(Vector4{x, y, z, 1}, rows, Vector4{hx, hy, hz, 0});
    return box;
}

struct FrustumBoxCase {
    const char* name;
    mgfx::SCollisionBox box;
    bool inside;
};

std::vector<FrustumBoxCase> frustumBoxCases() {
    // A long thin box along y at x = 21, depth 10 (edge x = 20): its own axes decide.
    mgfx::SCollisionBox turned = frustumTestBox(21, 0, 0, 1.5f, 0.1f, 0.1f);
    const Vector4 rows[3] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}};
    turned.set(turned.centre, rows, turned.halfExtents);
    return {
        {"centre", frustumTestBox(0, 0, 0, 1, 1, 1), true},
        {"behind the eye", frustumTestBox(0, 0, 12, 0.5f, 0.5f, 0.5f), false},
        {"between eye and near plane", frustumTestBox(0, 0, 9.5f, 0.1f, 0.1f, 0.1f), false},
        {"reaching the near plane", frustumTestBox(0, 0, 9.5f, 0.1f, 0.1f, 0.6f), true},
        {"beyond the far plane", frustumTestBox(0, 0, -91, 0.5f, 0.5f, 0.5f), false},
        {"reaching the far plane", frustumTestBox(0, 0, -90.4f, 0.5f, 0.5f, 0.5f), true},
        {"right of the right plane", frustumTestBox(21, 0, 0, 0.5f, 0.5f, 0.1f), false},
        {"straddling the right plane", frustumTestBox(20.4f, 0, 0, 0.5f, 0.5f, 0.1f), true},
        {"left of the left plane", frustumTestBox(-21, 0, 0, 0.5f, 0.5f, 0.1f), false},
        {"above the top plane", frustumTestBox(0, 11, 0, 0.5f, 0.5f, 0.1f), false},
        {"straddling the top plane", frustumTestBox(0, 10.4f, 0, 0.5f, 0.5f, 0.1f), true},
        {"below the bottom plane", frustumTestBox(0, -11, 0, 0.5f, 0.5f, 0.1f), false},
        {"long along x, reaching in", frustumTestBox(21, 0, 0, 1.5f, 0.1f, 0.1f), true},
        {"same box turned along y", turned, false},
        {"negative half extents count as their size",
         frustumTestBox(20.4f, 0, 0, -0.5f, -0.5f, -0.5f), true},
    };
}

TEST(FrustumTest, BoxesAgainstEverySideWithEitherDepthAndScale) {
    for (bool reversed : {false, true}) {
        for (std::uint32_t option : {0u, mgfx::CFrustum::kNormalize}) {
            const mgfx::CFrustum frustum = frustumOfTestCamera(reversed, option);
            for (const FrustumBoxCase& c : frustumBoxCases()) {
                EXPECT_EQ(frustum.intersectsShape(c.box), c.inside)
                    << c.name << " reversed " << reversed << " option " << option;
            }
        }
    }
}

TEST(FrustumTest, NearAndFarFollowTheDepthDirection) {
    for (bool reversed : {false, true}) {
        const mgfx::CFrustum frustum = frustumOfTestCamera(reversed, mgfx::CFrustum::kNormalize);
        // Unit planes: the near plane faces away from the eye at z = 9, the far one at z = -90.
        const mgfx::SFrustumPlane& nearPlane = frustum.plane(mgfx::CFrustum::kNear);
        const mgfx::SFrustumPlane& farPlane = frustum.plane(mgfx::CFrustum::kFar);
        EXPECT_NEAR(nearPlane.normal[2], -1.0f, 1e-5f) << reversed;
        EXPECT_NEAR(nearPlane.d, 9.0f, 1e-3f) << reversed;
        EXPECT_EQ(nearPlane.signBits, 4u) << reversed;
        EXPECT_NEAR(farPlane.normal[2], 1.0f, 1e-5f) << reversed;
        EXPECT_NEAR(farPlane.d, 90.0f, 1e-2f) << reversed;
        EXPECT_EQ(farPlane.signBits, 0u) << reversed;
        for (std::uint32_t i = 0; i < mgfx::CFrustum::kPlaneCount; ++i) {
            const float* n = frustum.plane(i).normal;
            EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0f, 1e-5f) << i;
        }
        // The right plane leans back toward +x: normal (-x, 0, -z) inward.
        EXPECT_EQ(frustum.plane(mgfx::CFrustum::kRight).signBits, 5u) << reversed;
        EXPECT_EQ(frustum.plane(mgfx::CFrustum::kLeft).signBits, 4u) << reversed;
    }
}

TEST(FrustumTest, UnusableInputNeverCulls) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const mgfx::CFrustum frustum = frustumOfTestCamera(false, mgfx::CFrustum::kNormalize);
    EXPECT_TRUE(frustum.intersectsShape(frustumTestBox(nan, 0, 0, 1, 1, 1)));
    EXPECT_TRUE(frustum.intersectsShape(frustumTestBox(0, 0, 0, nan, 1, 1)));

    // A zero matrix: zero planes are kept as they are (no division by zero) and cull nothing.
    const float zero[16] = {};
    mgfx::CFrustum flat;
    flat.setFromMatrix(zero, false, mgfx::CFrustum::kNormalize);
    for (std::uint32_t i = 0; i < mgfx::CFrustum::kPlaneCount; ++i) {
        EXPECT_EQ(flat.plane(i).normal[0], 0.0f);
        EXPECT_EQ(flat.plane(i).d, 0.0f);
    }
    EXPECT_TRUE(flat.intersectsShape(frustumTestBox(500, 0, 0, 1, 1, 1)));
}

}  // namespace
