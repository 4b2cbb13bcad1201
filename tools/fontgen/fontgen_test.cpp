// Tests of the generated font data: the glyph tables compiled into the UI library and the two
// textures the generator writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/device/graphics_device.h"
#include "system/mgfx/streams.h"
#include "ui/text/font_tables.h"

namespace {

using vantor::JFontTables;
using vantor::JGlyph;

// Scans the main font's records in order and returns a pointer into the table, or nullptr when the
// code is absent; the tests rely on both outcomes. A code is the character's UTF-8 bytes read as
// one big-endian number: U+3042 encodes as E3 81 82, so it is looked up as 0xE38182.
const JGlyph* fontgenFind(const JFontTables& t, std::uint32_t code) {
    for (std::uint32_t i = 0; i < t.fonts[0].glyphCount; ++i) {
        if (t.mainGlyphs[i].code == code) return &t.mainGlyphs[i];
    }
    return nullptr;
}

// Marks every cell on a texel map; a cell outside the texture or over another fails.
::testing::AssertionResult fontgenCellsApart(const JGlyph* glyphs, std::uint32_t count,
                                             std::uint32_t width, std::uint32_t height,
                                             std::vector<std::uint8_t>* used) {
    for (std::uint32_t i = 0; i < count; ++i) {
        const JGlyph& g = glyphs[i];
        // This has to come before the marking loops, which index the map without a check: a cell
        // past the right edge would otherwise mark texels of the next row, and one past the bottom
        // would write beyond the vector. The far edges are exclusive, so a cell may end exactly at
        // the width or height.
        if (std::uint32_t{g.x} + g.width > width || std::uint32_t{g.y} + g.height > height) {
            return ::testing::AssertionFailure()
                   << "cell of 0x" << std::hex << g.code << " outside";
        }
        // A cell of zero width or height marks nothing, so empty glyphs can share a position
        // without counting as an overlap.
        for (std::uint32_t y = g.y; y < std::uint32_t{g.y} + g.height; ++y) {
            for (std::uint32_t x = g.x; x < std::uint32_t{g.x} + g.width; ++x) {
                // The map needs width * height elements, zeroed before the first call. Marks stay
                // after the call, so passing the same map again also tests later cells against
                // earlier ones.
                std::uint8_t& texel = (*used)[static_cast<std::size_t>(y) * width + x];
                if (texel != 0) {
                    return ::testing::AssertionFailure()
                           << "cell of 0x" << std::hex << g.code << " overlaps another";
                }
                texel = 1;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(FontgenTables, MainTableIsSortedUniqueAndItsCellsApartInsideTheTexture) {
    const JFontTables& t = vantor::generatedFontTables();
    EXPECT_STREQ(t.fonts[0].textureFile, "MainFontHD720_0.v9t");
    EXPECT_EQ(t.fonts[0].textureWidth, 2048u);
    EXPECT_EQ(t.fonts[0].textureHeight, 2048u);
    const std::uint32_t n = t.fonts[0].glyphCount;
    // Stops the test on a short table, since the loops below would pass without checking anything
    // if it were empty.
    ASSERT_GT(n, 3000u);
    for (std::uint32_t i = 1; i < n; ++i) {
        // Strictly less covers both claims at once: an equal neighbour is a duplicate and a
        // smaller one is out of order.
        ASSERT_LT(t.mainGlyphs[i - 1].code, t.mainGlyphs[i].code) << "at record " << i;
    }
    for (std::uint32_t i = 0; i < n; ++i) ASSERT_EQ(t.mainGlyphs[i].lineBreak, 0);
    std::vector<std::uint8_t> used(2048u * 2048u, 0);
    EXPECT_TRUE(fontgenCellsApart(t.mainGlyphs, n, 2048, 2048, &used));
}

TEST(FontgenTables, IconsBlackSquareAndSampleCharacters) {
    const JFontTables& t = vantor::generatedFontTables();
    // The icons take the 30 codes 0xD090 to 0xD0AD, laid side by side along the texture's top
    // edge. The last one starts at x = 29 * 34 = 986 and ends at 1020.
    for (std::uint32_t i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        const JGlyph* g = fontgenFind(t, 0xD090 + i);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->x, i * 34);
        EXPECT_EQ(g->y, 0);
        EXPECT_EQ(g->width, 34);
        EXPECT_EQ(g->height, 34);
        // A 34-pixel cell drawn from -1 with an advance of 32 reaches one pixel past the advance
        // on both sides.
        EXPECT_EQ(g->offsetX, -1);
        EXPECT_EQ(g->offsetY, 3);
        EXPECT_EQ(g->advance, 32);
    }
    // 0xD0AE is 0xD090 + 30, the first code after the icons.
    EXPECT_EQ(fontgenFind(t, 0xD0AE), nullptr);    // the rest of the Cyrillic row is left out
    EXPECT_EQ(fontgenFind(t, 0xE282AC), nullptr);  // U+20AC is not in the code page rows
    struct Sample {
        std::uint32_t code;
        bool proportional;  // advances less than 24
    };
    const Sample samples[] = {
        {0x41, true},       // "A"
        {0x61, true},       // "a"
        {0x20, true},       // space
        {0xEFBDB1, true},   // half-width katakana A
        {0xE296A0, false},  // U+25A0
        {0xE38182, false},  // U+3042
        {0xE4BA9C, false},  // U+4E9C, the first level-1 kanji
        {0xE291A0, false},  // U+2460, circled one
        {0xEFBCA1, false},  // full-width "A"
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.code);
        const JGlyph* g = fontgenFind(t, s.code);
        ASSERT_NE(g, nullptr);
        if (s.proportional) {
            // The space is among these samples, so it too must move the pen although it shows
            // nothing.
            EXPECT_GT(g->advance, 0);
            EXPECT_LT(g->advance, 24);
        } else {
            EXPECT_EQ(g->advance, 24);
            EXPECT_GE(g->offsetY, 3);  // a full-width cell sits a few pixels below the line top
            EXPECT_LE(g->offsetY + g->height, 33);
        }
    }
    // Control codes have records of their own, so a lookup succeeds, but they take up no room. The
    // loop stops before 0x20, whose advance must be above zero.
    for (std::uint32_t c = 0; c < 0x20; ++c) {
        const JGlyph* g = fontgenFind(t, c);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->width, 0);
        EXPECT_EQ(g->advance, 0);
    }
}

TEST(FontgenTables, NumberPagesHaveTheirNamesFactorsAndSixteenCells) {
    const JFontTables& t = vantor::generatedFontTables();
    struct Page {
        const char* name;
        float factor;
    };
    // Compared with the table by index, so the order matters as much as the names.
    const Page expected[] = {
        {"Z64_NUMBER01_48PX", 1.0f},
        {"Z64_NUMBER01_46PX", 0.933f},
        {"Z64_NUMBER01_42PX", 1.0f},
        {"Z64_NUMBER01_40PX", 0.923f},
        {"Z64_NUMBER01_36PX", 1.0f},
        {"Z64_NUMBER01_34PX", 0.909f},
        {"Z64_MONEY01", 1.0f},
        {"Z64_MONEY02", 0.909f},
        {"Z64_ITEM01", 1.0f},
        {"Z64_NUMBER01_30PX", 1.0f},
        {"Z64_GAGE01", 1.0f},
        {"Z64_BATTLE_ST_HP", 1.0f},
        {"Z64_BATTLE_ST_MP", 1.0f},
        {"Z64_BATTLE_HP", 1.0f},
        {"Z64_BATTLE_MP", 1.0f},
        {"Z64_BURST01", 1.0f},
        {"Z64_CHAIN_MAXDAMAGE", 1.0f},
        {"Z64_LV01", 1.0f},
        {"Z64_BATTLE_MONSTER_LV", 1.0f},
        {"Z64_WEEK_COUNT", 1.0f},
        {"STATUS_RECOVERY", 1.0f},
        {"FIELD_EVENTGAUGE", 1.0f},
        {"REQUEST_TAKE", 1.0f},
        {"REQUEST_OK", 1.0f},
        {"STATUS_GROW", 1.0f},
        {"MIX_COSTLV", 1.0f},
        {"MIX_CHAIN", 1.0f},
    };
    EXPECT_STREQ(t.fonts[1].textureFile, "SubFont_hd720.v9t");
    EXPECT_EQ(t.fonts[1].textureWidth, 512u);
    EXPECT_EQ(t.fonts[1].textureHeight, 1024u);
    // Fatal, because the loop below indexes 27 pages whatever the table holds.
    ASSERT_EQ(t.pageCount, 27u);
    std::vector<std::uint8_t> used(512u * 1024u, 0);
    // The string's terminator is a 17th element, which the loop over 16 cells leaves out.
    const char chars[] = "0123456789+-/*:%";
    std::uint32_t pageY = 0;
    for (std::uint32_t p = 0; p < 27; ++p) {
        SCOPED_TRACE(p);
        const vantor::JNumberPage& page = t.pages[p];
        EXPECT_STREQ(page.name, expected[p].name);
        // An exact float comparison: the table must hold the same float value as the literal here.
        EXPECT_EQ(page.sizeFactor, expected[p].factor);
        ASSERT_EQ(page.glyphCount, 16u);
        for (std::uint32_t i = 0; i < 16; ++i) {
            const JGlyph& g = page.glyphs[i];
            EXPECT_EQ(g.code, static_cast<std::uint32_t>(chars[i]));
            EXPECT_EQ(g.offsetX, 0);
            EXPECT_EQ(g.offsetY, 0);
            // The characters of a number stand edge to edge, with no spacing beyond the cell
            // itself.
            EXPECT_EQ(g.advance, g.width);
            EXPECT_EQ(g.height, page.glyphs[0].height);
            EXPECT_EQ(g.y, page.glyphs[0].y);
        }
        // One page per row, in page order; bigger pixel sizes give taller rows.
        EXPECT_GE(page.glyphs[0].y, pageY);
        // The bottom of this row becomes the least y allowed for the next page; gaps between rows
        // are accepted.
        pageY = page.glyphs[0].y + page.glyphs[0].height;
        // One map serves all 27 pages, so a cell running into another page's row fails too.
        EXPECT_TRUE(fontgenCellsApart(page.glyphs, 16, 512, 1024, &used));
    }
    EXPECT_GT(t.pages[0].glyphs[0].height, t.pages[9].glyphs[0].height);   // 48 over 30 pixels
    EXPECT_GT(t.pages[9].glyphs[0].height, t.pages[10].glyphs[0].height);  // 30 over 28
}

// A file that cannot be opened gives an empty vector instead of an error; the caller's size check
// then fails.
std::vector<std::uint8_t> fontgenReadFile(const std::string& name) {
    std::ifstream in(std::filesystem::path(Z64_FONTGEN_TEXTURES) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Supplies the `device` that loads the textures, under a suite name of its own.
class FontgenTextureTest : public mgfx::testing::DeviceTest {};

TEST_F(FontgenTextureTest, TexturesLoadWithTheSizesOfTheFontTable) {
    const JFontTables& t = vantor::generatedFontTables();
    for (int font = 0; font < 2; ++font) {
        const vantor::JFontInfo& info = t.fonts[font];
        SCOPED_TRACE(info.textureFile);
        std::vector<std::uint8_t> bytes = fontgenReadFile(info.textureFile);
        const std::size_t texels = std::size_t{info.textureWidth} * info.textureHeight;
        // Four bytes per texel plus at least something in front of them: 2048 * 2048 * 4 =
        // 16777216 for the main font. It also keeps the pointer taken back from the file's end
        // inside the buffer.
        ASSERT_GT(bytes.size(), texels * 4);
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        mgfx::CDX9TexContext* context = device->loadTexture(&stream, 0, 0x7FFFFFFF);
        ASSERT_NE(context, nullptr);
        // Guards the access to the first texture below.
        ASSERT_EQ(context->m_count, 1u);
        const mgfx::S_DX9_GD_TEXTURE& record = *context->m_textures[0];
        EXPECT_EQ(record.width, info.textureWidth);
        EXPECT_EQ(record.height, info.textureHeight);
        // With a single level, the texel data is one block whose size follows from the width and
        // height alone.
        EXPECT_EQ(record.levelCount(), 1u);
        // `record` refers to a texture reached through the context, so its checks come before this
        // release.
        EXPECT_EQ(context->release(), 0);

        // The level data closes the file: bytes blue, green, red, alpha per texel.
        const std::uint8_t* texel = bytes.data() + bytes.size() - texels * 4;
        // Sums the alpha bytes of a cell. The sum cannot overflow 32 bits: even the whole main
        // texture at full alpha gives 4194304 * 255 = 1069547520.
        auto alphaIn = [&](const JGlyph& g) {
            std::uint32_t sum = 0;
            for (std::uint32_t y = g.y; y < std::uint32_t{g.y} + g.height; ++y) {
                for (std::uint32_t x = g.x; x < std::uint32_t{g.x} + g.width; ++x) {
                    // In the main font, the texel at x = 2, y = 1 has its alpha at (1 * 2048 + 2)
                    // * 4 + 3 = 8203.
                    sum += texel[(std::size_t{y} * info.textureWidth + x) * 4 + 3];
                }
            }
            return sum;
        };
        if (font == 0) {
            const JGlyph* square = fontgenFind(t, 0xE296A0);
            ASSERT_NE(square, nullptr);
            // The threshold equals 200 fully opaque texels, 51000 in total.
            EXPECT_GT(alphaIn(*square), 255u * 200u);  // mostly covered
            // Main font texels are white; the icons differ from one another.
            std::size_t coloured = 0;
            for (std::size_t i = 0; i < texels * 4; i += 4) {
                // The AND of the three colour bytes is 255 only when each of them is 255.
                // Transparent texels count as well, and counting first gives one failure rather
                // than one for each texel.
                coloured += (texel[i] & texel[i + 1] & texel[i + 2]) != 255 ? 1 : 0;
            }
            EXPECT_EQ(coloured, 0u);
            // Compares each of the 435 pairs once, row by row over 34 * 4 = 136 bytes, and leaves
            // a pair at its first differing row. As the colours are white throughout, only alpha
            // can tell two icons apart.
            for (std::uint32_t a = 0; a < 30; ++a) {
                for (std::uint32_t b = a + 1; b < 30; ++b) {
                    bool same = true;
                    for (std::uint32_t y = 0; y < 34 && same; ++y) {
                        same =
                            std::memcmp(texel + (y * info.textureWidth + a * 34) * 4,
                                        texel + (y * info.textureWidth + b * 34) * 4, 34 * 4) == 0;
                    }
                    EXPECT_FALSE(same) << "icons " << a << " and " << b;
                }
            }
        } else {
            // Every number cell holds its character.
            for (std::uint32_t p = 0; p < t.pageCount; ++p) {
                for (std::uint32_t i = 0; i < t.pages[p].glyphCount; ++i) {
                    // One texel with some alpha is enough, so thin characters such as the minus
                    // pass, while a blank cell fails and is named by page and glyph.
                    EXPECT_GT(alphaIn(t.pages[p].glyphs[i]), 0u) << "page " << p << " glyph " << i;
                }
            }
        }
    }
}

}  // namespace
