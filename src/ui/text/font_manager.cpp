// The font manager: the two fonts' textures, glyph lookup and text to glyphs.
#include "ui/text/font_manager.h"

#include <atomic>
#include <cstring>
#include <string>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "scene/prim2d/prim2d.h"
#include "system/files/buffered_stream.h"

namespace vantor {
namespace {

constexpr const char kFontFolder[] = "RES:Font/";
constexpr std::uint32_t kFontBackslash = 0x5C;
constexpr std::uint32_t kFontLineFeed = 0x0A;
constexpr std::uint32_t kFontLetterN = 0x6E;
// Every level is kept: no texture is larger than 2^31.
constexpr std::uint32_t kFontNoLevelLimit = 31;

constexpr JGlyph kFontLineBreak{0, 0, 0, 0, 0, 0, 0, 0, 1};

std::atomic<JFontManager::QuitQuery> g_fontQuitQuery{nullptr};

bool fontQuitting() {
    JFontManager::QuitQuery query = g_fontQuitQuery.load();
    return query != nullptr && query();
}

const JNumberPage* fontPageOf(std::int32_t page) {
    const JFontTables& tables = fontTables();
    if (page < 0 || static_cast<std::uint32_t>(page) >= tables.pageCount || !tables.pages)
        return nullptr;
    return &tables.pages[page];
}

}  // namespace

std::uint32_t utf8SequenceLength(std::uint8_t lead) {
    if (lead == 0) return 0;
    if (lead < 0xC0) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF8) return 4;
    if (lead < 0xFC) return 5;
    return 6;
}

std::int32_t getNumberFontPage(const char* name) {
    if (!name) return -1;
    const JFontTables& tables = fontTables();
    for (std::uint32_t i = 0; i < tables.pageCount && tables.pages; ++i) {
        const char* pageName = tables.pages[i].name;
        if (pageName && std::strcmp(pageName, name) == 0) return static_cast<std::int32_t>(i);
    }
    return -1;
}

const char* getNumberFontPageName(std::int32_t page) {
    const JNumberPage* p = fontPageOf(page);
    return p ? p->name : nullptr;
}

float getNumberFontScale(std::int32_t page) {
    const JNumberPage* p = fontPageOf(page);
    return p ? p->sizeFactor : 1.0f;
}

// ---- JFont ------------------------------------------------------------------------------------

JFont::~JFont() {
    if (m_context) m_context->release();
    m_context = nullptr;
}

bool JFont::loadTexture() {
    const JFontInfo* info = JFontManager::getFontInfo(m_number);
    mgfx::CDX9GraphicsDevice* device = mgfx::CDX9GraphicsDevice::instance();
    if (!info || !info->textureFile || !device) return false;
    const std::string path = std::string(kFontFolder) + info->textureFile;
    VNBufferedFileInputStreamMemory stream;
    if (!stream.open(path.c_str(), 0, 2, 0)) return false;
    mgfx::CDX9TexContext* context = device->loadTexture(&stream, 0, kFontNoLevelLimit);
    stream.close();
    if (!context) return false;
    if (m_context) m_context->release();
    m_context = context;
    return true;
}

mgfx::S_DX9_GD_TEXTURE* JFont::getTexture() const {
    if (!m_context || m_context->m_count == 0 || !m_context->m_textures) return nullptr;
    return m_context->m_textures[0];
}

// ---- JFontManager -----------------------------------------------------------------------------

JFontManager::JFontManager() : VNSingleton<JFontManager>(this) {}

JFontManager::~JFontManager() {
    for (JFont*& font : m_fonts) {
        delete font;
        font = nullptr;
    }
}

void JFontManager::setQuitQuery(QuitQuery query) { g_fontQuitQuery.store(query); }

void JFontManager::createFonts() {
    for (std::int32_t n = 0; n < 2; ++n) {
        if (fontQuitting()) return;
        if (!m_fonts[n]) m_fonts[n] = new JFont(n);
    }
}

bool JFontManager::loadFonts() {
    bool all = true;
    for (JFont* font : m_fonts) {
        if (!font || !font->loadTexture()) all = false;
    }
    return all;
}

JFont* JFontManager::getFont(std::int32_t font) const {
    if (font < 0 || font > 1) return nullptr;
    return m_fonts[font];
}

const JFontInfo* JFontManager::getFontInfo(std::int32_t font) {
    if (font < 0 || font > 1) return nullptr;
    return &fontTables().fonts[font];
}

const JGlyph* JFontManager::findGlyph(std::uint32_t code, std::int32_t font, std::int32_t page) {
    const JFontTables& tables = fontTables();
    if (font == 0) {
        const std::uint32_t count = tables.fonts[0].glyphCount;
        const JGlyph* glyphs = tables.mainGlyphs;
        if (count == 0 || !glyphs) return nullptr;
        std::uint32_t low = 0;
        std::uint32_t high = count - 1;
        while (high > low) {
            const std::uint32_t middle = low + (high - low) / 2;
            const std::uint32_t at = glyphs[middle].code;
            if (at == code) return &glyphs[middle];
            if (at < code) {
                low = middle + 1;
            } else {
                if (middle == 0) return nullptr;  // below the first record
                high = middle - 1;
            }
        }
        return glyphs[low].code == code ? &glyphs[low] : nullptr;
    }
    if (font == 1) {
        const JNumberPage* p = fontPageOf(page);
        if (!p || !p->glyphs) return nullptr;
        for (std::uint32_t i = 0; i < p->glyphCount; ++i)
            if (p->glyphs[i].code == code) return &p->glyphs[i];
    }
    return nullptr;
}

void JFontManager::textToGlyphs(const char* text, std::vector<const JGlyph*>& out,
                                std::int32_t font, std::int32_t page) {
    if (!text) return;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
    bool escaped = false;
    for (;;) {
        const std::uint32_t length = utf8SequenceLength(*bytes);
        if (length == 0) return;
        // The whole sequence must lie before the terminating zero.
        std::uint32_t code = 0;
        for (std::uint32_t i = 0; i < length; ++i) {
            if (bytes[i] == 0) return;
            code = (code << 8) | bytes[i];
        }
        bytes += length;

        if (escaped) {
            escaped = false;
            if (code == kFontLetterN) {
                out.push_back(&kFontLineBreak);
                continue;
            }
        } else if (code == kFontBackslash) {
            escaped = true;
            continue;
        } else if (code == kFontLineFeed) {
            out.push_back(&kFontLineBreak);
            continue;
        }

        const JGlyph* glyph = findGlyph(code, font, page);
        if (!glyph && page < 0) glyph = findGlyph(kSubstituteCode, 0, -1);
        if (glyph) out.push_back(glyph);
    }
}

void JFontManager::setGlyphUV(std::uint32_t n, VNPrimQuads2D* quads, std::int32_t font,
                              const JGlyph* glyph) {
    const JFontInfo* info = getFontInfo(font);
    if (!quads || !glyph || !info || info->textureWidth == 0 || info->textureHeight == 0) return;
    const float w = static_cast<float>(info->textureWidth);
    const float h = static_cast<float>(info->textureHeight);
    quads->setQuadUV(n, static_cast<float>(glyph->x) / w, static_cast<float>(glyph->y) / h,
                     static_cast<float>(glyph->x + glyph->width) / w,
                     static_cast<float>(glyph->y + glyph->height) / h);
}

const JGlyph* JFontManager::lineBreakGlyph() { return &kFontLineBreak; }

}  // namespace vantor
