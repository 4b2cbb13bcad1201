// The HUD sample textures' canvas, its DXT1 encoder and its painter.
#include "testing/gen/hud_canvas.h"

#include <algorithm>
#include <array>
#include <utility>

#include "testing/v9t_writer.h"

namespace z64test {
namespace hud_canvas {
namespace {

// Clamps first, because Rgba holds plain ints and an overlarge channel would spill into its
// neighbour's bits. {200, 60, 60} becomes 25, 15, 7, packed as 51687.
int to565(const Rgba& c) {
    return ((std::clamp(c.r, 0, 255) >> 3) << 11) | ((std::clamp(c.g, 0, 255) >> 2) << 5) |
           (std::clamp(c.b, 0, 255) >> 3);
}
// Fills the low bits with copies of the top ones, so that 31 widens to 255 and not to 248. 51687
// comes back as {206, 60, 57}, the colour the encoder must measure against.
std::array<int, 3> widen(int v) {
    const int r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}
// Squared distance; it is only compared, so no root is needed.
int distance(const std::array<int, 3>& p, const Rgba& c) {
    return (p[0] - c.r) * (p[0] - c.r) + (p[1] - c.g) * (p[1] - c.g) + (p[2] - c.b) * (p[2] - c.b);
}

// The pixel font: 5 x 7 marks a character.
struct FontGlyph {
    char c;
    const char* rows[7];
};

const FontGlyph kFont[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {'/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".....", "..#.."}},
};

// Matches the exact character, so small letters count as missing. The pointer refers to the static
// table and stays valid.
const FontGlyph* fontGlyph(char c) {
    for (const FontGlyph& g : kFont)
        if (g.c == c) return &g;
    return nullptr;  // a space, or a character the font lacks: an empty place
}

}  // namespace

// m_texels is sized from m_width and m_height, so those must stay declared before it in the class.
// All texels start clear, and whatever no shape covers is stored as transparent.
Canvas::Canvas(int log2Width, int log2Height)
    : m_log2Width(log2Width),
      m_log2Height(log2Height),
      m_width(1 << log2Width),
      m_height(1 << log2Height),
      m_texels(static_cast<std::size_t>(m_width) * m_height, kClear) {}

// Drops texels outside the picture, so shapes may overhang it. The colour replaces the old one
// without blending.
void Canvas::put(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    m_texels[static_cast<std::size_t>(y) * m_width + x] = c;
}

// Unlike put, this does not check its coordinates; the caller must keep them inside the picture.
const Rgba& Canvas::at(int x, int y) const {
    return m_texels[static_cast<std::size_t>(y) * m_width + x];
}

std::vector<std::uint8_t> Canvas::dxt1File() const {
    V9tTexture texture;
    texture.format = 6;
    texture.log2Width = static_cast<std::uint32_t>(m_log2Width);
    texture.log2Height = static_cast<std::uint32_t>(m_log2Height);
    // Blocks go out row by row, 8 bytes each: a 64 by 64 canvas gives 16 * 16 * 8 = 2048 bytes.
    // Both sides must be at least 4 texels, since encodeBlock reads a full 4 by 4 square through
    // the unchecked at.
    for (int by = 0; by < m_height; by += 4)
        for (int bx = 0; bx < m_width; bx += 4) encodeBlock(bx, by, texture.data);
    V9tFile file;
    file.textures.push_back(texture);
    return v9tFile(file);
}

// The two most frequent opaque colours of the block as its ends; transparent texels take index 3
// of the three-colour mode, the others the nearest colour of the block's palette.
void Canvas::encodeBlock(int bx, int by, std::vector<std::uint8_t>& out) const {
    std::vector<std::pair<int, int>> counts;  // (565 colour, texels)
    bool transparent = false;
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            const Rgba& c = at(bx + i, by + j);
            if (c.a < 128) {
                transparent = true;
                continue;
            }
            // Colours are counted after packing, so shades that fall on the same 565 value count
            // as one.
            const int v = to565(c);
            auto found = std::find_if(counts.begin(), counts.end(),
                                      [v](const auto& e) { return e.first == v; });
            if (found == counts.end())
                counts.emplace_back(v, 1);
            else
                ++found->second;
        }
    }
    // The stable sort leaves equally frequent colours in the order they were met, which keeps the
    // output the same on every standard library.
    std::stable_sort(counts.begin(), counts.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    // A fully transparent block has no colours and uses 0 for both ends; a block of one colour
    // uses it twice.
    const int first = counts.empty() ? 0 : counts[0].first;
    const int second = counts.size() > 1 ? counts[1].first : first;
    int c0 = std::max(first, second), c1 = std::min(first, second);
    // The order of the ends selects the mode in DXT1: c0 > c1 means four colours, otherwise three
    // and a clear index. Ends 51687 and 500 stay in that order for an opaque block and are swapped
    // as soon as one texel is transparent.
    if (transparent || c0 == c1) std::swap(c0, c1);  // c0 <= c1: three colours and clear
    std::vector<std::array<int, 3>> palette = {widen(c0), widen(c1)};
    const std::array<int, 3> a = widen(c0), b = widen(c1);
    if (c0 > c1) {
        std::array<int, 3> p2{}, p3{};
        for (int k = 0; k < 3; ++k) {
            // Adding 1 before dividing by 3 rounds to the nearest value: ends 206 and 57 give 156
            // and 107.
            p2[k] = (2 * a[k] + b[k] + 1) / 3;
            p3[k] = (a[k] + 2 * b[k] + 1) / 3;
        }
        palette.push_back(p2);
        palette.push_back(p3);
    } else {
        std::array<int, 3> p2{};
        for (int k = 0; k < 3; ++k) p2[k] = (a[k] + b[k] + 1) / 2;
        // This palette stops at three entries, so the search below cannot give an opaque texel
        // index 3, which would decode as clear.
        palette.push_back(p2);
    }
    std::uint32_t indices = 0;
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            const Rgba& c = at(bx + i, by + j);
            std::uint32_t index = 3;
            if (c.a >= 128) {
                index = 0;
                // The strict comparison in this search keeps the lowest index on a tie, so a block
                // of one colour gets index 0 throughout.
                for (std::uint32_t k = 1; k < palette.size(); ++k)
                    if (distance(palette[k], c) < distance(palette[index], c)) index = k;
            }
            // Two bits a texel, the first texel in the lowest bits: column 1 of row 2 is texel 9
            // and starts at bit 18.
            indices |= index << (2 * (4 * j + i));
        }
    }
    // The ends and then the index word are written low byte first, whatever the host's byte order.
    out.insert(out.end(),
               {static_cast<std::uint8_t>(c0 & 0xFF), static_cast<std::uint8_t>(c0 >> 8),
                static_cast<std::uint8_t>(c1 & 0xFF), static_cast<std::uint8_t>(c1 >> 8)});
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(indices >> (8 * k)));
}

// Clips to the cell here and to the picture in Canvas::put. All shapes end in this method, so none
// can paint into a neighbouring cell.
void Painter::put(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= m_cell.w || y >= m_cell.h) return;
    m_canvas.put(m_cell.x + x, m_cell.y + y, c);
}

// x1 and y1 are excluded, so (0, 0, 4, 4) covers 16 texels, and an end at or before its start
// draws nothing.
void Painter::rect(int x0, int y0, int x1, int y1, Rgba c) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) put(x, y, c);
}

// The fill is laid over the full edge rectangle. A box 10 wide with a line of 3 is filled in
// columns 3 to 6; where the two lines meet or overlap, only edge colour remains.
void Painter::box(int x0, int y0, int x1, int y1, int line, Rgba edge, Rgba fill) {
    rect(x0, y0, x1, y1, edge);
    rect(x0 + line, y0 + line, x1 - line, y1 - line, fill);
}

void Painter::ellipse(double cx, double cy, double rx, double ry, Rgba c) {
    for (int y = 0; y < m_cell.h; ++y) {
        for (int x = 0; x < m_cell.w; ++x) {
            // Adding 0.5 tests the texel's centre. A circle of radius 2 around (2, 2) leaves out
            // texel (0, 0), whose sum is 1.125, and takes (1, 0) with 0.625, so 12 texels are
            // drawn.
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) put(x, y, c);
        }
    }
}

// line must not exceed r: the ellipse test squares its radius, so a negative inner radius would
// act like a positive one.
void Painter::ring(double cx, double cy, double r, double line, Rgba edge, Rgba fill) {
    disc(cx, cy, r, edge);
    disc(cx, cy, r - line, fill);
}

void Painter::triangle(double ax, double ay, double bx, double by, double qx, double qy, Rgba c) {
    // Tells by its sign on which side of the edge the point lies; 0 means on the edge's line.
    const auto side = [](double x0, double y0, double x1, double y1, double px, double py) {
        return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0);
    };
    for (int y = 0; y < m_cell.h; ++y) {
        for (int x = 0; x < m_cell.w; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double s0 = side(ax, ay, bx, by, px, py);
            const double s1 = side(bx, by, qx, qy, px, py);
            const double s2 = side(qx, qy, ax, ay, px, py);
            // Accepting both signs lets the corners come in either winding. Zeros count as inside,
            // so triangles sharing an edge leave no gap. The corners must be distinct, since three
            // equal ones give 0 everywhere and fill the cell.
            if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) put(x, y, c);
        }
    }
}

void Painter::line(double x0, double y0, double x1, double y1, double width, Rgba c) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double length2 = dx * dx + dy * dy;
    for (int y = 0; y < m_cell.h; ++y) {
        for (int x = 0; x < m_cell.w; ++x) {
            const double px = x + 0.5 - x0, py = y + 0.5 - y0;
            // t is the nearest point's place along the segment. Clamping it to 0..1 gives round
            // ends, and a segment of no length uses t = 0 and becomes a dot.
            const double t =
                length2 > 0.0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
            const double ex = px - t * dx, ey = py - t * dy;
            // Compares squares: width * width * 0.25 is half the width, squared.
            if (ex * ex + ey * ey <= width * width * 0.25) put(x, y, c);
        }
    }
}

void Painter::glyph(const std::vector<const char*>& rows, int x0, int y0, int scale, Rgba c,
                    int outline) {
    // All ink goes down in the first pass and the marks in the second; in a single pass the
    // outline of one mark would cover the mark before it. Rows may differ in length, as each is
    // read to its terminating null.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t j = 0; j < rows.size(); ++j) {
            for (int i = 0; rows[j][i] != '\0'; ++i) {
                if (rows[j][i] != '#') continue;
                const int x = x0 + i * scale, y = y0 + static_cast<int>(j) * scale;
                if (pass == 0)
                    rect(x - outline, y - outline, x + scale + outline, y + scale + outline, kInk);
                else
                    rect(x, y, x + scale, y + scale, c);
            }
        }
    }
}

void Painter::text(const char* line, int x0, int y0, int scale, Rgba c, int outline) {
    // Every outline first, so that no character's outline covers its neighbour's marks.
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; line[k] != '\0'; ++k) {
            const FontGlyph* g = fontGlyph(line[k]);
            if (g == nullptr) continue;
            // Five marks and one of spacing make a step of 6, so at scale 2 the third character
            // starts 24 texels in. The place depends on k alone, which is why a skipped character
            // still takes its room.
            const int cx = x0 + k * 6 * scale;
            for (int j = 0; j < 7; ++j) {
                for (int i = 0; i < 5; ++i) {
                    if (g->rows[j][i] != '#') continue;
                    const int x = cx + i * scale, y = y0 + j * scale;
                    if (pass == 0)
                        rect(x - outline, y - outline, x + scale + outline, y + scale + outline,
                             kInk);
                    else
                        rect(x, y, x + scale, y + scale, c);
                }
            }
        }
    }
}

int textWidth(const char* line, int scale) {
    int n = 0;
    while (line[n] != '\0') ++n;
    // The gap after the last character is not counted: three characters at scale 2 give (18 - 1) *
    // 2 = 34. Empty text needs its own case, or the result would be -scale.
    return n > 0 ? (6 * n - 1) * scale : 0;
}

}  // namespace hud_canvas
}  // namespace z64test
