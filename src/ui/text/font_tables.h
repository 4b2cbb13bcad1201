// The glyph tables of the two bitmap fonts: the main font's records sorted by code and the
// number font's pages. The program's tables are generated at build time from a font face; tests
// install tables of their own through setFontTables.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantor {

// One glyph (28 bytes): its UTF-8 bytes packed big-endian ("A" 0x41, U+3042 0xE38182), the cell
// in the font texture, the cell's place relative to the pen and the line top, and the advance,
// in pixels at size 24. The line-break flag is 1 only in the line-break sentinel.
struct JGlyph {
    std::uint32_t code;
    std::uint16_t x, y;
    std::uint16_t width, height;
    std::int32_t offsetX, offsetY;
    std::int32_t advance;
    std::int32_t lineBreak;
};
static_assert(sizeof(JGlyph) == 28);

// A font's texture file (under "RES:Font/") and size, and its record count.
struct JFontInfo {
    const char* textureFile;
    std::uint32_t textureWidth, textureHeight;
    std::uint32_t glyphCount;
};

// One page of the number font.
struct JNumberPage {
    const char* name;
    float sizeFactor;
    const JGlyph* glyphs;
    std::uint32_t glyphCount;
};

inline constexpr std::uint32_t kNumberFontPages = 27;

struct JFontTables {
    JFontInfo fonts[2];        // 0 main font, 1 number font
    const JGlyph* mainGlyphs;  // fonts[0].glyphCount records, sorted by code, unique
    const JNumberPage* pages;  // pageCount pages
    std::uint32_t pageCount;
};

// The generated tables the program uses.
const JFontTables& generatedFontTables();
// The tables the font manager reads: the generated ones unless a test installed others (null
// puts the generated ones back). The tables must outlive their installation.
void setFontTables(const JFontTables* tables);
const JFontTables& fontTables();

}  // namespace vantor
