// Writer of the boot's pictures and small binary files of the sample data: the two logos
// (pictures 5 and 4), the screen-area frame and background (pictures 8 and 2) and the picture
// show's picture 190 as plain patterned textures under "Data/Win32/Ipu/" and the effect-base table
// "Saves/effectBase/effectBaseData.bin" (a header without rows). Deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace z64test {

// (path under the data folder, bytes) of every file.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> bootPictureSampleFiles();

}  // namespace z64test
