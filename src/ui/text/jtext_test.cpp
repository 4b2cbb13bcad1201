// Tests of text layout: mark-up, wrapping, alignment, placement, measuring and drawing over the
// synthetic font tables and the 2D vertex pool.
#include "ui/text/jtext.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/memory/text.h"
#include "scene/prim2d/prim2d_test_support.h"
#include "ui/text/jtext_codepage.h"
#include "ui/text/jtext_test_support.h"

namespace vantor {
namespace {

// Checks text layout from outside: a test sets up a JText, calls update or draw, and compares
// placements, vertices, sizes and primitive state with numbers worked out from the glyph metrics.
// Setters come before update, since layout runs only then, and tests whose draw reaches a
// primitive call makeRoleShaders first. Two tests replay the work another way, with a fresh text
// or a walk over the vertices, and demand equal bits. The code page tests need no fixture and hold
// the table conversion against iconv.
class JTextTest : public prim2d_test::Prim2DTest {
protected:
    // As a member it is built after the Prim2DTest base and before the test body, and destroyed
    // before that base.
    jtext_test::ScopedAsciiFontTables tables;

    static std::uint32_t quadColor(const JText& text, std::uint32_t quad) {
        // A quad has six vertices; the colour of its first one stands for the whole quad.
        return text.primitive()->getVertexColorAt(6 * quad);
    }
    // The pen after the placement: where the next glyph would start.
    static float penAfter(const JGlyphPlacement& p, float scale = 1.0f) {
        // x already contains the scaled left bearing, so that is taken off before the advance is
        // added. In the right-aligned "ab" the 'a' has x -30, left -1 and advance 14, which puts
        // the pen at -15, one 15-unit 'b' short of 0.
        return p.x - p.left * scale + p.advance * scale;
    }
};

// An empty colors or lines list means that the row does not check them; the codes and their number
// are checked in every row.
struct JTextMarkupCase {
    const char* text;
    std::uint32_t base;
    std::vector<std::uint32_t> codes;
    std::vector<std::uint32_t> colors;  // quad colours
    std::vector<std::uint16_t> lines;
};

TEST_F(JTextTest, MarkupTable) {
    // Glyph codes are the UTF-8 bytes of a character read as one number, first byte highest: E2 96
    // A0.
    const std::uint32_t sq = 0xE296A0;
    // Colours hold alpha in the top byte and red in the lowest. "<CLRE>" over base 0x80112233
    // gives 0x800000C8, keeping the base's alpha, while "[ff0000]" over 0x10FFFFFF gives
    // 0xFF0000FF, as a bracket tag brings its own. Upper-case digits make "[FF0000]" nine drawn
    // characters with the 'a', but "<#FF0000>" is still a tag and turns black. An icon is drawn
    // white with the base's alpha.
    const std::vector<JTextMarkupCase> cases = {
        {"ab<CR>a", 0xFFFFFFFF, {'a', 'b', 'a'}, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, {0, 0, 1}},
        {"A<CLRE>b<CLNR>a",
         0x80112233,
         {'A', 'b', 'a'},
         {0x80112233, 0x800000C8, 0x80112233},
         {0, 0, 0}},
        {"<CLZZ>a<CLBL>b", 0x80112233, {'a', 'b'}, {0x80112233, 0x80F05050}, {0, 0}},
        {"[ff000080]a", 0xFFFFFFFF, {'a'}, {0x800000FF}, {0}},
        {"[ff0000]a", 0x10FFFFFF, {'a'}, {0xFF0000FF}, {0}},
        {"[FF0000]a", 0xFFFFFFFF, {'[', 'F', 'F', '0', '0', '0', '0', ']', 'a'}, {}, {}},
        {"<#FF0000>a", 0x80FFFFFF, {'a'}, {0x80000000}, {0}},
        {"<#a0b0c0>a", 0x80FFFFFF, {'a'}, {0x80C0B0A0}, {0}},
        {"<IM00>", 0x40123456, {0xD092}, {0x40FFFFFF}, {0}},
        {"<IM02><IM01><IM03><IM29>", 0xFFFFFFFF, {0xD090, 0xD093, 0xD091, 0xD0AD}, {}, {}},
        {"<RG>", 0xFFFFFFFF, {'R'}, {}, {}},
        {"\xC3\xA9", 0xFFFFFFFF, {'e'}, {}, {}},
        {"\x81\x9A", 0xFFFFFFFF, {sq}, {}, {}},
        {"<CS>a<CX>", 0xFFFFFFFF, {'a', '<', 'C', 'X', '>'}, {}, {}},
        {"a\\nb\nb", 0xFFFFFFFF, {'a', 'b', 'b'}, {}, {0, 1, 2}},
        {"a<CR", 0xFFFFFFFF, {'a', '<', 'C', 'R'}, {}, {}},
        {"<CL]x>a", 0xFFFFFFFF, {'x', '>', 'a'}, {0xFF000000, 0xFF000000, 0xFF000000}, {}},
        {"<CR><CR>b", 0xFFFFFFFF, {'b'}, {}, {2}},
    };
    for (const JTextMarkupCase& c : cases) {
        SCOPED_TRACE(c.text);
        JText text(0);
        // Set before the layout, which copies the base colour into the placements; setColor alone
        // does not mark the text dirty.
        text.setColor(c.base);
        text.setText(c.text);
        text.update();
        // Fatal on a mismatch, because the loop below indexes the placements by the expected
        // count.
        ASSERT_EQ(text.placements().size(), c.codes.size());
        for (std::size_t i = 0; i < c.codes.size(); ++i) {
            EXPECT_EQ(text.placements()[i].code, c.codes[i]) << i;
            if (!c.colors.empty()) {
                // Quad i belongs to placement i; tags and line breaks take up no quad.
                EXPECT_EQ(quadColor(text, static_cast<std::uint32_t>(i)), c.colors[i]) << i;
            }
            if (!c.lines.empty()) {
                EXPECT_EQ(text.placements()[i].line, c.lines[i]) << i;
            }
        }
    }
}

TEST_F(JTextTest, MarkupOffDrawsTagsAsText) {
    JText text(0);
    text.setMarkupEnabled(false);
    text.setText("[ff000080]a");
    text.update();
    // The ten characters of the tag and the 'a' make 11, and the colour stays the default base.
    EXPECT_EQ(text.placements().size(), 11u);
    EXPECT_EQ(text.placements().back().color, 0xFFFFFFFFu);
}

TEST_F(JTextTest, JapaneseTextConvertsFromCodePage932) {
    JText text(0);
    // Split in two because a hexadecimal escape runs on over the following 'a', which is a
    // hexadecimal digit too.
    text.setText(
        "\x82\xA0"
        "a");
    text.update();
    ASSERT_EQ(text.placements().size(), 2u);
    EXPECT_EQ(text.placements()[0].code, 0xE38182u);
    // The first character advances by 24, and the 'a' has a left bearing of -1.
    EXPECT_FLOAT_EQ(text.placements()[1].x, 24.0f - 1.0f);
}

TEST_F(JTextTest, SubstitutionsAndIconTags) {
    std::string s = "<RG>x\xEF\xBE\x83\xEF\xBD\xA9<IM00><IM47><IM99>";
    JText::applySubstitutions(s);
    // Icon 0 swaps with 2 and gives 0x92; 47 gives 0x90 + 0x2F = 0xBF, and 99, the last number the
    // loop tries, gives 0x90 + 0x63 = 0xF3.
    EXPECT_EQ(s, "Rxe\xD0\x92\xD0\xBF\xD0\xF3");
}

TEST_F(JTextTest, WrappingMovesTheWordThatCrossesTheWidth) {
    JText text(0);
    text.setLimitWidth(100.0f);
    text.setText("bbbb bbbb");  // two 60-unit words
    text.update();
    ASSERT_EQ(text.placements().size(), 9u);
    // The space at index 4 stays on the first line; the second word moves down as a whole.
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(text.placements()[i].line, i < 5 ? 0 : 1) << i;
    EXPECT_EQ(text.lastLineIndex(), 1);
    // The moved word starts at pen 0, so x is just the left bearing. y is the first line's 6 plus
    // one line of 24.
    EXPECT_FLOAT_EQ(text.placements()[5].x, -1.0f);
    EXPECT_FLOAT_EQ(text.placements()[5].y, 6.0f + 24.0f);

    text.setText("bbbbbbbbbbbbbbbbbbbb");  // 300 units, no space
    text.update();
    EXPECT_EQ(text.lastLineIndex(), 0);
    EXPECT_EQ(text.placements().back().line, 0);

    // Both words and the space fit into 200, so the same text that wrapped at 100 stays on one
    // line.
    text.setLimitWidth(200.0f);
    text.setText("bbbb bbbb");
    text.update();
    EXPECT_EQ(text.lastLineIndex(), 0);
}

TEST_F(JTextTest, CharactersPerLineSetTheWidth) {
    JText text(0);
    text.setText("bbbb bbbb");
    text.setLineCharLength(4);
    text.update();
    // Four characters of 24 units at scale 1, with no word space: 96, less than the two 60-unit
    // words need.
    EXPECT_FLOAT_EQ(text.limitWidth(), 96.0f);
    EXPECT_EQ(text.lastLineIndex(), 1);

    text.setWordSpace(2.0f);
    text.setFontSize(12.0f);
    text.setLineCharLength(10);
    text.update();
    // Nine gaps lie between ten characters: 2 x 9 x 0.5 = 9, plus 0.5 x 24 x 10 = 120, makes 129.
    // At half size the words are 30 units each, so the text fits on one line.
    EXPECT_FLOAT_EQ(text.limitWidth(), 2.0f * 9.0f * 0.5f + 0.5f * 24.0f * 10.0f);
    EXPECT_EQ(text.lastLineIndex(), 0);
}

TEST_F(JTextTest, AlignmentPlacesEveryLine) {
    JText text(0);
    text.setText("ab<CR>bbbA");
    text.setAlign(2);
    text.update();
    const auto& p = text.placements();
    ASSERT_EQ(p.size(), 6u);
    // Right alignment ends each line at 0, whatever its width: 29 units for "ab", 64 for "bbbA".
    EXPECT_NEAR(penAfter(p[1]), 0.0f, 1e-4f);
    EXPECT_NEAR(penAfter(p[5]), 0.0f, 1e-4f);
    // The line starts at -29, as 'a' advances 14 and 'b' 15; the left bearing adds -1.
    EXPECT_FLOAT_EQ(p[0].x, -1.0f - 29.0f);

    text.setAlign(1);
    text.update();
    // Centring puts half of each line on either side of 0: 29 / 2 = 14.5 and 64 / 2 = 32.
    EXPECT_NEAR(penAfter(p[1]), 14.5f, 1e-4f);
    // x minus the left bearing is the pen at the start of the line, as the scale is 1.
    EXPECT_NEAR(p[0].x - p[0].left, -14.5f, 1e-4f);
    EXPECT_NEAR(penAfter(p[5]), 32.0f, 1e-4f);
    EXPECT_NEAR(p[2].x - p[2].left, -32.0f, 1e-4f);

    // No update is needed here: the rejected value leaves the stored alignment at 1.
    text.setAlign(7);  // ignored
    EXPECT_EQ(text.align(), 1);
}

TEST_F(JTextTest, GlyphsSitFourUnitsUpAndScale) {
    JText text(0);
    text.setText("A");
    text.setDepth(0.25f);
    text.update();
    float v[4];
    // Vertex 0 is the corner with the least x and y and vertex 3 the opposite one. Together they
    // show the whole glyph box: 21 - (-1) = 22 wide and 30 - 7 = 23 high.
    text.primitive()->getVertexPosition(0, v);
    EXPECT_FLOAT_EQ(v[0], -1.0f);
    EXPECT_FLOAT_EQ(v[1], 7.0f - 4.0f);
    EXPECT_FLOAT_EQ(v[2], 0.25f);
    text.primitive()->getVertexPosition(3, v);
    EXPECT_FLOAT_EQ(v[0], 21.0f);
    EXPECT_FLOAT_EQ(v[1], 30.0f - 4.0f);
    EXPECT_FLOAT_EQ(text.getWidth(), 22.0f);
    EXPECT_FLOAT_EQ(text.getHeight(), 23.0f);

    // Size 48 is scale 2, as 24 units are scale 1. The width scale acts on x only.
    text.setFontSize(48.0f);
    text.setWidthScale(0.5f);
    text.update();
    text.primitive()->getVertexPosition(0, v);
    EXPECT_FLOAT_EQ(v[0], -1.0f);  // -1 x 2 x 0.5
    // The top bearing doubles from 7 to 14, but the shift of 4 units up is not scaled.
    EXPECT_FLOAT_EQ(v[1], 14.0f - 4.0f);
    EXPECT_EQ(text.primitive()->magFilter, 1);
}

TEST_F(JTextTest, QuadCountAndEmptyTexts) {
    JText text(0);
    text.setText("a");
    text.update();
    // A primitive has more quads than glyphs: 20 for one glyph, 25 for fifteen. A later text can
    // use the spare ones.
    EXPECT_EQ(text.primitive()->getQuadCount(), 20u);
    text.setText("aaaaaaaaaaaaaaa");
    text.update();
    EXPECT_EQ(text.primitive()->getQuadCount(), 25u);
    EXPECT_EQ(text.placementCount(), 15u);

    // A text of nothing but tags ends like the empty string: it leaves no placement and therefore
    // no primitive.
    for (const char* empty : {"", "<CR><CLRE>[ff00ff]"}) {
        SCOPED_TRACE(empty);
        text.setText(empty);
        text.update();
        EXPECT_EQ(text.primitive(), nullptr);
        // This is kEmptySize, the value that 0 minus the largest float gives when no corner has
        // been measured.
        EXPECT_EQ(text.getWidth(), -3.4028235e38f);
        EXPECT_EQ(text.getHeight(), -3.4028235e38f);
        text.draw(device);  // draws nothing, no crash
    }
}

TEST_F(JTextTest, SetColorRecoloursAtDrawAndLayoutRestoresTags) {
    makeRoleShaders();
    JText text(0);
    text.setText("a<CLRE>b");
    text.update();
    EXPECT_EQ(quadColor(text, 1), 0xFF0000C8u);
    text.setColor(0xFF00FF00);
    EXPECT_FALSE(text.isDirty());
    // Until a draw, the quads keep the colours of the last layout, the tag's red included.
    EXPECT_EQ(quadColor(text, 1), 0xFF0000C8u);
    text.draw(device);
    EXPECT_EQ(quadColor(text, 0), 0xFF00FF00u);
    // The draw writes the base colour over the tag's colour as well.
    EXPECT_EQ(quadColor(text, 1), 0xFF00FF00u);
    EXPECT_EQ(text.appliedColor(), 0xFF00FF00u);
    // Needed to get the tag colours back: setColor left the text clean, so update alone would not
    // lay it out. releasePrimitive marks it dirty.
    text.releasePrimitive();
    text.update();
    // The new layout starts from the base colour set meanwhile, and the tag is read again for the
    // second quad.
    EXPECT_EQ(quadColor(text, 0), 0xFF00FF00u);
    EXPECT_EQ(quadColor(text, 1), 0xFF0000C8u);
}

TEST_F(JTextTest, DrawHandsItsStateToThePrimitive) {
    makeRoleShaders();
    JText text(0);
    text.setText("ab");
    text.update();
    const float m[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1};
    text.setMatrix(m);
    // The values from here on differ from the defaults of JText, so one that the draw failed to
    // pass on would show up below.
    text.setBlendWord(0x00112233);
    text.setCullMode(3);
    text.setMaterialColor(0xFF0000FF);
    text.setBoldSize(2.0f);
    text.setDropShadow(true);
    clearAll();
    text.draw(device);
    const VNPrimQuads2D* prim = text.primitive();
    EXPECT_EQ(prim->getBlendMode(), 0x00112233u);
    EXPECT_EQ(prim->getCullMode(), 3);
    EXPECT_EQ(prim->getMaterialColor(), 0xFF0000FFu);
    EXPECT_TRUE(prim->dropShadow);
    EXPECT_FLOAT_EQ(prim->boldSize, 2.0f);
    // Elements 12 and 13 hold the translation, here 5 and 6.
    EXPECT_FLOAT_EQ(prim->worldMatrix[12], 5.0f);
    EXPECT_GT(drawCount(), 0u);
}

TEST_F(JTextTest, EqualTextDoesNotLayOut) {
    JText text(0);
    text.setText("ab");
    text.update();
    const VNPrimQuads2D* before = text.primitive();
    // Equal content leaves the text clean, so the next update keeps the very same primitive.
    text.setText("ab");
    EXPECT_FALSE(text.isDirty());
    text.update();
    EXPECT_EQ(text.primitive(), before);
    text.setNumber(-42);
    // The number becomes plain decimal text with its sign and, as it differs from "ab", marks the
    // text dirty.
    EXPECT_EQ(text.text(), "-42");
    EXPECT_TRUE(text.isDirty());
}

TEST_F(JTextTest, ScreenClipReleasesOffScreenTexts) {
    makeRoleShaders();
    JText text(0);
    text.setScreenClip(true);
    text.setText("ab");
    text.update();
    // A scale of 0.01 shrinks the 29 units of "ab" to about 0.29, close around the origin.
    const float inside[16] = {0.01f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    text.setMatrix(inside);
    text.draw(device);
    EXPECT_NE(text.primitive(), nullptr);
    EXPECT_FALSE(text.isDirty());

    // The same scale, but moved by 10 in x, which takes the whole text off the screen.
    const float outside[16] = {0.01f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    text.setMatrix(outside);
    text.draw(device);
    EXPECT_EQ(text.primitive(), nullptr);
    // Releasing also marks dirty, so the next update or draw can build the primitive again.
    EXPECT_TRUE(text.isDirty());
    text.update();
    EXPECT_NE(text.primitive(), nullptr);

    // The matrix still points off the screen; with clipping off the draw must keep the primitive.
    text.setScreenClip(false);
    text.draw(device);
    EXPECT_NE(text.primitive(), nullptr);
}

TEST_F(JTextTest, NumberFontUsesThePageFactor) {
    JText text(0);
    text.setNumberFont(1);  // factor 0.933, glyphs "0", "1" and "+"
    EXPECT_EQ(text.fontNumber(), 1);
    EXPECT_EQ(text.getPage(), 1);
    text.setText("10+2");
    text.update();
    // The page has no glyph for '2', so four characters leave three placements.
    ASSERT_EQ(text.placements().size(), 3u);
    // The two digits before the '+' advance 36 units together, scaled by the page factor.
    EXPECT_NEAR(text.placements()[2].x, 36.0f * 0.933f, 1e-3f);
    EXPECT_NEAR(text.getHeight(), 28.0f * 0.933f, 1e-3f);
    float pos[4];
    text.getPosition(pos);
    // The shift of 4 units up is not multiplied by the page factor.
    EXPECT_FLOAT_EQ(pos[1], -4.0f);
}

// Bit patterns, so that not-a-number and the sign of zero count.
std::uint32_t jtextBits(float f) { return std::bit_cast<std::uint32_t>(f); }

::testing::AssertionResult jtextSameVertex(const VNPrim2DVertex& a, const VNPrim2DVertex& b) {
    const float fa[] = {a.x, a.y, a.z, a.w, a.u, a.v};
    const float fb[] = {b.x, b.y, b.z, b.w, b.u, b.v};
    for (int i = 0; i < 6; ++i) {
        if (jtextBits(fa[i]) != jtextBits(fb[i])) {
            return ::testing::AssertionFailure()
                   << "field " << i << ": " << fa[i] << " vs " << fb[i];
        }
    }
    if (a.color != b.color) return ::testing::AssertionFailure() << "colour";
    return ::testing::AssertionSuccess();
}

// settings runs twice on the reused text, before its first layout and again after the draw, and
// once on the fresh one; it must therefore give the same result when repeated.
struct JTextRenewCase {
    const char* what;
    const char* before;
    const char* after;
    bool reused;  // the first primitive is large enough for the second text
    std::function<void(JText&)> settings;
};

// A text laid out again into its old primitive ends exactly as a new text with a new primitive:
// the same vertices, a zero white tail, the settings of a new primitive, the same size and bounds.
TEST_F(JTextTest, ARenewedPrimitiveEqualsANewOne) {
    makeRoleShaders();
    const auto none = [](JText&) {};
    const std::vector<JTextRenewCase> cases = {
        {"shorter", "aaaaaaaaaaaaaaa aaaa", "ab", true, none},
        {"longer, still inside", "bbbb<CR>bbbb", "bbbbbbbbbb", true, none},
        {"longer than the room", "ab", "aaaaaaaaaaaaaaa", false, none},
        {"tags and colours", "a<CLRE>bbbbbbbbbbbbbbbbbbbbbbbbbb[00ff0080]c", "<CLBL>a<CR>b", true,
         [](JText& t) {
             t.setColor(0x80112233);
             t.setAlign(1);
             t.setDepth(0.5f);
         }},
        {"wrapped, right-aligned", "bbbb bbbb bbbb bbbb bbbb bbbb", "bbbb bbbb", true,
         [](JText& t) {
             t.setLimitWidth(100.0f);
             t.setAlign(2);
             t.setFontSize(36.0f);
         }},
        {"number page", "1010101010101010101010", "10+2", true,
         [](JText& t) { t.setNumberFont(1); }},
    };
    for (const JTextRenewCase& c : cases) {
        SCOPED_TRACE(c.what);
        JText renewed(0);
        c.settings(renewed);
        renewed.setText(c.before);
        renewed.update();
        const VNPrimQuads2D* first = renewed.primitive();
        ASSERT_NE(first, nullptr);
        // A draw leaves its state on the primitive and recolours every vertex.
        const float m[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1};
        // None of these values is a default, so whatever the renewal fails to reset differs from
        // the fresh primitive below.
        renewed.setMatrix(m);
        renewed.setDropShadow(true);
        renewed.setBoldSize(1.0f);
        renewed.setBoldColor(0xFF0000FFu);
        renewed.setMaterialColor(0x80FFFFFFu);
        renewed.setBlendWord(0x00112233u);
        renewed.setCullMode(3);
        renewed.setColor(0xFF00FF00u);
        renewed.draw(device);
        // Puts the default base colour back before settings runs, because most cases do not set a
        // colour of their own.
        renewed.setColor(0xFFFFFFFFu);
        c.settings(renewed);
        renewed.setText(c.after);
        renewed.update();

        // This text is not drawn, so its primitive shows the state straight after a layout.
        JText fresh(0);
        c.settings(fresh);
        fresh.setText(c.after);
        fresh.update();

        const VNPrimQuads2D* a = renewed.primitive();
        const VNPrimQuads2D* b = fresh.primitive();
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        if (c.reused) {
            EXPECT_EQ(a, first);
            // The old primitive keeps its size, so it may have more quads than a new one would
            // get.
            EXPECT_GE(a->getQuadCount(), b->getQuadCount());
        } else {
            EXPECT_EQ(a->getQuadCount(), b->getQuadCount());
        }
        ASSERT_EQ(a->getUsedCount(), b->getUsedCount());
        // Goes over the whole capacity of the reused primitive. Vertices past the end of the
        // smaller fresh one must be zero with white colour, so that nothing of the longer old text
        // remains.
        for (std::uint32_t v = 0; v < a->getCapacity(); ++v) {
            VNPrim2DVertex expected{};
            expected.color = 0xFFFFFFFFu;
            if (v < b->getCapacity()) expected = b->region()->vertices()[v];
            EXPECT_TRUE(jtextSameVertex(a->region()->vertices()[v], expected)) << "vertex " << v;
        }
        EXPECT_EQ(a->getTexture(), b->getTexture());
        EXPECT_EQ(a->dropShadow, b->dropShadow);
        EXPECT_EQ(a->boldSize, b->boldSize);
        EXPECT_EQ(a->getBoldColor(), b->getBoldColor());
        EXPECT_EQ(a->getMaterialColor(), b->getMaterialColor());
        EXPECT_EQ(a->getBlendMode(), b->getBlendMode());
        EXPECT_EQ(a->getCullMode(), b->getCullMode());
        EXPECT_EQ(a->magFilter, b->magFilter);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(a->worldMatrix[i], b->worldMatrix[i]) << i;
        EXPECT_EQ(jtextBits(renewed.getWidth()), jtextBits(fresh.getWidth()));
        EXPECT_EQ(jtextBits(renewed.getHeight()), jtextBits(fresh.getHeight()));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(jtextBits(renewed.boundsPosition()[i]), jtextBits(fresh.boundsPosition()[i]));
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(jtextBits(renewed.boundsSize()[i]), jtextBits(fresh.boundsSize()[i]));
        // The draw had set this to 0xFF00FF00; the new layout has to replace it.
        EXPECT_EQ(renewed.appliedColor(), fresh.appliedColor());
    }
}

// A text's quads are written in one pass; every vertex (the joins included) and the used count
// are those the separate position, texture-coordinate and colour setters leave, quads with and
// without texture coordinates mixed.
TEST_F(JTextTest, OnePassQuadsEqualTheSeparateSetters) {
    constexpr std::uint32_t kQuads = 24;
    VNPrimQuads2D fused(kQuads, nullptr), separate(kQuads, nullptr);
    ASSERT_EQ(fused.getQuadCount(), kQuads);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-500.0f, 500.0f);
    // Fills quads 0 to 19 and leaves the last four untouched, which is why the used count below is
    // 20 x 6 = 120.
    for (std::uint32_t n = 0; n + 4 < kQuads; ++n) {
        const float x = value(random), y = value(random), z = value(random);
        const float w = value(random) / 7.0f, h = value(random) / 3.0f;
        const float uv[4] = {value(random), value(random), value(random), value(random)};
        // About one quad in three goes without texture coordinates; for setQuad that is a null
        // pointer, for the separate setters a call left out.
        const bool textured = random() % 3 != 0;
        const auto color = static_cast<std::uint32_t>(random());
        fused.setQuad(n, x, y, z, w, h, textured ? uv : nullptr, color);
        separate.setQuadPosSize(n, x, y, z, w, h);
        if (textured) separate.setQuadUV(n, uv[0], uv[1], uv[2], uv[3]);
        separate.setQuadColor(n, color);
    }
    // The quads run from 0 to 23, so 24 is the first index outside; the used count must not move.
    fused.setQuad(kQuads, 1, 2, 3, 4, 5, nullptr, 0);  // beyond the quads: ignored
    ASSERT_EQ(fused.getUsedCount(), separate.getUsedCount());
    ASSERT_EQ(fused.getUsedCount(), (kQuads - 4) * 6);
    // Covers the unwritten quads too, so a write past the intended quad would be noticed.
    for (std::uint32_t v = 0; v < fused.getCapacity(); ++v) {
        EXPECT_TRUE(
            jtextSameVertex(fused.region()->vertices()[v], separate.region()->vertices()[v]))
            << "vertex " << v;
    }
}

struct JTextExtentCase {
    const char* what;
    const char* text;
    std::function<void(JText&)> settings;
};

// Width, height and bounds come from the placement walk; they equal what walks over the
// primitive's vertices find (the size from 0 and the largest float with std::max and
// std::min, the bounds from vertex 0 on), bit for bit, also for corners that are not numbers.
TEST_F(JTextTest, SizeAndBoundsEqualWalksOverTheVertices) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<JTextExtentCase> cases = {
        {"plain", "ab<CR>bbbA", [](JText&) {}},
        {"centred, deep, spaced", "bbbb bbbb<CR>a",
         [](JText& t) {
             t.setAlign(1);
             t.setDepth(0.25f);
             t.setLineSpace(10.0f);
         }},
        {"right: every corner left of 0", "A", [](JText& t) { t.setAlign(2); }},
        {"scaled and narrowed", "bbbb bbbb bbbb",
         [](JText& t) {
             t.setFontSize(48.0f);
             t.setWidthScale(0.5f);
             t.setLimitWidth(100.0f);
         }},
        {"mirrored", "abA", [](JText& t) { t.setWidthScale(-1.0f); }},
        {"word space not a number, first corner too", "ab b",
         [nan](JText& t) {
             t.setAlign(2);
             t.setWordSpace(nan);
         }},
        {"word space not a number, later corners", "ab b",
         [nan](JText& t) { t.setWordSpace(nan); }},
        {"infinite width", "ab", [inf](JText& t) { t.setWidthScale(inf); }},
        {"negative size", "ab<CR>a", [](JText& t) { t.setFontSize(-24.0f); }},
        {"number page", "10+2", [](JText& t) { t.setNumberFont(1); }},
    };
    for (const JTextExtentCase& c : cases) {
        SCOPED_TRACE(c.what);
        JText text(0);
        c.settings(text);
        text.setText(c.text);
        text.update();
        const VNPrimQuads2D* prim = text.primitive();
        ASSERT_NE(prim, nullptr);
        // The maximum starts at 0, not at the first corner. A text wholly left of 0 is therefore
        // measured up to 0: corners at -20 and -5 give a width of 20, not 15.
        float maxX = 0.0f, maxY = 0.0f;
        float minX = 3.4028235e38f, minY = 3.4028235e38f;
        // Only used vertices count; the zeroed spare ones would pull the minimum to 0 for a text
        // that starts at 5.
        for (std::uint32_t v = 0; v < prim->getUsedCount(); ++v) {
            float p[4];
            prim->getVertexPosition(v, p);
            // The order of the arguments matters: std::max and std::min return the first one when
            // a comparison with not-a-number fails, so such a corner is passed over.
            maxX = std::max(maxX, p[0]);
            maxY = std::max(maxY, p[1]);
            minX = std::min(minX, p[0]);
            minY = std::min(minY, p[1]);
        }
        float position[4], size[2];
        // Unlike the size, the bounds begin with vertex 0. If that corner is not a number, no
        // later comparison replaces it, so size and bounds need separate checks.
        prim->getBounds(position, size);
        // Compared as bits because a plain comparison would call two equal not-a-number results
        // different.
        EXPECT_EQ(jtextBits(text.getWidth()), jtextBits(maxX - minX)) << text.getWidth();
        EXPECT_EQ(jtextBits(text.getHeight()), jtextBits(maxY - minY)) << text.getHeight();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(jtextBits(text.boundsPosition()[i]), jtextBits(position[i])) << i;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(jtextBits(text.boundsSize()[i]), jtextBits(size[i])) << i;
    }
}

// iconv's own conversion of a whole text from code page 932 to UTF-8, the reference of the
// layout's table: the bytes, or nothing when iconv refuses the text.
class JTextCpIconv {
public:
    // iconv_open reports failure as -1, not null; tests must check ok() before they convert.
    JTextCpIconv() : m_cd(iconv_open("UTF-8", "CP932")) {}
    ~JTextCpIconv() {
        if (ok()) iconv_close(m_cd);
    }
    // The object owns the descriptor, and a copy would close it a second time.
    JTextCpIconv(const JTextCpIconv&) = delete;
    JTextCpIconv& operator=(const JTextCpIconv&) = delete;
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    std::optional<std::string> convert(const std::string& in) {
        // Null buffers put the descriptor back into its initial state, so a text refused before
        // cannot affect this one.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        // Four bytes for each source byte and 16 spare exceed the three a code page 932 byte can
        // need, so the conversion does not fail for lack of room.
        std::string out(in.size() * 4 + 16, '\0');
        // iconv takes a pointer to non-const input but does not write through it.
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char* dst = out.data();
        std::size_t dstLeft = out.size();
        // An invalid or cut-off character gives -1. Only after a full conversion does the last
        // call flush what iconv may still hold.
        if (iconv(m_cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1) ||
            srcLeft != 0 ||
            iconv(m_cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<std::size_t>(-1)) {
            return std::nullopt;
        }
        // dstLeft is the unused room, so the difference is the number of bytes written.
        out.resize(out.size() - dstLeft);
        return out;
    }

private:
    iconv_t m_cd;
};

// The layout's conversion of a text: empty when iconv refuses it.
::testing::AssertionResult jtextCpMatchesIconv(JTextCpIconv& reference, const std::string& in,
                                               std::string& out) {
    // The conversion stops at the first zero byte while iconv takes the whole string, so test
    // inputs must not contain a zero.
    jtextShiftJisToUtf8(in.c_str(), out);
    const std::string expected = reference.convert(in).value_or(std::string());
    if (out == expected) return ::testing::AssertionSuccess();
    std::string hex;
    // The bytes are printed as decimal numbers separated by spaces.
    for (unsigned char c : in) hex += std::to_string(c) + " ";
    return ::testing::AssertionFailure()
           << "input " << hex << ": " << out.size() << " bytes, " << expected.size() << " expected";
}

// Every byte alone and every pair of bytes (a character of two bytes, two characters, a
// character and a cut-off lead byte, bytes iconv refuses), into a string that held a longer
// text before.
TEST(JTextCodePage, EveryByteAndPairConvertsAsIconv) {
    JTextCpIconv reference;
    ASSERT_TRUE(reference.ok());
    std::string out(600, 'x');
    std::size_t refused = 0, pairs = 0;
    // Starts at 1, as a zero byte would end the text.
    for (unsigned first = 1; first < 256; ++first) {
        const std::string one(1, static_cast<char>(first));
        ASSERT_TRUE(jtextCpMatchesIconv(reference, one, out));
        for (unsigned second = 1; second < 256; ++second) {
            const std::string two = one + static_cast<char>(second);
            ASSERT_TRUE(jtextCpMatchesIconv(reference, two, out));
            refused += out.empty() ? 1 : 0;
            // Counts inputs whose first byte means nothing alone but which convert as a pair.
            pairs += out.size() >= 2 && reference.convert(one) == std::nullopt ? 1 : 0;
        }
    }
    // All three answers occur in numbers: refusals, two-byte characters, two characters.
    EXPECT_GT(refused, 5000u);
    EXPECT_GT(pairs, 7000u);
    // Of the 65025 inputs, what is neither refused nor such a pair starts with a byte that is a
    // character by itself.
    EXPECT_GT(255u * 255u - refused - pairs, 10000u);
}

// Long texts of random characters, now and then a random byte that may break the text; and
// the same answer as the program's general conversion.
TEST(JTextCodePage, MixedTextsConvertAsIconv) {
    JTextCpIconv reference;
    ASSERT_TRUE(reference.ok());
    std::vector<std::string> characters;
    for (unsigned first = 1; first < 256; ++first) {
        const std::string one(1, static_cast<char>(first));
        // A byte that converts alone is taken as a character and not tried as the start of a pair.
        if (reference.convert(one)) {
            characters.push_back(one);
            continue;
        }
        for (unsigned second = 1; second < 256; ++second) {
            const std::string two = one + static_cast<char>(second);
            if (reference.convert(two)) characters.push_back(two);
        }
    }
    // Also keeps the modulo by the list's size below from dividing by zero.
    ASSERT_GT(characters.size(), 7000u);
    std::mt19937 random(64);
    std::string out;
    std::size_t valid = 0;
    for (int n = 0; n < 400; ++n) {
        std::string text;
        const int length = static_cast<int>(random() % 300);
        for (int k = 0; k < length; ++k) {
            // With about 150 characters a text, a one in 500 chance breaks some texts and leaves
            // many whole. The stray byte is 1 to 255, so it does not end the text early.
            if (random() % 500 == 0) {
                text += static_cast<char>(1 + random() % 255);
            } else {
                text += characters[random() % characters.size()];
            }
        }
        ASSERT_TRUE(jtextCpMatchesIconv(reference, text, out));
        // Checks the promise of the header as well: the table gives the same answer as
        // shiftJisToUtf8, refusals included.
        EXPECT_EQ(out, shiftJisToUtf8(text.c_str()));
        valid += out.empty() ? 0 : 1;
    }
    EXPECT_GT(valid, 100u);
    // At least two of the 400 texts must come out empty, so the run does not consist of
    // convertible texts alone.
    EXPECT_LT(valid, 399u);
    // out may still hold the last text here; null input has to clear it.
    jtextShiftJisToUtf8(nullptr, out);
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace vantor
