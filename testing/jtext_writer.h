// Seeds for the text layout's fuzz target: code page 932 texts with colour, icon and line-break
// mark-up, broken tags, kana and wrapping. A valid seed's payload is its layout with mark-up on
// and a wrapping width of 100 over the text tests' ASCII font tables, one line per placed glyph:
// the code in upper-case hexadecimal, the line and the colour word in eight hexadecimal digits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace z64test {

struct JTextCorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::vector<std::uint8_t> payload;
};
std::vector<JTextCorpusFile> jtextLayoutCorpus();

}  // namespace z64test
