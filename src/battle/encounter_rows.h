// The rows of the encounter table that battles start from: each row's entry word, its three
// monster slots (monster row and count, -1 for an empty slot) and the range of how many monsters
// a battle of the row meets. The rows are one content module (encounter_rows.cpp) that a content
// set replaces whole with setEncounterRows. Game thread only.
#pragma once

#include <cstdint>
#include <span>

struct EncounterMonsterSlot {
    std::int32_t monster = -1;
    std::int32_t count = 0;
};

struct EncounterRow {
    std::int32_t row = -1;    // the table index the field names
    std::int32_t entry = -1;  // the entry's first word (the encounter id of the triggers)
    EncounterMonsterSlot slots[3];
    std::int32_t countMin = 0;
    std::int32_t countMax = 0;
};

// The rows in use: our content, or the set installed last.
std::span<const EncounterRow> encounterRows();
// Installs a content set (the rows must outlive their use); an empty span restores ours.
void setEncounterRows(std::span<const EncounterRow> rows);
// The row of the table index; null outside the table.
const EncounterRow* findEncounterRow(std::int32_t row);
