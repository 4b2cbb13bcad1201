// The font manager: the two fonts' textures, glyph lookup and text to glyphs.
#include "ui/text/font_manager.h"

#include <atomic>
#include <cstring>
#include <string>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "scene/prim2d/prim2d.h"
#include "system/files/buffered_stream.h"
#include "system/files/file_faults.h"
#include "ui/text/glyph_index.h"

namespace vantor {
namespace {

// Turns UTF-8 text into pointers to glyph records and owns the two fonts whose textures those
// records are cut from. textToGlyphs packs each character's bytes into a code and asks one
// FontGlyphFinder for its record; the pointers it appends lead into the font tables or to a static
// sentinel, so they are good only while those tables live. Lookups are static and need no manager.
// The manager itself needs createFonts before loadFonts, since a font not yet created counts as a
// failed load.
constexpr const char kFontFolder[] = "RES:Font/";
constexpr std::uint32_t kFontBackslash = 0x5C;
constexpr std::uint32_t kFontLineFeed = 0x0A;
constexpr std::uint32_t kFontLetterN = 0x6E;
// Every level is kept: no texture is larger than 2^31.
constexpr std::uint32_t kFontNoLevelLimit = 31;

// Static, so pointers to it in glyph lists outlive the call and any change of tables. Its code is
// 0: readers must test the lineBreak flag.
constexpr JGlyph kFontLineBreak{0, 0, 0, 0, 0, 0, 0, 0, 1};

// Shared by all callers and not part of the manager, so it stays set after a manager is destroyed.
// Null means not quitting.
std::atomic<JFontManager::QuitQuery> g_fontQuitQuery{nullptr};

bool fontQuitting() {
    // Loaded once, so the null test and the call use the same pointer even if setQuitQuery runs in
    // between.
    JFontManager::QuitQuery query = g_fontQuitQuery.load();
    return query != nullptr && query();
}

const JNumberPage* fontPageOf(std::int32_t page) {
    const JFontTables& tables = fontTables();
    if (page < 0 || static_cast<std::uint32_t>(page) >= tables.pageCount || !tables.pages)
        return nullptr;
    return &tables.pages[page];
}

// The look-up of codes in one font (and page) of the tables in force, resolved once.
class FontGlyphFinder {
public:
    // An unknown font or page leaves m_count at 0, and find then answers null. The pointers are
    // taken here, so a finder must not be kept across a change of tables.
    FontGlyphFinder(std::int32_t font, std::int32_t page) {
        const JFontTables& tables = fontTables();
        if (font == 0) {
            m_main = true;
            m_glyphs = tables.mainGlyphs;
            m_count = m_glyphs ? tables.fonts[0].glyphCount : 0;
            // The index belongs to the generated tables alone, hence the comparison by address;
            // other tables leave it null and are bisected.
            if (&tables == &generatedFontTables()) m_index = generatedMainGlyphIndex();
        } else if (font == 1) {
            const JNumberPage* p = fontPageOf(page);
            if (p && p->glyphs) {
                m_glyphs = p->glyphs;
                m_count = p->glyphCount;
            }
        }
    }

    const JGlyph* find(std::uint32_t code) const {
        if (m_count == 0) return nullptr;
        if (!m_main) {
            // Page records may stand in any order; of two with the same code the first wins.
            for (std::uint32_t i = 0; i < m_count; ++i)
                if (m_glyphs[i].code == code) return &m_glyphs[i];
            return nullptr;
        }
        // Codes below the record count often sit at their own index (ASCII in a full table).
        if (code < m_count && m_glyphs[code].code == code) return &m_glyphs[code];
        if (m_index) return m_index->find(code);
        // The first record not below code, halving without branches.
        const JGlyph* base = m_glyphs;
        std::uint32_t length = m_count;
        // The first record not below code stays within base to base + length, end included. With
        // codes 0x20, 0x41, 0x61 and 0x61 sought: length 3 moves base to 0x41, length 2 leaves it
        // there, and the step after the loop reaches 0x61.
        while (length > 1) {
            const std::uint32_t half = length / 2;
            base = base[half].code < code ? base + half : base;
            length -= half;
        }
        if (base->code < code) ++base;
        // For a code above every record base is now one past the end, so the bound must be tested
        // before the record is read.
        return base < m_glyphs + m_count && base->code == code ? base : nullptr;
    }

private:
    bool m_main = false;  // sorted main-font records, else a page scanned linearly
    const JGlyph* m_glyphs = nullptr;
    std::uint32_t m_count = 0;
    const JGlyphIndex* m_index = nullptr;
};

bool fontIsPowerOfTwo(std::uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

}  // namespace

// A stray continuation byte (0x80 to 0xBF) counts as a character of its own, so a walk still
// advances over it. Only the terminating zero gives 0.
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
        // A page without a name is skipped, as strcmp needs two strings. Of equal names the lowest
        // page wins.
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
    if (!stream.open(path.c_str(), 0, 2, 0)) {
        reportUnreadableFile("font texture", path.c_str());
        return false;
    }
    mgfx::CDX9TexContext* context = device->loadTexture(&stream, 0, kFontNoLevelLimit);
    // Closed before the result is tested, so success and failure both leave the stream closed.
    stream.close();
    if (!context) {
        reportUnreadableFile("font texture", path.c_str());
        return false;
    }
    // The old context goes only once the new one is in hand, so a failed reload keeps the texture
    // already held.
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
    // Goes on after a failure, so font 1 is still tried when font 0 is missing or bad. False does
    // not mean that no font has a texture.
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
    return FontGlyphFinder(font, page).find(code);
}

void JFontManager::textToGlyphs(const char* text, std::vector<const JGlyph*>& out,
                                std::int32_t font, std::int32_t page) {
    if (!text) return;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
    const FontGlyphFinder finder(font, page);
    bool escaped = false;
    for (;;) {
        const std::uint32_t length = utf8SequenceLength(*bytes);
        if (length == 0) return;
        // The whole sequence must lie before the terminating zero.
        std::uint32_t code = 0;
        for (std::uint32_t i = 0; i < length; ++i) {
            if (bytes[i] == 0) return;
            // E3 81 82 becomes 0xE3, 0xE381, 0xE38182. Of a five- or six-byte sequence only the
            // last four bytes remain in the 32 bits.
            code = (code << 8) | bytes[i];
        }
        bytes += length;

        // Tested before the backslash, so the second of two backslashes is looked up as a glyph.
        // An escaped line feed is likewise looked up, not turned into a break.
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

        const JGlyph* glyph = finder.find(code);
        // The substitute comes from font 0 whatever font was asked for. If the table lacks it too,
        // nothing is appended, so the list never receives null.
        if (!glyph && page < 0) glyph = FontGlyphFinder(0, -1).find(kSubstituteCode);
        if (glyph) out.push_back(glyph);
    }
}

void JFontManager::setGlyphUV(std::uint32_t n, VNPrimQuads2D* quads, std::int32_t font,
                              const JGlyph* glyph) {
    JGlyphUVMap(font).set(n, quads, glyph);
}

const JGlyph* JFontManager::lineBreakGlyph() { return &kFontLineBreak; }

// ---- JGlyphUVMap ------------------------------------------------------------------------------

JGlyphUVMap::JGlyphUVMap(std::int32_t font) {
    const JFontInfo* info = JFontManager::getFontInfo(font);
    // Leaving here keeps m_valid false, which also keeps a zero size from becoming a divisor.
    if (!info || info->textureWidth == 0 || info->textureHeight == 0) return;
    m_valid = true;
    m_width = static_cast<float>(info->textureWidth);
    m_height = static_cast<float>(info->textureHeight);
    // Over a power of two the product with the reciprocal (itself exact) is the quotient.
    m_powers = fontIsPowerOfTwo(info->textureWidth) && fontIsPowerOfTwo(info->textureHeight);
    // Used only when both sizes are powers of two: 1/256 is exact, 1/1000 is not. One other size
    // sends both axes to division.
    m_reciprocalWidth = 1.0f / m_width;
    m_reciprocalHeight = 1.0f / m_height;
}

void JGlyphUVMap::set(std::uint32_t n, VNPrimQuads2D* quads, const JGlyph* glyph) const {
    float uv[4];
    if (!quads || !coordinates(glyph, uv)) return;
    quads->setQuadUV(n, uv[0], uv[1], uv[2], uv[3]);
}

}  // namespace vantor
