// The shadow mappers' geometry toolkit: light views, hulls, their intersection points, growing a
// light-space box and the two projections.
#include "gfx/shader/shadow/shadow_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace shadow_geometry_test {

using mgfx::S_SHADOW_CAMERA_FRAME;
using mgfx::S_SHADOW_HULL;

float geoDot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

float geoPlane(const Vector4& plane, const Vector4& p) {
    return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}

Matrix4 geoBox(float cx, float cy, float cz, float hx, float hy, float hz) {
    return Matrix4{{hx, 0, 0, 0, 0, hy, 0, 0, 0, 0, hz, 0, cx, cy, cz, 1}};
}

// A viewer at the origin looking down +z with up +y: tan 1 both ways, near 1, far 10.
S_SHADOW_HULL geoForwardFrustum() {
    S_SHADOW_CAMERA_FRAME frame;
    mgfx::makeCameraFrame(frame, {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1});
    S_SHADOW_HULL hull;
    mgfx::makeFrustumHull(hull, frame, 1.0f, 10.0f, 1.0f, 1.0f);
    return hull;
}

// Sorted copy of points, for comparing point sets regardless of order.
std::vector<Vector4> geoSorted(const Vector4* points, std::uint32_t count) {
    std::vector<Vector4> v(points, points + count);
    std::sort(v.begin(), v.end(), [](const Vector4& a, const Vector4& b) {
        if (a.x != b.x) return a.x < b.x;
        if (a.y != b.y) return a.y < b.y;
        return a.z < b.z;
    });
    return v;
}

void geoExpectSamePoints(const Vector4* points, std::uint32_t count,
                         std::vector<Vector4> expected) {
    ASSERT_EQ(count, expected.size());
    const std::vector<Vector4> got = geoSorted(points, count);
    expected = geoSorted(expected.data(), static_cast<std::uint32_t>(expected.size()));
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-5f) << i;
        EXPECT_NEAR(got[i].z, expected[i].z, 1e-5f) << i;
    }
}

TEST(ShadowGeometry, LightViewUpSwitchesNearTheVertical) {
    struct Case {
        float y;
        bool switched;
    };
    const Case cases[] = {{1.0f, true},       {-1.0f, true},       {0.9988079f, true},
                          {1.0011921f, true}, {-0.9988079f, true}, {0.9988f, false},
                          {1.0012f, false},   {0.5f, false},       {0.0f, false},
                          {-1.0012f, false}};
    for (const Case& c : cases) {
        const Vector4 up = mgfx::shadowLightUp({0.0f, c.y, 0.0f, 0.0f});
        EXPECT_EQ(up.y, c.switched ? 0.0f : 1.0f) << c.y;
        EXPECT_EQ(up.z, c.switched ? 1.0f : 0.0f) << c.y;
    }

    // Straight down: up (0, 0, 1), so x stays x, y becomes world z and depth is -y.
    Matrix4 view;
    mgfx::makeLightView(view, {0, -1, 0, 0}, {3, 4, 5, 1});
    const float expected[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, -3, -5, 4, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(view.m[i], expected[i]) << i;
}

TEST(ShadowGeometry, LightViewIsOrthonormalAndCentredOnTheEye) {
    const Vector4 directions[] = {{0.6f, -0.8f, 0, 0}, {0, 0, 1, 0}, {-0.48f, 0.6f, 0.64f, 0}};
    const Vector4 eye{10, -2, 7, 1};
    for (const Vector4& l : directions) {
        Matrix4 view;
        mgfx::makeLightView(view, l, eye);
        const Vector4 x{view.m[0], view.m[4], view.m[8], 0};
        const Vector4 y{view.m[1], view.m[5], view.m[9], 0};
        EXPECT_NEAR(geoDot(x, x), 1.0f, 1e-5f);
        EXPECT_NEAR(geoDot(y, y), 1.0f, 1e-5f);
        EXPECT_NEAR(geoDot(x, y), 0.0f, 1e-5f);
        EXPECT_NEAR(geoDot(x, l), 0.0f, 1e-5f);
        EXPECT_NEAR(geoDot(y, l), 0.0f, 1e-5f);
        const Vector4 atEye = view.transform(eye);
        EXPECT_NEAR(atEye.x, 0.0f, 1e-4f);
        EXPECT_NEAR(atEye.y, 0.0f, 1e-4f);
        EXPECT_NEAR(atEye.z, 0.0f, 1e-4f);
        // One step along the light is one unit of depth.
        const Vector4 ahead = view.transform({eye.x + l.x, eye.y + l.y, eye.z + l.z, 1});
        EXPECT_NEAR(ahead.z, 1.0f, 1e-4f);
    }
}

TEST(ShadowGeometry, FrustumCornersLieInsideAllPlanes) {
    struct Case {
        Vector4 dir, up, eye;
        float nearZ, farZ, tanX, tanY;
    };
    const Case cases[] = {
        {{0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, 1.0f, 10.0f, 1.0f, 1.0f},
        {{0.6f, 0, -0.8f, 0}, {0, 1, 0, 0}, {5, 2, -3, 1}, 0.5f, 300.0f, 0.7f, 0.4f},
        {{0, -0.6f, 0.8f, 0}, {0, 1, 0, 0}, {-40, 12, 8, 1}, 2.0f, 50.0f, 1.7f, 0.9f},
    };
    for (const Case& c : cases) {
        S_SHADOW_CAMERA_FRAME frame;
        mgfx::makeCameraFrame(frame, c.dir, c.up, c.eye);
        S_SHADOW_HULL hull;
        mgfx::makeFrustumHull(hull, frame, c.nearZ, c.farZ, c.tanX, c.tanY);
        EXPECT_EQ(hull.planeMask, 63u);
        EXPECT_EQ(hull.edgeMask, 4095u);
        EXPECT_EQ(hull.cornerMask, 255u);
        const float tolerance = 1e-5f * c.farZ;
        for (int i = 0; i < 8; ++i) {
            for (int k = 0; k < 6; ++k) {
                EXPECT_GE(geoPlane(hull.planes[k], hull.corners[i]), -tolerance)
                    << "corner " << i << " plane " << k;
            }
        }
        // The far, top, right corner, and a point behind the eye outside the near plane.
        const Vector4 far7{c.eye.x + frame.dir.x * c.farZ + frame.up.x * c.farZ * c.tanY +
                               frame.right.x * c.farZ * c.tanX,
                           c.eye.y + frame.dir.y * c.farZ + frame.up.y * c.farZ * c.tanY +
                               frame.right.y * c.farZ * c.tanX,
                           c.eye.z + frame.dir.z * c.farZ + frame.up.z * c.farZ * c.tanY +
                               frame.right.z * c.farZ * c.tanX,
                           1};
        EXPECT_NEAR(hull.corners[7].x, far7.x, tolerance);
        EXPECT_NEAR(hull.corners[7].y, far7.y, tolerance);
        EXPECT_NEAR(hull.corners[7].z, far7.z, tolerance);
        const Vector4 behind{c.eye.x - frame.dir.x, c.eye.y - frame.dir.y, c.eye.z - frame.dir.z,
                             1};
        EXPECT_LT(geoPlane(hull.planes[4], behind), 0.0f);
    }
}

TEST(ShadowGeometry, FrustumPlanesOrderedSidesThenNearAndFar) {
    const S_SHADOW_HULL hull = geoForwardFrustum();
    // Just outside each plane in turn: -x, +x, -y, +y sides at z 5, then before near, past far.
    const Vector4 outside[6] = {{-5.1f, 0, 5, 1}, {5.1f, 0, 5, 1}, {0, -5.1f, 5, 1},
                                {0, 5.1f, 5, 1},  {0, 0, 0.9f, 1}, {0, 0, 10.1f, 1}};
    for (int k = 0; k < 6; ++k) {
        for (int j = 0; j < 6; ++j) {
            if (j == k) {
                EXPECT_LT(geoPlane(hull.planes[j], outside[k]), 0.0f) << k;
            } else {
                EXPECT_GE(geoPlane(hull.planes[j], outside[k]), 0.0f) << k << " " << j;
            }
        }
    }
}

TEST(ShadowGeometry, BoxHullCornersAndFaces) {
    // Rows: x half-axis 2, y half-axis 1 turned into z, z half-axis 3 turned into -y.
    const Matrix4 box{{2, 0, 0, 0, 0, 0, 1, 0, 0, -3, 0, 0, 10, 20, 30, 1}};
    S_SHADOW_HULL hull;
    mgfx::makeBoxHull(hull, box);
    // Corner 0 takes every minus side, 7 every plus side, bit 2 the first row.
    const Vector4 expectedCorners[8] = {{8, 23, 29, 1},  {8, 17, 29, 1},  {8, 23, 31, 1},
                                        {8, 17, 31, 1},  {12, 23, 29, 1}, {12, 17, 29, 1},
                                        {12, 23, 31, 1}, {12, 17, 31, 1}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(hull.corners[i].x, expectedCorners[i].x) << i;
        EXPECT_FLOAT_EQ(hull.corners[i].y, expectedCorners[i].y) << i;
        EXPECT_FLOAT_EQ(hull.corners[i].z, expectedCorners[i].z) << i;
        EXPECT_FLOAT_EQ(hull.corners[i].w, 1.0f) << i;
    }
    // Planes: minus then plus face of each row, unit normals.
    const Vector4 expectedPlanes[6] = {{1, 0, 0, -8},  {-1, 0, 0, 12}, {0, 0, 1, -29},
                                       {0, 0, -1, 31}, {0, -1, 0, 23}, {0, 1, 0, -17}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(hull.planes[k].x, expectedPlanes[k].x, 1e-6f) << k;
        EXPECT_NEAR(hull.planes[k].y, expectedPlanes[k].y, 1e-6f) << k;
        EXPECT_NEAR(hull.planes[k].z, expectedPlanes[k].z, 1e-6f) << k;
        EXPECT_NEAR(hull.planes[k].w, expectedPlanes[k].w, 1e-5f) << k;
    }
}

TEST(ShadowGeometry, ClippingInsideOutsideAndAcross) {
    const S_SHADOW_HULL frustum = geoForwardFrustum();
    Vector4 points[S_SHADOW_HULL::kMaxPoints];
    S_SHADOW_HULL box;

    // Wholly inside: exactly the box's corners, in either order of the arguments.
    mgfx::makeBoxHull(box, geoBox(0, 0, 5, 1, 1, 1));
    std::vector<Vector4> corners(box.corners, box.corners + 8);
    geoExpectSamePoints(points, mgfx::clipHullByHull(box, frustum, points), corners);
    geoExpectSamePoints(points, mgfx::clipHullByHull(frustum, box, points), corners);

    // The frustum wholly inside a large box: the frustum's corners.
    mgfx::makeBoxHull(box, geoBox(0, 0, 0, 100, 100, 100));
    geoExpectSamePoints(points, mgfx::clipHullByHull(box, frustum, points),
                        std::vector<Vector4>(frustum.corners, frustum.corners + 8));

    // Wholly outside: behind the eye, and beside the frustum.
    mgfx::makeBoxHull(box, geoBox(0, 0, -5, 1, 1, 1));
    EXPECT_EQ(mgfx::clipHullByHull(box, frustum, points), 0u);
    mgfx::makeBoxHull(box, geoBox(20, 0, 5, 1, 1, 1));
    EXPECT_EQ(mgfx::clipHullByHull(frustum, box, points), 0u);

    // Across the near plane: the far corners and where the box's depth edges cross z = 1.
    mgfx::makeBoxHull(box, geoBox(0, 0, 1, 0.5f, 0.5f, 1));
    geoExpectSamePoints(points, mgfx::clipHullByHull(box, frustum, points),
                        {{-0.5f, -0.5f, 2, 1},
                         {-0.5f, 0.5f, 2, 1},
                         {0.5f, -0.5f, 2, 1},
                         {0.5f, 0.5f, 2, 1},
                         {-0.5f, -0.5f, 1, 1},
                         {-0.5f, 0.5f, 1, 1},
                         {0.5f, -0.5f, 1, 1},
                         {0.5f, 0.5f, 1, 1}});

    // A box inside another, touching its corner: the outer corner on the inner box and the inner
    // box's corners, with no crossings added.
    S_SHADOW_HULL inner;
    mgfx::makeBoxHull(box, geoBox(0, 0, 0, 1, 1, 1));
    mgfx::makeBoxHull(inner, geoBox(0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f));
    std::vector<Vector4> touching(inner.corners, inner.corners + 8);
    touching.push_back({1, 1, 1, 1});
    geoExpectSamePoints(points, mgfx::clipHullByHull(box, inner, points), touching);

    // Two boxes overlapping in x: the intersection box [0, 1] x [-1, 1] x [-1, 1].
    S_SHADOW_HULL other;
    mgfx::makeBoxHull(box, geoBox(0, 0, 0, 1, 1, 1));
    mgfx::makeBoxHull(other, geoBox(1, 0, 0, 1, 3, 3));
    geoExpectSamePoints(points, mgfx::clipHullByHull(box, other, points),
                        {{1, -1, -1, 1},
                         {1, -1, 1, 1},
                         {1, 1, -1, 1},
                         {1, 1, 1, 1},
                         {0, -1, -1, 1},
                         {0, -1, 1, 1},
                         {0, 1, -1, 1},
                         {0, 1, 1, 1}});
}

TEST(ShadowGeometry, ClippingStopsAtTheMaximumPoints) {
    // Both hulls: the corners of [-1, 1]^3 with all six planes x + y + z >= 0, so each hull has
    // four corners inside the other and six edges crossing each of the other's planes: 80
    // points in all.
    S_SHADOW_HULL hull;
    mgfx::makeBoxHull(hull, geoBox(0, 0, 0, 1, 1, 1));
    for (Vector4& plane : hull.planes) plane = {1, 1, 1, 0};
    Vector4 points[S_SHADOW_HULL::kMaxPoints + 8];
    const Vector4 sentinel{-7, -7, -7, -7};
    for (Vector4& p : points) p = sentinel;
    EXPECT_EQ(mgfx::clipHullByHull(hull, hull, points), S_SHADOW_HULL::kMaxPoints);
    for (std::uint32_t i = 0; i < S_SHADOW_HULL::kMaxPoints; ++i) {
        EXPECT_GE(points[i].x + points[i].y + points[i].z, 0.0f) << i;
    }
    for (std::uint32_t i = S_SHADOW_HULL::kMaxPoints; i < S_SHADOW_HULL::kMaxPoints + 8; ++i) {
        EXPECT_EQ(points[i].x, sentinel.x) << i;
    }

    // Disabled planes and edges take no part: with one plane each, 4 + 4 corners and 6 + 6
    // crossings; without edges, the corners only.
    S_SHADOW_HULL fewer = hull;
    fewer.planeMask = 1;
    EXPECT_EQ(mgfx::clipHullByHull(fewer, fewer, points), 20u);
    fewer.edgeMask = 0;
    EXPECT_EQ(mgfx::clipHullByHull(fewer, fewer, points), 8u);
}

TEST(ShadowGeometry, GrowBoxTransformsAndWidens) {
    Vector4 lo{3.3e33f, 3.3e33f, 3.3e33f, 0};
    Vector4 hi{-3.3e33f, -3.3e33f, -3.3e33f, 0};
    const Matrix4 move{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1}};
    const Vector4 points[3] = {{1, -2, 3, 1}, {-4, 5, 0, 1}, {2, 2, -6, 1}};
    mgfx::growBox(lo, hi, points, 3, move);
    EXPECT_FLOAT_EQ(lo.x, 6);
    EXPECT_FLOAT_EQ(lo.y, 18);
    EXPECT_FLOAT_EQ(lo.z, 24);
    EXPECT_FLOAT_EQ(hi.x, 12);
    EXPECT_FLOAT_EQ(hi.y, 25);
    EXPECT_FLOAT_EQ(hi.z, 33);
    EXPECT_EQ(lo.w, 1.0f);
    EXPECT_EQ(hi.w, 1.0f);
    // Nothing added keeps the box.
    mgfx::growBox(lo, hi, points, 0, move);
    EXPECT_FLOAT_EQ(hi.y, 25);
}

TEST(ShadowGeometry, OrthoMirrorsXAndRejectsDegenerateSizes) {
    Matrix4 m;
    ASSERT_TRUE(mgfx::makeOrtho(m, 2.0f, 4.0f, 1.0f, 5.0f));
    const float expected[16] = {-0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.25f, 0, 0, 0, -0.25f, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m.m[i], expected[i]) << i;

    // A depth range too small to divide by becomes 0.01.
    ASSERT_TRUE(mgfx::makeOrtho(m, 1.0f, 1.0f, 3.0f, 3.00001f));
    EXPECT_FLOAT_EQ(m.m[10], 100.0f);
    EXPECT_FLOAT_EQ(m.m[14], -300.0f);

    struct Case {
        float halfWidth, halfHeight;
    };
    const Case degenerate[] = {{0.0f, 1.0f}, {1.0f, 0.0f}, {1.1920929e-05f, 1.0f}, {1.0f, -1e-6f}};
    for (const Case& c : degenerate) {
        Matrix4 untouched{{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}};
        EXPECT_FALSE(mgfx::makeOrtho(untouched, c.halfWidth, c.halfHeight, 1.0f, 5.0f));
        for (float v : untouched.m) EXPECT_EQ(v, 9.0f);
    }
}

TEST(ShadowGeometry, PerspectiveMapsNearToZeroAndFarToOne) {
    Matrix4 m;
    mgfx::makePerspective(m, 0.5f, 0.25f, 2.0f, 10.0f);
    EXPECT_FLOAT_EQ(m.m[0], -2.0f);
    EXPECT_FLOAT_EQ(m.m[5], 4.0f);
    EXPECT_FLOAT_EQ(m.m[11], 1.0f);
    EXPECT_FLOAT_EQ(m.m[15], 0.0f);
    // The right edge of the cone at the near plane and the top edge at the far plane.
    const Vector4 nearRight = m.transform({1.0f, 0.0f, 2.0f, 1.0f});
    EXPECT_FLOAT_EQ(nearRight.x / nearRight.w, -1.0f);
    EXPECT_NEAR(nearRight.z / nearRight.w, 0.0f, 1e-6f);
    const Vector4 farTop = m.transform({0.0f, 2.5f, 10.0f, 1.0f});
    EXPECT_FLOAT_EQ(farTop.y / farTop.w, 1.0f);
    EXPECT_FLOAT_EQ(farTop.z / farTop.w, 1.0f);
}

}  // namespace shadow_geometry_test
