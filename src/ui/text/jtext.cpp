// Text layout: conversion, glyphs, the primitive, lines, placement, measuring, drawing.
#include "ui/text/jtext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gfx/model/camera.h"
#include "gfx/shader/shader_state_manager.h"
#include "scene/prim2d/prim2d.h"
#include "ui/text/font_manager.h"
#include "ui/text/jtext_codepage.h"

namespace vantor {
namespace {

// Turns a string into textured quads and draws them, doing the work late: setters such as setText
// and setFontSize store a value and mark the text dirty, and update or a size query then runs the
// layout. The layout converts the text, finds its glyphs, walks the markup into placements, breaks
// those into lines, writes one quad per placement and measures the result. These steps share the
// placements, the line widths and the primitive, so their order matters. Drawing uses the
// primitive that the last layout left; a text clipped as off screen loses it and is marked dirty
// for the next update.
constexpr float kJTextFloatMax = 3.4028235e38f;
constexpr std::uint32_t kJTextFirstIconCode = 0xD090;
constexpr std::uint32_t kJTextLastIconCode = 0xD0F3;
constexpr std::uint16_t kJTextMaxLine = 0xFFFF;

// Multiplies a row vector by the matrix, so a translation sits in elements 12 to 14. The output
// must not be the input array, since p is read again after out[0] is written.
void jtextTransform(const float p[4], const float m[16], float out[4]) {
    for (int c = 0; c < 4; ++c)
        out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + p[3] * m[12 + c];
}

}  // namespace

JText::JText(std::int32_t fontNumber) : m_fontNumber(fontNumber) {
    m_text.reserve(32);
    m_placements.reserve(32);
}

JText::~JText() { deletePrimitive(); }

// The text owns its primitive. The pointer must go back to null because the other methods take
// null to mean that there is nothing to draw, and the destructor deletes through here again.
void JText::deletePrimitive() {
    delete m_primitive;
    m_primitive = nullptr;
}

// Null counts as the empty string. Setting an equal text changes nothing, so a caller may repeat
// it every frame without causing a new layout.
void JText::setText(const char* text) {
    const char* t = text ? text : "";
    if (m_text == t) return;
    m_text = t;
    m_dirty = true;
}

void JText::setNumber(std::int32_t value) {
    // The longest value, -2147483648, takes 11 characters and the terminator, so 16 bytes hold
    // every 32-bit number.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value));
    setText(buffer);
}

void JText::setFontSize(float size) {
    // Glyph metrics are in pixels at size 24, so size 24 gives scale 1 and size 36 gives 1.5.
    const float scale = size / 24.0f;
    if (scale == m_fontScale) return;
    m_fontScale = scale;
    m_dirty = true;
}

// 0 starts lines at the origin, 1 centres them on it and 2 ends them there; other values are
// ignored and keep the current alignment.
void JText::setAlign(std::int32_t align) {
    if (align < 0 || align > 2 || align == m_align) return;
    m_align = align;
    m_dirty = true;
}

void JText::setWidthScale(float scale) {
    if (scale == m_widthScale) return;
    m_widthScale = scale;
    m_dirty = true;
}

void JText::setLineSpace(float space) {
    if (space == m_lineSpace) return;
    m_lineSpace = space;
    m_dirty = true;
}

void JText::setLimitWidth(float width) {
    if (width == m_limitWidth) return;
    m_limitWidth = width;
    m_dirty = true;
}

void JText::setLineCharLength(std::int32_t count) {
    if (count == m_lineCharLength) return;
    m_lineCharLength = count;
    m_dirty = true;
}

void JText::setMarkupEnabled(bool on) {
    if (on == m_markup) return;
    m_markup = on;
    m_dirty = true;
}

void JText::setDepth(float depth) {
    if (depth == m_depth) return;
    m_depth = depth;
    m_dirty = true;
}

void JText::setWordSpace(float space) {
    m_wordSpace = space;
    m_dirty = true;
}

// Choosing a page also switches the text to font 1; -1 leaves both the page and the font as they
// were.
void JText::setNumberFont(std::int32_t page) {
    if (page == -1) return;
    m_page = page;
    m_fontNumber = 1;
}

void JText::setMatrix(const float matrix[16]) { std::memcpy(m_matrix, matrix, sizeof m_matrix); }

float JText::getWidth() {
    layoutIfDirty();
    return m_width;
}

float JText::getHeight() {
    layoutIfDirty();
    return m_height;
}

// Reports the first vertex of the first quad, in the text's own space before the matrix is
// applied. Without a primitive the result is all zeros, and the fourth value is 0 in either case.
void JText::getPosition(float out[4]) const {
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    if (m_primitive == nullptr) return;
    float p[4];
    m_primitive->getVertexPosition(0, p);
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
}

void JText::update() {
    if (!m_dirty) return;
    m_dirty = false;
    layout();
    if (m_primitive) {
        // offScreen tests this copy, not the layout bounds that measure writes.
        std::copy(m_layoutBoundsPos, m_layoutBoundsPos + 4, m_boundsPos);
        std::copy(m_layoutBoundsSize, m_layoutBoundsSize + 2, m_boundsSize);
    } else {
        std::fill(m_boundsPos, m_boundsPos + 4, 0.0f);
        std::fill(m_boundsSize, m_boundsSize + 2, 0.0f);
    }
}

void JText::layoutIfDirty() {
    if (m_dirty) layout();
}

// Moves the existing quads without touching their texture cells or colours. The placements still
// carry the line numbers of the last pass, so earlier wraps count here as line starts.
void JText::reposition() {
    if (m_placements.empty()) return;
    computeLines();
    positionGlyphs(false);
}

void JText::releasePrimitive() {
    m_dirty = true;
    deletePrimitive();
}

// The page matters only to the number font; any other font asks for the scale with -1.
float JText::pageFactor() const { return getNumberFontScale(m_fontNumber == 1 ? m_page : -1); }

void JText::layout() {
    jtextShiftJisToUtf8(m_text.c_str(), m_utf8);
    m_placements.clear();
    m_glyphs.clear();
    applySubstitutions(m_utf8);
    JFontManager::textToGlyphs(m_utf8.c_str(), m_glyphs, m_fontNumber, m_page);

    // Recording the colour that this layout uses keeps draw from recolouring the new quads until
    // the base colour changes again.
    m_appliedColor = m_baseColor;
    markupWalk();

    const std::uint32_t count = static_cast<std::uint32_t>(m_placements.size());
    if (count > 0) {
        // The quads must exist before positionGlyphs fills them, and it needs the line widths from
        // computeLines to align each line.
        fillQuads(count);
    } else {
        deletePrimitive();
    }
    m_placementCount = count;
    if (count > 0) {
        computeLines();
        positionGlyphs(true);
    }
    measure();
    if (m_primitive) m_primitive->magFilter = 1;
    m_dirty = false;
}

void JText::fillQuads(std::uint32_t count) {
    JFontManager* fonts = JFontManager::instance();
    JFont* font = fonts ? fonts->getFont(m_fontNumber) : nullptr;
    mgfx::S_DX9_GD_TEXTURE* texture = font ? font->getTexture() : nullptr;
    // Ten spare quads, and at least 20, let a text grow a little without a new primitive: 5
    // placements ask for 20 quads, 30 ask for 40.
    const std::uint32_t quads = std::max<std::uint32_t>(20, count + 10);
    const JGlyphUVMap uvs(m_fontNumber);
    if (m_primitive && m_primitive->getQuadCount() >= quads) {
        // Every quad below count gets its position and colour in the placement walk; its
        // texture coordinates only when the font has a texture size.
        m_primitive->renewQuads(uvs.valid() ? count : 0, texture);
    } else {
        deletePrimitive();
        m_primitive = new VNPrimQuads2D(quads, texture);
    }
}

void JText::computeLines() {
    // A positive character count overrides the limit width with room for that many 24-pixel cells
    // and the gaps between them: 10 characters at scale 1 with word space 2 give 2 * 9 + 240 =
    // 258.
    if (m_lineCharLength > 0) {
        const float n = static_cast<float>(m_lineCharLength);
        m_limitWidth = m_wordSpace * (n - 1.0f) * m_fontScale + m_fontScale * 24.0f * n;
    }
    // Scales size-24 advances to distances along the line: page factor 1, size 36 and width scale
    // 0.5 give 0.75, so an advance of 20 with no word space moves the pen by 15.
    const float f = pageFactor() * m_fontScale * m_widthScale;
    m_lineWidths.clear();
    std::uint32_t outLine = 0;
    std::uint32_t wraps = 0;
    float pen = 0.0f;
    bool afterSpace = false;
    const auto recordWidth = [this](std::uint32_t line, float width) {
        // Lines without glyphs that are jumped over keep -1, which startOf treats as having no
        // width.
        if (m_lineWidths.size() <= line) m_lineWidths.resize(line + 1, -1.0f);
        m_lineWidths[line] = width;
    };
    const std::size_t count = m_placements.size();
    for (std::size_t i = 0; i < count; ++i) {
        JGlyphPlacement& p = m_placements[i];
        const std::uint32_t s = p.line;
        if (s + wraps > outLine) {
            // a new line from the text: no wrap test
        } else if (m_limitWidth >= 1.0f && afterSpace) {
            // Measures the whole word ahead, so that it moves to the next line in one piece. With
            // limit 100, pen 80 and f 1, advances of 19 and 15 reach 114 and wrap. The test runs
            // only after a space, so a word is not split in its middle.
            float word = 0.0f;
            if (p.code != 0x20) {
                for (std::size_t k = i; k < count; ++k) {
                    const JGlyphPlacement& q = m_placements[k];
                    if (q.line != p.line || q.code == 0x20) break;
                    word += m_wordSpace + q.advance;
                }
            }
            if (word * f + pen > m_limitWidth) ++wraps;
            afterSpace = false;
        } else {
            afterSpace = p.code == 0x20;
        }
        std::uint32_t target = std::min<std::uint32_t>(s + wraps, kJTextMaxLine);
        if (target != outLine) {
            recordWidth(outLine, pen);
            outLine = target;
            pen = 0.0f;
        }
        p.line = static_cast<std::uint16_t>(outLine);
        pen += f * (m_wordSpace + p.advance);
    }
    recordWidth(outLine, pen);
    m_lastLine = static_cast<std::uint16_t>(outLine);
}

void JText::positionGlyphs(bool withCells) {
    const float c = pageFactor() * m_fontScale;
    const auto startOf = [this](std::uint32_t line, float& pen) {
        if (line >= m_lineWidths.size() || m_lineWidths[line] < 0.0f) return false;
        const float width = m_lineWidths[line];
        pen = m_align == 1 ? -width / 2.0f : (m_align == 2 ? -width : 0.0f);
        return true;
    };
    // Locals: the primitive's setter is out of line and would make every member load again.
    VNPrimQuads2D* const primitive = m_primitive;
    const float widthScale = m_widthScale, wordSpace = m_wordSpace, depth = m_depth;
    const float lineStep = m_lineSpace + 24.0f;
    const JGlyphUVMap uvs(m_fontNumber);
    const JGlyph* const* const glyphs = m_glyphs.data();
    Extent extent;
    float pen = 0.0f;
    startOf(0, pen);
    std::uint32_t previous = 0;
    const std::size_t count = m_placements.size();
    JGlyphPlacement* const placements = m_placements.data();
    for (std::size_t j = 0; j < count; ++j) {
        JGlyphPlacement& p = placements[j];
        if (p.line != previous) startOf(p.line, pen);
        previous = p.line;
        const float lineTop = static_cast<float>(p.line) * lineStep * c;
        const float x0 = p.left * c * widthScale + pen;
        const float x1 = p.right * c * widthScale + pen;
        const float y0 = p.top * c + lineTop;
        const float y1 = p.bottom * c + lineTop;
        p.x = x0;
        p.y = y0;
        if (primitive) {
            // The quad sits 4 units above the placement, whose own x and y keep the unshifted
            // corner.
            const float y = y0 - 4.0f, w = x1 - x0, h = y1 - y0;
            const auto n = static_cast<std::uint32_t>(j);
            if (withCells) {
                float uv[4];
                const bool textured = uvs.coordinates(glyphs[p.glyphIndex], uv);
                // Icons keep the top byte of the colour but take full values in the other three,
                // so 0x80FF0000 becomes 0x80FFFFFF and the text colour does not tint them.
                const bool icon = p.code >= kJTextFirstIconCode && p.code <= kJTextLastIconCode;
                primitive->setQuad(n, x0, y, depth, w, h, textured ? uv : nullptr,
                                   icon ? (p.color | 0x00FFFFFFu) : p.color);
            } else {
                primitive->setQuadPosSize(n, x0, y, depth, w, h);
            }
            // The quad's corners in vertex order: (x, y) first, (x + w, y + h) last.
            extent.add(x0, y);
            extent.add(x0 + w, y + h);
        }
        pen += (wordSpace + p.advance) * c * widthScale;
    }
    m_extent = extent;
}

void JText::measure() {
    std::fill(m_layoutBoundsPos, m_layoutBoundsPos + 4, 0.0f);
    std::fill(m_layoutBoundsSize, m_layoutBoundsSize + 2, 0.0f);
    if (m_primitive == nullptr) {
        m_width = m_height = kEmptySize;
        return;
    }
    if (m_extent.any && m_primitive->getQuadCount() >= m_placementCount) {
        // Every placement's quad was written: the placement walk saw every used vertex.
        m_layoutBoundsPos[0] = m_extent.min[0];
        m_layoutBoundsPos[1] = m_extent.min[1];
        m_layoutBoundsPos[2] = m_depth;
        m_layoutBoundsSize[0] = m_extent.max[0] - m_extent.min[0];
        m_layoutBoundsSize[1] = m_extent.max[1] - m_extent.min[1];
        // The size starts from 0 and the largest float instead of the first corner; the same
        // unless that corner is not a number (then the bounds stay not a number).
        if (!std::isnan(m_extent.min[0]) && !std::isnan(m_extent.min[1])) {
            // Width and height reach at least to the origin, unlike the bounds: quads from -100 to
            // -20 give a width of 100 but a bounds size of 80.
            m_width = std::max(0.0f, m_extent.max[0]) - std::min(kJTextFloatMax, m_extent.min[0]);
            m_height = std::max(0.0f, m_extent.max[1]) - std::min(kJTextFloatMax, m_extent.min[1]);
            return;
        }
    } else {
        m_primitive->getBounds(m_layoutBoundsPos, m_layoutBoundsSize);  // a refused primitive
    }
    float maxX = 0.0f, maxY = 0.0f;
    float minX = kJTextFloatMax, minY = kJTextFloatMax;
    const std::uint32_t used = m_primitive->getUsedCount();
    for (std::uint32_t v = 0; v < used; ++v) {
        float p[4];
        m_primitive->getVertexPosition(v, p);
        // The running value comes first on purpose: a comparison with a coordinate that is not a
        // number is false, so std::max and std::min return the running value and skip it.
        maxX = std::max(maxX, p[0]);
        maxY = std::max(maxY, p[1]);
        minX = std::min(minX, p[0]);
        minY = std::min(minY, p[1]);
    }
    m_width = maxX - minX;
    m_height = maxY - minY;
}

bool JText::offScreen() const {
    if (m_primitive == nullptr) return true;
    if (m_boundsSize[0] == 0.0f && m_boundsSize[1] == 0.0f) return true;
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Without a camera the world coordinates are tested directly as clip coordinates.
    const float* viewProjection = kIdentity;
    if (const mgfx::CShaderStateManager* states = mgfx::CShaderStateManager::instance()) {
        const mgfx::SViewRecord* view = states->view();
        if (view && view->camera) viewProjection = view->camera->viewProjection;
    }
    const float x = m_boundsPos[0], y = m_boundsPos[1];
    const float w = m_boundsSize[0], h = m_boundsSize[1];
    const float corners[4][2] = {{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}};
    // One corner inside the view volume is enough to count as on screen.
    for (const auto& corner : corners) {
        const float local[4] = {corner[0], corner[1], 0.0f, 1.0f};
        float world[4], clip[4];
        jtextTransform(local, m_matrix, world);
        jtextTransform(world, viewProjection, clip);
        // Drops corners at or behind the eye before the division; the negated test also catches a
        // w that is not a number.
        if (!(clip[3] > 0.0f)) continue;
        const float px = clip[0] / clip[3], py = clip[1] / clip[3], pz = clip[2] / clip[3];
        if (px >= -1.0f && px <= 1.0f && py >= -1.0f && py <= 1.0f && pz >= 0.0f && pz <= 1.0f)
            return false;
    }
    return true;
}

void JText::draw(mgfx::CDX9GraphicsDevice* device) {
    if (m_screenClip && offScreen()) {
        // Dropping the primitive also marks the text dirty, so the next update rebuilds it with
        // fresh bounds and a later draw can test it again.
        releasePrimitive();
        return;
    }
    if (m_primitive == nullptr) return;
    // These settings and the matrix are handed over at each draw, so changing them needs no new
    // layout.
    m_primitive->dropShadow = m_dropShadow;
    m_primitive->boldSize = m_boldSize;
    m_primitive->setBoldColor(m_boldColor);
    m_primitive->setMaterialColor(m_materialColor);
    if (m_baseColor != m_appliedColor) {
        m_appliedColor = m_baseColor;
        m_primitive->setVertexColor(m_baseColor);
    }
    std::memcpy(m_primitive->worldMatrix, m_matrix, sizeof m_matrix);
    m_primitive->setBlendMode(m_blendWord);
    m_primitive->setCullMode(m_cullMode);
    m_primitive->draw(device);
}

}  // namespace vantor
