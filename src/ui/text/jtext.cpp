// Text layout: conversion, substitutions, glyphs, mark-up, lines, placement, measuring, drawing.
#include "ui/text/jtext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/memory/text.h"
#include "gfx/model/camera.h"
#include "gfx/shader/shader_state_manager.h"
#include "scene/prim2d/prim2d.h"
#include "ui/text/font_manager.h"

namespace vantor {
namespace {

constexpr float kJTextFloatMax = 3.4028235e38f;
constexpr std::uint32_t kJTextFirstIconCode = 0xD090;
constexpr std::uint32_t kJTextLastIconCode = 0xD0F3;
constexpr std::uint16_t kJTextMaxLine = 0xFFFF;

void jtextReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    std::size_t at = 0;
    while ((at = s.find(from, at)) != std::string::npos) {
        s.replace(at, from.size(), to);
        at += to.size();
    }
}

bool jtextIsLowerHex(std::uint32_t code) {
    return (code >= '0' && code <= '9') || (code >= 'a' && code <= 'f');
}

std::uint32_t jtextHexValue(std::uint32_t code) {
    return code <= '9' ? code - '0' : code - 'a' + 10;
}

// The lower-case hexadecimal digits of body from 'first', others skipped, as bytes of pairs.
std::vector<std::uint32_t> jtextHexPairs(const std::vector<std::uint32_t>& body,
                                         std::size_t first) {
    std::vector<std::uint32_t> digits;
    for (std::size_t i = first; i < body.size(); ++i)
        if (jtextIsLowerHex(body[i])) digits.push_back(jtextHexValue(body[i]));
    std::vector<std::uint32_t> bytes;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(digits[i] * 16 + digits[i + 1]);
    return bytes;
}

std::uint32_t jtextCode(const std::vector<const JGlyph*>& glyphs, std::size_t i) {
    const JGlyph* g = glyphs[i];
    return g && g->lineBreak == 0 ? g->code : 0;
}

struct JTextTagName {
    const char* name;
    std::size_t length;
};
constexpr JTextTagName kJTextTags[] = {
    {"CR", 2}, {"CL", 4}, {"#", 7}, {"CS", 2}, {"IM", 4}, {"RG", 2},
};

struct JTextColorName {
    char a, b;
    std::uint32_t rgb;  // red in bits 0-7
};
constexpr std::uint32_t jtextRgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return r | (g << 8) | (b << 16);
}
constexpr JTextColorName kJTextColors[] = {
    {'B', 'K', jtextRgb(0x00, 0x00, 0x00)}, {'R', 'E', jtextRgb(0xC8, 0x00, 0x00)},
    {'G', 'R', jtextRgb(0x00, 0xAA, 0x00)}, {'B', 'L', jtextRgb(0x50, 0x50, 0xF0)},
    {'R', '1', jtextRgb(0xFF, 0x50, 0x50)}, {'G', '1', jtextRgb(0x0A, 0xF0, 0x00)},
    {'P', '1', jtextRgb(0xF0, 0x46, 0x82)}, {'Y', 'L', jtextRgb(0xFF, 0xFF, 0x00)},
    {'E', 'G', jtextRgb(0x1E, 0xFF, 0x1E)}, {'B', 'R', jtextRgb(0xF7, 0xF4, 0xCB)},
};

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

void JText::deletePrimitive() {
    delete m_primitive;
    m_primitive = nullptr;
}

void JText::setText(const char* text) {
    const char* t = text ? text : "";
    if (m_text == t) return;
    m_text = t;
    m_dirty = true;
}

void JText::setNumber(std::int32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value));
    setText(buffer);
}

void JText::setFontSize(float size) {
    const float scale = size / 24.0f;
    if (scale == m_fontScale) return;
    m_fontScale = scale;
    m_dirty = true;
}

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
        m_primitive->getBounds(m_boundsPos, m_boundsSize);
    } else {
        std::fill(m_boundsPos, m_boundsPos + 4, 0.0f);
        std::fill(m_boundsSize, m_boundsSize + 2, 0.0f);
    }
}

void JText::layoutIfDirty() {
    if (m_dirty) layout();
}

void JText::reposition() {
    if (m_placements.empty()) return;
    computeLines();
    positionGlyphs();
}

void JText::releasePrimitive() {
    m_dirty = true;
    deletePrimitive();
}

float JText::pageFactor() const { return getNumberFontScale(m_fontNumber == 1 ? m_page : -1); }

void JText::applySubstitutions(std::string& utf8) {
    jtextReplaceAll(utf8, "<RG>", "R");
    jtextReplaceAll(utf8, "\xEF\xBE\x83\xEF\xBD\xA9", "e");
    for (int n = 0; n < 100 && utf8.find("<IM") != std::string::npos; ++n) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "<IM%02d>", n);
        int icon = n;
        if (n < 4) icon = n ^ 2;  // the first four icons are swapped in pairs
        const char bytes[3] = {static_cast<char>(0xD0), static_cast<char>(0x90 + icon), 0};
        jtextReplaceAll(utf8, tag, bytes);
    }
}

bool JText::isTag(const std::vector<const JGlyph*>& glyphs, std::size_t at) {
    if (at >= glyphs.size()) return false;
    const std::uint32_t open = jtextCode(glyphs, at);
    const std::size_t rest = glyphs.size() - at;
    if (open == '<') {
        for (const JTextTagName& tag : kJTextTags) {
            if (rest < tag.length + 2) continue;
            const std::size_t nameLength = std::strlen(tag.name);
            bool match = true;
            for (std::size_t k = 0; k < nameLength && match; ++k)
                match = jtextCode(glyphs, at + 1 + k) == static_cast<std::uint8_t>(tag.name[k]);
            if (match && jtextCode(glyphs, at + 1 + tag.length) == '>') return true;
        }
        return false;
    }
    if (open == '[') {
        for (std::size_t digits : {std::size_t{6}, std::size_t{8}}) {
            if (rest < digits + 2) continue;
            bool match = true;
            for (std::size_t k = 1; k <= digits && match; ++k)
                match = jtextIsLowerHex(jtextCode(glyphs, at + k));
            if (match && jtextCode(glyphs, at + digits + 1) == ']') return true;
        }
    }
    return false;
}

JText::TagKind JText::tagKind(const std::vector<std::uint32_t>& body) {
    static constexpr const char* kNames[] = {"CR", "CL", "#", "CS", "IM", "RG"};
    for (std::size_t kind = 0; kind < 6; ++kind) {
        const char* name = kNames[kind];
        const std::size_t n = std::strlen(name);
        if (body.size() < n) continue;
        bool match = true;
        for (std::size_t k = 0; k < n && match; ++k)
            match = body[k] == static_cast<std::uint8_t>(name[k]);
        if (match) return static_cast<TagKind>(kind);
    }
    return TAG_NONE;
}

std::uint32_t JText::colorByName(const std::vector<std::uint32_t>& body, std::uint32_t base) {
    const std::uint32_t baseRgb = base & 0x00FFFFFFu;
    if (body.size() < 4) return baseRgb;
    if (body[2] == 'N' && body[3] == 'R') return baseRgb;
    for (const JTextColorName& c : kJTextColors)
        if (body[2] == static_cast<std::uint8_t>(c.a) && body[3] == static_cast<std::uint8_t>(c.b))
            return c.rgb;
    return baseRgb;
}

std::uint32_t JText::parseHexColor(const std::vector<std::uint32_t>& body) {
    const std::vector<std::uint32_t> bytes = jtextHexPairs(body, 1);
    std::uint32_t rgb = 0;
    for (std::size_t i = 0; i < 3 && i < bytes.size(); ++i) rgb |= bytes[i] << (8 * i);
    return rgb;
}

std::uint32_t JText::parseBracketColor(const std::vector<std::uint32_t>& body) {
    const std::vector<std::uint32_t> bytes = jtextHexPairs(body, 0);
    std::uint32_t color = 0;
    for (std::size_t i = 0; i < 3 && i < bytes.size(); ++i) color |= bytes[i] << (8 * i);
    const std::uint32_t alpha = bytes.size() >= 4 ? bytes[3] : 0xFFu;
    return color | (alpha << 24);
}

void JText::markupWalk() {
    std::uint32_t c = m_baseColor;
    std::uint32_t line = 0;
    bool inTag = false;
    std::vector<std::uint32_t> body;
    body.reserve(kMaxTagBody);
    for (std::size_t i = 0; i < m_glyphs.size(); ++i) {
        const JGlyph* g = m_glyphs[i];
        const std::uint32_t code = jtextCode(m_glyphs, i);
        if (m_markup && (code == '<' || code == '[') && isTag(m_glyphs, i)) {
            inTag = true;
            body.clear();
            continue;
        }
        if (m_markup && inTag && (code == '>' || code == ']')) {
            if (code == ']') {
                c = parseBracketColor(body);
            } else {
                switch (tagKind(body)) {
                    case TAG_CR:
                        if (line < kJTextMaxLine) ++line;
                        break;
                    case TAG_CL:
                        c = (c & 0xFF000000u) | colorByName(body, m_baseColor);
                        break;
                    case TAG_HEX:
                        c = (c & 0xFF000000u) | parseHexColor(body);
                        break;
                    default:
                        break;
                }
            }
            inTag = false;
            body.clear();
            continue;
        }
        if (inTag) {
            if (body.size() < kMaxTagBody) body.push_back(code);
            continue;
        }
        if (g->lineBreak != 0) {
            if (line < kJTextMaxLine) ++line;
            continue;
        }
        JGlyphPlacement p{};
        p.code = g->code;
        p.glyphIndex = static_cast<std::uint32_t>(i);
        p.color = c;
        p.left = static_cast<float>(g->offsetX);
        p.top = static_cast<float>(g->offsetY);
        p.right = static_cast<float>(g->offsetX + g->width);
        p.bottom = static_cast<float>(g->offsetY + g->height);
        p.right2 = p.right;
        p.advance = static_cast<float>(g->advance);
        p.line = static_cast<std::uint16_t>(line);
        p.visible = 1;
        m_placements.push_back(p);
    }
}

void JText::layout() {
    std::string utf8 = shiftJisToUtf8(m_text.c_str());
    m_placements.clear();
    m_glyphs.clear();
    applySubstitutions(utf8);
    JFontManager::textToGlyphs(utf8.c_str(), m_glyphs, m_fontNumber, m_page);

    m_appliedColor = m_baseColor;
    markupWalk();

    deletePrimitive();
    const std::uint32_t count = static_cast<std::uint32_t>(m_placements.size());
    if (count > 0) {
        JFontManager* fonts = JFontManager::instance();
        JFont* font = fonts ? fonts->getFont(m_fontNumber) : nullptr;
        m_primitive = new VNPrimQuads2D(std::max<std::uint32_t>(20, count + 10),
                                        font ? font->getTexture() : nullptr);
        for (std::uint32_t j = 0; j < count; ++j) {
            const JGlyphPlacement& p = m_placements[j];
            JFontManager::setGlyphUV(j, m_primitive, m_fontNumber, m_glyphs[p.glyphIndex]);
            const bool icon = p.code >= kJTextFirstIconCode && p.code <= kJTextLastIconCode;
            m_primitive->setQuadColor(j, icon ? (p.color | 0x00FFFFFFu) : p.color);
        }
    }
    m_placementCount = count;
    if (count > 0) {
        computeLines();
        positionGlyphs();
    }
    measure();
    if (m_primitive) m_primitive->magFilter = 1;
    m_dirty = false;
}

void JText::computeLines() {
    if (m_lineCharLength > 0) {
        const float n = static_cast<float>(m_lineCharLength);
        m_limitWidth = m_wordSpace * (n - 1.0f) * m_fontScale + m_fontScale * 24.0f * n;
    }
    const float f = pageFactor() * m_fontScale * m_widthScale;
    m_lineWidths.clear();
    std::uint32_t outLine = 0;
    std::uint32_t wraps = 0;
    float pen = 0.0f;
    bool afterSpace = false;
    const auto recordWidth = [this](std::uint32_t line, float width) {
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

void JText::positionGlyphs() {
    const float c = pageFactor() * m_fontScale;
    const auto startOf = [this](std::uint32_t line, float& pen) {
        if (line >= m_lineWidths.size() || m_lineWidths[line] < 0.0f) return false;
        const float width = m_lineWidths[line];
        pen = m_align == 1 ? -width / 2.0f : (m_align == 2 ? -width : 0.0f);
        return true;
    };
    float pen = 0.0f;
    startOf(0, pen);
    std::uint32_t previous = 0;
    for (std::size_t j = 0; j < m_placements.size(); ++j) {
        JGlyphPlacement& p = m_placements[j];
        if (p.line != previous) startOf(p.line, pen);
        previous = p.line;
        const float lineTop = static_cast<float>(p.line) * (m_lineSpace + 24.0f) * c;
        const float x0 = p.left * c * m_widthScale + pen;
        const float x1 = p.right * c * m_widthScale + pen;
        const float y0 = p.top * c + lineTop;
        const float y1 = p.bottom * c + lineTop;
        p.x = x0;
        p.y = y0;
        if (m_primitive)
            m_primitive->setQuadPosSize(static_cast<std::uint32_t>(j), x0, y0 - 4.0f, m_depth,
                                        x1 - x0, y1 - y0);
        pen += (m_wordSpace + p.advance) * c * m_widthScale;
    }
}

void JText::measure() {
    if (m_primitive == nullptr) {
        m_width = m_height = kEmptySize;
        return;
    }
    float maxX = 0.0f, maxY = 0.0f;
    float minX = kJTextFloatMax, minY = kJTextFloatMax;
    const std::uint32_t used = m_primitive->getUsedCount();
    for (std::uint32_t v = 0; v < used; ++v) {
        float p[4];
        m_primitive->getVertexPosition(v, p);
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
    const float* viewProjection = kIdentity;
    if (const mgfx::CShaderStateManager* states = mgfx::CShaderStateManager::instance()) {
        const mgfx::SViewRecord* view = states->view();
        if (view && view->camera) viewProjection = view->camera->viewProjection;
    }
    const float x = m_boundsPos[0], y = m_boundsPos[1];
    const float w = m_boundsSize[0], h = m_boundsSize[1];
    const float corners[4][2] = {{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}};
    for (const auto& corner : corners) {
        const float local[4] = {corner[0], corner[1], 0.0f, 1.0f};
        float world[4], clip[4];
        jtextTransform(local, m_matrix, world);
        jtextTransform(world, viewProjection, clip);
        if (!(clip[3] > 0.0f)) continue;
        const float px = clip[0] / clip[3], py = clip[1] / clip[3], pz = clip[2] / clip[3];
        if (px >= -1.0f && px <= 1.0f && py >= -1.0f && py <= 1.0f && pz >= 0.0f && pz <= 1.0f)
            return false;
    }
    return true;
}

void JText::draw(mgfx::CDX9GraphicsDevice* device) {
    if (m_screenClip && offScreen()) {
        releasePrimitive();
        return;
    }
    if (m_primitive == nullptr) return;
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
