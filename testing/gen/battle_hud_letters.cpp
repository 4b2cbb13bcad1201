// The battle HUD's damage-letter textures: the words of the damage tags in the pixel font, in
// the colour of their sort (a gain green, a loss red, an ailment violet, a plain note blue, a
// notable event gold).
#include <cstdio>

#include "testing/gen/battle_hud_writer.h"
#include "testing/gen/hud_canvas.h"

namespace z64test {
namespace battle_hud_letters {
namespace {

using hud_canvas::Canvas;
using hud_canvas::Painter;
using hud_canvas::Rgba;

enum Sort { kGain, kLoss, kAilment, kNote, kEvent };

struct TagWord {
    const char* word;
    Sort sort;
};

// By tag number: the ailments' tags (2..9, 67), the cures' (10..12), the parameter buffs'
// (13..18), the buffs' of the status table, the drains' (38..41), the events' (51..55, 58, 73)
// and the hit results' (69..71); the tags of no known use read as a plain "EFFECT".
constexpr TagWord kTagWords[kBattleHudTagCount] = {
    {"POISON", kAilment},  {"RECOVER", kGain},   {"SLEEP", kAilment},  {"POISON", kAilment},
    {"SLOW", kAilment},    {"CURSE", kAilment},  {"BLIND", kAilment},  {"WEAK", kAilment},
    {"NO HEAL", kAilment}, {"SEAL", kAilment},   {"CURED", kGain},     {"DISPEL", kNote},
    {"CLEANSE", kGain},    {"ATK UP", kGain},    {"ATK DOWN", kLoss},  {"DEF UP", kGain},
    {"DEF DOWN", kLoss},   {"SPD UP", kGain},    {"SPD DOWN", kLoss},  {"EFFECT", kNote},
    {"EFFECT", kNote},     {"BOOST", kGain},     {"BOOST", kGain},     {"REGEN", kGain},
    {"COST UP", kLoss},    {"COST DOWN", kGain}, {"CRIT UP", kGain},   {"BOOST", kGain},
    {"TARGETED", kNote},   {"BOOST", kGain},     {"BOOST", kGain},     {"BOOST", kGain},
    {"ACCURACY", kGain},   {"BOOST", kGain},     {"BOOST", kGain},     {"BOOST", kGain},
    {"BOOST", kGain},      {"BOOST", kGain},     {"DRAIN ATK", kLoss}, {"DRAIN DEF", kLoss},
    {"DRAIN SPD", kLoss},  {"DRAIN LV", kLoss},  {"EFFECT", kNote},    {"BOOST", kGain},
    {"BOOST", kGain},      {"GUARD", kGain},     {"MAX HP UP", kGain}, {"MAX HP DN", kLoss},
    {"AUTO LIFE", kGain},  {"BOOST", kGain},     {"BOOST", kGain},     {"DOWN", kEvent},
    {"REVIVED", kEvent},   {"CALL", kEvent},     {"SHIFT", kEvent},    {"ESCAPE", kEvent},
    {"EFFECT", kNote},     {"EFFECT", kNote},    {"DELAY", kLoss},     {"EFFECT", kNote},
    {"EFFECT", kNote},     {"BOOST", kGain},     {"EFFECT", kNote},    {"BOOST", kGain},
    {"BOOST", kGain},      {"BOOST", kGain},     {"BOOST", kGain},     {"SICK", kAilment},
    {"ELEMENT", kNote},    {"MISS", kNote},      {"RESIST", kNote},    {"CRITICAL", kEvent},
    {"EFFECT", kNote},     {"STUN", kAilment},   {"CRIT DOWN", kLoss}, {"WEAKENED", kLoss},
    {"WEAKENED", kLoss},   {"EFFECT", kNote},    {"EFFECT", kNote},    {"EFFECT", kNote},
};

Rgba colourOf(Sort sort) {
    switch (sort) {
        case kGain:
            return {150, 240, 130, 255};
        case kLoss:
            return {255, 120, 110, 255};
        case kAilment:
            return {220, 150, 255, 255};
        case kNote:
            return {150, 210, 255, 255};
        default:
            return {255, 220, 90, 255};
    }
}

}  // namespace
}  // namespace battle_hud_letters

namespace bhl = battle_hud_letters;

std::string battleHudDamageLetterFile(int texture) {
    char name[64];
    std::snprintf(name, sizeof name, "Data/Win32/ui/z64_battle_damagelette%02d.v9t", texture);
    return name;
}

// 256 x 512; each word centred in its cell at twice the font's size.
std::vector<std::uint8_t> battleHudDamageLetterTexture(int texture) {
    bhl::Canvas canvas(8, 9);
    for (int tag = 0; tag < kBattleHudTagCount; ++tag) {
        if (battleHudTagTexture(tag) != texture) continue;
        const HudCell cell = battleHudTagWordCell(tag);
        bhl::Painter p(canvas, cell);
        const char* word = bhl::kTagWords[tag].word;
        const int width = hud_canvas::textWidth(word, 2);
        p.text(word, (cell.w - width) / 2, 5, 2, bhl::colourOf(bhl::kTagWords[tag].sort), 2);
    }
    return canvas.dxt1File();
}

}  // namespace z64test
