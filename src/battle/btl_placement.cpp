// The cell grid and the monsters' placing. (Being built.)
#include "battle/btl_placement.h"

#include "battle/damage/encounter.h"

BtlFootprint battleFootprintOfSize(std::int32_t) { return {-1, 1, -1, 1}; }
BtlFootprint monsterFootprint(std::int32_t) { return {-1, 1, -1, 1}; }
bool BtlCellGrid::taken(std::int32_t, std::int32_t) const { return false; }
void BtlCellGrid::take(std::int32_t, std::int32_t) {}
bool BtlCellGrid::fits(std::int32_t, std::int32_t, const BtlFootprint&) const { return true; }
void cellPosition(std::int32_t row, std::int32_t column, float out[4]) {
    out[0] = static_cast<float>(column - 13) * kBtlCellSize;
    out[1] = 0.0f;
    out[2] = static_cast<float>(20 - row) * -kBtlCellSize;
    out[3] = 0.0f;
}
bool placeMonster(BtlCellGrid&, const BtlFootprint&, float[4], std::int32_t*, std::int32_t*) {
    return false;
}
void placeMonsters(std::vector<EncounterMonster>& monsters) {
    for (std::size_t i = 0; i < monsters.size(); ++i) {
        cellPosition(4, static_cast<std::int32_t>(7 + 6 * i), monsters[i].position);
    }
}
