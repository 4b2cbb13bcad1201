// Writer of the loading icon's texture of the sample data: "ui/z64_loading.v9t", a 256 x 128
// atlas of 32 x 32 cells drawn with plain shapes - four frames of a turning page, the book,
// three lights, an item, a monster and ten party pictures (party indices 0 to 8, and index 0 in
// another costume). The cell of each picture is loadingIconCell's. Deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace z64test {

// The texture's file below the data folder.
inline constexpr const char* kLoadingIconTextureFile = "Data/Win32/ui/z64_loading.v9t";

// The atlas cells.
enum LoadingIconCell : int {
    kLoadingPageCell = 0,  // 0..3: the page frames
    kLoadingBookCell = 4,
    kLoadingLight1Cell = 5,
    kLoadingLight2BackCell = 6,
    kLoadingLight2FrontCell = 7,
    kLoadingItemCell = 8,
    kLoadingMonsterCell = 9,
    kLoadingCharaCell = 16,  // 16..25: the party pictures 0..9
};

// (path below the data folder, bytes) of every file the writer makes.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> loadingIconSampleFiles();

}  // namespace z64test
