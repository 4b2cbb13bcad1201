// Writer of the battle HUD's textures of the sample data, drawn on the HUD canvas (hud_canvas.h)
// and stored block-compressed (DXT1, one-bit alpha):
// - "ui/z64_battle.v9t", a 512 x 512 atlas (the pictures in the top 392 rows): the faces of party
//   members 0..3 normal and knocked out (64 x 64), the turn cards' pictures of party members 0..8
//   and of the sample monsters (picture = monster id + 13; 32 x 32), the five command icons in
//   their enabled, disabled and selected looks (64 x 64), the condition icons 0..8 and parameter
//   icons 0..9, the card effect marks 0..4, the break and cross marks, the action tags 0..5, the
//   support marks 0..3 and the two cursors (32 x 32), the damage number's splash and MP label,
//   the plate, the link line, the tag plate, the card backgrounds and highlight, the gauge bars;
// - "ui/z64_battle_damagelette01.v9t" to "03.v9t", 256 x 512: the damage tags' words (tag
//   0..79, 32 to a texture, 128 x 24 each), letters with dark outlines on clear.
// The cells are the functions below; the style file "Saves/ui/z64_battle/uis_z64_battle.xml"
// cuts the same rectangles. Deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testing/gen/hud_canvas.h"

namespace z64test {

inline constexpr const char* kBattleHudTextureFile = "Data/Win32/ui/z64_battle.v9t";

// The monsters the sample battles name (testing/gen/battle_script_writer.cpp); their turn-card
// picture is the monster id + 13.
inline constexpr std::int32_t kBattleHudSampleMonsters[] = {0, 5, 33, 64, 65, 74, 75};
inline constexpr std::int32_t kBattleHudMonsterPictureOffset = 13;
// Tags 0..79 have a word; the battle shows none beyond.
inline constexpr int kBattleHudTagCount = 80;

// Face of party member 0..3, normal or knocked out.
inline constexpr HudCell battleHudFaceCell(int member, bool knockedOut) {
    return {(member + (knockedOut ? 4 : 0)) * 64, 0, 64, 64};
}
// Card picture by cell index: 0..8 the party members, 9.. the sample monsters in list order.
inline constexpr HudCell battleHudCardPictureCell(int index) { return {index * 32, 64, 32, 32}; }
// Command icon of slot 0..4 (attack, item, defend, skill, run) in look 0 enabled, 1 disabled,
// 2 selected.
inline constexpr HudCell battleHudCommandCell(int slot, int look) {
    return {((slot * 3 + look) % 8) * 64, 96 + ((slot * 3 + look) / 8) * 64, 64, 64};
}
// Condition icon 0..8: sleep, poison, slow, curse, blind, weakness, anti-heal, seal, revival.
inline constexpr HudCell battleHudConditionCell(int n) { return {n * 32, 224, 32, 32}; }
// Card effect mark 0..4 (0 to 4 of its pips lit), 32 x 16.
inline constexpr HudCell battleHudEffectMarkCell(int n) { return {288 + n * 32, 224, 32, 16}; }
inline constexpr HudCell battleHudBreakCell() { return {448, 224, 32, 32}; }
inline constexpr HudCell battleHudCrossCell() { return {480, 224, 32, 32}; }
// Parameter icon 0..9: attack, defence, speed and level up (even) and down (odd); 6 and 7 unused.
inline constexpr HudCell battleHudParamCell(int n) { return {n * 32, 256, 32, 32}; }
// Action tag 0..5 on a card: attack, skill, defend, item, run, a monster's special.
inline constexpr HudCell battleHudActionTagCell(int n) { return {320 + n * 32, 256, 32, 32}; }
// Support mark 0..3.
inline constexpr HudCell battleHudSupportCell(int n) { return {n * 32, 288, 32, 32}; }
inline constexpr HudCell battleHudTurnCursorCell() { return {128, 288, 32, 32}; }
inline constexpr HudCell battleHudTargetCursorCell() { return {160, 288, 32, 32}; }
// The damage number's back (white, tinted by the number's colour) and the MP label (white).
inline constexpr HudCell battleHudSplashCell() { return {192, 288, 64, 64}; }
inline constexpr HudCell battleHudMpLabelCell() { return {256, 288, 64, 32}; }
// The panels' plate: cut with 8-texel margins and stretched.
inline constexpr HudCell battleHudPlateCell() { return {320, 288, 32, 32}; }
inline constexpr HudCell battleHudLinkCell() { return {352, 288, 8, 32}; }
inline constexpr HudCell battleHudTagPlateCell() { return {368, 288, 144, 32}; }
// Card background 0 normal, 1 at full effect level; the highlight frame.
inline constexpr HudCell battleHudCardBgCell(int n) { return {n * 96, 352, 96, 32}; }
inline constexpr HudCell battleHudCardHighlightCell() { return {192, 352, 96, 32}; }
// Gauge bar 0 back, 1 HP, 2 MP, 3 burst, 4 card.
inline constexpr HudCell battleHudGaugeCell(int kind) { return {288, 352 + kind * 8, 128, 8}; }

// The damage-letter texture of a tag (1..3) and its word's cell there.
std::string battleHudDamageLetterFile(int texture);
inline constexpr int battleHudTagTexture(int tag) { return 1 + tag / 32; }
inline constexpr HudCell battleHudTagWordCell(int tag) {
    return {(tag % 32 % 2) * 128, (tag % 32 / 2) * 24, 128, 24};
}

// (path below the data folder, bytes) of every file the writer makes.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> battleHudSampleFiles();

// The damage-letter textures (battle_hud_letters.cpp).
std::vector<std::uint8_t> battleHudDamageLetterTexture(int texture);

}  // namespace z64test
