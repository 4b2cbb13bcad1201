// Corpus of the character shader parameter table's fuzz target: XML texts of
// "Saves/shader/chara_shader_param.xml". A valid input is one the table reader reads; its
// payload is "loaded 1 <rows>" and a line "<Name> | <TexFile>" per row, each field cut to its
// first 23 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace z64test {

struct CharaShaderParamCorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::vector<std::uint8_t> payload;
};
std::vector<CharaShaderParamCorpusFile> charaShaderParamCorpus();

}  // namespace z64test
