// Writer of the field HUD's textures of the sample data, drawn from flat shapes and outlines on the
// HUD canvas (hud_canvas.h) and stored block-compressed (DXT1, one-bit alpha):
// - "ui/z64_field.v9t", a 512 x 512 atlas: the balloon pictures 0..14 (64 x 64: the emotion types
//   and gimmick kinds), the party portraits 0..8 and the costume portraits 12 and 16 (48 x 48),
//   the item windows' rank frames 0..3 (64 x 64), eight item pictures (48 x 48) and the minimap's
//   eight symbols (16 x 16), all in the top 272 rows;
// - "ui/z64_minimap_020.v9t" and "ui/z64_minimap_021.v9t", 256 x 256: the terrain of maps 20 and
//   21 in the top-left 192 x 192 texels, the whole map (-64 to 448 m on both axes) at 8/3 m a
//   texel, x to the right and z downwards.
// The cells are the functions below; the style file "Saves/ui/z64_field/uis_z64_field.xml" cuts
// the same rectangles. Deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testing/gen/hud_canvas.h"

namespace z64test {

inline constexpr const char* kFieldHudTextureFile = "Data/Win32/ui/z64_field.v9t";

using FieldHudCell = HudCell;

// Balloon picture 0..14: eight to a row.
inline constexpr FieldHudCell fieldHudBalloonCell(int n) {
    return {(n % 8) * 64, (n / 8) * 64, 64, 64};
}
// Portrait 0..8, 12 or 16 (16 sits in the balloon rows' free place).
inline constexpr FieldHudCell fieldHudPortraitCell(int n) {
    if (n == 16) return {448, 64, 48, 48};
    if (n == 12) return {432, 128, 48, 48};
    return {n * 48, 128, 48, 48};
}
// Rank frame 0..3 (0 the best rank's).
inline constexpr FieldHudCell fieldHudFrameCell(int n) { return {n * 64, 176, 64, 64}; }
// Item picture 0..7: 0..3 beside the rank frames, 4..7 below them.
inline constexpr FieldHudCell fieldHudItemCell(int n) {
    return {256 + (n % 4) * 48, 176 + (n / 4) * 48, 48, 48};
}
// Minimap symbol 0..7: player, monster, person, shop, map change, world-map change, gathering,
// box.
inline constexpr FieldHudCell fieldHudSymbolCell(int n) {
    return {448 + (n % 4) * 16, 176 + (n / 4) * 16, 16, 16};
}

// The terrain picture's file of a map (20 or 21), and the picture's size in texels.
std::string fieldMinimapTextureFile(int map);
inline constexpr int kFieldMinimapPictureSize = 192;

// (path below the data folder, bytes) of every file the writer makes.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> fieldHudSampleFiles();

}  // namespace z64test
