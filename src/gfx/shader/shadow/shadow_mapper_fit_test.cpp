// The base mapper's light-space fitting: the fit to the frame's boxes, the per-object
// callbacks and the light projection, for directional, point and spot lights.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "gfx/shader/shadow/shadow_mapper.h"

namespace shadow_mapper_fit_test {

using mgfx::CShadowMapper;
using mgfx::ShadowObjectCallback;

Matrix4 fitBox(float cx, float cy, float cz, float hx, float hy, float hz) {
    return Matrix4{{hx, 0, 0, 0, 0, hy, 0, 0, 0, 0, hz, 0, cx, cy, cz, 1}};
}

const Matrix4 kFitSentinel{{7, 1, 2, 3, 4, 7, 5, 6, 8, 9, 7, 1, 2, 3, 4, 7}};

void fitExpectMatrix(const Matrix4& got, const Matrix4& expected) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i], expected.m[i], 1e-5f) << i;
}

// Clip-space x, y, z after the divide.
Vector4 fitProject(const Matrix4& m, float x, float y, float z) {
    const Vector4 p = m.transform({x, y, z, 1.0f});
    return {p.x / p.w, p.y / p.w, p.z / p.w, 1.0f};
}

void fitExpectProjects(const Matrix4& m, Vector4 world, Vector4 clip) {
    const Vector4 p = fitProject(m, world.x, world.y, world.z);
    EXPECT_NEAR(p.x, clip.x, 1e-4f);
    EXPECT_NEAR(p.y, clip.y, 1e-4f);
    EXPECT_NEAR(p.z, clip.z, 1e-4f);
}

// A viewer at the origin looking down +z (tangents 1, near 1, far 100); the light as each test
// sets it.
class ShadowMapperFit : public ::testing::Test {
protected:
    ShadowMapperFit() : mapper(nullptr, nullptr) {
        mgfx::S_CAMERA& c = mapper.viewCamera;
        c.eye[0] = c.eye[1] = c.eye[2] = 0.0f;
        c.target[0] = 0.0f;
        c.target[1] = 0.0f;
        c.target[2] = 10.0f;
        c.up[0] = 0.0f;
        c.up[1] = 1.0f;
        c.up[2] = 0.0f;
        c.fovY = 1.5707964f;
        c.aspect = 1.0f;
        c.nearDistance = 1.0f;
        c.farDistance = 100.0f;
        for (int i = 0; i < 16; ++i) c.view[i] = static_cast<float>(i + 1);
        mapper.boxArray = boxes;
        mapper.boxCapacity = 8;
    }

    void setLight(std::int32_t kind, Vector4 a, Vector4 b = {0, -1, 0, 0}) {
        mapper.lightKind = kind;
        mapper.lightVectorA = a;
        mapper.lightVectorB = b;
    }

    bool fit(std::initializer_list<Matrix4> list) {
        EXPECT_TRUE(mapper.resetBounds());
        mapper.boxCount = 0;
        for (const Matrix4& box : list) boxes[mapper.boxCount++] = box;
        const bool result = mapper.fitToBoxes();
        EXPECT_EQ(mapper.boxCount, 0u);
        return result;
    }

    std::uint32_t call(ShadowObjectCallback callback, const Matrix4& box) {
        return (mapper.*callback)(box);
    }

    CShadowMapper mapper;
    Matrix4 boxes[8] = {};
};

// Light straight down from the viewer's eye: light x = world x, light y = world z, depth = -y.
TEST_F(ShadowMapperFit, NoBoxesKeepsProjectionAndRenderMask) {
    const Vector4 lights[3] = {{0, -1, 0, 0}, {0, 10, 20, 1}, {0, 10, 20, 1}};
    for (std::int32_t kind = 1; kind <= 3; ++kind) {
        setLight(kind, lights[kind - 1]);
        mapper.lightRange = 50.0f;
        mapper.lightConeAngle = 0.5f;
        mapper.lightViewProjection = kFitSentinel;
        mapper.renderMask = 1;
        EXPECT_FALSE(fit({})) << kind;
        EXPECT_EQ(mapper.getAccumulateCallback(kind, nullptr, 0), nullptr) << kind;
        fitExpectMatrix(mapper.lightViewProjection, kFitSentinel);
        EXPECT_EQ(mapper.renderMask, 1u) << kind;
        // Boxes the viewer cannot see count as none.
        EXPECT_FALSE(fit({fitBox(0, 0, -50, 1, 1, 1), fitBox(500, 0, 20, 1, 1, 1)})) << kind;
        EXPECT_EQ(mapper.getAccumulateCallback(kind, nullptr, 0), nullptr) << kind;
    }
}

TEST_F(ShadowMapperFit, CallbacksByKindAndResetByKind) {
    EXPECT_EQ(mapper.getTestCallback(1), &CShadowMapper::testDirectional);
    EXPECT_EQ(mapper.getTestCallback(2), &CShadowMapper::testPoint);
    EXPECT_EQ(mapper.getTestCallback(3), &CShadowMapper::testSpot);
    EXPECT_EQ(mapper.getTestCallback(0), nullptr);
    EXPECT_EQ(mapper.getTestCallback(4), nullptr);

    setLight(1, {0, -1, 0, 0});
    ASSERT_TRUE(fit({fitBox(0, 0, 20, 2, 2, 2)}));
    EXPECT_EQ(mapper.getAccumulateCallback(1, nullptr, 0), &CShadowMapper::accumulateDirectional);
    EXPECT_EQ(mapper.getAccumulateCallback(2, nullptr, 0), nullptr);
    EXPECT_EQ(mapper.getAccumulateCallback(5, nullptr, 0), nullptr);

    // Another light kind resets nothing.
    mapper.lightKind = 4;
    EXPECT_FALSE(mapper.resetBounds());
    EXPECT_TRUE(mapper.directionalBounds.fitValid);
    mapper.lightKind = 1;
    EXPECT_TRUE(mapper.resetBounds());
    EXPECT_FALSE(mapper.directionalBounds.fitValid);
    EXPECT_EQ(mapper.directionalBounds.fitMin.x, 3.3e33f);
    EXPECT_EQ(mapper.directionalBounds.accMax.z, -3.3e33f);
    EXPECT_EQ(mapper.directionalBounds.accMax.w, 1.0f);
}

TEST_F(ShadowMapperFit, DirectionalFitCoversWhatTheViewerSeesOfTheBoxes) {
    setLight(1, {0, -1, 0, 0});
    // One box in view, one behind the eye.
    ASSERT_TRUE(fit({fitBox(0, 0, 20, 2, 2, 2), fitBox(0, 0, -50, 1, 1, 1)}));
    const auto& b = mapper.directionalBounds;
    EXPECT_TRUE(b.fitValid);
    EXPECT_NEAR(b.fitMin.x, -2, 1e-4f);
    EXPECT_NEAR(b.fitMin.y, 18, 1e-4f);
    EXPECT_NEAR(b.fitMin.z, -2, 1e-4f);
    EXPECT_NEAR(b.fitMax.x, 2, 1e-4f);
    EXPECT_NEAR(b.fitMax.y, 22, 1e-4f);
    EXPECT_NEAR(b.fitMax.z, 2, 1e-4f);
    const Matrix4 down{{1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1}};
    fitExpectMatrix(b.lightFrame, down);
    fitExpectMatrix(mapper.lightView, down);

    // A box across the near plane counts only from the near plane on (world z 1 to 1.5).
    ASSERT_TRUE(fit({fitBox(0, 0, 0.5f, 0.25f, 0.25f, 1)}));
    EXPECT_NEAR(b.fitMin.y, 1.0f, 1e-4f);
    EXPECT_NEAR(b.fitMax.y, 1.5f, 1e-4f);
}

TEST_F(ShadowMapperFit, DirectionalCallbacksAcceptOnlyObjectsMeetingTheFit) {
    setLight(1, {0, -1, 0, 0});
    struct Case {
        const char* what;
        Matrix4 box;
        bool accepted;
        float depth;
    };
    const Case cases[] = {
        {"above the fit", fitBox(0, 10, 20, 1, 1, 1), true, -11.0f},
        {"entirely beyond the far side", fitBox(0, -10, 20, 1, 1, 1), false, 0.0f},
        {"starting at the far side", fitBox(0, -3, 20, 1, 1, 1), false, 0.0f},
        {"beside in x", fitBox(10, 0, 20, 1, 1, 1), false, 0.0f},
        {"touching in x", fitBox(3, 0, 20, 1, 1, 1), false, 0.0f},
        {"overlapping in x", fitBox(2.9f, 0, 20, 1, 1, 1), true, -1.0f},
        {"beside in light y", fitBox(0, 0, 30, 1, 1, 1), false, 0.0f},
        // Turned 45 degrees about y: reaches 2 in x, so it meets the fit.
        {"turned", Matrix4{{1, 0, 1, 0, 0, 1, 0, 0, -1, 0, 1, 0, 3.5f, 0, 20, 1}}, true, -1.0f},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(fit({fitBox(0, 0, 20, 2, 2, 2)}));
        const auto& b = mapper.directionalBounds;
        mapper.lastDepth = 123.0f;
        EXPECT_EQ(call(mapper.getTestCallback(1), c.box), c.accepted ? 1u : 0u) << c.what;
        EXPECT_FALSE(b.accValid) << c.what;
        EXPECT_EQ(b.accMin.x, 3.3e33f) << c.what;
        ShadowObjectCallback accumulate = mapper.getAccumulateCallback(1, nullptr, 1);
        ASSERT_NE(accumulate, nullptr);
        mapper.lastDepth = 123.0f;
        EXPECT_EQ(call(accumulate, c.box), c.accepted ? 1u : 0u) << c.what;
        EXPECT_EQ(b.accValid, c.accepted) << c.what;
        if (c.accepted) {
            EXPECT_NEAR(mapper.lastDepth, c.depth, 1e-4f) << c.what;
            EXPECT_NEAR(b.accMin.z, c.depth, 1e-4f) << c.what;
        } else {
            EXPECT_EQ(mapper.lastDepth, 123.0f) << c.what;
            EXPECT_EQ(b.accMin.x, 3.3e33f) << c.what;
        }
    }

    // Accepted objects grow the box together.
    ASSERT_TRUE(fit({fitBox(0, 0, 20, 2, 2, 2)}));
    ShadowObjectCallback accumulate = mapper.getAccumulateCallback(1, nullptr, 2);
    EXPECT_EQ(call(accumulate, fitBox(0, 10, 20, 1, 1, 1)), 1u);
    EXPECT_EQ(call(accumulate, fitBox(2.5f, -1, 21.5f, 1, 2, 1)), 1u);
    const auto& b = mapper.directionalBounds;
    EXPECT_NEAR(b.accMin.x, -1, 1e-4f);
    EXPECT_NEAR(b.accMin.y, 19, 1e-4f);
    EXPECT_NEAR(b.accMin.z, -11, 1e-4f);
    EXPECT_NEAR(b.accMax.x, 3.5f, 1e-4f);
    EXPECT_NEAR(b.accMax.y, 22.5f, 1e-4f);
    EXPECT_NEAR(b.accMax.z, 3, 1e-4f);
    EXPECT_NEAR(mapper.lastDepth, -1, 1e-4f);
}

TEST_F(ShadowMapperFit, DirectionalFinishFitsTheOrthoAroundTheAccumulatedObjects) {
    setLight(1, {0, -1, 0, 0});
    ASSERT_TRUE(fit({fitBox(0, 0, 20, 2, 2, 2)}));
    ASSERT_EQ(call(mapper.getAccumulateCallback(1, nullptr, 1), fitBox(0, 10, 20, 1, 1, 1)), 1u);
    mapper.depthRowsDirty = 0;
    mapper.finishFit();
    EXPECT_EQ(mapper.renderMask, 1u);
    EXPECT_EQ(mapper.depthRowsDirty, 1u);
    // x and y from the overlap of fit and objects, depth from the objects (-11 to -9).
    fitExpectProjects(mapper.lightViewProjection, {1, 11, 19, 1}, {-1, -1, 0, 1});
    fitExpectProjects(mapper.lightViewProjection, {-1, 9, 21, 1}, {1, 1, 1, 1});
    EXPECT_NEAR(mapper.directionalBounds.depthSpan, 2.0f, 1e-4f);
    EXPECT_NEAR(mapper.depthRow0.z, -2.0f, 1e-4f);
    EXPECT_NEAR(mapper.depthRow0.w, 11.0f, 1e-4f);
    EXPECT_EQ(mapper.depthRow1.w, 1.0f);
    // The light view is moved to the centre of the box.
    EXPECT_NEAR(mapper.lightView.m[13], -20.0f, 1e-4f);

    // Fitted but nothing accumulated: the fit box itself, and nothing to draw.
    ASSERT_TRUE(fit({fitBox(0, 0, 20, 2, 2, 2)}));
    mapper.finishFit();
    EXPECT_EQ(mapper.renderMask, 0u);
    fitExpectProjects(mapper.lightViewProjection, {2, 2, 18, 1}, {-1, -1, 0, 1});
    fitExpectProjects(mapper.lightViewProjection, {-2, -2, 22, 1}, {1, 1, 1, 1});
}

TEST_F(ShadowMapperFit, DirectionalWithoutFitTakesTheViewersView) {
    setLight(1, {0, -1, 0, 0});
    mapper.renderMask = 1;
    EXPECT_FALSE(fit({fitBox(0, 0, -50, 1, 1, 1)}));
    mapper.finishFit();
    EXPECT_EQ(mapper.renderMask, 0u);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(mapper.lightViewProjection.m[i], i + 1.0f) << i;
    EXPECT_EQ(mapper.lightViewProjection.m[15], 200.0f);
}

TEST_F(ShadowMapperFit, DirectionalDegenerateBoxKeepsTheProjection) {
    setLight(1, {0, -1, 0, 0});
    struct Case {
        const char* what;
        Matrix4 box;
    };
    const Case cases[] = {{"flat in depth", fitBox(0, 0, 20, 2, 0, 2)},
                          {"no width", fitBox(0, 0, 20, 0, 2, 2)},
                          {"no height", fitBox(0, 0, 20, 2, 2, 0)}};
    for (const Case& c : cases) {
        ASSERT_TRUE(fit({c.box})) << c.what;
        mapper.lightViewProjection = kFitSentinel;
        mapper.finishFit();
        fitExpectMatrix(mapper.lightViewProjection, kFitSentinel);
        EXPECT_EQ(mapper.renderMask, 0u) << c.what;
    }
}

// Point light above the boxes. A thin upright box first, so that the sphere the light aims at
// is centred on it; light space is then (x, z - 20, 10 - y).
TEST_F(ShadowMapperFit, PointFitTangentsNearAndRange) {
    const Matrix4 upright = fitBox(0, 0, 20, 0, 2, 0);
    const Matrix4 cube = fitBox(0, 0, 20, 1, 1, 1);
    struct Case {
        float range;
        bool valid;
        float tangent, nearZ, farZ;
    };
    const Case cases[] = {{50.0f, true, 1.0f / 9.0f, 8.0f, 12.0f},
                          {10.0f, true, 1.0f / 9.0f, 8.0f, 10.0f},
                          {8.5f, true, 0.0f, 8.0f, 8.5f},
                          {7.0f, false, 0.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        setLight(2, {0, 10, 20, 1});
        mapper.lightRange = c.range;
        EXPECT_EQ(fit({upright, cube}), c.valid) << c.range;
        const auto& b = mapper.pointBounds;
        EXPECT_EQ(b.fitValid, c.valid) << c.range;
        EXPECT_EQ(mapper.getAccumulateCallback(2, nullptr, 0) != nullptr, c.valid) << c.range;
        if (!c.valid) continue;
        EXPECT_NEAR(b.fitTanX, c.tangent, 1e-5f) << c.range;
        EXPECT_NEAR(b.fitTanY, c.tangent, 1e-5f) << c.range;
        EXPECT_NEAR(b.fitNear, c.nearZ, 1e-4f) << c.range;
        EXPECT_NEAR(b.fitFar, c.farZ, 1e-4f) << c.range;
        fitExpectMatrix(mapper.lightView,
                        Matrix4{{1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, -20, 10, 1}});
    }

    // A light inside the boxes: the fit's near is the minimum near.
    setLight(2, {0, 1, 20, 1});
    mapper.lightRange = 50.0f;
    ASSERT_TRUE(fit({upright, cube}));
    EXPECT_EQ(mapper.pointBounds.fitNear, mapper.pointBounds.minimumNear);
}

TEST_F(ShadowMapperFit, PointCallbacksAndProjection) {
    // The light at the origin looking down +z, with a fit set by hand.
    setLight(2, {0, 0, 0, 1});
    ASSERT_TRUE(mapper.resetBounds());
    mapper.lightView = Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    auto& b = mapper.pointBounds;
    b.fitTanX = 0.5f;
    b.fitTanY = 0.4f;
    b.fitNear = 0.5f;
    b.fitFar = 20.0f;
    b.fitValid = true;
    b.minimumNear = 1.0f;

    const Matrix4 near = fitBox(1, 0, 10, 1, 1, 1);
    const Matrix4 beyond = fitBox(0, 0, 30, 1, 1, 1);
    EXPECT_EQ(call(mapper.getTestCallback(2), near), 1u);
    EXPECT_EQ(call(mapper.getTestCallback(2), beyond), 0u);
    EXPECT_FALSE(b.accValid);
    ShadowObjectCallback accumulate = mapper.getAccumulateCallback(2, nullptr, 2);
    ASSERT_NE(accumulate, nullptr);
    EXPECT_EQ(call(accumulate, beyond), 0u);
    EXPECT_FALSE(b.accValid);
    EXPECT_EQ(call(accumulate, near), 1u);
    EXPECT_TRUE(b.accValid);
    EXPECT_FLOAT_EQ(mapper.lastDepth, 9.0f);
    EXPECT_NEAR(b.accTanX, 2.0f / 9.0f, 1e-6f);
    EXPECT_NEAR(b.accTanY, 1.0f / 9.0f, 1e-6f);
    EXPECT_FLOAT_EQ(b.accNear, 9.0f);
    EXPECT_FLOAT_EQ(b.accFar, 11.0f);

    // Near: the minimum near over the fit's; far: the objects'; tangents: the smaller.
    mapper.finishFit();
    EXPECT_EQ(mapper.renderMask, 1u);
    EXPECT_FLOAT_EQ(b.accNear, 1.0f);
    EXPECT_FLOAT_EQ(b.depthSpan, 10.0f);
    fitExpectMatrix(mapper.lightViewProjection,
                    Matrix4{{-4.5f, 0, 0, 0, 0, 9, 0, 0, 0, 0, 1.1f, 1, 0, 0, -1.1f, 0}});
    EXPECT_EQ(mapper.depthRow0.w, -1.0f);
    EXPECT_NEAR(mapper.depthRow1.z, -10.0f / 11.0f, 1e-6f);
    EXPECT_EQ(mapper.depthRow1.w, 1.0f);

    // Nothing accumulated: the empty projection and nothing to draw.
    ASSERT_TRUE(mapper.resetBounds());
    mapper.finishFit();
    EXPECT_EQ(mapper.renderMask, 0u);
    fitExpectMatrix(mapper.lightViewProjection,
                    Matrix4{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}});
}

// Spot light above the box looking down: light space (x, z - 20, 10 - y).
TEST_F(ShadowMapperFit, SpotFitBoundedByTheCone) {
    struct Case {
        float cone;
        float fitTangent;
        float coneTangent;
    };
    const Case cases[] = {
        // The fit's 0.25 within the cone: the cone narrows to twice the fit's angle.
        {0.5f, 0.25f, 0.5f / 0.9375f},
        // A cone narrower than the fit bounds both.
        {0.2f, std::tan(0.2f), std::tan(0.2f)},
        // A cone wider than a right angle is taken as nearly one.
        {3.0f, 0.25f, 0.5f / 0.9375f},
    };
    for (const Case& c : cases) {
        setLight(3, {0, 10, 20, 1}, {0, -1, 0, 0});
        mapper.lightRange = 50.0f;
        mapper.lightConeAngle = c.cone;
        ASSERT_TRUE(fit({fitBox(0, 0, 20, 2, 2, 2)})) << c.cone;
        const auto& b = mapper.spotBounds;
        EXPECT_NEAR(b.fitTanX, c.fitTangent, 1e-5f) << c.cone;
        EXPECT_NEAR(b.fitTanY, c.fitTangent, 1e-5f) << c.cone;
        EXPECT_NEAR(b.coneTan, c.coneTangent, 1e-5f) << c.cone;
        EXPECT_NEAR(b.fitNear, 8.0f, 1e-4f) << c.cone;
        EXPECT_NEAR(b.fitFar, 12.0f, 1e-4f) << c.cone;
    }
}

TEST_F(ShadowMapperFit, SpotCallbacksTestTheConeFirst) {
    setLight(3, {0, 10, 20, 1}, {0, -1, 0, 0});
    mapper.lightRange = 50.0f;
    mapper.lightConeAngle = 0.5f;
    ASSERT_TRUE(fit({fitBox(0, 0, 20, 2, 2, 2)}));
    struct Case {
        const char* what;
        Matrix4 box;
        bool accepted;
    };
    // The last two reach no farther than the fit, so only the cone turns them away.
    const Case cases[] = {{"under the light", fitBox(0, 0, 20, 1, 1, 1), true},
                          {"beside the cone", fitBox(20, 0, 20, 1, 1, 1), false},
                          {"behind the light", fitBox(0, 20, 20, 1, 1, 1), false}};
    for (const Case& c : cases) {
        EXPECT_EQ(call(mapper.getTestCallback(3), c.box), c.accepted ? 1u : 0u) << c.what;
    }
    EXPECT_FALSE(mapper.spotBounds.accValid);
    ShadowObjectCallback accumulate = mapper.getAccumulateCallback(3, nullptr, 3);
    ASSERT_NE(accumulate, nullptr);
    for (const Case& c : cases) {
        EXPECT_EQ(call(accumulate, c.box), c.accepted ? 1u : 0u) << c.what;
    }
    EXPECT_FLOAT_EQ(mapper.lastDepth, 9.0f);

    // Tangents 1/9 from the object, near 8 from the fit, far 11 from the object.
    mapper.finishFit();
    EXPECT_EQ(mapper.renderMask, 1u);
    EXPECT_NEAR(mapper.spotBounds.depthSpan, 3.0f, 1e-4f);
    fitExpectProjects(mapper.lightViewProjection, {0, 2, 20, 1}, {0, 0, 0, 1});
    fitExpectProjects(mapper.lightViewProjection, {11.0f / 9.0f, -1, 20, 1}, {-1, 0, 1, 1});
    fitExpectProjects(mapper.lightViewProjection, {0, -1, 20.0f + 11.0f / 9.0f, 1}, {0, 1, 1, 1});
    EXPECT_NEAR(mapper.depthRow1.z, -3.0f / 88.0f, 1e-6f);
    EXPECT_NEAR(mapper.depthRow1.w, 1.0f / 8.0f, 1e-6f);
}

}  // namespace shadow_mapper_fit_test
