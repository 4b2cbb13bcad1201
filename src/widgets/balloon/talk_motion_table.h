// The talk tables of the event balloon's acting: per talk motion a start and an end half of
// motion steps, per talk expression a start and an end face triple. Constant data.
//
// A motion half is 17 words: word 0 the first motion group, words 1..15 the steps (-1 skipped,
// below 10000 a new current group, 10000 and above motion (step - 10000) of the current group),
// word 16 the emit flag (1 emits the half, -1 the half does nothing).
#pragma once

#include <array>
#include <cstdint>

namespace talk_tables {

constexpr std::int32_t kMotionCount = 110;     // talk motions 0..109
constexpr std::int32_t kExpressionCount = 17;  // talk expressions 0..16
constexpr std::size_t kHalfWords = 17;
constexpr std::size_t kFirstStep = 1;
constexpr std::size_t kLastStep = 15;
constexpr std::size_t kEmitWord = 16;
constexpr std::int32_t kPlayBase = 10000;  // steps at or above play a motion of the group
constexpr std::int32_t kEmit = 1;
constexpr std::int32_t kSilent = -1;

using MotionHalf = std::array<std::int32_t, kHalfWords>;

struct MotionRow {
    MotionHalf start;
    MotionHalf end;
};

struct FaceTriple {
    std::int32_t eyebrow;
    std::int32_t eye;
    std::int32_t blend;
};

struct ExpressionRow {
    FaceTriple start;
    FaceTriple end;
};

// The row of a talk motion 0..109; null outside.
const MotionRow* talkMotionRow(std::int32_t motion);
// The row of a talk expression 0..16; null outside.
const ExpressionRow* talkExpressionRow(std::int32_t expression);

}  // namespace talk_tables
