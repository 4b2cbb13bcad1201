// Nine-slice primitives: the cell layouts of the stretch and wrap kinds and their draws.
#include "scene/prim2d/prim2d_nine_slice.h"

#include <cmath>
#include <vector>

#include "gfx/device/device_resources.h"

namespace vantor {

namespace {

using NineSliceSpan = VNPrim9Slice2D::Span;

// Tiles of size 'tile' needed to cover 'extent': ceil, at least 0, at most 'limit'.
std::uint32_t nineSliceTileCount(float extent, float tile, std::uint32_t limit) {
    // The division runs in double and rounds up, so a part tile counts as one: an extent of 84
    // with tiles of 16 gives 5.25 and so 6. The caller keeps the tile at 1 or more, which rules
    // out a division by zero.
    const double n = std::ceil(static_cast<double>(extent) / static_cast<double>(tile));
    if (!(n > 0.0)) return 0;  // also NaN
    // The comparison comes before the cast because converting a double too large for 32 bits is
    // undefined.
    if (n >= static_cast<double>(limit)) return limit;
    return static_cast<std::uint32_t>(n);
}

}  // namespace

// ---- Shared
// --------------------------------------------------------------------------------------

void VNPrim9Slice2D::setSource(float u, float v, float w, float h, float left, float top,
                               float right, float bottom, mgfx::S_DX9_GD_TEXTURE* texture) {
    m_sourceU = u;
    m_sourceV = v;
    m_sourceWidth = w;
    m_sourceHeight = h;
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
    m_texture = texture;
    // The colour goes back to white here, so a caller that wants another one calls setVertexColor
    // after setSource.
    m_color = 0xFFFFFFFFu;
    // Target sizes are left as they are. setWidth and setHeight clamp against the margins stored
    // above, so they are called after this.
    m_rebuildPending = true;
}

void VNPrim9Slice2D::setWidth(float w) {
    const float least = m_left + m_right;
    // With margins of 8 and 8, a width of 4 becomes 16, which leaves a middle of 0 rather than a
    // negative one.
    m_targetWidth = w < least ? least : w;
    m_rebuildPending = true;
}

void VNPrim9Slice2D::setHeight(float h) {
    const float least = m_top + m_bottom;
    m_targetHeight = h < least ? least : h;
    m_rebuildPending = true;
}

// No rebuild mark is needed, since drawColored writes the stored word into the quads on each draw.
void VNPrim9Slice2D::setVertexColor(std::uint32_t color) { m_color = color; }

bool VNPrim9Slice2D::textureSize(float& width, float& height) const {
    // A zero size counts as no texture because setCells divides by both values.
    if (!m_texture || m_texture->width == 0 || m_texture->height == 0) return false;
    width = static_cast<float>(m_texture->width);
    height = static_cast<float>(m_texture->height);
    return true;
}

void VNPrim9Slice2D::setCells(const Span* columns, std::uint32_t columnCount, const Span* rows,
                              std::uint32_t rowCount) {
    float tw = 0.0f, th = 0.0f;
    if (!textureSize(tw, th)) return;
    float y = 0.0f;
    for (std::uint32_t i = 0; i < rowCount; ++i) {
        float x = 0.0f;
        for (std::uint32_t j = 0; j < columnCount; ++j) {
            // Quads are numbered row by row and set in rising order. The order matters: setting a
            // quad also writes the strip's join vertex at the end of the quad before it, and
            // setting an earlier quad again afterwards would undo that join.
            const std::uint32_t quad = i * columnCount + j;
            setQuadPosSize(quad, x, y, 0.0f, columns[j].size, rows[i].size);
            setQuadUV(quad, columns[j].from / tw, rows[i].from / th, columns[j].to / tw,
                      rows[i].to / th);
            // The next cell starts at the running sum of the sizes, so neighbouring cells meet
            // without a gap.
            x += columns[j].size;
        }
        y += rows[i].size;
    }
}

void VNPrim9Slice2D::drawColored(mgfx::CDX9GraphicsDevice* device) {
    const std::uint32_t quads = getQuadCount();
    // This overwrites whatever setAlpha or the corner setters left in the vertices since the last
    // draw.
    for (std::uint32_t q = 0; q < quads; ++q) setQuadColor(q, m_color);
    VNPrimBase2D::draw(device);
}

// ---- Stretch
// -------------------------------------------------------------------------------------

namespace {

// Up to three spans: near margin, middle, far margin, each only when wider than 0.
std::uint32_t nineSliceStretchSpans(float origin, float source, float nearMargin, float farMargin,
                                    float target, NineSliceSpan out[3]) {
    // For a source of 32 at 0, margins of 8 and a target of 100 the spans are 8 wide from texels 0
    // to 8, 84 wide from 8 to 24, and 8 wide from 24 to 32.
    const NineSliceSpan spans[3] = {
        {nearMargin, origin, origin + nearMargin},
        {target - nearMargin - farMargin, origin + nearMargin, origin + source - farMargin},
        {farMargin, origin + source - farMargin, origin + source},
    };
    std::uint32_t n = 0;
    // Skipped spans close the gap, so with a target of 16 the far margin becomes the second span,
    // directly after the near one.
    for (const NineSliceSpan& s : spans)
        if (s.size > 0.0f) out[n++] = s;
    return n;
}

}  // namespace

void VNPrim9Stretch2D::rebuild() {
    float tw = 0.0f, th = 0.0f;
    const bool textured = textureSize(tw, th);
    Span columns[3];
    Span rows[3];
    const std::uint32_t columnCount =
        nineSliceStretchSpans(m_sourceU, m_sourceWidth, m_left, m_right, m_targetWidth, columns);
    const std::uint32_t rowCount =
        nineSliceStretchSpans(m_sourceV, m_sourceHeight, m_top, m_bottom, m_targetHeight, rows);
    // The pointer is copied before release(), so the later setQuadCount does not depend on what
    // release() does to the member.
    mgfx::S_DX9_GD_TEXTURE* texture = m_texture;
    release();
    // The old region is already gone at this point, so returning here leaves the primitive empty
    // instead of showing stale cells.
    if (!textured || columnCount * rowCount == 0) return;
    setQuadCount(columnCount * rowCount, texture);
    // setCells reads the texture size through the member again, so it has to follow setQuadCount,
    // which was given the texture.
    setCells(columns, columnCount, rows, rowCount);
}

void VNPrim9Stretch2D::draw(mgfx::CDX9GraphicsDevice* device) {
    if (m_rebuildPending) {
        rebuild();
        // The mark is cleared here and not in rebuild(), so after a direct rebuild() call the next
        // draw builds the cells once more.
        m_rebuildPending = false;
    }
    drawColored(device);
}

// ---- Wrap
// ----------------------------------------------------------------------------------------

namespace {

// The spans of one direction: near margin, full tiles, the cut last tile, far margin.
void nineSliceWrapSpans(float origin, float source, float nearMargin, float farMargin, float target,
                        std::uint32_t limit, std::vector<NineSliceSpan>& out) {
    float tile = source - nearMargin - farMargin;
    // Margins that use up the source leave a tile of 0 or less. Holding it at 1 keeps the division
    // in nineSliceTileCount valid and bounds the number of tiles by the target size.
    if (!(tile >= 1.0f)) tile = 1.0f;
    const float middle = target - nearMargin - farMargin;
    const std::uint32_t tiles = nineSliceTileCount(middle, tile, limit);
    out.clear();
    float x = 0.0f;
    if (nearMargin > 0.0f) {
        out.push_back({nearMargin, origin, origin + nearMargin});
        x += nearMargin;
    }
    // Writing i + 1 < tiles instead of i < tiles - 1 keeps a count of 0 from wrapping round to a
    // huge unsigned number.
    for (std::uint32_t i = 0; i + 1 < tiles; ++i) {
        out.push_back({tile, origin + nearMargin, origin + source - farMargin});
        x += tile;
    }
    if (tiles > 0) {
        // The full tiles take x - nearMargin of the middle and the last one gets the rest. For a
        // middle of 84 with tiles of 16, five full tiles take 80, so the last is 4 wide and
        // samples 4 texels.
        const float last = middle - (x - nearMargin);
        out.push_back({last, origin + nearMargin, origin + nearMargin + last});
    }
    if (farMargin > 0.0f) out.push_back({farMargin, origin + source - farMargin, origin + source});
}

}  // namespace

void VNPrim9Wrap2D::rebuild() {
    if (!m_rebuildPending) return;
    // Clearing the mark before the work means that a rebuild which ends without cells also counts
    // as done. Another one needs a setter call first.
    m_rebuildPending = false;
    float tw = 0.0f, th = 0.0f;
    mgfx::S_DX9_GD_TEXTURE* texture = m_texture;
    const bool textured = textureSize(tw, th);
    std::vector<Span> columns;
    std::vector<Span> rows;
    nineSliceWrapSpans(m_sourceU, m_sourceWidth, m_left, m_right, m_targetWidth, kMaxSpans,
                       columns);
    nineSliceWrapSpans(m_sourceV, m_sourceHeight, m_top, m_bottom, m_targetHeight, kMaxSpans, rows);
    release();
    // Each direction gives at most 20002 spans, the tile limit plus two margins, so a huge target
    // can ask for about 400 million cells.
    const std::uint64_t cells = std::uint64_t{columns.size()} * rows.size();
    // More cells than the pool could ever hold leave the primitive empty.
    if (!textured || cells == 0 || cells > VNPrim2DVertexPool::kCapacity / 6) return;
    setQuadCount(static_cast<std::uint32_t>(cells), texture);
    setCells(columns.data(), static_cast<std::uint32_t>(columns.size()), rows.data(),
             static_cast<std::uint32_t>(rows.size()));
}

void VNPrim9Wrap2D::draw(mgfx::CDX9GraphicsDevice* device) {
    // Cells from an earlier rebuild may still exist here, but they no longer match the source or
    // the size, so they stay hidden until the owner calls rebuild().
    if (m_rebuildPending) return;
    drawColored(device);
}

}  // namespace vantor
