// The font manager over synthetic tables: sequence lengths, glyph lookup, text to glyphs with
// escapes and substitutes, page names, texture coordinates, and fonts loading their textures.
#include "ui/text/font_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/device/device_resource_test_support.h"
#include "gfx/device/device_resources.h"
#include "gfx/device/formats.h"
#include "scene/prim2d/prim2d_test_support.h"
#include "testing/v9t_writer.h"
#include "ui/text/font_test_support.h"

namespace vantor {
namespace fontmgr_test {

using font_test::kSynthFontTables;
using font_test::kSynthMainGlyphs;
using font_test::ScopedSynthFontTables;

// The sentinel in expected code lists.
constexpr std::uint32_t kFontTestBreak = 0xFFFFFFFFu;

// Reduces records to plain codes that can be compared with a written list. The flag is tested
// rather than the code, because the sentinel's code is 0. A null entry becomes 0xDEAD, which shows
// up as a mismatch instead of a crash.
std::vector<std::uint32_t> fontTestCodes(const std::vector<const JGlyph*>& glyphs) {
    std::vector<std::uint32_t> out;
    for (const JGlyph* g : glyphs) {
        if (g == nullptr) {
            out.push_back(0xDEADu);
            continue;
        }
        out.push_back(g->lineBreak == 1 ? kFontTestBreak : g->code);
    }
    return out;
}

TEST(FontManager, Utf8SequenceLengthFromTheLeadByte) {
    const struct {
        std::uint8_t lead;
        // The leads stand on both sides of each threshold, such as 0xDF and 0xE0. 0x7F and 0x80
        // both give 1, since ASCII and stray continuation bytes are not told apart.
        std::uint32_t length;
    } cases[] = {{0x00, 0}, {0x01, 1}, {0x41, 1}, {0x7F, 1}, {0x80, 1}, {0xBF, 1},
                 {0xC0, 2}, {0xDF, 2}, {0xE0, 3}, {0xEF, 3}, {0xF0, 4}, {0xF7, 4},
                 {0xF8, 5}, {0xFB, 5}, {0xFC, 6}, {0xFD, 6}, {0xFF, 6}};
    // The cast makes a failure print the lead as a number; a std::uint8_t would be printed as a
    // character.
    for (const auto& c : cases) EXPECT_EQ(utf8SequenceLength(c.lead), c.length) << int(c.lead);
}

TEST(FontManager, TextToGlyphsEscapesBreaksAndSubstitutes) {
    ScopedSynthFontTables tables;
    const std::uint32_t B = kFontTestBreak;
    // Written out rather than taken from kSubstituteCode, so a change to that constant makes the
    // cases fail.
    const std::uint32_t kSquare = 0xE296A0;
    struct Case {
        const char* what;
        std::string text;
        std::int32_t font, page;
        std::vector<std::uint32_t> codes;
    };
    // The literals are escaped once by C++ already: "a\\nb" is the four bytes a, backslash, n, b
    // and gives 0x61, break, 0x62. "\\\\n" is two backslashes and an n: the first sets the escape,
    // the second is looked up as 0x5C, and the n is then an ordinary 0x6E. In the cut six-byte
    // case 0xFC announces six bytes, but the zero comes after three, so only the a before it
    // remains.
    const Case cases[] = {
        {"escaped n breaks", "a\\nb", 0, -1, {0x61, B, 0x62}},
        {"escaped n at the end", "ab\\n", 0, -1, {0x61, 0x62, B}},
        {"other escapes drop the backslash", "\\ab\\A", 0, -1, {0x61, 0x62, 0x41}},
        {"escaped backslash draws one", "\\\\n", 0, -1, {0x5C, 0x6E}},
        {"escaped kana", "\\\xE3\x81\x82", 0, -1, {0xE38182}},
        {"lone backslash at the end", "a\\", 0, -1, {0x61}},
        {"line feed breaks", "a\nb\n", 0, -1, {0x61, B, 0x62, B}},
        {"kana and icon", "\xE3\x81\x82\xD0\x90 ", 0, -1, {0xE38182, 0xD090, 0x20}},
        {"euro becomes the square", "a\xE2\x82\xAC", 0, -1, {0x61, kSquare}},
        {"stray continuation byte", "\x81", 0, -1, {kSquare}},
        {"euro on a number page is dropped", "1\xE2\x82\xAC+", 1, 1, {0x31, 0x2B}},
        {"page 0 lacks plus", "0+9", 1, 0, {0x30, 0x39}},
        {"page 1 lacks 9", "0+9", 1, 1, {0x30, 0x2B}},
        {"breaks on a number page", "1\\n0\n", 1, 1, {0x31, B, 0x30, B}},
        {"empty text", "", 0, -1, {}},
        {"cut three-byte sequence", "a\xE3\x81", 0, -1, {0x61}},
        {"cut after the lead", "ab\xE3", 0, -1, {0x61, 0x62}},
        {"cut four-byte sequence", "\xF0\x9F\x98", 0, -1, {}},
        {"cut six-byte sequence", "a\xFC\x80\x80", 0, -1, {0x61}},
        {"cut sequence after a backslash", "a\\\xC3", 0, -1, {0x61}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh list for each case, because textToGlyphs appends and would otherwise carry over
        // the glyphs of the case before.
        std::vector<const JGlyph*> out;
        JFontManager::textToGlyphs(c.text.c_str(), out, c.font, c.page);
        EXPECT_EQ(fontTestCodes(out), c.codes);
    }

    // The sentinel is zero but for its flag; output is appended to.
    const JGlyph* brk = JFontManager::lineBreakGlyph();
    EXPECT_EQ(brk->code, 0u);
    EXPECT_EQ(brk->x + brk->y + brk->width + brk->height, 0);
    EXPECT_EQ(brk->offsetX | brk->offsetY | brk->advance, 0);
    EXPECT_EQ(brk->lineBreak, 1);
    // The list starts with the record of A; finding 0x41 still in front of 0x62 shows that earlier
    // entries are kept.
    std::vector<const JGlyph*> out{JFontManager::findGlyph(0x41, 0, -1)};
    JFontManager::textToGlyphs("b", out, 0, -1);
    EXPECT_EQ(fontTestCodes(out), (std::vector<std::uint32_t>{0x41, 0x62}));
    // Null text must return before any byte is read, leaving the two entries as they were.
    JFontManager::textToGlyphs(nullptr, out, 0, -1);
    EXPECT_EQ(out.size(), 2u);
}

TEST(FontManager, TheWalkStopsAtTheZeroAfterACutSequence) {
    // The array goes on after its first zero so that a walk running past it would be seen. 0xE3
    // announces three bytes; stepping over them unchecked from index 1 would land on index 4 and
    // add the two b's.
    ScopedSynthFontTables tables;
    // Bytes after the terminating zero must never be taken as part of the text.
    const char text[] = {'a', '\xE3', '\x81', '\0', 'b', 'b', '\0'};
    std::vector<const JGlyph*> out;
    JFontManager::textToGlyphs(text, out, 0, -1);
    EXPECT_EQ(fontTestCodes(out), (std::vector<std::uint32_t>{0x61}));
    // Here the zero follows the lead directly. An unchecked step of four would land on the last a,
    // so an empty list proves that the walk ended at the zero.
    const char lead[] = {'\xF4', '\0', 'a', 'a', 'a', '\0'};
    out.clear();
    JFontManager::textToGlyphs(lead, out, 0, -1);
    EXPECT_TRUE(out.empty());
}

TEST(FontManager, BisectionFindsEveryRecordAndNothingElse) {
    ScopedSynthFontTables tables;
    // By reference, so that &g is the address of the record in the table itself. Comparing
    // addresses shows that the very record is returned, not merely one with an equal code.
    for (const JGlyph& g : kSynthMainGlyphs) {
        EXPECT_EQ(JFontManager::findGlyph(g.code, 0, -1), &g) << std::hex << g.code;
        EXPECT_EQ(JFontManager::findGlyph(g.code, 0, 1), &g) << "the page is ignored";
    }
    // The first and last records are the edges of the bisection: for the first, base never moves;
    // for the last, it must go as far as the table allows.
    EXPECT_EQ(JFontManager::findGlyph(0x20, 0, -1), &kSynthMainGlyphs.front());
    EXPECT_EQ(JFontManager::findGlyph(0xE38182, 0, -1), &kSynthMainGlyphs.back());
    // 0 and 0x1F lie below the first record, 0xE38183 and 0xFFFFFFFF above the last, where the
    // search steps one past the end. The others fall into gaps between records, where it stops on
    // a neighbour that must be refused.
    for (std::uint32_t absent :
         {0u, 0x1Fu, 0x21u, 0x42u, 0x6Fu, 0xD08Fu, 0xD0AEu, 0xE296A1u, 0xE38183u, 0xFFFFFFFFu})
        EXPECT_EQ(JFontManager::findGlyph(absent, 0, -1), nullptr) << std::hex << absent;

    // Tables of one and two records, where the search window closes at either end.
    const JGlyph two[2] = {{0x40, 0, 0, 1, 1, 0, 0, 1, 0}, {0x50, 0, 0, 1, 1, 0, 0, 1, 0}};
    // Count 0 returns before the search, count 1 skips the halving loop, and count 2 runs it once.
    // The array holds both records each time, so with count 1 the search for 0x50 steps onto a
    // real record that lies outside the table; only the bound test turns it into null.
    for (std::uint32_t count : {0u, 1u, 2u}) {
        JFontTables small = kSynthFontTables;
        small.fonts[0].glyphCount = count;
        small.mainGlyphs = two;
        // The tables are put in force by address, so small has to live through the lookups of this
        // pass.
        setFontTables(&small);
        SCOPED_TRACE(count);
        EXPECT_EQ(JFontManager::findGlyph(0x40, 0, -1), count >= 1 ? &two[0] : nullptr);
        EXPECT_EQ(JFontManager::findGlyph(0x50, 0, -1), count == 2 ? &two[1] : nullptr);
        for (std::uint32_t absent : {0x3Fu, 0x41u, 0x51u})
            EXPECT_EQ(JFontManager::findGlyph(absent, 0, -1), nullptr);
    }
    // Puts the full tables back, since the last small ended with its loop pass and the lookups
    // below need the number pages.
    setFontTables(&kSynthFontTables);

    // Number pages scan linearly; other fonts and pages find nothing.
    EXPECT_EQ(JFontManager::findGlyph(0x39, 1, 0), &font_test::kSynthDigitGlyphs[9]);
    EXPECT_EQ(JFontManager::findGlyph(0x2B, 1, 1), &font_test::kSynthSmallPageGlyphs[2]);
    EXPECT_EQ(JFontManager::findGlyph(0x39, 1, 1), nullptr);
    // From here on the finder stays empty: a negative page, a page past the end, and fonts other
    // than 0 and 1 all leave its count at 0.
    EXPECT_EQ(JFontManager::findGlyph(0x30, 1, -1), nullptr);
    EXPECT_EQ(JFontManager::findGlyph(0x30, 1, 2), nullptr);
    EXPECT_EQ(JFontManager::findGlyph(0x41, 2, -1), nullptr);
    EXPECT_EQ(JFontManager::findGlyph(0x41, -1, -1), nullptr);
}

TEST(FontManager, PagesAreNamedExactly) {
    ScopedSynthFontTables tables;
    // Near misses of a real name: other case, a trailing space, a mere prefix. Each must give -1,
    // as must the empty name and null.
    const struct {
        const char* name;
        std::int32_t page;
    } names[] = {{"Z64_NUMBER01_48PX", 0},
                 {"Z64_NUMBER01_46PX", 1},
                 {"z64_number01_48px", -1},
                 {"Z64_NUMBER01_48PX ", -1},
                 {"Z64_NUMBER01", -1},
                 {"", -1},
                 {nullptr, -1}};
    for (const auto& n : names)
        EXPECT_EQ(getNumberFontPage(n.name), n.page) << (n.name ? n.name : "(null)");
    EXPECT_STREQ(getNumberFontPageName(1), "Z64_NUMBER01_46PX");
    EXPECT_EQ(getNumberFontPageName(2), nullptr);
    EXPECT_EQ(getNumberFontPageName(-1), nullptr);
    // Only page 1 shows that the factor is read from the table; the 1.0 of page 0 equals the value
    // given for pages that do not exist.
    EXPECT_FLOAT_EQ(getNumberFontScale(1), 0.933f);
    EXPECT_FLOAT_EQ(getNumberFontScale(0), 1.0f);
    EXPECT_FLOAT_EQ(getNumberFontScale(-1), 1.0f);
    EXPECT_FLOAT_EQ(getNumberFontScale(7), 1.0f);

    // Compares addresses: getFontInfo hands out the entry of the tables in force, not a copy.
    EXPECT_EQ(JFontManager::getFontInfo(0), &kSynthFontTables.fonts[0]);
    EXPECT_EQ(JFontManager::getFontInfo(1), &kSynthFontTables.fonts[1]);
    EXPECT_EQ(JFontManager::getFontInfo(2), nullptr);
    EXPECT_EQ(JFontManager::getFontInfo(-1), nullptr);
}

// ---- The manager's fonts ----------------------------------------------------------------------

int g_fontTestQuitAfter = -1;  // quit queries answered false before the first true; -1 never
// Counts down to 0 and then stays there, so after the first true every later query is true as
// well. A negative count is left alone and never quits.
bool fontTestQuitQuery() {
    if (g_fontTestQuitAfter < 0) return false;
    if (g_fontTestQuitAfter == 0) return true;
    --g_fontTestQuitAfter;
    return false;
}

TEST(FontManager, CreateFontsStopsWhenQuitting) {
    ScopedSynthFontTables tables;
    // Holds only if no earlier test in the process left a manager alive.
    EXPECT_EQ(JFontManager::instance(), nullptr);
    // With 1, the query before font 0 answers false and the one before font 1 answers true, so
    // exactly one font exists. With 0 neither is created, and with -1 both are.
    for (int quitAfter : {-1, 0, 1}) {
        SCOPED_TRACE(quitAfter);
        g_fontTestQuitAfter = quitAfter;
        JFontManager::setQuitQuery(&fontTestQuitQuery);
        // On the heap, so that the moment of destruction is explicit and the cleared singleton can
        // be checked before the next pass creates another.
        auto* manager = new JFontManager();
        EXPECT_EQ(JFontManager::instance(), manager);
        EXPECT_EQ(manager->getFont(0), nullptr);
        manager->createFonts();
        const int expected = quitAfter < 0 ? 2 : quitAfter;
        for (std::int32_t n = 0; n < 2; ++n) {
            JFont* font = manager->getFont(n);
            EXPECT_EQ(font != nullptr, n < expected) << n;
            if (font) {
                EXPECT_EQ(font->getNumber(), n);
            }
        }
        EXPECT_EQ(manager->getFont(2), nullptr);
        EXPECT_EQ(manager->getFont(-1), nullptr);
        delete manager;
        EXPECT_EQ(JFontManager::instance(), nullptr);
    }
    // The query is static and outlives the managers, so it has to be taken back or later tests
    // would still call this one.
    JFontManager::setQuitQuery(nullptr);
    g_fontTestQuitAfter = -1;
}

// Texture coordinates are the cell over the table's texture size, whatever the texture file.
class FontUVTest : public prim2d_test::Prim2DTest {};

TEST_F(FontUVTest, SetGlyphUVDividesTheCellByTheTableSize) {
    ScopedSynthFontTables tables;
    VNPrimQuads2D quads(3, nullptr);
    ASSERT_EQ(quads.getQuadCount(), 3u);
    const JGlyph* a = JFontManager::findGlyph(0x41, 0, -1);     // 110, 40, 22 x 23
    const JGlyph* digit = JFontManager::findGlyph(0x31, 1, 0);  // 20, 0, 20 x 30
    ASSERT_NE(a, nullptr);
    ASSERT_NE(digit, nullptr);
    JFontManager::setGlyphUV(0, &quads, 0, a);
    JFontManager::setGlyphUV(1, &quads, 1, digit);
    JFontManager::setGlyphUV(2, &quads, 2, a);  // no such font: untouched
    JFontManager::setGlyphUV(2, &quads, 0, nullptr);
    // Null quads must be refused before the quad is written. Like the two calls above it, this one
    // leaves quad 2 as it was, which the loop over its vertices checks.
    JFontManager::setGlyphUV(2, nullptr, 0, a);
    const VNPrim2DVertex* v = quads.region()->vertices();
    // Quad n's top-left is vertex 6n, its bottom-right vertex 6n + 3.
    EXPECT_FLOAT_EQ(v[0].u, 110.0f / 256.0f);
    EXPECT_FLOAT_EQ(v[0].v, 40.0f / 128.0f);
    // The right edge is x + width, 110 + 22 = 132, and the bottom edge y + height, 40 + 23 = 63;
    // neither is drawn in by a texel or half a texel.
    EXPECT_FLOAT_EQ(v[3].u, 132.0f / 256.0f);
    EXPECT_FLOAT_EQ(v[3].v, 63.0f / 128.0f);
    // The digit is divided by font 1's own size, 512 x 1024, not by the main font's 256 x 128.
    EXPECT_FLOAT_EQ(v[6].u, 20.0f / 512.0f);
    EXPECT_FLOAT_EQ(v[6].v, 0.0f);
    EXPECT_FLOAT_EQ(v[9].u, 40.0f / 512.0f);
    EXPECT_FLOAT_EQ(v[9].v, 30.0f / 1024.0f);
    // Vertices 12 to 17 are quad 2. Zeros here show that an unknown font, a null glyph and null
    // quads wrote nothing.
    for (std::uint32_t i = 12; i < 18; ++i) {
        EXPECT_EQ(v[i].u, 0.0f) << i;
        EXPECT_EQ(v[i].v, 0.0f) << i;
    }

    // A font without texture gives its quads none: they draw with the untextured shader.
    makeRoleShaders();
    // loadFonts is left out on purpose of the check: the font exists but holds no context, so
    // getTexture gives null.
    JFontManager manager;
    manager.createFonts();
    quads.setTexture(manager.getFont(0)->getTexture());
    for (std::uint32_t n = 0; n < 3; ++n)
        quads.setQuadPosSize(n, 10.0f * static_cast<float>(n), 0.0f, 0.0f, 8.0f, 8.0f);
    clearAll();
    quads.draw(device);
    EXPECT_EQ(drawCount(), 1u);
    EXPECT_FALSE(shaderSteps("C:begin").empty());
    EXPECT_TRUE(shaderSteps("T:").empty());
}

// The coordinates are the quotients of the cell's edges by the texture size, bit for bit, for
// sizes that are powers of two and sizes that are not.
TEST_F(FontUVTest, GlyphUVsAreTheExactQuotients) {
    // The far edges are 1234 + 321 = 1555 and 77 + 45 = 122. They exceed several of the sizes
    // below, so coordinates above 1 are expected and must not be clamped.
    const JGlyph cell{0x41, 1234, 77, 321, 45, 0, 0, 12, 0};
    // 256 x 128 takes the reciprocal path; 1000 x 2048 and 2048 x 3 have one size that is no power
    // of two and so divide on both axes. 0xFFFFFFFF rounds to 2^32 as a float, but the test for
    // powers looks at the integer, so it divides too.
    const std::uint32_t sizes[][2] = {{256, 128},    {2048, 2048},        {1000, 2048}, {2048, 3},
                                      {1u << 31, 1}, {0xFFFFFFFFu, 4096}, {640, 480}};
    VNPrimQuads2D quads(1, nullptr);
    for (const auto& size : sizes) {
        SCOPED_TRACE(::testing::Message() << size[0] << " x " << size[1]);
        JFontTables tables = kSynthFontTables;
        tables.fonts[0].textureWidth = size[0];
        tables.fonts[0].textureHeight = size[1];
        setFontTables(&tables);
        // Builds a new JGlyphUVMap on each call and so reads the size just put in force; a map
        // kept from an earlier pass would still hold the old size.
        JFontManager::setGlyphUV(0, &quads, 0, &cell);
        // Taken out of force before the local tables end with this pass. The vertices are already
        // written, so the checks below no longer need them.
        setFontTables(nullptr);
        const float w = static_cast<float>(size[0]), h = static_cast<float>(size[1]);
        const VNPrim2DVertex* v = quads.region()->vertices();
        const float expected[4] = {1234.0f / w, 77.0f / h, 1555.0f / w, 122.0f / h};
        const float got[4] = {v[0].u, v[0].v, v[3].u, v[3].v};
        // Compares the bits, as EXPECT_FLOAT_EQ would accept a result a few units in the last
        // place away and hide a rounded reciprocal.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(std::memcmp(&got[i], &expected[i], 4), 0) << i;
    }
}

// Fonts loading their textures from "RES:Font/" onto a stand-in device.
class FontTextureTest : public mgfx::testing::DeviceResourceTest {
protected:
    // Sizes are given as base-two logarithms: 2 and 1 make a texture of 4 x 2.
    static std::vector<std::uint8_t> tinyTexture(std::uint32_t log2Width,
                                                 std::uint32_t log2Height) {
        return z64test::v9tSingleTexture(log2Width, log2Height);
    }
    // Writes to the host folder in which the fixture's "RES:Font/" files are found. The name must
    // be the one in the font table, or loadTexture will not open it.
    void writeFont(const char* name, const std::vector<std::uint8_t>& bytes) {
        writeHost(std::string("Data/Win32/Font/") + name, bytes);
    }
    // A member, so the synthetic tables are in force for the whole test body, including the
    // destruction of its managers.
    ScopedSynthFontTables tables;
};

TEST_F(FontTextureTest, FontsLoadTheirTexturesAndAMissingFileLeavesNone) {
    writeFont("MainFontHD720_0.v9t", tinyTexture(2, 1));
    // This file opens but is no texture, so the failure comes from the device's load and not from
    // opening the stream.
    writeFont("SubFont_hd720.v9t", {'n', 'o', 't', ' ', 'a', ' ', 't', 'e', 'x'});
    {
        // The inner scope destroys this manager before the second one is created below, as they
        // share one singleton.
        JFontManager manager;
        manager.createFonts();
        EXPECT_EQ(manager.getFont(0)->getTexture(), nullptr);  // nothing before loading
        EXPECT_FALSE(manager.loadFonts());                     // the number font's is bad
        // Font 0 has its texture although loadFonts answered false: one bad file does not hold
        // back the other font.
        mgfx::S_DX9_GD_TEXTURE* main = manager.getFont(0)->getTexture();
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->width, 4u);
        EXPECT_EQ(main->height, 2u);
        EXPECT_EQ(manager.getFont(1)->getTexture(), nullptr);

        // Loading again replaces the context; a failed load keeps the one held.
        EXPECT_FALSE(manager.loadFonts());
        EXPECT_NE(manager.getFont(0)->getTexture(), nullptr);
        writeFont("SubFont_hd720.v9t", tinyTexture(3, 3));
        EXPECT_TRUE(manager.loadFonts());
        ASSERT_NE(manager.getFont(1)->getTexture(), nullptr);
        EXPECT_EQ(manager.getFont(1)->getTexture()->width, 8u);
        // Now the failure is in opening the file, the other way for loadTexture to fail. The
        // context from the load before must survive this one too.
        std::filesystem::remove(folder / "Data/Win32/Font/SubFont_hd720.v9t");
        EXPECT_FALSE(manager.getFont(1)->loadTexture());
        EXPECT_NE(manager.getFont(1)->getTexture(), nullptr);
    }
    // A missing file leaves the font untextured.
    std::filesystem::remove(folder / "Data/Win32/Font/MainFontHD720_0.v9t");
    // A new manager holds no earlier contexts. With both files gone its fonts stay without
    // texture, whereas the fonts above kept theirs through a failed load.
    JFontManager manager;
    manager.createFonts();
    EXPECT_FALSE(manager.loadFonts());
    EXPECT_EQ(manager.getFont(0)->getTexture(), nullptr);
    EXPECT_EQ(manager.getFont(1)->getTexture(), nullptr);
}

}  // namespace fontmgr_test
}  // namespace vantor
