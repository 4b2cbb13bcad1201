// Shader files for the register table's tests and fuzz corpus: variations whose compiled shaders
// place parameters at chosen registers.
//
// The parameters are named after the own parameter table the tests and the fuzz target give the
// shader (kRegisterTableOwnNames, in table order): float4 "vA", matrix "mM", float4 "vB", float4
// array of 3 "aL" (vertex side), float4 "vP" (pixel side), float4 "vBoth" (both sides). Functions
// keep no state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testing/code_blob_writer.h"
#include "testing/shader_file_writer.h"

namespace z64test {

constexpr const char* kRegisterTableOwnNames[6] = {"vA", "mM", "vB", "aL", "vP", "vBoth"};

// Constants of a code blob: a float4 (file 2 unless given), a 4x4 matrix of 'count' registers,
// an array of n float4s.
BlobConstant registerVector(const std::string& name, std::uint16_t reg, std::uint8_t file = 2);
BlobConstant registerMatrix(const std::string& name, std::uint16_t reg, std::uint16_t count = 4);
BlobConstant registerArray(const std::string& name, std::uint16_t reg, std::uint16_t n);

struct RegisterTablePass {
    std::vector<BlobConstant> vertex, pixel;
};
struct RegisterTableVariation {
    std::uint32_t key;                      // the flags word of the 4-byte variation record
    std::vector<RegisterTablePass> passes;  // one technique each; the same count everywhere
};

// Shader-model-3 profiles, one technique per pass, each pass with its own vertex and pixel code.
ShaderFilePlan registerTablePlan(const std::vector<RegisterTableVariation>& variations,
                                 std::uint64_t globalMask = 0);

// Inputs of the register table's fuzz corpus: one option byte (0x01 kind flag 1, 0x02 every
// constant table made first, 0x04 a second build with the other kind flag, 0xF0 (n > 0) the
// table allocation fails at its n-th request), then a shader file. Replayed for crashes and
// leaks only.
struct RegisterTableCorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};
std::vector<RegisterTableCorpusFile> registerTableCorpus();

}  // namespace z64test
