// The shadow mapper's frame: caster boxes from corners, the bounds array and the work buffer it
// comes from, the frame set-up, and the fit with its caster test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/model/shadow/shadow_mapper.h"

namespace {

using mgfx::CShadowMapper;
using mgfx::SShadowCasterBounds;
using mgfx::SShadowCasterBox;
using mgfx::SShadowWorkBuffer;

// Checks the frame code with small numbers that can be worked out by hand, from single boxes up to
// a whole frame. The first tests use makeShadowCasterBox, the bounds array and the work buffer
// alone; the fixture tests then run setupFrame on a patterned camera block and a known light. The
// last one goes through the frame in order, asking for passes and caster hits before a fit, after
// an empty fit and after a real one. This helper builds the boxes for them, with w 1 at both
// corners and no matrix.
SShadowCasterBox shadowFrameAxisBox(float x0, float y0, float z0, float x1, float y1, float z1) {
    const float lo[4] = {x0, y0, z0, 1.0f};
    const float hi[4] = {x1, y1, z1, 1.0f};
    SShadowCasterBox box;
    mgfx::makeShadowCasterBox(box, lo, hi, nullptr);
    return box;
}

// Differs from the base only in its readiness, which sends setupFrame into its early return after
// the copies are made.
class ShadowFrameNotReadyMapper : public CShadowMapper {
public:
    ShadowFrameNotReadyMapper() : CShadowMapper(nullptr, nullptr) {}
    bool isReady() const override { return false; }
};

TEST(ShadowMapperFrame, CasterBoxesFromCorners) {
    // Rotation of 90 degrees about y (rows: x -> -z, y -> y, z -> x), then a move.
    const float turned[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 10, 0, -5, 1};
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};
    struct Case {
        const char* what;
        float lo[4];
        float hi[4];
        const float* matrix;
        float expected[16];
    };
    // In the turned case both the half extents and the centre are (1, 3, 5). Row 0 becomes
    // (0,0,-1) x 1 and row 2 (1,0,0) x 5, while the centre moves to x = 5 + 10 = 15, y = 3, z = -1
    // - 5 = -6. Its corner w values 7 and 9 must not show up: with a matrix, w is 1.
    const Case cases[] = {
        {"axis-aligned, w halfway",
         {-1, 0, 2, 0},
         {3, 4, 6, 2},
         nullptr,
         {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 4, 1}},
        {"axis-aligned, uneven extents",
         {0, 0, 0, 2},
         {2, 6, 10, 4},
         nullptr,
         {1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 5, 0, 1, 3, 5, 3}},
        {"flat box",
         {1, 1, 1, 1},
         {1, 3, 1, 1},
         nullptr,
         {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 2, 1, 1}},
        {"turned and moved",
         {0, 0, 0, 7},
         {2, 6, 10, 9},
         turned,
         {0, 0, -1, 0, 0, 3, 0, 0, 5, 0, 0, 0, 15, 3, -6, 1}},
        {"moved only",
         {-1, -1, -1, 0},
         {1, 3, 1, 0},
         moved,
         {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 3, 5, 5, 1}},
    };
    for (const Case& c : cases) {
        SShadowCasterBox box;
        // Filled with non-zero bytes so that an element the function fails to write cannot pass
        // for an expected 0.
        std::memset(box.m, 0x7f, sizeof box.m);
        mgfx::makeShadowCasterBox(box, c.lo, c.hi, c.matrix);
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(box.m[i], c.expected[i]) << c.what << " [" << i << "]";
    }
}

TEST(ShadowMapperFrame, BoundsAreNeverWrittenPastTheirCapacity) {
    // The third element lies past the capacity of 2 set below and serves as a guard.
    SShadowCasterBox array[3];
    std::memset(array, 0x5a, sizeof array);
    SShadowCasterBox untouched;
    std::memcpy(&untouched, &array[2], sizeof untouched);

    SShadowCasterBounds bounds;
    EXPECT_FALSE(bounds.add(shadowFrameAxisBox(0, 0, 0, 1, 1, 1)));  // no array yet
    EXPECT_EQ(bounds.count, 0u);

    bounds.boxes = array;
    bounds.capacity = 2;
    EXPECT_TRUE(bounds.add(shadowFrameAxisBox(0, 0, 0, 2, 2, 2)));
    EXPECT_TRUE(bounds.add(shadowFrameAxisBox(0, 0, 0, 4, 4, 4)));
    EXPECT_FALSE(bounds.add(shadowFrameAxisBox(0, 0, 0, 6, 6, 6)));
    EXPECT_EQ(bounds.count, 2u);
    // Half extents tell the boxes apart: 0 to 2 gives 1 and 0 to 4 gives 2, so this also checks
    // the order of the copies.
    EXPECT_FLOAT_EQ(array[0].m[0], 1.0f);
    EXPECT_FLOAT_EQ(array[1].m[0], 2.0f);
    // Compared as bytes, since the fill pattern is not meant to be read as floats.
    EXPECT_EQ(std::memcmp(&array[2], &untouched, sizeof untouched), 0);
}

TEST(ShadowMapperFrame, WorkBufferTakesAlignedRoomOrNothing) {
    alignas(16) std::uint32_t words[32] = {};
    // Starting one word into an aligned array leaves the cursor 4 bytes past a 16-byte boundary,
    // so the first take needs padding. The capacity is the 31 words left after that start.
    SShadowWorkBuffer work{words + 1, 0, 31};

    // 12 bytes of padding up to the next 16-byte boundary, then 20 bytes: 8 words.
    void* first = work.take(20, 16);
    EXPECT_EQ(first, static_cast<void*>(words + 4));
    EXPECT_EQ(work.position, words + 9);
    EXPECT_EQ(work.used, 8u);

    // 23 words (92 bytes) remain, 12 of them padding: 81 bytes do not fit and take nothing.
    EXPECT_EQ(work.take(81, 16), nullptr);
    // Padding and data come to 93 bytes, which round up to 24 words against 23 left. A refused
    // take must not consume its padding either, so position and used both stay.
    EXPECT_EQ(work.position, words + 9);
    EXPECT_EQ(work.used, 8u);

    // 80 bytes fill it exactly.
    void* last = work.take(80, 16);
    EXPECT_EQ(last, static_cast<void*>(words + 12));
    EXPECT_EQ(work.used, 31u);
    // Even one byte costs a whole word, and none is left.
    EXPECT_EQ(work.take(1, 4), nullptr);
    EXPECT_EQ(work.used, 31u);

    // The default buffer has a null position, which take() refuses before doing any arithmetic.
    SShadowWorkBuffer empty;
    EXPECT_EQ(empty.take(4, 4), nullptr);
}

// Supplies a camera block, a light and a fresh work buffer that starts off alignment, so the array
// carved from it needs padding.
class ShadowMapperFrameSetup : public ::testing::Test {
protected:
    void SetUp() override {
        // Neighbouring bytes differ and the last ones are not zero, so a shifted or short copy
        // shows up in the comparison with the block.
        for (std::size_t i = 0; i < sizeof camera; ++i)
            camera[i] = static_cast<std::uint8_t>(i % 251);
        const float target[3] = {1.0f, 2.0f, 3.0f};
        // Goes in after the pattern, at the offset where recomputeLightVectors reads the camera
        // target; the light position depends on these three floats.
        std::memcpy(camera + 16, target, sizeof target);
        work = SShadowWorkBuffer{words + 1, 0, kWords - 1};
    }

    static constexpr std::uint32_t kWords = 256;
    alignas(16) std::uint32_t words[kWords] = {};
    std::uint8_t camera[336];
    // The direction (0, -3, 4) has length 5, so it normalises to the short decimals (0, -0.6,
    // 0.8).
    const float light[8] = {0.0f, -3.0f, 4.0f, 0.0f, 0.5f, 0.25f, 0.125f, 1.0f};
    SShadowWorkBuffer work;
};

TEST_F(ShadowMapperFrameSetup, CopiesTheFrameAndCarvesTheBounds) {
    CShadowMapper mapper(nullptr, nullptr);
    // Values left as if by an earlier frame, all different from what set-up must store, so a
    // skipped reset fails the checks below.
    mapper.scaleFactors[0] = 3.0f;
    mapper.scaleFactors[1] = 4.0f;
    mapper.lightCameraCount = 5;
    mapper.passState = 7;
    mapper.bounds.count = 9;

    ASSERT_TRUE(mapper.setupFrame(work, 3, camera, light));
    EXPECT_EQ(std::memcmp(mapper.cameraBlock, camera, sizeof camera), 0);
    EXPECT_EQ(std::memcmp(mapper.light, light, sizeof light), 0);
    EXPECT_FLOAT_EQ(mapper.scaleFactors[0], 1.0f);
    EXPECT_FLOAT_EQ(mapper.scaleFactors[1], 1.0f);
    EXPECT_EQ(mapper.lightCameraCount, 1u);
    EXPECT_EQ(mapper.passState, 0u);

    // The light vectors: the direction normalised, the position back from the camera target.
    const float direction[4] = {0.0f, -0.6f, 0.8f, 0.0f};
    // Target (1, 2, 3) minus the direction times the default distance of 100: y = 2 + 60 = 62 and
    // z = 3 - 80 = -77.
    const float position[4] = {1.0f, 62.0f, -77.0f, 1.0f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(mapper.lightDirection[k], direction[k]) << k;
        EXPECT_FLOAT_EQ(mapper.lightPosition[k], position[k]) << k;
    }

    // Three boxes plus the slack, 16-byte aligned, from the work buffer.
    EXPECT_EQ(mapper.bounds.count, 0u);
    EXPECT_EQ(mapper.bounds.capacity, 3u);
    const auto address = reinterpret_cast<std::uintptr_t>(mapper.bounds.boxes);
    EXPECT_EQ(address % 16, 0u);
    // The buffer starts at words + 1, so 12 bytes of padding lead to words + 4.
    EXPECT_EQ(static_cast<void*>(mapper.bounds.boxes), static_cast<void*>(words + 4));
    // The request is 12 + 192 + 19 = 223 bytes and rounding up to words may add at most 3; here it
    // takes 56 words, or 224 bytes.
    EXPECT_GE(work.used * 4u, 12u + 3u * 64u + 19u);
    EXPECT_LE(work.used * 4u, 12u + 3u * 64u + 19u + 3u);
    EXPECT_EQ(work.position, words + 1 + work.used);
}

TEST_F(ShadowMapperFrameSetup, NotReadyOrWithoutRoomTakesNothing) {
    ShadowFrameNotReadyMapper notReady;
    notReady.passState = 7;
    EXPECT_FALSE(notReady.setupFrame(work, 3, camera, light));
    // The camera is copied even when the mapper is not ready, because the readiness check comes
    // later in setupFrame.
    EXPECT_EQ(std::memcmp(notReady.cameraBlock, camera, sizeof camera), 0);
    EXPECT_EQ(work.used, 0u);
    EXPECT_EQ(notReady.bounds.capacity, 0u);
    EXPECT_EQ(notReady.bounds.boxes, nullptr);
    EXPECT_FALSE(notReady.bounds.add(shadowFrameAxisBox(0, 0, 0, 1, 1, 1)));

    // 16 boxes need more than the 255 words (1020 bytes) there are.
    CShadowMapper mapper(nullptr, nullptr);
    // The boxes alone need 16 x 64 = 1024 bytes, before padding and slack.
    EXPECT_FALSE(mapper.setupFrame(work, 16, camera, light));
    EXPECT_EQ(work.used, 0u);
    // The capacity is stored only after the take succeeds, so a failed set-up leaves bounds that
    // accept no box.
    EXPECT_EQ(mapper.bounds.capacity, 0u);
    EXPECT_EQ(mapper.bounds.boxes, nullptr);
}

TEST_F(ShadowMapperFrameSetup, FitAndCasterTestFollowTheCollectedBoxes) {
    CShadowMapper mapper(nullptr, nullptr);
    ASSERT_TRUE(mapper.setupFrame(work, 3, camera, light));

    // Nothing fitted yet: no passes, no caster test, no caster touches anything.
    EXPECT_EQ(mapper.passSetup(), 0u);
    EXPECT_FALSE(mapper.prepareCasterTest(work, 3));
    EXPECT_EQ(mapper.casterTest(shadowFrameAxisBox(0, 0, 0, 1, 1, 1)), 0u);
    mapper.fitProjection();  // no boxes: still nothing
    EXPECT_FALSE(mapper.fitted);
    EXPECT_EQ(mapper.passSetup(), 0u);

    ASSERT_TRUE(mapper.bounds.add(shadowFrameAxisBox(0, 0, 0, 2, 2, 2)));
    // Reaches lower in y and higher in x and z than the first box, so the expected limits mix
    // both: x 0 to 12, y -1 to 2, z 0 to 3.
    ASSERT_TRUE(mapper.bounds.add(shadowFrameAxisBox(10, -1, 0, 12, 2, 3)));
    mapper.fitProjection();
    ASSERT_TRUE(mapper.fitted);
    const float lo[3] = {0, -1, 0};
    const float hi[3] = {12, 2, 3};
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(mapper.fitMin[k], lo[k]) << k;
        EXPECT_FLOAT_EQ(mapper.fitMax[k], hi[k]) << k;
    }
    EXPECT_TRUE(mapper.prepareCasterTest(work, 3));
    // A capacity of 0 turns the test off even though a fit exists.
    EXPECT_FALSE(mapper.prepareCasterTest(work, 0));
    EXPECT_EQ(mapper.passSetup(), 1u);
    // passSetup stores its result as well as returning it.
    EXPECT_EQ(mapper.passState, 1u);

    // A turned box whose axis-aligned reach enters the fit from outside.
    const float turned[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 12, 0, 0, 1};
    const float tLo[4] = {-1, 0, 0, 1};
    const float tHi[4] = {1, 1, 4, 1};
    SShadowCasterBox turnedBox;
    // The local z range 0 to 4 turns into x: centre 2 + 12 = 14, reach 2. Its lower end, 12,
    // equals the fit's upper limit, so the box counts only because touching does.
    mgfx::makeShadowCasterBox(turnedBox, tLo, tHi, turned);  // x from 12 to 16

    struct Case {
        const char* what;
        SShadowCasterBox box;
        std::uint32_t mask;
    };
    // Each rejected box is clear of the fit on a single axis and overlaps it on the other two, so
    // every axis is tested by itself: 13 > 12 in x, -2 < -1 in y and -0.5 < 0 in z.
    const Case cases[] = {
        {"inside", shadowFrameAxisBox(5, 0, 1, 6, 1, 2), 1u},
        {"across an edge", shadowFrameAxisBox(11, 1, 1, 14, 3, 5), 1u},
        {"touching a face", shadowFrameAxisBox(12, 0, 0, 13, 1, 1), 1u},
        {"turned, touching", turnedBox, 1u},
        {"beyond x", shadowFrameAxisBox(13, 0, 0, 14, 1, 1), 0u},
        {"below y", shadowFrameAxisBox(0, -5, 0, 1, -2, 1), 0u},
        {"behind z", shadowFrameAxisBox(0, 0, -4, 1, 1, -0.5f), 0u},
    };
    for (const Case& c : cases) EXPECT_EQ(mapper.casterTest(c.box), c.mask) << c.what;

    // The pass opens only for the one pass there is.
    EXPECT_TRUE(mapper.beginShadowPass(nullptr, 0));
    // Pass numbers start at 0, so 1 is already out of range. The null device does no harm here
    // because the base version never uses it.
    EXPECT_FALSE(mapper.beginShadowPass(nullptr, 1));
}

}  // namespace
