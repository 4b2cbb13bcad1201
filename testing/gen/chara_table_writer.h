// Writer of the sample character tables "Saves/chara/*.xml" (coded): the first four party
// members (the title's character is the first) with their models and field bodies, the
// person, the shopkeeper, two enemies, the monsters of the sample battles (rows 16 + monster id
// over the enemies' model rows) and the three chest objects over one model row, the
// division rows (the idle's, the leader's jump in five parts, its pick-up in two and its other
// field motions), an effect row, a parts row of each kind, a weapon row and a sound row.
// Deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace z64test {

struct CharaTableRows;  // testing/chara_table_writer.h

// (path under the data folder, coded bytes) of the nine tables.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> charaTableSampleFiles();

// The sample tables' rows, and the coded files of rows a test has changed (in the form of the
// sample files).
CharaTableRows charaTableSampleRows();
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> charaTableSampleFiles(
    const CharaTableRows& tables);

// The fuzz seed of the character tables' target: the nine tables' texts in load order, each
// after a NUL but the first.
std::vector<std::uint8_t> charaTableCorpusSeed();

}  // namespace z64test
