// Our encounter table: seven fixed rows, the rows of map 20's symbols with the plains' monster,
// and every other row made by a rule from its index.
#include "battle/damage/encounter_rows.h"

#include <algorithm>

namespace {

constexpr std::int32_t kNone = -1;

// The fixed rows: key, 1, kind, fewest, most, three pairs, extras, chain, level values.
constexpr EncounterRow kFixedRows[] = {
    {0, 1, 0, 1, 1, 0, 1, -1, 0, -1, 0, -1, -1, -1, -1, 0, 0, 0, 0, 0, -1, 0, 0},
    {1, 1, 4, 3, 4, 5, 4, -1, 0, -1, 0, -1, -1, -1, -1, 0, 0, 0, 0, 0, -1, 0, 0},
    {24, 1, 4, 2, 2, 64, 1, 65, 1, -1, 0, -1, -1, -1, -1, 0, 0, 0, 0, 0, -1, 0, 0},
    {32, 1, 4, 1, 1, 74, 1, -1, 0, -1, 0, -1, -1, -1, -1, 0, 0, 0, 5, 5, -1, 0, 0},
    {44, 1, 0, 3, 3, 75, 2, 0, 1, -1, 0, -1, -1, -1, -1, 0, 0, 1, 2, 5, -1, 0, 0},
    {66, 1, 0, 5, 6, 2, 1, 1, 2, 0, 3, -1, -1, -1, -1, 0, 0, 1, 2, 5, -1, 0, 0},
    {290, 1, 0, 3, 4, 26, 2, 1, 2, -1, 0, -1, -1, -1, -1, 0, 0, 1, 2, 5, -1, 0, 0},
};

// Map 20's symbols meet the plains' level-5 animal (monster 33, a 60 % drop): one of it, two
// for the symbol nearest the entry (placement 3, the one the runs walk into).
constexpr std::int32_t kPlainsMonster = 33;
constexpr struct {
    std::int32_t row;
    std::int32_t count;
} kPlainsRows[] = {{3, 1},   {51, 1},  {52, 1},  {76, 1},  {173, 2}, {174, 1}, {206, 1},
                   {207, 1}, {222, 1}, {223, 1}, {316, 1}, {351, 1}, {352, 1}};

// Special battles (rows 1..39) fight one of the monster table's bosses; the last five rows are
// of kind 1; the others are plain field battles.
constexpr std::int32_t kSpecialFirst = 1;
constexpr std::int32_t kSpecialLast = 39;
constexpr std::int32_t kKindOneFirst = kEncounterTableRows - 5;
constexpr std::int32_t kBossFirst = 121;
constexpr std::int32_t kBosses = 10;

// Field monsters: the race runs 0..120 without 62..74, whose character ids (78..90) the battle
// takes for its bosses.
constexpr std::int32_t kRunMonsters = 121;
constexpr std::int32_t kBossIdFirst = 62;
constexpr std::int32_t kBossIds = 13;
constexpr std::int32_t kFieldMonsters = kRunMonsters - kBossIds;
constexpr std::int32_t fieldMonster(std::int32_t n) {
    n %= kFieldMonsters;
    return n < kBossIdFirst ? n : n + kBossIds;
}

constexpr void setPair(EncounterRow& row, std::int32_t pair, std::int32_t monster,
                       std::int32_t count) {
    row[static_cast<std::size_t>(kEncFirstPair + 2 * pair)] = monster;
    row[static_cast<std::size_t>(kEncFirstPair + 2 * pair + 1)] = count;
}

constexpr EncounterRow ruleRow(std::int32_t r) {
    EncounterRow row{};
    row[kEncKey] = r;
    row[kEncOne] = 1;
    const bool special = r >= kSpecialFirst && r <= kSpecialLast;
    row[kEncKind] = special ? 4 : (r >= kKindOneFirst ? 1 : 0);
    for (std::int32_t p = 0; p < kEncPairs; ++p) setPair(row, p, kNone, 0);
    for (std::int32_t e = 0; e < kEncExtras; ++e)
        row[static_cast<std::size_t>(kEncFirstExtra + e)] = kNone;
    row[kEncChain] = kNone;
    constexpr std::int32_t kStrengths[5] = {0, 0, 1, 2, 5};
    for (std::int32_t v = 0; v < 5; ++v)
        row[static_cast<std::size_t>(kEncFirstLevelValue + v)] = special ? 0 : kStrengths[v];
    row[kEncFirstLevelValue + 5] = kNone;
    if (special) {
        setPair(row, 0, kBossFirst + r % kBosses, 1);
        row[kEncFewest] = row[kEncMost] = 1;
        return row;
    }
    // Monsters rise with the row; a second and third kind join by the row's remainders.
    const std::int32_t base = r * kFieldMonsters / kEncounterTableRows;
    std::int32_t sum = 1 + r % 3;
    setPair(row, 0, fieldMonster(base), sum);
    if (r % 3 != 0) {
        const std::int32_t count = 1 + (r / 3) % 2;
        setPair(row, 1, fieldMonster(base + 1 + r % 4), count);
        sum += count;
        if (r % 5 == 0) {
            setPair(row, 2, fieldMonster(base + 5), 1);
            sum += 1;
        }
    }
    row[kEncMost] = std::min(sum, 5);
    row[kEncFewest] = std::max(1, row[kEncMost] - 1 - r % 2);
    return row;
}

constexpr std::array<EncounterRow, kEncounterTableRows> buildRows() {
    std::array<EncounterRow, kEncounterTableRows> rows{};
    for (std::int32_t r = 0; r < kEncounterTableRows; ++r)
        rows[static_cast<std::size_t>(r)] = ruleRow(r);
    for (const auto& plains : kPlainsRows) {
        EncounterRow& row = rows[static_cast<std::size_t>(plains.row)];
        for (std::int32_t p = 0; p < kEncPairs; ++p) setPair(row, p, kNone, 0);
        setPair(row, 0, kPlainsMonster, plains.count);
        row[kEncFewest] = row[kEncMost] = plains.count;
    }
    for (const EncounterRow& fixed : kFixedRows) rows[static_cast<std::size_t>(fixed[0])] = fixed;
    return rows;
}

constexpr std::array<EncounterRow, kEncounterTableRows> kOurRows = buildRows();

std::span<const EncounterRow> g_installedRows;

}  // namespace

std::span<const EncounterRow> encounterRows() {
    return g_installedRows.empty() ? std::span<const EncounterRow>(kOurRows) : g_installedRows;
}

void setEncounterRows(std::span<const EncounterRow> rows) { g_installedRows = rows; }
