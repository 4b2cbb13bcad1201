// A small RGBA canvas for the HUD sample textures, drawn from flat shapes and outlines and stored
// block-compressed (DXT1, one-bit alpha), with a painter that draws into one cell of it.
// Deterministic; no state beyond the canvas.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace z64test {

// A rectangle of a texture in texels: top-left corner and size.
struct HudCell {
    int x, y, w, h;
};

namespace hud_canvas {

struct Rgba {
    int r, g, b, a;
};

inline constexpr Rgba kClear{0, 0, 0, 0};
inline constexpr Rgba kInk{34, 30, 40, 255};
inline constexpr Rgba kPaper{250, 248, 240, 255};
// The party members' coat colours, by member 0..8.
inline constexpr std::array<Rgba, 9> kPartyCoats = {{{200, 60, 60, 255},
                                                     {60, 120, 210, 255},
                                                     {70, 170, 80, 255},
                                                     {220, 180, 50, 255},
                                                     {150, 90, 190, 255},
                                                     {60, 180, 180, 255},
                                                     {230, 120, 40, 255},
                                                     {120, 120, 120, 255},
                                                     {200, 90, 150, 255}}};

// An RGBA picture whose alpha is either 0 or 255, as DXT1 keeps it.
class Canvas {
public:
    Canvas(int log2Width, int log2Height);

    void put(int x, int y, Rgba c);
    const Rgba& at(int x, int y) const;
    // The picture as a v9t file of one DXT1 texture (library format 6).
    std::vector<std::uint8_t> dxt1File() const;

private:
    void encodeBlock(int bx, int by, std::vector<std::uint8_t>& out) const;

    int m_log2Width, m_log2Height, m_width, m_height;
    std::vector<Rgba> m_texels;
};

// Draws into one cell of a canvas in the cell's own coordinates, clipped to the cell. Shapes
// cover the texels whose centres they hold.
class Painter {
public:
    Painter(Canvas& canvas, HudCell cell) : m_canvas(canvas), m_cell(cell) {}

    void put(int x, int y, Rgba c);
    void rect(int x0, int y0, int x1, int y1, Rgba c);
    // A rectangle with an outline of the given width.
    void box(int x0, int y0, int x1, int y1, int line, Rgba edge, Rgba fill);
    void ellipse(double cx, double cy, double rx, double ry, Rgba c);
    void disc(double cx, double cy, double r, Rgba c) { ellipse(cx, cy, r, r, c); }
    // A disc with an outline of the given width.
    void ring(double cx, double cy, double r, double line, Rgba edge, Rgba fill);
    void triangle(double ax, double ay, double bx, double by, double qx, double qy, Rgba c);
    // A thick line from (x0, y0) to (x1, y1): the texels within half the width of the segment.
    void line(double x0, double y0, double x1, double y1, double width, Rgba c);
    // A glyph of rows of '#' and '.', each mark a square of scale texels, its outline ink
    // (outline texels wide).
    void glyph(const std::vector<const char*>& rows, int x0, int y0, int scale, Rgba c,
               int outline = 2);
    // A line of capitals, digits, spaces and "+-!?/." in a 5 x 7 pixel font, each mark a square
    // of scale texels, 6 marks to a character, outlined with ink.
    void text(const char* line, int x0, int y0, int scale, Rgba c, int outline = 1);

private:
    Canvas& m_canvas;
    HudCell m_cell;
};

// The width in texels of a line of the pixel font (no outline).
int textWidth(const char* line, int scale);

}  // namespace hud_canvas
}  // namespace z64test
