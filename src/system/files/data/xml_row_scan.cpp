// The plain form of an XML table read straight from its text.
#include "system/files/data/xml_row_scan.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantor::xml_table_detail {
namespace {

enum : std::uint8_t {
    kSpace = 1,
    kNameStart = 2,
    kNameChar = 4,
    kValueStop = 8,  // ends the plain run of a value
};

constexpr std::array<std::uint8_t, 256> makeClasses() {
    std::array<std::uint8_t, 256> classes{};
    for (const char c : {' ', '\t', '\r', '\n'}) classes[static_cast<unsigned char>(c)] |= kSpace;
    for (int c = 'a'; c <= 'z'; ++c) classes[c] |= kNameStart | kNameChar;
    for (int c = 'A'; c <= 'Z'; ++c) classes[c] |= kNameStart | kNameChar;
    for (const char c : {'_', ':'})
        classes[static_cast<unsigned char>(c)] |= kNameStart | kNameChar;
    for (int c = '0'; c <= '9'; ++c) classes[c] |= kNameChar;
    for (const char c : {'.', '-'}) classes[static_cast<unsigned char>(c)] |= kNameChar;
    for (const char c : {'"', '\'', '&', '<', '\r', '\0'})
        classes[static_cast<unsigned char>(c)] |= kValueStop;
    return classes;
}

constexpr std::array<std::uint8_t, 256> kClasses = makeClasses();

bool is(char c, std::uint8_t what) { return (kClasses[static_cast<unsigned char>(c)] & what) != 0; }

struct Entity {
    const char* text;  // from '&' to ';'
    std::size_t length;
    char replacement;
};
constexpr Entity kEntities[] = {
    {"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''},
};

// The named entity at p (before end), or null.
const Entity* entityAt(const char* p, const char* end) {
    for (const Entity& e : kEntities)
        if (static_cast<std::size_t>(end - p) >= e.length && std::memcmp(p, e.text, e.length) == 0)
            return &e;
    return nullptr;
}

// The first byte at or after p that ends the plain run of a value, or end.
const char* valueStop(const char* p, const char* end) {
#if defined(__SSE2__)
    // Sixteen bytes at a time while they lie inside the text: values end at unpredictable
    // lengths, which a loop byte by byte pays for with a mispredicted exit each.
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i apostrophe = _mm_set1_epi8('\'');
    const __m128i ampersand = _mm_set1_epi8('&');
    const __m128i less = _mm_set1_epi8('<');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i stops = _mm_or_si128(
            _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, apostrophe)),
                _mm_or_si128(_mm_cmpeq_epi8(bytes, ampersand), _mm_cmpeq_epi8(bytes, less))),
            _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, zero)));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
        if (mask != 0) return p + std::countr_zero(mask);
    }
#endif
    while (p < end && !is(*p, kValueStop)) ++p;
    return p;
}

// Whether the text at p holds the name of length bytes at name and no more name characters.
// Rows mostly repeat the names of the row before: one wide compare then takes a name whole.
bool nameAt(const char* p, const char* end, const char* name, std::uint32_t length) {
#if defined(__SSE2__)
    // name lies before p, so that its sixteen bytes are inside the text too.
    if (length < 16 && end - p >= 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i there = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name));
        const auto equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, there)));
        const unsigned want = (1u << length) - 1;
        return (equal & want) == want && !is(p[length], kNameChar);
    }
#endif
    if (static_cast<std::size_t>(end - p) <= length || std::memcmp(p, name, length) != 0)
        return false;
    return !is(p[length], kNameChar);
}

const char* skipSpace(const char* p, const char* end) {
    while (p < end && is(*p, kSpace)) ++p;
    return p;
}

bool startsWith(const char* p, const char* end, const char* literal, std::size_t length) {
    return static_cast<std::size_t>(end - p) >= length && std::memcmp(p, literal, length) == 0;
}

// Each step takes the position and answers the one past what it read, or null when the text is
// not in the plain form there. Positions are locals: a member would be reloaded after every
// byte read (a char may alias it).
class Scanner {
public:
    Scanner(const char* text, std::size_t length, std::vector<XmlScannedRow>& rows,
            std::vector<XmlScannedAttribute>& attributes)
        : m_text(text), m_end(text + length), m_rows(rows), m_attributes(attributes) {}

    bool document() {
        const char* p = m_text;
        if (startsWith(p, m_end, "\xEF\xBB\xBF", 3)) p += 3;
        p = skipSpace(p, m_end);
        while (startsWith(p, m_end, "<?xml", 5) && m_end - p > 5 && is(p[5], kSpace)) {
            p = declaration(p + 5);
            if (p == nullptr) return false;
            p = skipSpace(p, m_end);
        }
        p = skipComments(p);
        if (p == nullptr || m_end - p < 2 || p[0] != '<' || !is(p[1], kNameStart)) return false;
        const char* root = p + 1;
        p = nameEnd(root);
        const auto rootLength = static_cast<std::uint32_t>(p - root);
        bool closed = false;
        const std::size_t mark = m_attributes.size();
        p = attributes(p, &closed);
        if (p == nullptr || !distinct(mark, m_attributes.size() - mark)) return false;
        m_attributes.resize(mark);
        if (!closed) p = content(p, root, rootLength);
        if (p != nullptr) p = skipComments(p);
        return p == m_end;
    }

private:
    std::uint32_t offset(const char* p) const { return static_cast<std::uint32_t>(p - m_text); }

    // Past the name that starts at p.
    const char* nameEnd(const char* p) const {
        for (++p; p < m_end && is(*p, kNameChar);) ++p;
        return p;
    }

    // After "<?xml": printable ASCII and white space up to "?>".
    const char* declaration(const char* p) const {
        for (; p < m_end; ++p) {
            const auto c = static_cast<unsigned char>(*p);
            if (c == '?' && m_end - p >= 2 && p[1] == '>') return p + 2;
            if (c == '<' || c == '>' || c > 0x7E || (c < 0x20 && !is(*p, kSpace))) return nullptr;
        }
        return nullptr;
    }

    // White space and comments; a comment's text holds no "--" and no zero byte.
    const char* skipComments(const char* p) const {
        for (p = skipSpace(p, m_end); startsWith(p, m_end, "<!--", 4); p = skipSpace(p, m_end)) {
            for (p += 4;; ++p) {
                if (m_end - p < 3 || *p == '\0') return nullptr;
                if (p[0] == '-' && p[1] == '-') {
                    if (p[2] != '>') return nullptr;
                    p += 3;
                    break;
                }
            }
        }
        return p;
    }

    // After an element's name: its attributes, appended, up to and past "/>" (*closed) or ">".
    // With a row before (expected), *same tells whether the names were that row's, in order.
    const char* attributes(const char* p, bool* closed, const XmlScannedRow* expected = nullptr,
                           bool* same = nullptr) {
        const char* const end = m_end;
        const std::size_t first = m_attributes.size();
        std::size_t expectedLeft = expected != nullptr ? expected->attributeCount : 0;
        bool sameSoFar = expected != nullptr;
        for (;;) {
            const char* before = p;
            p = skipSpace(p, end);
            if (p == end) return nullptr;
            if (*p == '/' || *p == '>') {
                if (same != nullptr) *same = sameSoFar && expectedLeft == 0;
                *closed = *p == '/';
                if (!*closed) return p + 1;
                return end - p >= 2 && p[1] == '>' ? p + 2 : nullptr;
            }
            if (p == before || !is(*p, kNameStart)) return nullptr;
            XmlScannedAttribute a;
            a.name = offset(p);
            const XmlScannedAttribute* model =
                expectedLeft > 0
                    ? &m_attributes[expected->firstAttribute + (m_attributes.size() - first)]
                    : nullptr;
            if (sameSoFar && model != nullptr &&
                nameAt(p, end, m_text + model->name, model->nameLength)) {
                p += model->nameLength;
                --expectedLeft;
            } else {
                sameSoFar = false;
                p = nameEnd(p);
            }
            a.nameLength = offset(p) - a.name;
            p = skipSpace(p, end);
            if (p == end || *p != '=') return nullptr;
            p = skipSpace(p + 1, end);
            if (p == end || (*p != '"' && *p != '\'')) return nullptr;
            const char quote = *p++;
            a.value = offset(p);
            std::uint32_t entities = 0;
            for (;;) {
                p = valueStop(p, end);
                if (p == end) return nullptr;
                const char c = *p;
                if (c == quote) break;
                if (c == '"' || c == '\'') {
                    ++p;
                } else if (const Entity* e = c == '&' ? entityAt(p, end) : nullptr) {
                    p += e->length;
                    entities = kXmlValueHasEntities;
                } else {
                    return nullptr;
                }
            }
            a.valueLength = (offset(p) - a.value) | entities;
            ++p;
            m_attributes.push_back(a);
        }
    }

    bool sameName(const XmlScannedAttribute& a, const XmlScannedAttribute& b) const {
        if (a.nameLength != b.nameLength) return false;
        const char* x = m_text + a.name;
        const char* y = m_text + b.name;
        for (std::uint32_t i = 0; i < a.nameLength; ++i)
            if (x[i] != y[i]) return false;
        return true;
    }

    bool distinct(std::size_t first, std::size_t count) const {
        for (std::size_t i = first + 1; i < first + count; ++i)
            for (std::size_t j = first; j < i; ++j)
                if (sameName(m_attributes[i], m_attributes[j])) return false;
        return true;
    }

    // At "</": past the closing tag of the element whose name is given.
    const char* closingTag(const char* p, const char* name, std::uint32_t length) const {
        p += 2;
        if (static_cast<std::size_t>(m_end - p) < length || std::memcmp(p, name, length) != 0)
            return nullptr;
        p = skipSpace(p + length, m_end);
        return p < m_end && *p == '>' ? p + 1 : nullptr;
    }

    // The root's children, up to and past its closing tag.
    const char* content(const char* p, const char* root, std::uint32_t rootLength) {
        for (;;) {
            p = skipComments(p);
            if (p == nullptr || m_end - p < 2 || *p != '<') return nullptr;
            if (p[1] == '/') return closingTag(p, root, rootLength);
            if (!is(p[1], kNameStart)) return nullptr;
            const char* row = p + 1;
            p = nameEnd(row);
            const auto rowLength = static_cast<std::uint32_t>(p - row);
            const std::size_t first = m_attributes.size();
            bool closed = false;
            bool same = false;
            p = attributes(p, &closed, m_rows.empty() ? nullptr : &m_rows.back(), &same);
            if (p == nullptr) return nullptr;
            if (!closed) {
                p = skipSpace(p, m_end);
                if (!startsWith(p, m_end, "</", 2)) return nullptr;
                p = closingTag(p, row, rowLength);
                if (p == nullptr) return nullptr;
            }
            const std::size_t count = m_attributes.size() - first;
            if (!same && !distinct(first, count)) return nullptr;
            m_rows.push_back(
                {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(count), same});
        }
    }

    const char* const m_text;
    const char* const m_end;
    std::vector<XmlScannedRow>& m_rows;
    std::vector<XmlScannedAttribute>& m_attributes;
};

// Replaces the named entities of the value in place; answers its new length.
std::uint32_t replaceEntities(char* value, std::uint32_t length) {
    const char* end = value + length;
    char* out = value;
    for (const char* p = value; p < end;) {
        const Entity* e = *p == '&' ? entityAt(p, end) : nullptr;
        if (e != nullptr) {
            *out++ = e->replacement;
            p += e->length;
        } else {
            *out++ = *p++;
        }
    }
    return static_cast<std::uint32_t>(out - value);
}

}  // namespace

bool XmlRowScan::scan(const char* text, std::size_t length) {
    m_rows.clear();
    m_attributes.clear();
    // Offsets and lengths keep their top bit free.
    if (text == nullptr || length == 0 || length >= kXmlValueHasEntities) return false;
    // Room for tables of short values: about one attribute per 16 bytes, one row per 128.
    m_rows.reserve(length / 128);
    m_attributes.reserve(length / 16);
    if (Scanner(text, length, m_rows, m_attributes).document()) return true;
    m_rows.clear();
    m_attributes.clear();
    return false;
}

void XmlRowScan::terminate(char* text) const {
    for (const XmlScannedAttribute& a : m_attributes) {
        text[a.name + a.nameLength] = '\0';
        char* value = text + a.value;
        std::uint32_t length = a.valueLength & ~kXmlValueHasEntities;
        if (a.valueLength & kXmlValueHasEntities) length = replaceEntities(value, length);
        value[length] = '\0';
    }
}

}  // namespace vantor::xml_table_detail
