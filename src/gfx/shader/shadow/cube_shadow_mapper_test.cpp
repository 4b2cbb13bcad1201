// The cube shadow mapper: idle light kinds, the faces the focus region reaches, the per-face
// objects and matrices, the depth scale with its lookup, and the six passes on the device.
#include "gfx/shader/shadow/cube_shadow_mapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/device/formats.h"
#include "gfx/shader/shader_kind_factory.h"
#include "gfx/shader/shader_state_manager.h"

namespace cube_shadow_mapper_test {

using mgfx::CCubeShadowMapper;
using mgfx::ShadowObjectCallback;

// Lowest and highest corner of an axis-aligned box. Tests write boxes this way and boxOf turns
// them into the matrix form the mapper takes. lo must not exceed hi on an axis, or the half axis
// turns negative.
struct Corners {
    float lo[3];
    float hi[3];
};

// The box from its corners: half axes in rows 0-2, the centre in row 3.
Matrix4 boxOf(const Corners& c) {
    // Starts from all zeros, so the three axes have no cross terms and the box stays parallel to
    // the world axes.
    Matrix4 m{};
    for (int k = 0; k < 3; ++k) {
        // Index 5 * k is the diagonal (0, 5, 10) and 12 + k the fourth row. An x extent from 2 to
        // 4 gives a half axis of 1 and a centre of 3.
        m.m[5 * k] = (c.hi[k] - c.lo[k]) * 0.5f;
        m.m[12 + k] = (c.lo[k] + c.hi[k]) * 0.5f;
    }
    m.m[15] = 1.0f;
    return m;
}

// A viewer far up the z axis whose frustum holds every box of these tests whole.
void setWideViewer(CCubeShadowMapper& mapper) {
    // The viewer looks down -z from z = 600 with a 90-degree field, so near the origin the frustum
    // reaches about 600 units to each side. Even the box at x = 200 to 210 lies inside, which
    // leaves the test's own box as the only thing that shapes the focus region. Whatever lies at z
    // above 600 is behind the viewer.
    mgfx::S_CAMERA& c = mapper.viewCamera;
    c.eye[0] = 0;
    c.eye[1] = 0;
    c.eye[2] = 600;
    c.target[0] = c.target[1] = c.target[2] = 0;
    c.up[0] = 0;
    c.up[1] = 1;
    c.up[2] = 0;
    c.fovY = 1.5707964f;
    c.aspect = 1.0f;
    c.nearDistance = 1.0f;
    c.farDistance = 2000.0f;
    // Indices 0, 5, 10 and 15 get 2 and the rest 0. The simple pattern differs from the face
    // matrices, so a pass test can tell that endShadowPass has put the viewer's matrix back.
    for (int i = 0; i < 16; ++i) c.viewProjection[i] = (i % 5 == 0) ? 2.0f : 0.0f;
}

// Sets the light fields the fit reads. It must run before resetBounds and fitToBoxes, since the
// kind decides whether those do anything and the range caps the far limit.
void setLight(CCubeShadowMapper& mapper, std::int32_t kind, Vector4 position, float range) {
    mapper.lightKind = kind;
    mapper.lightVectorA = position;
    mapper.lightVectorB = {0, -1, 0, 0};
    mapper.lightRange = range;
}

// One frame's fit: the focus boxes through fitToBoxes, then each object through the accumulate
// callback (when one is handed out). Answers the callbacks' results.
std::vector<std::uint32_t> runFrame(CCubeShadowMapper& mapper, std::vector<Matrix4> focus,
                                    const std::vector<Corners>& objects) {
    // Each frame starts from empty bounds. Without the reset, the depth ranges and the face mask
    // of the previous frame would leak into this one.
    mapper.resetBounds();
    // The mapper is handed a bare pointer into focus, which is a by-value parameter and so a
    // private, writable copy that lives until this function returns.
    mapper.boxArray = focus.data();
    mapper.boxCapacity = static_cast<std::uint32_t>(focus.size());
    mapper.boxCount = static_cast<std::uint32_t>(focus.size());
    mapper.fitToBoxes();
    // The pointer is dropped once the fit has used the boxes, because focus dies with this call
    // while the mapper lives on for the next frame.
    mapper.boxArray = nullptr;
    std::vector<std::uint32_t> results;
    const ShadowObjectCallback accumulate =
        mapper.getAccumulateCallback(mapper.lightKind, nullptr, 16);
    // A null callback means there is nothing to accumulate: either the light kind is idle, or no
    // face was reached and getAccumulateCallback has already run finishFit itself. The caller gets
    // an empty list.
    if (accumulate == nullptr) return results;
    for (const Corners& object : objects) results.push_back((mapper.*accumulate)(boxOf(object)));
    // Must follow the last object: the face matrices, the depth scale and renderMask are built
    // from the ranges the callbacks have widened.
    mapper.finishFit();
    return results;
}

// Transforms without dividing by w. The tests need w itself, as the forward distance of a face and
// as the offset of the receiver depth.
Vector4 project(const Matrix4& m, Vector4 p) { return m.transform(p); }

TEST(CubeShadowMapper, StartsWithSixPassesToClear) {
    CCubeShadowMapper mapper(nullptr, nullptr);
    EXPECT_EQ(mapper.passCount, 6u);
    // 63 is the six bits 1 << 0 to 1 << 5, one for each face.
    EXPECT_EQ(mapper.dirtyMask, 63u);
    EXPECT_EQ(mapper.renderMask, 0u);
    EXPECT_EQ(mapper.cubeShadowTexture(), nullptr);
}

TEST(CubeShadowMapper, LightKindsOtherThanPointAndSpotLeaveItIdle) {
    // The values include the neighbours of 2 and 3 on both sides, zero and a negative kind.
    for (std::int32_t kind : {0, 1, 4, -1}) {
        SCOPED_TRACE(kind);
        CCubeShadowMapper mapper(nullptr, nullptr);
        setWideViewer(mapper);
        setLight(mapper, kind, {0, 0, 0, 1}, 100.0f);
        // An arbitrary mask that serves as a marker: finishFit would replace it with the faces
        // hit, so finding 5 at the end proves that it did not run.
        mapper.renderMask = 5;
        std::vector<Matrix4> boxes{boxOf({{2, -1, -1}, {4, 1, 1}})};
        EXPECT_FALSE(mapper.resetBounds());
        mapper.boxArray = boxes.data();
        mapper.boxCount = 1;
        EXPECT_FALSE(mapper.fitToBoxes());
        EXPECT_EQ(mapper.cubeBounds.focusFaceMask, 0u);
        EXPECT_EQ(mapper.getAccumulateCallback(kind, nullptr, 4), nullptr);
        EXPECT_EQ(mapper.getTestCallback(kind), nullptr);
        // Nothing was fitted, so no finishFit ran either.
        EXPECT_EQ(mapper.renderMask, 5u);
    }
    for (std::int32_t kind : {2, 3}) {
        CCubeShadowMapper mapper(nullptr, nullptr);
        mapper.lightKind = kind;
        EXPECT_TRUE(mapper.resetBounds()) << kind;
    }
}

// Checks the coarse face mask, which goes by the side of the light and not by the pyramids. A face
// counts as soon as the box, taken relative to the light, extends to that side. The box (2, -1,
// -1) to (4, 1, 1) lies wholly in the +x pyramid, yet reaches both sides in y and z, so only -x is
// missing.
TEST(CubeShadowMapper, FocusBoxEnablesTheFacesItReaches) {
    using M = CCubeShadowMapper;
    struct Case {
        const char* what;
        std::int32_t kind;
        Vector4 light;
        float range;
        Corners box;
        std::uint32_t faces;
        // The largest distance from the light along a single axis, capped at the range. With the
        // light at x = 10, a box from x = 2 to 4 becomes -8 to -6 and gives 8; a box out at 210
        // gives the range, 100. It is not the length to a corner.
        float farLimit;
    };
    // The last case starts exactly at the light's x = 0: touching the plane does not enable the -x
    // face.
    const Case cases[] = {
        {"+x +y +z octant",
         2,
         {0, 0, 0, 1},
         100,
         {{2, 1, 1}, {4, 3, 3}},
         M::kFacePlusX | M::kFacePlusY | M::kFacePlusZ,
         4},
        {"-x -y -z octant",
         2,
         {0, 0, 0, 1},
         100,
         {{-4, -3, -5}, {-2, -1, -1}},
         M::kFaceMinusX | M::kFaceMinusY | M::kFaceMinusZ,
         5},
        {"+x side only", 2, {0, 0, 0, 1}, 100, {{2, -1, -1}, {4, 1, 1}}, 63 & ~M::kFaceMinusX, 4},
        {"around the light", 3, {0, 0, 0, 1}, 100, {{-1, -1, -1}, {1, 1, 1}}, 63, 1},
        {"light moved past the box",
         2,
         {10, 0, 0, 1},
         100,
         {{2, 1, -3}, {4, 2, -1}},
         M::kFaceMinusX | M::kFacePlusY | M::kFaceMinusZ,
         8},
        {"beyond the range",
         3,
         {0, 0, 0, 1},
         100,
         {{200, 1, 1}, {210, 2, 2}},
         M::kFacePlusX | M::kFacePlusY | M::kFacePlusZ,
         100},
        {"on the light's plane",
         2,
         {0, 0, 0, 1},
         100,
         {{0, 1, 1}, {3, 2, 2}},
         M::kFacePlusX | M::kFacePlusY | M::kFacePlusZ,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCubeShadowMapper mapper(nullptr, nullptr);
        setWideViewer(mapper);
        setLight(mapper, c.kind, c.light, c.range);
        std::vector<Matrix4> boxes{boxOf(c.box)};
        mapper.resetBounds();
        mapper.boxArray = boxes.data();
        // boxCapacity is left alone here, since the fit only reads the boxes already counted.
        mapper.boxCount = 1;
        EXPECT_TRUE(mapper.fitToBoxes());
        EXPECT_EQ(mapper.cubeBounds.focusFaceMask, c.faces);
        EXPECT_FLOAT_EQ(mapper.cubeBounds.farLimit, c.farLimit);
        // The fit consumes the boxes, so a second fit needs the array filled again.
        EXPECT_EQ(mapper.boxCount, 0u);
        EXPECT_NE(mapper.getTestCallback(c.kind), nullptr);
    }
}

TEST(CubeShadowMapper, NoReachedFaceFinishesAtOnceWithoutCallbacks) {
    CCubeShadowMapper mapper(nullptr, nullptr);
    setWideViewer(mapper);
    setLight(mapper, 2, {0, 0, 0, 1}, 100.0f);
    // A box behind the viewer: no point of the frustum, so no face.
    std::vector<Matrix4> boxes{boxOf({{-1, -1, 700}, {1, 1, 710}})};
    // Bits 0 and 3 are set as a marker, so the final zero can only come from a finishFit that ran
    // and found no face hit.
    mapper.renderMask = 9;
    mapper.resetBounds();
    mapper.boxArray = boxes.data();
    mapper.boxCount = 1;
    EXPECT_FALSE(mapper.fitToBoxes());
    EXPECT_EQ(mapper.cubeBounds.focusFaceMask, 0u);
    // This call does the finishing. A caller that gets null here must not call finishFit as well,
    // which is why runFrame returns early.
    EXPECT_EQ(mapper.getAccumulateCallback(2, nullptr, 4), nullptr);
    EXPECT_EQ(mapper.getTestCallback(2), nullptr);
    EXPECT_EQ(mapper.renderMask, 0u);  // finishFit ran: nothing is drawn
}

// Checks the finer per-object test. An object belongs to a face when it reaches that face's
// 90-degree pyramid, for +x the region where |y| and |z| do not exceed x, and is not outside the
// focus region. All steps share one mapper, so the expected ranges build on the objects before
// them.
TEST(CubeShadowMapper, ObjectsCountForTheFacesWhosePyramidTheyReach) {
    CCubeShadowMapper mapper(nullptr, nullptr);
    setWideViewer(mapper);
    setLight(mapper, 2, {0, 0, 0, 1}, 100.0f);
    struct Case {
        const char* what;
        Corners object;
        std::uint32_t faces;
    };
    // The edge case holds points with x = y, the border between the +x and +y pyramids, so both
    // faces must draw it: 1 | 4 = 5. The two rejected boxes start at 7, past the focus box that
    // ends at 6, although each lies straight along a face's axis.
    const Case cases[] = {
        {"on +x", {{3, -0.5f, -0.5f}, {4, 0.5f, 0.5f}}, 1},
        {"on the +x/+y edge", {{2, 2, -0.5f}, {3, 3, 0.5f}}, 1 | 4},
        {"on -y", {{-0.5f, -4, -0.5f}, {0.5f, -3, 0.5f}}, 8},
        {"beyond the focus box on +x", {{7, -0.5f, -0.5f}, {8, 0.5f, 0.5f}}, 0},
        {"beyond the focus box on -z", {{-0.5f, -0.5f, -9}, {0.5f, 0.5f, -7}}, 0},
        {"around the light", {{-1, -1, -1}, {1, 1, 1}}, 63},
    };
    std::vector<Matrix4> focus{boxOf({{-6, -6, -6}, {6, 6, 6}})};
    mapper.resetBounds();
    mapper.boxArray = focus.data();
    mapper.boxCount = 1;
    ASSERT_TRUE(mapper.fitToBoxes());
    ASSERT_EQ(mapper.cubeBounds.focusFaceMask, 63u);
    const ShadowObjectCallback test = mapper.getTestCallback(2);
    ASSERT_NE(test, nullptr);
    for (const Case& c : cases) {
        EXPECT_EQ((mapper.*test)(boxOf(c.object)), c.faces) << c.what;
    }
    // The test callback grows nothing.
    EXPECT_EQ(mapper.cubeBounds.accFaceMask, 0u);

    const ShadowObjectCallback accumulate = mapper.getAccumulateCallback(2, nullptr, 4);
    ASSERT_NE(accumulate, nullptr);
    // The object spans x = 3 to 4, and with the light at the origin these are directly the near
    // and far distances of face 0.
    EXPECT_EQ((mapper.*accumulate)(boxOf(cases[0].object)), 1u);
    EXPECT_FLOAT_EQ(mapper.lastDepth, 3.0f);
    EXPECT_FLOAT_EQ(mapper.cubeBounds.faceNear[0], 3.0f);
    EXPECT_FLOAT_EQ(mapper.cubeBounds.faceFar[0], 4.0f);
    // This object spans 2 to 3 on both axes. Face 0 takes the smaller near, min(3, 2) = 2, and
    // keeps the larger far, max(4, 3) = 4, so a range only ever widens within a frame. Face 2 is
    // hit for the first time, at distance 2.
    EXPECT_EQ((mapper.*accumulate)(boxOf(cases[1].object)), 5u);
    EXPECT_FLOAT_EQ(mapper.lastDepth, 2.0f);
    EXPECT_FLOAT_EQ(mapper.faceDepths[2], 2.0f);
    EXPECT_FLOAT_EQ(mapper.cubeBounds.faceNear[0], 2.0f);
    EXPECT_FLOAT_EQ(mapper.cubeBounds.faceFar[0], 4.0f);
    // Around the light: the near is raised to the minimum near.
    EXPECT_EQ((mapper.*accumulate)(boxOf(cases[5].object)), 63u);
    // The box starts at -1 along each axis, behind the light as each face sees it. A perspective
    // needs a near above zero, so 0.0001 takes its place.
    EXPECT_FLOAT_EQ(mapper.lastDepth, 0.0001f);
    EXPECT_EQ(mapper.cubeBounds.accFaceMask, 63u);
}

// Fits one object per face and probes the resulting matrix with points whose place is known. The
// light is off the origin with three different coordinates, so a swapped axis or a lost
// translation shows up.
TEST(CubeShadowMapper, EachFaceLooksAlongItsAxisWithItsUp) {
    // Per face: the direction it looks along and its up vector.
    struct Face {
        Vector4 look;
        Vector4 up;
    };
    const Face faces[6] = {
        {{1, 0, 0, 0}, {0, 1, 0, 0}},   {{-1, 0, 0, 0}, {0, 1, 0, 0}}, {{0, 1, 0, 0}, {0, 0, 1, 0}},
        {{0, -1, 0, 0}, {0, 0, -1, 0}}, {{0, 0, -1, 0}, {0, 1, 0, 0}}, {{0, 0, 1, 0}, {0, 1, 0, 0}},
    };
    const Vector4 light{1, 2, 3, 1};
    for (std::uint32_t face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        const Face& f = faces[face];
        CCubeShadowMapper mapper(nullptr, nullptr);
        setWideViewer(mapper);
        setLight(mapper, 2, light, 100.0f);
        // An object from 3 to 5 along the face's axis.
        Corners object{};
        // Along the looking axis the object runs from 3 to 5 in front of the light, and half a
        // unit to either side on the other two axes. For face 1 (-x) with the light at x = 1 this
        // gives x from -4 to -2. It stays narrow enough to miss the neighbouring pyramids.
        for (int k = 0; k < 3; ++k) {
            const float l = light.data()[k];
            const float a = f.look.data()[k];
            object.lo[k] = a > 0 ? l + 3 : a < 0 ? l - 5 : l - 0.5f;
            object.hi[k] = a > 0 ? l + 5 : a < 0 ? l - 3 : l + 0.5f;
        }
        // The focus box is the light's position plus and minus 6 on each axis, so it reaches all
        // six faces and does not cut the object off.
        const std::vector<std::uint32_t> hits =
            runFrame(mapper, {boxOf({{-5, -4, -3}, {7, 8, 9}})}, {object});
        ASSERT_EQ(hits, std::vector<std::uint32_t>{1u << face});
        EXPECT_EQ(mapper.renderMask, 1u << face);
        const Matrix4& m = mapper.faceMatrices[face];
        // Projects a point the given distance ahead of the light and upOffset along the face's up
        // vector. Only x, y and z are changed, so w stays 1 and the translation row applies.
        auto along = [&](float distance, float upOffset) {
            Vector4 p = light;
            for (int k = 0; k < 3; ++k)
                p.data()[k] += f.look.data()[k] * distance + f.up.data()[k] * upOffset;
            return project(m, p);
        };
        const Vector4 nearPoint = along(3, 0);
        const Vector4 farPoint = along(5, 0);
        const Vector4 raised = along(4, 1);
        EXPECT_NEAR(nearPoint.x / nearPoint.w, 0.0f, 1e-5f);
        EXPECT_NEAR(nearPoint.y / nearPoint.w, 0.0f, 1e-5f);
        // The face's near and far are the object's own, 3 and 5, so these depths map to 0 and 1.
        EXPECT_NEAR(nearPoint.z / nearPoint.w, 0.0f, 1e-5f);
        EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-5f);
        // Before the divide, w is the forward distance. At 90 degrees the scale is 1, so a point 4
        // ahead and 1 up lands at y = 1 / 4 = 0.25; a flipped up vector would give -0.25.
        EXPECT_NEAR(raised.w, 4.0f, 1e-5f);
        EXPECT_NEAR(raised.y / raised.w, 0.25f, 1e-5f);
        EXPECT_NEAR(raised.x / raised.w, 0.0f, 1e-5f);
    }
}

TEST(CubeShadowMapper, FaceWithoutObjectsKeepsItsMatrixAndIsNotDrawn) {
    CCubeShadowMapper mapper(nullptr, nullptr);
    setWideViewer(mapper);
    setLight(mapper, 2, {0, 0, 0, 1}, 100.0f);
    // A recognisable matrix that no fit of this test produces, so a face still holding it was not
    // written.
    const Matrix4 marker{{7, 0, 0, 0, 0, 7, 0, 0, 0, 0, 7, 0, 1, 2, 3, 1}};
    for (Matrix4& m : mapper.faceMatrices) m = marker;
    // Reaches all six faces, so the faces left alone are those without objects and not those
    // outside the focus region.
    const std::vector<Matrix4> focus{boxOf({{-6, -6, -6}, {6, 6, 6}})};

    // Frame 1: one object on +x.
    EXPECT_EQ(runFrame(mapper, focus, {{{3, -0.5f, -0.5f}, {4, 0.5f, 0.5f}}}),
              std::vector<std::uint32_t>{1u});
    EXPECT_EQ(mapper.renderMask, 1u);
    // A copy, because frame 2 compares the live matrix with it.
    const Matrix4 plusX = mapper.faceMatrices[0];
    EXPECT_NE(std::vector<float>(plusX.m, plusX.m + 16),
              std::vector<float>(marker.m, marker.m + 16));
    for (std::uint32_t face = 1; face < 6; ++face) {
        EXPECT_EQ(std::vector<float>(mapper.faceMatrices[face].m, mapper.faceMatrices[face].m + 16),
                  std::vector<float>(marker.m, marker.m + 16))
            << face;
    }

    // Frame 2: the object moved to +y; +x keeps frame 1's matrix and is not drawn.
    EXPECT_EQ(runFrame(mapper, focus, {{{-0.5f, 2, -0.5f}, {0.5f, 5, 0.5f}}}),
              std::vector<std::uint32_t>{4u});
    EXPECT_EQ(mapper.renderMask, 4u);
    EXPECT_EQ(std::vector<float>(mapper.faceMatrices[0].m, mapper.faceMatrices[0].m + 16),
              std::vector<float>(plusX.m, plusX.m + 16));
    EXPECT_NE(std::vector<float>(mapper.faceMatrices[2].m, mapper.faceMatrices[2].m + 16),
              std::vector<float>(marker.m, marker.m + 16));

    // Frame 3: nothing accumulated at all: nothing drawn, the lookup stays.
    const float f = mapper.depthScale();
    // The list is empty because no object was passed, not because the callback was null. The focus
    // region still reaches every face, so runFrame does get as far as finishFit.
    EXPECT_TRUE(runFrame(mapper, focus, {}).empty());
    EXPECT_EQ(mapper.renderMask, 0u);
    EXPECT_EQ(mapper.depthScale(), f);
}

// Checks f = 1 / (sqrt(3) * far - near), with the nearest near and the farthest far over all faces
// hit. The sqrt(3) is the length to a cube corner, the longest distance a face with that far can
// hold. For near 3 and far 4, f is 1 / (6.928 - 3), about 0.255.
TEST(CubeShadowMapper, DepthScaleAndLightLookup) {
    struct Case {
        const char* what;
        std::vector<Corners> objects;
        float nearMin;
        float farMax;
    };
    // Object boxes are given relative to the light. In the second case the near of 2 and the far
    // of 5 both come from the -x face. In the third the +x object would reach 9, but the focus
    // region ends 6 from the light, so 6 counts.
    const Case cases[] = {
        {"one face", {{{3, -0.5f, -0.5f}, {4, 0.5f, 0.5f}}}, 3, 4},
        {"two faces",
         {{{3, -0.5f, -0.5f}, {4, 0.5f, 0.5f}}, {{-5, -0.5f, -0.5f}, {-2, 0.5f, 0.5f}}},
         2,
         5},
        {"far capped at the focus region",
         {{{-5, -0.5f, -0.5f}, {-2, 0.5f, 0.5f}}, {{4, -0.5f, -0.5f}, {9, 0.5f, 0.5f}}},
         2,
         6},
    };
    const Vector4 light{1, 2, 3, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCubeShadowMapper mapper(nullptr, nullptr);
        setWideViewer(mapper);
        setLight(mapper, 3, light, 100.0f);
        std::vector<Corners> objects;
        // Taken by value, since the shift to world space must not alter the case table.
        for (Corners o : c.objects) {
            for (int k = 0; k < 3; ++k) {
                o.lo[k] += light.data()[k];
                o.hi[k] += light.data()[k];
            }
            objects.push_back(o);
        }
        runFrame(mapper, {boxOf({{-5, -4, -3}, {7, 8, 9}})}, objects);
        const float f = 1.0f / (std::sqrt(3.0f) * c.farMax - c.nearMin);
        EXPECT_FLOAT_EQ(mapper.depthScale(), f);
        // Both rows of the lookup in one run of eight floats: the negated light position with f,
        // then the offset -f * near followed by three zeros.
        const float lookup[8] = {-1, -2, -3, f, -f * c.nearMin, 0, 0, 0};
        EXPECT_EQ(std::vector<float>(&mapper.lightLookup[0].x, &mapper.lightLookup[0].x + 8),
                  std::vector<float>(lookup, lookup + 8));
        // The matrix moves the light to the origin and scales by f. The last column is zero except
        // for its bottom entry, so w becomes the constant -f * near for a point with w = 1.
        const float expected[16] = {f, 0, 0, 0, 0,  f,      0,      0,
                                    0, 0, f, 0, -f, -2 * f, -3 * f, -f * c.nearMin};
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(mapper.lightViewProjection.m[i], expected[i]) << i;
        // A receiver's depth (|xyz| + w) runs from 0 at the nearest near to 1 at the cube
        // corner of the farthest far.
        auto depth = [&](Vector4 offset) {
            const Vector4 p =
                project(mapper.lightViewProjection,
                        {light.x + offset.x, light.y + offset.y, light.z + offset.z, 1.0f});
            // This equals f * (distance - near). For near 3 and far 4, a point 3 away gives 0 and
            // the corner at (4, 4, -4), 6.928 away, gives 1.
            return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) + p.w;
        };
        EXPECT_NEAR(depth({c.nearMin, 0, 0, 0}), 0.0f, 1e-6f);
        EXPECT_NEAR(depth({c.farMax, c.farMax, -c.farMax, 0}), 1.0f, 1e-5f);
    }
}

// ---- Passes on the device ------------------------------------------------------------------

class CubeShadowPassTest : public mgfx::testing::DeviceTest {
protected:
    // The base class comes first because it provides the device that everything else is made from.
    // An ASSERT that fails leaves the later members null, which TearDown allows for.
    void SetUp() override {
        DeviceTest::SetUp();
        manager = mgfx::CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        // Goes through the factory with kind 2, so the mapper gets its parameter block with the
        // two slots the pass tests read; the mappers built directly above have none.
        mapper = static_cast<CCubeShadowMapper*>(mgfx::createShadowMapper(2, nullptr));
        ASSERT_NE(mapper, nullptr);
        cube = device->createRenderCubeTexture(8, 1, mgfx::FORMAT_A8R8G8B8, 0, 0);
        ASSERT_NE(cube, nullptr);
        // Same 8 x 8 size as a cube face, as the two are bound together during a pass.
        depth = device->createSurface(8, 8, mgfx::FORMAT_D24S8, 0, 0, false);
        ASSERT_NE(depth, nullptr);
        ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
        // Drops the calls made while setting up, so a test sees only its own in the log.
        clearLog();
    }
    void TearDown() override {
        if (device && device->isInScene()) device->endScene();
        // The mapper may already be gone: the reference test releases it and clears the pointer to
        // avoid a second release. It goes before the manager, whose release is expected to drop
        // its count to 0.
        if (mapper) mapper->release();
        if (depth) depth->release();
        if (cube) cube->release();
        if (manager) {
            EXPECT_EQ(manager->release(), 0);
        }
        DeviceTest::TearDown();
    }

    const float* viewProjection() const {
        const mgfx::CShaderParameterBlock* t =
            manager->block(mgfx::CShaderStateManager::BLOCK_TRANSFORM);
        // This slot holds a pointer to the matrix and not the floats, so each call reads whatever
        // matrix is bound at that moment.
        return static_cast<const float*>(t->slot(mgfx::CShaderStateManager::T_W2P)->value.ref.data);
    }
    std::vector<float> slotValue(std::uint32_t n) const {
        const float* v = mapper->parameterBlock()->slot(n)->value.f;
        return {v, v + 4};
    }
    std::string surfaceName(std::uint32_t face) const {
        // Builds the name under which the device log lists a surface, so expected calls can name
        // the exact face.
        return "#" + std::to_string(cube->surface(face)->m_surface->id());
    }
    // Objects on +x (face 0) only, light at (1, 2, 3).
    void fitPlusX() {
        setWideViewer(*mapper);
        setLight(*mapper, 2, {1, 2, 3, 1}, 100.0f);
        // The object runs from x = 4 to 6 with the light at x = 1, so near is 3 and far is 5,
        // which makes f = 1 / (8.660 - 3), about 0.177.
        runFrame(*mapper, {boxOf({{-5, -4, -3}, {7, 8, 9}})}, {{{4, 1.5f, 2.5f}, {6, 2.5f, 3.5f}}});
        ASSERT_EQ(mapper->renderMask, 1u);
    }

    mgfx::CShaderStateManager* manager = nullptr;
    CCubeShadowMapper* mapper = nullptr;
    mgfx::CDX9CubeTexture* cube = nullptr;
    mgfx::CDX9Surface* depth = nullptr;
};

// The pass writes by slot number, so the order matters: "sbias" must be slot 0 and "vLit" slot 1.
TEST_F(CubeShadowPassTest, CreatorGivesTheLightParameterAfterTheBias) {
    EXPECT_EQ(mapper->mapperType, 2);
    EXPECT_EQ(mapper->parameterBlock()->m_slotCount, 2u);
    EXPECT_EQ(mgfx::findShaderParameterIndex(CCubeShadowMapper::defaultParameterTable(), "sbias"),
              0);
    EXPECT_EQ(mgfx::findShaderParameterIndex(CCubeShadowMapper::defaultParameterTable(), "vLit"),
              1);
}

TEST_F(CubeShadowPassTest, CubeTargetIsHeldAndResetsTheMasks) {
    // Counts are taken before binding and compared as differences, so references held elsewhere do
    // not matter.
    const std::int32_t cubeCount = cube->getRefCount();
    const std::int32_t depthCount = depth->getRefCount();
    // The plain target is refused and binds nothing.
    mgfx::CDX9Texture* plain = device->createTexture(8, 8, 1, mgfx::FORMAT_A8R8G8B8, 0, 0);
    ASSERT_NE(plain, nullptr);
    // Both masks get values that a successful bind would overwrite with 0 and 63, so they show
    // that the refused call left them alone.
    mapper->renderMask = 3;
    mapper->dirtyMask = 0;
    EXPECT_FALSE(mapper->setShadowTarget(plain, depth, 0));
    EXPECT_EQ(mapper->shadowTextures[0], nullptr);
    EXPECT_EQ(mapper->companionSurfaces[0], nullptr);
    EXPECT_EQ(plain->getRefCount(), 1);
    EXPECT_EQ(mapper->renderMask, 3u);
    EXPECT_EQ(mapper->dirtyMask, 0u);
    plain->release();

    mapper->setCubeShadowTarget(cube, depth);
    EXPECT_EQ(mapper->cubeShadowTexture(), cube);
    EXPECT_EQ(mapper->companionSurfaces[0], depth);
    EXPECT_EQ(cube->getRefCount(), cubeCount + 1);
    EXPECT_EQ(depth->getRefCount(), depthCount + 1);
    EXPECT_EQ(mapper->renderMask, 0u);
    EXPECT_EQ(mapper->dirtyMask, 63u);

    // Binding the same again keeps one reference; unbinding gives both back.
    mapper->setCubeShadowTarget(cube, depth);
    EXPECT_EQ(cube->getRefCount(), cubeCount + 1);
    mapper->setCubeShadowTarget(nullptr, nullptr);
    EXPECT_EQ(cube->getRefCount(), cubeCount);
    EXPECT_EQ(depth->getRefCount(), depthCount);

    // The last release of the mapper gives them back too.
    mapper->setCubeShadowTarget(cube, depth);
    mapper->release();
    mapper = nullptr;
    EXPECT_EQ(cube->getRefCount(), cubeCount);
    EXPECT_EQ(depth->getRefCount(), depthCount);
}

TEST_F(CubeShadowPassTest, PassesThatCannotBeginTouchNothing) {
    fitPlusX();
    // No cube texture.
    EXPECT_FALSE(mapper->beginShadowPass(device, 0));
    mapper->setCubeShadowTarget(cube, depth);
    // Binding has just cleared renderMask, so the bit is set again by hand. The pass tests below
    // do the same; otherwise each face would count as having no casters.
    mapper->renderMask = 1;
    // Past the last face.
    EXPECT_FALSE(mapper->beginShadowPass(device, 6));
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(mapper->dirtyMask, 63u);
}

TEST_F(CubeShadowPassTest, FaceWithCastersWritesBiasLightAndItsMatrix) {
    fitPlusX();
    mapper->setCubeShadowTarget(cube, depth);
    mapper->renderMask = 1;
    // The third component, 1.0, is a placeholder that the pass must replace with the depth offset,
    // about -0.53 here. The other three must survive.
    const float bias[4] = {0.25f, 0.01f, 1.0f, 0.5f};
    mgfx::setCachedShaderVector(mapper->parameterBlock(), 0, bias);
    const float f = mapper->depthScale();
    const float nearMin = 3.0f;  // the object starts 3 from the light along +x
    ASSERT_FLOAT_EQ(mapper->lightLookup[1].x, -f * nearMin);

    ASSERT_TRUE(mapper->beginShadowPass(device, 0));
    EXPECT_EQ(slotValue(0), (std::vector<float>{0.25f, 0.01f, -f * nearMin, 0.5f}));
    EXPECT_EQ(slotValue(1), (std::vector<float>{-1, -2, -3, f}));
    EXPECT_EQ(std::vector<float>(viewProjection(), viewProjection() + 16),
              std::vector<float>(mapper->faceMatrices[0].m, mapper->faceMatrices[0].m + 16));
    // In Direct3D 9 flags 0x7 clear colour, depth and stencil together. The colour goes to all
    // ones and the depth to 1, the far end, so texels no caster covers read as farthest.
    EXPECT_EQ(calls("Clear"), std::vector<std::string>{"Clear(0,0x7,0xffffffff,1,0)"});
    EXPECT_EQ(calls("SetRenderTarget(0"),
              std::vector<std::string>{"SetRenderTarget(0," + surfaceName(0) + ")"});
    EXPECT_EQ(mapper->getRefCount(), 1);
    // A drawn face keeps its dirty bit. Its old casters would otherwise stay in the texture in a
    // later frame without any.
    EXPECT_EQ(mapper->dirtyMask, 63u);  // face 0 drawn: cleared again next frame

    mapper->endShadowPass(device);
    EXPECT_EQ(std::vector<float>(viewProjection(), viewProjection() + 16),
              std::vector<float>(mapper->viewCamera.viewProjection,
                                 mapper->viewCamera.viewProjection + 16));
    EXPECT_EQ(device->getColorTarget(0), device->getBackBuffer(0));
}

TEST_F(CubeShadowPassTest, FaceWithoutCastersIsClearedOnceThenSkipped) {
    fitPlusX();
    mapper->setCubeShadowTarget(cube, depth);
    mapper->renderMask = 1;
    const std::vector<float> before = slotValue(1);

    // Face 3 has nothing to draw: pushed, cleared, popped.
    EXPECT_FALSE(mapper->beginShadowPass(device, 3));
    EXPECT_EQ(calls("Clear"), std::vector<std::string>{"Clear(0,0x7,0xffffffff,1,0)"});
    EXPECT_EQ(calls("SetRenderTarget(0"),
              std::vector<std::string>{"SetRenderTarget(0," + surfaceName(3) + ")"});
    EXPECT_EQ(device->getColorTarget(0), device->getBackBuffer(0));
    // The light vector is written only for a face with casters, so the slot still holds its
    // earlier value.
    EXPECT_EQ(slotValue(1), before);
    EXPECT_EQ(mapper->dirtyMask, 63u & ~8u);

    // Then it is skipped without a device call.
    clearLog();
    EXPECT_FALSE(mapper->beginShadowPass(device, 3));
    device->flushPrimitives();
    EXPECT_TRUE(calls("Clear").empty());
    EXPECT_TRUE(calls("SetRenderTarget").empty());

    // Face 0 drew this frame; next frame it has no casters and is cleared once more.
    ASSERT_TRUE(mapper->beginShadowPass(device, 0));
    mapper->endShadowPass(device);
    // Stands for the next frame's fit finding no casters. The first pass then clears face 0 and
    // drops its bit, and the second finds nothing to do.
    mapper->renderMask = 0;
    clearLog();
    EXPECT_FALSE(mapper->beginShadowPass(device, 0));
    EXPECT_EQ(calls("Clear").size(), 1u);
    clearLog();
    EXPECT_FALSE(mapper->beginShadowPass(device, 0));
    EXPECT_TRUE(calls("Clear").empty());
}

TEST_F(CubeShadowPassTest, ReceiversGetTheCubeSizeAndTheLightLookup) {
    using SM = mgfx::CShaderStateManager;
    fitPlusX();
    mapper->setCubeShadowTarget(cube, depth);
    // No receiver is needed here, as the values checked below are written to the manager's global
    // block.
    mapper->applyToReceiver(nullptr);
    const mgfx::CShaderParameterBlock* global = manager->block(SM::BLOCK_GLOBAL);
    const float* size = global->slot(SM::G_SCSM)->value.f;
    const float* taps = global->slot(SM::G_SCSM2)->value.f;
    // Worked out from the edge length of 8: one texel is 1 / 8 = 0.125. The second vector is -1.5
    // texels (-0.1875) and 2 texels (0.25).
    EXPECT_EQ(std::vector<float>(size, size + 4), (std::vector<float>{0.125f, 0.125f, 8, 8}));
    EXPECT_EQ(std::vector<float>(taps, taps + 4),
              (std::vector<float>{-0.1875f, -0.1875f, 0.25f, 0.25f}));
    const mgfx::SShaderParamSlot* lookup = global->slot(SM::G_CBW2S);
    // The slot refers to the mapper's own array instead of copying it, so the mapper must stay
    // alive while the slot is in use. The size of 32 bytes covers both rows of four floats.
    EXPECT_EQ(lookup->value.ref.data, static_cast<const void*>(mapper->lightLookup));
    EXPECT_EQ(lookup->value.ref.size, 32);
    EXPECT_TRUE(global->m_dirty & (std::uint64_t{1} << SM::G_CBW2S));
}

}  // namespace cube_shadow_mapper_test
