// The cell grid, the size boxes by class and the placing of monsters on the grid.
#include "battle/btl_placement.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <iterator>

#include "app/memory/random.h"
#include "battle/damage/encounter.h"
#include "data/party/monster_data.h"

namespace {

constexpr std::int32_t kCentreColumn = 13;
constexpr std::int32_t kFrontRow = 20;
constexpr std::int32_t kCandidates = 20;

constexpr BtlFootprint kFootprints[] = {
    {-1, 1, -1, 1}, {-2, 2, -2, 2}, {-4, 4, -1, 1}, {-4, 4, -4, 4}, {-7, 7, -7, 7},
};

bool onGrid(std::int32_t row, std::int32_t column) {
    return row >= 0 && row < kBtlGridRows && column >= 0 && column < kBtlGridColumns;
}

std::size_t cellIndex(std::int32_t row, std::int32_t column) {
    return static_cast<std::size_t>(row * kBtlGridColumns + column);
}

// Cells nearer the centre column and the front row score lower.
std::int32_t cellScore(std::int32_t row, std::int32_t column) {
    const float rows = static_cast<float>(std::abs(kFrontRow - row));
    return std::abs(kCentreColumn - column) + static_cast<std::int32_t>(1.2f * rows);
}

std::int32_t boxArea(const BtlFootprint& box) {
    return (std::abs(box.right - box.left) + 1) * (std::abs(box.back - box.front) + 1);
}

// Calls visit(row, column) for every cell the box covers around (row, column): columns
// column + left .. column + right and rows row + front .. row + back, both ends included (a box
// given high before low covers the same cells).
template <typename Visit>
bool everyBoxCell(std::int32_t row, std::int32_t column, const BtlFootprint& box, Visit visit) {
    const std::int32_t c0 = column + std::min(box.left, box.right);
    const std::int32_t c1 = column + std::max(box.left, box.right);
    const std::int32_t r0 = row + std::min(box.front, box.back);
    const std::int32_t r1 = row + std::max(box.front, box.back);
    for (std::int32_t r = r0; r <= r1; ++r) {
        for (std::int32_t c = c0; c <= c1; ++c) {
            if (!visit(r, c)) return false;
        }
    }
    return true;
}

}  // namespace

BtlFootprint battleFootprintOfSize(std::int32_t sizeClass) {
    if (sizeClass < 0 || sizeClass >= static_cast<std::int32_t>(std::size(kFootprints)))
        return kFootprints[0];
    return kFootprints[sizeClass];
}

BtlFootprint monsterFootprint(std::int32_t monsterRow) {
    return battleFootprintOfSize(vantor::MonsterDataManager::monsterClass(monsterRow));
}

// A cell off the grid counts as taken, so a box reaching past an edge never fits.
bool BtlCellGrid::taken(std::int32_t row, std::int32_t column) const {
    return !onGrid(row, column) || m_cells[cellIndex(row, column)];
}

void BtlCellGrid::take(std::int32_t row, std::int32_t column) {
    if (onGrid(row, column)) m_cells[cellIndex(row, column)] = true;
}

// The box fits when every cell it covers lies on the grid and is free.
bool BtlCellGrid::fits(std::int32_t row, std::int32_t column, const BtlFootprint& box) const {
    return everyBoxCell(row, column, box,
                        [this](std::int32_t r, std::int32_t c) { return !taken(r, c); });
}

void cellPosition(std::int32_t row, std::int32_t column, float out[4]) {
    out[0] = static_cast<float>(column - kCentreColumn) * kBtlCellSize;
    out[1] = 0.0f;
    out[2] = static_cast<float>(kFrontRow - row) * -kBtlCellSize;
    out[3] = 0.0f;
}

bool placeMonster(BtlCellGrid& grid, const BtlFootprint& box, float position[4], std::int32_t* row,
                  std::int32_t* column) {
    struct Candidate {
        std::int32_t score, row, column;
    };
    // The lowest scores in ascending order; cells are scanned row by row, and a later cell of an
    // equal score goes behind.
    Candidate best[kCandidates]{};
    std::int32_t kept = 0;
    for (std::int32_t r = 0; r < kBtlGridRows; ++r) {
        for (std::int32_t c = 0; c < kBtlGridColumns; ++c) {
            if (!grid.fits(r, c, box)) continue;
            const std::int32_t score = cellScore(r, c);
            std::int32_t at = kept;
            while (at > 0 && best[at - 1].score > score) --at;
            if (at >= kCandidates) continue;
            const std::int32_t last = std::min(kept, kCandidates - 1);
            for (std::int32_t i = last; i > at; --i) best[i] = best[i - 1];
            best[at] = {score, r, c};
            kept = std::min(kept + 1, kCandidates);
        }
    }
    std::int32_t pick = vantor::randomIntRange(0, kCandidates - 1);
    if (pick >= kept) pick = 0;
    if (kept == 0) return false;
    const Candidate& chosen = best[pick];
    cellPosition(chosen.row, chosen.column, position);
    everyBoxCell(chosen.row, chosen.column, box, [&grid](std::int32_t r, std::int32_t c) {
        grid.take(r, c);
        return true;
    });
    if (row != nullptr) *row = chosen.row;
    if (column != nullptr) *column = chosen.column;
    return true;
}

void placeMonsters(std::vector<EncounterMonster>& monsters) {
    std::vector<std::size_t> order(monsters.size());
    std::vector<BtlFootprint> boxes(monsters.size());
    for (std::size_t i = 0; i < monsters.size(); ++i) {
        order[i] = i;
        boxes[i] = monsterFootprint(monsters[i].monsterId);
        for (std::size_t k = 0; k < 3; ++k) monsters[i].position[k] = -1.0f;
    }
    std::stable_sort(order.begin(), order.end(), [&boxes](std::size_t a, std::size_t b) {
        return boxArea(boxes[a]) > boxArea(boxes[b]);
    });
    BtlCellGrid grid;
    for (const std::size_t i : order) placeMonster(grid, boxes[i], monsters[i].position);
}
