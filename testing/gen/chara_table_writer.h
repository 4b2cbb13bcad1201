// Writer of the sample character tables "Saves/chara/*.xml" (coded): the first four party
// members (the title's character is the first) with their models, a division row, an effect
// row, a parts row of each kind, a weapon row and a sound row. Deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace z64test {

// (path under the data folder, coded bytes) of the nine tables.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> charaTableSampleFiles();

}  // namespace z64test
