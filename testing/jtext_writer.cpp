// Seeds for the text layout's fuzz target.
#include "testing/jtext_writer.h"

namespace z64test {
namespace {

// Lists named texts for the layout's fuzz target, as raw bytes. Entries made by jtextWriterValid
// carry the expected glyph lines as payload, and those made by jtextWriterSeed are marked not
// valid and carry none. Expected lines are written by hand, so a change in layout rules means
// editing them here.
std::vector<std::uint8_t> jtextWriterBytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

JTextCorpusFile jtextWriterValid(const char* name, const std::string& text,
                                 const std::string& payload) {
    return {name, jtextWriterBytes(text), true, jtextWriterBytes(payload)};
}

JTextCorpusFile jtextWriterSeed(const char* name, const std::string& text) {
    return {name, jtextWriterBytes(text), false, {}};
}

}  // namespace

std::vector<JTextCorpusFile> jtextLayoutCorpus() {
    std::vector<JTextCorpusFile> files;
    files.push_back(
        jtextWriterValid("line_tag", "ab<CR>a", "61 0 FFFFFFFF\n62 0 FFFFFFFF\n61 1 FFFFFFFF\n"));
    files.push_back(jtextWriterValid("colour_name", "A<CLRE>b<CLNR>a",
                                     "41 0 FFFFFFFF\n62 0 FF0000C8\n61 0 FFFFFFFF\n"));
    // The digits come out in reverse byte order: ff, 00, 00, 80 become 800000FF.
    files.push_back(jtextWriterValid("bracket_colour", "[ff000080]X", "58 0 800000FF\n"));
    // Digit case matters in the expected words: a0b0c0 is reversed to C0B0A0 behind FF, while
    // upper-case FF0000 yields 000000.
    files.push_back(
        jtextWriterValid("hex_colour", "<#FF0000>a<#a0b0c0>b", "61 0 FF000000\n62 0 FFC0B0A0\n"));
    files.push_back(
        jtextWriterValid("icons", "<IM00><IM02>", "D092 0 FFFFFFFF\nD090 0 FFFFFFFF\n"));
    // The literal is split because an "a" straight after \xA0 would be read as another hex digit.
    // The expected code is the kana's UTF-8 bytes.
    files.push_back(jtextWriterValid("kana",
                                     "\x82\xA0"
                                     "a",
                                     "E38182 0 FFFFFFFF\n61 0 FFFFFFFF\n"));
    files.push_back(jtextWriterValid("wrap", "bbbb bbbb",
                                     "62 0 FFFFFFFF\n62 0 FFFFFFFF\n62 0 FFFFFFFF\n62 0 FFFFFFFF\n"
                                     "20 0 FFFFFFFF\n62 1 FFFFFFFF\n62 1 FFFFFFFF\n62 1 FFFFFFFF\n"
                                     "62 1 FFFFFFFF\n"));
    // Valid with an empty payload, since mark-up alone places no glyph.
    files.push_back(jtextWriterValid("tags_only", "<CR><CS>[ff00ff]", ""));
    files.push_back(jtextWriterSeed("upper_bracket", "[FF0000]a"));
    files.push_back(jtextWriterSeed("cut_tag", "a<CR"));
    files.push_back(jtextWriterSeed("bracket_in_tag", "<CL]x>a"));
    files.push_back(jtextWriterSeed("escapes", "a\\nb\\<CR>\n\\"));
    // Ends on a code page 932 lead byte without its second byte.
    files.push_back(jtextWriterSeed("cut_lead", "a\x81"));
    files.push_back(jtextWriterSeed("icon_numbers", "<IM29><IM47><IM99><IM4"));
    files.push_back(jtextWriterSeed("half_width", "\xC3\xA9<RG>"));
    files.push_back(jtextWriterSeed("mixed",
                                    "\x82\xA0\x82\xA2 <CLYL>abc [00ff00]A<CR>"
                                    "\x88\x9F\x89\x40 <#00ff00>bbbb bbbb bbbb"));
    files.push_back(jtextWriterSeed("empty", ""));
    return files;
}

}  // namespace z64test
