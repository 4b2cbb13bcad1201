// The battle cell grid and the monsters' placing: the size boxes by class, what fits where, the
// 20 best cells and the seeded draw among them, the fallback to the best cell, a full grid, and
// the whole encounter placed largest box first.
#include "battle/btl_placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/memory/random.h"
#include "battle/damage/encounter.h"
#include "data/party/monster_data.h"
#include "platform/win32/win32.h"

namespace btl_placement_test {
namespace {

using MDM = vantor::MonsterDataManager;

struct Cell {
    std::int32_t row, column;
    bool operator==(const Cell&) const = default;
};

bool sameBox(const BtlFootprint& a, const BtlFootprint& b) {
    return a.left == b.left && a.right == b.right && a.front == b.front && a.back == b.back;
}

// The cells that fit, best first by the grid's score (a stable sort over the row-major scan),
// at most 20.
std::vector<Cell> bestCells(const BtlCellGrid& grid, const BtlFootprint& box) {
    struct Scored {
        Cell cell;
        std::int32_t score;
    };
    std::vector<Scored> all;
    for (std::int32_t r = 0; r < kBtlGridRows; ++r) {
        for (std::int32_t c = 0; c < kBtlGridColumns; ++c) {
            if (!grid.fits(r, c, box)) continue;
            const double rows = std::abs(20 - r) * 1.2;
            all.push_back({{r, c}, std::abs(13 - c) + static_cast<std::int32_t>(rows + 1e-9)});
        }
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const Scored& a, const Scored& b) { return a.score < b.score; });
    std::vector<Cell> out;
    for (std::size_t i = 0; i < all.size() && i < 20; ++i) out.push_back(all[i].cell);
    return out;
}

// The draw placeMonster makes after seeding.
std::int32_t drawAfter(unsigned seed) {
    win32::srand(seed);
    return vantor::randomIntRange(0, 19);
}

Cell cellOf(const float position[4]) {
    return {20 - static_cast<std::int32_t>(std::lround(position[2] / -kBtlCellSize)),
            13 + static_cast<std::int32_t>(std::lround(position[0] / kBtlCellSize))};
}

TEST(BtlPlacement, FootprintsByClass) {
    const BtlFootprint boxes[] = {
        {-1, 1, -1, 1}, {-2, 2, -2, 2}, {-4, 4, -1, 1}, {-4, 4, -4, 4}, {-7, 7, -7, 7},
    };
    for (std::int32_t c = 0; c < 5; ++c) EXPECT_TRUE(sameBox(battleFootprintOfSize(c), boxes[c]));
    for (std::int32_t c : {-1, 5, INT_MAX})
        EXPECT_TRUE(sameBox(battleFootprintOfSize(c), boxes[0]));
    // Rows of several classes: a small slug, a race run's last, a late boss, a reserve row.
    for (std::int32_t m : {0, 10, 126, 131, 176}) {
        const std::int32_t sizeClass = MDM::monsterClass(m);
        ASSERT_TRUE(sizeClass >= 0 && sizeClass <= 4) << m;
        EXPECT_TRUE(sameBox(monsterFootprint(m), boxes[sizeClass])) << m;
    }
    EXPECT_TRUE(sameBox(monsterFootprint(-1), boxes[0]));
}

TEST(BtlPlacement, BoxFitsWhenEveryCoveredCellIsOnTheGridAndFree) {
    BtlCellGrid grid;
    const BtlFootprint wide{-4, 4, -1, 1};  // columns -4..4, rows -1..1
    struct Case {
        std::int32_t row, column;
        bool fits;
    };
    const Case empty[] = {
        {1, 4, true},    {0, 4, false},  {1, 3, false},   {19, 22, true},  {20, 22, false},
        {19, 23, false}, {10, 13, true}, {-1, 13, false}, {10, 27, false},
    };
    for (const Case& c : empty)
        EXPECT_EQ(grid.fits(c.row, c.column, wide), c.fits) << c.row << " " << c.column;

    EXPECT_TRUE(grid.taken(-1, 0));
    EXPECT_TRUE(grid.taken(0, kBtlGridColumns));
    EXPECT_FALSE(grid.taken(11, 17));
    grid.take(11, 17);
    grid.take(-3, 40);  // off the grid: ignored
    EXPECT_TRUE(grid.taken(11, 17));
    // The taken cell blocks every box that covers it, at its corners too.
    EXPECT_FALSE(grid.fits(10, 13, wide));
    EXPECT_FALSE(grid.fits(12, 21, wide));
    EXPECT_TRUE(grid.fits(12, 22, wide));
    EXPECT_TRUE(grid.fits(9, 13, wide));
    EXPECT_FALSE(grid.fits(11, 17, BtlFootprint{0, 0, 0, 0}));
    EXPECT_TRUE(grid.fits(11, 18, BtlFootprint{0, 0, 0, 0}));
}

TEST(BtlPlacement, CellPositionsOnTheGrid) {
    float p[4] = {9.0f, 9.0f, 9.0f, 9.0f};
    cellPosition(20, 13, p);
    EXPECT_FLOAT_EQ(p[0], 0.0f);
    EXPECT_FLOAT_EQ(p[1], 0.0f);
    EXPECT_FLOAT_EQ(p[2], 0.0f);
    cellPosition(0, 0, p);
    EXPECT_FLOAT_EQ(p[0], -13.0f * 33.333332f);
    EXPECT_FLOAT_EQ(p[2], -20.0f * 33.333332f);
    cellPosition(19, 26, p);
    EXPECT_FLOAT_EQ(p[0], 13.0f * 33.333332f);
    EXPECT_FLOAT_EQ(p[2], -33.333332f);
}

TEST(BtlPlacement, BestCellsComeFirstInScanOrder) {
    const BtlCellGrid grid;
    const std::vector<Cell> best = bestCells(grid, battleFootprintOfSize(0));
    ASSERT_EQ(best.size(), 20u);
    // Row 20 leaves no room behind a 3 x 3 box; row 18 (score 2) is scanned before row 19.
    EXPECT_EQ(best[0], (Cell{19, 13}));
    EXPECT_EQ(best[1], (Cell{18, 13}));
    EXPECT_EQ(best[2], (Cell{19, 12}));
    EXPECT_EQ(best[3], (Cell{19, 14}));

    // Each of the 20 draws lands on its cell of that list.
    for (unsigned seed = 1; seed < 200; ++seed) {
        const std::int32_t draw = drawAfter(seed);
        BtlCellGrid fresh;
        float position[4] = {};
        std::int32_t row = -1;
        std::int32_t column = -1;
        win32::srand(seed);
        ASSERT_TRUE(placeMonster(fresh, battleFootprintOfSize(0), position, &row, &column));
        EXPECT_EQ((Cell{row, column}), best[static_cast<std::size_t>(draw)]) << seed;
        EXPECT_EQ(cellOf(position), (Cell{row, column}));
        EXPECT_FLOAT_EQ(position[1], 0.0f);
    }
}

TEST(BtlPlacement, DrawPastTheFewCellsThatFitTakesTheBest) {
    // Only a strip of rows 0..2 stays free: a 3 x 3 box fits at row 1, columns 1..25.
    BtlCellGrid base;
    for (std::int32_t r = 3; r < kBtlGridRows; ++r)
        for (std::int32_t c = 0; c < kBtlGridColumns; ++c) base.take(r, c);
    // And only columns 10..14 of the strip: three cells fit, 11, 12 and 13; 13 is best.
    for (std::int32_t r = 0; r < 3; ++r) {
        for (std::int32_t c = 0; c < kBtlGridColumns; ++c)
            if (c < 10 || c > 14) base.take(r, c);
    }
    const std::vector<Cell> best = bestCells(base, battleFootprintOfSize(0));
    ASSERT_EQ(best.size(), 3u);
    ASSERT_EQ(best[0], (Cell{1, 13}));
    bool sawFallback = false;
    bool sawDrawn = false;
    for (unsigned seed = 1; seed < 100 && !(sawFallback && sawDrawn); ++seed) {
        const std::int32_t draw = drawAfter(seed);
        BtlCellGrid grid = base;
        float position[4] = {};
        std::int32_t row = -1;
        std::int32_t column = -1;
        win32::srand(seed);
        ASSERT_TRUE(placeMonster(grid, battleFootprintOfSize(0), position, &row, &column));
        const Cell expected = draw < 3 ? best[static_cast<std::size_t>(draw)] : best[0];
        EXPECT_EQ((Cell{row, column}), expected) << seed;
        sawFallback = sawFallback || draw >= 3;
        sawDrawn = sawDrawn || (draw > 0 && draw < 3);
        // The box is taken now: nothing more fits.
        float again[4] = {};
        EXPECT_FALSE(placeMonster(grid, battleFootprintOfSize(0), again));
    }
    EXPECT_TRUE(sawFallback);
    EXPECT_TRUE(sawDrawn);
}

TEST(BtlPlacement, NoCellForTheBoxFailsAndChangesNothing) {
    BtlCellGrid grid;
    // A 15 x 15 box needs 15 free rows; row 10 taken across leaves 10 above and 10 below.
    for (std::int32_t c = 0; c < kBtlGridColumns; ++c) grid.take(10, c);
    float position[4] = {5.0f, 6.0f, 7.0f, 8.0f};
    std::int32_t row = 99;
    EXPECT_FALSE(placeMonster(grid, battleFootprintOfSize(4), position, &row));
    EXPECT_FLOAT_EQ(position[0], 5.0f);
    EXPECT_FLOAT_EQ(position[1], 6.0f);
    EXPECT_EQ(row, 99);
    std::int32_t taken = 0;
    for (std::int32_t r = 0; r < kBtlGridRows; ++r)
        for (std::int32_t c = 0; c < kBtlGridColumns; ++c) taken += grid.taken(r, c) ? 1 : 0;
    EXPECT_EQ(taken, kBtlGridColumns);
    // A smaller box still fits.
    EXPECT_TRUE(placeMonster(grid, battleFootprintOfSize(2), position));
}

TEST(BtlPlacement, EncounterPlacedLargestFirstWithoutOverlap) {
    // Rows by class: 0 (class 0), 126 and 127 (class 4), 131 (class 2), 121 (class 3).
    ASSERT_EQ(MDM::monsterClass(0), 0);
    ASSERT_EQ(MDM::monsterClass(126), 4);
    ASSERT_EQ(MDM::monsterClass(127), 4);
    ASSERT_EQ(MDM::monsterClass(131), 2);
    ASSERT_EQ(MDM::monsterClass(121), 3);
    const std::int32_t ids[] = {0, 131, 126, 121, 127};
    // The stable order by box: 126 before 127 (both class 4), then 121, 131, 0.
    const std::size_t order[] = {2, 4, 3, 1, 0};

    for (unsigned seed : {1u, 7u, 4242u}) {
        std::vector<EncounterMonster> monsters;
        for (std::int32_t id : ids) {
            EncounterMonster m;
            m.monsterId = id;
            m.position[0] = 1.0f;
            m.position[1] = 2.0f;
            m.position[2] = 3.0f;
            monsters.push_back(m);
        }
        win32::srand(seed);
        placeMonsters(monsters);

        // The same draws through placeMonster in that order.
        win32::srand(seed);
        BtlCellGrid grid;
        for (std::size_t i : order) {
            float expected[4] = {-1.0f, -1.0f, -1.0f, 0.0f};
            const bool placed = placeMonster(grid, monsterFootprint(ids[i]), expected);
            for (int k = 0; k < 3; ++k)
                EXPECT_FLOAT_EQ(monsters[i].position[k], expected[k]) << seed << " " << i;
            EXPECT_EQ(monsters[i].position[1] >= 0.0f, placed);
        }
        // Two 15 x 15 boxes never fit on 27 x 21 cells: the later of them in list order stays out.
        EXPECT_FLOAT_EQ(monsters[2].position[1], 0.0f);
        EXPECT_FLOAT_EQ(monsters[4].position[0], -1.0f);
        EXPECT_FLOAT_EQ(monsters[4].position[1], -1.0f);
        EXPECT_FLOAT_EQ(monsters[4].position[2], -1.0f);

        // The placed boxes do not overlap.
        BtlCellGrid check;
        for (const EncounterMonster& m : monsters) {
            if (m.position[1] < 0.0f) continue;
            const Cell cell = cellOf(m.position);
            const BtlFootprint box = monsterFootprint(m.monsterId);
            EXPECT_TRUE(check.fits(cell.row, cell.column, box)) << m.monsterId;
            for (std::int32_t r = cell.row + box.front; r <= cell.row + box.back; ++r)
                for (std::int32_t c = cell.column + box.left; c <= cell.column + box.right; ++c)
                    check.take(r, c);
        }
    }
}

}  // namespace
}  // namespace btl_placement_test
