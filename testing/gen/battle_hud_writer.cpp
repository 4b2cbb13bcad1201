// The battle HUD's atlas, drawn from plain shapes and the pixel font, and the list of the
// battle HUD's textures.
#include "testing/gen/battle_hud_writer.h"

#include <array>

namespace z64test {
namespace battle_hud_art {
namespace {

using hud_canvas::Canvas;
using hud_canvas::kClear;
using hud_canvas::kInk;
using hud_canvas::Painter;
using hud_canvas::Rgba;

constexpr Rgba kWhite{255, 255, 255, 255};
// Apart from ornaments, gold marks a special state: the rim of a selected command and the pips
// when all four are lit.
constexpr Rgba kGold{250, 206, 70, 255};
constexpr Rgba kPlate{24, 30, 52, 255};
constexpr Rgba kPlateEdge{150, 170, 210, 255};
constexpr Rgba kSkin{240, 204, 170, 255};
constexpr Rgba kGrey{120, 120, 128, 255};
constexpr Rgba kGreen{110, 220, 110, 255};
constexpr Rgba kRed{230, 70, 60, 255};

// The party members' colours, as on the field's portraits.
constexpr const std::array<Rgba, 9>& kCoats = hud_canvas::kPartyCoats;

// The integer mean of the three channels, with alpha kept: the red plate {200, 70, 60} sums to 330
// and becomes 110, kGold sums to 526 and becomes 175.
Rgba grey(Rgba c) {
    const int v = (c.r + c.g + c.b) / 3;
    return {v, v, v, c.a};
}

// A member's face: a head over shoulders; knocked out, grey with crossed eyes.
void drawFace(Canvas& canvas, int member, bool knockedOut) {
    // Coordinates count from the cell's own corner, so a drawing does not change when its cell
    // moves in the atlas. Later shapes cover earlier ones, which makes the order of the calls
    // below matter.
    Painter p(canvas, battleHudFaceCell(member, knockedOut));
    const Rgba coat = knockedOut ? grey(kCoats[member]) : kCoats[member];
    const Rgba skin = knockedOut ? Rgba{170, 170, 176, 255} : kSkin;
    p.box(0, 0, 64, 64, 2, kInk, knockedOut ? Rgba{50, 50, 58, 255} : Rgba{70, 76, 96, 255});
    // The shoulders are centred on the cell's bottom edge, so just their upper half falls inside
    // it. The coat's radii are 3 less than the ink's, which leaves the outline.
    p.ellipse(32, 64, 25, 18, kInk);
    p.ellipse(32, 64, 22, 15, coat);
    p.ring(32, 27, 16, 2.5, kInk, skin);
    // Drawn after the head so that it covers the forehead in the coat's colour; it ends at y 18,
    // clear of the eyes, which start at 25 or 26.
    p.rect(18, 10, 46, 18, coat);
    if (knockedOut) {
        p.line(21, 25, 27, 31, 2, kInk);
        p.line(27, 25, 21, 31, 2, kInk);
        p.line(37, 25, 43, 31, 2, kInk);
        p.line(43, 25, 37, 31, 2, kInk);
    } else {
        p.rect(24, 26, 27, 31, kInk);
        p.rect(37, 26, 40, 31, kInk);
        p.rect(28, 36, 36, 38, {180, 90, 80, 255});
    }
}

// A card picture: a member's head, or a monster (the slugs small and round, the others a
// horned beast), each in colours of its own.
void drawCardPicture(Canvas& canvas, int index) {
    // Indices 0 to 8 are the members and 9 upwards the sample monsters, so the atlas's last index,
    // 15, reads entry 6 of kBattleHudSampleMonsters.
    Painter p(canvas, battleHudCardPictureCell(index));
    if (index < 9) {
        p.ring(16, 17, 12, 2, kInk, kSkin);
        p.rect(6, 6, 26, 11, kCoats[index]);
        p.rect(11, 16, 13, 20, kInk);
        p.rect(19, 16, 21, 20, kInk);
        return;
    }
    const std::int32_t monster = kBattleHudSampleMonsters[index - 9];
    // The shade depends on the monster's number alone, so the picture is the same on every run.
    // For numbers from 0 up it lies in 0..119, and as 53 and 120 share no factor, two numbers less
    // than 120 apart get different shades.
    const int shade = (monster * 53) % 120;
    if (monster <= 10) {
        // Number 3 gives shade 159 % 120 = 39 and the body {99, 181, 139}. Over all shades red
        // stays in 60..179, green in 141..200 and blue in 120..179, so no channel needs a clamp.
        const Rgba body{60 + shade, 200 - shade / 2, 120 + shade / 2, 255};
        p.ellipse(16, 21, 14, 10, kInk);
        p.ellipse(16, 21, 12, 8, body);
        p.triangle(16, 4, 9, 14, 23, 14, kInk);
        // Comes after the ink triangle and reaches down into the body, so no ink line is left
        // between the point and the round part.
        p.triangle(16, 7, 11, 14, 21, 14, body);
        p.rect(10, 18, 13, 22, kInk);
        p.rect(19, 18, 22, 22, kInk);
    } else {
        // Number 20 gives shade 1060 % 120 = 100 and the body {190, 123, 60}. The divisions round
        // down, so neighbouring shades can share a colour: 0 and 1 both give {140, 90, 60}.
        const Rgba body{140 + shade / 2, 90 + shade / 3, 60, 255};
        // The horns go before the head, whose disc then hides their bases.
        p.triangle(5, 3, 8, 14, 13, 10, kInk);
        p.triangle(27, 3, 24, 14, 19, 10, kInk);
        p.ring(16, 18, 12, 2, kInk, body);
        p.rect(9, 15, 13, 18, {250, 230, 90, 255});
        p.rect(19, 15, 23, 18, {250, 230, 90, 255});
        p.rect(11, 24, 21, 26, kInk);
    }
}

// The commands' symbols on a round plate; disabled grey, selected on gold with a light rim.
void drawCommand(Canvas& canvas, int slot, int look) {
    // Indexed by slot before the switch below, so slot must be 0 to 4; the switch's default branch
    // stands for slot 4 and does not make larger values valid.
    constexpr std::array<Rgba, 5> kPlates = {{{200, 70, 60, 255},
                                              {70, 160, 90, 255},
                                              {60, 110, 200, 255},
                                              {150, 80, 200, 255},
                                              {200, 150, 50, 255}}};
    const bool disabled = look == 1, selected = look == 2;
    // The plate and the symbol's colours all pass through this, so a disabled command turns grey
    // as a whole while its ink outline stays.
    const auto tone = [disabled](Rgba c) { return disabled ? grey(c) : c; };
    Painter p(canvas, battleHudCommandCell(slot, look));
    // Goes under the plate, whose radius of 29 leaves a gold rim 3 wide; the other looks use
    // radius 28 and leave the margin empty.
    if (selected) p.disc(32, 32, 32, kGold);
    p.ring(32, 32, selected ? 29 : 28, 2.5, kInk, tone(kPlates[slot]));
    const Rgba metal = tone({220, 224, 236, 255});
    switch (slot) {
        case 0:  // a sword, point up
            // Each part is a wide ink line with a narrower coloured one on top: 8 under 4 leaves 2
            // of ink on either side of the blade. The guard follows the blade and so covers its
            // lower end.
            p.line(32, 10, 32, 42, 8, kInk);
            p.line(32, 12, 32, 42, 4, metal);
            p.line(20, 42, 44, 42, 7, kInk);
            p.line(22, 42, 42, 42, 3, tone(kGold));
            p.line(32, 44, 32, 54, 6, kInk);
            p.line(32, 45, 32, 53, 2.5, tone({120, 80, 50, 255}));
            break;
        case 1:  // a flask
            p.box(27, 10, 37, 24, 2, kInk, metal);
            p.ring(32, 36, 14, 2.5, kInk, tone({90, 150, 240, 255}));
            p.disc(27, 31, 3, tone({200, 225, 255, 255}));
            break;
        case 2:  // a shield
            // Both ink shapes go down before either metal one, so the rectangle and the triangle
            // join at y 32 without an ink line across the shield.
            p.rect(17, 12, 47, 32, kInk);
            p.triangle(17, 32, 47, 32, 32, 54, kInk);
            p.rect(20, 15, 44, 32, metal);
            p.triangle(20, 32, 44, 32, 32, 50, metal);
            p.ring(32, 29, 5, 1.5, kInk, tone(kGold));
            break;
        case 3:  // a star
            // Two crossing triangles. The gold ones must wait until both ink ones are drawn, or
            // the second ink triangle would cut through the first one's gold.
            p.triangle(32, 8, 22, 40, 42, 40, kInk);
            p.triangle(12, 24, 52, 24, 32, 44, kInk);
            p.triangle(32, 12, 24.5, 38, 39.5, 38, tone(kGold));
            p.triangle(15.5, 26, 48.5, 26, 32, 41, tone(kGold));
            break;
        default:  // run: an arrow to the right over motion lines
            p.rect(16, 27, 36, 37, kInk);
            p.triangle(32, 16, 32, 48, 50, 32, kInk);
            p.rect(18, 29, 36, 35, metal);
            // The head's fill starts at x 34, before the shaft's fill ends at 36, so the two run
            // into each other without an outline between them.
            p.triangle(34, 20.5, 34, 43.5, 46, 32, metal);
            p.rect(10, 20, 22, 23, kInk);
            p.rect(10, 41, 22, 44, kInk);
            break;
    }
}

// A condition: its letter on a disc of its colour.
void drawCondition(Canvas& canvas, int n) {
    // The letters and the discs below run in parallel: entry n of both belongs to condition cell
    // n, so a new condition needs an entry in each and a longer loop in battleHudAtlas.
    constexpr const char* kLetters[9] = {"Z", "P", "S", "C", "B", "W", "H", "X", "R"};
    constexpr std::array<Rgba, 9> kDiscs = {{{80, 120, 230, 255},
                                             {140, 60, 170, 255},
                                             {90, 150, 160, 255},
                                             {90, 40, 110, 255},
                                             {60, 60, 70, 255},
                                             {170, 110, 60, 255},
                                             {200, 60, 90, 255},
                                             {150, 150, 40, 255},
                                             {230, 190, 70, 255}}};
    Painter p(canvas, battleHudConditionCell(n));
    p.ring(16, 16, 15, 2, kInk, kDiscs[n]);
    p.text(kLetters[n], 9, 6, 3, kWhite, 1);
}

// A parameter change: the parameter's letter and an arrow, green up or red down.
void drawParam(Canvas& canvas, int n) {
    constexpr const char* kLetters[5] = {"A", "D", "S", "?", "L"};
    // The cells come in pairs, up before down, with n / 2 choosing the letter: n = 4 is "S" with a
    // green arrow up, n = 5 the same letter with a red one down.
    const bool up = n % 2 == 0;
    Painter p(canvas, battleHudParamCell(n));
    p.box(0, 0, 32, 32, 2, kInk, {40, 46, 70, 255});
    p.text(kLetters[n / 2], 3, 9, 2, kWhite, 1);
    const Rgba arrow = up ? kGreen : kRed;
    if (up) {
        p.triangle(23, 4, 15, 16, 31, 16, kInk);
        p.rect(19, 15, 27, 29, kInk);
        p.triangle(23, 7, 18, 15, 28, 15, arrow);
        p.rect(21, 15, 25, 27, arrow);
    } else {
        // The up arrow mirrored in the cell's middle, each y becoming 32 - y: the tip at 4 moves
        // to 28 and the shaft's end at 29 to 3. A change to one arrow needs the same change in the
        // other.
        p.triangle(23, 28, 15, 16, 31, 16, kInk);
        p.rect(19, 3, 27, 17, kInk);
        p.triangle(23, 25, 18, 17, 28, 17, arrow);
        p.rect(21, 5, 25, 17, arrow);
    }
}

// Four pips, n of them lit; all four gold.
void drawEffectMark(Canvas& canvas, int n) {
    Painter p(canvas, battleHudEffectMarkCell(n));
    for (int i = 0; i < 4; ++i) {
        // The colour hangs on the count, not on the pip: n = 3 gives three blue pips and a dark
        // one, n = 4 turns all four gold, and n = 0 leaves them all dark.
        const Rgba lit = n == 4 ? kGold : Rgba{110, 200, 255, 255};
        p.box(1 + i * 8, 2, 7 + i * 8, 14, 1, kInk, i < n ? lit : Rgba{60, 64, 80, 255});
    }
}

void drawMarks(Canvas& canvas) {
    {
        // Break: a cracked orange gem.
        Painter p(canvas, battleHudBreakCell());
        p.triangle(16, 1, 2, 16, 30, 16, kInk);
        p.triangle(16, 31, 2, 16, 30, 16, kInk);
        // The halves share the edge at y 16; the lighter upper one and the darker lower one give
        // the gem its facets. The two crack strokes come last and meet at (18, 16).
        p.triangle(16, 5, 6, 16, 26, 16, {250, 150, 50, 255});
        p.triangle(16, 27, 6, 16, 26, 16, {220, 110, 30, 255});
        p.line(12, 8, 18, 16, 2, kInk);
        p.line(18, 16, 14, 24, 2, kInk);
    }
    {
        Painter p(canvas, battleHudCrossCell());
        // Both ink strokes come before the red ones; drawn stroke by stroke, the second one's ink
        // would cut the first one's red.
        p.line(6, 6, 26, 26, 8, kInk);
        p.line(26, 6, 6, 26, 8, kInk);
        p.line(6, 6, 26, 26, 4, kRed);
        p.line(26, 6, 6, 26, 4, kRed);
    }
    constexpr const char* kActions[6] = {"A", "S", "D", "I", "R", "!"};
    for (int n = 0; n < 6; ++n) {
        Painter p(canvas, battleHudActionTagCell(n));
        // The last tag, "!", is set apart by its red disc; the other five share the blue.
        p.ring(16, 16, 14, 2, kInk, n == 5 ? kRed : Rgba{60, 110, 200, 255});
        p.text(kActions[n], 11, 9, 2, kWhite, 1);
    }
    constexpr std::array<Rgba, 4> kSupports = {
        {{250, 120, 160, 255}, {110, 200, 255, 255}, {150, 230, 120, 255}, kGold}};
    for (int n = 0; n < 4; ++n) {
        Painter p(canvas, battleHudSupportCell(n));
        p.triangle(16, 1, 3, 16, 29, 16, kInk);
        p.triangle(16, 31, 3, 16, 29, 16, kInk);
        p.triangle(16, 5, 7, 16, 25, 16, kSupports[n]);
        p.triangle(16, 27, 7, 16, 25, 16, kSupports[n]);
    }
    {
        // The turn cursor points down, the target cursor to the left.
        Painter p(canvas, battleHudTurnCursorCell());
        p.triangle(2, 6, 30, 6, 16, 28, kInk);
        // The inset is 2.5 at the flat edge but 4 at the tip, because an outline of even width
        // reaches further at a sharp corner.
        p.triangle(6, 8.5, 26, 8.5, 16, 24, kGold);
    }
    {
        Painter p(canvas, battleHudTargetCursorCell());
        p.triangle(28, 2, 28, 30, 4, 16, kInk);
        p.triangle(25.5, 6, 25.5, 26, 8, 16, {255, 90, 80, 255});
    }
}

// The pieces that the layout tints: the number's splash (grey, so that a white number stays
// legible on it) and the MP label (white).
void drawDamagePieces(Canvas& canvas) {
    {
        Painter p(canvas, battleHudSplashCell());
        // Eight rays about a disc.
        constexpr double kRays[8][2] = {{32, 2},  {54, 10}, {62, 32}, {54, 54},
                                        {32, 62}, {10, 54}, {2, 32},  {10, 10}};
        constexpr Rgba kSplash{120, 120, 120, 255};
        // The diagonal rays end 22 off the centre on both axes, about 31 away, close to the 30 of
        // the straight ones, so the splash looks round. Some 12 of each ray shows beyond the disc,
        // and as all is one grey, the overlaps do not show.
        for (const auto& ray : kRays) p.line(32, 32, ray[0], ray[1], 6, kSplash);
        p.disc(32, 32, 18, kSplash);
    }
    Painter p(canvas, battleHudMpLabelCell());
    p.text("MP", 9, 2, 4, kWhite, 1);
}

void drawPlates(Canvas& canvas) {
    {
        Painter p(canvas, battleHudPlateCell());
        p.box(0, 0, 32, 32, 2, kInk, kPlateEdge);
        // Inset by 4 over a box with an ink border of 2, which leaves 2 of the edge colour showing
        // as a rim.
        p.rect(4, 4, 28, 28, kPlate);
    }
    {
        Painter p(canvas, battleHudLinkCell());
        // The ink runs down both sides but not across the ends, so pieces set end to end show no
        // line between them.
        p.rect(0, 0, 8, 32, kInk);
        p.rect(2, 0, 6, 32, {120, 230, 255, 255});
    }
    {
        Painter p(canvas, battleHudTagPlateCell());
        p.box(0, 0, 144, 32, 2, kInk, {20, 24, 40, 255});
    }
    for (int n = 0; n < 2; ++n) {
        Painter p(canvas, battleHudCardBgCell(n));
        p.box(0, 0, 96, 32, 2, kInk, n == 1 ? kGold : kPlateEdge);
        p.rect(4, 4, 92, 28, n == 1 ? Rgba{90, 70, 30, 255} : kPlate);
    }
    {
        Painter p(canvas, battleHudCardHighlightCell());
        p.rect(0, 0, 96, 32, kWhite);
        // Empties the middle of the white cell and leaves a frame 4 wide, so it has to follow the
        // white fill.
        p.rect(4, 4, 92, 28, kClear);
    }
    constexpr std::array<Rgba, 5> kGauges = {{{40, 44, 60, 255},
                                              {110, 230, 110, 255},
                                              {90, 170, 255, 255},
                                              {255, 190, 60, 255},
                                              {240, 120, 60, 255}}};
    for (int k = 0; k < 5; ++k) {
        Painter p(canvas, battleHudGaugeCell(k));
        // Gauge 0 stays one flat dark colour. The others end up with a white shine on rows 1 and 2
        // and their own colour on row 0 and from row 3 down.
        p.rect(0, 0, 128, 8, kGauges[k]);
        if (k > 0) p.rect(0, 1, 128, 3, {255, 255, 255, 255});
        if (k > 0) p.rect(0, 3, 128, 8, kGauges[k]);
    }
}

std::vector<std::uint8_t> battleHudAtlas() {
    // The sizes are powers of two, so this is 512 x 512. The loop bounds below have to agree with
    // the cell functions and with the tables the drawing functions index.
    Canvas canvas(9, 9);
    for (int member = 0; member < 4; ++member) {
        drawFace(canvas, member, false);
        drawFace(canvas, member, true);
    }
    // Nine members and seven monsters; faces are drawn for the first four members, card pictures
    // for all nine.
    for (int index = 0; index < 16; ++index) drawCardPicture(canvas, index);
    for (int slot = 0; slot < 5; ++slot)
        for (int look = 0; look < 3; ++look) drawCommand(canvas, slot, look);
    for (int n = 0; n < 9; ++n) drawCondition(canvas, n);
    for (int n = 0; n < 10; ++n) drawParam(canvas, n);
    for (int n = 0; n < 5; ++n) drawEffectMark(canvas, n);
    drawMarks(canvas);
    drawDamagePieces(canvas);
    drawPlates(canvas);
    return canvas.dxt1File();
}

}  // namespace
}  // namespace battle_hud_art

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> battleHudSampleFiles() {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = {
        {kBattleHudTextureFile, battle_hud_art::battleHudAtlas()}};
    // The letter textures count from 1, so the files end in 01 to 03. A tag's word is drawn just
    // where battleHudTagTexture gives the texture's number, so a tag with a number outside 1 to 3
    // would appear in none of them.
    for (int texture = 1; texture <= 3; ++texture)
        files.emplace_back(battleHudDamageLetterFile(texture),
                           battleHudDamageLetterTexture(texture));
    return files;
}

}  // namespace z64test
