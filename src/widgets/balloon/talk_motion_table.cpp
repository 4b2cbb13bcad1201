// The talk motion and talk expression tables.
#include "widgets/balloon/talk_motion_table.h"

#include <initializer_list>

namespace talk_tables {
namespace {

constexpr std::int32_t kIdleGroup = 47;
constexpr std::int32_t kTalkGroup = 68;
// Our own rows take a group of their own, from this number up.
constexpr std::int32_t kOwnGroupBase = 100;

// A half from its first group and its steps; the unused steps are -1.
constexpr MotionHalf half(std::int32_t group, std::initializer_list<std::int32_t> steps,
                          std::int32_t emit) {
    MotionHalf h{};
    for (std::int32_t& w : h) w = -1;
    h[0] = group;
    std::size_t at = kFirstStep;
    for (const std::int32_t step : steps) h[at++] = step;
    h[kEmitWord] = emit;
    return h;
}

constexpr MotionHalf kNothing = half(kIdleGroup, {}, kSilent);

// Our rows: the start plays motions 0 and 1 of the row's own group; 30 of them (those from
// 12 to 99 divisible by 3) end with its motion 2 and a return to the idle group's motion 0.
constexpr MotionRow ownRow(std::int32_t motion) {
    const std::int32_t group = kOwnGroupBase + motion;
    MotionRow row{half(group, {kPlayBase + 0, kPlayBase + 1}, kEmit), kNothing};
    if (motion >= 12 && motion <= 99 && motion % 3 == 0)
        row.end = half(group, {kPlayBase + 2, kIdleGroup, kPlayBase + 0}, kEmit);
    return row;
}

constexpr std::array<MotionRow, kMotionCount> buildMotionRows() {
    std::array<MotionRow, kMotionCount> rows{};
    for (std::int32_t m = 0; m < kMotionCount; ++m) rows[static_cast<std::size_t>(m)] = ownRow(m);
    rows[0] = {half(kIdleGroup, {}, kEmit), kNothing};
    rows[1] = {half(kTalkGroup, {kPlayBase + 0, kPlayBase + 1}, kEmit), kNothing};
    rows[2] = {half(kTalkGroup, {kPlayBase + 0, kPlayBase + 1}, kEmit),
               half(kTalkGroup, {kPlayBase + 2}, kEmit)};
    rows[5] = {half(kTalkGroup, {kPlayBase + 3, kIdleGroup, kPlayBase + 0}, kEmit), kNothing};
    rows[8] = {half(kTalkGroup, {kPlayBase + 3, 70, kPlayBase + 0, kPlayBase + 1}, kEmit),
               kNothing};
    rows[109] = {half(96, {kPlayBase + 0, kPlayBase + 1}, kEmit),
                 half(96, {kPlayBase + 2, kIdleGroup, kPlayBase + 0}, kEmit)};
    return rows;
}

constexpr std::array<MotionRow, kMotionCount> kMotionRows = buildMotionRows();

constexpr ExpressionRow kExpressionRows[kExpressionCount] = {
    {{-1, -1, 0}, {-1, -1, 1}},   {{-1, -1, 8}, {-1, -1, 9}},   {{-1, -1, 2}, {-1, -1, 3}},
    {{-1, -1, 4}, {-1, -1, 5}},   {{-1, -1, 6}, {-1, -1, 7}},   {{-1, -1, -1}, {-1, -1, -1}},
    {{-1, -1, -1}, {-1, -1, -1}}, {{-1, -1, -1}, {-1, -1, -1}}, {{4, 4, 8}, {4, 4, 9}},
    {{4, 4, 2}, {4, 4, 3}},       {{6, 6, 12}, {6, 6, 13}},     {{0, 0, 0}, {0, 0, 1}},
    {{1, 1, 2}, {1, 1, 3}},       {{2, 2, 4}, {2, 2, 5}},       {{3, 3, 6}, {3, 3, 7}},
    {{0, 0, 4}, {0, 0, 5}},       {{3, 3, 0}, {3, 3, 1}},
};

}  // namespace

const MotionRow* talkMotionRow(std::int32_t motion) {
    if (motion < 0 || motion >= kMotionCount) return nullptr;
    return &kMotionRows[static_cast<std::size_t>(motion)];
}

const ExpressionRow* talkExpressionRow(std::int32_t expression) {
    if (expression < 0 || expression >= kExpressionCount) return nullptr;
    return &kExpressionRows[expression];
}

}  // namespace talk_tables
