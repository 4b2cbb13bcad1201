// Writer of the sample data's start-up tables that keep no rows yet: for each table the boot
// loads (marquee, synthesis, event management, recipe ideas, town maps, encyclopedia,
// rumors, doll making), a coded XML file with a root element and no rows; the music target file
// with no targets. Deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace z64test {

// (path under the data folder, bytes), coded files with their ".e".
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> bootTableSampleFiles();

}  // namespace z64test
