// The encounter table that battles start from: rows of 23 signed words (key, battle kind, the
// count range, three monster pairs, extras, chain row and the level values). Our 448 rows are
// one content module (encounter_rows.cpp), each keyed by its index; a content set replaces the
// table whole with setEncounterRows. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>

constexpr std::int32_t kEncounterColumns = 23;
constexpr std::int32_t kEncounterTableRows = 448;

using EncounterRow = std::array<std::int32_t, kEncounterColumns>;

// Column numbers.
constexpr std::int32_t kEncKey = 0;
constexpr std::int32_t kEncOne = 1;  // 1 in every row
constexpr std::int32_t kEncKind = 2;
constexpr std::int32_t kEncFewest = 3;
constexpr std::int32_t kEncMost = 4;
constexpr std::int32_t kEncFirstPair = 5;  // (monster, count) at 5, 7 and 9; -1 monster for none
constexpr std::int32_t kEncPairs = 3;
constexpr std::int32_t kEncFirstExtra = 11;  // 11, 12 and 13
constexpr std::int32_t kEncExtras = 3;
constexpr std::int32_t kEncChain = 14;            // -1 for none
constexpr std::int32_t kEncFirstLevelValue = 15;  // 15..22
constexpr std::int32_t kEncLevelValues = 8;

// The rows in use: ours, or the set installed last.
std::span<const EncounterRow> encounterRows();
// Installs a content set (the rows must outlive their use); an empty span restores ours.
void setEncounterRows(std::span<const EncounterRow> rows);
