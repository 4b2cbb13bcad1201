// The title screen's texture atlas: block letters with an outline, and a bar for the cursor line.
#include "testing/gen/title_sample_writer.h"

#include <algorithm>
#include <cstring>

#include "testing/v9t_writer.h"

namespace z64test {
// A named namespace: the generator is compiled in unity batches with the other writers.
namespace title_sample_detail {

// The sizes are kept as powers of two because v9tSingleTexture takes the exponents. Width and
// height are derived from them, so the pixel buffer and the texture's stated size cannot drift
// apart.
constexpr int kAtlasLog2Width = 8;
constexpr int kAtlasLog2Height = 7;
constexpr int kAtlasWidth = 1 << kAtlasLog2Width;
constexpr int kAtlasHeight = 1 << kAtlasLog2Height;
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
// Five texels of letter and one of gap. The outlines of two neighbours share that gap column, so
// neither covers the other's face.
constexpr int kGlyphAdvance = 6;
// Letters fill rows 4..10 of the 16-row cell and their outline rows 3..11, so text does not reach
// the cell above or below.
constexpr int kTextTop = 4;

// Plain ints, so callers can compute a colour freely; put clamps it and changes the channel order.
struct Rgba {
    int r, g, b, a;
};

// The letters the title needs, 5 x 7, rows top to bottom.
struct Glyph {
    char letter;
    // Only 'X' marks a set texel. Every row needs kGlyphWidth characters, as Atlas::text reads
    // that many without looking for the string's end.
    const char* rows[kGlyphHeight];
};
constexpr Glyph kGlyphs[] = {
    {'A', {".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"}},
    {'C', {".XXX.", "X...X", "X....", "X....", "X....", "X...X", ".XXX."}},
    {'D', {"XXXX.", "X...X", "X...X", "X...X", "X...X", "X...X", "XXXX."}},
    {'E', {"XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"}},
    {'G', {".XXX.", "X...X", "X....", "X.XXX", "X...X", "X...X", ".XXXX"}},
    {'I', {".XXX.", "..X..", "..X..", "..X..", "..X..", "..X..", ".XXX."}},
    {'K', {"X...X", "X..X.", "X.X..", "XX...", "X.X..", "X..X.", "X...X"}},
    {'L', {"X....", "X....", "X....", "X....", "X....", "X....", "XXXXX"}},
    {'M', {"X...X", "XX.XX", "X.X.X", "X.X.X", "X...X", "X...X", "X...X"}},
    {'N', {"X...X", "XX..X", "X.X.X", "X..XX", "X...X", "X...X", "X...X"}},
    {'O', {".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."}},
    {'P', {"XXXX.", "X...X", "X...X", "XXXX.", "X....", "X....", "X...."}},
    {'R', {"XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"}},
    {'S', {".XXXX", "X....", "X....", ".XXX.", "....X", "....X", "XXXX."}},
    {'T', {"XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "..X.."}},
    {'U', {"X...X", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."}},
    {'W', {"X...X", "X...X", "X...X", "X.X.X", "X.X.X", "XX.XX", "X...X"}},
    {'X', {"X...X", "X...X", ".X.X.", "..X..", ".X.X.", "X...X", "X...X"}},
};

// Returns null for a character without a picture, the space among them. A new menu text with other
// letters needs them added to kGlyphs, or they show as gaps.
const Glyph* glyphOf(char letter) {
    for (const Glyph& g : kGlyphs) {
        if (g.letter == letter) return &g;
    }
    return nullptr;
}

class Atlas {
public:
    // All zero bytes, so whatever is not drawn stays fully transparent.
    Atlas() : m_bytes(static_cast<std::size_t>(kAtlasWidth) * kAtlasHeight * 4, 0) {}

    // Texel (x, y) of the atlas; outside it nothing happens. Stored B, G, R, A.
    void put(int x, int y, Rgba c) {
        // Clips to the atlas only, not to a cell: a picture too wide for its cell would run into
        // the neighbouring one.
        if (x < 0 || y < 0 || x >= kAtlasWidth || y >= kAtlasHeight) return;
        std::uint8_t* p = &m_bytes[(static_cast<std::size_t>(y) * kAtlasWidth + x) * 4];
        // Without the clamp a value past 255 would wrap when narrowed, 256 becoming 0.
        p[0] = static_cast<std::uint8_t>(std::clamp(c.b, 0, 255));
        p[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0, 255));
        p[2] = static_cast<std::uint8_t>(std::clamp(c.r, 0, 255));
        p[3] = static_cast<std::uint8_t>(std::clamp(c.a, 0, 255));
    }
    // The text centred in the cell, with a one-texel outline round every letter.
    void text(TitleCell cell, const char* text, Rgba face, Rgba outline) {
        const int length = static_cast<int>(std::strlen(text));
        // The gap after the last letter is not counted. "NEW GAME" has 8 letters: 8 * 6 - 1 = 47
        // texels, starting (128 - 47) / 2 = 40 texels into the cell. Up to 21 letters fit with
        // their outline.
        const int width = length * kGlyphAdvance - 1;
        const int left = cell.x + (kTitleCellWidth - width) / 2;
        const int top = cell.y + kTextTop;
        // All outlines first, then all faces. In a single pass the outline of one texel would
        // overwrite face texels already drawn beside it in the same letter.
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < length; ++i) {
                const Glyph* glyph = glyphOf(text[i]);
                // A missing letter still takes up its advance, which is how spaces come out.
                if (glyph == nullptr) continue;
                for (int gy = 0; gy < kGlyphHeight; ++gy) {
                    for (int gx = 0; gx < kGlyphWidth; ++gx) {
                        if (glyph->rows[gy][gx] != 'X') continue;
                        const int x = left + i * kGlyphAdvance + gx;
                        const int y = top + gy;
                        if (pass == 1) {
                            put(x, y, face);
                            continue;
                        }
                        // The full 3 x 3 block includes the diagonals, so the outline closes at
                        // corners. Its centre is painted over by the second pass.
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx) put(x + dx, y + dy, outline);
                    }
                }
            }
        }
    }
    // A bar across the cell, brightest in its middle row, fading towards both ends.
    void line(TitleCell cell) {
        for (int x = 0; x < kTitleCellWidth; ++x) {
            // Distance to the nearer end: 0 at x = 0 and at x = 127. Alpha grows by 16 a texel, so
            // it is 240 at distance 15 and capped at 255 from 16 on.
            const int edge = std::min(x, kTitleCellWidth - 1 - x);
            const int alpha = std::min(255, edge * 16);
            for (int y = 0; y < 4; ++y) {
                // Rows 1 and 2 get full brightness, rows 0 and 3 a darker edge. The cell's other
                // twelve rows stay transparent.
                const int shade = y == 1 || y == 2 ? 255 : 170;
                // Multiplies before dividing, since 220 / 255 alone is 0 in integers. The edge
                // rows come out as 170, 146, 60.
                put(cell.x + x, cell.y + y, {shade, shade * 220 / 255, shade * 90 / 255, alpha});
            }
        }
    }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

// The entries in cursor order: new game, load, load from another source, options, costume
// change, extras.
constexpr const char* kTitleEntries[6] = {"NEW GAME", "LOAD GAME", "NETWORK LOAD",
                                          "OPTIONS",  "COSTUME",   "EXTRAS"};

// The cells do not overlap, so the drawing order is free. They end at row 111, leaving the last 16
// rows empty. The result is a copy, as the atlas itself ends with the function.
std::vector<std::uint8_t> titleAtlas() {
    Atlas atlas;
    const Rgba plainFace{200, 204, 216, 255};
    const Rgba plainOutline{24, 26, 44, 255};
    const Rgba litFace{255, 222, 96, 255};
    const Rgba litOutline{70, 36, 8, 255};
    for (int entry = 0; entry < 6; ++entry) {
        atlas.text(titleMenuCell(entry, 0), kTitleEntries[entry], plainFace, plainOutline);
        atlas.text(titleMenuCell(entry, 1), kTitleEntries[entry], litFace, litOutline);
    }
    atlas.text(kTitlePressStartCell, "PRESS START", {255, 255, 255, 255}, {30, 30, 60, 255});
    atlas.line(kTitleLineCell);
    return atlas.bytes();
}

}  // namespace title_sample_detail

// The exponents have to match the pixel data: 256 * 128 texels of 4 bytes are 131072 bytes.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> titleSampleFiles() {
    return {{kTitleTextureFile, v9tSingleTexture(title_sample_detail::kAtlasLog2Width,
                                                 title_sample_detail::kAtlasLog2Height,
                                                 title_sample_detail::titleAtlas())}};
}

}  // namespace z64test
