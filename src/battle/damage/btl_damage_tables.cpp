// The effect kinds' tables: buff statuses and tags, ailment bits, statuses, resistances and tags.
#include "battle/damage/btl_damage.h"

namespace btl_damage_tables_detail {

struct Pair {
    std::int32_t key;
    std::int32_t value;
};

// Effect kind to status. Several kinds may share a status, as 95 and 96 both give 42, but a kind
// must appear once, since the search stops at the first match.
constexpr Pair kBuffStatuses[] = {
    {21, 81},   {22, 82},   {55, 34},  {56, 35},   {57, 36},   {59, 33},   {60, 66},   {61, 67},
    {62, 68},   {64, 65},   {65, 2},   {66, 74},   {67, 43},   {68, 64},   {69, 103},  {70, 77},
    {71, 78},   {72, 56},   {73, 16},  {74, 14},   {75, 44},   {76, 5},    {77, 6},    {78, 7},
    {92, 46},   {93, 75},   {94, 15},  {95, 42},   {96, 42},   {97, 1},    {98, 45},   {99, 76},
    {118, 8},   {192, 79},  {193, 80}, {201, 104}, {202, 105}, {203, 106}, {204, 107}, {205, 109},
    {206, 110}, {207, 111}, {209, 9},  {210, 57},  {211, 58},  {212, 10},  {213, 29},  {214, 12},
    {231, 13},  {234, 11},  {242, 4},  {299, 83},  {300, 112}, {301, 113}, {302, 114}, {303, 115},
    {304, 59},  {305, 60},  {306, 61}, {307, 62},  {308, 63},  {316, 84},
};

// These two kinds have no row above: their status is computed from an argument in
// buffStatusOfKind().
constexpr std::int32_t ACT_PLUS_RESIST = 239;
constexpr std::int32_t ACT_MINUS_RESIST = 240;

// Status -> tag, and the tag when the amount is 0 or less (-1: the same).
struct BuffTag {
    std::int32_t status;
    std::int32_t tag;
    std::int32_t tagNotPositive;
};

// A status without a row, such as 114, has no tag. Tag 0, used by 81 and 82, is a real tag and not
// a missing one.
constexpr BuffTag kBuffTags[] = {
    {1, 48, -1},   {2, 23, -1},  {5, 35, -1},  {6, 36, -1},  {7, 37, -1},  {11, 61, -1},
    {14, 33, -1},  {15, 45, -1}, {16, 32, -1}, {33, 21, -1}, {34, 13, -1}, {35, 15, -1},
    {36, 17, -1},  {42, 46, 47}, {43, 26, 74}, {44, 34, -1}, {45, 49, -1}, {46, 43, -1},
    {56, 31, -1},  {60, 63, 75}, {61, 64, 76}, {62, 65, -1}, {63, 66, -1}, {64, 27, -1},
    {65, 22, -1},  {66, 14, -1}, {67, 16, -1}, {68, 18, -1}, {74, 24, 25}, {75, 44, -1},
    {76, 50, -1},  {77, 29, -1}, {78, 30, -1}, {81, 0, -1},  {82, 0, -1},  {84, 68, -1},
    {103, 28, -1},
};

struct Ailment {
    std::int32_t bit;
    std::int32_t status;
    std::int32_t resistAct;  // -1: only the resist-all act
    // Added beside the main status when the target is strong.
    std::int32_t companion;
    std::int32_t tag;
};

// Each row holds a single bit, from 1 to 256. BtlDamageStatus walks the same nine bits, so a new
// ailment needs both a row here and a wider loop there.
constexpr Ailment kAilments[] = {
    {1, 17, 149, 47, 2},  {2, 18, 148, 48, 3},   {4, 19, -1, 49, 4},
    {8, 20, 150, 50, 5},  {16, 21, 151, 51, 6},  {32, 22, 153, 52, 7},
    {64, 23, 154, 53, 8}, {128, 24, 155, 54, 9}, {256, 25, 295, 55, 67},
};

// A kind may carry several bits: 38 gives 50, which is 2 + 16 + 32, so three ailments are rolled
// one by one.
constexpr Pair kAilmentBits[] = {
    {33, 1},  {34, 2},  {35, 4},  {36, 8},   {37, 16},
    {38, 50}, {39, 32}, {40, 64}, {41, 128}, {310, 256},
};

const Ailment* ailmentOfBit(std::int32_t bit) {
    for (const Ailment& a : kAilments) {
        // Compares for equality, so a combined mask such as 50 finds nothing; callers must split
        // it into bits first.
        if (a.bit == bit) return &a;
    }
    return nullptr;
}

}  // namespace btl_damage_tables_detail

namespace bdt = btl_damage_tables_detail;

std::int32_t buffStatusOfKind(std::int32_t kind, std::int32_t argument) {
    // Handled before the table, with no range check on the argument: 2 gives status 39 here and 71
    // for the minus kind.
    if (kind == bdt::ACT_PLUS_RESIST) return 37 + argument;
    if (kind == bdt::ACT_MINUS_RESIST) return 69 + argument;
    for (const bdt::Pair& p : bdt::kBuffStatuses) {
        if (p.key == kind) return p.value;
    }
    return -1;
}

std::int32_t buffTagOf(std::int32_t status, std::int32_t amount) {
    for (const bdt::BuffTag& t : bdt::kBuffTags) {
        if (t.status != status) continue;
        // Status 42 shows 46 for an amount of 20 and 47 for -5; status 1 has no second tag and
        // shows 48 for both.
        return amount <= 0 && t.tagNotPositive != -1 ? t.tagNotPositive : t.tag;
    }
    return -1;
}

std::int32_t ailmentBitsOfKind(std::int32_t kind) {
    for (const bdt::Pair& p : bdt::kAilmentBits) {
        if (p.key == kind) return p.value;
    }
    // No bits means no ailment, so an unknown kind leaves BtlDamageStatus with nothing to roll.
    return 0;
}

std::int32_t ailmentStatusOfBit(std::int32_t bit) {
    const bdt::Ailment* a = bdt::ailmentOfBit(bit);
    return a != nullptr ? a->status : -1;
}

std::int32_t ailmentResistActOfBit(std::int32_t bit) {
    const bdt::Ailment* a = bdt::ailmentOfBit(bit);
    return a != nullptr ? a->resistAct : -1;
}

std::int32_t ailmentCompanionOfBit(std::int32_t bit) {
    const bdt::Ailment* a = bdt::ailmentOfBit(bit);
    return a != nullptr ? a->companion : -1;
}

std::int32_t ailmentTagOf(std::int32_t status) {
    // Searches by status, not by bit. Companion statuses are not matched and return -1.
    for (const bdt::Ailment& a : bdt::kAilments) {
        if (a.status == status) return a.tag;
    }
    return -1;
}

bool ailmentNeedsValue(std::int32_t bit) {
    // The other four bits, 1, 8, 64 and 128, take hold even with a value of 0.
    return bit == 2 || bit == 4 || bit == 16 || bit == 32 || bit == 256;
}
