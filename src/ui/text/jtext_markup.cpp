// Text mark-up: the text edits before layout, tags read from the glyph list, their colours, and
// the walk that turns the glyphs outside tags into placements.
#include <cstdio>
#include <cstring>

#include "ui/text/jtext.h"

namespace vantor {
namespace {

// Mark-up is handled in two stages: applySubstitutions rewrites certain tags in the UTF-8 text,
// and markupWalk reads tags from the glyph list. The walk asks isTag whether a tag starts at a
// glyph, gathers the body up to a closing bracket, then lets tagKind and the colour parsers read
// that body. The current colour and line number are carried along the walk and copied into each
// placement. The static helpers keep no state; the walk reads m_glyphs, m_baseColor and m_markup
// and appends to m_placements.
constexpr std::uint16_t kJTextMarkupMaxLine = 0xFFFF;

// The search goes on behind the inserted text, so a replacement that contains 'from' is not
// replaced again. 'from' must not be empty, because an empty string is found at every position.
void jtextReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    std::size_t at = 0;
    while ((at = s.find(from, at)) != std::string::npos) {
        s.replace(at, from.size(), to);
        at += to.size();
    }
}

bool jtextIsLowerHex(std::uint32_t code) {
    return (code >= '0' && code <= '9') || (code >= 'a' && code <= 'f');
}

// Valid only for codes that jtextIsLowerHex accepts: 'b' gives 98 - 97 + 10 = 11.
std::uint32_t jtextHexValue(std::uint32_t code) {
    return code <= '9' ? code - '0' : code - 'a' + 10;
}

// The first four bytes of the lower-case hexadecimal digits of body from 'first' (others
// skipped) taken in pairs, and how many whole pairs there are.
struct JTextHexBytes {
    std::uint32_t bytes[4] = {0, 0, 0, 0};
    std::size_t count = 0;
};

JTextHexBytes jtextHexPairs(std::span<const std::uint32_t> body, std::size_t first) {
    JTextHexBytes out;
    std::uint32_t high = 0;
    bool haveHigh = false;
    for (std::size_t i = first; i < body.size(); ++i) {
        // A skipped character does not break up a pair: '1', 'x', '2' still gives 0x12.
        if (!jtextIsLowerHex(body[i])) continue;
        const std::uint32_t digit = jtextHexValue(body[i]);
        if (!haveHigh) {
            high = digit;
            haveHigh = true;
            continue;
        }
        // Pairs after the fourth are counted but not stored, so count can exceed the array and
        // readers must bound their index.
        if (out.count < 4) out.bytes[out.count] = high * 16 + digit;
        ++out.count;
        haveHigh = false;
    }
    return out;
}

std::uint32_t jtextCode(const std::vector<const JGlyph*>& glyphs, std::size_t i) {
    const JGlyph* g = glyphs[i];
    // A line break reads as 0, which equals no tag character, so it cannot stand in for a name or
    // a bracket.
    return g && g->lineBreak == 0 ? g->code : 0;
}

struct JTextTagName {
    const char* name;
    std::size_t nameLength;
    std::size_t length;  // between '<' and '>'
};
// The order must follow TagKind from TAG_CR on, because tagKind casts the index to the enum.
constexpr JTextTagName kJTextTags[] = {
    {"CR", 2, 2}, {"CL", 2, 4}, {"#", 1, 7}, {"CS", 2, 2}, {"IM", 2, 4}, {"RG", 2, 2},
};

struct JTextColorName {
    char a, b;
    std::uint32_t rgb;  // red in bits 0-7
};
constexpr std::uint32_t jtextRgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return r | (g << 8) | (b << 16);
}
constexpr JTextColorName kJTextColors[] = {
    {'B', 'K', jtextRgb(0x00, 0x00, 0x00)}, {'R', 'E', jtextRgb(0xC8, 0x00, 0x00)},
    {'G', 'R', jtextRgb(0x00, 0xAA, 0x00)}, {'B', 'L', jtextRgb(0x50, 0x50, 0xF0)},
    {'R', '1', jtextRgb(0xFF, 0x50, 0x50)}, {'G', '1', jtextRgb(0x0A, 0xF0, 0x00)},
    {'P', '1', jtextRgb(0xF0, 0x46, 0x82)}, {'Y', 'L', jtextRgb(0xFF, 0xFF, 0x00)},
    {'E', 'G', jtextRgb(0x1E, 0xFF, 0x1E)}, {'B', 'R', jtextRgb(0xF7, 0xF4, 0xCB)},
};

}  // namespace

void JText::applySubstitutions(std::string& utf8) {
    jtextReplaceAll(utf8, "<RG>", "R");
    jtextReplaceAll(utf8, "\xEF\xBE\x83\xEF\xBD\xA9", "e");
    // Ends once no "<IM" is left. One without a two-digit number keeps the loop going to 99 and
    // stays in the text.
    for (int n = 0; n < 100 && utf8.find("<IM") != std::string::npos; ++n) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "<IM%02d>", n);
        int icon = n;
        if (n < 4) icon = n ^ 2;  // the first four icons are swapped in pairs
        // Icon 29 gives the bytes D0 AD, as 0x90 + 29 = 0xAD.
        const char bytes[3] = {static_cast<char>(0xD0), static_cast<char>(0x90 + icon), 0};
        jtextReplaceAll(utf8, tag, bytes);
    }
}

bool JText::isTag(const std::vector<const JGlyph*>& glyphs, std::size_t at) {
    if (at >= glyphs.size()) return false;
    const std::uint32_t open = jtextCode(glyphs, at);
    const std::size_t rest = glyphs.size() - at;
    if (open == '<') {
        for (const JTextTagName& tag : kJTextTags) {
            // Both brackets count: "<CR" at the end of a text leaves 3 glyphs where 4 are needed,
            // so it is drawn as text.
            if (rest < tag.length + 2) continue;
            bool match = true;
            for (std::size_t k = 0; k < tag.nameLength && match; ++k)
                match = jtextCode(glyphs, at + 1 + k) == static_cast<std::uint8_t>(tag.name[k]);
            // What stands between the name and '>' is not checked, so "<CLZZ>" is a tag too;
            // colorByName answers it with the base colour.
            if (match && jtextCode(glyphs, at + 1 + tag.length) == '>') return true;
        }
        return false;
    }
    if (open == '[') {
        for (std::size_t digits : {std::size_t{6}, std::size_t{8}}) {
            if (rest < digits + 2) continue;
            bool match = true;
            for (std::size_t k = 1; k <= digits && match; ++k)
                match = jtextIsLowerHex(jtextCode(glyphs, at + k));
            if (match && jtextCode(glyphs, at + digits + 1) == ']') return true;
        }
    }
    return false;
}

JText::TagKind JText::tagKind(std::span<const std::uint32_t> body) {
    // Only the name is compared; the length was settled by isTag when the tag opened.
    for (std::size_t kind = 0; kind < 6; ++kind) {
        const JTextTagName& tag = kJTextTags[kind];
        if (body.size() < tag.nameLength) continue;
        bool match = true;
        for (std::size_t k = 0; k < tag.nameLength && match; ++k)
            match = body[k] == static_cast<std::uint8_t>(tag.name[k]);
        if (match) return static_cast<TagKind>(kind);
    }
    return TAG_NONE;
}

std::uint32_t JText::colorByName(std::span<const std::uint32_t> body, std::uint32_t base) {
    const std::uint32_t baseRgb = base & 0x00FFFFFFu;
    // Reached by "<CL>x>": isTag accepts it, but the walk closes it at the first '>' and hands
    // over just "CL".
    if (body.size() < 4) return baseRgb;
    if (body[2] == 'N' && body[3] == 'R') return baseRgb;
    for (const JTextColorName& c : kJTextColors)
        if (body[2] == static_cast<std::uint8_t>(c.a) && body[3] == static_cast<std::uint8_t>(c.b))
            return c.rgb;
    return baseRgb;
}

std::uint32_t JText::parseHexColor(std::span<const std::uint32_t> body) {
    const JTextHexBytes hex = jtextHexPairs(body, 1);
    std::uint32_t rgb = 0;
    // "#a0b0c0" gives 0xA0 | 0xB0 << 8 | 0xC0 << 16 = 0xC0B0A0. Upper-case digits are skipped, so
    // "#FF0000" gives 0.
    for (std::size_t i = 0; i < 3 && i < hex.count; ++i) rgb |= hex.bytes[i] << (8 * i);
    return rgb;
}

std::uint32_t JText::parseBracketColor(std::span<const std::uint32_t> body) {
    const JTextHexBytes hex = jtextHexPairs(body, 0);
    std::uint32_t color = 0;
    for (std::size_t i = 0; i < 3 && i < hex.count; ++i) color |= hex.bytes[i] << (8 * i);
    // "ff0000" has three pairs and becomes opaque, 0xFF0000FF; "ff000080" takes its alpha from the
    // fourth pair, 0x800000FF.
    const std::uint32_t alpha = hex.count >= 4 ? hex.bytes[3] : 0xFFu;
    return color | (alpha << 24);
}

void JText::markupWalk() {
    std::uint32_t c = m_baseColor;
    std::uint32_t line = 0;
    bool inTag = false;
    std::uint32_t body[kMaxTagBody];
    std::size_t bodySize = 0;
    const std::size_t count = m_glyphs.size();
    for (std::size_t i = 0; i < count; ++i) {
        const JGlyph* g = m_glyphs[i];
        const std::uint32_t code = g->lineBreak == 0 ? g->code : 0;
        // Tested before inTag, so a tag that starts inside another one drops the body gathered so
        // far.
        if (m_markup && (code == '<' || code == '[') && isTag(m_glyphs, i)) {
            inTag = true;
            bodySize = 0;
            continue;
        }
        if (inTag) {
            // Only mark-up opens a tag.
            if (code == '>' || code == ']') {
                const std::span<const std::uint32_t> tag(body, bodySize);
                // The closing bracket picks the parser, whichever bracket opened the tag: "<CL]x>"
                // closes at ']' and, having no digits, sets opaque black.
                if (code == ']') {
                    c = parseBracketColor(tag);
                } else {
                    switch (tagKind(tag)) {
                        case TAG_CR:
                            // Held at 0xFFFF so that the 16-bit line of a placement does not wrap
                            // to 0.
                            if (line < kJTextMarkupMaxLine) ++line;
                            break;
                        case TAG_CL:
                            // The alpha stays that of the current colour, even for NR, which
                            // brings back only the base's red, green and blue.
                            c = (c & 0xFF000000u) | colorByName(tag, m_baseColor);
                            break;
                        case TAG_HEX:
                            c = (c & 0xFF000000u) | parseHexColor(tag);
                            break;
                        default:
                            break;
                    }
                }
                inTag = false;
                bodySize = 0;
            } else if (bodySize < kMaxTagBody) {
                body[bodySize++] = code;
            }
            continue;
        }
        if (g->lineBreak != 0) {
            if (line < kJTextMarkupMaxLine) ++line;
            continue;
        }
        // The new entry is zeroed, so x and y stay 0 until the glyphs are positioned.
        JGlyphPlacement& p = m_placements.emplace_back();
        p.code = g->code;
        // Tag characters and breaks count here: in "ab<CR>a" the third placement has glyph index
        // 6.
        p.glyphIndex = static_cast<std::uint32_t>(i);
        p.color = c;
        p.left = static_cast<float>(g->offsetX);
        p.top = static_cast<float>(g->offsetY);
        p.right = static_cast<float>(g->offsetX + g->width);
        p.bottom = static_cast<float>(g->offsetY + g->height);
        p.right2 = p.right;
        p.advance = static_cast<float>(g->advance);
        p.line = static_cast<std::uint16_t>(line);
        p.visible = 1;
    }
}

}  // namespace vantor
