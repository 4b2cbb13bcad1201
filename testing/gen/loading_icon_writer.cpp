// The loading icon's texture atlas, drawn from plain shapes.
#include "testing/gen/loading_icon_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "testing/v9t_writer.h"

namespace z64test {
namespace {

// Paints the pictures of the loading icon into one buffer of bytes and wraps it as a texture file.
// An Atlas starts fully transparent, the draw functions fill their cells through its put, and
// loadingIconAtlas runs them in turn and returns the bytes for loadingIconSampleFiles to pack. The
// pictures use separate cells, so the order of the draw functions does not matter. Within a cell
// it does: put overwrites without blending, so later shapes cover earlier ones.
constexpr int kAtlasLog2Width = 8;
constexpr int kAtlasLog2Height = 7;
constexpr int kAtlasWidth = 1 << kAtlasLog2Width;
constexpr int kAtlasHeight = 1 << kAtlasLog2Height;
constexpr int kCell = 32;
// Eight cells per row and four rows give cells 0 to 31; those that no picture uses stay
// transparent.
constexpr int kCellsPerRow = kAtlasWidth / kCell;

struct Rgba {
    int r, g, b, a;
};

class Atlas {
public:
    Atlas() : m_bytes(static_cast<std::size_t>(kAtlasWidth) * kAtlasHeight * 4, 0) {}

    // Texel (x, y) of the cell; outside the cell nothing happens. Stored B, G, R, A.
    void put(int cell, int x, int y, Rgba c) {
        if (x < 0 || y < 0 || x >= kCell || y >= kCell) return;
        // Cells run left to right, then down: cell 25 is column 1 of row 3, so its texel (0, 0)
        // lands at (32, 96). Only x and y are checked above, so callers must keep the cell within
        // 0 to 31.
        const int ax = (cell % kCellsPerRow) * kCell + x;
        const int ay = (cell / kCellsPerRow) * kCell + y;
        std::uint8_t* p = &m_bytes[(static_cast<std::size_t>(ay) * kAtlasWidth + ax) * 4];
        p[0] = static_cast<std::uint8_t>(std::clamp(c.b, 0, 255));
        p[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0, 255));
        p[2] = static_cast<std::uint8_t>(std::clamp(c.r, 0, 255));
        p[3] = static_cast<std::uint8_t>(std::clamp(c.a, 0, 255));
    }
    // The ends x1 and y1 are excluded, so a full cell is 0, 0, 32, 32.
    void fillRect(int cell, int x0, int y0, int x1, int y1, Rgba c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) put(cell, x, y, c);
    }
    // The rim is included: radius 2 spans five texels and fills 13.
    void fillCircle(int cell, int cx, int cy, int radius, Rgba c) {
        for (int y = cy - radius; y <= cy + radius; ++y)
            for (int x = cx - radius; x <= cx + radius; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
                    put(cell, x, y, c);
    }
    // A soft disc: full colour in the middle, alpha falling off to nothing at the radius.
    void glow(int cell, int radius, Rgba c) {
        for (int y = 0; y < kCell; ++y) {
            for (int x = 0; x < kCell; ++x) {
                // The centre lies between texels 15 and 16, which keeps the disc symmetric in a
                // cell of even size.
                const double dx = x + 0.5 - kCell / 2.0;
                const double dy = y + 0.5 - kCell / 2.0;
                const double t = 1.0 - std::sqrt(dx * dx + dy * dy) / radius;
                if (t <= 0.0) continue;
                // Squaring t makes the edge fade gently. With radius 16 and alpha 255, texel (16,
                // 16) has t of about 0.956 and gets alpha 233.
                put(cell, x, y, {c.r, c.g, c.b, static_cast<int>(t * t * c.a + 0.5)});
            }
        }
    }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

// A page turning from right to left: the fold moves left frame by frame and the part past it
// is shaded as the back of the page.
void drawPages(Atlas& atlas) {
    for (int frame = 0; frame < 4; ++frame) {
        const int cell = kLoadingPageCell + frame;
        // The fold stands at x = 28, 20, 12 and 4. In the last frame no column is both left of the
        // fold and past 5, so the ruled lines are gone.
        const int fold = 28 - frame * 8;
        for (int y = 2; y < 30; ++y) {
            for (int x = 2; x < 30; ++x) {
                Rgba c{244, 238, 220, 255};
                if (x > fold) c = {206, 198, 176, 255};
                if (x == fold) c = {120, 110, 90, 255};
                // Ruled lines on the page's face.
                if (x < fold && y % 6 == 0 && x > 5) c = {170, 180, 210, 255};
                atlas.put(cell, x, y, c);
            }
        }
    }
}

void drawBook(Atlas& atlas) {
    atlas.fillRect(kLoadingBookCell, 0, 4, 32, 28, {210, 170, 60, 255});  // gilt edge
    atlas.fillRect(kLoadingBookCell, 1, 5, 31, 27, {120, 62, 36, 255});
    atlas.fillRect(kLoadingBookCell, 15, 5, 17, 27, {70, 34, 20, 255});  // spine
}

void drawItem(Atlas& atlas) {
    for (int y = 0; y < kCell; ++y) {
        for (int x = 0; x < kCell; ++x) {
            // Distance counted in steps along x and y gives a diamond; d = 12 is its one-texel
            // outline.
            const int d = std::abs(x - 16) + std::abs(y - 16);
            if (d <= 11) atlas.put(kLoadingItemCell, x, y, {80, 200, 120, 255});
            if (d == 12) atlas.put(kLoadingItemCell, x, y, {30, 110, 60, 255});
        }
    }
    atlas.fillCircle(kLoadingItemCell, 13, 12, 2, {230, 255, 235, 255});  // shine
}

void drawMonster(Atlas& atlas) {
    atlas.fillCircle(kLoadingMonsterCell, 16, 18, 12, {150, 80, 200, 255});
    for (int eye : {11, 21}) {
        atlas.fillCircle(kLoadingMonsterCell, eye, 15, 3, {255, 255, 255, 255});
        // The pupil sits one texel below the white's centre, so the eyes look down.
        atlas.fillCircle(kLoadingMonsterCell, eye, 16, 1, {20, 10, 30, 255});
    }
}

// A head over shoulders in the member's colour; the last picture is member 0 in another
// costume.
void drawCharas(Atlas& atlas) {
    const Rgba colours[10] = {{200, 60, 60, 255},   {60, 120, 210, 255},  {70, 170, 80, 255},
                              {220, 180, 50, 255},  {150, 90, 190, 255},  {60, 180, 180, 255},
                              {230, 120, 40, 255},  {120, 120, 120, 255}, {200, 90, 150, 255},
                              {40, 40, 60, 255}};
    for (int i = 0; i < 10; ++i) {
        const int cell = kLoadingCharaCell + i;
        const Rgba colour = colours[i];
        for (int y = 20; y < 32; ++y) {
            // The shoulders widen from 12 texels at y = 20 to 22 at y = 31.
            const int half = 6 + (y - 20) / 2;
            atlas.fillRect(cell, 16 - half, y, 16 + half, y + 1, colour);
        }
        // The head goes over the shoulders, and the hair then covers its top rows.
        atlas.fillCircle(cell, 16, 12, 8, {240, 204, 170, 255});
        atlas.fillRect(cell, 8, 3, 24, 8, colour);  // hair or hat
        atlas.put(cell, 13, 12, {40, 30, 30, 255});
        atlas.put(cell, 19, 12, {40, 30, 30, 255});
    }
}

std::vector<std::uint8_t> loadingIconAtlas() {
    Atlas atlas;
    drawPages(atlas);
    drawBook(atlas);
    atlas.glow(kLoadingLight1Cell, 16, {255, 236, 150, 255});
    atlas.glow(kLoadingLight2BackCell, 16, {255, 170, 80, 200});
    atlas.glow(kLoadingLight2FrontCell, 10, {255, 255, 255, 255});
    drawItem(atlas);
    drawMonster(atlas);
    drawCharas(atlas);
    return atlas.bytes();
}

}  // namespace

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> loadingIconSampleFiles() {
    // The texture writer takes the sizes as powers of two, the same ones the atlas is built from.
    return {{kLoadingIconTextureFile,
             v9tSingleTexture(kAtlasLog2Width, kAtlasLog2Height, loadingIconAtlas())}};
}

}  // namespace z64test
