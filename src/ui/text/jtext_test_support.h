// Font tables for text layout tests and fuzz targets: the synthetic tables of the font tests with
// every printable ASCII character in the main font, so that mark-up (which is read from the
// glyphs) can be recognised. Space, "A", backslash, "a", "b" and "n" keep their synthetic
// metrics; every other ASCII character is 12 wide, 20 high, offset (0, 4), advance 12.
#pragma once

#include <array>
#include <cstdint>

#include "ui/text/font_tables.h"
#include "ui/text/font_test_support.h"

namespace vantor::jtext_test {

inline constexpr std::uint32_t kAsciiCount = 0x7F - 0x20;
inline constexpr std::uint32_t kMainCount = kAsciiCount + font_test::kSynthIconCount + 2;

constexpr std::array<JGlyph, kMainCount> asciiMainGlyphs() {
    std::array<JGlyph, kMainCount> g{};
    std::uint32_t i = 0;
    for (std::uint32_t code = 0x20; code < 0x7F; ++code) {
        JGlyph glyph{code, static_cast<std::uint16_t>(code), 100, 12, 20, 0, 4, 12, 0};
        for (const JGlyph& s : font_test::kSynthMainGlyphs)
            if (s.code == code) glyph = s;
        g[i++] = glyph;
    }
    for (const JGlyph& s : font_test::kSynthMainGlyphs)
        if (s.code >= font_test::kSynthFirstIcon) g[i++] = s;
    return g;
}
inline constexpr std::array<JGlyph, kMainCount> kAsciiMainGlyphs = asciiMainGlyphs();

inline constexpr JFontTables kAsciiFontTables{
    {{"MainFontHD720_0.v9t", font_test::kSynthMainWidth, font_test::kSynthMainHeight, kMainCount},
     {"SubFont_hd720.v9t", 512, 1024, 0}},
    kAsciiMainGlyphs.data(),
    font_test::kSynthPages,
    2,
};

// Installs the tables for its lifetime.
class ScopedAsciiFontTables {
public:
    ScopedAsciiFontTables() { setFontTables(&kAsciiFontTables); }
    ~ScopedAsciiFontTables() { setFontTables(nullptr); }
    ScopedAsciiFontTables(const ScopedAsciiFontTables&) = delete;
    ScopedAsciiFontTables& operator=(const ScopedAsciiFontTables&) = delete;
};

}  // namespace vantor::jtext_test
