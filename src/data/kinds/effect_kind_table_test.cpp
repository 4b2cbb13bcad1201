// The effect-kind property table (rows by kind, neutral answers outside 0..340, totals per cap,
// value and flag) and the roll of an effect entry.
#include "data/kinds/effect_kind_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>

#include "platform/win32/win32.h"

namespace {

using vantor::ItemEffectEntry;

// The table is checked from two sides: chosen kinds are compared field by field with literal
// expectations, and totals over the whole table catch mistakes in the kinds not chosen. The roll
// tests rely on win32::srand and win32::rand driving the same sequence that rollValue draws from.
// Reseeding before a roll and reading the next number afterwards reveals how many numbers the roll
// consumed, so both the result and the use of randomness are pinned down.
struct EffectKindCase {
    std::int32_t kind;
    std::uint16_t flags;  // bit n = flag n
    std::int32_t cap;
    std::int32_t value;
};

// Rows with their expected contents, drawn from groups across the table.
constexpr EffectKindCase kEffectKindCases[] = {
    {79, 0x0ee, 9999, 5},  // flags 1, 2, 3, 5, 6, 7
    {2, 0x1ef, 0, 0},      // every flag but 4
    {340, 0x000, 9999, 0}, {0, 0x1fe, 9999, 0},   {1, 0x1fe, 9999, 0},  {3, 0x1e4, 0, 0},
    {38, 0x109, 100, 3},   {63, 0x101, 0, 2},     {61, 0x001, 0, 1},    {93, 0x009, 9999, 1},
    {116, 0x009, 100, 1},  {106, 0x000, 0, 0},    {112, 0x0e6, 0, 0},   {85, 0x1fe, 0, 0},
    {23, 0x0da, 9999, 0},  {30, 0x0ca, 9999, 0},  {22, 0x0e8, 100, 0},  {163, 0x002, 9999, 0},
    {244, 0x020, 9999, 0}, {237, 0x100, 9999, 0}, {72, 0x008, 0, 0},    {14, 0x008, 9999, 0},
    {319, 0x000, 9999, 0}, {318, 0x001, 9999, 0}, {317, 0x009, 100, 0}, {199, 0x000, 0, 0},
    {200, 0x001, 0, 0},    {201, 0x000, 0, 0},    {12, 0x1e8, 9999, 0}, {8, 0x1ee, 0, 0},
};

TEST(EffectKindTableTest, RowsOfChosenKinds) {
    for (const EffectKindCase& c : kEffectKindCases) {
        // The ASSERT forms end the test here, so the row pointer is not dereferenced when the
        // lookup fails.
        ASSERT_TRUE(vantor::isValidEffectKind(c.kind)) << c.kind;
        const vantor::EffectKindRow* row = vantor::getEffectKindRow(c.kind);
        ASSERT_NE(row, nullptr) << c.kind;
        for (std::int32_t flag = 0; flag < 9; ++flag) {
            // For kind 79, 0x0ee shifted right by 5 is 7, whose low bit is 1, so flag 5 is
            // expected; shifted by 4 it is 14, so flag 4 is not.
            const bool expected = ((c.flags >> flag) & 1u) != 0;
            EXPECT_EQ(vantor::getEffectKindFlag(c.kind, flag), expected)
                << "kind " << c.kind << " flag " << flag;
            // Reads the stored byte as well, because the getter accepts anything non-zero while
            // the row promises exactly 0 or 1.
            EXPECT_EQ(row->flags[flag], expected ? 1 : 0) << "kind " << c.kind << " flag " << flag;
        }
        EXPECT_EQ(vantor::getEffectKindCap(c.kind), c.cap) << c.kind;
        EXPECT_EQ(row->cap, c.cap) << c.kind;
        EXPECT_EQ(vantor::getEffectKindValue(c.kind), c.value) << c.kind;
        EXPECT_EQ(row->value, c.value) << c.kind;
    }
}

TEST(EffectKindTableTest, KindsOutsideTheTableGetNeutralAnswers) {
    // -1 and 341 sit just outside the two ends of the table; the INT limits would expose a range
    // check that overflows or casts too early.
    for (std::int32_t kind : {-1, -2, -340, 341, 342, INT_MIN, INT_MAX}) {
        EXPECT_FALSE(vantor::isValidEffectKind(kind)) << kind;
        EXPECT_EQ(vantor::getEffectKindRow(kind), nullptr) << kind;
        EXPECT_EQ(vantor::getEffectKindCap(kind), 9999) << kind;
        EXPECT_EQ(vantor::getEffectKindValue(kind), 0) << kind;
        for (std::int32_t flag = 0; flag < 9; ++flag) {
            EXPECT_FALSE(vantor::getEffectKindFlag(kind, flag)) << kind << " flag " << flag;
        }
    }
}

// Every kind has a row; the totals per cap, value and flag match the group table, so a kind left
// out (a zero row) or listed in two groups shows.
TEST(EffectKindTableTest, EveryKindHasARowAndTheTotalsAddUp) {
    std::map<std::int32_t, std::int32_t> caps, values;
    std::int32_t flagCounts[9] = {};
    for (std::int32_t kind = 0; kind < vantor::kEffectKinds; ++kind) {
        ASSERT_TRUE(vantor::isValidEffectKind(kind)) << kind;
        const vantor::EffectKindRow* row = vantor::getEffectKindRow(kind);
        ASSERT_NE(row, nullptr) << kind;
        ++caps[row->cap];
        ++values[row->value];
        for (std::int32_t flag = 0; flag < 9; ++flag) {
            // Keeps the sums below true counts: a stored 2 would otherwise pass for two kinds
            // carrying the flag.
            ASSERT_LE(row->flags[flag], 1) << kind;
            flagCounts[flag] += row->flags[flag];
        }
    }
    // The counts add up to 341, one per kind. Changing a group's cap, value, flags or runs
    // generally means updating these totals too.
    EXPECT_EQ(caps, (std::map<std::int32_t, std::int32_t>{{0, 59}, {100, 26}, {9999, 256}}));
    EXPECT_EQ(values,
              (std::map<std::int32_t, std::int32_t>{{0, 321}, {1, 17}, {2, 1}, {3, 1}, {5, 1}}));
    // Flag 4, for instance, comes from the ten kinds with 0x1fe and the three with 0x0da, giving
    // 13.
    const std::int32_t expectedFlags[9] = {110, 27, 22, 90, 13, 26, 32, 32, 53};
    for (std::int32_t flag = 0; flag < 9; ++flag) {
        EXPECT_EQ(flagCounts[flag], expectedFlags[flag]) << "flag " << flag;
    }
}

// The first number the generator gives after the seed.
int effectRollFirstDraw(unsigned seed) {
    // Leaves the generator one number past the seed, so callers seed again before the roll they
    // measure.
    win32::srand(seed);
    return win32::rand();
}

TEST(EffectEntryRollTest, EmptyEntriesAndOtherModesRollZeroAndDrawNothing) {
    // Carries usable ranges on purpose: a zero result must then come from the kind being -1, not
    // from the bounds.
    const ItemEffectEntry empty{-1, 3, 1, 10, 20, 40};
    const ItemEffectEntry full{5, 3, 1, 10, 20, 40};
    struct RollZeroCase {
        const char* what;
        // A reference, so the entries have to be declared before the cases and outlive them.
        const ItemEffectEntry& entry;
        std::int32_t mode;
    };
    const RollZeroCase cases[] = {
        {"empty, mode 0", empty, 0}, {"empty, mode 1", empty, 1}, {"empty, mode 2", empty, 2},
        {"mode 2", full, 2},         {"mode -1", full, -1},       {"mode 3", full, 3},
    };
    for (const RollZeroCase& c : cases) {
        const int next = effectRollFirstDraw(77);
        win32::srand(77);
        EXPECT_EQ(c.entry.rollValue(c.mode), 0) << c.what;
        // If the roll had drawn, this call would return the second number of the sequence instead
        // of the first.
        EXPECT_EQ(win32::rand(), next) << c.what << ": a number was drawn";
    }
}

TEST(EffectEntryRollTest, RangesInEitherOrderRollTheSameValues) {
    const ItemEffectEntry ordered{7, 0, 23, 25, 100, 300};
    // The same two ranges as above with the bounds of each swapped.
    const ItemEffectEntry reversed{7, 0, 25, 23, 300, 100};
    for (unsigned seed : {1u, 2u, 31u, 555u, 65535u}) {
        for (std::int32_t mode : {0, 1}) {
            win32::srand(seed);
            const std::int32_t a = ordered.rollValue(mode);
            const int afterA = win32::rand();
            win32::srand(seed);
            const std::int32_t b = reversed.rollValue(mode);
            const int afterB = win32::rand();
            EXPECT_EQ(a, b) << "seed " << seed << " mode " << mode;
            // Equal follow-up numbers show that swapped bounds also leave the generator at the
            // same position, not just that the results agree.
            EXPECT_EQ(afterA, afterB) << "seed " << seed << " mode " << mode;
            if (mode == 0) {
                EXPECT_GE(a, 23);
                EXPECT_LE(a, 25);
            } else {
                EXPECT_GE(a, 100);
                EXPECT_LE(a, 300);
            }
        }
    }
    // Over many seeds every value of the short range comes up, and none outside it.
    std::map<std::int32_t, int> seen;
    // Fixed seeds make the outcome repeatable; 200 of them are plenty for a range of three values.
    for (unsigned seed = 0; seed < 200; ++seed) {
        win32::srand(seed);
        ++seen[reversed.rollValue(0)];
    }
    // Three distinct integers with 23 the smallest and 25 the largest leave only 24 for the middle
    // one.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.begin()->first, 23);
    EXPECT_EQ(seen.rbegin()->first, 25);
}

TEST(EffectEntryRollTest, EqualBoundsGiveTheBoundWithoutADraw) {
    // Both ranges have equal bounds, and the second is negative to show that the bound comes back
    // unchanged.
    const ItemEffectEntry entry{12, 0, 100, 100, -4, -4};
    const int next = effectRollFirstDraw(9);
    win32::srand(9);
    EXPECT_EQ(entry.rollValue(0), 100);
    EXPECT_EQ(entry.rollValue(1), -4);
    // Checked after both rolls, so a draw in either mode would shift the sequence and fail here.
    EXPECT_EQ(win32::rand(), next);
    // A range with two bounds draws exactly one number.
    win32::srand(9);
    // Discards the first number so that the second can be recorded as the expected follow-up.
    win32::rand();
    const int second = win32::rand();
    const ItemEffectEntry ranged{12, 0, 1, 1000, 5, 5};
    win32::srand(9);
    // The result is ignored because only the draw count matters: no draw would leave the first
    // number next, and two draws the third.
    ranged.rollValue(0);
    EXPECT_EQ(win32::rand(), second);
}

}  // namespace
