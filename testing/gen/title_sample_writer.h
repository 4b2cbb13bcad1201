// Writer of the title screen's texture of the sample data: "ui/z64_title.v9t", a 256 x 128 atlas
// of 128 x 16 cells lettered with a small block font - each of the six menu entries plain (left
// column) and highlighted (right column), then "PRESS START" and the cursor line. The cell of
// each picture is titleCell's. Deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace z64test {

// The texture's file below the data folder.
inline constexpr const char* kTitleTextureFile = "Data/Win32/ui/z64_title.v9t";

inline constexpr int kTitleCellWidth = 128;
inline constexpr int kTitleCellHeight = 16;

// The top-left texel of a cell: menu entry 0..5 in image 0 (plain) or 1 (highlighted), the
// press-start text, the cursor line.
struct TitleCell {
    int x;
    int y;
};
inline constexpr TitleCell titleMenuCell(int entry, int image) {
    return {image * kTitleCellWidth, entry * kTitleCellHeight};
}
inline constexpr TitleCell kTitlePressStartCell{0, 6 * kTitleCellHeight};
inline constexpr TitleCell kTitleLineCell{kTitleCellWidth, 6 * kTitleCellHeight};

// (path below the data folder, bytes) of every file the writer makes.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> titleSampleFiles();

}  // namespace z64test
