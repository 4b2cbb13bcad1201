// Writer of the sample sky: the sky dome's model layer files the title's and the field's map
// entries name. Deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace z64test {

// (path under the data folder, bytes) of every sky file.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> skySampleFiles();

}  // namespace z64test
