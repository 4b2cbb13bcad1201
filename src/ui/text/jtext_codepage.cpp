// The code page 932 table of text layout and the one-pass conversion over it.
#include "ui/text/jtext_codepage.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "app/memory/text.h"

namespace vantor {
namespace {

// An entry: the UTF-8 bytes of the character in bits 0-23 (first byte lowest) and their count
// in bits 24-31; or one of the kinds below. Characters whose UTF-8 is longer than three bytes
// are left to the general conversion.
constexpr std::uint32_t kCpInvalid = 0;            // a byte or pair the conversion refuses
constexpr std::uint32_t kCpLead = 0xFEu << 24;     // starts a pair: row in bits 0-23
constexpr std::uint32_t kCpGeneral = 0xFFu << 24;  // convert through shiftJisToUtf8
constexpr std::uint32_t kCpKindShift = 24;
constexpr std::size_t kCpRow = 256;
static_assert(std::endian::native == std::endian::little);

std::uint32_t cpEntryOf(const std::string& utf8) {
    if (utf8.empty()) return kCpInvalid;
    if (utf8.size() > 3) return kCpGeneral;
    std::uint32_t entry = static_cast<std::uint32_t>(utf8.size()) << kCpKindShift;
    for (std::size_t i = 0; i < utf8.size(); ++i)
        entry |= static_cast<std::uint32_t>(static_cast<unsigned char>(utf8[i])) << (8 * i);
    return entry;
}

// 256 entries by first byte, then a row of 256 entries by second byte for each lead byte.
// A byte the conversion refuses alone is a lead byte when some pair after it converts; a
// pair's second byte is never 0 (the terminator ends a text there, and the conversion refuses
// a lead byte cut off). Static storage: the table outlives every engine heap.
constexpr std::size_t kCpMaxLeads = 64;
struct CpTable {
    std::uint32_t entries[kCpRow * (1 + kCpMaxLeads)] = {};
};

void cpBuildTable(CpTable& table) {
    std::uint32_t* first = table.entries;
    std::uint32_t leads = 0;
    first[0] = 1u << kCpKindShift;  // the terminator, never looked up
    for (std::uint32_t b = 1; b < kCpRow; ++b) {
        const char one[2] = {static_cast<char>(b), 0};
        first[b] = cpEntryOf(shiftJisToUtf8(one));
        if (first[b] != kCpInvalid) continue;
        std::uint32_t row[kCpRow] = {};
        bool any = false;
        for (std::uint32_t t = 1; t < kCpRow; ++t) {
            const char two[3] = {static_cast<char>(b), static_cast<char>(t), 0};
            row[t] = cpEntryOf(shiftJisToUtf8(two));
            any = any || row[t] != kCpInvalid;
        }
        if (!any) continue;
        if (leads == kCpMaxLeads) {
            first[b] = kCpGeneral;
            continue;
        }
        first[b] = kCpLead | leads;
        std::memcpy(first + kCpRow * (1 + leads), row, sizeof row);
        ++leads;
    }
}

const std::uint32_t* cpTable() {
    static CpTable table;
    static const bool built = (cpBuildTable(table), true);
    (void)built;
    return table.entries;
}

}  // namespace

void jtextShiftJisToUtf8(const char* text, std::string& out) {
    out.clear();
    if (text == nullptr) return;
    const std::uint32_t* table = cpTable();
    const std::uint32_t* rows = table + kCpRow;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const std::size_t length = std::strlen(text);
    // Three bytes per source byte at most, and room to store a whole entry at the last one.
    out.resize(length * 3 + 4);
    char* dest = out.data();
    std::size_t at = 0;
    for (std::size_t i = 0; i < length;) {
        std::uint32_t entry = table[bytes[i]];
        if ((entry >> kCpKindShift) == (kCpLead >> kCpKindShift)) {
            if (i + 1 == length) {  // cut off: refused
                out.clear();
                return;
            }
            entry = rows[(entry & 0xFFFFFFu) * kCpRow + bytes[i + 1]];
            i += 2;
        } else {
            i += 1;
        }
        if (entry == kCpInvalid) {
            out.clear();
            return;
        }
        if (entry == kCpGeneral) {
            out = shiftJisToUtf8(text);
            return;
        }
        std::memcpy(dest + at, &entry, 4);  // the bytes in order, then the count (overwritten)
        at += entry >> kCpKindShift;
    }
    out.resize(at);
}

}  // namespace vantor
