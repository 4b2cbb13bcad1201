// Writer of the engine's shader list file (an XML document whose root's first child holds one
// element per entry) and the corpus of its fuzz target.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace z64test {

// One entry; an absent value writes no attribute.
struct ShaderListWriterEntry {
    std::optional<std::string> file;  // "File", under "Shader/"
    std::optional<std::string> name;  // "String"
    std::optional<std::int32_t> id;
    std::optional<std::int32_t> autoload;
    std::optional<std::int32_t> enableDrawOp;
    std::optional<std::int32_t> drawOpBit;
};

// The document: <ShaderList><Shaders><Shader .../>...</Shaders></ShaderList>.
std::string shaderListXml(const std::vector<ShaderListWriterEntry>& entries);

// The class an entry number loads as under the game's ranges (plain base 0-7, toon 8-27, effect
// 28, stream water 29, calm water 30 and 31, shadow map 32-40, write depth 41, base with draw
// operation 42-102); "none" from 103 on.
const char* shaderListClassOf(std::int32_t number);

// Inputs of the shader list's fuzz target: the file's text. The target has a shader file for
// every name of kShaderListFuzzFiles under "Shader/" and creation steps for every class. A
// valid input is one the list loads; its payload has one line per entry, "<number> <class>
// <name>", where class is the created class ("none" without a shader; a file listed again
// keeps the class of its first entry) followed by "+<blend word in hex>" when its draw
// operation is on, and a last line "2d <t> <c> <h>" with 1 or 0 for each 2D shader found.
constexpr std::size_t kShaderListFuzzFileCount = 12;
extern const char* const kShaderListFuzzFiles[kShaderListFuzzFileCount];
struct ShaderListCorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::vector<std::uint8_t> payload;
};
std::vector<ShaderListCorpusFile> shaderListCorpus();

}  // namespace z64test
