// The battle field's cell grid (21 rows x 27 columns of 33.333332 units) and the placing of
// monsters on it by their size boxes, largest first. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct EncounterMonster;

// A size box in cells around a monster's own cell: left and right are column offsets, front and
// back row offsets, both ends included; (-1, 1, -1, 1) covers 3 x 3 cells.
struct BtlFootprint {
    std::int32_t left, right, front, back;
};

inline constexpr std::int32_t kBtlGridRows = 21;
inline constexpr std::int32_t kBtlGridColumns = 27;
inline constexpr float kBtlCellSize = 33.333332f;

// Size class 0..4 to its box; other classes the smallest.
BtlFootprint battleFootprintOfSize(std::int32_t sizeClass);
// The monster row's box by its class value.
BtlFootprint monsterFootprint(std::int32_t monsterRow);

class BtlCellGrid {
public:
    // A cell off the grid answers taken; take ignores it.
    bool taken(std::int32_t row, std::int32_t column) const;
    void take(std::int32_t row, std::int32_t column);
    // Every cell the box covers around (row, column) is on the grid and free.
    bool fits(std::int32_t row, std::int32_t column, const BtlFootprint& box) const;

private:
    std::array<bool, kBtlGridRows * kBtlGridColumns> m_cells{};
};

// The world position of a cell (w 0).
void cellPosition(std::int32_t row, std::int32_t column, float out[4]);
// Scores every cell, draws one of the 20 best (the first when the drawn one is empty), marks its
// box taken and gives its position; false when no cell fits.
bool placeMonster(BtlCellGrid& grid, const BtlFootprint& box, float position[4],
                  std::int32_t* row = nullptr, std::int32_t* column = nullptr);
// Every entry's position reset to (-1, -1, -1), then placed largest box first (a stable order);
// an entry that does not fit stays unplaced.
void placeMonsters(std::vector<EncounterMonster>& monsters);
