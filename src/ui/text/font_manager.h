// The two bitmap fonts: their textures, glyph lookup, UTF-8 text to glyph records, and the
// texture coordinates of a glyph's quad.
//
// Font 0 is the main font (records sorted by code, found through a hash index in the generated
// tables and by bisection in others); font 1 is the number font, a set of pages each scanned
// linearly. The glyph tables come from fontTables(); only the textures are files ("RES:Font/" +
// the table's file name). A code is a character's UTF-8 bytes packed big-endian. The manager is
// created, given its fonts and destroyed on the game thread; loadFonts runs on the loading
// thread before any text is drawn. Lookups and textToGlyphs read only constant tables (and the
// index, built once) and may run on any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "app/memory/singleton.h"
#include "ui/text/font_tables.h"

namespace mgfx {
class CDX9TexContext;
struct S_DX9_GD_TEXTURE;
}  // namespace mgfx

namespace vantor {

class VNPrimQuads2D;

// Length of a UTF-8 sequence from its lead byte: 0 for 0, 1 below 0xC0, 2 below 0xE0, 3 below
// 0xF0, 4 below 0xF8, 5 below 0xFC, else 6.
std::uint32_t utf8SequenceLength(std::uint8_t lead);
// The number-font page of an exact (case-sensitive) page name, or -1.
std::int32_t getNumberFontPage(const char* name);
// Name of page n, or null for a page that does not exist.
const char* getNumberFontPageName(std::int32_t page);
// Size factor of page n; 1.0 for a negative (main font) or unknown page.
float getNumberFontScale(std::int32_t page);

class JFont {
public:
    explicit JFont(std::int32_t number) : m_number(number) {}
    // Releases the texture context.
    virtual ~JFont();
    JFont(const JFont&) = delete;
    JFont& operator=(const JFont&) = delete;

    // Loads the font's texture file through the graphics device. A file that does not open or
    // does not load leaves the font without texture (and false). A second load replaces the
    // context only when it succeeds.
    bool loadTexture();
    // The context's first texture, or null.
    mgfx::S_DX9_GD_TEXTURE* getTexture() const;
    std::int32_t getNumber() const { return m_number; }

private:
    std::int32_t m_number;
    mgfx::CDX9TexContext* m_context = nullptr;
};

// setGlyphUV for many quads of one font: the font's texture size read once.
class JGlyphUVMap {
public:
    explicit JGlyphUVMap(std::int32_t font);
    // False when the font has no table entry or a zero texture size (quads then keep theirs).
    bool valid() const { return m_valid; }
    void set(std::uint32_t n, VNPrimQuads2D* quads, const JGlyph* glyph) const;
    // The coordinates set writes (ul, vt, ur, vb); false, leaving out, where it writes none.
    bool coordinates(const JGlyph* glyph, float out[4]) const {
        if (!m_valid || !glyph) return false;
        const float left = static_cast<float>(glyph->x);
        const float top = static_cast<float>(glyph->y);
        const float right = static_cast<float>(glyph->x + glyph->width);
        const float bottom = static_cast<float>(glyph->y + glyph->height);
        if (m_powers) {
            out[0] = left * m_reciprocalWidth;
            out[1] = top * m_reciprocalHeight;
            out[2] = right * m_reciprocalWidth;
            out[3] = bottom * m_reciprocalHeight;
        } else {
            out[0] = left / m_width;
            out[1] = top / m_height;
            out[2] = right / m_width;
            out[3] = bottom / m_height;
        }
        return true;
    }

private:
    bool m_valid = false;
    bool m_powers = false;  // both sizes powers of two
    float m_width = 0.0f, m_height = 0.0f;
    float m_reciprocalWidth = 0.0f, m_reciprocalHeight = 0.0f;
};

class JFontManager : public VNSingleton<JFontManager> {
public:
    // Answers true when the application is quitting; the application sets it.
    using QuitQuery = bool (*)();

    JFontManager();
    // Deletes both fonts and clears the singleton.
    ~JFontManager() override;

    static void setQuitQuery(QuitQuery query);

    // Creates fonts 0 and 1 (those still missing); stops before each font when the quit query
    // answers true.
    void createFonts();
    // Loads the texture of each existing font; true when every font has a texture.
    bool loadFonts();
    // Font 0 or 1, or null (not created, or any other number).
    JFont* getFont(std::int32_t font) const;

    // The font-table entry of font 0 or 1, else null.
    static const JFontInfo* getFontInfo(std::int32_t font);
    // The record of code in font 0 (page ignored) or in page 'page' of font 1, or null.
    static const JGlyph* findGlyph(std::uint32_t code, std::int32_t font, std::int32_t page);
    // Appends the glyphs of a zero-terminated UTF-8 text: a backslash escapes the next
    // character ("\n" gives the line-break sentinel, any other is taken as a glyph), a line feed
    // gives the sentinel, a missing character gives the main font's black square when page is
    // negative and nothing on a number page. A sequence whose lead byte announces more bytes
    // than remain before the terminating zero ends the text. Null text appends nothing.
    static void textToGlyphs(const char* text, std::vector<const JGlyph*>& out, std::int32_t font,
                             std::int32_t page);
    // Quad n's texture coordinates from the glyph's cell over the font's texture size.
    static void setGlyphUV(std::uint32_t n, VNPrimQuads2D* quads, std::int32_t font,
                           const JGlyph* glyph);
    // The line-break sentinel: every field 0 but the line-break flag.
    static const JGlyph* lineBreakGlyph();

    static constexpr std::uint32_t kSubstituteCode = 0xE296A0;  // U+25A0

private:
    JFont* m_fonts[2] = {nullptr, nullptr};
};

}  // namespace vantor
