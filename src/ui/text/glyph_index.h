// A hash index over a main-font glyph table: the record of a code in about one probe instead
// of a bisection. The index answers exactly as a search of the sorted, unique table does.
#pragma once

#include <cstdint>

#include "ui/text/font_tables.h"

namespace vantor {

class JGlyphIndex {
public:
    static constexpr std::uint32_t kSlots = 8192;
    // Tables of more records than this get no index.
    static constexpr std::uint32_t kMaxRecords = kSlots / 4 * 3;

    // Indexes count records (the table must outlive the index); false, leaving the index
    // empty, for more than kMaxRecords.
    bool build(const JGlyph* glyphs, std::uint32_t count);
    // The record of code, or null.
    const JGlyph* find(std::uint32_t code) const {
        for (std::uint32_t slot = slotOf(code);; slot = (slot + 1) & (kSlots - 1)) {
            const std::uint32_t entry = m_slots[slot];
            if (entry == 0) return nullptr;
            const JGlyph* glyph = m_glyphs + (entry - 1);
            if (glyph->code == code) return glyph;
        }
    }

private:
    static std::uint32_t slotOf(std::uint32_t code) { return (code * 0x9E3779B1u) >> 19; }

    const JGlyph* m_glyphs = nullptr;
    std::uint16_t m_slots[kSlots] = {};  // record index + 1; 0 empty
};
static_assert(JGlyphIndex::kSlots == 1u << (32 - 19));

// The index of the generated main-font table, built at the first call (from any thread);
// null when the table is too large for one.
const JGlyphIndex* generatedMainGlyphIndex();

}  // namespace vantor
