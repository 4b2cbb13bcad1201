// Our encounter rows: the rows the enemy placements of the first plains map name, each one
// level-5 monster of the animal run (monster row 33, which drops a material).
#include "battle/encounter_rows.h"

#include <array>

namespace {

constexpr std::int32_t kPlainsMonster = 33;

constexpr EncounterRow plainsRow(std::int32_t row) {
    return EncounterRow{row, row, {{kPlainsMonster, 1}, {-1, 0}, {-1, 0}}, 1, 1};
}

constexpr std::array<EncounterRow, 13> kOurEncounterRows = {{
    plainsRow(3),
    plainsRow(51),
    plainsRow(52),
    plainsRow(76),
    plainsRow(173),
    plainsRow(174),
    plainsRow(206),
    plainsRow(207),
    plainsRow(222),
    plainsRow(223),
    plainsRow(316),
    plainsRow(351),
    plainsRow(352),
}};

std::span<const EncounterRow> g_encounterRows;

}  // namespace

std::span<const EncounterRow> encounterRows() {
    return g_encounterRows.empty() ? std::span<const EncounterRow>(kOurEncounterRows)
                                   : g_encounterRows;
}

void setEncounterRows(std::span<const EncounterRow> rows) { g_encounterRows = rows; }

const EncounterRow* findEncounterRow(std::int32_t row) {
    for (const EncounterRow& candidate : encounterRows()) {
        if (candidate.row == row) return &candidate;
    }
    return nullptr;
}
