// Texture frame animations over hand-built records: each kind's frame, start frame and
// rectangle, scrolling, the clamped rectangle index and the record check.
#include "gfx/effect/particle/frame_animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "testing/particle_frame_records.h"

namespace frame_animation_test {

using mgfx::S_FRAME_ANIMATION;
using mgfx::S_FRAME_STATE;
using z64test::FrameRect;

// Rectangle i starts at u = i, so a rectangle tells its index.
std::vector<FrameRect> numberedRects(std::uint32_t count) {
    std::vector<FrameRect> rects;
    for (std::uint32_t i = 0; i < count; ++i) {
        const float f = static_cast<float>(i);
        // The v values start at 100 so that a mix-up of u and v shows up in the comparisons.
        rects.push_back({f, 100.0f + f, f + 0.5f, 100.5f + f});
    }
    return rects;
}

// The records are exactly as long as their rectangles, so a read past either end is caught.
const S_FRAME_ANIMATION* asAnimation(const std::vector<std::uint8_t>& record) {
    // The result points into the vector, so the record has to outlive it and must not be resized
    // meanwhile.
    return reinterpret_cast<const S_FRAME_ANIMATION*>(record.data());
}

void putWord(std::vector<std::uint8_t>& record, std::size_t at, std::uint32_t value) {
    // Overwrites four bytes in place; the record must already reach at + 4.
    std::memcpy(record.data() + at, &value, 4);
}

// Runs update and evaluate from the same starting values and requires the same frame from both,
// then feeds the truncated frame to getRect as the index.
TEST(FrameAnimation, UpdateEvaluateAndRectanglePerKind) {
    struct Case {
        const char* what;
        std::uint32_t kind;
        float speed;
        std::uint32_t frames;
        std::uint32_t startFrame;
        float frameBefore;
        float age;
        float life;
        float frame;        // by hand from the kind's rule
        float rectStartsU;  // rectangle shown for trunc(frame)
    };
    // The time cases use 8 frames at speed 10, so 0.5 s gives 5 + 3 = 8 and wraps to 0. The held
    // cases have a period of 4 x 2 = 8 steps; their age of 9 would show if the kind wrongly used
    // it.
    const Case cases[] = {
        {"fixed keeps its frame", 0, 10, 8, 3, 2.5f, 0.5f, 1, 2.5f, 2},
        {"time: 0.5 s x 10 + 3 wraps to 0", 1, 10, 8, 3, 0, 0.5f, 1, 0.0f, 0},
        {"time: 0.45 s x 10 + 3", 1, 10, 8, 3, 0, 0.45f, 1, 7.5f, 7},
        {"time: born", 1, 10, 8, 3, 5, 0, 1, 3.0f, 3},
        {"life: a quarter in", 2, 4, 4, 0, 0, 0.25f, 2, 0.5f, 0},
        {"life: 0.75 of 2 s", 2, 4, 4, 0, 0, 0.75f, 2, 1.5f, 1},
        {"life: 1.25 of 2 s", 2, 4, 4, 0, 0, 1.25f, 2, 2.5f, 2},
        {"life: 1.75 of 2 s", 2, 4, 4, 0, 0, 1.75f, 2, 3.5f, 3},
        {"life: the end wraps to 0", 2, 4, 4, 0, 0, 2.0f, 2, 0.0f, 0},
        {"life: scaled by the life", 2, 4, 4, 0, 0, 1.75f, 4, 1.75f, 1},
        {"life: from start 3", 2, 4, 4, 3, 0, 1.0f, 2, 1.0f, 1},
        {"held: step 6 to 7, rectangle 3", 3, 2, 4, 0, 6, 9, 1, 7.0f, 3},
        {"held: step 7 wraps at 2N", 3, 2, 4, 0, 7, 9, 1, 0.0f, 0},
        {"held: step 1 to 2, rectangle 1", 3, 2, 4, 0, 1, 9, 1, 2.0f, 1},
        {"scroll keeps its frame", 4, 0, 8, 3, 5.5f, 2, 1, 5.5f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> record =
            z64test::frameAnimationRecord(c.kind, c.speed, numberedRects(c.frames));
        const S_FRAME_ANIMATION* animation = asAnimation(record);
        const mgfx::S_FRAME_ANIMATION_OPS& ops = mgfx::frameAnimationOps(c.kind);
        // The state's members run startFrame, frame, life, age, so life comes before age here
        // although the table lists age first.
        S_FRAME_STATE state{c.startFrame, c.frameBefore, c.life, c.age};
        ops.update(animation, &state);
        // Compared with a tolerance because 0.45 has no exact float form.
        EXPECT_FLOAT_EQ(state.frame, c.frame);
        // Later updates start from this value again, so update has to leave it alone.
        EXPECT_EQ(state.startFrame, c.startFrame);
        // An exact comparison: both functions are expected to do the same arithmetic on the same
        // inputs.
        EXPECT_EQ(ops.evaluate(animation, c.frameBefore, c.startFrame, c.age, c.life), state.frame);
        float rect[4] = {};
        // The answer must be the very buffer passed in, which this pointer comparison checks.
        EXPECT_EQ(ops.getRect(animation, rect, static_cast<std::int32_t>(state.frame), c.age),
                  rect);
        EXPECT_EQ(rect[0], c.rectStartsU);
        // Checks the far corner too, so a partial copy would fail. The scroll case has speed 0 and
        // therefore shows its rectangle unmoved.
        EXPECT_EQ(rect[3], 100.5f + c.rectStartsU);
    }
}

// The same n goes through init and wrapIndex. For kind 3 the two take different routes, one
// scaling before it wraps and the other after, and both columns state what each has to give.
TEST(FrameAnimation, InitAndWrapIndexPerKind) {
    struct Case {
        const char* what;
        std::uint32_t kind;
        float speed;
        std::uint32_t frames;
        std::uint32_t n;
        std::uint32_t startFrame;
        std::uint32_t wrapped;
    };
    // For 5 at speed 1.5 with 4 frames, init takes 7.5 mod 6 = 1.5 and truncates to 1, while
    // wrapIndex takes 5 mod 4 = 1, times 1.5, and truncates to 1 as well.
    const Case cases[] = {
        {"fixed: 11 mod 8", 0, 1, 8, 11, 3, 3},
        {"time: 8 mod 8", 1, 1, 8, 8, 0, 0},
        // In integers: the float nearest 2^32 - 1 is 2^32, which would give 4.
        {"life: (2^32 - 1) mod 7", 2, 1, 7, 0xFFFFFFFFu, 3, 3},
        {"scroll: 7 mod 3", 4, 0, 3, 7, 1, 1},
        {"held: 3 x 2 steps", 3, 2, 4, 3, 6, 6},
        {"held: 5 x 2 wraps at 8", 3, 2, 4, 5, 2, 2},
        {"held: 3 x 1.5 truncated", 3, 1.5f, 4, 3, 4, 4},
        {"held: 5 x 1.5 wraps at 6", 3, 1.5f, 4, 5, 1, 1},
        // A negative step count has no step to start on: 0 rather than a wrapped word.
        {"held: negative speed", 3, -2, 4, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> record =
            z64test::frameAnimationRecord(c.kind, c.speed, numberedRects(c.frames));
        const mgfx::S_FRAME_ANIMATION_OPS& ops = mgfx::frameAnimationOps(c.kind);
        // Starts from 99 and 99.5, which no case expects, so a member that init fails to write is
        // noticed.
        S_FRAME_STATE state{99, 99.5f, 1, 1};
        ops.init(asAnimation(record), &state, c.n);
        EXPECT_EQ(state.startFrame, c.startFrame);
        // The frame has to equal the truncated start frame, not the fraction before truncation: 4
        // and not 4.5 for 3 x 1.5.
        EXPECT_EQ(state.frame, static_cast<float>(c.startFrame));
        EXPECT_EQ(ops.wrapIndex(asAnimation(record), c.n), c.wrapped);
    }
}

// Looks at getRect alone: the shift depends on the record and the age handed in, so no state and
// no update are needed.
TEST(FrameAnimation, ScrollMovesTheRectangleWithinItsSize) {
    struct Case {
        const char* what;
        std::int16_t scrollU, scrollV;
        FrameRect rect;
        float age;
        FrameRect shown;  // by hand: shift = fmod(speed x age / 1024, ceil(|side|))
    };
    // 512 for 3 s is 1.5 units, and a period of 1 leaves 0.5, so u goes from 0.25 to 0.75. For the
    // second case 1024 gives 3, and the width of 1.5 rounded up to 2 leaves 1.
    const Case cases[] = {
        {"1.5 u on a 1-wide rectangle", 512, 0, {0.25f, 0, 1.25f, 1}, 3, {0.75f, 0, 1.75f, 1}},
        {"3 u on 1.5 wide (period 2), -0.75 v on 2 high",
         1024,
         -256,
         {0, 0, 1.5f, 2},
         3,
         {1, -0.75f, 2.5f, 1.25f}},
        {"reversed sides use their size", 512, 0, {1, 0, 0, 1}, 3, {1.5f, 0, 0.5f, 1}},
        // A side of size 0 has no period: it stays (fmod by 0 would give NaN).
        {"zero width stays, v still moves",
         512,
         512,
         {0.5f, 0, 0.5f, 1},
         3,
         {0.5f, 0.5f, 0.5f, 1.5f}},
        {"at birth", 512, 512, {0.25f, 0, 1.25f, 1}, 0, {0.25f, 0, 1.25f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The record holds a single rectangle, so index 0 below is its only valid one.
        const std::vector<std::uint8_t> record =
            z64test::scrollFrameAnimationRecord(c.scrollU, c.scrollV, {c.rect});
        float rect[4] = {};
        mgfx::frameAnimationOps(4).getRect(asAnimation(record), rect, 0, c.age);
        // All four edges are compared, which also shows that the rectangle keeps its size and that
        // u and v shift independently.
        EXPECT_FLOAT_EQ(rect[0], c.shown.uMin);
        EXPECT_FLOAT_EQ(rect[1], c.shown.vMin);
        EXPECT_FLOAT_EQ(rect[2], c.shown.uMax);
        EXPECT_FLOAT_EQ(rect[3], c.shown.vMax);
    }
}

// Drives getRect with indices outside the table and with kind 3 speeds that make the quotient
// huge, negative or NaN. Each must still end on rectangle 0 or 3.
TEST(FrameAnimation, GetRectReadsOnlyTheTable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::int32_t most = std::numeric_limits<std::int32_t>::max();
    const std::int32_t least = std::numeric_limits<std::int32_t>::min();
    struct Case {
        const char* what;
        std::uint32_t kind;
        float speed;
        std::int32_t index;
        float rectStartsU;
    };
    // Four rectangles each.
    const Case cases[] = {
        {"fixed: last", 0, 1, 3, 3},           {"fixed: one past", 0, 1, 4, 3},
        {"fixed: before", 0, 1, -1, 0},        {"fixed: largest", 0, 1, most, 3},
        {"fixed: smallest", 0, 1, least, 0},   {"time: before", 1, 10, -5, 0},
        {"scroll: past", 4, 0, 9, 3},          {"held: 6 / 2", 3, 2, 6, 3},
        {"held: 8 / 2 one past", 3, 2, 8, 3},  {"held: -3 / 2", 3, 2, -3, 0},
        {"held: smallest", 3, 2, least, 0},    {"held: tiny speed", 3, 1e-30f, 5, 3},
        {"held: negative speed", 3, -2, 6, 0}, {"held: NaN speed", 3, nan, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Because the record ends with its fourth rectangle, an index of 4 would read beyond the
        // vector.
        const std::vector<std::uint8_t> record =
            z64test::frameAnimationRecord(c.kind, c.speed, numberedRects(4));
        float rect[4] = {};
        mgfx::frameAnimationOps(c.kind).getRect(asAnimation(record), rect, c.index, 0);
        EXPECT_EQ(rect[0], c.rectStartsU);
    }

    // A negative age runs the frame below 0: fmod(-4.5 + 3, 8) = -1.5 shows rectangle 0.
    const std::vector<std::uint8_t> record = z64test::frameAnimationRecord(1, 10, numberedRects(4));
    const mgfx::S_FRAME_ANIMATION_OPS& ops = mgfx::frameAnimationOps(1);
    // The age is negative on purpose, and the start frame of 3 is too small to bring the sum back
    // above 0.
    S_FRAME_STATE state{3, 0, 1, -0.45f};
    ops.update(asAnimation(record), &state);
    EXPECT_FLOAT_EQ(state.frame, -1.5f);
    float rect[4] = {};
    // The cast cuts -1.5 to -1, which clampIndex raises to 0.
    ops.getRect(asAnimation(record), rect, static_cast<std::int32_t>(state.frame), state.age);
    EXPECT_EQ(rect[0], 0.0f);
}

// Covers each reason for refusal and the nearest accepted neighbour: a speed of 0 passes for kind
// 1 but not for kind 3, and a spare or missing byte decides the length cases.
TEST(FrameAnimation, CheckRefusesWhatTheOperationsCannotUse) {
    struct Case {
        const char* what;
        std::uint32_t kind;
        float speed;
        std::uint32_t frames;     // rectangles written
        std::uint32_t countWord;  // frame count stored (the rectangles written unless changed)
        std::uint32_t available;  // 0: the record's size
        bool accepted;
    };
    // Marks a case whose count word stays as the record builder wrote it; no case can therefore
    // store this value as its count.
    const std::uint32_t asWritten = 0xFFFFFFFFu;
    // Two rectangles make a record of 48 bytes, so 47 is one short. A count of 2^28 - 2 needs 2^32
    // - 16 bytes, the largest size that still fits the available word.
    const Case cases[] = {
        {"fixed", 0, 0, 2, asWritten, 0, true},
        {"time", 1, 10, 2, asWritten, 0, true},
        {"time with speed 0", 1, 0, 2, asWritten, 0, true},
        {"life", 2, 4, 2, asWritten, 0, true},
        {"held", 3, 2, 2, asWritten, 0, true},
        {"scroll", 4, 0, 2, asWritten, 0, true},
        {"kind 5", 5, 1, 2, asWritten, 0, false},
        {"kind 2^32 - 1", 0xFFFFFFFFu, 1, 2, asWritten, 0, false},
        {"no frames", 0, 1, 0, asWritten, 0, false},
        {"held with speed 0", 3, 0, 2, asWritten, 0, false},
        {"held with speed -0", 3, -0.0f, 2, asWritten, 0, false},
        {"room to spare", 1, 1, 2, asWritten, 64, true},
        {"one byte short", 1, 1, 2, asWritten, 47, false},
        {"head only", 1, 1, 0, 1, 16, false},
        {"head cut", 1, 1, 0, 1, 15, false},
        // 16 x N wraps to 0 in 32 bits.
        {"count 2^28", 1, 1, 0, 0x10000000u, 16, false},
        // 16 + 16 x N wraps to 0 in 32 bits.
        {"count 2^28 - 1", 1, 1, 0, 0x0FFFFFFFu, 0xFFFFFFFFu, false},
        {"count 2^28 - 2 fits 2^32 - 1", 1, 1, 0, 0x0FFFFFFEu, 0xFFFFFFFFu, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> record =
            z64test::frameAnimationRecord(c.kind, c.speed, numberedRects(c.frames));
        // Changed after the record is built, so the count can claim more rectangles than the
        // vector holds.
        if (c.countWord != asWritten)
            putWord(record, z64test::kFrameRecordCountOffset, c.countWord);
        const auto available =
            c.available ? c.available : static_cast<std::uint32_t>(record.size());
        // Some cases state more bytes than the vector has. That works because the check reads only
        // the 16-byte head and merely calculates with the rest.
        EXPECT_EQ(mgfx::checkFrameAnimation(record.data(), available), c.accepted);
    }
    // The size alone would be enough here, so the refusal has to come from the null pointer.
    EXPECT_FALSE(mgfx::checkFrameAnimation(nullptr, 1024));
}

}  // namespace frame_animation_test
