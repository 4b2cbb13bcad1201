// The glyph hash index and the one over the generated main-font table.
#include "ui/text/glyph_index.h"

namespace vantor {

// Hashes each code to a slot and steps to the next free one. Slots hold index plus one, and the
// cap of 6144 records leaves at least 2048 slots empty, which ends the search for an absent code.
bool JGlyphIndex::build(const JGlyph* glyphs, std::uint32_t count) {
    m_glyphs = glyphs;
    // Clearing comes first, so a refused table finds nothing.
    for (std::uint16_t& slot : m_slots) slot = 0;
    if (count > kMaxRecords || glyphs == nullptr) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t slot = slotOf(glyphs[i].code);
        while (m_slots[slot] != 0) slot = (slot + 1) & (kSlots - 1);
        m_slots[slot] = static_cast<std::uint16_t>(i + 1);
    }
    return true;
}

const JGlyphIndex* generatedMainGlyphIndex() {
    static JGlyphIndex index;
    static const bool built = [] {
        const JFontTables& tables = generatedFontTables();
        return index.build(tables.mainGlyphs, tables.fonts[0].glyphCount);
    }();
    return built ? &index : nullptr;
}

}  // namespace vantor
