// The glyph hash index: the generated main-font table found through it exactly as by a search
// of the sorted table, small tables, colliding codes and the size limit.
#include "ui/text/glyph_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/text/font_manager.h"
#include "ui/text/font_test_support.h"

namespace vantor {
namespace {

// The record of code by a search of the sorted table, or null.
const JGlyph* glyphIndexSearch(const JGlyph* glyphs, std::uint32_t count, std::uint32_t code) {
    const JGlyph* end = glyphs + count;
    const JGlyph* at = std::lower_bound(
        glyphs, end, code, [](const JGlyph& g, std::uint32_t c) { return g.code < c; });
    return at != end && at->code == code ? at : nullptr;
}

// Every record's code and its neighbours, and codes past both ends.
std::vector<std::uint32_t> glyphIndexProbes(const JGlyph* glyphs, std::uint32_t count) {
    std::vector<std::uint32_t> codes = {0u, 1u, 0x7Fu, 0xFFFFFFFFu, 0xE38182u, 0xEFBFBFu};
    for (std::uint32_t i = 0; i < count; ++i) {
        codes.push_back(glyphs[i].code);
        codes.push_back(glyphs[i].code + 1);
        codes.push_back(glyphs[i].code - 1);
    }
    return codes;
}

TEST(GlyphIndex, GeneratedTableAnswersAsItsSearch) {
    setFontTables(nullptr);
    const JFontTables& tables = generatedFontTables();
    const JGlyph* glyphs = tables.mainGlyphs;
    const std::uint32_t count = tables.fonts[0].glyphCount;
    ASSERT_NE(generatedMainGlyphIndex(), nullptr) << "the generated table outgrew the index";
    std::uint32_t found = 0;
    for (std::uint32_t code : glyphIndexProbes(glyphs, count)) {
        const JGlyph* expected = glyphIndexSearch(glyphs, count, code);
        found += expected ? 1 : 0;
        ASSERT_EQ(generatedMainGlyphIndex()->find(code), expected) << std::hex << code;
        ASSERT_EQ(JFontManager::findGlyph(code, 0, -1), expected) << std::hex << code;
    }
    EXPECT_GE(found, count);
}

TEST(GlyphIndex, SmallTablesCollisionsAndTheLimit) {
    auto index = std::make_unique<JGlyphIndex>();
    const auto& synth = font_test::kSynthMainGlyphs;
    const auto synthCount = static_cast<std::uint32_t>(synth.size());
    ASSERT_TRUE(index->build(synth.data(), synthCount));
    for (std::uint32_t code : glyphIndexProbes(synth.data(), synthCount))
        EXPECT_EQ(index->find(code), glyphIndexSearch(synth.data(), synthCount, code))
            << std::hex << code;

    // A full table of codes spaced by the slot count (which a plain modulo would pile into one
    // slot) is still found record by record.
    std::vector<JGlyph> many(JGlyphIndex::kMaxRecords);
    for (std::uint32_t i = 0; i < many.size(); ++i) many[i].code = i * JGlyphIndex::kSlots;
    ASSERT_TRUE(index->build(many.data(), static_cast<std::uint32_t>(many.size())));
    for (std::uint32_t i = 0; i < many.size(); ++i) EXPECT_EQ(index->find(many[i].code), &many[i]);
    EXPECT_EQ(index->find(7), nullptr);

    // One record more than the limit: no index, nothing found.
    many.push_back({static_cast<std::uint32_t>(many.size()) * JGlyphIndex::kSlots});
    EXPECT_FALSE(index->build(many.data(), static_cast<std::uint32_t>(many.size())));
    EXPECT_EQ(index->find(0), nullptr);
    EXPECT_TRUE(index->build(many.data(), 0));
    EXPECT_EQ(index->find(0), nullptr);
}

}  // namespace
}  // namespace vantor
