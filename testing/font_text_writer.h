// Seeds for the glyph walk's fuzz target: UTF-8 texts with escapes, line feeds, icons, missing
// characters and cut sequences. A valid seed's payload is the main font's walk over the test
// tables of the font manager's tests (a few letters, space, backslash, U+3042, U+25A0 and the
// icons), one line per glyph: the code in upper-case hexadecimal, or "break" for a line break.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace z64test {

struct FontTextCorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::vector<std::uint8_t> payload;
};
std::vector<FontTextCorpusFile> fontTextCorpus();

}  // namespace z64test
