// The scene's side of a shadow frame: caster boxes from corners, the filling view over a box
// array and the work buffer the array comes from.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "gfx/shader/shadow/shadow_mapper.h"

namespace shadow_mapper_frame_test {

using mgfx::SShadowCasterBounds;
using mgfx::SShadowCasterBox;
using mgfx::SShadowWorkBuffer;

SShadowCasterBox shadowFrameAxisBox(float x0, float y0, float z0, float x1, float y1, float z1) {
    const float lo[4] = {x0, y0, z0, 1.0f};
    const float hi[4] = {x1, y1, z1, 1.0f};
    SShadowCasterBox box;
    mgfx::makeShadowCasterBox(box, lo, hi, nullptr);
    return box;
}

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
        std::memset(box.m, 0x7f, sizeof box.m);
        mgfx::makeShadowCasterBox(box, c.lo, c.hi, c.matrix);
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(box.m[i], c.expected[i]) << c.what << " [" << i << "]";
    }
}

TEST(ShadowMapperFrame, BoundsAreNeverWrittenPastTheirCapacity) {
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
    EXPECT_FLOAT_EQ(array[0].m[0], 1.0f);
    EXPECT_FLOAT_EQ(array[1].m[0], 2.0f);
    EXPECT_EQ(std::memcmp(&array[2], &untouched, sizeof untouched), 0);
}

TEST(ShadowMapperFrame, WorkBufferTakesAlignedRoomOrNothing) {
    alignas(16) std::uint32_t words[32] = {};
    SShadowWorkBuffer work{words + 1, 0, 31};

    // 12 bytes of padding up to the next 16-byte boundary, then 20 bytes: 8 words.
    void* first = work.take(20, 16);
    EXPECT_EQ(first, static_cast<void*>(words + 4));
    EXPECT_EQ(work.position, words + 9);
    EXPECT_EQ(work.used, 8u);

    // 23 words (92 bytes) remain, 12 of them padding: 81 bytes do not fit and take nothing.
    EXPECT_EQ(work.take(81, 16), nullptr);
    EXPECT_EQ(work.position, words + 9);
    EXPECT_EQ(work.used, 8u);

    // 80 bytes fill it exactly.
    void* last = work.take(80, 16);
    EXPECT_EQ(last, static_cast<void*>(words + 12));
    EXPECT_EQ(work.used, 31u);
    EXPECT_EQ(work.take(1, 4), nullptr);
    EXPECT_EQ(work.used, 31u);

    SShadowWorkBuffer empty;
    EXPECT_EQ(empty.take(4, 4), nullptr);
}

}  // namespace shadow_mapper_frame_test
