// The field HUD's atlas and the minimap's terrain pictures, drawn from plain shapes.
#include "testing/gen/field_hud_sample.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "testing/gen/hud_canvas.h"

namespace z64test {
namespace field_hud_art {
namespace {

using hud_canvas::Canvas;
using hud_canvas::kClear;
using hud_canvas::kInk;
using hud_canvas::kPaper;
using hud_canvas::Painter;
using hud_canvas::Rgba;

// The question mark is five columns by seven rows. The empty sixth row parts the dot from the
// hook. Balloons 1 and 12 share this glyph and differ only in colour, as 0 and 13 share the
// exclamation mark.
const std::vector<const char*> kQuestionGlyph = {".###.", "#...#", "....#", "...#.",
                                                 "..#..", ".....", "..#.."};
const std::vector<const char*> kExclamationGlyph = {"#", "#", "#", "#", "#", ".", "#"};

// The balloon: a round body with a tail at the bottom middle, outlined; the picture sits in
// the body round (32, 28).
void drawBalloonBody(Painter& p, Rgba fill) {
    // The order opens the tail into the body: the ink tail goes down first, the ring covers its
    // root, and the smaller filled tail then paints over the ring's outline where the two meet.
    // With the fill drawn before the ring, an ink arc would cut the tail off.
    p.triangle(22, 44, 42, 44, 32, 63, kInk);
    p.ring(32, 28, 28, 2.5, kInk, fill);
    p.triangle(25.5, 44, 38.5, 44, 32, 58.5, fill);
}

void drawBalloon(Canvas& canvas, int n) {
    Painter p(canvas, fieldHudBalloonCell(n));
    // Pictures 12 to 14 are the enemy's and get the peach body. A picture that erases part of
    // itself must do so in the body colour chosen here.
    const bool enemy = n >= 12;
    drawBalloonBody(p, enemy ? Rgba{255, 224, 196, 255} : kPaper);
    switch (n) {
        case 0:  // exclamation
            p.glyph(kExclamationGlyph, 29, 12, 4, {255, 210, 40, 255});
            break;
        case 1:  // question
            p.glyph(kQuestionGlyph, 22, 12, 4, {80, 150, 240, 255});
            break;
        case 2:  // three dots
            for (const int x : {18, 32, 46}) p.ring(x, 28, 5, 1.5, kInk, {150, 150, 160, 255});
            break;
        case 3:  // map change: an arrow to the right
            // Both ink shapes come before both green ones. The green shaft runs on to x 34 while
            // the green head starts at x 32, so the overlap hides the ink at the head's base and
            // the arrow reads as one piece.
            p.rect(14, 23, 34, 33, kInk);
            p.triangle(30, 12, 30, 44, 50, 28, kInk);
            p.rect(16, 25, 34, 31, {70, 190, 110, 255});
            p.triangle(32, 16.5, 32, 39.5, 46.5, 28, {70, 190, 110, 255});
            break;
        case 4:  // save: a crystal
            // Two triangles share the base line y 28. Their fills meet on that line too, so the
            // light upper and dark lower facet touch without ink between them.
            p.triangle(32, 8, 16, 28, 48, 28, kInk);
            p.triangle(32, 48, 16, 28, 48, 28, kInk);
            p.triangle(32, 12, 19.5, 28, 44.5, 28, {90, 170, 250, 255});
            p.triangle(32, 44, 19.5, 28, 44.5, 28, {60, 120, 220, 255});
            break;
        case 5:  // gather: a leaf on its stem
            p.line(20, 42, 30, 32, 4, kInk);
            p.ellipse(34, 24, 13, 9, kInk);
            p.ellipse(34, 24, 10.5, 6.5, {90, 200, 80, 255});
            p.line(26, 30, 42, 18, 1.5, {40, 120, 40, 255});
            break;
        case 6:  // mix: a pot with bubbles
            p.ring(32, 32, 14, 2, kInk, {90, 80, 110, 255});
            // Wipes the top of the pot's ring, which spans y 18 to 46, down to y 26; the rim box
            // from y 22 to 27 then hides the cut. The wipe uses kPaper, which matches the body
            // only because this picture is below 12.
            p.rect(16, 14, 48, 26, kPaper);
            p.box(16, 22, 48, 27, 2, kInk, {120, 110, 140, 255});
            p.ring(26, 14, 4, 1.5, kInk, {150, 230, 150, 255});
            p.ring(37, 10, 3, 1.5, kInk, {150, 230, 150, 255});
            break;
        case 7:  // talk: lines of speech
            for (const int y : {16, 26, 36})
                p.box(14, y, y == 36 ? 38 : 50, y + 6, 2, kInk, {110, 110, 130, 255});
            break;
        case 8:  // a plus
            p.box(27, 10, 37, 46, 2, kInk, {250, 200, 60, 255});
            p.box(14, 23, 50, 33, 2, kInk, {250, 200, 60, 255});
            // The crossbar's outline has just cut across the upright. Refilling the upright's
            // inside, its box less the 2 texel outline on each side, removes those lines and joins
            // the two bars.
            p.rect(29, 12, 35, 44, {250, 200, 60, 255});
            break;
        case 9:  // container: a banded box
            p.box(14, 14, 50, 44, 2, kInk, {190, 130, 70, 255});
            p.rect(14, 26, 50, 30, kInk);
            p.box(28, 22, 36, 34, 2, kInk, {240, 210, 90, 255});
            break;
        case 10:  // a coin
            p.ring(32, 28, 15, 2.5, kInk, {240, 200, 60, 255});
            p.ring(32, 28, 9, 1.5, {200, 150, 30, 255}, {240, 200, 60, 255});
            break;
        case 11:  // a heart
            // The ink heart is completed before the red one starts. Drawing each lobe with its
            // outline in turn would leave ink lines inside the heart where the parts overlap.
            p.disc(24, 22, 9.5, kInk);
            p.disc(40, 22, 9.5, kInk);
            p.triangle(14, 26, 50, 26, 32, 47, kInk);
            p.disc(24, 22, 7, {230, 70, 90, 255});
            p.disc(40, 22, 7, {230, 70, 90, 255});
            p.triangle(17.5, 26, 46.5, 26, 32, 43, {230, 70, 90, 255});
            break;
        case 12:  // an enemy's question
            p.glyph(kQuestionGlyph, 22, 12, 4, {170, 90, 220, 255});
            break;
        case 13:  // an enemy's exclamation
            p.glyph(kExclamationGlyph, 29, 12, 4, {230, 50, 40, 255});
            break;
        default:  // 14, anger: four bulges about the middle
            for (const auto& [dx, dy] :
                 {std::pair{-1, -1}, std::pair{1, -1}, std::pair{-1, 1}, std::pair{1, 1}}) {
                // Each bulge's centre lies 8 texels from the middle on both axes, so with radius 8
                // neighbours just touch. For (-1, -1) the ring is at (24, 20) and the disc at
                // (20.5, 16.5); the disc reaches past the ring's outer side and bites it away,
                // leaving the arc that faces the middle. The bite has to be in the body's colour
                // to pass for background.
                p.ring(32 + dx * 8, 28 + dy * 8, 8, 2, kInk, {230, 50, 40, 255});
                p.disc(32 + dx * 11.5, 28 + dy * 11.5, 5.5,
                       enemy ? Rgba{255, 224, 196, 255} : kPaper);
            }
            break;
    }
}

// A head over shoulders in the member's colours; the costume pictures (12 and 16) wear a hat.
void drawPortrait(Canvas& canvas, int n) {
    constexpr const std::array<Rgba, 9>& kCoats = hud_canvas::kPartyCoats;
    const bool costume = n == 12 || n == 16;
    // The costume test guards the lookup: kCoats has nine entries, for portraits 0 to 8, so 12 and
    // 16 must not index it.
    const Rgba coat = costume ? Rgba{40, 40, 70, 255} : kCoats[static_cast<std::size_t>(n)];
    Painter p(canvas, fieldHudPortraitCell(n));
    p.box(0, 0, 48, 48, 2, kInk, {70, 76, 96, 255});
    // The shoulders are centred on the cell's bottom edge, y 48, so just their upper half lies
    // inside the cell.
    p.ellipse(24, 48, 19, 14, kInk);
    p.ellipse(24, 48, 16.5, 11.5, coat);
    p.ring(24, 20, 12, 2, kInk, {240, 204, 170, 255});
    if (costume) {
        p.box(9, 4, 39, 14, 2, kInk, {200, 60, 60, 255});
        p.box(15, 0, 33, 8, 2, kInk, {200, 60, 60, 255});
    } else {
        // Without a hat, a band in the coat's colour covers the top of the head, which begins at y
        // 8.
        p.rect(13, 8, 35, 14, coat);
    }
    p.rect(19, 20, 21, 23, kInk);
    p.rect(27, 20, 29, 23, kInk);
}

// The item window's plate: a dark middle in a border of the rank's colour.
void drawFrame(Canvas& canvas, int n) {
    constexpr std::array<Rgba, 4> kBorders = {
        {{250, 200, 60, 255}, {210, 214, 226, 255}, {200, 130, 80, 255}, {110, 130, 160, 255}}};
    Painter p(canvas, fieldHudFrameCell(n));
    p.box(0, 0, 64, 64, 2, kInk, kBorders[static_cast<std::size_t>(n)]);
    // The inner box starts 6 texels in and the outer outline takes 2, which leaves a band of rank
    // colour 4 texels wide on each side.
    p.box(6, 6, 58, 58, 2, kInk, {36, 40, 60, 255});
}

void drawItem(Canvas& canvas, int n) {
    Painter p(canvas, fieldHudItemCell(n));
    switch (n) {
        case 0:  // a herb
            p.line(14, 40, 24, 26, 4, kInk);
            p.ellipse(28, 20, 15, 10, kInk);
            p.ellipse(28, 20, 12.5, 7.5, {90, 200, 80, 255});
            break;
        case 1:  // an ore
            // The two facets share the edge from (6, 38) to (42, 16), and their fills share the
            // inset edge from (10, 36) to (38, 18), so light and dark meet without a line.
            p.triangle(6, 38, 18, 10, 42, 16, kInk);
            p.triangle(6, 38, 42, 16, 40, 40, kInk);
            p.triangle(10, 36, 19, 13, 38, 18, {150, 150, 160, 255});
            p.triangle(10, 36, 38, 18, 37, 37, {110, 110, 125, 255});
            break;
        case 2:  // a flask
            p.box(19, 4, 29, 20, 2, kInk, {220, 230, 240, 255});
            p.ring(24, 30, 14, 2.5, kInk, {80, 140, 240, 255});
            p.disc(19, 25, 3, {200, 225, 255, 255});
            break;
        case 3:  // a gem
            p.triangle(24, 4, 6, 22, 42, 22, kInk);
            p.triangle(24, 44, 6, 22, 42, 22, kInk);
            p.triangle(24, 8, 10, 22, 38, 22, {240, 90, 110, 255});
            p.triangle(24, 40, 10, 22, 38, 22, {190, 40, 70, 255});
            break;
        case 4:  // a mixture: a corked bottle of violet liquid
            // Cork, neck and body are drawn from the top down, each box overlapping the foot of
            // the one before and hiding its lower outline. The body's inside begins at y 18 and
            // the liquid at y 24, so 6 rows of glass show above it.
            p.box(18, 3, 30, 11, 2, kInk, {170, 120, 70, 255});
            p.box(19, 9, 29, 18, 2, kInk, {220, 230, 240, 255});
            p.box(10, 16, 38, 45, 2, kInk, {220, 230, 240, 255});
            p.rect(12, 24, 36, 43, {170, 90, 210, 255});
            p.rect(15, 27, 18, 40, {215, 170, 240, 255});
            p.disc(29, 31, 2.5, {215, 170, 240, 255});
            break;
        case 5:  // a blade: a sword from the lower left up to the right
            // The ink strokes are wider than the coloured ones that follow: 8 against 4 on the
            // blade leaves 2 texels of outline a side. The guard's middle is (14, 34), the blade's
            // lower end, so moving one means moving the other.
            p.line(14, 34, 40, 8, 8, kInk);
            p.line(8, 28, 20, 40, 7, kInk);
            p.line(14, 34, 7, 41, 6, kInk);
            p.disc(6, 42, 4.5, kInk);
            p.line(15, 33, 39, 9, 4, {210, 214, 226, 255});
            p.line(9, 29, 19, 39, 3, {240, 200, 60, 255});
            p.line(12, 36, 8, 40, 2.5, {120, 80, 50, 255});
            p.disc(6, 42, 2.5, {240, 200, 60, 255});
            break;
        case 6:  // a shield: a blue face in a silver rim with a golden boss
            // Three nested shields, each a rectangle closed by a triangle at y 26 and each 3
            // texels narrower a side than the last. They must go from the outside in, or the
            // larger one covers the smaller.
            p.rect(8, 5, 40, 26, kInk);
            p.triangle(8, 26, 40, 26, 24, 46, kInk);
            p.rect(11, 8, 37, 26, {210, 214, 226, 255});
            p.triangle(11, 26, 37, 26, 24, 42, {210, 214, 226, 255});
            p.rect(14, 11, 34, 26, {60, 120, 210, 255});
            p.triangle(14, 26, 34, 26, 24, 37.5, {60, 120, 210, 255});
            p.ring(24, 22, 5.5, 1.5, kInk, {240, 200, 60, 255});
            break;
        default:  // 7, a ring: a gold band with a stone on top
            p.ring(24, 30, 14, 2.5, kInk, {240, 200, 60, 255});
            p.disc(24, 30, 9, kInk);
            // Cuts the finger hole after the ink disc, which leaves 2.5 texels of that disc as the
            // band's inner outline. The hole starts at y 23.5 and the stone's tip ends at y 23, so
            // the stone stays clear of it.
            p.disc(24, 30, 6.5, kClear);
            p.triangle(24, 1, 13, 12, 35, 12, kInk);
            p.triangle(24, 23, 13, 12, 35, 12, kInk);
            p.triangle(24, 5, 16.5, 12, 31.5, 12, {120, 230, 240, 255});
            p.triangle(24, 19, 16.5, 12, 31.5, 12, {60, 170, 200, 255});
            break;
    }
}

// The minimap's symbols; the player's arrow points up (the minimap turns it).
void drawSymbol(Canvas& canvas, int n) {
    Painter p(canvas, fieldHudSymbolCell(n));
    switch (n) {
        case 0:
            p.triangle(8, 0, 1, 15, 15, 15, kInk);
            p.triangle(8, 3, 3.5, 13.5, 12.5, 13.5, {255, 255, 255, 255});
            break;
        case 1:
            p.ring(8, 8, 6.5, 1.5, kInk, {230, 60, 50, 255});
            break;
        case 2:
            p.ring(8, 8, 6, 1.5, kInk, {90, 210, 100, 255});
            break;
        case 3:
            p.box(2, 2, 14, 14, 2, kInk, {250, 210, 60, 255});
            break;
        // Symbols 4 and 5 have the same diamond shape and are told apart by colour alone; a change
        // to one outline belongs in the other as well.
        case 4:
            p.triangle(8, 1, 1, 8, 15, 8, kInk);
            p.triangle(8, 15, 1, 8, 15, 8, kInk);
            p.triangle(8, 3.5, 3.5, 8, 12.5, 8, {90, 220, 230, 255});
            p.triangle(8, 12.5, 3.5, 8, 12.5, 8, {90, 220, 230, 255});
            break;
        case 5:
            p.triangle(8, 1, 1, 8, 15, 8, kInk);
            p.triangle(8, 15, 1, 8, 15, 8, kInk);
            p.triangle(8, 3.5, 3.5, 8, 12.5, 8, {70, 110, 240, 255});
            p.triangle(8, 12.5, 3.5, 8, 12.5, 8, {70, 110, 240, 255});
            break;
        case 6:
            p.triangle(8, 1, 1, 14, 15, 14, kInk);
            p.triangle(8, 4.5, 4, 12.5, 12, 12.5, {170, 240, 120, 255});
            break;
        default:
            p.box(2, 3, 14, 13, 2, kInk, {170, 110, 60, 255});
            break;
    }
}

// Draws each picture into its own cell of the 512 x 512 atlas; the two 9s are the powers of two of
// its sides. The loop bounds must agree with the cell functions in the header, which do not check
// their argument.
std::vector<std::uint8_t> fieldHudAtlas() {
    Canvas canvas(9, 9);
    for (int n = 0; n < 15; ++n) drawBalloon(canvas, n);
    for (int n = 0; n < 9; ++n) drawPortrait(canvas, n);
    // The costume portraits are named singly because the numbers between have no cell of their
    // own: portrait 9 would fall at x 432, on portrait 12. Likewise a balloon 15 would land at
    // (448, 64), on portrait 16.
    drawPortrait(canvas, 12);
    drawPortrait(canvas, 16);
    for (int n = 0; n < 4; ++n) drawFrame(canvas, n);
    for (int n = 0; n < 8; ++n) drawItem(canvas, n);
    for (int n = 0; n < 8; ++n) drawSymbol(canvas, n);
    // DXT1 packs blocks of 4 x 4 texels that share their colours. The cells' corners and sizes are
    // multiples of 4, so no block mixes two pictures; a new cell should keep to that.
    return canvas.dxt1File();
}

// ---- The terrain pictures -------------------------------------------------------------------

// World metres to picture texels: the map's -64 to 448 m over the 192 texels.
double terrainTexel(double metres) { return (metres + 64.0) * kFieldMinimapPictureSize / 512.0; }

// Draws world shapes on the picture; sizes are in metres.
class TerrainPainter {
public:
    // The painter gets only the top-left 192 x 192 texels of the canvas as its area.
    explicit TerrainPainter(Canvas& canvas)
        : m_painter(canvas, {0, 0, kFieldMinimapPictureSize, kFieldMinimapPictureSize}) {}

    // Layers from the bottom up: hills over the whole square, the grass disc about the home point,
    // the bank, then the rim. For map 20 the disc's 41.25 texel radius passes the left and top
    // edges, so the bank has to come after it. The bank is 24 m, or 9 texels, wide.
    void ground(Rgba grass, Rgba hills, Rgba bank, double homeX, double homeZ) {
        m_painter.rect(0, 0, kFieldMinimapPictureSize, kFieldMinimapPictureSize, hills);
        m_painter.disc(terrainTexel(homeX), terrainTexel(homeZ), 110.0 * kScale, grass);
        // The bank along the edges, inside a dark rim.
        const int rim = 1, band = static_cast<int>(24.0 * kScale);
        const int s = kFieldMinimapPictureSize;
        m_painter.rect(0, 0, s, band, bank);
        m_painter.rect(0, s - band, s, s, bank);
        m_painter.rect(0, 0, band, s, bank);
        m_painter.rect(s - band, 0, s, s, bank);
        m_painter.rect(0, 0, s, rim, kInk);
        m_painter.rect(0, s - rim, s, s, kInk);
        m_painter.rect(0, 0, rim, s, kInk);
        m_painter.rect(s - rim, 0, s, s, kInk);
    }
    void path(const std::vector<std::pair<double, double>>& points, double width, Rgba c) {
        // Joins each point to the one before, so a list of one point or none draws nothing. The 2
        // texel minimum keeps thin lines visible: a 4 m road would be 1.5 texels wide and a 1 m
        // fence 0.375, and both come out at 2.
        for (std::size_t i = 1; i < points.size(); ++i)
            m_painter.line(terrainTexel(points[i - 1].first), terrainTexel(points[i - 1].second),
                           terrainTexel(points[i].first), terrainTexel(points[i].second),
                           std::max(2.0, width * kScale), c);
    }
    void spot(double x, double z, double radius, Rgba c) {
        // The minimum radius works as in path(): a 3 m tree (1.125 texels) and a 2 m rock (0.75)
        // both become 1.6, so on map 20 only their colours differ.
        m_painter.disc(terrainTexel(x), terrainTexel(z), std::max(1.6, radius * kScale), c);
    }
    void pond(double x, double z, double rx, double rz) {
        // The dark ellipse, one texel larger, goes first and remains as the shore around the
        // water.
        m_painter.ellipse(terrainTexel(x), terrainTexel(z), rx * kScale + 1.0, rz * kScale + 1.0,
                          {40, 70, 120, 255});
        m_painter.ellipse(terrainTexel(x), terrainTexel(z), rx * kScale, rz * kScale,
                          {90, 150, 220, 255});
    }

private:
    // Texels to a metre, 0.375, for lengths; positions go through terrainTexel(), which also
    // shifts by 64 m. The 512.0 keeps the division from being done in integers, which would give
    // 0.
    static constexpr double kScale = kFieldMinimapPictureSize / 512.0;
    Painter m_painter;
};

constexpr Rgba kGrass{120, 186, 96, 255};
constexpr Rgba kHills{96, 160, 84, 255};
constexpr Rgba kBank{150, 140, 96, 255};
constexpr Rgba kRoad{222, 200, 150, 255};
constexpr Rgba kTree{40, 100, 50, 255};
constexpr Rgba kRock{130, 130, 136, 255};

// Map 20: the flat round the entry, the road from the world-map way in the west to the way on
// in the north through the fence, the trees and rocks of its stage.
std::vector<std::uint8_t> plainOneTerrain() {
    Canvas canvas(8, 8);
    TerrainPainter t(canvas);
    // (10, 5) is halfway between the origin and the map's entry at (20, 10), the same point about
    // which groundSample() keeps the ground flat. The disc's 110 m lies between that function's 75
    // m, where hills begin, and 140 m, where they are full.
    t.ground(kGrass, kHills, kBank, 10.0, 5.0);
    t.path({{-60.0, 0.0}, {0.0, 0.0}, {0.0, 60.0}}, 4.0, kRoad);
    t.path({{0.0, 6.0}, {20.0, 10.0}}, 3.0, kRoad);
    // The fence halves stop 4 m either side of the road at z 46, matching kFenceGap and kFenceZ of
    // the stage.
    t.path({{-9.6, 46.0}, {-4.0, 46.0}}, 1.0, {110, 80, 50, 255});
    t.path({{4.0, 46.0}, {9.6, 46.0}}, 1.0, {110, 80, 50, 255});
    // These are the x and z of the stage's trees, and the next list those of its rocks, copied by
    // hand from propGroups(). A prop moved there has to be moved here too.
    for (const auto& [x, z] : std::vector<std::pair<double, double>>{
             {30, 34}, {10, 31}, {40, 20}, {-14, 24}, {55, 45}, {-32, 52}, {22, 72}, {75, 95}})
        t.spot(x, z, 3.0, kTree);
    for (const auto& [x, z] :
         std::vector<std::pair<double, double>>{{20, 15}, {36, 8}, {-10, 12}, {60, 70}})
        t.spot(x, z, 2.0, kRock);
    t.pond(250.0, 200.0, 30.0, 18.0);
    // Carries on from (0, 60), where the first road ends, so the two join.
    t.path({{0.0, 60.0}, {120.0, 150.0}, {250.0, 260.0}, {380.0, 320.0}}, 3.0, kRoad);
    return canvas.dxt1File();
}

// Map 21: the road in from map 20 in the north-west, a box beside it, a lake and woods.
std::vector<std::uint8_t> plainTwoTerrain() {
    Canvas canvas(8, 8);
    TerrainPainter t(canvas);
    t.ground({132, 192, 100, 255}, kHills, kBank, 40.0, 30.0);
    t.path({{0.0, -60.0}, {0.0, 10.0}, {40.0, 36.0}, {160.0, 80.0}, {300.0, 240.0}}, 4.0, kRoad);
    t.spot(18.0, 5.0, 2.0, {170, 110, 60, 255});
    t.pond(200.0, 320.0, 60.0, 40.0);
    // Twelve trees in three rows of four; i / 4 relies on integer division for the row. Odd
    // columns are set 6 m further along z: tree 7 stands at x 320 + 54 = 374 and z 60 + 20 + 6 =
    // 86.
    for (int i = 0; i < 12; ++i)
        t.spot(320.0 + (i % 4) * 18.0, 60.0 + (i / 4) * 20.0 + (i % 2) * 6.0, 6.0, kTree);
    return canvas.dxt1File();
}

}  // namespace
}  // namespace field_hud_art

std::string fieldMinimapTextureFile(int map) {
    char name[64];
    // Pads the number to three digits, so map 20 gives "z64_minimap_020.v9t". The longest int
    // still fits the 64 bytes, and the return copies the buffer into a string.
    std::snprintf(name, sizeof name, "Data/Win32/ui/z64_minimap_%03d.v9t", map);
    return name;
}

// Draws the pictures afresh on each call. A further map needs its own terrain function and an
// entry here, named through fieldMinimapTextureFile() so that the path keeps the same form.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> fieldHudSampleFiles() {
    return {{kFieldHudTextureFile, field_hud_art::fieldHudAtlas()},
            {fieldMinimapTextureFile(20), field_hud_art::plainOneTerrain()},
            {fieldMinimapTextureFile(21), field_hud_art::plainTwoTerrain()}};
}

}  // namespace z64test
