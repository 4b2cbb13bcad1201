// Fuzz target of the glyph walk: arbitrary bytes as a UTF-8 text through textToGlyphs over the
// test tables, in the main font and on number pages. Every glyph is a record of the font asked
// for or the line-break sentinel, and the walk never yields more glyphs than the text has bytes
// before its first zero.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_decode.h"
#include "testing/fuzz_support.h"
#include "ui/text/font_manager.h"
#include "ui/text/font_test_support.h"

namespace z64fuzz_font_glyphs {

namespace {

constexpr std::size_t kGlyphFuzzMaxInput = 1 << 16;

using z64test::fuzzCheck;

void glyphFuzzInstallTables() {
    static const bool installed = [] {
        vantor::setFontTables(&vantor::font_test::kSynthFontTables);
        return true;
    }();
    (void)installed;
}

bool glyphFuzzInFont(const vantor::JGlyph* glyph, std::int32_t font, std::int32_t page) {
    const vantor::JFontTables& tables = vantor::font_test::kSynthFontTables;
    if (glyph == vantor::JFontManager::lineBreakGlyph()) return true;
    if (font == 0 || page < 0) {
        const vantor::JGlyph* first = tables.mainGlyphs;
        return glyph >= first && glyph < first + tables.fonts[0].glyphCount;
    }
    if (static_cast<std::uint32_t>(page) >= tables.pageCount) return false;
    const vantor::JNumberPage& p = tables.pages[page];
    return glyph >= p.glyphs && glyph < p.glyphs + p.glyphCount;
}

void glyphFuzzWalk(const std::string& text, std::int32_t font, std::int32_t page) {
    std::vector<const vantor::JGlyph*> glyphs;
    vantor::JFontManager::textToGlyphs(text.c_str(), glyphs, font, page);
    fuzzCheck(glyphs.size() <= std::strlen(text.c_str()));
    for (const vantor::JGlyph* g : glyphs) {
        fuzzCheck(g != nullptr);
        fuzzCheck(glyphFuzzInFont(g, font, page));
    }
}

}  // namespace

bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    glyphFuzzInstallTables();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<const vantor::JGlyph*> glyphs;
    vantor::JFontManager::textToGlyphs(text.c_str(), glyphs, 0, -1);
    out.clear();
    for (const vantor::JGlyph* g : glyphs) {
        char line[16];
        if (g->lineBreak == 1)
            std::snprintf(line, sizeof line, "break\n");
        else
            std::snprintf(line, sizeof line, "%X\n", static_cast<unsigned>(g->code));
        out.insert(out.end(), line, line + std::strlen(line));
    }
    return true;
}

extern "C" int Z64_FUZZ_ENTRY(font_glyphs)(const std::uint8_t* data, std::size_t size) {
    if (size > kGlyphFuzzMaxInput) return 0;
    glyphFuzzInstallTables();
    const std::string text(reinterpret_cast<const char*>(data), size);
    glyphFuzzWalk(text, 0, -1);
    glyphFuzzWalk(text, 1, 0);
    glyphFuzzWalk(text, 1, 1);
    glyphFuzzWalk(text, 1, -1);  // a number font without page: the main font's square
    glyphFuzzWalk(text, 1, 2);   // no such page: nothing but breaks
    glyphFuzzWalk(text, 2, -1);
    return 0;
}

}  // namespace z64fuzz_font_glyphs
