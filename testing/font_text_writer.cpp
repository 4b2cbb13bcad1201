// Seeds for the glyph walk's fuzz target.
#include "testing/font_text_writer.h"

namespace z64test {
namespace {

// Builds a fixed list of named seed texts as raw bytes. Seeds made by fontTextValid also carry the
// expected glyph lines, while those from fontTextSeed are marked not valid and have an empty
// payload.
std::vector<std::uint8_t> fontTextBytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

FontTextCorpusFile fontTextValid(const char* name, const std::string& text,
                                 const std::string& payload) {
    return {name, fontTextBytes(text), true, fontTextBytes(payload)};
}

FontTextCorpusFile fontTextSeed(const char* name, const std::string& text) {
    return {name, fontTextBytes(text), false, {}};
}

}  // namespace

std::vector<FontTextCorpusFile> fontTextCorpus() {
    std::vector<FontTextCorpusFile> files;
    // The doubled backslash puts a backslash and the letter n in the text, not a line feed; the
    // pair still gives a break.
    files.push_back(fontTextValid("escaped_break", "ab\\nA", "61\n62\nbreak\n41\n"));
    files.push_back(fontTextValid("escapes", "\\\\\\a\n", "5C\n61\nbreak\n"));
    files.push_back(
        fontTextValid("kana_icon_space", "\xE3\x81\x82\xD0\x90 ", "E38182\nD090\n20\n"));
    // The euro sign is not in the tables, so U+25A0 (E296A0) stands in.
    files.push_back(fontTextValid("missing_euro", "a\xE2\x82\xAC", "61\nE296A0\n"));
    files.push_back(fontTextValid("cut_sequence", "a\xE3\x81", "61\n"));
    files.push_back(fontTextSeed("lone_backslash", "n\\"));
    // The literal is split because a hex escape would otherwise take in the b.
    files.push_back(fontTextSeed("six_byte_lead",
                                 "\xFC\x80\x80\x80\x80\x80"
                                 "b"));
    // The explicit length of 4 keeps the bytes after the zero.
    files.push_back(fontTextSeed("embedded_zero", std::string("a\0\xE3"
                                                              "b",
                                                              4)));
    files.push_back(fontTextSeed("numbers", "0123+-/*:%9\n"));
    files.push_back(fontTextSeed("empty", ""));
    return files;
}

}  // namespace z64test
