// Fuzz target of text layout: arbitrary bytes as a code page 932 text laid out with mark-up on,
// over the ASCII test tables and without a graphics device, in the main font with wrapping and
// each alignment and on a number page. Every placement names a glyph of the list, lines never
// go back, the last line index bounds them, and a primitive exists exactly when something is
// placed.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_decode.h"
#include "testing/fuzz_support.h"
#include "ui/text/jtext.h"
#include "ui/text/jtext_test_support.h"

namespace z64fuzz_jtext_layout {

namespace {

constexpr std::size_t kJTextFuzzMaxInput = 1 << 14;

using z64test::fuzzCheck;

void jtextFuzzInstallTables() {
    static const bool installed = [] {
        vantor::setFontTables(&vantor::jtext_test::kAsciiFontTables);
        return true;
    }();
    (void)installed;
}

void jtextFuzzCheck(vantor::JText& text) {
    text.update();
    const auto& placements = text.placements();
    fuzzCheck(placements.size() == text.placementCount());
    fuzzCheck(placements.size() <= text.glyphs().size());
    fuzzCheck((text.primitive() != nullptr) == !placements.empty());
    std::uint32_t line = 0;
    for (const vantor::JGlyphPlacement& p : placements) {
        fuzzCheck(p.glyphIndex < text.glyphs().size());
        fuzzCheck(text.glyphs()[p.glyphIndex]->lineBreak == 0);
        fuzzCheck(p.line >= line);
        line = p.line;
        fuzzCheck(p.line <= text.lastLineIndex());
    }
    if (placements.empty()) fuzzCheck(text.getWidth() == vantor::JText::kEmptySize);
    text.reposition();
    fuzzCheck(!text.isDirty());
}

}  // namespace

bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    jtextFuzzInstallTables();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    vantor::JText text(0);
    text.setLimitWidth(100.0f);
    text.setText(bytes.c_str());
    text.update();
    out.clear();
    for (const vantor::JGlyphPlacement& p : text.placements()) {
        char line[48];
        std::snprintf(line, sizeof line, "%X %u %08X\n", static_cast<unsigned>(p.code),
                      static_cast<unsigned>(p.line), static_cast<unsigned>(p.color));
        out.insert(out.end(), line, line + std::strlen(line));
    }
    return true;
}

extern "C" int Z64_FUZZ_ENTRY(jtext_layout)(const std::uint8_t* data, std::size_t size) {
    if (size > kJTextFuzzMaxInput) return 0;
    jtextFuzzInstallTables();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (std::int32_t align = 0; align < 3; ++align) {
        vantor::JText text(0);
        text.setAlign(align);
        text.setLimitWidth(align == 0 ? 100.0f : 0.0f);
        if (align == 2) text.setLineCharLength(3);
        text.setText(bytes.c_str());
        jtextFuzzCheck(text);
    }
    vantor::JText numbers(0);
    numbers.setNumberFont(1);
    numbers.setText(bytes.c_str());
    jtextFuzzCheck(numbers);
    return 0;
}

}  // namespace z64fuzz_jtext_layout
