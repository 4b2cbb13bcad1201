// A small synthetic pair of font tables for tests and fuzz targets: a few letters, space,
// backslash, U+3042, U+25A0 and the 30 icons in the main font; two number pages.
#pragma once

#include <array>
#include <cstdint>

#include "ui/text/font_tables.h"

namespace vantor::font_test {

// The main font's texture size in the synthetic table (width and height differ on purpose).
inline constexpr std::uint32_t kSynthMainWidth = 256;
inline constexpr std::uint32_t kSynthMainHeight = 128;
inline constexpr std::uint32_t kSynthIconCount = 30;
inline constexpr std::uint32_t kSynthFirstIcon = 0xD090;  // U+0410

inline constexpr std::uint32_t kSynthMainCount = 6 + kSynthIconCount + 2;

constexpr std::array<JGlyph, kSynthMainCount> synthMainGlyphs() {
    std::array<JGlyph, kSynthMainCount> g{};
    std::uint32_t i = 0;
    g[i++] = {0x20, 100, 40, 3, 3, -1, 33, 12, 0};    // space
    g[i++] = {0x41, 110, 40, 22, 23, -1, 7, 19, 0};   // A
    g[i++] = {0x5C, 140, 40, 12, 24, -1, 6, 13, 0};   // backslash
    g[i++] = {0x61, 160, 40, 16, 18, -1, 12, 14, 0};  // a
    g[i++] = {0x62, 180, 40, 16, 24, -1, 6, 15, 0};   // b
    g[i++] = {0x6E, 200, 40, 16, 18, -1, 12, 15, 0};  // n
    for (std::uint32_t k = 0; k < kSynthIconCount; ++k) {
        g[i++] = {kSynthFirstIcon + k, static_cast<std::uint16_t>(34 * k), 0, 34, 34, -1, 3, 32, 0};
    }
    g[i++] = {0xE296A0, 100, 70, 24, 24, 0, 6, 24, 0};  // U+25A0
    g[i++] = {0xE38182, 130, 70, 24, 24, 0, 6, 24, 0};  // U+3042
    return g;
}
inline constexpr std::array<JGlyph, kSynthMainCount> kSynthMainGlyphs = synthMainGlyphs();

// Page 0: the ten digits; page 1: "0", "1" and "+".
constexpr std::array<JGlyph, 10> synthDigitGlyphs() {
    std::array<JGlyph, 10> g{};
    for (std::uint32_t k = 0; k < 10; ++k)
        g[k] = {0x30 + k, static_cast<std::uint16_t>(20 * k), 0, 20, 30, 0, 0, 20, 0};
    return g;
}
inline constexpr std::array<JGlyph, 10> kSynthDigitGlyphs = synthDigitGlyphs();
inline constexpr JGlyph kSynthSmallPageGlyphs[3] = {
    {0x30, 0, 40, 18, 28, 0, 0, 18, 0},
    {0x31, 18, 40, 18, 28, 0, 0, 18, 0},
    {0x2B, 36, 40, 18, 28, 0, 0, 18, 0},
};
inline constexpr JNumberPage kSynthPages[2] = {
    {"Z64_NUMBER01_48PX", 1.0f, kSynthDigitGlyphs.data(), 10},
    {"Z64_NUMBER01_46PX", 0.933f, kSynthSmallPageGlyphs, 3},
};

inline constexpr JFontTables kSynthFontTables{
    {{"MainFontHD720_0.v9t", kSynthMainWidth, kSynthMainHeight, kSynthMainCount},
     {"SubFont_hd720.v9t", 512, 1024, 0}},
    kSynthMainGlyphs.data(),
    kSynthPages,
    2,
};

// Installs the synthetic tables for its lifetime.
class ScopedSynthFontTables {
public:
    ScopedSynthFontTables() { setFontTables(&kSynthFontTables); }
    ~ScopedSynthFontTables() { setFontTables(nullptr); }
    ScopedSynthFontTables(const ScopedSynthFontTables&) = delete;
    ScopedSynthFontTables& operator=(const ScopedSynthFontTables&) = delete;
};

}  // namespace vantor::font_test
